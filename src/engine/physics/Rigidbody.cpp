/*
 * Implements a body component that keeps its settings in its own fields and reaches its Bullet
 * body through state_, which is null while the body is not in the physics world. Setters store the
 * value first and, where the simulation has to know, notify the world if state_ is set. Velocity
 * and pose are read from the live body when there is one, otherwise from the fields or the
 * transform. Forces and torques need a live, non-kinematic body and are dropped without one. Mass
 * data derived from the shapes is computed lazily, so its getters refresh the world first when
 * massDirty is set.
 */
#include "engine/physics/Rigidbody.h"

#include <optional>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsEnumNames.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/WorldImpl.h"
#include "engine/scene/GameObject.h"

namespace engine {

namespace {
detail::WorldImpl& World() { return PhysicsWorld::Get().impl(); }

/// The world inertia tensor of a body (from Bullet's inverse, frozen axes counting as zero).
btMatrix3x3 WorldInertia(const btRigidBody& body) {
  // Bullet stores inverse moments, with 0 for an axis that cannot turn. That 0 is kept instead of
  // being divided by: an inverse of (0.5, 0, 0.25) gives moments (2, 0, 4).
  btVector3 inv = body.getInvInertiaDiagLocal();
  btVector3 diag(inv.x() > 0 ? 1 / inv.x() : 0, inv.y() > 0 ? 1 / inv.y() : 0, inv.z() > 0 ? 1 / inv.z() : 0);
  const btMatrix3x3& R = body.getWorldTransform().getBasis();
  // scaled() multiplies the columns of R, so this is R * D * transpose(R): the diagonal tensor D
  // turned from the body's principal axes into world axes.
  return R.scaled(diag) * R.transpose();
}
}  // namespace

Rigidbody::Rigidbody() = default;

Rigidbody::~Rigidbody() {
  // TryGet rather than Get, because Get would create a world when there is none, and a destructor
  // must not do that.
  if (state_)
    if (PhysicsWorld* w = PhysicsWorld::TryGet()) w->impl().RemoveBody(*this);
}

void Rigidbody::OnEnable() { World().AddBody(*this); }

void Rigidbody::OnDisable() {
  if (state_) World().RemoveBody(*this);
}

void Rigidbody::Touch() { ++massVersion_; }

void Rigidbody::setMass(float kg) {
  // Written as a negated comparison so that NaN is caught along with zero and negative values; `kg
  // <= 0.f` would let NaN through.
  if (!(kg > 0.f)) {
    Log::Warning("[{}] Rigidbody mass {} is not positive; using 1e-7 kg", objectName(), kg);
    kg = 1e-7f;
  }
  mass_ = kg;
  Touch();
  if (state_) World().BodySettingsChanged(*this);
}

void Rigidbody::setDrag(float d) {
  // Keep 0.f as the first argument: std::max returns it when the comparison is false, so NaN
  // becomes 0 just as negative drag does.
  drag_ = std::max(0.f, d);
  if (state_) World().BodySettingsChanged(*this);
}

void Rigidbody::setAngularDrag(float d) {
  angularDrag_ = std::max(0.f, d);
  if (state_) World().BodySettingsChanged(*this);
}

Vector3 Rigidbody::centerOfMass() const {
  if (comSet_) return com_;
  if (!state_) return Vector3(0.f);
  // Refresh brings autoCom up to date. state_ is tested again afterwards, as it is not assumed to
  // survive the call.
  if (state_->massDirty) World().Refresh();
  return state_ ? state_->autoCom : Vector3(0.f);
}

void Rigidbody::setCenterOfMass(const Vector3& local) {
  // From here on the explicit centre wins over the one computed from the shapes, until
  // ResetCenterOfMass clears the flag.
  comSet_ = true;
  com_ = local;
  Touch();
  if (state_) World().BodyMassChanged(*this);
}

void Rigidbody::ResetCenterOfMass() {
  comSet_ = false;
  Touch();
  if (state_) World().BodyMassChanged(*this);
}

Vector3 Rigidbody::worldCenterOfMass() const {
  if (state_) {
    if (state_->massDirty) World().Refresh();
    if (state_) return detail::FromBt(state_->body->getCenterOfMassPosition());
  }
  return transform().TransformPoint(centerOfMass());
}

Vector3 Rigidbody::inertiaTensor() const {
  if (inertiaSet_) return inertia_;
  if (state_ && state_->massDirty) World().Refresh();
  // The computed moments are per kilogram. Without a live body the fallback is that of a solid 1 m
  // cube, mass / 6 per axis: 12 kg gives (2, 2, 2).
  return (state_ ? state_->inertiaPerKg : Vector3(1.f / 6.f)) * mass_;
}

Quaternion Rigidbody::inertiaTensorRotation() const {
  if (state_ && state_->massDirty) World().Refresh();
  return state_ ? state_->inertiaRot : Quat::identity;
}

void Rigidbody::setInertiaTensor(const Vector3& moments) {
  inertiaSet_ = true;
  // The floor keeps every moment positive so that it can be inverted: (0, 2, 3) is stored as
  // (1e-9, 2, 3). An explicit tensor is returned as stored and does not scale with later mass
  // changes.
  inertia_ = glm::max(moments, Vector3(1e-9f));
  if (state_) World().BodySettingsChanged(*this);
}

void Rigidbody::ResetInertiaTensor() {
  inertiaSet_ = false;
  if (state_) World().BodySettingsChanged(*this);
}

Vector3 Rigidbody::velocity() const {
  return state_ ? detail::FromBt(state_->body->getLinearVelocity()) : velocity_;
}

void Rigidbody::setVelocity(const Vector3& v) {
  if (!state_) {
    velocity_ = v;
    return;
  }
  // Only a live kinematic body ignores the call; without state_ the value was already stored
  // above, kinematic or not.
  if (isKinematic_) return;
  state_->body->setLinearVelocity(detail::ToBt(v));
  // Setting a velocity does not wake a Bullet body, so a sleeping one would stay where it is
  // without this.
  state_->body->activate();
}

Vector3 Rigidbody::angularVelocity() const {
  return state_ ? detail::FromBt(state_->body->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::setAngularVelocity(const Vector3& w) {
  // Limits the length and keeps the axis: with a maximum of 7, (0, 14, 0) becomes (0, 7, 0).
  Vector3 clamped = Vec3::ClampMagnitude(w, maxAngularVelocity_);
  if (!state_) {
    angularVelocity_ = clamped;
    return;
  }
  if (isKinematic_) return;
  state_->body->setAngularVelocity(detail::ToBt(clamped));
  state_->body->activate();
}

Vector3 Rigidbody::GetPointVelocity(const Vector3& p) const {
  if (state_) {
    const btRigidBody& b = *state_->body;
    // Despite its name, Bullet's function takes an offset from the centre of mass in world axes,
    // hence the plain subtraction without a rotation. It returns v + w x offset, the same sum as
    // the fallback below.
    return detail::FromBt(b.getVelocityInLocalPoint(detail::ToBt(p) - b.getCenterOfMassPosition()));
  }
  return velocity_ + Vec3::Cross(angularVelocity_, p - worldCenterOfMass());
}

Vector3 Rigidbody::GetRelativePointVelocity(const Vector3& localPoint) const {
  return GetPointVelocity(transform().TransformPoint(localPoint));
}

Vector3 Rigidbody::position() const {
  if (!state_) return transform().position();
  Vector3 p;
  Quaternion q;
  World().BodyPose(*state_, p, q);
  return p;
}

Quaternion Rigidbody::rotation() const {
  if (!state_) return transform().rotation();
  Vector3 p;
  Quaternion q;
  World().BodyPose(*state_, p, q);
  return q;
}

void Rigidbody::MovePosition(const Vector3& p) {
  if (!state_) {
    transform().setPosition(p);
    return;
  }
  // Only records a target; this call does not move the body. A second call before the target is
  // used replaces the first.
  state_->movePosition = p;
  state_->movePositionSet = true;
}

void Rigidbody::MoveRotation(const Quaternion& q) {
  if (!state_) {
    transform().setRotation(q);
    return;
  }
  state_->moveRotation = Quat::Normalize(q);
  state_->moveRotationSet = true;
}

void Rigidbody::setIsKinematic(bool value) {
  if (isKinematic_ == value) return;
  isKinematic_ = value;
  if (state_) World().BodySettingsChanged(*this);
}

void Rigidbody::setUseGravity(bool value) {
  useGravity_ = value;
  if (state_) World().BodySettingsChanged(*this);
}

void Rigidbody::setDetectCollisions(bool value) {
  detectCollisions_ = value;
  if (state_) World().BodySettingsChanged(*this);
}

void Rigidbody::setConstraints(RigidbodyConstraints c) {
  constraints_ = c;
  if (state_) World().BodySettingsChanged(*this);
}

// The current spin is not reduced here; the limit is applied when setAngularVelocity is called.
void Rigidbody::setMaxAngularVelocity(float w) { maxAngularVelocity_ = std::max(0.f, w); }

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
  if (!state_ || isKinematic_) return;
  btRigidBody& b = *state_->body;
  btVector3 f = detail::ToBt(force);
  // Bullet accumulates forces until the step but applies impulses to the velocity at once. It
  // divides both by the mass, so the mass-independent modes multiply by it first: 3 m/s² on 2 kg
  // becomes 6 N, which yields 3 m/s² again.
  switch (mode) {
    case ForceMode::Force: b.applyCentralForce(f); break;
    case ForceMode::Acceleration: b.applyCentralForce(f * mass_); break;
    case ForceMode::Impulse: b.applyCentralImpulse(f); break;
    case ForceMode::VelocityChange: b.applyCentralImpulse(f * mass_); break;
  }
  // A zero force does not wake the body, so code that calls this every step with nothing to add
  // lets it sleep.
  if (!f.isZero()) b.activate();
}

void Rigidbody::AddRelativeForce(const Vector3& localForce, ForceMode mode) {
  AddForce(transform().TransformDirection(localForce), mode);
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
  if (!state_ || isKinematic_) return;
  btRigidBody& b = *state_->body;
  btVector3 t = detail::ToBt(torque);
  switch (mode) {
    case ForceMode::Force: b.applyTorque(t); break;
    // Multiplying by the world inertia cancels Bullet's inverse inertia: 3 rad/s² about a
    // principal axis with moment 2 becomes a torque of 6. A frozen axis has moment 0 here and adds
    // nothing.
    case ForceMode::Acceleration: b.applyTorque(WorldInertia(b) * t); break;
    case ForceMode::Impulse: b.applyTorqueImpulse(t); break;
    case ForceMode::VelocityChange: b.applyTorqueImpulse(WorldInertia(b) * t); break;
  }
  if (!t.isZero()) b.activate();
}

void Rigidbody::AddRelativeTorque(const Vector3& localTorque, ForceMode mode) {
  AddTorque(transform().TransformDirection(localTorque), mode);
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode) {
  if (!state_ || isKinematic_) return;
  btRigidBody& b = *state_->body;
  btVector3 f = detail::ToBt(force);
  // Bullet wants the lever arm from the centre of mass in world axes; a force whose line passes
  // through that centre causes no spin.
  btVector3 rel = detail::ToBt(worldPoint) - b.getCenterOfMassPosition();
  switch (mode) {
    case ForceMode::Force: b.applyForce(f, rel); break;
    // Only the mass is factored out, so the resulting spin still depends on the inertia: 3 m/s² on
    // 2 kg, applied at right angles 1 m from the centre, gives 6 N and 6 N·m.
    case ForceMode::Acceleration: b.applyForce(f * mass_, rel); break;
    case ForceMode::Impulse: b.applyImpulse(f, rel); break;
    case ForceMode::VelocityChange: b.applyImpulse(f * mass_, rel); break;
  }
  if (!f.isZero()) b.activate();
}

bool Rigidbody::IsSleeping() const {
  return state_ && state_->body->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::Sleep() {
  if (!state_ || isKinematic_) return;
  btRigidBody& b = *state_->body;
  // Velocities are cleared before the state changes, otherwise the body would resume its old
  // motion when woken.
  b.setLinearVelocity(btVector3(0, 0, 0));
  b.setAngularVelocity(btVector3(0, 0, 0));
  b.setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
  if (state_ && !isKinematic_) state_->body->activate(true);
}

void Rigidbody::Reflect(Fields<Rigidbody>& f) {
  // Values pass through the setters, so loaded data gets the same clamping and reaches a live
  // body. Constraints are stored as raw bits: FreezePositionY with FreezeRotationX is 4 + 16 = 20.
  f.Property<float>("mass", [](const Rigidbody& r) { return r.mass(); }, [](Rigidbody& r, float v) { r.setMass(v); })
      .Property<float>("drag", [](const Rigidbody& r) { return r.drag(); }, [](Rigidbody& r, float v) { r.setDrag(v); })
      .Property<float>("angularDrag", [](const Rigidbody& r) { return r.angularDrag(); },
                       [](Rigidbody& r, float v) { r.setAngularDrag(v); })
      .Property<bool>("useGravity", [](const Rigidbody& r) { return r.useGravity(); },
                      [](Rigidbody& r, bool v) { r.setUseGravity(v); })
      .Property<bool>("isKinematic", [](const Rigidbody& r) { return r.isKinematic(); },
                      [](Rigidbody& r, bool v) { r.setIsKinematic(v); })
      .Property<bool>("detectCollisions", [](const Rigidbody& r) { return r.detectCollisions(); },
                      [](Rigidbody& r, bool v) { r.setDetectCollisions(v); })
      .Property<RigidbodyInterpolation>("interpolation", [](const Rigidbody& r) { return r.interpolation(); },
                                        [](Rigidbody& r, RigidbodyInterpolation v) { r.setInterpolation(v); })
      .Property<uint32_t>("constraints", [](const Rigidbody& r) { return static_cast<uint32_t>(r.constraints()); },
                          [](Rigidbody& r, uint32_t v) { r.setConstraints(static_cast<RigidbodyConstraints>(v)); })
      .Property<float>("maxAngularVelocity", [](const Rigidbody& r) { return r.maxAngularVelocity(); },
                       [](Rigidbody& r, float v) { r.setMaxAngularVelocity(v); })
      .Property<std::optional<Vector3>>(
          "centerOfMass",
          [](const Rigidbody& r) { return r.comSet_ ? std::optional<Vector3>(r.com_) : std::nullopt; },
          [](Rigidbody& r, std::optional<Vector3> v) {
            // An absent value means an automatic centre. The getter writes only an explicit one,
            // so saving and loading does not turn a computed centre into a fixed one.
            if (v) r.setCenterOfMass(*v);
            else r.ResetCenterOfMass();
          });
}

}  // namespace engine
