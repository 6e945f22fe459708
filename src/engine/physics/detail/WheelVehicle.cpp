#include "engine/physics/detail/WheelVehicle.h"

#include "engine/physics/detail/ExactRay.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/ProjectSettings.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/physics/detail/WorldImpl.h"
#include "engine/scene/GameObject.h"

namespace engine::detail {

namespace {

constexpr float kStickySpeed = 0.2f;   // m/s: below this a tyre may stick
constexpr float kStickyTime = 1.f;     // s of standing still before it does
constexpr float kForwardKeep = 0.01f;  // a sticky tyre keeps 1 % of its rolling velocity per sub-step
constexpr float kLateralKeep = 0.1f;   // and 10 % of its sliding velocity
constexpr float kBumpStopErp = 0.2f;   // share of the bump-stop overlap removed per sub-step
constexpr float kMaxBumpPush = 2.f;    // m/s: fastest the bump stop pushes out of an overlap
constexpr int kConstraintIterations = 8;            // sweeps over the wheels' velocity constraints per sub-step
constexpr float kParkedRollingResistance = 0.015f;  // of the load, on sticking free wheels only

float Sgn(float v) { return v > 0.f ? 1.f : (v < 0.f ? -1.f : 0.f); }

/// Closest hit below the wheel that is not the car itself, not a trigger, not a body without contact
/// response, not at zero distance, and faces the suspension axis.
class WheelRay : public btCollisionWorld::RayResultCallback {
 public:
  WheelRay(const btCollisionObject* self, uint32_t mask, const btVector3& up, float length, const btVector3& from,
           const btVector3& to)
      : self_(self), mask_(mask), up_(up), length_(length), from_(from), to_(to) {
    m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;  // the default cast is off by millimetres
  }

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o == self_ || !o->hasContactResponse()) return false;
    auto* p = static_cast<const PhysObject*>(o->getUserPointer());
    if (!p || p->kind == PhysObject::Kind::Trigger || !(p->layerBits & mask_)) return false;
    if (!IsMadeOfBoxes(o)) return true;
    // Boxes get the exact cast; Bullet's is skipped for them.
    CastAgainstBoxes(*const_cast<WheelRay*>(this), o, from_, to_);
    return false;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    const btCollisionObject* o = r.m_collisionObject;
    auto* p = static_cast<const PhysObject*>(o->getUserPointer());
    int child = (p && p->kind == PhysObject::Kind::Body && r.m_localShapeInfo) ? r.m_localShapeInfo->m_triangleIndex : -1;
    const ColliderState* cs = WorldImpl::ColliderStateOf(o, child);
    if (!cs || !(mask_ & (1u << cs->layer))) return m_closestHitFraction;
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal : o->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    n.safeNormalize();
    if (n.dot(up_) <= 0.f || r.m_hitFraction * length_ < 1e-5f) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = o;
    normal = n;
    collider = cs->collider;
    return r.m_hitFraction;
  }
  btVector3 normal{0, 1, 0};
  Collider* collider = nullptr;

 private:
  const btCollisionObject* self_;
  uint32_t mask_;
  btVector3 up_;
  float length_;
  btVector3 from_, to_;
};

float SpinStep(float omega, float h, float inertia, float damping, float motor, float brake, float tyreTorque) {
  float tb = -Sgn(omega) * brake;
  float next = (omega + h / inertia * (motor + tb + tyreTorque)) / (1.f + h * damping / inertia);
  if (brake > 0.f && omega * next <= 0.f) next = 0.f;  // a braked wheel stops and stays locked
  return next;
}

/// Denominator of an impulse along `dir` at offset `r` from the centre of mass (1 / effective mass).
float ImpulseDenominator(float invMass, const btMatrix3x3& invI, const btVector3& r, const btVector3& dir) {
  btVector3 rxn = r.cross(dir);
  return invMass + dir.dot((invI * rxn).cross(r));
}

}  // namespace

