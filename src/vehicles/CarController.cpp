/*
 * Drives a car in a fixed order each physics step: the engine reads the pedals and sets engine
 * speed, the transmission turns that into wheel torque and picks the gear, then brakes and
 * steering follow. The stages share state, above all currentAcceleration_, currentBrake_,
 * engineRPM_ and _CurrentGear, so a later stage sees what an earlier one left in the same step.
 * Gears count from -1 for reverse over 0 for neutral, and AllGearsRatio_ is indexed by gear + 1. A
 * second part tracks trailer connectors in reach and hitches or releases a trailer.
 */
#include "vehicles/CarController.h"

#include <algorithm>
#include <cmath>

#include "core/MaskExtentions.h"
#include "damage/DamageableObject.h"
#include "engine/assets/Serialize.h"
#include "engine/core/StateHasher.h"
#include "engine/math/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "vehicles/TrailerController.h"
#include "vehicles/Wheel.h"

namespace kit {

using engine::Mathf::Approximately;
using engine::Mathf::Clamp;
using engine::Mathf::Lerp;

void CarController::Reflect(engine::Fields<CarController>& f) {
  f.Inherit<VehicleController>()("Engine", &CarController::Engine)("Gearbox", &CarController::Gearbox)(
      "Steer", &CarController::Steer)("EngineDamageableObject", &CarController::EngineDamageableObject)(
      "SteerWheel", &CarController::SteerWheel)("SteerWheelMaxAngle", &CarController::SteerWheelMaxAngle)(
      "TrailerConnectorMask", &CarController::TrailerConnectorMask)(
      "TrailerConnectorPosition", &CarController::TrailerConnectorPosition)("BlockControl", &CarController::BlockControl);
}

void CarController::SetCurrentGear(int gear) {
  // Listeners hear of real changes only; the new gear is stored before they are called.
  if (gear == _CurrentGear) return;
  _CurrentGear = gear;
  OnChangeGearAction.SafeInvoke(gear);
}

float CarController::EngineHealth() const {
  const DamageableObject* e = EngineDamageableObject.get();
  return e ? e->HealthPercent : 1.f;
}

bool CarController::InHandBrake() const { return CarControl() && CarControl()->HandBrake() && !BlockControl; }

float CarController::HorizontalControl() const {
  if (!CarControl() || BlockControl) return 0.f;
  return CarControl()->Horizontal();
}

TrailerController* CarController::NearestTrailer() const { return nearestTrailer_.get(); }
TrailerController* CarController::ConnectedTrailer() const { return connectedTrailer_.get(); }

float CarController::CurrentMotorTorque() const {
  // The curve is read in thousands of revolutions, so 4500 rpm is looked up at 4.5. The result is
  // a factor, which TransmissionStep multiplies by the torque share of a wheel; a turbo at 0.5
  // with TurboAdditionalTorque 0.4 raises it by 1.2.
  return Engine.MotorTorqueFromRpmCurve.Evaluate(engineRPM_ * 0.001f) * (1.f + currentTurbo_ * Engine.TurboAdditionalTorque) *
         (inBoost_ ? 1.f + Engine.BoostAdditionalPower : 1.f);
}

void CarController::Awake() {
  VehicleController::Awake();
  // A control that was set earlier is kept; without any, the pedals and steering read as zero.
  if (!carControl_) {
    if (auto* control = GetComponent<ICarControl>())
      carControl_ = engine::Ref<ICarControl>::FromParts(dynamic_cast<engine::Object*>(control), control);
  }
  // Transmission: [0] reverse, [1] neutral, [2..] forward gears, all with the final drive.
  AllGearsRatio_.assign(Gearbox.GearsRatio.size() + 2, 0.f);
  // The minus sign makes the drive torque negative in reverse: a reverse ratio of 3 with a final
  // drive of 4 is stored as -12.
  AllGearsRatio_[0] = -(Gearbox.ReversGearRatio * Gearbox.MainRatio);
  AllGearsRatio_[1] = 0.f;
  for (size_t i = 0; i < Gearbox.GearsRatio.size(); ++i) AllGearsRatio_[i + 2] = Gearbox.GearsRatio[i] * Gearbox.MainRatio;
  DriveWheels_.clear();
  for (const auto& w : Wheels)
    if (w && w->DriveWheel) DriveWheels_.push_back(w);
  // The torque is shared, so 600 over four drive wheels gives 150 to each and more drive wheels do
  // not mean more power.
  maxMotorTorque_ = DriveWheels_.empty() ? 0.f : Engine.MaxMotorTorque / static_cast<float>(DriveWheels_.size());
  boostAmount_ = Engine.BoostAmount;
  // Steering.
  SteeringWheels_.clear();
  WheelMaxSteerAngle_ = 0.f;
  for (const auto& w : Wheels)
    if (w && w->IsSteeringWheel()) {
      SteeringWheels_.push_back(w);
      WheelMaxSteerAngle_ = std::max(WheelMaxSteerAngle_, std::fabs(w->SteerPercent));
    }
  if (SteerWheel) SteerWheelStartXAngle = SteerWheel->localEulerAngles().x;
}

void CarController::FixedUpdate() {
  VehicleController::FixedUpdate();
  float dt = engine::Time::fixedDeltaTime();
  EngineStep(dt);
  TransmissionStep(dt);
  BrakeStep();
  SteeringStep(dt);
  SteeringWheelVisual();
}

void CarController::EngineStep(float dt) {
  const ICarControl* control = CarControl();
  if (!control || BlockControl) {
    currentAcceleration_ = 0.f;
    currentBrake_ = 0.f;
  } else if (Gearbox.AutomaticGearBox && _CurrentGear < 0) {
    // Reversing with an automatic gearbox: the pedals swap.
    currentAcceleration_ = control->BrakeReverse();
    currentBrake_ = control->Acceleration();
  } else {
    currentAcceleration_ = control->Acceleration();
    currentBrake_ = control->BrakeReverse();
  }
  // Scaled after the pedal swap, so a damaged engine pulls less in reverse too. At zero health the
  // transmission sees a released pedal.
  currentAcceleration_ *= EngineHealth();

  if (inCutOff_) {
    // While the cut-off lasts, the engine speed is drawn to TargetCutOffRPM, and it is set to
    // exactly that value when the timer has run out.
    if (CutOffTimer > 0.f) {
      CutOffTimer -= dt;
      engineRPM_ = Lerp(engineRPM_, Engine.TargetCutOffRPM, Engine.RPMEngineToRPMWheelsFast * dt);
    } else {
      inCutOff_ = false;
      engineRPM_ = Engine.TargetCutOffRPM;
    }
  }

  float wheelRpm = 0.f;
  int enabledWheels = 0;
  for (const auto& w : DriveWheels_)
    if (w && w->enabled()) {
      wheelRpm += w->RPM();
      ++enabledWheels;
    }
  // Disabled wheels do not enter the average; with none enabled MinRPM stands in, which also
  // avoids a division by zero.
  wheelRpm = enabledWheels > 0 ? wheelRpm / static_cast<float>(enabledWheels) : Engine.MinRPM;

  engineLoad_ = 0.f;
  if (!inCutOff_) {
    float rawTarget;
    // The product is positive when the wheels turn the way the gear drives, also in reverse (-50
    // times -1). The wheels then dictate the engine speed: 300 rpm at a ratio of 12 asks for 3600.
    // In neutral the product is 0 and the engine revs freely unless the handbrake is on.
    if (wheelRpm * static_cast<float>(_CurrentGear) > 0.f || InHandBrake())
      rawTarget = std::fabs(wheelRpm) * std::fabs(AllGearsRatio_[static_cast<size_t>(_CurrentGear + 1)]);
    else
      rawTarget = (engineRPM_ + 1000.f) * currentAcceleration_;  // revving freely
    targetRPM_ = Clamp(rawTarget, Engine.MinRPM, Engine.MaxRPM);
    // The fast rate applies just to an engine that is speeding up with the pedal pressed;
    // otherwise it follows slowly.
    float rate = std::fabs(currentAcceleration_) > 0.1f && engineRPM_ < targetRPM_ ? Engine.RPMEngineToRPMWheelsFast
                                                                                   : Engine.RPMEngineToRPMWheelsSlow;
    // Taken before the engine speed moves. A gap of 300 rpm or more is full load, so 150 rpm short
    // of the target at full pedal gives 0.5.
    engineLoad_ = Clamp(targetRPM_ - engineRPM_, -300.f, 300.f) / 300.f * currentAcceleration_;
    engineRPM_ = Lerp(engineRPM_, targetRPM_, rate * dt);
  }

  // A step that still ends at or above CutOffRPM starts the timer again, so the cut-off time
  // counts from the last such step. TargetCutOffRPM has to lie below CutOffRPM, or the cut-off
  // would begin anew as soon as it ended.
  if (engineRPM_ >= Engine.CutOffRPM) {
    PlayBackfireWithProbability(Engine.ProbabilityBackfire);
    inCutOff_ = true;
    CutOffTimer = Engine.CutOffTime;
  }

  if (Engine.EnableTurbo) {
    // The share of the cut-off speed is both the turbo's target and a factor on its rise: at 3000
    // of 6000 rpm it heads for 0.5 at half of TurboIncreaseSpeed. A gear change or a pedal below
    // 0.2 lets it fall towards 0.
    float x = Clamp(engineRPM_ / Engine.CutOffRPM, 0.f, 1.f);
    float target = (InChangeGear() || currentAcceleration_ < 0.2f) ? 0.f : x;
    float rate = target > currentTurbo_ ? x * Engine.TurboIncreaseSpeed : Engine.TurboDecreaseSpeed;
    currentTurbo_ = Lerp(currentTurbo_, target, rate * dt);
  }

  if (Engine.EnableBoost && control && control->Boost() && boostAmount_ > 0.f) {
    inBoost_ = !BlockControl;
    // The store is counted in seconds of use, and a blocked car does not spend it.
    if (!BlockControl) boostAmount_ = std::max(0.f, boostAmount_ - dt);
  } else {
    inBoost_ = false;
  }
}

void CarController::TransmissionStep(float dt) {
  float ratio = AllGearsRatio_[static_cast<size_t>(_CurrentGear + 1)];
  if (Approximately(currentAcceleration_, 0.f)) {
    for (const auto& w : DriveWheels_)
      if (w) w->SetMotorTorque(0.f, false);
  } else {
    float base = currentAcceleration_ * CurrentMotorTorque() * maxMotorTorque_ * ratio;
    // No drive during a gear change. The torque is still sent, as zero, so the wheels do not keep
    // that of the step before.
    if (ChangeGearTimer > 0.f) base = 0.f;
    for (const auto& w : DriveWheels_)
      if (w) w->SetMotorTorque(LimitedWheelTorque(base, engineRPM_, ratio, w->RPM()), false);
  }

  if (ChangeGearTimer > 0.f) ChangeGearTimer -= dt;
  // The automatic choice of gear starts here; a manual gearbox or an unfinished change ends the
  // step.
  if (ChangeGearTimer > 0.f || !Gearbox.AutomaticGearBox) return;

  bool slipping = false, grounded = false;
  float rpmSum = 0.f;
  for (const auto& w : DriveWheels_) {
    if (!w) continue;
    slipping |= w->CurrentForwardSlip > Gearbox.MaxForwardSlipToBlockChangeGear;
    grounded |= w->IsGrounded();
    rpmSum += w->RPM();
  }
  int direction = rpmSum >= 0.f ? 1 : -1;
  // Reverse and neutral take two places, so five forward gears make seven entries and a top gear
  // of 5.
  const int topGear = static_cast<int>(AllGearsRatio_.size()) - 2;

  // Which of the closing steps runs: 4 = neutral/reverse selection, 6 = stop when moving, 7 = to neutral.
  int next = 4;
  // Spinning or airborne drive wheels raise the engine speed without the car going faster, so they
  // must not cause an upshift.
  if (grounded && !slipping && engineRPM_ > Engine.RPMToNextGear && _CurrentGear >= 0 && _CurrentGear < topGear) {
    NextGear();
  } else if (_CurrentGear == 1 && engineRPM_ + 10.f > Engine.MinRPM) {
    // First gear skips the downshift estimate, because the place below it is neutral with a ratio
    // of 0.
    next = 6;
  } else if (_CurrentGear >= 1) {
    // The engine speed one gear lower would give.
    float lower = engineRPM_ / AllGearsRatio_[static_cast<size_t>(_CurrentGear + 1)] *
                  AllGearsRatio_[static_cast<size_t>(_CurrentGear)];
    // At 3000 rpm with ratio 8, a lower gear of ratio 12 would give 4500. With RPMToNextGear 6000
    // and RPMToPrevGearDiff 1000 the test is 6000 > 5500, so it shifts down. The difference keeps
    // a gap to the upshift point, so the gearbox does not jump back and forth.
    if (Engine.RPMToNextGear > Engine.RPMToPrevGearDiff + lower) PrevGear();
  }
  if (next == 4) {
    if (_CurrentGear == 0) {
      // Checked before the accelerator, so with both pedals down neutral goes to reverse.
      if (currentBrake_ > 0.f) {
        SetCurrentGear(-1);
        return;
      }
      if (currentAcceleration_ > 0.f) {
        SetCurrentGear(1);
        return;
      }
      next = 6;
    } else {
      next = (_CurrentGear < 0 && direction == 1) ? 7 : 6;
    }
  }
  // A moving car keeps its gear. Holding the brake in first gear therefore reaches reverse in
  // stages: once the car stands, the line below selects neutral, and the next step finds the brake
  // pressed in neutral and selects -1.
  if (next == 6 && VehicleDirection() != 0) return;
  if (Approximately(currentAcceleration_, 0.f)) SetCurrentGear(0);
}

float CarController::LimitedWheelTorque(float base, float engineRpm, float ratio, float wheelRpm) {
  float wheelLimit = ratio != 0.f ? engineRpm / ratio : 0.f;
  // The margin equals 400 rpm at the engine. At 6000 rpm and ratio 12 the limit is 500 and the
  // margin 33.3, so a wheel gets the full torque below 533.3 rpm, none there, and -0.2 of it at
  // 640.
  float margin = ratio != 0.f ? std::fabs(400.f / ratio) : 0.f;
  // A wheel turning against its gear is not limited and gets the full torque, which is what brings
  // it round.
  if (wheelLimit != 0.f && wheelLimit * wheelRpm >= 0.f) {
    float k = std::fabs(wheelRpm) / (margin + std::fabs(wheelLimit));
    if (k >= 1.f) return base * (1.f - k);  // zero at the limit, opposing beyond it
  }
  return base;
}

void CarController::BrakeStep() {
  if (InHandBrake()) {
    for (const auto& w : Wheels)
      if (w) w->SetHandBrake(true);
  } else if (currentAcceleration_ > 0.f && currentBrake_ > 0.f) {
    // With both pedals down the drive wheels stay unbraked and can spin while the others hold the
    // car.
    for (const auto& w : Wheels)
      if (w) w->SetBrakeTorque(w->DriveWheel ? 0.f : currentBrake_);
  } else {
    for (const auto& w : Wheels)
      if (w) w->SetBrakeTorque(currentBrake_);
  }
}

void CarController::NextGear() {
  // Callable from reverse as well, where it leads to neutral. A request during a gear change is
  // dropped, not queued.
  if (InChangeGear() || _CurrentGear >= static_cast<int>(AllGearsRatio_.size()) - 2) return;
  SetCurrentGear(_CurrentGear + 1);
  ChangeGearTimer = Gearbox.ChangeUpGearTime;
  PlayBackfireWithProbability(Engine.ProbabilityBackfire);
}

void CarController::PrevGear() {
  if (InChangeGear() || _CurrentGear < 0) return;
  SetCurrentGear(_CurrentGear - 1);
  ChangeGearTimer = Gearbox.ChangeDownGearTime;
}

void CarController::PlayBackfireWithProbability() { PlayBackfireWithProbability(Engine.ProbabilityBackfire); }

void CarController::PlayBackfireWithProbability(float probability) {
  if (probability >= engine::Random::value()) BackFireAction.SafeInvoke();
}

void CarController::ResetVehicle() {
  VehicleController::ResetVehicle();
  engineRPM_ = Engine.MinRPM;
  // Goes through the setter, so listeners learn of the return to neutral.
  SetCurrentGear(0);
}

// ---- steering ------------------------------------------------------------------------------------------

void CarController::SteeringStep(float dt) {
  // Builds a target angle from the rider's input plus a counter-steer in a slide, then moves the
  // current angle towards it by a limited step. The angle between heading and velocity decides
  // whether slide help is on and how fast the wheels may turn.
  const float speed = currentSpeed_;
  const float va = velocityAngle_;
  engine::Rigidbody* rb = RB();
  bool slideHelp = std::fabs(va) > 0.001f && std::fabs(va) < Steer.MaxVelocityAngleForHelp &&
                   speed > Steer.MinSpeedForHelp && _CurrentGear > 0;
  float counterSteer = 0.f;
  if (slideHelp) {
    bool anyGrounded = false;
    for (const auto& w : SteeringWheels_) anyGrounded |= w && w->IsGrounded();
    if (anyGrounded) DriftHelp();
    // With a velocity angle of 20 degrees and an intensity of 0.5 the wheels are steered 10
    // degrees towards the travel direction. This happens in the air too; the turning help above
    // needs a steered wheel on the ground.
    counterSteer = Clamp(va * Steer.HelpDriftIntensity, -Steer.MaxSteerAngle, Steer.MaxSteerAngle);
  } else if (rb && speed < Steer.MinSpeedForHelp && currentAcceleration_ > 0.f && currentBrake_ > 0.f) {
    // Both pedals at walking speed: spin on the spot.
    engine::Vector3 w = rb->angularVelocity();
    // The yaw rate is set, not added to, so without steering input the car does not turn.
    w.y = Steer.HandBrakeAngularHelpCurve.Evaluate(std::fabs(w.y)) * HorizontalControl() * 5.f;
    rb->setAngularVelocity(w);
  }

  float limit = Steer.SteerLimitCurve.Evaluate(speed);
  // The limit narrows the range just when driving forwards, but it scales the turning speed below
  // in every case.
  float rangeFactor = Steer.EnableSteerLimit && VehicleDirection() == 1 ? limit : 1.f;
  // A counter-steer of 10 and full right input with a range of 40 and a limit of 0.5 give 10 + 20
  // = 30 degrees; the clamp keeps the sum within the range.
  float target = Clamp(counterSteer + HorizontalControl() * Steer.MaxSteerAngle * rangeFactor, -Steer.MaxSteerAngle,
                       Steer.MaxSteerAngle);
  // Looks at the last step: an angle that went from 10 to 8 with the velocity at 5 was moving
  // towards it. PrevSteerAngle must therefore be stored before the angle changes.
  bool towardsVelocity = (PrevSteerAngle > CurrentSteerAngle_ && CurrentSteerAngle_ > va) ||
                         (PrevSteerAngle < CurrentSteerAngle_ && CurrentSteerAngle_ < va);
  const engine::AnimationCurve& rateCurve =
      slideHelp && !towardsVelocity ? Steer.SteerChangeSpeedFromVelocity : Steer.SteerChangeSpeedToVelocity;
  float step = limit * rateCurve.Evaluate(std::fabs(va - CurrentSteerAngle_)) * dt;
  PrevSteerAngle = CurrentSteerAngle_;
  CurrentSteerAngle_ = engine::Mathf::MoveTowards(CurrentSteerAngle_, target, step);
  for (const auto& w : SteeringWheels_)
    if (w) w->SetSteerAngle(CurrentSteerAngle_);
}

void CarController::DriftHelp() {
  engine::Rigidbody* rb = RB();
  if (!rb) return;
  engine::Vector3 w = rb->angularVelocity();
  float y = w.y;
  float a = Steer.AngularHelperCurve.Evaluate(std::fabs(velocityAngle_));
  float h = HorizontalControl();
  // Steering with the present rotation and steering against it have their own curves. The result
  // is added once per fixed step without the step length, so the tuning depends on that length.
  const engine::AnimationCurve& intensity = h * y >= 0.f ? Steer.PositiveChangeIntensity : Steer.OppositeChangeIntensity;
  y += a * h * intensity.Evaluate(std::fabs(y));
  if (InHandBrake()) {
    // Read at a negative position, whereas the spin on the spot in SteeringStep reads the same
    // curve at a positive one; its two halves are tuned apart.
    float hb = Steer.HandBrakeAngularHelpCurve.Evaluate(-std::fabs(y));
    // Grows with speed up to 30, so at 15 half of the help is given.
    y += hb * h * Clamp(currentSpeed_ / 30.f, 0.f, 1.f);
  }
  w.y = y;
  rb->setAngularVelocity(w);
}

void CarController::SteeringWheelVisual() {
  engine::Transform* wheel = SteerWheel.get();
  if (!wheel) return;
  // Scales the road wheel angle to the steering wheel: 20 of 40 degrees with a maximum of 450
  // shows 225. The fixed tilt is applied first, so the turn is about the tilted axis.
  float turn = Steer.MaxSteerAngle != 0.f ? CurrentSteerAngle_ / Steer.MaxSteerAngle * SteerWheelMaxAngle : 0.f;
  wheel->setLocalRotation(engine::Quat::AngleAxis(SteerWheelStartXAngle, engine::Vec3::right) *
                          engine::Quat::AngleAxis(turn, engine::Vec3::back));
}

// ---- trailer link ----------------------------------------------------------------------------------------

void CarController::OnTriggerEnter(engine::Collider& other) {
  if (!MaskExtentions::LayerInMask(TrailerConnectorMask, other.gameObject().layer())) return;
  engine::Rigidbody* body = other.attachedRigidbody();
  if (!body) return;
  // Counted per connector because several colliders of the car can enter the same one: after two
  // entries and one exit the trailer is still in reach.
  ++ConnectorOverlap(other);
  canConnectTrailer_ = true;
  nearestTrailer_ = body->GetComponent<TrailerController>();
}

void CarController::OnTriggerExit(engine::Collider& other) {
  if (!MaskExtentions::LayerInMask(TrailerConnectorMask, other.gameObject().layer())) return;
  int& overlaps = ConnectorOverlap(other);
  overlaps = std::max(0, overlaps - 1);
  // While hitched, exits are counted but change nothing else; TryConnectDisconnectTrailer makes up
  // for them on release.
  if (connectedTrailer_) return;
  // Another collider of this car may still be inside that connector (one enter and one exit per pair).
  if (overlaps > 0) return;
  nearestTrailer_.reset();
  canConnectTrailer_ = false;
}

int& CarController::ConnectorOverlap(engine::Collider& connector) {
  // Drops destroyed connectors and used-up counts before the search. Since this and the insertion
  // below can move entries, the returned reference must be used before the next call.
  std::erase_if(connectorOverlaps_, [](const auto& e) { return !e.first || e.second <= 0; });
  for (auto& [c, n] : connectorOverlaps_)
    if (c.get() == &connector) return n;
  connectorOverlaps_.emplace_back(&connector, 0);
  return connectorOverlaps_.back().second;
}

bool CarController::ConnectorInReach(const TrailerController& trailer) const {
  for (const auto& [c, n] : connectorOverlaps_)
    if (engine::Collider* collider = c.get(); collider && n > 0)
      if (engine::Rigidbody* body = collider->attachedRigidbody(); body && &body->gameObject() == &trailer.gameObject())
        return true;
  return false;
}

void CarController::TryConnectDisconnectTrailer() {
  TrailerController* hitched = connectedTrailer_.get();
  TrailerController* nearest = nearestTrailer_.get();
  if (!hitched && !nearest) {
    connectedTrailer_.reset();  // a hitched trailer that was destroyed leaves nothing to release
    return;
  }
  // One call toggles: an existing link is released first, and a trailer in reach is hitched just
  // when there was none.
  if (hitched) {
    hitched->ConnectVehicle(nullptr);
    connectedTrailer_.reset();
    // The exits that came while hitched were not acted on: a trailer left behind (a broken joint) is
    // no longer in reach.
    if (nearest && !ConnectorInReach(*nearest)) {
      nearestTrailer_.reset();
      canConnectTrailer_ = false;
    }
  } else {
    // The link is stored before the trailer is told, so code run by ConnectVehicle already finds
    // it on the car.
    connectedTrailer_ = nearest;
    nearest->ConnectVehicle(this);
  }
  // Raised for hitching and releasing alike, so listeners have to ask ConnectedTrailer which one
  // it was.
  OnConnectTrailer.SafeInvoke();
}

void CarController::HashState(engine::StateHasher& h) const {
  VehicleController::HashState(h);
  // These values carry over into the next step, so two runs that differ in one of them would drift
  // apart.
  h.Add(engineRPM_);
  h.Add(static_cast<int32_t>(_CurrentGear));
  h.Add(CurrentSteerAngle_);
  h.Add(currentTurbo_);
  h.Add(boostAmount_);
}

}  // namespace kit
