#pragma once
// A car: each fixed step it reads its driver through ICarControl, runs the engine (speed following a
// target, rev cut-off with backfires, turbo, boost), drives the wheels through the gearbox with a
// wheel-speed limiter, shifts automatically, brakes, and steers with speed-dependent limits,
// counter-steer and drift help. Tuning lives in the Engine, Gearbox and Steer records.

#include <utility>
#include <vector>

#include "control/ICarControl.h"
#include "engine/assets/LayerMask.h"
#include "vehicles/EngineConfig.h"
#include "vehicles/GearboxConfig.h"
#include "vehicles/SteerConfig.h"
#include "vehicles/VehicleController.h"

namespace kit {

class DamageableObject;
class TrailerController;

class CarController : public VehicleController {
 public:
  // ---- authored ----
  EngineConfig Engine;
  GearboxConfig Gearbox;
  SteerConfig Steer;
  engine::Ref<DamageableObject> EngineDamageableObject;  ///< optional: its health scales the throttle
  engine::Ref<engine::Transform> SteerWheel;             ///< optional cockpit steering-wheel mesh
  float SteerWheelMaxAngle = 360.f;                      ///< degrees of mesh turn at full steering angle
  engine::LayerMask TrailerConnectorMask;                ///< layers of trailer connector volumes
  engine::Ref<engine::Transform> TrailerConnectorPosition;  ///< the hitch point
  bool BlockControl = false;  ///< ignore the driver: no throttle, brake, steering, hand brake or boost

  // ---- events ----
  engine::Event<int> OnChangeGearAction;  ///< the new gear
  engine::Event<> BackFireAction;
  engine::Event<> OnConnectTrailer;

  // ---- driver ----
  ICarControl* CarControl() const { return carControl_.get(); }
  void SetCarControl(engine::Ref<ICarControl> control) { carControl_ = control; }

  // ---- engine and gearbox state ----
  int CurrentGear() const { return _CurrentGear; }
  void SetCurrentGear(int gear);
  int CurrentGearIndex() const { return _CurrentGear + 1; }
  bool InChangeGear() const { return ChangeGearTimer > 0.f; }
  float EngineRPM() const { return engineRPM_; }
  float TargetRPM() const { return targetRPM_; }
  float EngineLoad() const { return engineLoad_; }
  float MaxRPM() const { return Engine.MaxRPM; }
  float MinRPM() const { return Engine.MinRPM; }
  /// Torque factor of the engine now: curve × turbo gain × boost gain.
  float CurrentMotorTorque() const;
  float CurrentAcceleration() const { return currentAcceleration_; }
  float CurrentBrake() const { return currentBrake_; }
  float CurrentTurbo() const { return currentTurbo_; }
  float BoostAmount() const { return boostAmount_; }
  bool InBoost() const { return inBoost_; }
  bool InCutOff() const { return inCutOff_; }
  /// The engine part's health fraction, 1 without an engine part.
  float EngineHealth() const;
  bool InHandBrake() const;
  /// Per drive wheel: Engine.MaxMotorTorque / number of drive wheels.
  float MaxMotorTorque() const { return maxMotorTorque_; }
  const std::vector<float>& AllGearsRatio() const { return AllGearsRatio_; }
  const std::vector<engine::Ref<Wheel>>& DriveWheels() const { return DriveWheels_; }

  // ---- steering state ----
  float HorizontalControl() const;
  float CurrentSteerAngle() const { return CurrentSteerAngle_; }
  const std::vector<engine::Ref<Wheel>>& SteeringWheels() const { return SteeringWheels_; }
  float WheelMaxSteerAngle() const { return WheelMaxSteerAngle_; }

  // ---- trailer ----
  bool CanConnectTrailer() const { return canConnectTrailer_; }
  TrailerController* NearestTrailer() const;
  TrailerController* ConnectedTrailer() const;

  /// The drive torque one wheel gets from `base` (throttle × torque × ratio) by the wheel-speed limiter:
  /// full below engineRpm / ratio (+ a margin of 400 / ratio rpm), zero at it, opposing beyond it.
  static float LimitedWheelTorque(float base, float engineRpm, float ratio, float wheelRpm);

  void NextGear();
  void PrevGear();
  virtual void TryConnectDisconnectTrailer();
  void ResetVehicle() override;
  void PlayBackfireWithProbability();
  void PlayBackfireWithProbability(float probability);

  void Awake() override;
  void FixedUpdate() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;
  void HashState(engine::StateHasher& h) const override;

  static void Reflect(engine::Fields<CarController>& f);

 protected:
  void EngineStep(float dt);
  void TransmissionStep(float dt);
  void BrakeStep();
  void SteeringStep(float dt);
  void DriftHelp();
  void SteeringWheelVisual();

  engine::Ref<ICarControl> carControl_;
  float engineRPM_ = 0.f;
  float targetRPM_ = 0.f;
  float engineLoad_ = 0.f;
  float maxMotorTorque_ = 0.f;
  float CutOffTimer = 0.f;
  bool inCutOff_ = false;
  float currentAcceleration_ = 0.f;
  float currentBrake_ = 0.f;
  float currentTurbo_ = 0.f;
  float boostAmount_ = 0.f;
  bool inBoost_ = false;
  int _CurrentGear = 0;
  float ChangeGearTimer = 0.f;
  std::vector<float> AllGearsRatio_;
  std::vector<engine::Ref<Wheel>> DriveWheels_;

  std::vector<engine::Ref<Wheel>> SteeringWheels_;
  float WheelMaxSteerAngle_ = 0.f;
  float CurrentSteerAngle_ = 0.f;
  float PrevSteerAngle = 0.f;
  float SteerWheelStartXAngle = 0.f;

  bool canConnectTrailer_ = false;
  engine::Ref<TrailerController> nearestTrailer_;
  engine::Ref<TrailerController> connectedTrailer_;
  /// Trailer connector volumes this car is inside, with the number of its colliders in each.
  std::vector<std::pair<engine::Ref<engine::Collider>, int>> connectorOverlaps_;
  int& ConnectorOverlap(engine::Collider& connector);
  bool ConnectorInReach(const TrailerController& trailer) const;
};

}  // namespace kit