WheelVehicle::Mount WheelVehicle::MountOf(const WheelCollider& w) const {
  const GameObject& bodyObj = body_->rb->gameObject();
  RelativePose rp = WorldImpl::RelativeTo(w.gameObject(), &bodyObj);
  Vector3 s = body_->scale;
  Vector3 cObj = s * (rp.p + rp.q * (rp.s * w.center));
  btTransform toCom = body_->comFrame.inverse();
  Mount m;
  m.center = toCom * ToBt(cObj);
  m.up = toCom.getBasis() * ToBt(Vec3::Normalized(rp.q * Vec3::up));
  m.right = toCom.getBasis() * ToBt(Vec3::Normalized(rp.q * Vec3::right));
  return m;
}

void WheelVehicle::ComputeSprungMasses() {
  sprungDirty = false;
  Rigidbody& rb = *body_->rb;
  seenMassVersion_ = rb.massVersion();
  size_t n = wheels.size();
  if (n == 0) return;
  float M = rb.mass();
  // Rest positions in the object frame relative to the centre of mass, on the ground plane (x, z).
  std::vector<glm::dvec2> p(n);
  btTransform com = body_->comFrame;
  for (size_t i = 0; i < n; ++i) {
    const WheelCollider& w = *wheels[i];
    Mount m = MountOf(w);
    btVector3 rest = com * (m.center + m.up * (w.suspensionSpring.targetPosition * w.suspensionDistance));
    btVector3 rel = rest - com.getOrigin();
    p[i] = {rel.x(), rel.z()};
  }
  std::vector<double> mass(n, static_cast<double>(M) / static_cast<double>(n));
  double mean = static_cast<double>(M) / static_cast<double>(n);
  auto solve1D = [&](const glm::dvec2& dir) {
    double st = 0, stt = 0;
    for (size_t i = 0; i < n; ++i) {
      double t = glm::dot(p[i], dir);
      st += t;
      stt += t * t;
    }
    double det = static_cast<double>(n) * stt - st * st;
    if (std::abs(det) < 1e-12) return;  // all at one point: equal shares
    // Least-variance correction y with [n st; st stt] y = [0, −mean·st].
    double y0 = (-st * (-mean * st)) / det;
    double y1 = (static_cast<double>(n) * (-mean * st)) / det;
    for (size_t i = 0; i < n; ++i) mass[i] = mean + y0 + y1 * glm::dot(p[i], dir);
  };
  if (n >= 3) {
    glm::dmat3 G(0.0);
    glm::dvec3 r(0.0);
    double sx = 0, sz = 0;
    for (size_t i = 0; i < n; ++i) {
      glm::dvec3 a(1.0, p[i].x, p[i].y);
      G += glm::outerProduct(a, a);
      sx += p[i].x;
      sz += p[i].y;
    }
    r = {0.0, -mean * sx, -mean * sz};
    double scale = 0;
    for (const auto& q : p) scale = std::max(scale, glm::dot(q, q));
    double det = glm::determinant(G);
    if (scale > 0 && std::abs(det) > 1e-9 * static_cast<double>(n) * scale * scale) {
      glm::dvec3 y = glm::inverse(G) * r;
      for (size_t i = 0; i < n; ++i) mass[i] = mean + y.x + y.y * p[i].x + y.z * p[i].y;
    } else {
      // Collinear: along the direction of largest spread.
      glm::dvec2 c(0.0);
      for (const auto& q : p) c += q;
      c /= static_cast<double>(n);
      double sxx = 0, sxz = 0, szz = 0;
      for (const auto& q : p) {
        glm::dvec2 d = q - c;
        sxx += d.x * d.x;
        sxz += d.x * d.y;
        szz += d.y * d.y;
      }
      double angle = 0.5 * std::atan2(2 * sxz, sxx - szz);
      solve1D({std::cos(angle), std::sin(angle)});
    }
  } else if (n == 2) {
    glm::dvec2 d = p[1] - p[0];
    double len = glm::length(d);
    if (len > 1e-9) solve1D(d / len);
  }
  // A centre of mass outside the wheels would ask for negative loads: clamp and keep the sum.
  double sum = 0;
  for (auto& m : mass) {
    m = std::max(m, 0.0);
    sum += m;
  }
  for (size_t i = 0; i < n; ++i) {
    WheelCollider& w = *wheels[i];
    if (w.sprungMassSet_) continue;
    w.sprungMass_ = sum > 0 ? static_cast<float>(mass[i] * M / sum) : M / static_cast<float>(n);
  }
}

