#pragma once
// A world-space text that fades out over DisappearTime seconds and then removes its object, once a
// body enters (Action OnTriggerEnter) or leaves (OnTriggerExit) the trigger volume on this object. It
// fades once: later trigger events do nothing.

#include "engine/assets/FieldsFwd.h"
#include "engine/core/Ref.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"

namespace engine::ui {
class Text;
}

namespace kit {

enum class DisappearAction : int32_t { OnTriggerEnter = 0, OnTriggerExit = 1 };

class DisappearingText : public engine::Component {
 public:
  engine::Ref<engine::ui::Text> Text;  ///< the text that fades (on a world-space canvas)
  float DisappearTime = 3.f;           ///< seconds of game time
  DisappearAction Action = DisappearAction::OnTriggerEnter;

  /// A body entered or left the trigger: starts the fade when it is the authored kind of event and no
  /// fade has started yet (the trigger handlers call it).
  void OnBodyCrossed(DisappearAction crossing);
  bool fadeStarted() const { return static_cast<bool>(fade_); }

  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

  static void Reflect(engine::Fields<DisappearingText>& f);

 protected:
  engine::Routine OnDisappear();

 private:
  engine::RoutineHandle fade_;
};

}  // namespace kit
