/*
 * Mirrors the scene's rigid bodies, colliders, joints and wheels in a Bullet world and answers
 * ray, sweep and overlap queries on it. Add, Remove and Changed calls mostly mark things dirty;
 * Refresh then rebuilds shapes, puts colliders into a body's compound or an object of their own,
 * and settles masses and vehicles. Step syncs the scene into Bullet, runs one step with the wheels
 * in its pre-tick, and writes poses back; breaks and contacts wait for Deliver. User pointers lead
 * from collision objects to PhysObject and from shapes to ColliderState. Bullet places a body by
 * its centre of mass, so comFrame converts to the object's pose.
 */
#include "engine/physics/detail/WorldImpl.h"

#include "engine/physics/detail/ExactRay.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include <algorithm>
#include <cmath>

#include "engine/assets/ProjectSettings.h"
#include "engine/core/Log.h"
#include "engine/core/StateHasher.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/physics/WheelCollider.h"
#include "engine/physics/detail/JointSet.h"
#include "engine/physics/detail/WheelVehicle.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"

namespace engine::detail {

namespace {

// Longest ray we hand to Bullet (m): single precision loses the hit point beyond that.
constexpr float kMaxRayLength = 1.0e5f;

// The pointer has to be stored as a PhysObject*, as AddBody and PlaceStandalone do, since a void*
// may only be cast back to the type it came from. An object without one, such as the probe of
// OverlapSphere, gives null.
PhysObject* Obj(const btCollisionObject* o) { return o ? static_cast<PhysObject*>(o->getUserPointer()) : nullptr; }

// The row is a bit mask: bit n says whether this layer collides with layer n. The clamp keeps a
// layer outside 0 to 31 from reading past the matrix.
uint32_t CollideRow(int layer) {
  return ProjectSettings::Get().collisionMatrix[static_cast<size_t>(std::clamp(layer, 0, 31))];
}

/// The body a physics object moves with (itself, the body a trigger rides with, or none).
const BodyState* BodyOf(const PhysObject* p) {
  if (p->kind == PhysObject::Kind::Body) return static_cast<const BodyState*>(p);
  return static_cast<const ColliderState*>(p)->owner;
}

// A collider without a body gives null here and so counts as not dynamic.
bool Dynamic(const BodyState* b) { return b && !b->rb->isKinematic(); }

/// Broad phase: layers, "a trigger needs a body on one side", "a collision needs a dynamic body",
/// nothing between a body and its own triggers.
class LayerFilter : public btOverlapFilterCallback {
 public:
  // Bullet asks this when two bounding boxes begin to overlap and keeps the answer for as long as
  // the pair lives. A change of layer, of detectCollisions or of kinematic state therefore needs
  // refreshBroadphaseProxy, or removing and adding the object, to be seen.
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    const PhysObject* a = Obj(static_cast<btCollisionObject*>(p0->m_clientObject));
    const PhysObject* b = Obj(static_cast<btCollisionObject*>(p1->m_clientObject));
    if (!a || !b || !a->detectCollisions || !b->detectCollisions) return false;
    // A body carries the union of its colliders' layers, so this test is coarse. With colliders on
    // layers 3 and 5 its bits are 8 + 32 = 40, and an object that collides with layer 5 alone
    // still passes; ChildShapesCollide then refuses the child on layer 3.
    if (!(a->collideMask & b->layerBits) || !(b->collideMask & a->layerBits)) return false;
    const BodyState* ba = BodyOf(a);
    const BodyState* bb = BodyOf(b);
    if (ba && ba == bb) return false;
    // A kinematic body is enough to set off a trigger, while a solid pair needs a dynamic body on
    // at least one side.
    if (a->kind == PhysObject::Kind::Trigger || b->kind == PhysObject::Kind::Trigger) return ba || bb;
    return Dynamic(ba) || Dynamic(bb);
  }
};

/// Narrow phase inside compounds: the layers of the two child colliders.
bool ChildShapesCollide(const btCollisionShape* s0, const btCollisionShape* s1) {
  // Shapes without a user pointer must pass: the sphere of OverlapSphere has none, and refusing it
  // would hide the colliders inside compounds from that query.
  const auto* a = static_cast<const ColliderState*>(s0->getUserPointer());
  const auto* b = static_cast<const ColliderState*>(s1->getUserPointer());
  if (!a || !b) return true;
  return ProjectSettings::Get().LayersCollide(a->layer, b->layer);
}

/// The collider behind a leaf shape of a contact (null when it cannot be told, e.g. a mesh triangle
/// on a body).
const ColliderState* LeafCollider(const btCollisionObjectWrapper* w) {
  // Inside a compound the wrapper holds the child shape, whose user pointer BuildShape has set.
  // Failing that, an object that is not a body stands for exactly one collider, so the object
  // itself gives the answer.
  if (const auto* cs = static_cast<const ColliderState*>(w->getCollisionShape()->getUserPointer())) return cs;
  const PhysObject* p = Obj(w->getCollisionObject());
  if (p && p->kind != PhysObject::Kind::Body) return static_cast<const ColliderState*>(p);
  return nullptr;
}

/// Friction and bounciness of a new contact from the two colliders' materials.
bool CombineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                      const btCollisionObjectWrapper* w1, int, int) {
  // Bullet calls this only for objects flagged CF_CUSTOM_MATERIAL_CALLBACK, which is why AddBody
  // and PlaceStandalone both set that flag. Combining per contact lets each collider of one body
  // keep its own material, which the single friction value of a Bullet body could not.
  static const PhysicMaterial kDefault;
  const ColliderState* c0 = LeafCollider(w0);
  const ColliderState* c1 = LeafCollider(w1);
  const PhysicMaterial& m0 = c0 ? c0->collider->material() : kDefault;
  const PhysicMaterial& m1 = c1 ? c1->collider->material() : kDefault;
  cp.m_combinedFriction = PhysicMaterial::Combine(m0.dynamicFriction, m1.dynamicFriction, m0.frictionCombine, m1.frictionCombine);
  cp.m_combinedRestitution = PhysicMaterial::Combine(m0.bounciness, m1.bounciness, m0.bounceCombine, m1.bounceCombine);
  return true;
}


/// Drag as authored (v ← v / (1 + drag·dt) per step) as Bullet's damping (v ← v·(1 − d)^dt).
float DragToDamping(float drag, float dt) {
  // Solving (1 − d)^dt = 1 / (1 + drag·dt) for d gives the line below. With drag 1 and dt 0.02,
  // keep is about 0.9804, its 50th power about 0.3715 and d about 0.628. The result depends on dt,
  // so it has to be worked out again when the step length changes.
  if (drag <= 0.f || dt <= 0.f) return 0.f;
  float keep = 1.f / (1.f + drag * dt);
  return std::clamp(1.f - std::pow(keep, 1.f / dt), 0.f, 1.f);
}

// ---- query callbacks --------------------------------------------------------------------------

bool QueryAccepts(const QueryFilter& f, const btCollisionObject* o) {
  // For a body layerBits is the union over its colliders, so passing here means only that some
  // collider may match. The callbacks test the mask again with the layer of the collider that was
  // hit.
  if (o == f.ignore) return false;
  const PhysObject* p = Obj(o);
  if (!p) return false;
  if (p->kind == PhysObject::Kind::Trigger && !f.hitTriggers) return false;
  if (f.solidOnly && !o->hasContactResponse()) return false;
  return (p->layerBits & f.mask) != 0;
}