void WheelVehicle::Run(float dt) {
  if (!body_ || wheels.empty() || dt <= 0.f) return;
  if (sprungDirty || seenMassVersion_ != body_->rb->massVersion()) ComputeSprungMasses();
  const size_t nw = wheels.size();
  if (mounts_.size() != nw) {
    mounts_.resize(nw);
    ground_.resize(nw);
    const_.resize(nw);
    contacts_.resize(nw);
    groundImpulse_.resize(nw);
    groundPoint_.resize(nw);
  }
  bool gravityQueued = true;
  if (!Wake(gravityQueued)) return;
  Probe(dt);
  Prepare(dt);
  for (int s = 0; s < m_.steps; ++s) {
    m_.R = m_.pose.getBasis();
    m_.com = m_.pose.getOrigin();
    m_.invI = m_.R.scaled(m_.invIlocal) * m_.R.transpose();
    LoadWheels(s);
    ApplyTyreForces();
    SolveConstraints();
    SpinWheels();
    btTransform next;
    btTransformUtil::integrateTransform(m_.pose, m_.V, m_.W, m_.h, next);
    m_.pose = next;
  }
  Finish(dt, gravityQueued);
}

bool WheelVehicle::Wake(bool& gravityQueued) {
  const size_t nw = wheels.size();
  prevBrake_.resize(nw, 0.f);
  bool motorOrSteer = false, brakeReleased = false;
  for (size_t i = 0; i < nw; ++i) {
    const WheelCollider& w = *wheels[i];
    if (w.motorTorque != 0.f || w.steerAngle != 0.f) motorOrSteer = true;
    if (prevBrake_[i] > 0.f && w.brakeTorque <= 0.f) brakeReleased = true;
    prevBrake_[i] = w.brakeTorque;
  }
  btRigidBody& body = *body_->body;
  // Bullet added gravity to the forces of active bodies before this pre-tick; a body woken here missed it.
  gravityQueued = true;
  if (!body_->rb->isKinematic() && body.getActivationState() == ISLAND_SLEEPING) {
    if (!motorOrSteer && !brakeReleased) {
      for (WheelCollider* w : wheels) w->omega_ = 0.f;
      lastSubSteps = 0;
      return false;
    }
    body.activate(true);
    gravityQueued = false;
  }
  return true;
}

void WheelVehicle::Probe(float dt) {
  const btRigidBody& body = *body_->body;
  const btTransform& start = body.getWorldTransform();
  const size_t nw = wheels.size();
  for (size_t i = 0; i < nw; ++i) mounts_[i] = MountOf(*wheels[i]);
  // One ray per wheel from above its travel, along −up, length d + 2r.
  for (size_t i = 0; i < nw; ++i) {
    const WheelCollider& w = *wheels[i];
    Ground& g = ground_[i];
    g = Ground();
    // The wheel sees what its own layer collides with.
    int layer = std::clamp(w.gameObject().layer(), 0, 31);
    uint32_t mask = ProjectSettings::Get().collisionMatrix[static_cast<size_t>(layer)];
    btVector3 c = start * mounts_[i].center;
    btVector3 u = start.getBasis() * mounts_[i].up;
    // The ray reaches the fully extended tyre, plus as far as the mount falls in this step: otherwise a
    // falling wheel would sink a step's travel into the ground before it first touches.
    btVector3 vMount = body.getLinearVelocity() + body.getAngularVelocity().cross(c - start.getOrigin());
    float fall = std::max(0.f, -vMount.dot(u)) * dt;
    float len = w.suspensionDistance + 2.f * w.radius + fall;
    btVector3 from = c + u * (w.suspensionDistance + w.radius);
    btVector3 to = from - u * len;
    WheelRay ray(&body, mask, u, len, from, to);
    world_.world().rayTest(from, to, ray);
    if (!ray.collider) continue;
    g.hit = true;
    g.point = from + (to - from) * ray.m_closestHitFraction;
    g.normal = ray.normal;
    g.collider = ray.collider;
    if (btRigidBody* gb = const_cast<btRigidBody*>(btRigidBody::upcast(ray.m_collisionObject)))
      if (!gb->isStaticObject() || gb->isKinematicObject()) g.body = gb;
  }
}

