/*
 * Sets the frame rate cap at start, 30 on mobile and 60 elsewhere, and switches it on click. The
 * label is read back from Application, so no copy is kept here.
 */
#include "display/TargetFrameSwitch.h"

#include <fmt/format.h>

#include "engine/assets/Serialize.h"
#include "engine/platform/Application.h"
#include "engine/ui/Text.h"

namespace kit {

void TargetFrameSwitch::Reflect(engine::Fields<TargetFrameSwitch>& f) { f("CurrentFpsText", &TargetFrameSwitch::CurrentFpsText); }

void TargetFrameSwitch::Start() {
  engine::Application::setTargetFrameRate(engine::Application::isMobilePlatform() ? 30 : 60);
  RefreshLabel();
}

void TargetFrameSwitch::OnPointerClick(engine::ui::PointerEventData&) {
  // Only exactly 60 goes to 30; any other rate goes to 60.
  engine::Application::setTargetFrameRate(engine::Application::targetFrameRate() == 60 ? 30 : 60);
  RefreshLabel();
}

void TargetFrameSwitch::RefreshLabel() {
  if (auto* t = CurrentFpsText.get()) t->text = fmt::format("Max FPS: {}", engine::Application::targetFrameRate());
}

}  // namespace kit