// Bullet passes the number of a compound's child in the triangle field. The result is −1 where
// that field cannot mean a child, and ColliderStateOf then falls back to the body's first
// collider.
int ChildIndexOf(const btCollisionObject* o, const btCollisionWorld::LocalShapeInfo* info) {
  const PhysObject* p = Obj(o);
  if (!p || p->kind != PhysObject::Kind::Body || !info) return -1;
  return info->m_triangleIndex;
}

// The counterpart of ChildIndexOf: on a body the same field holds a child number, so a triangle
// index is reported only for colliders that stand alone.
int TriangleIndexOf(const btCollisionObject* o, const btCollisionWorld::LocalShapeInfo* info) {
  const PhysObject* p = Obj(o);
  if (!p || p->kind == PhysObject::Kind::Body || !info) return -1;
  return info->m_triangleIndex;
}

// One callback serves both ray queries. With all false it keeps the nearest hit in best; with all
// true it gathers every accepted hit in hits, in the order Bullet finds them.
class RayCallback : public btCollisionWorld::RayResultCallback {
 public:
  RayCallback(const QueryFilter& f, const btVector3& from, const btVector3& to, bool all)
      : filter_(f), from_(from), to_(to), all_(all) {
    m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;  // the default cast is off by millimetres
  }

  // This filter also does work: an object made of boxes is cast against on the spot, and false is
  // returned so that Bullet does not test it a second time. Bullet declares the method const,
  // hence the const_cast. The ray ends are kept as members because this call does not receive
  // them.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (!QueryAccepts(filter_, o)) return false;
    if (!IsMadeOfBoxes(o)) return true;
    // Boxes get the exact cast; Bullet's is skipped for them.
    CastAgainstBoxes(*const_cast<RayCallback*>(this), o, from_, to_);
    return false;
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    const ColliderState* cs = WorldImpl::ColliderStateOf(r.m_collisionObject, ChildIndexOf(r.m_collisionObject, r.m_localShapeInfo));
    // Returning the fraction unchanged tells Bullet to go on as if nothing had been hit, so a
    // collider on a masked layer does not shorten the ray for those behind it.
    if (!cs || !(filter_.mask & (1u << cs->layer))) return m_closestHitFraction;
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    Hit h;
    h.fraction = r.m_hitFraction;
    h.normal = n.safeNormalize();
    h.collider = cs->collider;
    h.triangle = TriangleIndexOf(r.m_collisionObject, r.m_localShapeInfo);
    if (all_) {
      // m_closestHitFraction stays at 1 in this mode, so the ray keeps its full length and farther
      // hits are still reported.
      hits.push_back(h);
      return m_closestHitFraction;
    }
    m_collisionObject = r.m_collisionObject;
    m_closestHitFraction = r.m_hitFraction;
    best = h;
    return r.m_hitFraction;
  }

  struct Hit {
    btScalar fraction = 1.f;
    btVector3 normal{0, 0, 0};
    Collider* collider = nullptr;
    int triangle = -1;
  };
  Hit best;
  std::vector<Hit> hits;

 private:
  QueryFilter filter_;
  btVector3 from_, to_;
  bool all_;
};

// Keeps the nearest accepted hit of a swept shape. Each accepted hit lowers m_closestHitFraction,
// and Bullet then reports only hits nearer than that.
class SweepCallback : public btCollisionWorld::ConvexResultCallback {
 public:
  explicit SweepCallback(const QueryFilter& f) : filter_(f) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return QueryAccepts(filter_, static_cast<btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    const btCollisionObject* o = r.m_hitCollisionObject;
    int child = -1;
    // As for rays, the child number of a compound arrives in the triangle field.
    if (const PhysObject* p = Obj(o); p && p->kind == PhysObject::Kind::Body && r.m_localShapeInfo)
      child = r.m_localShapeInfo->m_triangleIndex;
    const ColliderState* cs = WorldImpl::ColliderStateOf(o, child);
    if (!cs || !(filter_.mask & (1u << cs->layer))) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    normal = normalInWorldSpace ? r.m_hitNormalLocal : o->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    point = r.m_hitPointLocal;  // world space for sweeps, despite the name
    collider = cs->collider;
    return r.m_hitFraction;
  }
  btVector3 normal{0, 0, 0}, point{0, 0, 0};
  Collider* collider = nullptr;

 private:
  QueryFilter filter_;
};

// Collects the colliders that touch a probe object, each once however many contact points it
// yields.
class OverlapCallback : public btCollisionWorld::ContactResultCallback {
 public:
  OverlapCallback(const QueryFilter& f, const btCollisionObject* probe) : filter_(f), probe_(probe) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return QueryAccepts(filter_, static_cast<btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    // Bullet also reports points that are close but not yet touching; a positive distance is a
    // gap, so those do not count as overlap.
    if (cp.getDistance() > 0.f) return 0.f;
    // Bullet may hand over the pair in either order, so the side that is not the probe has to be
    // found for every point.
    bool probeIs0 = w0->getCollisionObject() == probe_;
    const btCollisionObject* other = probeIs0 ? w1->getCollisionObject() : w0->getCollisionObject();
    const ColliderState* cs = LeafCollider(probeIs0 ? w1 : w0);
    if (!cs) cs = WorldImpl::ColliderStateOf(other, probeIs0 ? index1 : index0);
    if (!cs || !(filter_.mask & (1u << cs->layer))) return 0.f;
    if (std::find(found.begin(), found.end(), cs->collider) == found.end()) found.push_back(cs->collider);
    return 0.f;
  }
  std::vector<Collider*> found;

 private:
  QueryFilter filter_;
  const btCollisionObject* probe_;
};

}  // namespace

// ---- construction -------------------------------------------------------------------------------

WorldImpl::WorldImpl() {
  // The parts are made in the order they need each other: the dispatcher takes the configuration,
  // the world takes all four, and the joint set takes the world.
  config_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
  joints_ = std::make_unique<JointSet>(*world_);
  filter_ = std::make_unique<LayerFilter>();
  // With this callback set, Bullet asks it instead of comparing group and mask bits, which is why
  // objects are added with −1 for both.
  world_->getPairCache()->setOverlapFilterCallback(filter_.get());
  world_->setGravity(ToBt(gravity));
  // The last argument asks for the call before the step instead of after it. The world keeps this
  // pointer as its user info, from which PreTick gets back to the object.
  world_->setInternalTickCallback(&WorldImpl::PreTick, this, true);
  // Bullet now refreshes the bounding boxes of active objects only. Code that moves an object by
  // hand must call updateSingleAabb itself, as TeleportBody and SyncTransforms do.
  world_->setForceUpdateAllAabbs(false);
  // Process-wide hooks; they only read the user pointers, so several worlds can share them.
  gContactAddedCallback = &CombineMaterials;
  gCompoundChildShapePairCallback = &ChildShapesCollide;
  gCompoundCompoundChildShapePairCallback = &ChildShapesCollide;
}

