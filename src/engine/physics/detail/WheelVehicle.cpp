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
    lanes_.resize((nw + 3) / 4);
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
    SpinWheels(s + 1 == m_.steps);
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
  PrepareLanes();
}

void WheelVehicle::PrepareLanes() {
  using namespace lanes;
  for (size_t g = 0; g < lanes_.size(); ++g) {
    Lanes& L = lanes_[g];
    L.first = static_cast<int>(4 * g);
    L.count = static_cast<int>(std::min<size_t>(4, wheels.size() - 4 * g));
    L.hit = SplatMask(false);
    L.combined = SplatMask(false);
    L.on = SplatMask(false);
    for (int l = 0; l < 4; ++l) {
      // Lanes without a wheel repeat the group's first one and never touch the ground.
      const size_t i = static_cast<size_t>(L.first + (l < L.count ? l : 0));
      const WheelCollider& w = *wheels[i];
      const WheelConst& k = const_[i];
      const Mount& m = mounts_[i];
      const Ground& gr = ground_[i];
      L.center.Set(l, m.center);
      L.up.Set(l, m.up);
      L.right.Set(l, m.right);
      L.r[l] = k.r;
      L.d[l] = k.d;
      L.D[l] = k.D;
      L.C[l] = k.C;
      L.cosSteer[l] = k.cosSteer;
      L.sinSteer[l] = k.sinSteer;
      L.inertia[l] = k.inertia;
      L.drive[l] = k.drive ? -1 : 0;
      L.braking[l] = k.braking ? -1 : 0;
      if (l < L.count) {
        L.hit[l] = gr.hit ? -1 : 0;
        L.combined[l] = w.combinedFriction ? -1 : 0;
      }
      L.groundPoint.Set(l, gr.point);
      L.groundNormal.Set(l, gr.normal);
      L.sprungMass[l] = w.sprungMass_;
      L.spring[l] = w.suspensionSpring.spring;
      L.damper[l] = w.suspensionSpring.damper;
      L.forceApp[l] = w.forceAppPointDistance;
      L.mass[l] = w.mass;
      L.fwdXe[l] = w.forwardFriction.extremumSlip;
      L.fwdYe[l] = w.forwardFriction.extremumValue;
      L.fwdXa[l] = w.forwardFriction.asymptoteSlip;
      L.fwdYa[l] = w.forwardFriction.asymptoteValue;
      L.fwdStiffness[l] = w.forwardFriction.stiffness;
      L.sideXe[l] = w.sidewaysFriction.extremumSlip;
      L.sideYe[l] = w.sidewaysFriction.extremumValue;
      L.sideXa[l] = w.sidewaysFriction.asymptoteSlip;
      L.sideYa[l] = w.sidewaysFriction.asymptoteValue;
      L.sideStiffness[l] = w.sidewaysFriction.stiffness;
    }
  }
}

namespace {

/// ImpulseDenominator for four lanes.
lanes::F4 ImpulseDenominators(float invMass, const btMatrix3x3& invI, const lanes::V3& r, const lanes::V3& dir) {
  using namespace lanes;
  const V3 rxn = Cross(r, dir);
  return Splat(invMass) + Dot(dir, Cross(Mul(invI, rxn), r));
}

/// WheelFrictionCurve::Evaluate of four slips ≥ 0 (its sign factor is then 1).
lanes::F4 CurveOf(lanes::F4 s, lanes::F4 xe, lanes::F4 ye, lanes::F4 xa, lanes::F4 ya) {
  using namespace lanes;
  const F4 a = s / xe;
  const F4 rise = ye * (a + a * a - a * a * a);
  const F4 b = (s - xe) / (xa - xe);
  const F4 fall = ye + (ya - ye) * (3.f * b * b - 2.f * b * b * b);
  return s < xe ? rise : (s < xa ? fall : ya);
}

}  // namespace

