#include "vehicles/TrailerController.h"

#include "effects/CarLighting.h"
#include "engine/assets/Serialize.h"
#include "engine/core/Log.h"
#include "engine/core/StateHasher.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "vehicles/CarController.h"
#include "vehicles/Wheel.h"

namespace kit {

namespace {
/// Keeps the trailer's wheel colliders awake (a wheel with a motor torque never sleeps) without driving them.
constexpr float kIdleTorque = 0.0000001f;
/// N/m of the soft stop on the closing linear limit: stiff enough to pull a trailer in, soft enough
/// not to jerk the car when the gap is large.
constexpr float kLimitSpring = 10000000.f;
/// Below this gap (m) the limit snaps shut.
constexpr float kSnapGap = 0.01f;

/// A point of `node` in the space of the vehicle it belongs to (its local position when it is a direct child).
engine::Vector3 PointInVehicle(const engine::Transform& vehicle, const engine::Transform& node) {
  return vehicle.InverseTransformPoint(node.position());
}
}  // namespace

void TrailerController::Reflect(engine::Fields<TrailerController>& f) {
  f.Inherit<VehicleController>()("TrailerConnectorPosition", &TrailerController::TrailerConnectorPosition)(
      "TrailerSupportObject", &TrailerController::TrailerSupportObject)(
      "ConnectedSupportPosition", &TrailerController::ConnectedSupportPosition)(
      "DisconnectedSupportPosition", &TrailerController::DisconnectedSupportPosition)(
      "ConnectSpeed", &TrailerController::ConnectSpeed)("JointConfig", &TrailerController::JointConfig)(
      "CarLighting", &TrailerController::CarLighting);
}

void TrailerController::Awake() {
  VehicleController::Awake();
  if (!TrailerSupportObject) {
    // Without its leg the trailer also goes without its lights link, as authored trailers always have both.
    engine::Log::Error("[{0}] trailer without TrailerSupportObject", objectName());
    return;
  }
  SupportTargetPos = DisconnectedSupportPosition;
  if (!CarLighting) CarLighting = GetComponent<kit::CarLighting>();
}

void TrailerController::ConnectVehicle(CarController* car) {
  CarController* previous = connectedToCar_.get();
  connectedToCar_ = car;
  kit::CarLighting* own = CarLighting.get();
  if (previous) {
    if (auto* lights = previous->GetComponent<kit::CarLighting>())
      if (lights->AdditionalLighting() == own) lights->SetAdditionalLighting(nullptr);
    if (own) own->SwithOffAllLights();
  }
  if (car) {
    CreateJoint(*car);
    if (auto* lights = car->GetComponent<kit::CarLighting>(); lights && own) {
      lights->SetAdditionalLighting(own);
      FollowCarLights(*lights);
    }
  }
  SupportTargetPos = car ? ConnectedSupportPosition : DisconnectedSupportPosition;
}

void TrailerController::FollowCarLights(kit::CarLighting& carLights) {
  kit::CarLighting* own = CarLighting.get();
  if (!own || carLights.AdditionalLighting() != own) return;
  own->SetActiveMainLights(carLights.MainLightsIsOn);
  own->SetActiveBrake(carLights.InBrake);
  CarController* car = carLights.Car();
  own->SetActiveReverse(car && car->CurrentGear() < 0);
  if (carLights.CurrentTurnsState != TurnsStates::Off && own->CurrentTurnsState != carLights.CurrentTurnsState)
    own->TurnsEnable(carLights.CurrentTurnsState);
}

void TrailerController::CreateJoint(CarController& car) {
  DestroyJoint();  // a direct re-hitch to another car replaces the old joint
  engine::Rigidbody* carBody = car.RB();
  engine::Transform* carHitch = car.TrailerConnectorPosition.get();
  engine::Transform* ownHitch = TrailerConnectorPosition.get();
  if (!carBody || !carHitch || !ownHitch) {
    engine::Log::Error("[{0}] cannot hitch to {1}: {2}", objectName(), car.objectName(),
                       !carBody ? "the car has no rigid body"
                       : !carHitch ? "the car has no TrailerConnectorPosition"
                                   : "the trailer has no TrailerConnectorPosition");
    return;
  }
  engine::Transform& t = transform();
  // The joint's rest orientation is the trailer's orientation relative to the car when the joint is
  // made: turned to the car's heading for that moment, the angular limits count from straight behind.
  engine::Quaternion saved = t.rotation();
  t.setRotation(car.transform().rotation());
  auto* j = gameObject().AddComponent<engine::ConfigurableJoint>();
  j->configuredInWorldSpace = false;
  j->autoConfigureConnectedAnchor = false;
  j->connectedAnchor = PointInVehicle(car.transform(), *carHitch);
  j->anchor = PointInVehicle(t, *ownHitch);
  const ConfigurableJointConfig& c = JointConfig;
  j->axis = c.Axis;
  j->xMotion = c.XMotion;
  j->yMotion = c.YMotion;
  j->zMotion = c.ZMotion;
  j->angularXMotion = c.AngularXMotion;
  j->angularYMotion = c.AngularYMotion;
  j->angularZMotion = c.AngularZMotion;
  j->highAngularXLimit.limit = c.HighAngularXLimit;
  j->lowAngularXLimit.limit = c.LowAngularXLimit;
  j->angularYLimit.limit = c.AngularYLimit;
  j->angularZLimit.limit = c.AngularZLimit;
  j->setConnectedBody(carBody);
  t.setRotation(saved);
  j->linearLimit.limit = engine::Vec3::Distance(carHitch->position(), ownHitch->position());
  j->linearLimitSpring.spring = kLimitSpring;
  j->linearLimitSpring.damper = 0.f;
  j->breakForce = c.BrakeForce;
  j->breakTorque = c.BreakTorque;
  j->enableCollision = false;
  joint_ = j;
  haveJoint_ = true;
}

void TrailerController::DestroyJoint() {
  if (engine::ConfigurableJoint* j = joint_.get()) {
    j->setEnabled(false);  // out of the simulation now; the component goes at the end of the frame
    engine::Object::Destroy(j);
  }
  joint_.reset();
  haveJoint_ = false;
}

void TrailerController::SetWheels(float motorTorque, float brake) {
  for (const auto& w : Wheels) {
    if (!w) continue;
    w->SetMotorTorque(motorTorque, true);
    w->SetBrakeTorque(brake);
  }
}

void TrailerController::FixedUpdate() {
  VehicleController::FixedUpdate();
  const float dt = engine::Time::fixedDeltaTime();

  if (engine::GameObject* leg = TrailerSupportObject.get()) {
    engine::Transform& lt = leg->transform();
    if (!engine::Vec3::Equal(lt.localPosition(), SupportTargetPos))
      lt.setLocalPosition(engine::Vec3::MoveTowards(lt.localPosition(), SupportTargetPos, dt));
  }

  // A car that is gone (destroyed, replaced by a repair) counts as a release; its lights went with it.
  if (connectedToCar_.assigned() && !connectedToCar_) {
    connectedToCar_.reset();
    if (kit::CarLighting* own = CarLighting.get()) own->SwithOffAllLights();
    SupportTargetPos = DisconnectedSupportPosition;
  }
  CarController* car = connectedToCar_.get();

  // The physics removes a joint that breaks: release through the car, so that its state and event stay right.
  if (haveJoint_ && !joint_ && car) {
    haveJoint_ = false;
    if (car->ConnectedTrailer() == this) car->TryConnectDisconnectTrailer();
    else ConnectVehicle(nullptr);
    car = connectedToCar_.get();
  }
  if (joint_ && !car) DestroyJoint();
  if (!joint_) haveJoint_ = false;

  engine::ConfigurableJoint* j = joint_.get();
  if (j && j->linearLimit.limit > 0.f) {
    float& limit = j->linearLimit.limit;
    limit = limit >= kSnapGap ? engine::Mathf::Lerp(limit, 0.f, ConnectSpeed * dt) : 0.f;
    SetWheels(kIdleTorque, 0.f);
  } else if (car) {
    SetWheels(car->CurrentGear() == 0 ? 0.f : kIdleTorque, car->CurrentBrake());
  } else {
    SetWheels(0.f, 0.f);
  }
}

void TrailerController::HashState(engine::StateHasher& h) const {
  VehicleController::HashState(h);
  h.Add(static_cast<int32_t>(connectedToCar_ ? 1 : 0));
  h.Add(joint_ ? joint_->linearLimit.limit : -1.f);
}

}  // namespace kit