// Joints go first, while the bodies they connect still exist. Colliders go before bodies because
// DetachCollider works on the owner's compound and may put the body back into the world under
// another shape. The components can outlive this world, so their pointers into it are cleared.
WorldImpl::~WorldImpl() {
  joints_.reset();
  for (auto& cs : colliders_) {
    DetachCollider(*cs);
    cs->collider->state_ = nullptr;
  }
  for (auto& b : bodies_) {
    RemoveBodyFromWorld(*b);
    b->rb->state_ = nullptr;
  }
  for (WheelCollider* w : wheels_) {
    w->vehicle_ = nullptr;
    w->registered_ = false;
  }
}

void WorldImpl::SetGravity(const Vector3& g) {
  gravity = g;
  world_->setGravity(ToBt(g));
  for (auto& b : bodies_)
    if (b->inWorld) b->body->activate();
}

// ---- helpers ----------------------------------------------------------------------------------------

RelativePose WorldImpl::RelativeTo(const GameObject& obj, const GameObject* ancestor) {
  // Climbs from the object and folds in one parent at a time, leaving out the ancestor's own
  // transform; a null ancestor means up to the root. A child at (1, 0, 0) whose parent sits at (0,
  // 2, 0) with scale 2 ends at (2, 2, 0). Scale is multiplied per axis, so a skew from rotated,
  // unevenly scaled parents is not represented.
  RelativePose r;
  for (const GameObject* g = &obj; g && g != ancestor; g = g->parent()) {
    const Transform& t = g->transform();
    r.p = t.localPosition() + t.localRotation() * (t.localScale() * r.p);
    r.q = t.localRotation() * r.q;
    r.s = t.localScale() * r.s;
  }
  return r;
}

// The product of the scales up to the root, axis by axis and ignoring rotations between levels.
// The sign is dropped, so a mirrored object gets the size of the unmirrored one.
Vector3 WorldImpl::WorldScale(const GameObject& obj) {
  Vector3 s(1.f);
  for (const GameObject* g = &obj; g; g = g->parent()) s *= g->transform().localScale();
  return glm::abs(s);
}

// comFrame is the centre-of-mass frame seen from the object, and Bullet's pose is object times
// comFrame; its inverse takes the frame off again. TeleportBody and Step do the opposite.
btTransform WorldImpl::ObjectToWorld(const BodyState& b) { return b.body->getWorldTransform() * b.comFrame.inverse(); }

void WorldImpl::BodyPose(const BodyState& b, Vector3& p, Quaternion& q) const {
  btTransform t = ObjectToWorld(b);
  p = FromBt(t.getOrigin());
  q = Quat::Normalize(FromBt(t.getRotation()));
}

void WorldImpl::TeleportBody(BodyState& b, const Vector3& p, const Quaternion& q) {
  btTransform t = ToBt(p, q) * b.comFrame;
  b.body->setCenterOfMassTransform(t);
  // Bullet derives a kinematic body's velocity from the difference between its interpolation pose
  // and its pose. Setting both makes this a jump without speed. The velocity of a dynamic body is
  // left as it was.
  b.body->setInterpolationWorldTransform(t);
  if (b.inWorld) {
    world_->updateSingleAabb(b.body.get());
    b.body->activate();
  }
}

Collider* WorldImpl::ColliderOf(const btCollisionObject* object, int childIndex) {
  ColliderState* cs = ColliderStateOf(object, childIndex);
  return cs ? cs->collider : nullptr;
}

ColliderState* WorldImpl::ColliderStateOf(const btCollisionObject* object, int childIndex) {
  PhysObject* p = Obj(object);
  if (!p) return nullptr;
  if (p->kind != PhysObject::Kind::Body) return static_cast<ColliderState*>(p);
  auto* b = static_cast<BodyState*>(p);
  if (b->colliders.empty()) return nullptr;
  // Goes through the child shape's user pointer because the compound and b->colliders can differ
  // in order: on removal Bullet moves its last child into the gap, while std::erase shifts the
  // rest down. Without a usable index the first collider stands for the body.
  if (b->usesCompound() && childIndex >= 0 && childIndex < b->compound->getNumChildShapes())
    return static_cast<ColliderState*>(b->compound->getChildShape(childIndex)->getUserPointer());
  return b->colliders.front();
}

// The nearest registered Rigidbody wins, starting with the object itself. One without state_ is
// passed over, so its colliders go to a body further up or to none.
BodyState* WorldImpl::FindOwnerBody(const GameObject& obj) const {
  for (const GameObject* g = &obj; g; g = g->parent())
    for (const auto& c : g->components())
      if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->state_) return rb->state_;
  return nullptr;
}

int WorldImpl::jointCount() const { return joints_->count(); }
void WorldImpl::AddJoint(Joint& j) { joints_->Add(j); }
void WorldImpl::RemoveJoint(Joint& j) { joints_->Remove(j); }

// ---- bodies -------------------------------------------------------------------------------------------

