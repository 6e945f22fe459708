#pragma once
// A parking bay: a trigger on a child of the bay's painted mesh. When the player's car enters, the
// bay's material turns pure green and the game manager's countdown display shows; each physics step
// while the car stays and IsParked is on, the game manager's CountDown() runs and the bay's own
// object stays active only while it answers true (at 0 the level completes and the bay switches off).
// When the car leaves, the bay turns white again, the display hides and the countdown goes back to 5.
//
// The car has several colliders; the bay counts the car once (it enters with its first collider,
// leaves with its last, and counts down once per step).

#include <memory>

#include "engine/assets/FieldsFwd.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "game/levels/PlayerTrigger.h"
#include "game/menus/Constants.h"

namespace engine {
class Material;
}

namespace game {

class ParkingPoint : public engine::Component {
 public:
  static engine::Ref<ParkingPoint> Instance;

  std::shared_ptr<engine::Material> ParentPoint;  ///< the parent's own (copied) material, taken at start
  bool IsParked = false;                    ///< authored: the bay counts down only when on

  void Start() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerStay(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void OnDestroy() override;
  static void Reflect(engine::Fields<ParkingPoint>& f);

 private:
  void Paint(const engine::Color& c);
  PlayerTrigger car_{Constants::PlayerTag};
};

}  // namespace game
