/*
 * Connects a collider component to the physics world. Enabling hands it to AddCollider, and
 * disabling or destruction takes it out again. A non-null state_ marks a collider the world is
 * tracking, so changes made without it are only stored. Getters that depend on built shapes
 * refresh a dirty state before reading it.
 */
#include "engine/physics/Collider.h"

#include "engine/assets/Serialize.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/WorldImpl.h"
#include "engine/scene/GameObject.h"

namespace engine {

namespace {
detail::WorldImpl& World() { return PhysicsWorld::Get().impl(); }
}  // namespace

Collider::Collider() = default;

Collider::~Collider() {
  // TryGet may return null, so a collider that outlives the world skips the removal.
  if (state_)
    if (PhysicsWorld* w = PhysicsWorld::TryGet()) w->impl().RemoveCollider(*this);
}

void Collider::OnEnable() { World().AddCollider(*this); }

void Collider::OnDisable() {
  if (state_) World().RemoveCollider(*this);
}

void Collider::setIsTrigger(bool value) {
  if (isTrigger_ == value) return;
  isTrigger_ = value;
  if (state_) World().ColliderFlagsChanged(*this);
}

void Collider::setMaterial(const PhysicMaterial& m) {
  material_ = m;
  // Friction and restitution go straight to the live object, with no shape rebuild.
  if (state_ && state_->object) {
    state_->object->setFriction(m.dynamicFriction);
    state_->object->setRestitution(m.bounciness);
  }
}

void Collider::ShapeChanged() {
  if (state_) World().ColliderShapeChanged(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
  if (!state_) return nullptr;
  if (state_->dirty) World().Refresh();
  // state_ is tested again because the refresh is not assumed to leave it in place.
  return state_ && state_->owner ? state_->owner->rb : nullptr;
}

Bounds Collider::bounds() const {
  if (!state_) return {};
  if (state_->dirty) World().Refresh();
  if (!state_ || !state_->hasShape) return {};
  const detail::ColliderState& cs = *state_;
  btTransform t;
  if (cs.inCompound && cs.owner) {
    btCompoundShape& cmp = *cs.owner->compound;
    t = cs.owner->body->getWorldTransform();
    // A child's transform is relative to its compound, so body transform times child transform
    // gives the world placement. Without a compound in use, the body's transform alone serves.
    if (cs.owner->usesCompound())
      for (int i = 0; i < cmp.getNumChildShapes(); ++i)
        if (cmp.getChildShape(i) == cs.shape.shape.get()) t = t * cmp.getChildTransform(i);
  } else if (cs.object) {
    t = cs.object->getWorldTransform();
  } else {
    return {};
  }
  btVector3 mn, mx;
  cs.shape.shape->getAabb(t, mn, mx);
  return Bounds::FromMinMax(detail::FromBt(mn), detail::FromBt(mx));
}

void Collider::Reflect(Fields<Collider>& f) {
  f.Property<bool>("isTrigger", [](const Collider& c) { return c.isTrigger(); }, [](Collider& c, bool v) { c.setIsTrigger(v); })
      .Property<PhysicMaterial>("material", [](const Collider& c) { return c.material(); },
                                [](Collider& c, PhysicMaterial m) { c.setMaterial(m); });
}

}  // namespace engine