void WorldImpl::AddBody(Rigidbody& rb) {
  if (rb.state_) return;
  auto owned = std::make_unique<BodyState>();
  BodyState& b = *owned;
  b.kind = PhysObject::Kind::Body;
  b.id = nextId_++;
  b.rb = &rb;
  b.compound = std::make_unique<btCompoundShape>(true, 0);
  // Mass is kept above zero because Bullet takes a mass of 0 to mean a body that cannot move.
  btRigidBody::btRigidBodyConstructionInfo info(std::max(rb.mass_, 1e-6f), nullptr, &emptyShape_, btVector3(1, 1, 1));
  b.body = std::make_unique<btRigidBody>(info);
  b.body->setUserPointer(static_cast<PhysObject*>(&b));
  b.body->setCollisionFlags(b.body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
  // Rest sooner than Bullet's default (0.8 m/s, 1 rad/s would put a slowly rolling car to sleep).
  b.body->setSleepingThresholds(0.1f, 0.1f);
  b.scale = WorldScale(rb.gameObject());
  const Transform& t = rb.transform();
  btTransform pose = ToBt(t.position(), t.rotation());
  b.body->setCenterOfMassTransform(pose);
  b.body->setLinearVelocity(ToBt(rb.velocity_));
  b.body->setAngularVelocity(ToBt(rb.angularVelocity_));
  rb.state_ = &b;
  bodies_.push_back(std::move(owned));
  // Settings go in before the body enters the world, since Bullet sorts bodies into static and
  // moving ones when they are added.
  ApplyBodySettings(b);
  AddBodyToWorld(b);
  // Colliders below this object may until now have stood alone or belonged to a body higher up.
  // Marking them lets the next Refresh hand them over, which needs rb.state_ to be set already.
  MarkSubtreeDirty(rb.gameObject(), &rb);
  writeOrderDirty_ = true;
  wheelsDirty_ = true;
}

void WorldImpl::RemoveBody(Rigidbody& rb) {
  BodyState* b = rb.state_;
  if (!b) return;
  // Saved on the component so that a later AddBody starts with the same motion.
  rb.velocity_ = FromBt(b->body->getLinearVelocity());
  rb.angularVelocity_ = FromBt(b->body->getAngularVelocity());
  joints_->BodyLeaving(b);
  // Works on a copy because DetachCollider erases from the list being walked. Marking each
  // collider dirty lets the next Refresh place it anew, alone or on a body further up.
  for (ColliderState* cs : std::vector<ColliderState*>(b->colliders)) {
    DetachCollider(*cs);
    MarkColliderDirty(*cs);
  }
  for (ColliderState* cs : std::vector<ColliderState*>(b->triggers)) {
    DetachCollider(*cs);
    MarkColliderDirty(*cs);
  }
  // The vehicle itself stays until ResolveWheels drops it, so it must lose its pointer to the body
  // that is about to be destroyed.
  if (b->vehicle) b->vehicle->Detach();
  b->vehicle = nullptr;
  RemoveBodyFromWorld(*b);
  rb.state_ = nullptr;
  std::erase_if(bodies_, [b](const std::unique_ptr<BodyState>& p) { return p.get() == b; });
  writeOrderDirty_ = true;
  wheelsDirty_ = true;
}

void WorldImpl::AddBodyToWorld(BodyState& b) {
  if (b.inWorld) return;
  // Bullet needs a shape on every body, so one without colliders gets the empty shape. It then has
  // no layer bits either, and LayerFilter refuses all its pairs.
  if (!b.activeShape) b.activeShape = &emptyShape_;
  b.body->setCollisionShape(b.activeShape);
  world_->addRigidBody(b.body.get(), -1, -1);
  b.inWorld = true;
  if (!b.rb->useGravity_) b.body->setGravity(btVector3(0, 0, 0));
}

void WorldImpl::RemoveBodyFromWorld(BodyState& b) {
  if (!b.inWorld) return;
  world_->removeRigidBody(b.body.get());
  b.inWorld = false;
}

// Brings the body's layer masks and its active shape in line with its colliders. Call it after the
// compound and b.colliders have both been changed, as it reads the two together.
void WorldImpl::UpdateBodyShape(BodyState& b) {
  uint32_t bits = 0, mask = 0;
  for (ColliderState* cs : b.colliders) {
    bits |= 1u << cs->layer;
    mask |= CollideRow(cs->layer);
  }
  bool filterChanged = bits != b.layerBits || mask != b.collideMask;
  b.layerBits = bits;
  b.collideMask = mask;
  btCollisionShape* want = &emptyShape_;
  if (b.colliders.size() == 1 && b.compound->getNumChildShapes() == 1) {
    const btTransform& t = b.compound->getChildTransform(0);
    // A lone collider that sits on the centre-of-mass frame is used directly, without the compound
    // around it. The limits are 1e-5 m for the offset and about 0.003 rad for the turn; abs is
    // needed because q and −q are the same rotation.
    bool onFrame = t.getOrigin().length2() < 1e-10f && std::abs(t.getRotation().getW()) > 1.f - 1e-6f;
    want = onFrame ? b.compound->getChildShape(0) : static_cast<btCollisionShape*>(b.compound.get());
  } else if (!b.colliders.empty()) {
    want = b.compound.get();
  }
  if (want != b.activeShape) {
    bool was = b.inWorld;
    // The shape is swapped outside the world, so that Bullet drops the pairs and contacts made
    // with the old one and builds new ones.
    RemoveBodyFromWorld(b);
    b.activeShape = want;
    if (was) AddBodyToWorld(b);
  } else if (filterChanged && b.inWorld) {
    // Bullet keeps pairs it has already accepted; a new proxy makes LayerFilter decide again with
    // the new masks.
    world_->refreshBroadphaseProxy(b.body.get());
  }
  if (b.inWorld) world_->updateSingleAabb(b.body.get());
}

void WorldImpl::RefreshBodyFilter(BodyState& b) {
  for (ColliderState* t : b.triggers)
    if (t->object && t->object->getBroadphaseHandle()) world_->refreshBroadphaseProxy(t->object.get());
}

void WorldImpl::BodySettingsChanged(Rigidbody& rb) {
  if (BodyState* b = rb.state_) ApplyBodySettings(*b);
}

void WorldImpl::BodyMassChanged(Rigidbody& rb) {
  if (BodyState* b = rb.state_) b->massDirty = true;
}

// Pushes the component's settings to Bullet as a whole; it can be called at any time and as often
// as needed. It relies on inertiaPerKg, which RecomputeMass provides, and on lastDt for the
// damping.
void WorldImpl::ApplyBodySettings(BodyState& b) {
  Rigidbody& rb = *b.rb;
  btRigidBody& body = *b.body;
  bool kinematic = rb.isKinematic_;
  bool kinChanged = body.isKinematicObject() != kinematic;
  bool was = b.inWorld;
  // Bullet keeps moving bodies in a list of their own, filled when a body is added, so a switch to
  // or from kinematic has to happen outside the world.
  if (kinChanged && was) RemoveBodyFromWorld(b);
  int flags = body.getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT);
  if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  body.setCollisionFlags(flags);
  if (kinematic) {
    body.setMassProps(0.f, btVector3(0, 0, 0));
    body.forceActivationState(DISABLE_DEACTIVATION);
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
  } else {
    float mass = std::max(rb.mass_, 1e-6f);
    // An inertia set by the user is taken as it is. Otherwise the per-kilogram value is scaled, so
    // a change of mass keeps the shape's proportions: 1/6 per kg at 12 kg gives 2.
    Vector3 inertia = rb.inertiaSet_ ? rb.inertia_ : b.inertiaPerKg * mass;
    body.setMassProps(mass, ToBt(glm::max(inertia, Vector3(1e-9f))));
    body.updateInertiaTensor();
    // Undoes the state a kinematic body was given, or the body could never fall asleep after
    // becoming dynamic.
    if (body.getActivationState() == DISABLE_DEACTIVATION) body.forceActivationState(ACTIVE_TAG);
  }
  if (rb.useGravity_) {
    body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(ToBt(gravity));
  } else {
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(btVector3(0, 0, 0));
  }
  RigidbodyConstraints c = rb.constraints_;
  // A factor of 0 cancels forces and impulses along that axis. The axes are those of the world,
  // not of the body.
  body.setLinearFactor(btVector3(HasFlag(c, RigidbodyConstraints::FreezePositionX) ? 0.f : 1.f,
                                 HasFlag(c, RigidbodyConstraints::FreezePositionY) ? 0.f : 1.f,
                                 HasFlag(c, RigidbodyConstraints::FreezePositionZ) ? 0.f : 1.f));
  body.setAngularFactor(btVector3(HasFlag(c, RigidbodyConstraints::FreezeRotationX) ? 0.f : 1.f,
                                  HasFlag(c, RigidbodyConstraints::FreezeRotationY) ? 0.f : 1.f,
                                  HasFlag(c, RigidbodyConstraints::FreezeRotationZ) ? 0.f : 1.f));
  body.setDamping(DragToDamping(rb.drag_, lastDt), DragToDamping(rb.angularDrag_, lastDt));
  // Remembered so that Step can tell when the damping was worked out for another step length.
  b.appliedDt = lastDt;
  bool detectChanged = b.detectCollisions != rb.detectCollisions_;
  b.detectCollisions = rb.detectCollisions_;
  if (kinChanged && was) {
    AddBodyToWorld(b);
  } else if ((detectChanged || kinChanged) && b.inWorld) {
    world_->refreshBroadphaseProxy(b.body.get());
  }
  if (detectChanged) RefreshBodyFilter(b);
  if (!kinematic && b.inWorld) body.activate();
  wheelsDirty_ = wheelsDirty_ || kinChanged;
}

