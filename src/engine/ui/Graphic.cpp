/*
 * Turns a graphic's own geometry into final vertices and answers pointer hits. BuildMesh runs the
 * subclass's PopulateMesh, then the effects, then the colour factors. The fade has no per-frame
 * update: CrossFadeColor records its ends and start time, and tint() works out the current value
 * whenever it is asked.
 */
#include "engine/ui/Graphic.h"

#include "engine/assets/Serialize.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Shadow.h"

namespace engine::ui {

void Graphic::Reflect(Fields<Graphic>& f) { f("color", &Graphic::color)("raycastTarget", &Graphic::raycastTarget); }

void Graphic::Awake() {
  if (!GetComponent<RectTransform>()) gameObject().AddComponent<RectTransform>();
}

RectTransform& Graphic::rectTransform() const {
  RectTransform* r = GetComponent<RectTransform>();
  if (!r) r = gameObject().AddComponent<RectTransform>();
  return *r;
}

const Canvas* Graphic::canvas() const { return CanvasOf(gameObject()); }

void Graphic::BuildMesh(UIMesh& mesh, float groupAlpha) const {
  mesh.Clear();
  PopulateMesh(mesh);
  // Effects run before the tint loop, so vertices they add fade along with the graphic.
  for (const Shadow* effect : GetComponents<Shadow>())
    if (effect->enabled()) effect->ModifyMesh(mesh, usesDistanceField());
  Color t = tint();
  for (auto& v : mesh.vertices) {
    v.color = Color(v.color.r * t.r, v.color.g * t.g, v.color.b * t.b, v.color.a * t.a * groupAlpha);
    v.outlineColor.a *= t.a * groupAlpha;
  }
}

void Graphic::CrossFadeColor(const Color& target, float duration, bool ignoreTimeScale, bool useAlpha) {
  // Starting from the tint of this moment lets a new fade interrupt a running one without a jump.
  Color from = tint();
  Color to = useAlpha ? target : Color(target.r, target.g, target.b, from.a);
  tintFrom_ = from;
  tintTo_ = to;
  tintUnscaled_ = ignoreTimeScale;
  tintStart_ = ignoreTimeScale ? Time::unscaledTime() : Time::time();
  tintDuration_ = std::max(0.f, duration);
}

Color Graphic::tint() const {
  if (tintDuration_ <= 0.f) return tintTo_;
  // Must read the same clock that set tintStart_. A fade of 0.2 seconds asked 0.05 seconds after
  // its start gives t = 0.25.
  double now = tintUnscaled_ ? Time::unscaledTime() : Time::time();
  float t = static_cast<float>((now - tintStart_) / tintDuration_);
  return Color::Lerp(tintFrom_, tintTo_, t);
}

bool Graphic::Raycast(const Vector2& screenPoint, const Camera* camera) const {
  if (!raycastTarget || !isActiveAndEnabled()) return false;
  if (!CanvasGroup::BlocksRaycastsAt(gameObject())) return false;
  return rectTransform().ContainsScreenPoint(screenPoint, camera);
}

}  // namespace engine::ui
