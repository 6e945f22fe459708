/*
 * Simulates one wheel of a vehicle on top of a wheel collider. The setters pass torque, brake and
 * steering to the collider; FixedUpdate reads the ground contact back, smooths the slip, picks the
 * surface and adjusts the friction to it; Update then moves the visible mesh. Damage bends the
 * mesh's children, and death turns the mesh into a loose body and starts the countdown to game
 * over. Awake must find a VehicleController among the parents, because visibility and the reset
 * event come from it.
 */
#include "vehicles/Wheel.h"

#include <algorithm>

#include "core/IGameOverReceiver.h"
#include "engine/assets/Serialize.h"
#include "engine/core/Log.h"
#include "engine/core/StateHasher.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/scene/Find.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "vehicles/GroundDetection.h"
#include "vehicles/IGroundEntity.h"
#include "vehicles/VehicleController.h"

namespace kit {

void Wheel::Reflect(engine::Fields<Wheel>& f) {
  f.Inherit<MoveableDO>()("SteerPercent", &Wheel::SteerPercent)("DriveWheel", &Wheel::DriveWheel)(
      "MaxBrakeTorque", &Wheel::MaxBrakeTorque)("HandBrakeWheel", &Wheel::HandBrakeWheel)("WheelView", &Wheel::WheelView)(
      "BrakeSupport", &Wheel::BrakeSupport)("MaxVisualDamageAngle", &Wheel::MaxVisualDamageAngle);
}

float Wheel::RPM() const { return collider_ ? collider_->rpm() : 0.f; }
float Wheel::Radius() const { return collider_ ? collider_->radius : 0.f; }
// A dead wheel counts as off the ground, whatever the collider says.
bool Wheel::IsGrounded() const { return !IsDead() && collider_ && collider_->isGrounded(); }
bool Wheel::IsSteeringWheel() const { return !engine::Mathf::Approximately(SteerPercent, 0.f); }
bool Wheel::HasForwardSlip() const { return collider_ && CurrentForwardSlip > collider_->forwardFriction.asymptoteSlip; }
bool Wheel::HasSideSlip() const { return collider_ && CurrentSidewaysSlip > collider_->sidewaysFriction.asymptoteSlip; }

const GroundConfigPtr& Wheel::DefaultGroundConfig() { return GroundDetection::GetDefaultGroundConfig(); }

void Wheel::SetCurrentGroundConfig(const GroundConfigPtr& g) {
  // Compares pointers, not values: a new WheelStiffness in the same surface object reaches the
  // collider only once the wheel has changed to another surface and back.
  if (g == _CurrentGroundConfig) return;
  _CurrentGroundConfig = g;
  if (!g || !collider_) return;
  collider_->forwardFriction.stiffness = g->WheelStiffness;
  collider_->sidewaysFriction.stiffness = g->WheelStiffness;
}

void Wheel::Awake() {
  vehicle_ = GetComponentInParent<VehicleController>();
  if (!vehicle_) {
    engine::Log::Error("[Wheel] Parents without CarController");
    engine::Object::Destroy(this);
    return;
  }
  collider_ = GetComponent<engine::WheelCollider>();
  if (collider_) collider_->ConfigureVehicleSubsteps(40.f, 13, 8);
  LocalPositionOnAwake = transform().localPosition();
  InitDamageObject();
  ViewChilds.clear();
  // The children are kept, not the view itself, because Update overwrites the view's pose and
  // would wipe out any bend applied there.
  if (engine::Transform* view = WheelView.get())
    for (int i = 0; i < view->childCount(); ++i) ViewChilds.emplace_back(view->GetChild(i));
  SetCurrentGroundConfig(DefaultGroundConfig());
  resetListener_ = vehicle_->ResetVehicleAction.Add(*this, [this] { OnResetAction(); });
}

void Wheel::OnDestroy() {
  // The vehicle may be gone already, or was never found by Awake; then there is nothing to
  // unsubscribe from.
  if (VehicleController* v = vehicle_.get()) v->ResetVehicleAction.Remove(resetListener_);
}

// Wheels that are not driven ignore torque unless forced; the trailer forces it to give its wheels
// a tiny idle torque.
void Wheel::SetMotorTorque(float motorTorque, bool forceSetTroque) {
  if (collider_ && (DriveWheel || forceSetTroque)) collider_->motorTorque = motorTorque;
}

void Wheel::SetBrakeTorque(float brakeTorque) {
  // The argument is a share of the maximum: 0.5 with a MaxBrakeTorque of 2000 gives 1000.
  if (collider_) collider_->brakeTorque = MaxBrakeTorque * brakeTorque;
}

void Wheel::SetHandBrake(bool handBrake) {
  // Writes the same collider field as SetBrakeTorque, so the later call wins; a released hand
  // brake, or a wheel without one, writes 0.
  if (collider_) collider_->brakeTorque = HandBrakeWheel && handBrake ? MaxBrakeTorque : 0.f;
}

void Wheel::SetSteerAngle(float steerAngle) {
  // A negative SteerPercent turns the wheel the opposite way: -0.5 at 20 degrees gives -10.
  if (collider_ && IsSteeringWheel()) collider_->steerAngle = SteerPercent * steerAngle;
}

void Wheel::FixedUpdate() {
  engine::WheelCollider* c = collider_.get();
  if (!c) return;
  bool contact = c->GetGroundHit(Hit);
  GroundConfigPtr surface;
  float temperatureTarget = 0.f;
  if (contact) {
    // Running average that halves the weight of older steps.
    CurrentForwardSlip = (CurrentForwardSlip + std::fabs(Hit.forwardSlip)) * 0.5f;
    // From rest, a steady slip of 0.8 reads 0.4, 0.6, then 0.7, so a one-step spike is damped.
    CurrentSidewaysSlip = (CurrentSidewaysSlip + std::fabs(Hit.sidewaysSlip)) * 0.5f;
    hitPoint_ = Hit.point;
    const auto& fw = c->forwardFriction;
    const auto& sw = c->sidewaysFriction;
    // With extremum 0.4 and asymptote 0.8, a slip of 0.6 gives 0.5; equal values would divide by
    // zero and count as 0.
    float f = fw.asymptoteSlip != fw.extremumSlip
                  ? engine::Mathf::Clamp01((CurrentForwardSlip - fw.extremumSlip) / (fw.asymptoteSlip - fw.extremumSlip))
                  : 0.f;
    // The sideways part starts counting only above the asymptote slip.
    float s = sw.asymptoteSlip != sw.extremumSlip
                  ? engine::Mathf::Clamp01((CurrentSidewaysSlip - sw.asymptoteSlip) / (sw.asymptoteSlip - sw.extremumSlip))
                  : 0.f;
    // The stronger direction decides. With the same limits, sideways slip starts at 0.8 and
    // reaches 1 at 1.2.
    SlipNormalized = std::max(f, s);
    engine::Collider* touched = Hit.collider.get();
    IGroundEntity* entity = touched ? GroundDetection::GetGroundEntity(&touched->gameObject()) : nullptr;
    if (entity) surface = entity->GetGroundConfig(Hit.point);
    temperatureTarget = HasForwardSlip() || HasSideSlip() ? 1.f : 0.f;
  } else {
    // In the air the averages restart from zero, while hitPoint_ keeps the last contact.
    CurrentForwardSlip = 0.f;
    CurrentSidewaysSlip = 0.f;
    SlipNormalized = 0.f;
  }
  // Airborne wheels and objects without a ground entity use the default surface.
  SetCurrentGroundConfig(surface ? surface : DefaultGroundConfig());
  WheelTemperature = engine::Mathf::MoveTowards(WheelTemperature, temperatureTarget,
                                                TemperatureChangeSpeed * engine::Time::fixedDeltaTime());
}

void Wheel::Update() {
  VehicleController* v = vehicle_.get();
  engine::WheelCollider* c = collider_.get();
  // While the vehicle is unseen the pose is not refreshed, so Position and Rotation can be stale.
  if (!v || !c || !v->VehicleIsVisible()) return;
  c->GetWorldPose(Position, Rotation);
  if (engine::Transform* view = WheelView.get()) view->SetPositionAndRotation(Position, Rotation);
  if (engine::Transform* support = BrakeSupport.get()) {
    support->setPosition(Position);
    // The support follows the steering but not the spin of the wheel.
    support->setLocalRotation(engine::Quat::AngleAxis(c->steerAngle, engine::Vec3::up));
  }
}

void Wheel::SetDamage(float damage) {
  float d = GetClampedDamage(damage);
  DamageableObject::SetDamage(d);
  // Avoids dividing by zero for a wheel without initial health.
  if (InitHealth == 0.f) return;
  // Each hit adds to the earlier bend: with a maximum of 10 degrees, damage of 25 out of 100 turns
  // the children by another 2.5.
  engine::Quaternion r = engine::Quat::AngleAxis(MaxVisualDamageAngle * (d / InitHealth), engine::Vec3::up);
  for (auto& child : ViewChilds)
    if (engine::Transform* t = child.get()) t->setLocalRotation(t->localRotation() * r);
}

void Wheel::DoDeath() {
  DamageableObject::DoDeath();
  CurrentForwardSlip = 0.f;
  CurrentSidewaysSlip = 0.f;
  SlipNormalized = 0.f;
  Hit = engine::WheelHit{};
  setEnabled(false);
  if (collider_) collider_->setEnabled(false);
  if (engine::Transform* view = WheelView.get()) {
    // Detached before it gets a body, so that the mesh moves apart from the vehicle instead of as
    // a body nested in it.
    view->SetParent(nullptr, true);
    // The mesh now falls and rolls away on its own.
    if (auto* mc = view->gameObject().GetComponentInChildren<engine::MeshCollider>(true)) mc->setEnabled(true);
    auto* body = view->gameObject().AddComponent<engine::Rigidbody>();
    body->setMass(collider_ ? collider_->mass : 20.f);
  }
  if (gameObject().isLive()) StartRoutine(GameOverAfterLoss());
}

engine::Routine Wheel::GameOverAfterLoss() {
  co_await engine::WaitForSeconds(5.f);
  // Looked up after the wait, so a receiver that appears meanwhile is found; with none, nothing
  // happens. Each lost wheel runs its own countdown.
  if (auto* receiver = engine::FindObjectOfType<IGameOverReceiver>()) receiver->SetGameOver();
}

// Temperature and health are left alone: a reset does not repair the wheel, and it cools through
// FixedUpdate.
void Wheel::OnResetAction() {
  CurrentForwardSlip = 0.f;
  CurrentSidewaysSlip = 0.f;
  SlipNormalized = 0.f;
  SetCurrentGroundConfig(DefaultGroundConfig());
}

void Wheel::HashState(engine::StateHasher& h) const {
  h.Add(CurrentForwardSlip);
  h.Add(CurrentSidewaysSlip);
  h.Add(WheelTemperature);
  h.Add(Health);
}

}  // namespace kit
