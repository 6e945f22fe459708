#include "engine/ui/RectTransform.h"

#include <vector>

#include "engine/assets/Serialize.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"

namespace engine::ui {

namespace {
Vector2 Lerp2(const Vector2& a, const Vector2& b, const Vector2& t) { return a + (b - a) * t; }
}  // namespace

void RectTransform::Reflect(Fields<RectTransform>& f) {
  f("anchorMin", &RectTransform::anchorMin)("anchorMax", &RectTransform::anchorMax)("pivot", &RectTransform::pivot)(
      "sizeDelta", &RectTransform::sizeDelta);
  // Copies read the value without laying out the copy (it is not in its tree yet).
  f.Property<Vector2>(
      "anchoredPosition", [](const RectTransform& r) { return r.synced_ ? r.anchoredPosition() : r.anchored_; },
      [](RectTransform& r, const Vector2& v) { r.setAnchoredPosition(v); });
}

const Canvas* RectTransform::OwnRootCanvas() const {
  const Canvas* c = GetComponent<Canvas>();
  return c && c->enabled() && c->isRootCanvas() ? c : nullptr;
}

RectTransform* RectTransform::parentRect() const {
  Transform* p = transform().parent();
  return p ? p->GetComponent<RectTransform>() : nullptr;
}

Rect RectTransform::ParentRect() const {
  if (RectTransform* p = parentRect()) return p->rect();
  return {};
}

Vector2 RectTransform::AnchorReference() const {
  Rect pr = ParentRect();
  return pr.min() + pr.size() * Lerp2(anchorMin, anchorMax, pivot);
}

Rect RectTransform::rect() const {
  Vector2 size;
  const Canvas* own = OwnRootCanvas();
  if (own && own->isScreenSpace()) {
    float s = own->scaleFactor();
    size = Vector2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height())) / s;
  } else if (own) {
    size = sizeDelta;  // a world-space root canvas: its own size
  } else {
    size = ParentRect().size() * (anchorMax - anchorMin) + sizeDelta;
  }
  return Rect(-pivot * size, size);
}

void RectTransform::Sync() const {
  if (OwnRootCanvas()) {
    // A root canvas places itself; its anchoredPosition reads as where its pivot sits.
    anchored_ = Vector2(transform().localPosition());
    synced_ = true;
    return;
  }
  Vector2 ref = AnchorReference();
  Vector3 lp = transform().localPosition();
  Vector2 local(lp.x, lp.y);
  if (!synced_) {
    // First look: anchoredPosition from data wins unless the Transform was moved since it was set
    // (a copy placed by Instantiate); without data the element sits at its anchors unless the
    // Transform was placed (then that place is kept).
    bool movedSince = anchoredFromData_ ? local != pendingLocal_ : local != Vector2(0.f);
    if (movedSince) anchored_ = local - ref;
    synced_ = true;
  } else if (local != written_) {
    anchored_ = local - lastRef_;  // moved through the Transform since: take it over
  }
  Vector2 want = ref + anchored_;
  if (want != local) transform().setLocalPosition(Vector3(want, lp.z));
  written_ = want;
  lastRef_ = ref;
}

Vector2 RectTransform::anchoredPosition() const {
  Sync();
  return anchored_;
}

void RectTransform::setAnchoredPosition(const Vector2& p) {
  if (!synced_) {
    anchored_ = p;
    anchoredFromData_ = true;
    pendingLocal_ = Vector2(transform().localPosition());
    return;  // applied at the first sync, when the parent's layout is known
  }
  Sync();
  anchored_ = p;
  Sync();
}

Vector3 RectTransform::anchoredPosition3D() const { return Vector3(anchoredPosition(), transform().localPosition().z); }

void RectTransform::setAnchoredPosition3D(const Vector3& p) {
  Vector3 lp = transform().localPosition();
  if (lp.z != p.z) transform().setLocalPosition(Vector3(lp.x, lp.y, p.z));
  setAnchoredPosition(Vector2(p.x, p.y));
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
  int a = axis == 0 ? 0 : 1;
  float parent = ParentRect().size()[a];
  sizeDelta[a] = size - parent * (anchorMax[a] - anchorMin[a]);
}

std::array<Vector3, 4> RectTransform::GetLocalCorners() const {
  Rect r = rect();
  return {Vector3(r.xMin(), r.yMin(), 0.f), Vector3(r.xMin(), r.yMax(), 0.f), Vector3(r.xMax(), r.yMax(), 0.f),
          Vector3(r.xMax(), r.yMin(), 0.f)};
}

namespace {
/// Brings every RectTransform from the root canvas down to `rt` in line, top first.
void SyncChain(const RectTransform& rt) {
  std::vector<const RectTransform*> chain;
  for (Transform* t = &rt.transform(); t; t = t->parent()) {
    if (auto* r = t->GetComponent<RectTransform>()) chain.push_back(r);
    if (auto* c = t->GetComponent<Canvas>(); c && c->enabled() && c->isRootCanvas()) {
      c->ApplyRootPose();
      break;
    }
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->Refresh();
}
}  // namespace

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
  SyncChain(*this);
  auto c = GetLocalCorners();
  const Matrix4x4& m = transform().localToWorldMatrix();
  for (auto& p : c) p = Vector3(m * Vector4(p, 1.f));
  return c;
}

bool RectTransform::ScreenPointToLocal(const Vector2& screenPoint, const Camera* camera, Vector2& local) const {
  SyncChain(*this);
  const Matrix4x4& m = transform().localToWorldMatrix();
  Matrix4x4 inv = glm::inverse(m);
  if (!camera) {
    // Screen space: world space is screen pixels; cast along z through the element's plane.
    Vector3 o(screenPoint, 0.f), d(0.f, 0.f, 1.f);
    Vector3 lo = Vector3(inv * Vector4(o, 1.f)), ld = Vector3(inv * Vector4(d, 0.f));
    if (std::abs(ld.z) < 1e-8f) return false;  // edge-on
    Vector3 hit = lo - ld * (lo.z / ld.z);
    local = Vector2(hit.x, hit.y);
    return true;
  }
  Ray ray = camera->ScreenPointToRay(Vector3(screenPoint, 0.f));
  Vector3 lo = Vector3(inv * Vector4(ray.origin, 1.f)), ld = Vector3(inv * Vector4(ray.direction, 0.f));
  if (std::abs(ld.z) < 1e-8f) return false;
  float t = -lo.z / ld.z;
  if (t < 0.f) return false;  // behind the camera
  Vector3 hit = lo + ld * t;
  local = Vector2(hit.x, hit.y);
  return true;
}

bool RectTransform::ContainsScreenPoint(const Vector2& screenPoint, const Camera* camera) const {
  Vector2 local;
  return ScreenPointToLocal(screenPoint, camera, local) && rect().Contains(local);
}

}  // namespace engine::ui
