#pragma once
// A clickable label that switches the frame-rate cap between 30 and 60 frames per second. Each start
// sets the cap anew (30 on mobile, 60 elsewhere).

#include "engine/assets/FieldsFwd.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/ui/PointerHandlers.h"

namespace engine::ui {
class Text;
}

namespace kit {

class TargetFrameSwitch : public engine::Component, public engine::ui::IPointerClickHandler {
 public:
  engine::Ref<engine::ui::Text> CurrentFpsText;

  void Start() override;
  void OnPointerClick(engine::ui::PointerEventData& eventData) override;

  static void Reflect(engine::Fields<TargetFrameSwitch>& f);

 private:
  void RefreshLabel();
};

}  // namespace kit
