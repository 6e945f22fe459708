#pragma once
// Position, rotation and scale of a game object, relative to its parent, with the world pose cached.
// The hierarchy itself (which children, in which order) is owned by GameObject; Transform only
// navigates it.

#include <string_view>

#include "engine/math/Math.h"
#include "engine/scene/Component.h"

namespace engine {

enum class Space { World, Self };

class Transform final : public Component {
 public:
  Transform() = default;

  // World pose.
  Vector3 position() const;
  void setPosition(const Vector3& p);
  Quaternion rotation() const;
  void setRotation(const Quaternion& q);
  void SetPositionAndRotation(const Vector3& p, const Quaternion& q);
  Vector3 eulerAngles() const { return Quat::EulerAngles(rotation()); }
  void setEulerAngles(const Vector3& e) { setRotation(Quat::Euler(e)); }
  /// Scale in world space, ignoring any skew.
  Vector3 lossyScale() const;

  // Local pose.
  const Vector3& localPosition() const { return localPosition_; }
  void setLocalPosition(const Vector3& p);
  const Quaternion& localRotation() const { return localRotation_; }
  void setLocalRotation(const Quaternion& q);
  const Vector3& localScale() const { return localScale_; }
  void setLocalScale(const Vector3& s);
  Vector3 localEulerAngles() const { return Quat::EulerAngles(localRotation_); }
  void setLocalEulerAngles(const Vector3& e) { setLocalRotation(Quat::Euler(e)); }
  void SetLocalPose(const Vector3& p, const Quaternion& q);

  // Axes in world space.
  Vector3 forward() const { return rotation() * Vec3::forward; }
  Vector3 right() const { return rotation() * Vec3::right; }
  Vector3 up() const { return rotation() * Vec3::up; }
  void setForward(const Vector3& f) { setRotation(Quat::LookRotation(f, Vec3::up)); }
  void setUp(const Vector3& u) { setRotation(Quat::FromToRotation(Vec3::up, u)); }

  const Matrix4x4& localToWorldMatrix() const;
  Matrix4x4 worldToLocalMatrix() const;

  Vector3 TransformPoint(const Vector3& p) const;
  Vector3 InverseTransformPoint(const Vector3& p) const;
  /// Rotation only (no scale).
  Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
  Vector3 InverseTransformDirection(const Vector3& d) const { return Quat::Inverse(rotation()) * d; }
  /// Rotation and scale (no translation).
  Vector3 TransformVector(const Vector3& v) const;
  Vector3 InverseTransformVector(const Vector3& v) const;

  void Translate(const Vector3& v, Space relativeTo = Space::Self);
  void Rotate(const Vector3& eulers, Space relativeTo = Space::Self);
  void Rotate(const Vector3& axis, float degrees, Space relativeTo = Space::Self);
  void RotateAround(const Vector3& point, const Vector3& axis, float degrees);
  void LookAt(const Vector3& worldPosition, const Vector3& worldUp = Vec3::up);
  void LookAt(const Transform& target, const Vector3& worldUp = Vec3::up) { LookAt(target.position(), worldUp); }

  // Hierarchy.
  Transform* parent() const;
  /// Re-parents; with worldPositionStays the world pose is kept, otherwise the local pose is.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  Transform* root() const;
  int childCount() const;
  Transform* GetChild(int index) const;
  /// Child by name, or by a path of names separated by '/'.
  Transform* Find(std::string_view path) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  /// True when this transform is `parent` or lies below it.
  bool IsChildOf(const Transform& parent) const;

  /// Set whenever the world pose changes (also through a parent); whoever reads it clears it.
  bool hasChanged = false;

  bool ReceivesFrameCalls() const override { return false; }
  void HashState(StateHasher& h) const override;

 private:
  friend class GameObject;
  friend class TreeBuilder;
  void MarkDirty();
  void UpdateWorld() const;

  Vector3 localPosition_{0.f};
  Quaternion localRotation_{1.f, 0.f, 0.f, 0.f};
  Vector3 localScale_{1.f};

  mutable bool dirty_ = true;
  mutable Matrix4x4 worldMatrix_{1.f};
  mutable Quaternion worldRotation_{1.f, 0.f, 0.f, 0.f};
};

}  // namespace engine
