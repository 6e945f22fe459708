#pragma once
// The physics system of a Runtime (one Bullet world). It is created on first use by the components
// that need it (rigid bodies, colliders, joints, wheels) and stepped by the frame loop:
//   FixedStep(dt)   transforms moved by user code are pushed into the world; joints are (re)built;
//                   one Bullet step of exactly dt (wheel colliders run from its pre-tick); joint loads
//                   are checked; contacts and trigger overlaps are collected; body poses are written
//                   back to their transforms (parents before children) and hasChanged is cleared.
//   AfterFixedStep  joint breaks, collision and trigger callbacks are delivered (to live objects only).
// Gameplay code uses the components and engine::Physics; nothing here exposes Bullet.

#include <cstdint>
#include <memory>

#include "engine/scene/Runtime.h"

namespace engine {

namespace detail {
class WorldImpl;
}

class PhysicsWorld final : public System {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;

  /// The current Runtime's world, created and added to it on first use.
  static PhysicsWorld& Get();
  /// The current Runtime's world if it has one.
  static PhysicsWorld* TryGet();

  void FixedStep(float dt) override;
  void AfterFixedStep() override;
  void HashState(StateHasher& h) const override;

  /// Counts for tests and the developer overlay.
  int bodyCount() const;
  int colliderCount() const;
  int jointCount() const;

  detail::WorldImpl& impl() { return *impl_; }

 private:
  std::unique_ptr<detail::WorldImpl> impl_;
};

}  // namespace engine