// Where each tyre is, its load, axes, slips and which constraints it needs.
void WheelVehicle::LoadWheels(int subStep) {
  using namespace lanes;
  const btMatrix3x3& R = m_.R;
  const V3 com = Splat(m_.com), V = Splat(m_.V), W = Splat(m_.W), g = Splat(m_.g);
  const F4 h = Splat(m_.h), zero = Splat(0.f);
  const M4 intends = SplatMask(m_.intends), applyForces = SplatMask(m_.applyForces);
  const V3 zAxis = Splat(R * btVector3(0, 0, 1));
  for (Contact& k : contacts_) k.Reset();
  for (Lanes& L : lanes_) {
    // The wheels' state as the last sub-step left it.
    F4 omega = zero, prevX = zero, forwardTimer = zero, lateralTimer = zero;
    M4 prevSet = SplatMask(false);
    for (int l = 0; l < L.count; ++l) {
      const WheelCollider& w = *wheels[static_cast<size_t>(L.first + l)];
      omega[l] = w.omega_;
      prevX[l] = w.prevCompression_;
      prevSet[l] = w.prevCompressionSet_ ? -1 : 0;
      forwardTimer[l] = w.forwardTimer_;
      lateralTimer[l] = w.lateralTimer_;
    }
    const V3 c = Mul(m_.pose, L.center);
    const V3 u = Mul(R, L.up);
    const V3 right = Mul(R, L.right);
    const F4 un = Dot(u, L.groundNormal);
    const M4 facing = L.hit & (un > 1e-4f);
    const V3 S = c + u * (L.d + L.r);
    const F4 dist = Dot(S - L.groundPoint, L.groundNormal) / un;
    const F4 xraw = Select(facing, 2.f * L.r + L.C - dist, -L.D);
    const M4 on = facing & (xraw > -L.D);
    // A wheel that leaves the ground reports its last contact: the lanes still hold it.
    if (const M4 left = L.on & ~on; Any(left))
      for (int l = 0; l < L.count; ++l)
        if (left[l]) ReportHit(static_cast<size_t>(L.first + l), L, l);
    L.on = on;
    L.xraw = xraw;
    L.c = c;
    L.u = u;
    L.un = un;
    if (!Any(on)) continue;
    const V3& n = L.groundNormal;
    L.n = n;
    // 5.1 compression and its rate
    const F4 x = Min(xraw, L.C);
    F4 xdot;
    if (subStep == 0) {
      // Bullet moved the body along its own path since the last sub-step, and the ground plane is
      // cast anew: take the rate from the motion of the mount toward the ground, not a difference
      // across that jump.
      const V3 vMount = V + Cross(W, c - com);
      V3 vG = Splat(btVector3(0, 0, 0));
      for (int l = 0; l < L.count; ++l)
        if (const btRigidBody* gb = ground_[static_cast<size_t>(L.first + l)].body)
          vG.Set(l, gb->getVelocityInLocalPoint(L.groundPoint.Get(l) - gb->getCenterOfMassPosition()));
      xdot = Select(prevSet, -Dot(vMount - vG, n) / un, zero);
    } else {
      xdot = Select(prevSet, (x - prevX) / h, zero);
    }
    // 5.2 suspension force; the preload makes the body rest at the target whatever the spring
    const F4 gDown = Max(zero, -Dot(g, u));
    F4 Fs = Max(zero, L.sprungMass * gDown + L.spring * x) + L.damper * xdot;
    Fs = Max(Fs, zero);  // the ground pushes, it never pulls
    const V3 P = c + u * (L.D - L.r + L.forceApp);
    const V3 Pb = c + u * (L.D + x - L.r);
    const V3 rP = P - com;
    const V3 rPb = Pb - com;
    // 5.3 tyre load
    const F4 N = Fs * un + L.mass * Max(zero, -Dot(g, n));
    // 5.4 tyre axes
    V3 f0 = Cross(right, n);
    f0 = Select(Dot(f0, f0) < 1e-12f, zAxis, f0);
    f0 = Normalized(f0);
    const V3 s0 = Cross(n, f0);
    const V3 fwd = f0 * L.cosSteer + s0 * L.sinSteer;
    const V3 side = s0 * L.cosSteer - f0 * L.sinSteer;
    // 5.5 contact velocity
    V3 vGround = Splat(btVector3(0, 0, 0));
    for (int l = 0; l < L.count; ++l)
      if (const btRigidBody* gb = ground_[static_cast<size_t>(L.first + l)].body)
        vGround.Set(l, gb->getVelocityInLocalPoint(Pb.Get(l) - gb->getCenterOfMassPosition()));
    const V3 vc = V + Cross(W, rPb) - vGround;
    const F4 vLong = Dot(vc, fwd);
    const F4 vLat = Dot(vc, side);
    // 5.6 slips
    F4 alpha = Atan(vLat / (Abs(vLong) + 1.f));
    const F4 wr = omega * L.r;
    const F4 slip = wr - vLong;
    F4 kappa = Select(L.drive | L.braking, slip / (Max(Abs(vLong), Abs(wr)) + 0.1f), slip / Max(Max(Splat(4.f), Abs(vLong)), Abs(wr)));
    kappa = Select((vLong == 0.f) & (omega == 0.f), zero, kappa);
    // 5.7 sticky tyres at low speed
    const M4 slowRoll = (Abs(vLong) < kStickySpeed) & (Abs(omega) < Splat(kStickySpeed) / L.r) & ~intends;
    forwardTimer = Select(on, Select(slowRoll, forwardTimer + h, zero), forwardTimer);
    const M4 slowSlide = (Abs(vLat) < kStickySpeed) & ~intends;
    lateralTimer = Select(on, Select(slowSlide, lateralTimer + h, zero), lateralTimer);
    const M4 loaded = on & applyForces & (N > 0.f);
    const M4 stickyF = loaded & (((Abs(vLong) < kStickySpeed) & (omega == 0.f) & ~intends) | (forwardTimer > kStickyTime));
    const M4 stickyL = loaded & (forwardTimer > 0.f) & (lateralTimer > kStickyTime);
    const M4 bump = on & applyForces & (xraw > L.C);
    kappa = Select(stickyF, zero, kappa);
    alpha = Select(stickyL, zero, alpha);
    L.x = x;
    L.Fs = Fs;
    L.N = N;
    L.kappa = kappa;
    L.alpha = alpha;
    L.vLong = vLong;
    L.vLat = vLat;
    L.rP = rP;
    L.rPb = rPb;
    L.Pb = Pb;
    L.fwd = fwd;
    L.side = side;
    L.vGround = vGround;
    for (int l = 0; l < L.count; ++l) {
      if (!on[l]) continue;
      WheelCollider& w = *wheels[static_cast<size_t>(L.first + l)];
      w.prevCompression_ = x[l];
      w.prevCompressionSet_ = true;
      w.forwardTimer_ = forwardTimer[l];
      w.lateralTimer_ = lateralTimer[l];
      if (stickyF[l] || stickyL[l] || bump[l]) SetUpConstraints(static_cast<size_t>(L.first + l), L, l, stickyF[l], stickyL[l], bump[l]);
    }
  }
}

