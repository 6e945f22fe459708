/*
 * Each setter reads the whole position, replaces one component and writes the result back, in
 * world or local space by the accessors it uses, while the ancestor test follows parent links
 * upwards until a match or the root.
 */
#include "core/TransformExtensions.h"

#include "engine/scene/Transform.h"

namespace kit::TransformExtensions {

void SetGlobalX(engine::Transform& t, float x) {
  auto p = t.position();
  p.x = x;
  t.setPosition(p);
}
void SetGlobalY(engine::Transform& t, float y) {
  auto p = t.position();
  p.y = y;
  t.setPosition(p);
}
void SetGlobalZ(engine::Transform& t, float z) {
  auto p = t.position();
  p.z = z;
  t.setPosition(p);
}
void SetLocalX(engine::Transform& t, float x) {
  auto p = t.localPosition();
  p.x = x;
  t.setLocalPosition(p);
}
void SetLocalY(engine::Transform& t, float y) {
  auto p = t.localPosition();
  p.y = y;
  t.setLocalPosition(p);
}
void SetLocalZ(engine::Transform& t, float z) {
  auto p = t.localPosition();
  p.z = z;
  t.setLocalPosition(p);
}

bool CheckParent(const engine::Transform& tr, const engine::Transform* parent) {
  if (!parent) return false;
  // Starts one level up, so a transform is not its own ancestor.
  for (const engine::Transform* p = tr.parent(); p; p = p->parent())
    if (p == parent) return true;
  return false;
}

}  // namespace kit::TransformExtensions
