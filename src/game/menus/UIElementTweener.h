#pragma once
// Animates a menu element into place when it is shown: each TweenProperties entry slides (anchored
// position, per axis), turns (world Euler angles, each axis the short way) or grows (local scale) the
// element from its start value to its end value with an easing curve, in real time, so menus animate
// at the same pace whatever the game's time scale. Entries marked OnStartPlay play on every show;
// PlayTween plays any entry (buttons and events). Hiding puts entry 0's start value back at once
// (tweens still running are left to finish), so the next show animates from it again.
//
// A waitInStart of 0 starts the entry in the same frame (no frame is shown at the old value).

#include <vector>

#include "engine/core/Ref.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "game/menus/TweenProperties.h"

namespace engine::ui {
class RectTransform;
}

namespace game {

class UIElementTweener : public engine::Component {
 public:
  std::vector<TweenProperties> tweenProperties;  ///< entry 0 is also the one reset on hide

  /// Plays entry i (logged and ignored when there is no such entry).
  void PlayTween(int i);

  void OnEnable() override;
  void OnDisable() override;

  static void Reflect(engine::Fields<UIElementTweener>& f);

 private:
  engine::Routine Play(TweenProperties entry);
  void Start(const TweenProperties& entry);
  engine::Ref<engine::ui::RectTransform> rect_;
};

}  // namespace game
