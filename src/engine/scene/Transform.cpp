/*
 * Keeps the local pose as the source of truth and derives the world matrix and rotation from it on
 * demand. Setters write local values and call MarkDirty, which flags the subtree; world getters
 * reach UpdateWorld, which refreshes stale ancestors first and caches the result. World-space
 * setters convert through the parent's pose and end in the local setters.
 */
#include "engine/scene/Transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/StateHasher.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace engine {

namespace {
// Scaling the rotation's columns gives R * S, so a point is scaled, then rotated, then moved. With
// s = (2, 1, 1), a quarter turn about z and p = (5, 0, 0), the point (1, 0, 0) ends at (5, 2, 0).
Matrix4x4 Trs(const Vector3& p, const Quaternion& q, const Vector3& s) {
  Matrix4x4 m = glm::mat4_cast(q);
  m[0] *= s.x;
  m[1] *= s.y;
  m[2] *= s.z;
  m[3] = Vector4(p, 1.f);
  return m;
}
}  // namespace

void Transform::MarkDirty() {
  hasChanged = true;
  if (dirty_) return;  // a dirty transform's subtree is dirty already
  dirty_ = true;
  for (const auto& child : gameObject().children_) child->transform().MarkDirty();
}

// A clean transform has clean ancestors, because MarkDirty flags downwards, so the early return
// can't miss a parent's change.
void Transform::UpdateWorld() const {
  if (!dirty_) return;
  Transform* p = parent();
  if (p) {
    p->UpdateWorld();
    worldMatrix_ = p->worldMatrix_ * Trs(localPosition_, localRotation_, localScale_);
    // Multiplied separately because the matrix columns also carry scale; normalizing keeps
    // rounding error from building up with depth.
    worldRotation_ = Quat::Normalize(p->worldRotation_ * localRotation_);
  } else {
    worldMatrix_ = Trs(localPosition_, localRotation_, localScale_);
    worldRotation_ = localRotation_;
  }
  dirty_ = false;
}

const Matrix4x4& Transform::localToWorldMatrix() const {
  UpdateWorld();
  return worldMatrix_;
}

Matrix4x4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vector3 Transform::position() const {
  UpdateWorld();
  return Vector3(worldMatrix_[3]);
}

Quaternion Transform::rotation() const {
  UpdateWorld();
  return worldRotation_;
}

Vector3 Transform::lossyScale() const {
  UpdateWorld();
  // Scale along the object's own axes after removing the world rotation.
  glm::mat3 rs = glm::mat3(worldMatrix_);
  // Undoing the rotation leaves the scale on the diagonal; the skew of a rotated child under a
  // non-uniformly scaled parent lands off it and is dropped.
  glm::mat3 s = glm::mat3_cast(Quat::Inverse(worldRotation_)) * rs;
  return {s[0][0], s[1][1], s[2][2]};
}

void Transform::setPosition(const Vector3& p) {
  Transform* parentT = parent();
  // The parent's scale counts too: under an unrotated parent at x = 10 with scale 2, world x = 14
  // becomes local x = 2. The parent's matrix must be invertible.
  Vector3 local = parentT ? Vector3(glm::inverse(parentT->localToWorldMatrix()) * Vector4(p, 1.f)) : p;
  setLocalPosition(local);
}

void Transform::setRotation(const Quaternion& q) {
  Transform* parentT = parent();
  // World is parent * local, so local is inverse(parent) * world, in that order.
  setLocalRotation(parentT ? Quat::Normalize(Quat::Inverse(parentT->rotation()) * q) : Quat::Normalize(q));
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
  setRotation(q);
  setPosition(p);
}

void Transform::setLocalPosition(const Vector3& p) {
  localPosition_ = p;
  MarkDirty();
}

void Transform::setLocalRotation(const Quaternion& q) {
  localRotation_ = Quat::Normalize(q);
  MarkDirty();
}

void Transform::setLocalScale(const Vector3& s) {
  localScale_ = s;
  MarkDirty();
}

void Transform::SetLocalPose(const Vector3& p, const Quaternion& q) {
  localPosition_ = p;
  localRotation_ = Quat::Normalize(q);
  MarkDirty();
}

Vector3 Transform::TransformPoint(const Vector3& p) const {
  return Vector3(localToWorldMatrix() * Vector4(p, 1.f));
}

Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
  return Vector3(glm::inverse(localToWorldMatrix()) * Vector4(p, 1.f));
}

Vector3 Transform::TransformVector(const Vector3& v) const {
  return Vector3(localToWorldMatrix() * Vector4(v, 0.f));
}

Vector3 Transform::InverseTransformVector(const Vector3& v) const {
  return Vector3(glm::inverse(localToWorldMatrix()) * Vector4(v, 0.f));
}

void Transform::Translate(const Vector3& v, Space relativeTo) {
  if (relativeTo == Space::World) setPosition(position() + v);
  else setPosition(position() + TransformDirection(v));
}

