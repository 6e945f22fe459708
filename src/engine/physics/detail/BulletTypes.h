#pragma once
// Private to the physics module: Bullet headers, conversions and the records the world keeps for each
// body, collider and joint. Never include this from a public header.

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/CollisionShapes/btShapeHull.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace engine {
class Collider;
class Joint;
class Rigidbody;
class WheelCollider;
}  // namespace engine

namespace engine::detail {

class WheelVehicle;
class WorldImpl;
struct BodyState;

inline btVector3 ToBt(const Vector3& v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return Quaternion(q.w(), q.x(), q.y(), q.z()); }
inline btTransform ToBt(const Vector3& p, const Quaternion& q) { return btTransform(ToBt(q), ToBt(p)); }

/// A collider's shape as built for Bullet, with everything the shape points into (declared in
/// dependency order, so that the shape goes first when it is destroyed).
/// User index of a compound that is one box collider cut into tiles (see BoxCollider::BuildShape).
inline constexpr int kTiledBoxShape = 0x7117ed;

struct ShapeData {
  std::vector<btScalar> vertices;   ///< storage behind meshInterface
  std::vector<int> indices;
  std::vector<float> heights;       ///< storage behind a height field
  std::unique_ptr<btTriangleIndexVertexArray> meshInterface;
  std::vector<std::unique_ptr<btCollisionShape>> inner;   ///< shapes `shape` wraps (unscaled BVH)
  std::unique_ptr<btCollisionShape> shape;                ///< the shape handed to Bullet
  /// From the collider's object frame (unscaled, scale already baked into the shape) to the shape frame.
  btTransform offset = btTransform::getIdentity();
  float volume = 0.f;   ///< m³, weights the centre of mass of compound bodies
  bool concave = false; ///< triangle mesh or height field (static only)

  void Reset() {
    shape.reset();
    inner.clear();
    meshInterface.reset();
    heights.clear();
    indices.clear();
    vertices.clear();
    offset = btTransform::getIdentity();
    volume = 0.f;
    concave = false;
  }
};

/// What a btCollisionObject's user pointer names.
struct PhysObject {
  enum class Kind : uint8_t { Body, Static, Trigger };
  Kind kind = Kind::Static;
  uint32_t id = 0;          ///< stable order of creation: pair keys and delivery order
  uint32_t layerBits = 0;   ///< layers of the colliders on this object
  uint32_t collideMask = 0; ///< layers any of them collides with
  bool detectCollisions = true;
};

struct ColliderState : PhysObject {
  Collider* collider = nullptr;
  ShapeData shape;
  bool hasShape = false;
  bool shapeDirty = true;
  bool builtConvexOnly = false;
  Vector3 builtScale{1.f};
  bool dirty = false;      ///< owner and placement must be resolved
  bool watchesTerrain = false;
  int layer = 0;
  /// Standalone object: a static collider or a trigger.
  std::unique_ptr<btCollisionObject> object;
  /// The body whose compound holds this collider, or (triggers) whose body it rides with.
  BodyState* owner = nullptr;
  bool inCompound = false;
  /// Pose relative to the owner's object frame (unscaled), for change detection.
  Vector3 relPos{0.f};
  Quaternion relRot{1.f, 0.f, 0.f, 0.f};
  Vector3 relScale{1.f};
};

struct BodyState : PhysObject {
  Rigidbody* rb = nullptr;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  std::vector<ColliderState*> colliders;  ///< solid colliders in the compound
  std::vector<ColliderState*> triggers;   ///< triggers riding with the body
  /// Object frame -> centre-of-mass frame (rotated to the principal axes).
  btTransform comFrame = btTransform::getIdentity();
  Vector3 autoCom{0.f};
  Quaternion inertiaRot{1.f, 0.f, 0.f, 0.f};
  Vector3 inertiaPerKg{1.f / 6.f};
  uint64_t comVersion = 1;     ///< bumped when comFrame changes (joint frames follow)
  bool massDirty = true;
  bool inWorld = false;
  /// The shape the body collides with: the empty shape, the compound, or (one collider sitting on the
  /// centre-of-mass frame, the common case for props and debris) that collider's own shape, which
  /// spares Bullet the compound's indirection.
  btCollisionShape* activeShape = nullptr;
  bool usesCompound() const { return activeShape == compound.get(); }
  int depth = 0;
  Vector3 scale{1.f};          ///< world scale of the body's object
  Vector3 preStepVelocity{0.f};
  Vector3 preStepAngular{0.f};
  bool hasMoveTarget = false;
  bool movePositionSet = false, moveRotationSet = false;
  Vector3 movePosition{0.f};
  Quaternion moveRotation{1.f, 0.f, 0.f, 0.f};
  bool kinematicMoved = false;
  float appliedDt = -1.f;      ///< step the damping was converted for
  WheelVehicle* vehicle = nullptr;
};

struct JointState {
  Joint* joint = nullptr;
  std::unique_ptr<btGeneric6DofSpring2Constraint> constraint;
  btJointFeedback feedback;
  BodyState* a = nullptr;
  BodyState* b = nullptr;  ///< null: the world
  uint64_t comVersionA = 0, comVersionB = 0;
  bool collisionDisabled = false;
  // Frame inputs the constraint was built from.
  Vector3 builtAnchor{0.f}, builtAxis{0.f}, builtSecondary{0.f}, builtConnectedAnchor{0.f};
  bool builtWorldSpace = false;
  Quaternion builtRest{1.f, 0.f, 0.f, 0.f};
  bool warnedNoBody = false;
};

/// Pose of an object relative to an ancestor (position in the ancestor's scaled local space).
struct RelativePose {
  Vector3 p{0.f};
  Quaternion q{1.f, 0.f, 0.f, 0.f};
  Vector3 s{1.f};
};

}  // namespace engine::detail