void WheelVehicle::SetUpConstraints(size_t i, const Lanes& L, int l, bool stickyF, bool stickyL, bool bump) {
  const WheelCollider& w = *wheels[i];
  const WheelConst& wc = const_[i];
  Contact& k = contacts_[i];
  const float h = m_.h, r = wc.r, N = L.N[l], vLong = L.vLong[l];
  k.on = true;
  k.n = L.n.Get(l);
  k.rP = L.rP.Get(l);
  k.rPb = L.rPb.Get(l);
  k.fwd = L.fwd.Get(l);
  k.side = L.side.Get(l);
  k.vGround = L.vGround.Get(l);
  if (stickyF) {
    k.stickyF = true;
    // A braked wheel holds the body (the brake keeps it locked). A free wheel can only make the tyre
    // roll without slipping: the constraint acts on the slip (v_long − ω·r) and moves the wheel's spin
    // too, so a free car on a slope still rolls.
    k.spinFree = !wc.braking;
    k.inertia = wc.inertia;
    k.radius = r;
    k.omega = w.omega_;
    k.targetF = kForwardKeep * (k.spinFree ? vLong - w.omega_ * r : vLong);
    k.capF = w.forwardFriction.stiffness * w.forwardFriction.extremumValue * N * h;
    k.denomF = ImpulseDenominator(m_.invMass, m_.invI, k.rP, k.fwd) + (k.spinFree ? r * r / k.inertia : 0.f);
  }
  if (stickyL) {
    k.stickyL = true;
    k.targetL = kLateralKeep * L.vLat[l];
    k.capL = w.sidewaysFriction.stiffness * w.sidewaysFriction.extremumValue * N * h;
    k.denomL = ImpulseDenominator(m_.invMass, m_.invI, k.rP, k.side);
  }
  // Bump stop: a one-sided velocity constraint once the travel is used up.
  if (bump) {
    k.bump = true;
    k.targetN = std::min(kBumpStopErp * (L.xraw[l] - wc.C) / h, kMaxBumpPush);
    k.denomN = ImpulseDenominator(m_.invMass, m_.invI, k.rPb, k.n);
  }
}