// Derives the centre of mass, principal axes and inertia from the collider volumes, then
// re-expresses the body and its child shapes in the new frame. The object's pose in the world
// stays the same.
void WorldImpl::RecomputeMass(BodyState& b) {
  b.massDirty = false;
  btCompoundShape& cmp = *b.compound;
  int n = cmp.getNumChildShapes();
  Vector3 autoCom(0.f);
  Quaternion rot(1.f, 0.f, 0.f, 0.f);
  Vector3 perKg(1.f / 6.f);  // a unit cube of 1 kg: what a body without colliders gets
  if (n > 0) {
    std::vector<btScalar> masses(static_cast<size_t>(n));
    float total = 0.f;
    for (int i = 0; i < n; ++i) {
      auto* cs = static_cast<ColliderState*>(cmp.getChildShape(i)->getUserPointer());
      // First pass: the children are placed relative to the object, because Bullet works out the
      // centre and axes from the child transforms as they stand.
      cmp.updateChildTransform(i, ToBt(cs->relPos, cs->relRot) * cs->shape.offset, false);
      masses[static_cast<size_t>(i)] = std::max(cs->shape.volume, 0.f);
      total += masses[static_cast<size_t>(i)];
    }
    // The shares add up to 1, which makes the resulting inertia a value per kilogram. Volumes of 1
    // and 3 give 0.25 and 0.75; if there is no volume at all, the children share equally.
    for (auto& m : masses) m = total > 1e-12f ? m / total : 1.f / static_cast<float>(n);
    btTransform principal;
    btVector3 inertia;
    cmp.calculatePrincipalAxisTransform(masses.data(), principal, inertia);
    autoCom = FromBt(principal.getOrigin());
    rot = Quat::Normalize(FromBt(principal.getRotation()));
    float largest = std::max({inertia.x(), inertia.y(), inertia.z(), 1e-9f});
    // No axis gets less than a thousandth of the largest inertia, so a thin rod or plate keeps a
    // finite inverse inertia about each axis.
    perKg = glm::max(FromBt(inertia), Vector3(largest * 1e-3f));
  }
  b.autoCom = autoCom;
  b.inertiaRot = rot;
  b.inertiaPerKg = perKg;
  // A centre of mass set by the user replaces the computed one only as the origin of the frame;
  // axes and inertia still come from the shapes.
  Vector3 com = b.rb->comSet_ ? b.rb->com_ : autoCom;
  btTransform newFrame(ToBt(rot), ToBt(com));
  // Has to be read before comFrame is replaced: the old frame is still the one that leads from
  // Bullet's pose to the object's.
  btTransform objWorld = ObjectToWorld(b);
  btVector3 oldCom = b.body->getCenterOfMassPosition();
  b.comFrame = newFrame;
  ++b.comVersion;
  btTransform t = objWorld * newFrame;
  b.body->setCenterOfMassTransform(t);
  b.body->setInterpolationWorldTransform(t);
  // The velocity is that of the centre of mass: moving the centre changes it by ω × Δ.
  btVector3 v = b.body->getLinearVelocity() + b.body->getAngularVelocity().cross(t.getOrigin() - oldCom);
  b.body->setLinearVelocity(v);
  btTransform inv = newFrame.inverse();
  // Second pass: the children move to the new centre-of-mass frame. The false argument puts off
  // the bounding box, which is worked out once after the loop.
  for (int i = 0; i < n; ++i) {
    auto* cs = static_cast<ColliderState*>(cmp.getChildShape(i)->getUserPointer());
    cmp.updateChildTransform(i, inv * ToBt(cs->relPos, cs->relRot) * cs->shape.offset, false);
  }
  cmp.recalculateLocalAabb();
  ApplyBodySettings(b);
  // Comes after the second pass, as the choice between the bare shape and the compound depends on
  // where the child now sits in the frame.
  UpdateBodyShape(b);
  ++b.rb->massVersion_;
  if (b.vehicle) b.vehicle->sprungDirty = true;
}

// ---- colliders ------------------------------------------------------------------------------------

void WorldImpl::AddCollider(Collider& c) {
  if (c.state_) return;
  auto owned = std::make_unique<ColliderState>();
  ColliderState& cs = *owned;
  cs.id = nextId_++;
  cs.collider = &c;
  cs.watchesTerrain = dynamic_cast<TerrainCollider*>(&c) != nullptr;
  if (cs.watchesTerrain) terrains_.push_back(&cs);
  c.state_ = &cs;
  colliders_.push_back(std::move(owned));
  MarkColliderDirty(cs);
}

void WorldImpl::RemoveCollider(Collider& c) {
  ColliderState* cs = c.state_;
  if (!cs) return;
  DetachCollider(*cs);
  // The list holds plain pointers, so the entry has to go before the state is destroyed, or the
  // next Refresh would follow it.
  std::erase(dirtyColliders_, cs);
  std::erase(terrains_, cs);
  c.state_ = nullptr;
  std::erase_if(colliders_, [cs](const std::unique_ptr<ColliderState>& p) { return p.get() == cs; });
}

void WorldImpl::ColliderShapeChanged(Collider& c) {
  if (ColliderState* cs = c.state_) {
    cs->shapeDirty = true;
    MarkColliderDirty(*cs);
  }
}

void WorldImpl::ColliderFlagsChanged(Collider& c) {
  if (ColliderState* cs = c.state_) {
    cs->shapeDirty = true;  // a trigger and a solid collider live in different places
    MarkColliderDirty(*cs);
  }
}

// The flag keeps a collider from being listed twice and is cleared by ResolveCollider.
void WorldImpl::MarkColliderDirty(ColliderState& cs) {
  if (cs.dirty) return;
  cs.dirty = true;
  dirtyColliders_.push_back(&cs);
}

void WorldImpl::MarkSubtreeDirty(GameObject& root, const Rigidbody* self) {
  root.Visit([&](GameObject& g) {
    for (const auto& comp : g.components()) {
      // Returning false stops the walk below an object that has a registered body of its own. The
      // root is never skipped, and self is the body the walk is done for.
      if (auto* other = dynamic_cast<Rigidbody*>(comp.get()); other && other != self && other->state_ && &g != &root)
        return false;  // that subtree belongs to its own body
    }
    for (const auto& comp : g.components()) {
      if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->state_) MarkColliderDirty(*c->state_);
      if (dynamic_cast<WheelCollider*>(comp.get())) wheelsDirty_ = true;
    }
    return true;
  });
}

// Takes a collider out of its body's compound or trigger list and out of the world. The built
// shape is kept, so ResolveCollider can place it again without rebuilding. Calling it on a
// collider that is nowhere does nothing harmful, as both branches test first.
void WorldImpl::DetachCollider(ColliderState& cs) {
  if (cs.owner) {
    BodyState& b = *cs.owner;
    if (cs.inCompound) {
      // The child leaves the compound and the list before UpdateBodyShape runs, since that call
      // picks the active shape from what is left.
      b.compound->removeChildShape(cs.shape.shape.get());
      std::erase(b.colliders, &cs);
      b.massDirty = true;
      UpdateBodyShape(b);  // never leaves the body on the shape being taken away
    } else {
      std::erase(b.triggers, &cs);
    }
  }
  if (cs.object && cs.object->getBroadphaseHandle()) world_->removeCollisionObject(cs.object.get());
  cs.owner = nullptr;
  cs.inCompound = false;
}

