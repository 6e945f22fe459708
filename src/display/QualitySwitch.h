#pragma once
// A clickable label that cycles the graphics quality levels and remembers the choice under "Quality"
// (read back and applied at every start). Without a stored choice the current level counts.

#include <cstdint>

#include "engine/assets/FieldsFwd.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/ui/PointerHandlers.h"

namespace engine::ui {
class Text;
}

namespace kit {

class QualitySwitch : public engine::Component, public engine::ui::IPointerClickHandler {
 public:
  engine::Ref<engine::ui::Text> CurrentFpsText;

  /// The stored level, or the engine's current one when none is stored.
  static int32_t QualityIndex();
  static void SetQualityIndex(int32_t index);

  void Start() override;
  void OnPointerClick(engine::ui::PointerEventData& eventData) override;

  static void Reflect(engine::Fields<QualitySwitch>& f);

 private:
  void Apply(int32_t index);
};

}  // namespace kit
