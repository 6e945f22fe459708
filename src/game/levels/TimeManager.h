#pragma once
// A level's timer, on its level root: counts TotalSeconds down every rendered frame while TimerOn is
// set (the game manager switches it through the level manager), shows the time left as "MM : SS" in
// Timer, and fails the level once 0.9 s or less are left (the display reads 00 : 00 by then). A timer
// that has failed its level removes itself: it never runs again in this scene load.

#include "engine/assets/FieldsFwd.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace engine::ui {
class Text;
}

namespace game {

class TimeManager : public engine::Component {
 public:
  /// The last timer started.
  static engine::Ref<TimeManager> Instance;

  engine::Ref<engine::ui::Text> Timer;
  float TotalSeconds = 0.f;  ///< seconds left; authored per level
  bool TimerOn = false;
  float min = 0.f, sec = 0.f;  ///< whole minutes and seconds last shown

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  static void Reflect(engine::Fields<TimeManager>& f);
};

}  // namespace game