// The collider must be detached first: Reset gives up a shape that a compound or the world could
// still be using. On failure hasShape stays false, the collider is left out of the world, and the
// next ResolveCollider tries again.
bool WorldImpl::BuildShape(ColliderState& cs, BodyState* owner) {
  cs.shape.Reset();
  cs.hasShape = false;
  const GameObject& go = cs.collider->gameObject();
  Vector3 scale = WorldScale(go);
  // Anything with a body above it, a trigger included, is asked for a convex shape; so gaining or
  // losing a body calls for a rebuild.
  bool convexOnly = owner != nullptr;
  bool ok = cs.collider->BuildShape(cs.shape, scale, convexOnly);
  cs.builtScale = scale;
  cs.builtConvexOnly = convexOnly;
  cs.shapeDirty = false;
  if (!ok || !cs.shape.shape) {
    cs.shape.Reset();
    return false;
  }
  // The way back from a contact or a compound child to its collider, used by LeafCollider,
  // ColliderStateOf and RecomputeMass.
  cs.shape.shape->setUserPointer(&cs);
  cs.hasShape = true;
  return true;
}

void WorldImpl::ResolveCollider(ColliderState& cs) {
  cs.dirty = false;
  Collider& c = *cs.collider;
  const GameObject& go = c.gameObject();
  BodyState* owner = FindOwnerBody(go);
  bool trigger = c.isTrigger();
  int layer = go.layer();
  bool wantCompound = owner && !trigger;
  // Refresh marks all colliders after any change of structure, so most calls should find nothing
  // to do. Leaving early here keeps the object in the world with its pairs and contacts.
  bool placementOk = cs.hasShape && !cs.shapeDirty && cs.builtConvexOnly == (owner != nullptr) &&
                     cs.builtScale == WorldScale(go) && cs.layer == layer &&
                     (wantCompound ? (cs.inCompound && cs.owner == owner)
                                   : (!cs.inCompound && cs.owner == (trigger ? owner : nullptr) && cs.object &&
                                      cs.object->getBroadphaseHandle() &&
                                      (cs.kind == PhysObject::Kind::Trigger) == trigger));
  if (placementOk) return;
  DetachCollider(cs);
  cs.layer = layer;
  cs.layerBits = 1u << layer;
  cs.collideMask = CollideRow(layer);
  if (cs.shapeDirty || !cs.hasShape || cs.builtConvexOnly != (owner != nullptr) || cs.builtScale != WorldScale(go))
    BuildShape(cs, owner);
  if (!cs.hasShape) return;
  if (wantCompound) {
    BodyState& b = *owner;
    RelativePose rp = RelativeTo(go, &b.rb->gameObject());
    // RelativeTo leaves out the body object's own scale. Bullet bodies have none, so it is
    // multiplied into the offset here: a child at x = 1 under a body scaled by 2 sits at x = 2.
    cs.relPos = rp.p * b.scale;
    cs.relRot = rp.q;
    cs.relScale = rp.s * b.scale;
    // Placed with the comFrame of now; RecomputeMass moves it once more when the new centre of
    // mass is known.
    b.compound->addChildShape(b.comFrame.inverse() * ToBt(cs.relPos, cs.relRot) * cs.shape.offset, cs.shape.shape.get());
    b.colliders.push_back(&cs);
    cs.owner = &b;
    cs.inCompound = true;
    cs.kind = PhysObject::Kind::Static;  // not an object of its own; the body's is used
    b.massDirty = true;
    UpdateBodyShape(b);
  } else {
    PlaceStandalone(cs, trigger ? owner : nullptr);
  }
}

// Gives the collider a collision object of its own. rideWith is the body a trigger belongs to; the
// object is not attached to it, but SyncTransforms moves it along and LayerFilter uses it to keep
// the two apart.
void WorldImpl::PlaceStandalone(ColliderState& cs, BodyState* rideWith) {
  Collider& c = *cs.collider;
  bool trigger = c.isTrigger();
  if (!cs.object) cs.object = std::make_unique<btCollisionObject>();
  btCollisionObject& o = *cs.object;
  o.setCollisionShape(cs.shape.shape.get());
  o.setUserPointer(static_cast<PhysObject*>(&cs));
  cs.kind = trigger ? PhysObject::Kind::Trigger : PhysObject::Kind::Static;
  int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  if (trigger) flags |= btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE;
  else flags |= btCollisionObject::CF_STATIC_OBJECT;
  o.setCollisionFlags(flags);
  // A trigger is never put to sleep, so that its pairs are still processed when the body inside it
  // rests; Bullet skips a pair in which both sides are inactive.
  o.forceActivationState(trigger ? DISABLE_DEACTIVATION : ACTIVE_TAG);
  o.setFriction(c.material().dynamicFriction);
  o.setRestitution(c.material().bounciness);
  const Transform& t = c.transform();
  o.setWorldTransform(ToBt(t.position(), t.rotation()) * cs.shape.offset);
  o.setInterpolationWorldTransform(o.getWorldTransform());
  cs.owner = rideWith;
  if (rideWith) rideWith->triggers.push_back(&cs);
  world_->addCollisionObject(&o, -1, -1);
}

// ---- structure ------------------------------------------------------------------------------------

void WorldImpl::Refresh() {
  if (GameObject::structureVersion() != seenStructure_) {
    seenStructure_ = GameObject::structureVersion();
    for (auto& cs : colliders_) MarkColliderDirty(*cs);
    wheelsDirty_ = true;
    writeOrderDirty_ = true;
  }
  for (ColliderState* cs : terrains_) static_cast<TerrainCollider*>(cs->collider)->CheckDataVersion();
  // Resolving may mark further colliders, so batches are taken until none is left. The dirty test
  // passes over entries that have been resolved in the meantime.
  while (!dirtyColliders_.empty()) {
    std::vector<ColliderState*> batch = std::move(dirtyColliders_);
    dirtyColliders_.clear();
    for (ColliderState* cs : batch)
      if (cs->dirty) ResolveCollider(*cs);
  }
  for (auto& b : bodies_)
    if (b->massDirty) RecomputeMass(*b);
  ResolveWheels();
}

