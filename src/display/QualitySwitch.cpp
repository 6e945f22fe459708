/*
 * Keeps three things in step: the stored quality index, the engine's level and the label. Start
 * and a click each settle on an index and hand it to Apply, which sets the level and writes the
 * text.
 */
#include "display/QualitySwitch.h"

#include <fmt/format.h>

#include "core/MathExtentions.h"
#include "engine/assets/Serialize.h"
#include "engine/core/Log.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/render/QualitySettings.h"
#include "engine/ui/Text.h"

namespace kit {

namespace {
constexpr const char* kQualityKey = "Quality";
}

void QualitySwitch::Reflect(engine::Fields<QualitySwitch>& f) { f("CurrentFpsText", &QualitySwitch::CurrentFpsText); }

int32_t QualitySwitch::QualityIndex() {
  return engine::PlayerPrefs::GetInt(kQualityKey, engine::QualitySettings::GetQualityLevel());
}

void QualitySwitch::SetQualityIndex(int32_t index) { engine::PlayerPrefs::SetInt(kQualityKey, index); }

void QualitySwitch::Start() {
  int32_t index = QualityIndex();
  const int32_t count = engine::QualitySettings::levelCount();
  // With 4 levels a stored 7 is applied as 3, while the store still reads 7.
  if (index < 0 || index >= count) {
    // A stored value from another build (or a damaged store): use the nearest level, keep the key.
    int32_t used = engine::Mathf::Clamp(index, 0, count - 1);
    engine::Log::Warning("stored \"{}\" = {} is not a quality level (0 to {}); using {}", kQualityKey, index, count - 1, used);
    index = used;
  }
  Apply(index);
}

void QualitySwitch::OnPointerClick(engine::ui::PointerEventData&) {
  // The step starts from the stored index, not from the level in use. Repeat gets the first and
  // last valid index as its bounds, 0 and 3 for four levels.
  int32_t next = MathExtentions::Repeat(QualityIndex() + 1, 0, engine::QualitySettings::levelCount() - 1);
  SetQualityIndex(next);
  Apply(next);
}

void QualitySwitch::Apply(int32_t index) {
  engine::QualitySettings::SetQualityLevel(index, true);
  auto names = engine::QualitySettings::names();
  // An index outside the name list shows as "?" instead of reading past its end.
  if (auto* t = CurrentFpsText.get())
    t->text = fmt::format("Quality: {}", index >= 0 && index < static_cast<int32_t>(names.size()) ? names[static_cast<size_t>(index)] : "?");
}

}  // namespace kit
