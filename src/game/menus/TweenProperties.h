#pragma once
// One animation of a menu element (authored in a list on the element's UIElementTweener).

#include "engine/assets/FieldsFwd.h"
#include "engine/math/Math.h"
#include "engine/tween/Ease.h"

namespace game {

enum class TweenType : int32_t { position = 0, rotation = 1, scale = 2 };

class TweenProperties {
 public:
  TweenType tweenType = TweenType::position;
  engine::Vector3 initialVector{0.f};  ///< start: a position, Euler degrees or a scale
  engine::Vector3 finalVector{0.f};    ///< end, of the same kind
  float waitInStart = 0.f;             ///< seconds of game time before it starts
  float time = 1.f;                    ///< seconds of real time
  engine::Ease animationType = engine::Ease::BackInOut;
  bool OnStartPlay = false;  ///< play each time the element is shown
  bool SuddenMove = false;   ///< position and rotation: jump to initialVector first

  static void Reflect(engine::Fields<TweenProperties>& f);
};

}  // namespace game