// Finds colliders on child objects that moved or were scaled relative to their body. A move only
// marks the mass dirty, and RecomputeMass then puts the child shape in its new place; a change of
// scale needs a new shape.
void WorldImpl::CheckChildPoses(BodyState& b) {
  const GameObject& bodyObj = b.rb->gameObject();
  Vector3 scale = WorldScale(bodyObj);
  bool scaleChanged = scale != b.scale;
  // Stored before the loop, because ResolveCollider reads b.scale to place the collider.
  b.scale = scale;
  // A copy: re-resolving a collider may take it out of the body's list. Kept in a member, so a step
  // does not allocate.
  childScratch_.assign(b.colliders.begin(), b.colliders.end());
  for (ColliderState* cs : childScratch_) {
    const GameObject& go = cs->collider->gameObject();
    // A collider on the body's own object always has the identity as relative pose, so only a
    // change of scale can concern it.
    if (&go == &bodyObj && !scaleChanged) continue;
    RelativePose rp = RelativeTo(go, &bodyObj);
    Vector3 relPos = rp.p * scale;
    Vector3 relScale = rp.s * scale;
    if (glm::abs(relScale) != cs->builtScale) {
      cs->shapeDirty = true;
      ResolveCollider(*cs);
      continue;
    }
    if (relPos != cs->relPos || rp.q != cs->relRot) {
      cs->relPos = relPos;
      cs->relRot = rp.q;
      cs->relScale = relScale;
      b.massDirty = true;
    }
  }
}

// Carries the scene's state into Bullet before a step or a query. Bodies come first, then
// colliders that stand alone, and masses last, since CheckChildPoses may have marked some dirty.
void WorldImpl::SyncTransforms() {
  Refresh();
  for (auto& bp : bodies_) {
    BodyState& b = *bp;
    if (!b.inWorld) continue;
    Transform& t = b.rb->transform();
    if (t.hasChanged) {
      TeleportBody(b, t.position(), t.rotation());
      t.hasChanged = false;
    }
    // Dynamic bodies jump to a requested pose here. Requests on kinematic bodies are left for
    // Step, where the same move has to give them a velocity.
    if (!b.rb->isKinematic_ && (b.movePositionSet || b.moveRotationSet)) {
      Vector3 p;
      Quaternion q;
      BodyPose(b, p, q);
      TeleportBody(b, b.movePositionSet ? b.movePosition : p, b.moveRotationSet ? b.moveRotation : q);
      b.movePositionSet = b.moveRotationSet = false;
    }
    CheckChildPoses(b);
  }
  for (auto& cp : colliders_) {
    ColliderState& cs = *cp;
    if (cs.inCompound || !cs.object || !cs.object->getBroadphaseHandle()) continue;
    Transform& t = cs.collider->transform();
    bool trigger = cs.kind == PhysObject::Kind::Trigger;
    // Triggers are placed anew on every call, changed or not, so they follow a moving parent. A
    // static collider is touched only when its transform has changed.
    if (!trigger && !t.hasChanged) continue;
    if (WorldScale(cs.collider->gameObject()) != cs.builtScale) {
      cs.shapeDirty = true;
      ResolveCollider(cs);
    } else {
      cs.object->setWorldTransform(ToBt(t.position(), t.rotation()) * cs.shape.offset);
      world_->updateSingleAabb(cs.object.get());
    }
    if (!trigger) t.hasChanged = false;
  }
  for (auto& b : bodies_)
    if (b->massDirty) RecomputeMass(*b);
}

// Sorts bodies so that parents come before their descendants. WriteBack sets world poses, and
// setting a parent after its child would carry the child away from the pose just written. The
// stable sort keeps the order of bodies_ within one depth.
void WorldImpl::RebuildWriteOrder() {
  writeOrderDirty_ = false;
  writeOrder_.clear();
  for (auto& b : bodies_) {
    int depth = 0;
    for (const GameObject* g = b->rb->gameObject().parent(); g; g = g->parent()) ++depth;
    b->depth = depth;
    writeOrder_.push_back(b.get());
  }
  std::stable_sort(writeOrder_.begin(), writeOrder_.end(),
                   [](const BodyState* a, const BodyState* b) { return a->depth < b->depth; });
}

// ---- wheels -----------------------------------------------------------------------------------------

void WorldImpl::AddWheel(WheelCollider& w) {
  if (w.registered_) return;
  w.registered_ = true;
  wheels_.push_back(&w);
  wheelsDirty_ = true;
}

void WorldImpl::RemoveWheel(WheelCollider& w) {
  if (!w.registered_) return;
  w.registered_ = false;
  std::erase(wheels_, &w);
  // The vehicle holds plain pointers, so the wheel is taken out at once instead of at the next
  // ResolveWheels.
  if (w.vehicle_) std::erase(w.vehicle_->wheels, &w);
  w.vehicle_ = nullptr;
  wheelsDirty_ = true;
}

void WorldImpl::WheelChanged(WheelCollider&) { wheelsDirty_ = true; }

// Deals all wheels out again to the vehicles of their bodies. A vehicle whose body is still there
// is reused, and wheels keep the order in which they were registered.
void WorldImpl::ResolveWheels() {
  if (!wheelsDirty_) return;
  wheelsDirty_ = false;
  for (auto& v : vehicles_) v->wheels.clear();
  for (WheelCollider* w : wheels_) {
    BodyState* b = FindOwnerBody(w->gameObject());
    if (!b) {
      w->vehicle_ = nullptr;
      w->grounded_ = false;
      continue;
    }
    if (!b->vehicle) {
      vehicles_.push_back(std::make_unique<WheelVehicle>(*this, *b));
      // Vehicles are held by unique_ptr, so this address stays valid when the vector grows.
      b->vehicle = vehicles_.back().get();
    }
    b->vehicle->wheels.push_back(w);
    w->vehicle_ = b->vehicle;
  }
  std::erase_if(vehicles_, [](const std::unique_ptr<WheelVehicle>& v) {
    // A vehicle without wheels is dropped, and its body must forget it first. One with a null body
    // was detached by RemoveBody and just goes.
    if (v->body() && v->wheels.empty()) v->body()->vehicle = nullptr;
    return !v->body() || v->wheels.empty();
  });
  for (auto& v : vehicles_) v->sprungDirty = true;
}

// ---- the step ---------------------------------------------------------------------------------------

void WorldImpl::PreTick(btDynamicsWorld* world, btScalar dt) {
  static_cast<WorldImpl*>(world->getWorldUserInfo())->OnPreTick(dt);
}

void WorldImpl::OnPreTick(float dt) {
  for (auto& v : vehicles_)
    if (v->body() && v->body()->inWorld) v->Run(dt);
  for (auto& b : bodies_) {
    // Taken after the wheels have run and before Bullet solves contacts and joints, so the wheels'
    // changes are included and those of collisions are not.
    b->preStepVelocity = FromBt(b->body->getLinearVelocity());
    b->preStepAngular = FromBt(b->body->getAngularVelocity());
  }
}

void WorldImpl::Step(float dt) {
  if (dt <= 0.f) return;
  // Set before SyncTransforms, which can reach ApplyBodySettings through RecomputeMass and work
  // out damping from it.
  lastDt = dt;
  SyncTransforms();
  for (auto& b : bodies_)
    if (b->appliedDt != dt) ApplyBodySettings(*b);
  joints_->Sync(dt);
  for (auto& b : bodies_) {
    b->kinematicMoved = false;
    if (!b->inWorld || !b->rb->isKinematic_ || !(b->movePositionSet || b->moveRotationSet)) continue;
    Vector3 p;
    Quaternion q;
    BodyPose(*b, p, q);
    if (b->movePositionSet) p = b->movePosition;
    if (b->moveRotationSet) q = b->moveRotation;
    b->body->setWorldTransform(ToBt(p, q) * b->comFrame);  // the interpolation pose stays: Bullet derives the velocity
    b->movePositionSet = b->moveRotationSet = false;
    b->kinematicMoved = true;
  }
  joints_->ClearFeedback();
  stepping_ = true;
  // Zero sub-steps makes Bullet run one step of exactly dt, with no time carried over and no
  // interpolation. While stepping_ is set, a query made from the pre-tick, such as a wheel's ray,
  // does not sync transforms in the middle of the step.
  world_->stepSimulation(dt, 0, dt);
  stepping_ = false;
  joints_->CheckBreaks();
  contacts_.Collect(*dispatcher_);
  WriteBack();
  // The boxes used by the step date from before the bodies were moved; refreshing them lets
  // queries find bodies at their new poses.
  world_->updateAabbs();
}

