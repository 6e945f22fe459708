/*
 * Turns joint components into Bullet 6-DoF constraints and keeps the two in step. Before a step,
 * Sync decides whether a joint can act, calls Build when something baked into its constraint
 * changed, then Configure for limits and springs. ClearFeedback also belongs before the step and
 * CheckBreaks after it, since Bullet writes the loads in between. CheckBreaks only queues broken
 * joints; DeliverBreaks has to run before the next Sync, which would otherwise rebuild the
 * constraint just dropped. Bullet keeps raw pointers into a JointState, so a constraint leaves the
 * world before its state is freed.
 */
#include "engine/physics/detail/JointSet.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/ContactTracker.h"
#include "engine/physics/detail/WorldImpl.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"

namespace engine::detail {

namespace {

// The vectors become the matrix columns and must be orthonormal and right-handed, or quat_cast
// yields no valid rotation.
Quaternion BasisRotation(const Vector3& x, const Vector3& y, const Vector3& z) {
  glm::mat3 m(x, y, z);
  return Quat::Normalize(glm::quat_cast(m));
}

/// Joint frame axes from a primary and a secondary direction (any perpendicular when degenerate).
Quaternion JointFrame(Vector3 axis, Vector3 secondary) {
  axis = Vec3::Normalized(axis);
  if (Vec3::SqrMagnitude(axis) < 1e-12f) axis = Vec3::right;
  Vector3 y = secondary - axis * Vec3::Dot(secondary, axis);
  if (Vec3::SqrMagnitude(y) < 1e-10f) {
    // Reached when the secondary is parallel to the axis, as with a vertical hinge whose secondary
    // defaults to up. Up serves as substitute unless the axis is within about 26° of vertical (|y|
    // ≥ 0.9), where forward keeps the cross product well conditioned.
    Vector3 t = std::abs(axis.y) < 0.9f ? Vec3::up : Vec3::forward;
    y = t - axis * Vec3::Dot(t, axis);
  }
  y = Vec3::Normalized(y);
  return BasisRotation(axis, y, Vec3::Cross(axis, y));
}

// Axes 0–2 are linear and 3–5 angular, in radians. Only Limited reads lo and hi.
void SetAxis(btGeneric6DofSpring2Constraint& c, int axis, ConfigurableJointMotion m, float lo, float hi) {
  switch (m) {
    case ConfigurableJointMotion::Locked: c.setLimit(axis, 0.f, 0.f); break;
    case ConfigurableJointMotion::Limited: c.setLimit(axis, lo, hi); break;
    case ConfigurableJointMotion::Free: c.setLimit(axis, 1.f, -1.f); break;  // lower > upper: free
  }
}

/// A soft stop as ERP/CFM (the usual mapping of a spring k with damper c at step h).
void SetSoftness(btGeneric6DofSpring2Constraint& c, int axis, float k, float d, float h) {
  // Without a spring the stop is rigid and the damper is ignored. Both parameters are written back
  // because an earlier step may have softened this axis.
  if (k <= 0.f) {
    c.setParam(BT_CONSTRAINT_STOP_ERP, 0.2f, axis);
    c.setParam(BT_CONSTRAINT_STOP_CFM, 0.f, axis);
    return;
  }
  // For k = 5000, d = 100 and h = 0.02, denom is 200, giving ERP 0.5 and CFM 0.005.
  float denom = h * k + d;
  c.setParam(BT_CONSTRAINT_STOP_ERP, std::clamp(h * k / denom, 0.f, 1.f), axis);
  c.setParam(BT_CONSTRAINT_STOP_CFM, 1.f / denom, axis);
}

}  // namespace

JointSet::~JointSet() {
  for (auto& js : joints_) {
    Drop(*js);
    js->joint->state_ = nullptr;
  }
}

int JointSet::count() const {
  int n = 0;
  for (const auto& j : joints_)
    if (j->constraint) ++n;
  return n;
}

// The entry itself stays, so Sync can build the constraint again if the body returns; nulling the
// pointers keeps it from holding a body that is gone.
void JointSet::BodyLeaving(const BodyState* b) {
  for (auto& js : joints_)
    if (js->a == b || js->b == b) {
      Drop(*js);
      if (js->a == b) js->a = nullptr;
      if (js->b == b) js->b = nullptr;
    }
}

void JointSet::ClearFeedback() {
  // The solver skips sleeping islands, so an old load would otherwise remain and be judged again
  // by CheckBreaks.
  for (auto& j : joints_) j->feedback = btJointFeedback();
}

void JointSet::Add(Joint& j) {
  if (j.state_) return;
  auto js = std::make_unique<JointState>();
  js->joint = &j;
  // The state lives on the heap, so this pointer survives growth of the vector. A second Add of
  // the same joint does nothing.
  j.state_ = js.get();
  joints_.push_back(std::move(js));
}

void JointSet::Remove(Joint& j) {
  JointState* js = j.state_;
  if (!js) return;
  Drop(*js);
  j.state_ = nullptr;
  std::erase_if(joints_, [js](const std::unique_ptr<JointState>& p) { return p.get() == js; });
}

void JointSet::Drop(JointState& js) {
  if (!js.constraint) return;
  // The world holds a raw pointer, so removal comes before the reset that frees the constraint.
  world_.removeConstraint(js.constraint.get());
  js.constraint.reset();
}

void JointSet::Sync(float dt) {
  for (auto& jp : joints_) {
    JointState& js = *jp;
    Joint& j = *js.joint;
    Rigidbody* ra = j.GetComponent<Rigidbody>();
    BodyState* a = ra ? ra->state_ : nullptr;
    if (!ra && !js.warnedNoBody) {
      Log::Error("[{}] a joint needs a Rigidbody on the same object; it does nothing", j.objectName());
      js.warnedNoBody = true;
    }
    Rigidbody* rbB = j.connectedBody_.get();
    BodyState* b = rbB ? rbB->state_ : nullptr;
    // An unassigned connected body means the joint holds to the world. One that was assigned but
    // is now missing or out of the world makes the joint inactive instead of pinning it to the
    // world.
    bool active = a && a->inWorld && !ra->isKinematic_ && (!j.connectedBody_.assigned() || (b && b->inWorld)) && a != b;
    if (!active) {
      Drop(js);
      continue;
    }
    bool worldSpace = false;
    Vector3 secondary = Vec3::up;
    if (auto* cj = dynamic_cast<ConfigurableJoint*>(&j)) {
      worldSpace = cj->configuredInWorldSpace;
      secondary = cj->secondaryAxis;
    }
    // The connected anchor counts only when set by hand, since Build writes the automatic one
    // itself. The last test looks inverted but is not: collisionDisabled stores the negation of
    // enableCollision, so equality means the setting changed.
    bool rebuild = !js.constraint || js.a != a || js.b != b || js.builtAnchor != j.anchor || js.builtAxis != j.axis ||
                   js.builtSecondary != secondary || js.builtWorldSpace != worldSpace || js.builtRest != j.restRelative_ ||
                   (!j.autoConfigureConnectedAnchor && js.builtConnectedAnchor != j.connectedAnchor) ||
                   js.comVersionA != a->comVersion || (b && js.comVersionB != b->comVersion) ||
                   js.collisionDisabled == j.enableCollision;
    if (rebuild) {
      Drop(js);
      js.a = a;
      js.b = b;
      Build(js);
    }
    Configure(js, dt);
  }
}

void JointSet::Build(JointState& js) {
  Joint& j = *js.joint;
  BodyState& a = *js.a;
  Vector3 secondary = Vec3::up;
  bool worldSpace = false;
  if (auto* cj = dynamic_cast<ConfigurableJoint*>(&j)) {
    secondary = cj->secondaryAxis;
    worldSpace = cj->configuredInWorldSpace;
  }
  btTransform objA = WorldImpl::ObjectToWorld(a);
  Quaternion rotA = FromBt(objA.getRotation());
  Vector3 scaleA = a.scale;
  // Bullet transforms carry no scale, so it goes into the anchor: 0.5 on an axis scaled by 2 lies
  // 1 unit from the object's origin.
  Vector3 anchorObjA = scaleA * j.anchor;
  Vector3 axis = j.axis, sec = secondary;
  if (worldSpace) {
    anchorObjA = FromBt(objA.inverse() * ToBt(j.anchor));
    axis = Quat::Inverse(rotA) * j.axis;
    sec = Quat::Inverse(rotA) * secondary;
  }
  Quaternion frameRot = JointFrame(axis, sec);
  btTransform frameObjA(ToBt(frameRot), ToBt(anchorObjA));
  // Bullet measures constraint frames from the centre of mass, not the object's origin, which is
  // why a new comVersion forces a rebuild.
  btTransform frameA = a.comFrame.inverse() * frameObjA;
  btVector3 anchorWorld = objA * ToBt(anchorObjA);
  btTransform frameB;
  btRigidBody* bodyB = &btTypedConstraint::getFixedBody();
  if (js.b) {
    BodyState& b = *js.b;
    btTransform objB = WorldImpl::ObjectToWorld(b);
    Vector3 anchorObjB;
    if (j.autoConfigureConnectedAnchor) {
      anchorObjB = FromBt(objB.inverse() * anchorWorld);
      // The floor avoids dividing by zero on an axis with zero scale.
      Vector3 sb = glm::max(b.scale, Vector3(1e-6f));
      j.connectedAnchor = anchorObjB / sb;
    } else {
      anchorObjB = b.scale * j.connectedAnchor;
    }
    // The two frames coincide when A's rotation equals B's times restRelative_, so the joint
    // angles read zero in that pose even if the joint is rebuilt while deflected.
    btTransform frameObjB(ToBt(j.restRelative_ * frameRot), ToBt(anchorObjB));
    frameB = b.comFrame.inverse() * frameObjB;
    bodyB = b.body.get();
  } else {
    Vector3 anchorW = FromBt(anchorWorld);
    if (j.autoConfigureConnectedAnchor) j.connectedAnchor = anchorW;
    else anchorW = j.connectedAnchor;
    frameB = btTransform(ToBt(j.restRelative_ * frameRot), ToBt(anchorW));
  }
  js.constraint = std::make_unique<btGeneric6DofSpring2Constraint>(*a.body, *bodyB, frameA, frameB, RO_XYZ);
  js.feedback = btJointFeedback();
  js.constraint->setJointFeedback(&js.feedback);
  js.constraint->enableFeedback(true);
  js.constraint->setUserConstraintPtr(&js);
  js.collisionDisabled = !j.enableCollision;
  // Bullet takes the collision flag only when the constraint is added, so changing it needs a
  // rebuild.
  world_.addConstraint(js.constraint.get(), js.collisionDisabled);
  js.builtAnchor = j.anchor;
  js.builtAxis = j.axis;
  js.builtSecondary = secondary;
  js.builtWorldSpace = worldSpace;
  js.builtRest = j.restRelative_;
  js.builtConnectedAnchor = j.connectedAnchor;
  js.comVersionA = a.comVersion;
  js.comVersionB = js.b ? js.b->comVersion : 0;
  // A sleeping body would not respond to the new constraint.
  a.body->activate();
  if (js.b) js.b->body->activate();
}

void JointSet::Configure(JointState& js, float dt) {
  btGeneric6DofSpring2Constraint& c = *js.constraint;
  const float d2r = Mathf::Deg2Rad;
  // Bullet's angles are this body's rotation relative to the connected one, as ours.
  if (auto* h = dynamic_cast<HingeJoint*>(js.joint)) {
    for (int i = 0; i < 3; ++i) c.setLimit(i, 0.f, 0.f);
    if (h->useLimits) c.setLimit(3, h->limits.min * d2r, h->limits.max * d2r);
    else c.setLimit(3, 1.f, -1.f);
    c.setLimit(4, 0.f, 0.f);
    c.setLimit(5, 0.f, 0.f);
    c.setBounce(3, h->limits.bounciness);
    if (h->useSpring) {
      // The spring as a torque pair about the hinge axis. Bullet's own spring measures the effective
      // inertia about each body's centre, which is far too small for a door swinging on its edge.
      c.calculateTransforms();
      btVector3 axisW = c.getCalculatedTransformA().getBasis().getColumn(0);
      float angle = c.getAngle(0);
      float rate = (c.getRigidBodyA().getAngularVelocity() - c.getRigidBodyB().getAngularVelocity()).dot(axisW);
      float torque = -std::max(0.f, h->spring.spring) * (angle - h->spring.targetPosition * d2r) -
                     std::max(0.f, h->spring.damper) * rate;
      // The torques are equal and opposite, so the pair adds no net spin. With spring 100, no
      // damper, angle 0 and target 30°, A gets 100 · 0.524 ≈ 52.4 about the axis.
      js.a->body->applyTorque(axisW * torque);
      if (js.b) js.b->body->applyTorque(-axisW * torque);
    }
  } else if (auto* cj = dynamic_cast<ConfigurableJoint*>(js.joint)) {
    // A negative limit would give lower > upper, which Bullet reads as free, so it is clamped to
    // zero.
    float l = std::max(0.f, cj->linearLimit.limit);
    SetAxis(c, 0, cj->xMotion, -l, l);
    SetAxis(c, 1, cj->yMotion, -l, l);
    SetAxis(c, 2, cj->zMotion, -l, l);
    SetAxis(c, 3, cj->angularXMotion, cj->lowAngularXLimit.limit * d2r, cj->highAngularXLimit.limit * d2r);
    // Y is the middle angle of the XYZ order and becomes singular at 90°, hence the cap at 89°.
    float ly = std::min(std::abs(cj->angularYLimit.limit), 89.f) * d2r;
    float lz = std::abs(cj->angularZLimit.limit) * d2r;
    SetAxis(c, 4, cj->angularYMotion, -ly, ly);
    SetAxis(c, 5, cj->angularZMotion, -lz, lz);
    for (int i = 0; i < 3; ++i) {
      c.setBounce(i, cj->linearLimit.bounciness);
      SetSoftness(c, i, cj->linearLimitSpring.spring, cj->linearLimitSpring.damper, dt);
    }
    // Bullet has one bounce value per axis, so the two ends share the larger.
    c.setBounce(3, std::max(cj->lowAngularXLimit.bounciness, cj->highAngularXLimit.bounciness));
    c.setBounce(4, cj->angularYLimit.bounciness);
    c.setBounce(5, cj->angularZLimit.bounciness);
    SetSoftness(c, 3, cj->angularXLimitSpring.spring, cj->angularXLimitSpring.damper, dt);
    SetSoftness(c, 4, cj->angularYZLimitSpring.spring, cj->angularYZLimitSpring.damper, dt);
    SetSoftness(c, 5, cj->angularYZLimitSpring.spring, cj->angularYZLimitSpring.damper, dt);
  }
}

void JointSet::CheckBreaks() {
  for (auto& jp : joints_) {
    JointState& js = *jp;
    if (!js.constraint) continue;
    Joint& j = *js.joint;
    Vector3 f = FromBt(js.feedback.m_appliedForceBodyA);
    Vector3 tauCom = FromBt(js.feedback.m_appliedTorqueBodyA);
    // For example, with the anchor 1 above the centre of mass and a force of 10 along x, a
    // reported torque of −10 about z is all lever arm and leaves zero.
    Vector3 anchor = FromBt(js.constraint->getCalculatedTransformA().getOrigin());
    Vector3 com = FromBt(js.a->body->getCenterOfMassPosition());
    // The torque Bullet reports is about body A's centre of mass; the joint's own load is about the anchor.
    Vector3 tau = tauCom - Vec3::Cross(anchor - com, f);
    j.currentForce_ = f;
    j.currentTorque_ = tau;
    float fl = Vec3::Magnitude(f), tl = Vec3::Magnitude(tau);
    bool byForce = fl > j.breakForce, byTorque = tl > j.breakTorque;
    if (byForce || byTorque) {
      // If both limits are passed, the force is the load reported. The Ref lets DeliverBreaks
      // notice a joint destroyed in the meantime.
      pending_.push_back({Ref<Joint>(&j), byForce ? fl : tl});
      Drop(js);
    }
  }
}

void JointSet::DeliverBreaks() {
  delivering_.swap(pending_);  // breaks found during the calls wait for the next step
  for (auto& br : delivering_) {
    Joint* j = br.joint.get();
    if (!j) continue;
    ForEachLiveComponent(&j->gameObject(), scratch_, [&](Component& c) { c.OnJointBreak(br.load); });
    // The reference is resolved again because a handler may have destroyed the joint itself.
    if (Joint* still = br.joint.get())
      if (Runtime* rt = Runtime::TryCurrent()) rt->DestroyNow(still);
  }
  delivering_.clear();
}

}  // namespace engine::detail
