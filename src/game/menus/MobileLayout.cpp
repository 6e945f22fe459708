/*
 * Start replaces the anchored position of the RectTransform on the same object, and only on a
 * mobile platform. Without that component nothing happens.
 */
#include "game/menus/MobileLayout.h"

#include "engine/assets/Serialize.h"
#include "engine/platform/Application.h"
#include "engine/ui/RectTransform.h"

namespace game {

void MobileLayout::Reflect(engine::Fields<MobileLayout>& f) { f("MobilePosition", &MobileLayout::MobilePosition); }

void MobileLayout::Start() {
  if (!engine::Application::isMobilePlatform()) return;
  // A MobilePosition not set in data is zero, so the element moves to (0, 0).
  if (auto* rect = GetComponent<engine::ui::RectTransform>()) rect->setAnchoredPosition(MobilePosition);
}

}  // namespace game