void Transform::Rotate(const Vector3& eulers, Space relativeTo) {
  Quaternion q = Quat::Euler(eulers);
  // Multiplying on the right turns about the object's own axes, on the left about the world's.
  if (relativeTo == Space::Self) setLocalRotation(localRotation_ * q);
  else setRotation(q * rotation());
}

void Transform::Rotate(const Vector3& axis, float degrees, Space relativeTo) {
  if (relativeTo == Space::Self) setLocalRotation(localRotation_ * Quat::AngleAxis(degrees, axis));
  else setRotation(Quat::AngleAxis(degrees, axis) * rotation());
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float degrees) {
  Quaternion q = Quat::AngleAxis(degrees, axis);
  // Turns the offset from the pivot: a half turn about z around (1, 0, 0) takes (3, 0, 0) to (-1,
  // 0, 0).
  Vector3 p = point + q * (position() - point);
  setRotation(q * rotation());
  setPosition(p);
}

void Transform::LookAt(const Vector3& worldPosition, const Vector3& worldUp) {
  Vector3 d = worldPosition - position();
  // Closer than about 1e-6 units there is no usable direction, so the rotation stays as it is.
  if (Vec3::SqrMagnitude(d) < 1e-12f) return;
  setRotation(Quat::LookRotation(d, worldUp));
}

Transform* Transform::parent() const {
  GameObject* p = gameObject().parent_;
  return p ? p->transform_ : nullptr;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  GameObject& go = gameObject();
  if (newParent && (newParent == this || newParent->IsChildOf(*this))) return;  // would make a cycle
  if (newParent == parent()) return;
  // Read before Reparent; afterwards these getters would combine the local pose with the new
  // parent.
  Vector3 worldPos = position();
  Quaternion worldRot = rotation();
  Vector3 worldScale = lossyScale();
  go.Reparent(newParent ? &newParent->gameObject() : nullptr, newParent ? newParent->gameObject().scene_ : go.scene_);
  if (worldPositionStays) {
    Transform* p = parent();
    if (p) {
      Vector3 ps = p->lossyScale();
      // World scale 6 under parent scale 2 is stored as 3; a zero parent axis stores 0 instead of
      // dividing by zero.
      localScale_ = {ps.x != 0.f ? worldScale.x / ps.x : 0.f, ps.y != 0.f ? worldScale.y / ps.y : 0.f,
                     ps.z != 0.f ? worldScale.z / ps.z : 0.f};
    } else {
      localScale_ = worldScale;
    }
    MarkDirty();
    setRotation(worldRot);
    setPosition(worldPos);
  } else {
    MarkDirty();
  }
}

Transform* Transform::root() const {
  const Transform* t = this;
  while (Transform* p = t->parent()) t = p;
  return const_cast<Transform*>(t);
}

int Transform::childCount() const { return static_cast<int>(gameObject().children_.size()); }

Transform* Transform::GetChild(int index) const {
  const auto& c = gameObject().children_;
  if (index < 0 || index >= static_cast<int>(c.size())) return nullptr;
  return c[static_cast<size_t>(index)]->transform_;
}

// Walks one name per level and takes the first match without backtracking, so a same-named later
// sibling is not tried. An empty path returns this transform, and a trailing slash is ignored.
Transform* Transform::Find(std::string_view path) const {
  const Transform* t = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (const auto& child : t->gameObject().children_) {
      if (child->name() == part) {
        next = child->transform_;
        break;
      }
    }
    if (!next) return nullptr;
    t = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<Transform*>(t);
}

// Parentless objects are ordered in their scene's root list; -1 means the object is not in its
// list.
int Transform::GetSiblingIndex() const {
  const GameObject& go = gameObject();
  const auto& list = go.parent_ ? go.parent_->children_ : go.scene_->roots_;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == &go) return static_cast<int>(i);
  return -1;
}

void Transform::SetSiblingIndex(int index) {
  GameObject& go = gameObject();
  auto& list = go.parent_ ? go.parent_->children_ : go.scene_->roots_;
  int from = GetSiblingIndex();
  if (from < 0) return;
  int to = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
  if (from == to) return;
  auto item = std::move(list[static_cast<size_t>(from)]);
  list.erase(list.begin() + from);
  // After the erase, `to` is the final index: moving A in [A, B, C, D] to 2 gives [B, C, D], then
  // [B, C, A, D].
  list.insert(list.begin() + to, std::move(item));
}

// The huge index is clamped to the last slot.
void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

bool Transform::IsChildOf(const Transform& p) const {
  for (const Transform* t = this; t; t = t->parent())
    if (t == &p) return true;
  return false;
}

void Transform::HashState(StateHasher& h) const {
  h.Add(position());
  h.Add(rotation());
}

}  // namespace engine
