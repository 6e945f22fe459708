#pragma once
// Base of every collider. A collider belongs to the nearest body on its object or above it
// (attachedRigidbody); without one it is static. A trigger reports overlaps instead of colliding.
// Which layers meet follows the project's collision matrix, by the layer of each collider's object.

#include <memory>

#include "engine/assets/FieldsFwd.h"
#include "engine/math/Math.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"

namespace engine {

class Rigidbody;

namespace detail {
struct ColliderState;
struct ShapeData;
class WorldImpl;
}

class Collider : public Component {
 public:
  Collider();
  ~Collider() override;

  bool isTrigger() const { return isTrigger_; }
  void setIsTrigger(bool value);
  const PhysicMaterial& material() const { return material_; }
  void setMaterial(const PhysicMaterial& m);

  /// The body this collider belongs to, or null for a static collider.
  Rigidbody* attachedRigidbody() const;
  /// World-space box around the collider (empty when it is not in the world).
  Bounds bounds() const;

  void OnEnable() override;
  void OnDisable() override;
  bool ReceivesFrameCalls() const override { return false; }

  static void Reflect(Fields<Collider>& f);

  /// Builds the Bullet shape for the given world scale; `convexOnly` for colliders on bodies.
  /// False when there is nothing to build (a mesh collider without mesh).
  virtual bool BuildShape(detail::ShapeData& out, const Vector3& scale, bool convexOnly) const = 0;

 protected:
  /// The shape must be rebuilt before the next step or query.
  void ShapeChanged();

 private:
  friend class detail::WorldImpl;
  bool isTrigger_ = false;
  PhysicMaterial material_;
  detail::ColliderState* state_ = nullptr;
};

}  // namespace engine
