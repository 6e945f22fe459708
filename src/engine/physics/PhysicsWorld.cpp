/*
 * Attaches the Bullet world held by WorldImpl to a Runtime as a system, and forwards the frame
 * loop's step, delivery and hashing calls to it.
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/physics/detail/WorldImpl.h"

namespace engine {

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<detail::WorldImpl>()) {}
// Defined here because the header only forward-declares WorldImpl, and unique_ptr needs the
// complete type to delete it.
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::Get() {
  Runtime& rt = Runtime::Current();
  if (auto* w = rt.GetSystem<PhysicsWorld>()) return *w;
  return *rt.AddSystem(std::make_unique<PhysicsWorld>());
}

PhysicsWorld* PhysicsWorld::TryGet() {
  Runtime* rt = Runtime::TryCurrent();
  return rt ? rt->GetSystem<PhysicsWorld>() : nullptr;
}

void PhysicsWorld::FixedStep(float dt) { impl_->Step(dt); }
void PhysicsWorld::AfterFixedStep() { impl_->Deliver(); }
void PhysicsWorld::HashState(StateHasher& h) const { impl_->HashState(h); }
int PhysicsWorld::bodyCount() const { return impl_->bodyCount(); }
int PhysicsWorld::colliderCount() const { return impl_->colliderCount(); }
int PhysicsWorld::jointCount() const { return impl_->jointCount(); }

}  // namespace engine
