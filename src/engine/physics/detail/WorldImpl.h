#pragma once
// Private: the Bullet world behind PhysicsWorld and the bookkeeping of bodies, colliders, joints and
// wheels. See PhysicsWorld.h for the order of one step.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsEnums.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/detail/BulletTypes.h"
#include "engine/physics/detail/ContactTracker.h"

namespace engine {
class GameObject;
class PhysicsWorld;
class StateHasher;
}  // namespace engine

namespace engine::detail {

/// Layers and trigger choice of one query.
struct QueryFilter {
  uint32_t mask = 0xFFFFFFFFu;
  bool hitTriggers = true;
  const btCollisionObject* ignore = nullptr;  ///< an object the query passes through
  bool solidOnly = false;                     ///< skip objects without contact response
};

class JointSet;

class WorldImpl {
 public:
  WorldImpl();
  ~WorldImpl();
  WorldImpl(const WorldImpl&) = delete;
  WorldImpl& operator=(const WorldImpl&) = delete;

  btDiscreteDynamicsWorld& world() { return *world_; }

  // ---- registration (from the components' OnEnable/OnDisable and setters) ----
  void AddBody(Rigidbody& rb);
  void RemoveBody(Rigidbody& rb);
  void BodySettingsChanged(Rigidbody& rb);
  void BodyMassChanged(Rigidbody& rb);
  void AddCollider(Collider& c);
  void RemoveCollider(Collider& c);
  void ColliderShapeChanged(Collider& c);
  void ColliderFlagsChanged(Collider& c);
  void AddJoint(Joint& j);
  void RemoveJoint(Joint& j);
  void AddWheel(WheelCollider& w);
  void RemoveWheel(WheelCollider& w);
  void WheelChanged(WheelCollider& w);

  /// Resolves what changed in the structure (owners, shapes, mass properties, wheels).
  void Refresh();
  /// Refresh, then pushes transforms that user code moved into the world.
  void SyncTransforms();

  // ---- stepping ----
  void Step(float dt);
  void Deliver();

  // ---- queries ----
  bool Raycast(const Vector3& origin, const Vector3& dir, float maxDistance, const QueryFilter& f, RaycastHit* hit);
  std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& dir, float maxDistance, const QueryFilter& f);
  bool SphereCast(const Vector3& origin, float radius, const Vector3& dir, float maxDistance, const QueryFilter& f,
                  RaycastHit* hit);
  std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, const QueryFilter& f);

  /// The collider a hit on `object` names (child index of a compound, else the single collider).
  static Collider* ColliderOf(const btCollisionObject* object, int childIndex);
  static ColliderState* ColliderStateOf(const btCollisionObject* object, int childIndex);

  // ---- body helpers used by the components ----
  /// Object pose of a body as the simulation has it.
  void BodyPose(const BodyState& b, Vector3& p, Quaternion& q) const;
  /// Puts the body at an object pose (keeps its velocity).
  void TeleportBody(BodyState& b, const Vector3& p, const Quaternion& q);
  static btTransform ObjectToWorld(const BodyState& b);

  Vector3 gravity{0.f, -9.81f, 0.f};
  void SetGravity(const Vector3& g);
  bool queriesHitTriggers = true;
  float lastDt = 0.02f;

  void HashState(StateHasher& h) const;
  int bodyCount() const { return static_cast<int>(bodies_.size()); }
  int colliderCount() const { return static_cast<int>(colliders_.size()); }
  int jointCount() const;

  /// Pose of `obj` relative to the object `ancestor` (which must be above it or it).
  static RelativePose RelativeTo(const GameObject& obj, const GameObject* ancestor);
  static Vector3 WorldScale(const GameObject& obj);

 private:
  friend class WheelVehicle;
  static void PreTick(btDynamicsWorld* world, btScalar dt);
  void OnPreTick(float dt);

  BodyState* FindOwnerBody(const GameObject& obj) const;
  void MarkColliderDirty(ColliderState& cs);
  void MarkSubtreeDirty(GameObject& root, const Rigidbody* stopAtOthers);
  void ResolveCollider(ColliderState& cs);
  void DetachCollider(ColliderState& cs);
  bool BuildShape(ColliderState& cs, BodyState* owner);
  void PlaceStandalone(ColliderState& cs, BodyState* owner);
  void RecomputeMass(BodyState& b);
  void ApplyBodySettings(BodyState& b);
  void UpdateBodyShape(BodyState& b);
  void UpdateFilter(PhysObject& po, btCollisionObject* obj);
  void RefreshBodyFilter(BodyState& b);
  void AddBodyToWorld(BodyState& b);
  void RemoveBodyFromWorld(BodyState& b);
  void CheckChildPoses(BodyState& b);
  void ResolveWheels();
  void RebuildWriteOrder();
  void WriteBack();

  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btOverlapFilterCallback> filter_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  btEmptyShape emptyShape_;

  uint32_t nextId_ = 1;
  std::vector<std::unique_ptr<BodyState>> bodies_;          // registration order
  std::vector<std::unique_ptr<ColliderState>> colliders_;
  std::unique_ptr<JointSet> joints_;
  std::vector<WheelCollider*> wheels_;
  std::vector<std::unique_ptr<WheelVehicle>> vehicles_;
  std::vector<ColliderState*> dirtyColliders_;
  std::vector<ColliderState*> terrains_;  // terrain colliders, which follow their data's version
  std::vector<BodyState*> writeOrder_;
  bool writeOrderDirty_ = true;
  bool wheelsDirty_ = false;
  uint64_t seenStructure_ = 0;
  bool stepping_ = false;

  ContactTracker contacts_;
  // Per-step scratch, kept so that a step allocates nothing.
  std::vector<ColliderState*> childScratch_;
  std::vector<Transform*> written_;
};

}  // namespace engine::detail