void WheelVehicle::Prepare(float dt) {
  const BodyState& bs = *body_;
  const btRigidBody& body = *bs.body;
  // Intention to accelerate: some wheel drives and none brakes.
  bool anyMotor = false, anyBrake = false;
  for (WheelCollider* w : wheels) {
    anyMotor = anyMotor || w->motorTorque != 0.f;
    anyBrake = anyBrake || w->brakeTorque != 0.f;
  }
  m_.intends = anyMotor && !anyBrake;

  // Sub-steps on a local copy of the chassis motion.
  const WheelCollider* cfg = wheels.front();
  for (WheelCollider* w : wheels)
    if (w->substepsSet_) {
      cfg = w;
      break;
    }
  m_.kinematic = bs.rb->isKinematic();
  m_.start = body.getWorldTransform();
  m_.V = body.getLinearVelocity();
  m_.W = body.getAngularVelocity();
  btVector3 forward = (m_.start * bs.comFrame.inverse()).getBasis() * btVector3(0, 0, 1);
  float forwardSpeed = m_.V.dot(forward);
  int steps = std::abs(forwardSpeed) < cfg->substepThreshold_ ? cfg->substepsBelow_ : cfg->substepsAbove_;
  m_.steps = std::clamp(steps, 1, 1000);
  lastSubSteps = m_.steps;
  m_.h = dt / static_cast<float>(m_.steps);
  m_.g = m_.kinematic ? btVector3(0, 0, 0) : body.getGravity();
  m_.invMass = m_.kinematic ? 0.f : body.getInvMass();
  m_.invIlocal = body.getInvInertiaDiagLocal();
  m_.applyForces = m_.invMass > 0.f;
  m_.pose = m_.start;

  for (size_t i = 0; i < wheels.size(); ++i) {
    const WheelCollider& w = *wheels[i];
    WheelConst& k = const_[i];
    k.r = std::max(w.radius, 1e-3f);
    k.inertia = std::max(0.5f * w.mass * k.r * k.r, 1e-4f);
    k.d = std::max(w.suspensionDistance, 0.f);
    const float target = std::clamp(w.suspensionSpring.targetPosition, 0.f, 1.f);
    k.D = target * k.d;
    k.C = (1.f - target) * k.d;
    const float delta = w.steerAngle * Mathf::Deg2Rad;
    k.cosSteer = std::cos(delta);
    k.sinSteer = std::sin(delta);
    k.brake = std::max(w.brakeTorque, 0.f);
    k.drive = m_.intends && w.motorTorque != 0.f;
    k.braking = w.brakeTorque != 0.f;
    groundImpulse_[i] = btVector3(0, 0, 0);
    groundPoint_[i] = btVector3(0, 0, 0);
  }
}

