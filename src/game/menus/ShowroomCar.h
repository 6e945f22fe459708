#pragma once
// One car of the showroom: a display copy of the car's own template (Car), stripped to its meshes
// (no body, wheel colliders, sounds, effects or lamps: it stands on the turntable and is only looked
// at), and its stats worked out from the template (CarStats).
//
// The driver's door (DriverDoor, a path inside the template) is hung on DoorHinge, an authored child
// with the Animation that plays "Open Door" and "Close Door" (turning the hinge about its up axis):
// the hinge is moved to the door's pivot, which the car templates put on the hinge line. The rider
// stands at DoorStandPose beside the open door and sits at SeatPose.

#include <string>

#include "engine/assets/FieldsFwd.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "game/menus/CarStats.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace game {

class ShowroomCar : public engine::Component {
 public:
  engine::Ref<engine::GameObject> Car;  ///< the car template ({"prefab": "cars/hatchback"})
  engine::Ref<engine::Transform> DoorHinge;
  std::string DriverDoor = "Body/Door_FL";
  std::string Seat = "Body/FirstPersonCamera";  ///< the driver's eye; the seat is below it
  std::string Title;  ///< shown name; the car's VehicleName when empty

  void Awake() override;
  const CarStats& stats() const { return stats_; }
  std::string DisplayName() const { return Title.empty() ? stats_.name : Title; }
  /// The display copy (null before Awake or without a template).
  engine::GameObject* model() const { return model_.get(); }
  /// World pose beside the open driver's door, facing the car.
  bool DoorStandPose(engine::Vector3& position, engine::Quaternion& rotation) const;
  /// World pose of the driver's seat (hips), facing forward.
  bool SeatPose(engine::Vector3& position, engine::Quaternion& rotation) const;

  static void Reflect(engine::Fields<ShowroomCar>& f);

 private:
  void BuildModel();
  CarStats stats_;
  engine::Ref<engine::GameObject> model_;
  engine::Ref<engine::Transform> seat_;
};

}  // namespace game
