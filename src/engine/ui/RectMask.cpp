/*
 * Derives a clipping rectangle from the element's RectTransform and tests screen points against it
 * in local space.
 */
#include "engine/ui/RectMask.h"

#include "engine/assets/Serialize.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

void RectMask::Reflect(Fields<RectMask>& f) { f("padding", &RectMask::padding); }

void RectMask::Awake() {
  // Without a RectTransform, clipRect is empty and Contains is false.
  if (!GetComponent<RectTransform>()) gameObject().AddComponent<RectTransform>();
}

Rect RectMask::clipRect() const {
  const RectTransform* rt = GetComponent<RectTransform>();
  if (!rt) return {};
  Rect r = rt->rect();
  // Left padding 10 moves an edge at -50 to -40; right padding 10 moves 50 to 40.
  return Rect::MinMax(r.min() + Vector2(padding.x, padding.y), r.max() - Vector2(padding.z, padding.w));
}

bool RectMask::Contains(const Vector2& screenPoint, const Camera* camera) const {
  const RectTransform* rt = GetComponent<RectTransform>();
  Vector2 local;
  return rt && rt->ScreenPointToLocal(screenPoint, camera, local) && clipRect().Contains(local);
}

}  // namespace engine::ui