// Where each tyre is, its load, axes, slips and which constraints it needs.
void WheelVehicle::LoadWheels(int subStep) {
  const btMatrix3x3& R = m_.R;
  const btVector3& com = m_.com;
  const btMatrix3x3& invI = m_.invI;
  const float h = m_.h, invMass = m_.invMass;
  const bool intends = m_.intends, applyForces = m_.applyForces;
  for (size_t i = 0; i < wheels.size(); ++i) {
    WheelCollider& w = *wheels[i];
    const WheelConst& wc = const_[i];
    Contact& k = contacts_[i];
    k.Reset();
    const float r = wc.r, d = wc.d, D = wc.D, C = wc.C;
    k.c = m_.pose * mounts_[i].center;
    k.u = R * mounts_[i].up;
    const btVector3 right = R * mounts_[i].right;
    const Ground& gr = ground_[i];
    k.xraw = -D;
    if (gr.hit) {
      k.un = k.u.dot(gr.normal);
      if (k.un > 1e-4f) {
        btVector3 S = k.c + k.u * (d + r);
        float dist = (S - gr.point).dot(gr.normal) / k.un;
        k.xraw = 2.f * r + C - dist;
        k.on = k.xraw > -D;
      }
    }
    if (!k.on) continue;
    k.n = gr.normal;
    // 5.1 compression and its rate
    k.x = std::min(k.xraw, C);
    float xdot;
    if (subStep == 0) {
      // Bullet moved the body along its own path since the last sub-step, and the ground plane is
      // cast anew: take the rate from the motion of the mount toward the ground, not a difference
      // across that jump.
      btVector3 vMount = m_.V + m_.W.cross(k.c - com);
      btVector3 vG = gr.body ? gr.body->getVelocityInLocalPoint(gr.point - gr.body->getCenterOfMassPosition()) : btVector3(0, 0, 0);
      xdot = w.prevCompressionSet_ ? -(vMount - vG).dot(k.n) / k.un : 0.f;
    } else {
      xdot = w.prevCompressionSet_ ? (k.x - w.prevCompression_) / h : 0.f;
    }
    w.prevCompression_ = k.x;
    w.prevCompressionSet_ = true;
    // 5.2 suspension force; the preload makes the body rest at the target whatever the spring
    float gDown = std::max(0.f, -m_.g.dot(k.u));
    k.Fs = std::max(0.f, w.sprungMass_ * gDown + w.suspensionSpring.spring * k.x) + w.suspensionSpring.damper * xdot;
    k.Fs = std::max(k.Fs, 0.f);  // the ground pushes, it never pulls
    k.P = k.c + k.u * (D - r + w.forceAppPointDistance);
    k.Pb = k.c + k.u * (D + k.x - r);
    k.rP = k.P - com;
    k.rPb = k.Pb - com;
    // 5.3 tyre load
    k.N = k.Fs * k.un + w.mass * std::max(0.f, -m_.g.dot(k.n));
    // 5.4 tyre axes
    btVector3 f0 = right.cross(k.n);
    if (f0.length2() < 1e-12f) f0 = R * btVector3(0, 0, 1);
    f0.normalize();
    btVector3 s0 = k.n.cross(f0);
    k.fwd = f0 * wc.cosSteer + s0 * wc.sinSteer;
    k.side = s0 * wc.cosSteer - f0 * wc.sinSteer;
    // 5.5 contact velocity
    k.vGround = gr.body ? gr.body->getVelocityInLocalPoint(k.Pb - gr.body->getCenterOfMassPosition()) : btVector3(0, 0, 0);
    btVector3 vc = PointVelocity(k);
    float vLong = vc.dot(k.fwd);
    float vLat = vc.dot(k.side);
    // 5.6 slips
    k.alpha = std::atan(vLat / (std::abs(vLong) + 1.f));
    float wr = w.omega_ * r;
    if (vLong == 0.f && w.omega_ == 0.f) k.kappa = 0.f;
    else if (wc.drive || wc.braking) k.kappa = (wr - vLong) / (std::max(std::abs(vLong), std::abs(wr)) + 0.1f);
    else k.kappa = (wr - vLong) / std::max({4.f, std::abs(vLong), std::abs(wr)});
    // 5.7 sticky tyres at low speed
    if (std::abs(vLong) < kStickySpeed && std::abs(w.omega_) < kStickySpeed / r && !intends) w.forwardTimer_ += h;
    else w.forwardTimer_ = 0.f;
    if (std::abs(vLat) < kStickySpeed && !intends) w.lateralTimer_ += h;
    else w.lateralTimer_ = 0.f;
    if (applyForces && k.N > 0.f) {
      if ((std::abs(vLong) < kStickySpeed && w.omega_ == 0.f && !intends) || w.forwardTimer_ > kStickyTime) {
        k.stickyF = true;
        k.kappa = 0.f;
        // A braked wheel holds the body (the brake keeps it locked). A free wheel can only make the
        // tyre roll without slipping: the constraint acts on the slip (v_long − ω·r) and moves the
        // wheel's spin too, so a free car on a slope still rolls.
        k.spinFree = !wc.braking;
        k.inertia = wc.inertia;
        k.radius = r;
        k.omega = w.omega_;
        k.targetF = kForwardKeep * (k.spinFree ? vLong - w.omega_ * r : vLong);
        k.capF = w.forwardFriction.stiffness * w.forwardFriction.extremumValue * k.N * h;
        k.denomF = ImpulseDenominator(invMass, invI, k.rP, k.fwd) + (k.spinFree ? r * r / k.inertia : 0.f);
      }
      if (w.forwardTimer_ > 0.f && w.lateralTimer_ > kStickyTime) {
        k.stickyL = true;
        k.alpha = 0.f;
        k.targetL = kLateralKeep * vLat;
        k.capL = w.sidewaysFriction.stiffness * w.sidewaysFriction.extremumValue * k.N * h;
        k.denomL = ImpulseDenominator(invMass, invI, k.rP, k.side);
      }
    }
    // Bump stop: a one-sided velocity constraint once the travel is used up.
    if (applyForces && k.xraw > C) {
      k.bump = true;
      k.targetN = std::min(kBumpStopErp * (k.xraw - C) / h, kMaxBumpPush);
      k.denomN = ImpulseDenominator(invMass, invI, k.rPb, k.n);
    }
  }
}