void WorldImpl::WriteBack() {
  if (writeOrderDirty_) RebuildWriteOrder();
  std::vector<Transform*>& written = written_;
  written.clear();
  for (BodyState* b : writeOrder_) {
    if (!b->inWorld) continue;
    Transform& t = b->rb->transform();
    if (b->rb->isKinematic_) {
      if (b->kinematicMoved) {
        Vector3 p;
        Quaternion q;
        BodyPose(*b, p, q);
        t.SetPositionAndRotation(p, q);
        written.push_back(&t);
      }
      continue;
    }
    // A sleeping body has not moved and is left alone, unless its transform was changed meanwhile;
    // it is then put back to the pose Bullet holds.
    if (!b->body->isActive() && !t.hasChanged) continue;
    btVector3 w = b->body->getAngularVelocity();
    float maxW = b->rb->maxAngularVelocity_;
    // Shortens the spin to the limit and keeps its axis: 14 rad/s with a limit of 7 is scaled by
    // 0.5. It acts on the next step, as this one's rotation is already done.
    if (w.length2() > maxW * maxW) b->body->setAngularVelocity(w * (maxW / w.length()));
    Vector3 p;
    Quaternion q;
    BodyPose(*b, p, q);
    t.SetPositionAndRotation(p, q);
    written.push_back(&t);
  }
  // The flags are cleared in a second pass, after all poses are written, since one write can mark
  // another transform again. A flag left set would make the next SyncTransforms teleport the body
  // to its own pose and wake it.
  for (Transform* t : written) {
    (void)t->position();  // clean now, so that later moves by user code mark it again
    t->hasChanged = false;
  }
}

void WorldImpl::Deliver() {
  joints_->DeliverBreaks();
  contacts_.Deliver();
}

// ---- queries --------------------------------------------------------------------------------------

bool WorldImpl::Raycast(const Vector3& origin, const Vector3& dir, float maxDistance, const QueryFilter& f, RaycastHit* hit) {
  Vector3 d = Vec3::Normalized(dir);
  // Written as a negated comparison so that a NaN distance is refused too. An infinite distance is
  // allowed and cut to kMaxRayLength.
  if (Vec3::SqrMagnitude(d) == 0.f || !(maxDistance > 0.f)) return false;
  if (!stepping_) SyncTransforms();
  float len = std::min(maxDistance, kMaxRayLength);
  btVector3 from = ToBt(origin), to = ToBt(origin + d * len);
  RayCallback cb(f, from, to, false);
  world_->rayTest(from, to, cb);
  if (!cb.best.collider) return false;
  if (hit) {
    // Bullet reports the hit as a fraction of the cast length, not of maxDistance: 0.25 on a 40 m
    // ray is 10 m.
    hit->distance = cb.best.fraction * len;
    hit->point = origin + d * hit->distance;
    hit->normal = FromBt(cb.best.normal);
    hit->collider = cb.best.collider;
    hit->triangleIndex = cb.best.triangle;
  }
  return true;
}

std::vector<RaycastHit> WorldImpl::RaycastAll(const Vector3& origin, const Vector3& dir, float maxDistance, const QueryFilter& f) {
  std::vector<RaycastHit> out;
  Vector3 d = Vec3::Normalized(dir);
  if (Vec3::SqrMagnitude(d) == 0.f || !(maxDistance > 0.f)) return out;
  if (!stepping_) SyncTransforms();
  float len = std::min(maxDistance, kMaxRayLength);
  btVector3 from = ToBt(origin), to = ToBt(origin + d * len);
  RayCallback cb(f, from, to, true);
  world_->rayTest(from, to, cb);
  for (const auto& h : cb.hits) {
    RaycastHit r;
    r.distance = h.fraction * len;
    r.point = origin + d * r.distance;
    r.normal = FromBt(h.normal);
    r.collider = h.collider;
    r.triangleIndex = h.triangle;
    out.push_back(r);
  }
  // Bullet walks its bounding box tree, not the ray from near to far, so the hits have to be
  // sorted. std::sort promises no order among equal distances.
  std::sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return out;
}

bool WorldImpl::SphereCast(const Vector3& origin, float radius, const Vector3& dir, float maxDistance, const QueryFilter& f,
                           RaycastHit* hit) {
  Vector3 d = Vec3::Normalized(dir);
  // Unlike Raycast, a distance of 0 is accepted here.
  if (Vec3::SqrMagnitude(d) == 0.f || !(radius > 0.f) || !(maxDistance >= 0.f)) return false;
  if (!stepping_) SyncTransforms();
  float len = std::min(maxDistance, kMaxRayLength);
  btSphereShape sphere(radius);
  btTransform from(btQuaternion::getIdentity(), ToBt(origin));
  btTransform to(btQuaternion::getIdentity(), ToBt(origin + d * len));
  SweepCallback cb(f);
  world_->convexSweepTest(&sphere, from, to, cb);
  if (!cb.collider) return false;
  if (hit) {
    // This is how far the sphere's centre travels, not the distance from the origin to the contact
    // point.
    hit->distance = cb.m_closestHitFraction * len;
    hit->point = FromBt(cb.point);
    hit->normal = FromBt(cb.normal.safeNormalize());
    hit->collider = cb.collider;
    hit->triangleIndex = -1;
  }
  return true;
}

std::vector<Collider*> WorldImpl::OverlapSphere(const Vector3& center, float radius, const QueryFilter& f) {
  if (!(radius > 0.f)) return {};
  if (!stepping_) SyncTransforms();
  btSphereShape sphere(radius);
  // The probe is never added to the world; it and the sphere live only for the length of
  // contactTest. A collider found comes back once, in the order Bullet meets it, which is not by
  // distance.
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  OverlapCallback cb(f, &probe);
  world_->contactTest(&probe, cb);
  return cb.found;
}

// ---- hashing -------------------------------------------------------------------------------------

void WorldImpl::HashState(StateHasher& h) const {
  // Takes the bodies in the order of bodies_ and reads Bullet's own pose and velocities, so no
  // rounding from the conversion to object poses gets in. Joints and wheel spin are not part of
  // it.
  for (const auto& b : bodies_) {
    const btRigidBody& body = *b->body;
    h.Add(FromBt(body.getCenterOfMassPosition()));
    h.Add(FromBt(body.getOrientation()));
    h.Add(FromBt(body.getLinearVelocity()));
    h.Add(FromBt(body.getAngularVelocity()));
  }
}

}  // namespace engine::detail
