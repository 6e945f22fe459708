/*
 * Keeps the state that vehicles share. Awake finds the body and measures the box around the
 * meshes; each FixedUpdate then refreshes speed and slide angle, from which SpeedInHour and
 * VehicleDirection answer without touching the physics. Contacts and resets go out as events, so
 * listeners such as the wheels need no polling. A derived class that overrides Awake or
 * FixedUpdate has to call the base version, or these values stay at their defaults.
 */
#include "vehicles/VehicleController.h"

#include "core/B.h"
#include "core/C.h"
#include "engine/assets/Serialize.h"
#include "engine/core/StateHasher.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "vehicles/Wheel.h"

namespace kit {

void VehicleController::Reflect(engine::Fields<VehicleController>& f) {
  f("ShowBoundsGizmo", &VehicleController::ShowBoundsGizmo)("VehicleName", &VehicleController::VehicleName)(
      "Wheels", &VehicleController::Wheels)("COM", &VehicleController::COM)("BaseViews", &VehicleController::BaseViews)(
      "FirstPersonCameraPos", &VehicleController::FirstPersonCameraPos);
}

engine::Rigidbody* VehicleController::RB() const { return rb_.get(); }

void VehicleController::Awake() {
  rb_ = GetComponent<engine::Rigidbody>();
  bool anyView = false;
  for (const auto& v : BaseViews) anyView |= static_cast<bool>(v);
  // A list holding only empty references counts as empty and is replaced by the first renderer
  // found.
  if (!anyView) {
    BaseViews.clear();
    if (auto* r = GetComponentInChildren<engine::Renderer>()) BaseViews.push_back(r);
  }
  // The local position is relative to COM's parent, so COM should be a direct child of the
  // vehicle.
  if (rb_ && COM) rb_->setCenterOfMass(COM->localPosition());

  // Bounds of every active mesh, measured with the vehicle unrotated.
  engine::Transform& t = transform();
  engine::Quaternion saved = t.rotation();
  // Renderer bounds are aligned to the world axes; unrotated, these match the vehicle's own axes
  // and the box is not inflated by its heading. The saved rotation is put back at the end.
  t.setRotation(engine::Quat::identity);
  auto renderers = GetComponentsInChildren<engine::MeshRenderer>();
  bool first = true;
  engine::Bounds box;
  for (auto* r : renderers) {
    if (!r->enabled()) continue;
    engine::Bounds b = r->bounds();
    if (first) {
      box = b;
      first = false;
    }
    box.Encapsulate(b.min());
    box.Encapsulate(b.max());
  }
  // With no enabled mesh the box and size keep their defaults.
  if (!first) {
    bounds_.center = t.InverseTransformPoint(box.center);
    bounds_.extents = box.extents;
    engine::Vector3 s = box.size();
    size_ = std::max({s.x, s.y, s.z});
  }
  t.setRotation(saved);
}

void VehicleController::FixedUpdate() {
  if (!rb_) return;
  engine::Vector3 v = rb_->velocity();
  currentSpeed_ = glm::length(v);
  // Height is dropped from both vectors, so slopes and jumps do not count as sliding, while
  // currentSpeed_ above still includes vertical motion.
  engine::Vector3 flatV(v.x, 0.f, v.z);
  engine::Vector3 fwd = transform().forward();
  fwd.y = 0.f;
  velocityAngle_ = engine::Vec3::SignedAngle(fwd, flatV, engine::Vec3::up);
}

bool VehicleController::VehicleIsVisible() {
  float now = engine::Time::time();
  if (now - LastCheckVisibleTime <= 0.5f) return _VehicleIsVisible;
  bool visible = false;
  for (const auto& r : BaseViews)
    if (r && r->isVisible()) {
      visible = true;
      break;
    }
  _VehicleIsVisible = visible;
  LastCheckVisibleTime = now;
  return visible;
}

bool VehicleController::VehicleIsGrounded() const {
  for (const auto& w : Wheels)
    if (w && w->IsGrounded()) return true;
  return false;
}

float VehicleController::SpeedInHour() const {
  const GameSettings* gs = B::GameSettings();
  // Without settings the speed is shown in km/h.
  bool km = !gs || gs->EnumMeasurementSystem == MeasurementSystem::KM;
  return currentSpeed_ * (km ? C::KPHMult : C::MPHMult);
}

int VehicleController::VehicleDirection() const {
  if (currentSpeed_ < 1.f) return 0;
  return std::fabs(velocityAngle_) < 90.f ? 1 : -1;
}

void VehicleController::ResetVehicle() {
  if (rb_) {
    rb_->setVelocity(engine::Vector3(0.f));
    rb_->setAngularVelocity(engine::Vector3(0.f));
  }
  engine::Transform& t = transform();
  float yaw = t.eulerAngles().y;
  t.setPosition(t.position() + engine::Vec3::up * 2.f);
  t.setRotation(engine::Quat::Euler(0.f, yaw, 0.f));
  // Fired last, so listeners see the final pose; each Wheel clears its slip here.
  ResetVehicleAction.SafeInvoke();
}

void VehicleController::OnCollisionEnter(const engine::Collision& collision) { CollisionAction.SafeInvoke(this, collision); }

void VehicleController::OnCollisionStay(const engine::Collision& collision) { CollisionStayAction.SafeInvoke(this, collision); }

// The visibility cache stays out, as it depends on cameras and on when it was last asked for.
void VehicleController::HashState(engine::StateHasher& h) const {
  h.Add(currentSpeed_);
  h.Add(velocityAngle_);
}

}  // namespace kit