// Suspension and tyres of every wheel, then the body's velocity (gravity included: the local copy follows
// the whole motion; Bullet adds the gravity of the step afterwards).
void WheelVehicle::ApplyTyreForces() {
  const btMatrix3x3& invI = m_.invI;
  const float h = m_.h, invMass = m_.invMass;
  btVector3 F(0, 0, 0), T(0, 0, 0);
  int touching = 0;
  for (const Contact& k : contacts_) touching += k.on ? 1 : 0;
  for (size_t i = 0; i < wheels.size(); ++i) {
    WheelCollider& w = *wheels[i];
    Contact& k = contacts_[i];
    if (!k.on) continue;
    float N = k.N + w.bumpLoad_ * k.un;  // the bump stop carries load too (last sub-step's)
    // 5.8 tyre forces
    if (N > 0.f) {
      k.fLong = Sgn(k.kappa) * w.forwardFriction.Evaluate(std::abs(k.kappa)) * w.forwardFriction.stiffness * N;
      k.fLat = -Sgn(k.alpha) * w.sidewaysFriction.Evaluate(std::abs(k.alpha)) * w.sidewaysFriction.stiffness * N;
      // Explicit forces overshoot when the slip is nearly gone: never push harder than what stops the
      // sliding within this sub-step, counting that the other tyres push on the same body at once
      // (inactive at ordinary slips, where the curve is far below it).
      const float r = const_[i].r;
      const float inertia = const_[i].inertia;
      btVector3 vc = m_.V + m_.W.cross(k.rPb) - k.vGround;
      float slipLong = w.omega_ * r - vc.dot(k.fwd);
      float share = static_cast<float>(touching);
      float capLong = std::abs(slipLong) / (h * (share * ImpulseDenominator(invMass, invI, k.rP, k.fwd) + r * r / inertia));
      float capLat = std::abs(vc.dot(k.side)) / (h * share * ImpulseDenominator(invMass, invI, k.rP, k.side));
      if (m_.applyForces) {
        k.fLong = std::clamp(k.fLong, -capLong, capLong);
        k.fLat = std::clamp(k.fLat, -capLat, capLat);
      }
      if (w.combinedFriction) {
        float peak = std::max(w.forwardFriction.extremumValue * w.forwardFriction.stiffness,
                              w.sidewaysFriction.extremumValue * w.sidewaysFriction.stiffness) * N;
        float mag = std::sqrt(k.fLong * k.fLong + k.fLat * k.fLat);
        if (mag > peak && mag > 0.f) {
          k.fLong *= peak / mag;
          k.fLat *= peak / mag;
        }
      }
    }
    btVector3 force = k.n * k.Fs + k.fwd * k.fLong + k.side * k.fLat;
    F += force;
    T += k.rP.cross(force);
    const Ground& gr = ground_[i];
    if (gr.body && !gr.body->isStaticOrKinematicObject() && N > 0.f) {
      groundImpulse_[i] -= k.n * (N * h);
      groundPoint_[i] = k.Pb;
    }
  }
  if (m_.applyForces) {
    m_.V += F * (h * invMass) + m_.g * h;
    m_.W += invI * T * h;
  } else {
    m_.V += m_.g * h;
  }
}

