#pragma once
// A vehicle a car tows. The car's side of the hitch (the reach trigger, connect and release) is in
// CarController; the hitch joint, the support leg and the linked lights belong here.
//
// States: free (leg extended, no joint) -> hitched (ConnectVehicle(car): a configurable joint from this
// trailer's connector to the car's, its linear limit closing from the gap to 0 at ConnectSpeed, the leg
// retracting, the lights chained behind the car's) -> free again on release, when the joint breaks (the
// release then goes through the car, so its state and event stay right) or when the car is destroyed.
// The joint is removed in the fixed step after the release.

#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "vehicles/ConfigurableJointConfig.h"
#include "vehicles/VehicleController.h"

namespace engine {
class ConfigurableJoint;
class GameObject;
}  // namespace engine

namespace kit {

class CarController;
class CarLighting;

class TrailerController : public VehicleController {
 public:
  // ---- authored ----
  engine::Ref<engine::Transform> TrailerConnectorPosition;  ///< the coupling point (a node of this trailer)
  engine::Ref<engine::GameObject> TrailerSupportObject;     ///< the support leg; its local position moves
  engine::Vector3 ConnectedSupportPosition{0.f};     ///< leg position (relative to its parent) while hitched
  engine::Vector3 DisconnectedSupportPosition{0.f};  ///< leg position while free
  float ConnectSpeed = 0.f;  ///< 1/s: per step the linear limit loses ConnectSpeed × dt of itself (0: never closes)
  ConfigurableJointConfig JointConfig;
  engine::Ref<kit::CarLighting> CarLighting;  ///< this trailer's lamps (found on the same object when not set)

  // ---- run time ----
  engine::Vector3 SupportTargetPos{0.f};  ///< where the leg is moving to (1 m/s)

  /// Hitch to `car`, or release with no car. Called by the car's TryConnectDisconnectTrailer().
  virtual void ConnectVehicle(CarController* car);
  CarController* ConnectedToCar() const { return connectedToCar_.get(); }
  /// The hitch joint while one exists.
  engine::ConfigurableJoint* ConfigurableJoint() const { return joint_.get(); }

  void Awake() override;
  void FixedUpdate() override;
  void HashState(engine::StateHasher& h) const override;

  static void Reflect(engine::Fields<TrailerController>& f);

 protected:
  void CreateJoint(CarController& car);
  void DestroyJoint();
  void SetWheels(float motorTorque, float brake);
  /// The trailer's lamp groups brought to what the towing car shows now (the chain repeats only later commands).
  void FollowCarLights(kit::CarLighting& carLights);

  engine::Ref<CarController> connectedToCar_;
  engine::Ref<engine::ConfigurableJoint> joint_;
  bool haveJoint_ = false;  ///< a joint was made and not removed by us (a break shows as the Ref dying)
};

}  // namespace kit
