/*
 * Drives the countdown of a parking bay from the car's trigger events. Entering paints the bay and
 * shows the display, staying advances the game manager's count, and leaving undoes the paint and
 * restores the count. The count lives in the game manager, not here.
 */
#include "game/levels/ParkingPoint.h"

#include "engine/assets/Serialize.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"
#include "game/levels/GameManager.h"

namespace game {

engine::Ref<ParkingPoint> ParkingPoint::Instance;

void ParkingPoint::Reflect(engine::Fields<ParkingPoint>& f) { f("IsParked", &ParkingPoint::IsParked); }

void ParkingPoint::Start() {
  engine::Transform* parent = transform().parent();
  auto* renderer = parent ? parent->GetComponent<engine::MeshRenderer>() : nullptr;
  if (renderer && !renderer->materials().empty()) {
    ParentPoint = renderer->materials().front();  // the bay's own copy: other bays keep their paint
  } else {
    engine::Log::Error("[{}] ParkingPoint without a MeshRenderer on its parent", objectName());
  }
  Instance = this;
}

void ParkingPoint::OnDestroy() {
  // A bay started later may have taken over Instance, so only the current holder clears it.
  if (Instance.get() == this) Instance.reset();
}

// Without a material from Start this does nothing, and the countdown still works.
void ParkingPoint::Paint(const engine::Color& c) {
  if (ParentPoint) ParentPoint->color = c;
}

void ParkingPoint::OnTriggerEnter(engine::Collider& other) {
  if (!car_.Enter(other)) return;
  Paint({0.f, 1.f, 0.f, 1.f});
  if (GameManager* gm = GameManager::Instance.get())
    if (engine::GameObject* d = gm->CountDownObject.get()) d->SetActive(true);
}

void ParkingPoint::OnTriggerStay(engine::Collider& other) {
  // Entering turns the bay green even with IsParked off; only the counting stops here.
  if (!IsParked || !car_.occupied() || !car_.Stay(other)) return;
  // The answer switches this trigger's own object, not the painted parent.
  if (GameManager* gm = GameManager::Instance.get()) gameObject().SetActive(gm->CountDown());
}

void ParkingPoint::OnTriggerExit(engine::Collider& other) {
  if (!car_.Exit(other)) return;
  Paint(engine::Color::white());
  if (GameManager* gm = GameManager::Instance.get()) {
    if (engine::GameObject* d = gm->CountDownObject.get()) d->SetActive(false);
    // A stay must be unbroken: leaving with 2 seconds to go starts again from 5.
    gm->CountDownTimer = 5.f;
    // The display would show the old count for a step when the car comes back.
    if (engine::ui::Text* t = gm->CountDownTimerText.get()) t->text = std::to_string(5);
  }
}

}  // namespace game