// The velocity constraints of all wheels together, on the velocity the forces left (sequential impulses
// with accumulated clamps: one pass per wheel would let the wheels undo each other's work through the
// body's rotation).
void WheelVehicle::SolveConstraints() {
  bool any = false;
  for (const Contact& k : contacts_) any = any || (k.on && (k.bump || k.stickyF || k.stickyL));
  if (!any) return;  // rolling or in the air: nothing to solve
  for (int it = 0; it < kConstraintIterations; ++it) {
    for (Contact& k : contacts_) {
      if (!k.on) continue;
      if (k.bump) {
        float dj = (k.targetN - PointVelocity(k).dot(k.n)) / k.denomN;
        float total = std::max(0.f, k.jN + dj);
        ApplyImpulse(k.rPb, k.n, total - k.jN);
        k.jN = total;
      }
      if (k.stickyF) {
        float slip = PointVelocity(k).dot(k.fwd) - (k.spinFree ? k.omega * k.radius : 0.f);
        float dj = (k.targetF - slip) / k.denomF;
        float total = std::clamp(k.jF + dj, -k.capF, k.capF);
        ApplyImpulse(k.rP, k.fwd, total - k.jF);
        if (k.spinFree) k.omega -= (total - k.jF) * k.radius / k.inertia;
        k.jF = total;
      }
      if (k.stickyL) {
        float dj = (k.targetL - PointVelocity(k).dot(k.side)) / k.denomL;
        float total = std::clamp(k.jL + dj, -k.capL, k.capL);
        ApplyImpulse(k.rP, k.side, total - k.jL);
        k.jL = total;
      }
    }
  }
}

// Wheel spin (a sticky impulse acts on the wheel as a tyre force does) and what each wheel reports.
void WheelVehicle::SpinWheels() {
  const float h = m_.h;
  for (size_t i = 0; i < wheels.size(); ++i) {
    WheelCollider& w = *wheels[i];
    const WheelConst& wc = const_[i];
    Contact& k = contacts_[i];
    const float r = wc.r, inertia = wc.inertia, brake = wc.brake, D = wc.D;
    if (!k.on) {
      w.prevCompressionSet_ = false;
      w.compression_ = -D;
      w.grounded_ = false;
      w.forwardTimer_ = 0.f;
      w.lateralTimer_ = 0.f;
      w.bumpLoad_ = 0.f;
      w.omega_ = SpinStep(w.omega_, h, inertia, w.wheelDampingRate, w.motorTorque, brake, 0.f);
      w.rotationAngle_ = std::fmod(w.rotationAngle_ + w.omega_ * h * Mathf::Rad2Deg, 360.f);
      continue;
    }
    w.bumpLoad_ = k.jN / h;
    // 5.9 wheel spin, 5.10 rotation
    float tyreTorque = -(k.fLong + k.jF / h) * r;
    if (k.stickyF && k.spinFree) {
      // A free wheel that sticks rolls without slipping; what stops a car creeping on the flat is the
      // tyre's rolling resistance (a slope pulls far harder, so a released car still rolls).
      float spun = w.omega_ + h / inertia * tyreTorque;
      float resist = std::min(std::abs(spun) * inertia / h, kParkedRollingResistance * k.N * r);
      tyreTorque -= Sgn(spun) * resist;
    }
    w.omega_ = SpinStep(w.omega_, h, inertia, w.wheelDampingRate, w.motorTorque, brake, tyreTorque);
    w.rotationAngle_ = std::fmod(w.rotationAngle_ + w.omega_ * h * Mathf::Rad2Deg, 360.f);
    // 6. what the wheel reports (the last sub-step's)
    w.compression_ = k.x;
    w.grounded_ = true;
    w.hit_.point = FromBt(k.c + k.u * (D + k.xraw - r));  // on the ground plane below the wheel
    w.hit_.normal = FromBt(k.n);
    w.hit_.forwardDir = FromBt(k.fwd);
    w.hit_.sidewaysDir = FromBt(k.side);
    w.hit_.force = k.Fs;
    w.hit_.forwardSlip = k.kappa;
    w.hit_.sidewaysSlip = k.alpha;
    w.hit_.collider = ground_[i].collider;
  }
}

void WheelVehicle::Finish(float dt, bool gravityQueued) {
  btRigidBody& body = *body_->body;
  if (m_.applyForces) {
    // Gravity stays with Bullet: hand it the velocity without this step's share of gravity.
    body.setLinearVelocity(gravityQueued ? m_.V - m_.g * dt : m_.V);
    body.setAngularVelocity(m_.W);
  }
  for (size_t i = 0; i < wheels.size(); ++i) {
    if (groundImpulse_[i].isZero()) continue;
    btRigidBody* gb = ground_[i].body;
    gb->activate();
    gb->applyImpulse(groundImpulse_[i], groundPoint_[i] - gb->getCenterOfMassPosition());
  }
}

}  // namespace engine::detail
