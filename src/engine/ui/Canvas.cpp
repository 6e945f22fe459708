/*
 * Finds the outermost enabled canvas above an element and poses that root for its render mode.
 * Whether a canvas is a root is worked out from the parent chain at each call and not stored, so
 * enabling, disabling or reparenting takes effect at the next query. ApplyRootPose combines these
 * queries with the scale factor and writes the result to the transform.
 */
#include "engine/ui/Canvas.h"

#include "engine/assets/Serialize.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

template <>
struct engine::EnumNames<engine::ui::CanvasRenderMode> {
  // A new enumerator needs its pair here to have a name.
  static constexpr std::pair<engine::ui::CanvasRenderMode, const char*> values[] = {
      {engine::ui::CanvasRenderMode::ScreenSpaceOverlay, "ScreenSpaceOverlay"},
      {engine::ui::CanvasRenderMode::WorldSpace, "WorldSpace"}};
};

namespace engine::ui {

void Canvas::Reflect(Fields<Canvas>& f) {
  f("renderMode", &Canvas::renderMode)("sortingOrder", &Canvas::sortingOrder)("faceCamera", &Canvas::faceCamera)(
      "worldCamera", &Canvas::worldCamera);
}

void Canvas::Awake() {
  if (!GetComponent<RectTransform>()) gameObject().AddComponent<RectTransform>();
}

void Canvas::OnEnable() {
  if (UISystem* ui = UISystem::Get()) ui->Register(*this);
}

bool Canvas::isRootCanvas() const {
  // Starts at the parent, so a second Canvas on the same object does not count.
  for (const GameObject* g = gameObject().parent(); g; g = g->parent())
    for (const Canvas* c : g->GetComponents<Canvas>())
      if (c->enabled()) return false;
  return true;
}

const Canvas* Canvas::rootCanvas() const {
  const Canvas* root = this;
  // Goes on to the top instead of stopping at the first match, so the last one found is the
  // outermost. With none above, the result is this canvas even when it is disabled, whereas
  // CanvasOf returns null.
  for (const GameObject* g = gameObject().parent(); g; g = g->parent())
    for (const Canvas* c : g->GetComponents<Canvas>())
      if (c->enabled()) root = c;
  return root;
}

float Canvas::scaleFactor() const {
  if (!isScreenSpace()) return 1.f;
  const CanvasScaler* s = GetComponent<CanvasScaler>();
  if (!s || !s->enabled()) return 1.f;
  return s->FactorFor(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
}

Camera* Canvas::eventCamera() const {
  if (isScreenSpace()) return nullptr;
  if (Camera* c = worldCamera.get()) return c;
  return Camera::main();
}

void Canvas::ApplyRootPose() const {
  // Nested canvases keep the pose their parent gives them.
  if (!enabled() || !isRootCanvas()) return;
  Transform& t = transform();
  if (isScreenSpace()) {
    float s = scaleFactor();
    Vector2 pivot(0.5f);
    if (const RectTransform* r = GetComponent<RectTransform>()) pivot = r->pivot;
    // The pivot goes where it lies on the screen, so the rect covers the screen whatever the pivot.
    Vector3 pos(pivot.x * static_cast<float>(Screen::width()), pivot.y * static_cast<float>(Screen::height()), 0.f);
    Vector3 scale(s);
    if (Transform* p = t.parent()) {
      Vector3 ps = p->lossyScale();
      // Divides out the parent's scale so the world scale comes to s: with s = 3 under a parent
      // scaled by 2, the local scale is 1.5. A zero axis divides by 1 to avoid an infinite scale.
      scale = Vector3(s / (ps.x != 0.f ? ps.x : 1.f), s / (ps.y != 0.f ? ps.y : 1.f), s / (ps.z != 0.f ? ps.z : 1.f));
      // Each setter runs only on a difference, since this is called every frame and by layout
      // reads. World values are computed through the parent and may come back rounded, hence Equal
      // here and exact comparison without a parent.
      if (!Vec3::Equal(t.position(), pos)) t.setPosition(pos);
      if (!Quat::Equal(t.rotation(), Quat::identity)) t.setRotation(Quat::identity);
    } else {
      if (t.localPosition() != pos) t.setLocalPosition(pos);
      if (t.localRotation() != Quat::identity) t.setLocalRotation(Quat::identity);
    }
    if (t.localScale() != scale) t.setLocalScale(scale);
  } else if (faceCamera) {
    if (Camera* cam = Camera::main()) {
      // Copies the camera's rotation instead of aiming at its position, so the canvas stays
      // parallel to the view plane.
      Quaternion q = cam->transform().rotation();
      if (!Quat::Equal(t.rotation(), q)) t.setRotation(q);
    }
  }
}

const Canvas* CanvasOf(const GameObject& element) {
  const Canvas* root = nullptr;
  for (const GameObject* g = &element; g; g = g->parent())
    for (const Canvas* c : g->GetComponents<Canvas>())
      if (c->enabled()) root = c;
  return root;
}

}  // namespace engine::ui
