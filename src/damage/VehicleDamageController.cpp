/*
 * Turns collisions into lasting damage on a vehicle. Start collects the meshes, colliders and
 * parts below this node; OnCollision then filters each event and passes its contact points to
 * SetDamage, which dents vertex lists, gathers object damage, pushes movable parts and loosens
 * detachable ones. FinalizeDamage runs once after the last point, so uploads, collider rebuilds
 * and health loss happen per collision, not per contact. All effects share one falloff, read from
 * DamageDistanceCurve by distance from the contact.
 */
#include "damage/VehicleDamageController.h"

#include <stb/stb_perlin.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "core/DriveReport.h"
#include "core/MathExtentions.h"
#include "core/TransformExtensions.h"
#include "damage/DamageableObject.h"
#include "damage/DetachableObject.h"
#include "damage/MoveableDO.h"
#include "engine/assets/Serialize.h"
#include "vehicles/CarController.h"
#include "engine/core/Log.h"
#include "engine/core/StateHasher.h"
#include "engine/physics/Collision.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/MeshFilter.h"
#include "engine/scene/Find.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"

namespace kit {

using engine::Vector3;

void VehicleDamageController::Reflect(engine::Fields<VehicleDamageController>& f) {
  using C = VehicleDamageController;
  f("DamageFactor", &C::DamageFactor)("MaxCollisionMagnitude", &C::MaxCollisionMagnitude)(
      "MaxImpulseMagnitude", &C::MaxImpulseMagnitude)("MaxDeformRadiusInMaxMag", &C::MaxDeformRadiusInMaxMag)(
      "DeformMultiplier", &C::DeformMultiplier)("MaxContactPoints", &C::MaxContactPoints)(
      "MinTimeBetweenCollisions", &C::MinTimeBetweenCollisions)("DamageDistanceCurve", &C::DamageDistanceCurve)(
      "UseNoise", &C::UseNoise)("NoiseSize", &C::NoiseSize)("CalculateNormals", &C::CalculateNormals)(
      "IgnoreDeformMeshes", &C::IgnoreDeformMeshes)("IgnoreDeformColliders", &C::IgnoreDeformColliders)(
      "IgnoreFindInChildsMeshesAndColliders", &C::IgnoreFindInChildsMeshesAndColliders)(
      "EnableLogAndGizmo", &C::EnableLogAndGizmo);
}

// The clamp is needed because the noise range is only approximate: a raw -0.5 gives 0.25, while a
// raw 1.1 is held at 1.
float VehicleDamageController::PerlinNoise(float x, float y) {
  // stb's gradient noise lies in about [-1, 1] (0 at whole coordinates); the dent wants about [0, 1].
  return std::clamp(0.5f + 0.5f * stb_perlin_noise3(x, y, 0.f, 0, 0, 0), 0.f, 1.f);
}

// World position of the centre. Until Start has set TR, the local value comes back untransformed.
Vector3 VehicleDamageController::CenterPoint() const {
  const engine::Transform* t = TR.get();
  return t ? t->TransformPoint(LocalCenterPoint) : LocalCenterPoint;
}

namespace {

template <class T>
bool Listed(const std::vector<engine::Ref<T>>& list, const T* item) {
  for (const auto& r : list)
    if (r.get() == item) return true;
  return false;
}

bool UnderIgnored(const engine::Transform& node, const std::vector<engine::Ref<engine::Transform>>& ignored) {
  for (const auto& r : ignored)
    if (TransformExtensions::CheckParent(node, r.get())) return true;
  return false;
}

// Treats a missing mesh and one without vertices alike, so the collecting loops can pass either.
bool Readable(const engine::Mesh* m) { return m && m->vertexCount() > 0; }

}  // namespace

// Turns the curve's keys into polynomial segments and caches them. Comparing the keys on each call
// means an edited curve, or one brought in by CopySettings, takes effect at the next hit without
// being invalidated by hand.
const VehicleDamageController::CurvePolynomial& VehicleDamageController::DistanceCurve() {
  const std::vector<engine::Keyframe>& keys = DamageDistanceCurve.keys();
  if (curve_.keys != keys) {
    curve_.keys = keys;
    curve_.segments.clear();
    // Each Hermite segment in power form: v0 + c1·u + c2·u² + c3·u³ with u in [0, 1) over the segment.
    for (size_t i = 0; i + 1 < keys.size(); ++i) {
      const engine::Keyframe &a = keys[i], &b = keys[i + 1];
      const float dt = b.time - a.time;
      if (dt <= 0.f) continue;  // never selected: the curve jumps to the later key
      const float m0 = dt * a.outTangent, m1 = dt * b.inTangent;
      // Keys (0, 1) and (1, 0) with flat tangents give c2 = 3·(0 - 1) = -3 and c3 = 2·(1 - 0) = 2,
      // so u = 0.5 yields 1 - 0.75 + 0.25 = 0.5.
      curve_.segments.push_back({a.time, b.time, 1.f / dt, a.value, m0, 3.f * (b.value - a.value) - 2.f * m0 - m1,
                                 2.f * (a.value - b.value) + m0 + m1});
    }
  }
  return curve_;
}

// Copies the end keys and, for a one-segment curve, that segment by value. The result also points
// back to this curve, so it must not outlive it or be kept across a rebuild in DistanceCurve.
VehicleDamageController::CurvePolynomial::Local VehicleDamageController::CurvePolynomial::Hold() const {
  Local l;
  l.curve = this;
  if (keys.empty()) {
    l.single = true;  // evaluates to 0 everywhere
    return l;
  }
  l.first = keys.front().time;
  l.firstValue = keys.front().value;
  l.last = keys.back().time;
  l.lastValue = keys.back().value;
  l.single = segments.size() <= 1;
  if (segments.size() == 1) l.segment = segments[0];
  else if (segments.empty()) l.first = l.last;  // one key (or keys at one time): the end values
  return l;
}

// Searches the segments in order. Outside the range of the keys the end values hold, and a curve
// without keys gives 0.
float VehicleDamageController::CurvePolynomial::operator()(float x) const {
  if (keys.empty()) return 0.f;
  if (x <= keys.front().time) return keys.front().value;
  if (x >= keys.back().time || segments.empty()) return keys.back().value;
  const Segment* s = segments.data();
  while (x >= s->end) ++s;  // ends before the last key's time, which x is below
  const float u = (x - s->start) * s->invLength;
  return s->c0 + u * (s->c1 + u * (s->c2 + u * s->c3));
}

void VehicleDamageController::Start() {
  TR = &transform();
  RB = GetComponent<engine::Rigidbody>();
  if (DamageDistanceCurve.length() == 0)
    engine::Log::Error("[{}] VehicleDamageController: DamageDistanceCurve has no keys; hits will do no damage",
                       objectName());
  CollectMeshes();

  DetachableObjects.clear();
  for (DetachableObject* d : GetComponentsInChildren<DetachableObject>()) DetachableObjects.emplace_back(d);
  MoveObjects.clear();
  for (MoveableDO* m : GetComponentsInChildren<MoveableDO>(true)) MoveObjects.emplace_back(m);
  DamageableObjects.clear();
  for (DamageableObject* d : GetComponentsInChildren<DamageableObject>()) DamageableObjects.emplace_back(d);

  // Mean of every vertex, each offset by its node's position relative to its parent (rotation and scale
  // ignored). Without any mesh the centre is this node's origin.
  Vector3 sum(0.f);
  // Vertices count equally, so a densely modelled part pulls the centre towards itself: a mesh of
  // 300 vertices weighs three times as much as one of 100.
  size_t count = 0;
  for (const DamageMeshData& r : DamageableMeshes) {
    const engine::Transform* node = r.MeshNode.get();
    if (!node || !r.WorkingMesh) continue;
    Vector3 offset = node->localPosition();
    for (const Vector3& v : r.WorkingMesh->vertices()) sum += v + offset;
    count += r.WorkingMesh->vertices().size();
  }
  LocalCenterPoint = count ? sum / static_cast<float>(count) : Vector3(0.f);
  // Baseline for massLost in the report; mass taken off this body before this point is not
  // counted.
  startMass_ = RB ? RB->mass() : 0.f;
  // Set last, because OnCollision ignores events and the report skips this vehicle until
  // everything above is in place.
  started_ = true;
  // Runs with --report list what every vehicle in the scene has taken.
  DriveReport::AddSummary("damage", [](const CarController&) {
    // The callback captures nothing and looks the controllers up when it runs, so it does not
    // depend on this instance still existing.
    nlohmann::json all = nlohmann::json::object();
    for (const VehicleDamageController* c : engine::FindObjectsOfType<VehicleDamageController>())
      if (c->started_) all[c->objectName()] = c->Report();
    return all;
  });
}

nlohmann::json VehicleDamageController::Report() const {
  // Two decimals, worked out in double: 12.3456 is reported as 12.35.
  auto round = [](float v) { return std::round(static_cast<double>(v) * 100.0) / 100.0; };
  nlohmann::json parts = nlohmann::json::object(), lost = nlohmann::json::array(), loose = nlohmann::json::array();
  for (const auto& ref : DetachableObjects) {
    const DetachableObject* p = ref.get();
    if (!p) continue;
    // A detached part keeps its loose flag, so testing for detached first is what tells the two
    // states apart.
    const char* state = p->IsDetached() ? "lost" : p->IsLoose() ? "loose" : "attached";
    // The hit figure is the strength used up so far: LooseForce 10 with LooseHealth 7 gives 3.
    // Parts that judge each hit alone keep no such sum and report 0.
    parts[p->objectName()] = {{"state", state}, {"hit", round(p->UseLoseHealth ? p->LooseForce - p->LooseHealth : 0.f)}};
    if (p->IsDetached()) lost.push_back(p->objectName());
    else if (p->IsLoose()) loose.push_back(p->objectName());
  }
  for (const DamageableObjectData& d : DamageableObjects) {
    const DamageableObject* o = d.DamageableObject.get();
    if (!o) continue;
    parts[o->objectName()] = {{"damage", round(o->InitHealth - o->Health)}, {"health", round(o->Health)}, {"dead", o->IsDead()}};
  }
  const engine::Rigidbody* rb = RB.get();
  return {{"collisions", ProcessedCollisions},
          {"massLost", round(rb ? startMass_ - rb->mass() : 0.f)},
          {"lost", lost},
          {"loose", loose},
          {"parts", parts}};
}

// Builds the list of dentable meshes in two passes. The first takes drawn meshes and ties a mesh
// collider on the same node to the same vertices, so that picture and hull dent together; the
// second adds the colliders left over.
void VehicleDamageController::CollectMeshes() {
  DamageableMeshes.clear();
  for (engine::MeshFilter* mf : GetComponentsInChildren<engine::MeshFilter>()) {
    if (Listed(IgnoreDeformMeshes, mf) || !mf->sharedMesh || !Readable(mf->sharedMesh.get())) continue;
    if (UnderIgnored(mf->transform(), IgnoreFindInChildsMeshesAndColliders)) continue;
    DamageMeshData r;
    r.MeshNode = &mf->transform();
    mf->mesh();  // this vehicle's own copy from now on (what is drawn)
    // Read after the call to mesh(), so that it is this vehicle's copy and not the mesh other
    // objects may share.
    r.WorkingMesh = mf->sharedMesh;
    if (auto* mc = mf->GetComponent<engine::MeshCollider>(); mc && !Listed(IgnoreDeformColliders, mc)) {
      mc->setKeepMassOnRebuild(true);  // a dent reshapes the hull but leaves the car's mass where it was
      mc->setSharedMesh(r.WorkingMesh);
      r.ColliderRef = mc;
    }
    // Dents build up in this separate list; the mesh itself gets them in FinalizeDamage.
    r.Verts = r.WorkingMesh->vertices();
    DamageableMeshes.push_back(std::move(r));
  }
  // The second pass appends to the same list; this mark limits its search to entries of the first
  // pass, which may already hold the collider.
  const size_t withFilter = DamageableMeshes.size();
  for (engine::MeshCollider* mc : GetComponentsInChildren<engine::MeshCollider>()) {
    if (Listed(IgnoreDeformColliders, mc) || !Readable(mc->sharedMesh().get())) continue;
    if (UnderIgnored(mc->transform(), IgnoreFindInChildsMeshesAndColliders)) continue;
    bool taken = false;
    for (size_t i = 0; i < withFilter; ++i) taken |= DamageableMeshes[i].ColliderRef.get() == mc;
    if (taken) continue;
    DamageMeshData r;
    mc->setKeepMassOnRebuild(true);
    r.ColliderRef = mc;
    r.MeshNode = &mc->transform();
    r.WorkingMesh = std::make_shared<engine::Mesh>(*mc->sharedMesh());  // given to the collider at the first dent
    // The copy also took over the source's GPU handle and version; clearing them keeps it from
    // claiming the source's buffer.
    r.WorkingMesh->gpuHandle = 0;
    r.WorkingMesh->gpuVersion = 0;
    r.Verts = mc->sharedMesh()->vertices();
    // Each moved vertex of a collider-only mesh is held within the undented box, so a hit can
    // press the hull in but not push it out beyond its original extent.
    r.ClampToRestBounds = true;
    r.RestBounds = mc->sharedMesh()->bounds();
    DamageableMeshes.push_back(std::move(r));
  }
  for (DamageMeshData& r : DamageableMeshes) {
    r.Prepare();
    if (UseNoise) r.NoiseFactors(NoiseSize);  // made now, at load, rather than inside the first hit
  }
}

// An entering contact uses the relative velocity as force. A staying contact weighs velocity
// against impulse, since bodies pressed together may hardly move relative to each other. Events
// rejected here leave LastHitTime alone, so a weak touch does not block a stronger hit right after
// it.
void VehicleDamageController::OnCollision(const engine::Collision& collision, bool fromStayCollistion) {
  if (!started_) return;  // nothing collected yet
  const float now = engine::Time::time();
  // The interval covers the whole vehicle, including loose parts, which forward their contacts
  // here.
  if (now - LastHitTime < MinTimeBetweenCollisions) return;
  const int n = std::min(collision.contactCount(), std::max(MaxContactPoints, 0));
  // Scaled and capped before it is compared with a speed: an impulse of length 8000 counts as 8 if
  // MaxImpulseMagnitude allows it.
  const float impulseMag = std::clamp(glm::length(collision.impulse) * 0.001f, 0.f, MaxImpulseMagnitude);
  const float relVelMag = glm::length(collision.relativeVelocity);

  // Stays 1 against kinematic bodies and obstacles without a rigid body. For light ones the root
  // of the mass ratio is used: 15 kg against 1500 kg gives r = 0.01 and a factor of 0.1.
  float massFactor = 1.f;
  const engine::Rigidbody* self = RB.get();
  if (const engine::Rigidbody* other = collision.rigidbody.get(); other && !other->isKinematic() && self) {
    // A body of more than a tenth of this vehicle's mass counts fully.
    float r = std::clamp(other->mass() / self->mass(), 0.f, 1.f);
    if (r <= 0.1f) massFactor = std::sqrt(r);
  }

  const float m = fromStayCollistion ? std::max(relVelMag, impulseMag) : relVelMag;
  // The threshold shifts with DamageFactor: at 0.5, magnitudes up to 2 do nothing.
  if (m * DamageFactor <= 1.f) return;

  Vector3 a(0.f), b(0.f);
  // Here impulseMag exceeds a length and is therefore above 0, so the impulse can be normalised.
  if (fromStayCollistion && impulseMag > relVelMag) {
    a = engine::Vec3::ClampMagnitude(collision.impulse * 0.001f, MaxImpulseMagnitude);
    b = glm::normalize(collision.impulse);
  }
  const Vector3 center = CenterPoint();
  for (int i = 0; i < n; ++i) {
    const engine::ContactPoint& cp = collision.GetContact(i);
    Vector3 force, normal;
    if (!fromStayCollistion) {
      force = collision.relativeVelocity;
      normal = cp.normal;
    } else {
      if (relVelMag > impulseMag) {
        a = collision.relativeVelocity;
        b = cp.normal;
      }
      // Turned to point into the body.
      bool outward = glm::dot(a, cp.point - center) > 0.f;
      // Force and normal flip together, which keeps the sign of their dot product; SetDamage uses
      // it to judge how squarely the hit lands.
      force = outward ? -a : a;
      normal = outward ? -b : b;
    }
    SetDamage(DamageData{cp.point, force, normal, massFactor});
    if (EnableLogAndGizmo) {
      // The index moves on before the write and wraps around, so a new contact replaces the oldest
      // one.
      CurrentGizmoIndex = MathExtentions::Repeat(CurrentGizmoIndex + 1, 0, GizmoCount - 1);
      GizmosData[CurrentGizmoIndex] = GizmoData{cp.point, normal, force};
    }
  }
  if (EnableLogAndGizmo) {
    if (fromStayCollistion && relVelMag <= impulseMag) engine::Log::Info("impuls {}", impulseMag);
    else engine::Log::Info("relativeVelocity {}", relVelMag);
  }
  FinalizeDamage();
  LastHitTime = now;
  ++ProcessedCollisions;
}

// Applies one contact. Direction gives k, force gives power and the reach R. Vertex lists change
// and object damage is noted, both waiting for FinalizeDamage, while movable and detachable parts
// react at once.
void VehicleDamageController::SetDamage(const DamageData& data) {
  const Vector3 F = engine::Vec3::ClampMagnitude(data.DamageForce, MaxCollisionMagnitude);
  const float fLen = glm::length(F);
  // Written as a negated comparison so that a NaN length is turned away along with zero.
  if (!(fLen > 0.f)) return;
  const Vector3 dir = F / fLen;
  const float facing = std::clamp(glm::dot(dir, data.SurfaceNormal), 0.f, 1.f);
  Vector3 toCenter = CenterPoint() - data.DamagePoint;
  float toCenterLen = glm::length(toCenter);
  const Vector3 c = toCenterLen > 0.f ? toCenter / toCenterLen : Vector3(0.f);
  // Lies between 0 and 0.6 for a unit normal. A hit square on the surface and straight at the
  // centre gives 0.3·1·2 = 0.6, one at right angles to the centre direction 0.3, and one heading
  // directly away from the centre 0.
  const float k = 0.3f * facing * (glm::dot(dir, c) + 1.f);
  if (k <= 0.02f) return;  // a grazing contact does nothing

  const float power = fLen * DamageFactor * data.MassFactor;
  // With MaxDeformRadiusInMaxMag 0.5, MaxCollisionMagnitude 20 and both factors 1, a force of 10
  // reaches 0.25. A DamageFactor of 2 doubles that, so the authored radius is a scale and not a
  // cap.
  const float R = MaxDeformRadiusInMaxMag * power / MaxCollisionMagnitude;
  const float R2 = R * R;
  // No reach means nothing to damage, and the division below needs a positive R2. Listeners still
  // hear of the hit.
  if (!(R2 > 0.f)) {
    OnDamageAction.SafeInvoke(data);
    return;
  }
  // The curve is read by squared distance, which saves a square root per vertex: a point at half
  // the radius looks it up at 0.25, not 0.5.
  const float invR2 = 1.f / R2;
  // Converts force to displacement: DamageFactor 1, k 0.6 and a force of 20 give a step of 0.12
  // before curve, multiplier and noise.
  const float s = DamageFactor * k * 0.01f;
  const CurvePolynomial& weight = DistanceCurve();  // for the vertex loop; the few parts use the curve itself
  const engine::AnimationCurve& curve = DamageDistanceCurve;

  // Dent the meshes.
  for (DamageMeshData& r : DamageableMeshes) {
    const engine::Transform* node = r.MeshNode.get();
    engine::Mesh* mesh = r.WorkingMesh.get();
    if (!node || !mesh) continue;
    // Contact and force are brought into the mesh's frame once, so the vertices need no
    // transforming.
    const Vector3 p = node->InverseTransformPoint(data.DamagePoint);
    const engine::Bounds& bounds = mesh->bounds();
    const Vector3 half(R * 0.5f);
    if (glm::any(glm::greaterThan(p - half, bounds.max())) || glm::any(glm::lessThan(p + half, bounds.min()))) continue;
    const Vector3 f = node->InverseTransformDirection(F);
    const Vector3 step = f * s;
    if (r.MovedStamp.size() != r.Verts.size()) r.Prepare();  // Verts was replaced outside
    const Vector3 lo = r.RestBounds.min(), hi = r.RestBounds.max();
    const bool clamp = r.ClampToRestBounds;
    const float* noise = UseNoise ? r.NoiseFactors(NoiseSize) : nullptr;
    const size_t count = r.Verts.size();
    // Local, non-aliasing views: the loop stores floats and indices only, so nothing is reloaded.
    Vector3* __restrict verts = r.Verts.data();
    uint32_t* __restrict stamp = r.MovedStamp.data();
    const uint32_t round = r.Round;
    const float multiplier = DeformMultiplier;
    std::vector<uint32_t>& moved = r.Moved;
    // The curve's values held in registers for the loop (the vertex stores could otherwise alias them).
    const CurvePolynomial::Local weigh = weight.Hold();
    for (size_t run = 0; run < r.RunMin.size(); ++run) {
      // Runs whose box lies at R or further from p hold no vertex to move.
      const Vector3 out = glm::max(glm::max(r.RunMin[run] - p, p - r.RunMax[run]), Vector3(0.f));
      // The gap is 0 on axes where p lies within the box. Gaps of 3, 0 and 4 give 25, so the run
      // is skipped for any R up to 5.
      if (glm::dot(out, out) >= R2) continue;
      const size_t begin = run * DamageMeshData::RunLength, end = std::min(count, begin + DamageMeshData::RunLength);
      bool touched = false;
      Vector3 runLo(std::numeric_limits<float>::max()), runHi(-std::numeric_limits<float>::max());
      for (size_t i = begin; i < end; ++i) {
        Vector3 v = verts[i];
        // Measured from the vertex as already dented, so earlier contacts influence what later
        // ones reach.
        const Vector3 d = v - p;
        const float d2 = glm::dot(d, d);
        if (d2 < R2) {
          // The noise factor of a vertex is sampled where it lay undented (see DamageMeshData).
          const float w = multiplier * weigh(d2 * invR2) * (noise ? noise[i] : 1.f);
          v += step * w;
          if (clamp) v = glm::clamp(v, lo, hi);
          verts[i] = v;
          touched = true;
          // A vertex reached by several contacts in one round is listed once: the first sets its
          // stamp and the others find it equal.
          if (stamp[i] != round) {
            stamp[i] = round;
            moved.push_back(static_cast<uint32_t>(i));
          }
        }
        // Unmoved vertices count as well; a box around the moved ones alone would make later hits
        // skip the rest of the run.
        runLo = glm::min(runLo, v);  // the run's new box, on the way
        runHi = glm::max(runHi, v);
      }
      if (touched) {
        r.RunMin[run] = runLo;
        r.RunMax[run] = runHi;
        r.Damaged = true;
      }
    }
  }

  // Gather damage for the damageable objects.
  for (DamageableObjectData& d : DamageableObjects) {
    DamageableObject* o = d.DamageableObject.get();
    if (!o || o->IsDead()) continue;
    Vector3 center = o->transform().TransformPoint(o->LocalCenterPoint());
    float d2 = glm::dot(center - data.DamagePoint, center - data.DamagePoint);
    if (d2 < R2) d.TrySetMaxDamage(power * curve.Evaluate(d2 * invR2) * k);
  }

  // Push movable parts.
  for (const auto& ref : MoveObjects) {
    MoveableDO* mo = ref.get();
    if (!mo || mo->IsDead()) continue;
    Vector3 center = mo->transform().TransformPoint(mo->LocalCenterPoint());
    float d2 = glm::dot(center - data.DamagePoint, center - data.DamagePoint);
    if (d2 < R2) {
      Vector3 g = mo->transform().InverseTransformDirection(F);
      mo->MoveObject(g * s * curve.Evaluate(d2 * invR2) * DeformMultiplier);
    }
  }

  // Loosen detachable parts, once per check point in reach.
  for (const auto& ref : DetachableObjects) {
    DetachableObject* part = ref.get();
    // Parts already loose need no test here, since SetDamageForce ignores them.
    if (!part) continue;
    Vector3 p = part->transform().InverseTransformPoint(data.DamagePoint);
    for (const Vector3& q : part->DamageCheckPoints) {
      float d2 = glm::dot(q - p, q - p);
      // With UseLoseHealth set, a part with two check points in reach loses strength twice from
      // this one contact.
      if (d2 < R2) part->SetDamageForce(power * k * curve.Evaluate(d2 * invR2));
    }
  }

  // Listeners run before FinalizeDamage: parts may have moved or come loose, but the meshes are
  // not yet written and the gathered object damage is not yet applied.
  OnDamageAction.SafeInvoke(data);
}

void VehicleDamageController::FinalizeDamage() {
  for (DamageMeshData& r : DamageableMeshes) {
    if (!r.Damaged) continue;
    if (r.WorkingMesh) {
      // Written first, so that normals and bounds are brought up to date after the new positions
      // are in the mesh.
      r.WriteVertices();
      if (CalculateNormals) r.UpdateNormals();
      r.UpdateBounds();
    }
    if (engine::MeshCollider* mc = r.ColliderRef.get()) {
      // After the first dent the collider already holds this same mesh object with only its
      // vertices changed, so it is taken off and set again.
      mc->setSharedMesh(nullptr);
      mc->setSharedMesh(r.WorkingMesh);  // rebuilt from the dented vertices before the next step
    }
    r.EndUpload();
  }
  // Outside the mesh loop, because an object can be hit without any mesh being dented.
  for (DamageableObjectData& d : DamageableObjects) d.ApplyDamage();
}

// Copies tuning values only. The ignore lists, the debug switch and everything gathered in Start
// stay with each vehicle.
void VehicleDamageController::CopySettings(const VehicleDamageController& other) {
  DamageFactor = other.DamageFactor;
  MaxCollisionMagnitude = other.MaxCollisionMagnitude;
  MaxImpulseMagnitude = other.MaxImpulseMagnitude;
  MaxDeformRadiusInMaxMag = other.MaxDeformRadiusInMaxMag;
  DeformMultiplier = other.DeformMultiplier;
  MaxContactPoints = other.MaxContactPoints;
  MinTimeBetweenCollisions = other.MinTimeBetweenCollisions;
  DamageDistanceCurve = other.DamageDistanceCurve;  // curves are values here: a copy, not a shared object
  UseNoise = other.UseNoise;
  NoiseSize = other.NoiseSize;
  CalculateNormals = other.CalculateNormals;
}

void VehicleDamageController::LateUpdate() {
  if (!EnableLogAndGizmo) return;
  // The recorded contacts: a small red cross for the point, the force in yellow, the normal in blue.
  for (const GizmoData& g : GizmosData) {
    // Slots not yet written hold zeros; without this test each would draw a cross at the world
    // origin.
    if (g.Force == Vector3(0.f) && g.Normal == Vector3(0.f)) continue;
    for (const Vector3& axis : {engine::Vec3::right, engine::Vec3::up, engine::Vec3::forward})
      engine::DebugDraw::DrawLine(g.ContactPoint - axis * 0.1f, g.ContactPoint + axis * 0.1f, engine::Color(1, 0, 0, 1));
    engine::DebugDraw::DrawLine(g.ContactPoint, g.ContactPoint + g.Force, engine::Color(1, 0.92f, 0.016f, 1));
    engine::DebugDraw::DrawLine(g.ContactPoint, g.ContactPoint + g.Normal * 0.1f, engine::Color(0, 0, 1, 1));
  }
}

// Covers the dented positions themselves, in the order CollectMeshes stored them, so a change to
// that order also changes the hash.
void VehicleDamageController::HashState(engine::StateHasher& h) const {
  h.Add(LastHitTime);
  for (const DamageMeshData& r : DamageableMeshes)
    for (const Vector3& v : r.Verts) {
      h.Add(v.x);
      h.Add(v.y);
      h.Add(v.z);
    }
}

}  // namespace kit
