#pragma once
// Private: the world's joints. Each Joint component has a JointState; its Bullet constraint (a
// btGeneric6DofSpring2Constraint) is built when the joint becomes active and rebuilt when its frames,
// bodies or centres of mass change; the joint's limits and springs are applied before every step, the
// loads read back after it, and joints whose load passed their break force or torque are dropped and
// reported (OnJointBreak, then the joint component is destroyed) with the other physics callbacks.

#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/physics/detail/BulletTypes.h"

namespace engine {
class Component;
}

namespace engine::detail {

class JointSet {
 public:
  explicit JointSet(btDiscreteDynamicsWorld& world) : world_(world) {}
  ~JointSet();
  JointSet(const JointSet&) = delete;
  JointSet& operator=(const JointSet&) = delete;

  void Add(Joint& j);
  void Remove(Joint& j);
  /// A body leaves the world: constraints on it are dropped and the joints forget it.
  void BodyLeaving(const BodyState* b);

  /// Before the step: (re)builds what changed and applies limits and springs for a step of `dt`.
  void Sync(float dt);
  /// Clears the load feedback before the step.
  void ClearFeedback();
  /// After the step: loads, and breaks queued for DeliverBreaks.
  void CheckBreaks();
  /// OnJointBreak(load) on each broken joint's object, then the joint is destroyed.
  void DeliverBreaks();

  /// Joints with a constraint in the world.
  int count() const;

 private:
  struct PendingBreak {
    Ref<Joint> joint;
    float load;
  };
  void Build(JointState& js);
  void Configure(JointState& js, float dt);
  void Drop(JointState& js);

  btDiscreteDynamicsWorld& world_;
  std::vector<std::unique_ptr<JointState>> joints_;
  std::vector<PendingBreak> pending_, delivering_;  ///< kept between steps (their capacity is reused)
  std::vector<Ref<Component>> scratch_;
};

}  // namespace engine::detail