// Suspension and tyres of every wheel, then the body's velocity (gravity included: the local copy follows
// the whole motion; Bullet adds the gravity of the step afterwards).
void WheelVehicle::ApplyTyreForces() {
  using namespace lanes;
  const btMatrix3x3& invI = m_.invI;
  const float h = m_.h, invMass = m_.invMass;
  int touching = 0;
  for (const Lanes& L : lanes_)
    for (int l = 0; l < L.count; ++l) touching += L.on[l] ? 1 : 0;
  const F4 share = Splat(static_cast<float>(touching)), zero = Splat(0.f);
  btVector3 F(0, 0, 0), T(0, 0, 0);
  for (Lanes& L : lanes_) {
    if (!Any(L.on)) continue;
    F4 bumpLoad = zero, omega = zero;
    for (int l = 0; l < L.count; ++l) {
      const WheelCollider& w = *wheels[static_cast<size_t>(L.first + l)];
      bumpLoad[l] = w.bumpLoad_;
      omega[l] = w.omega_;
    }
    const F4 N = L.N + bumpLoad * L.un;  // the bump stop carries load too (last sub-step's)
    const M4 loaded = L.on & (N > 0.f);
    // 5.8 tyre forces
    F4 fLong = Sign(L.kappa) * CurveOf(Abs(L.kappa), L.fwdXe, L.fwdYe, L.fwdXa, L.fwdYa) * L.fwdStiffness * N;
    F4 fLat = -Sign(L.alpha) * CurveOf(Abs(L.alpha), L.sideXe, L.sideYe, L.sideXa, L.sideYa) * L.sideStiffness * N;
    if (m_.applyForces) {
      // Explicit forces overshoot when the slip is nearly gone: never push harder than what stops the
      // sliding within this sub-step, counting that the other tyres push on the same body at once
      // (inactive at ordinary slips, where the curve is far below it).
      const F4 slipLong = omega * L.r - L.vLong;
      const F4 capLong = Abs(slipLong) / (h * (share * ImpulseDenominators(invMass, invI, L.rP, L.fwd) + L.r * L.r / L.inertia));
      const F4 capLat = Abs(L.vLat) / (h * share * ImpulseDenominators(invMass, invI, L.rP, L.side));
      fLong = Clamp(fLong, -capLong, capLong);
      fLat = Clamp(fLat, -capLat, capLat);
    }
    if (Any(L.combined & loaded)) {
      for (int l = 0; l < L.count; ++l) {
        if (!L.combined[l] || !loaded[l]) continue;
        const WheelCollider& w = *wheels[static_cast<size_t>(L.first + l)];
        float peak = std::max(w.forwardFriction.extremumValue * w.forwardFriction.stiffness,
                              w.sidewaysFriction.extremumValue * w.sidewaysFriction.stiffness) * N[l];
        float mag = std::sqrt(fLong[l] * fLong[l] + fLat[l] * fLat[l]);
        if (mag > peak && mag > 0.f) {
          fLong[l] *= peak / mag;
          fLat[l] *= peak / mag;
        }
      }
    }
    L.fLong = Select(loaded, fLong, zero);
    L.fLat = Select(loaded, fLat, zero);
    L.force = L.n * L.Fs + L.fwd * L.fLong + L.side * L.fLat;
    L.torque = Cross(L.rP, L.force);
    for (int l = 0; l < L.count; ++l) {
      if (!L.on[l]) continue;
      const size_t i = static_cast<size_t>(L.first + l);
      F += L.force.Get(l);
      T += L.torque.Get(l);
      const Ground& gr = ground_[i];
      if (gr.body && !gr.body->isStaticOrKinematicObject() && N[l] > 0.f) {
        groundImpulse_[i] -= L.n.Get(l) * (N[l] * h);
        groundPoint_[i] = L.Pb.Get(l);
      }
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
  for (const Contact& k : contacts_) any = any || k.on;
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

// Wheel spin (a sticky impulse acts on the wheel as a tyre force does); after the last sub-step, what
// each wheel reports.
void WheelVehicle::SpinWheels(bool last) {
  const float h = m_.h;
  for (size_t i = 0; i < wheels.size(); ++i) {
    WheelCollider& w = *wheels[i];
    const WheelConst& wc = const_[i];
    const Lanes& L = lanes_[i / 4];
    const int l = static_cast<int>(i % 4);
    const Contact& k = contacts_[i];
    const float r = wc.r, inertia = wc.inertia, brake = wc.brake;
    if (!L.on[l]) {
      w.prevCompressionSet_ = false;
      w.forwardTimer_ = 0.f;
      w.lateralTimer_ = 0.f;
      w.bumpLoad_ = 0.f;
      w.omega_ = SpinStep(w.omega_, h, inertia, w.wheelDampingRate, w.motorTorque, brake, 0.f);
      w.rotationAngle_ = std::fmod(w.rotationAngle_ + w.omega_ * h * Mathf::Rad2Deg, 360.f);
      if (last) {
        w.compression_ = -wc.D;
        w.grounded_ = false;
      }
      continue;
    }
    w.bumpLoad_ = k.jN / h;
    // 5.9 wheel spin, 5.10 rotation
    float tyreTorque = -(L.fLong[l] + k.jF / h) * r;
    if (k.stickyF && k.spinFree) {
      // A free wheel that sticks rolls without slipping; what stops a car creeping on the flat is the
      // tyre's rolling resistance (a slope pulls far harder, so a released car still rolls).
      float spun = w.omega_ + h / inertia * tyreTorque;
      float resist = std::min(std::abs(spun) * inertia / h, kParkedRollingResistance * L.N[l] * r);
      tyreTorque -= Sgn(spun) * resist;
    }
    w.omega_ = SpinStep(w.omega_, h, inertia, w.wheelDampingRate, w.motorTorque, brake, tyreTorque);
    w.rotationAngle_ = std::fmod(w.rotationAngle_ + w.omega_ * h * Mathf::Rad2Deg, 360.f);
    if (last) ReportHit(i, L, l);
  }
}

// 6. What a wheel reports: its contact in the last sub-step it touched the ground.
void WheelVehicle::ReportHit(size_t i, const Lanes& L, int l) {
  WheelCollider& w = *wheels[i];
  const float r = const_[i].r, D = const_[i].D;
  w.compression_ = L.x[l];
  w.grounded_ = true;
  w.hit_.point = FromBt(L.c.Get(l) + L.u.Get(l) * (D + L.xraw[l] - r));  // on the ground plane below the wheel
  w.hit_.normal = FromBt(L.n.Get(l));
  w.hit_.forwardDir = FromBt(L.fwd.Get(l));
  w.hit_.sidewaysDir = FromBt(L.side.Get(l));
  w.hit_.force = L.Fs[l];
  w.hit_.forwardSlip = L.kappa[l];
  w.hit_.sidewaysSlip = L.alpha[l];
  w.hit_.collider = ground_[i].collider;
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
