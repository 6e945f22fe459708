/*
 * Each factory builds a pair of nested functions: the outer reads the start value once, the inner
 * applies an eased fraction e as from + (to - from) * e. Make wraps the pair in a ValueTween,
 * passes it to Keep for ownership and, for component tweens, sets the target. Those tweens capture
 * a Ref instead of a raw pointer, so each step can test whether the component is still there. The
 * fraction is not clamped here, so an ease that overshoots carries the value past its end: 0 to
 * 100 at e = 1.1 gives 110.
 */
#include "engine/tween/Tweens.h"

#include <memory>

#include "engine/core/Log.h"
#include "engine/scene/Transform.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

// Moves ownership into the installed system and returns the tween in its own type. The downcast
// relies on Add returning the very object it was given.
template <class T>
T& Keep(std::unique_ptr<T> tween) {
  if (TweenSystem* s = TweenSystem::Get()) return static_cast<T&>(s->Add(std::move(tween)));
  // Statics in a template exist once per T, so ValueTween and Sequence each have their own warning
  // flag and orphan slot, and making a tween does not destroy an orphaned sequence.
  static bool warned = false;
  if (!warned) Log::Error("no TweenSystem is installed: tweens do not run");
  warned = true;
  static std::unique_ptr<Tween> orphan;  // kept until the next orphan so the reference stays valid
  // This destroys the former orphan of the same type, so a reference from an earlier call must not
  // be used after this.
  orphan = std::move(tween);
  return static_cast<T&>(*orphan);
}

Tween& Make(float duration, std::function<ValueTween::Applier()> begin, const Object* target) {
  Tween& t = Keep(std::make_unique<ValueTween>(duration, std::move(begin)));
  if (target) t.SetTarget(*target);
  return t;
}

// Adds a fraction of the signed shorter difference on each axis: from 350 to 10 the difference is
// +20, so e = 0.5 gives 360 and not 180. Results may therefore lie outside 0..360.
Vector3 LerpAngles(const Vector3& a, const Vector3& b, float e) {
  return {a.x + Mathf::DeltaAngle(a.x, b.x) * e, a.y + Mathf::DeltaAngle(a.y, b.y) * e, a.z + Mathf::DeltaAngle(a.z, b.z) * e};
}

}  // namespace

Tween& Tweens::Value(float from, float to, float duration, std::function<void(float)> setter) {
  // The null target ties the tween to no object, so whatever the setter refers to must stay alive
  // while the tween runs.
  return Make(duration, [=] { return ValueTween::Applier([=](float e) { setter(from + (to - from) * e); }); }, nullptr);
}

Tween& Tweens::To(std::function<float()> getter, std::function<void(float)> setter, float to, float duration) {
  return Make(duration, [=] {
    float from = getter();
    return ValueTween::Applier([=](float e) { setter(from + (to - from) * e); });
  }, nullptr);
}

Tween& Tweens::Custom(float duration, std::function<ValueTween::Applier()> begin) { return Make(duration, std::move(begin), nullptr); }

Tween& Tweens::Move(Transform& t, const Vector3& to, float duration) {
  Ref<Transform> r(&t);
  return Make(duration, [=] {
    // Read without a test of r, so a live transform is a precondition of the start; only the steps
    // below allow for one that has gone.
    Vector3 from = r->position();
    return ValueTween::Applier([=](float e) {
      if (r) r->setPosition(from + (to - from) * e);
    });
  }, &t);
}

Tween& Tweens::MoveLocal(Transform& t, const Vector3& to, float duration) {
  Ref<Transform> r(&t);
  return Make(duration, [=] {
    Vector3 from = r->localPosition();
    return ValueTween::Applier([=](float e) {
      if (r) r->setLocalPosition(from + (to - from) * e);
    });
  }, &t);
}

Tween& Tweens::Scale(Transform& t, const Vector3& to, float duration) {
  Ref<Transform> r(&t);
  return Make(duration, [=] {
    Vector3 from = r->localScale();
    return ValueTween::Applier([=](float e) {
      if (r) r->setLocalScale(from + (to - from) * e);
    });
  }, &t);
}

Tween& Tweens::Rotate(Transform& t, const Vector3& to, float duration) {
  Ref<Transform> r(&t);
  return Make(duration, [=] {
    Vector3 from = r->eulerAngles();
    return ValueTween::Applier([=](float e) {
      if (r) r->setEulerAngles(LerpAngles(from, to, e));
    });
  }, &t);
}

Tween& Tweens::RotateLocal(Transform& t, const Vector3& to, float duration) {
  Ref<Transform> r(&t);
  return Make(duration, [=] {
    Vector3 from = r->localEulerAngles();
    return ValueTween::Applier([=](float e) {
      if (r) r->setLocalEulerAngles(LerpAngles(from, to, e));
    });
  }, &t);
}

namespace {
Tween& AnchorAxis(ui::RectTransform& rt, int axis, float to, float duration) {
  Ref<ui::RectTransform> r(&rt);
  return Make(duration, [=] {
    float from = r->anchoredPosition3D()[axis];
    return ValueTween::Applier([=](float e) {
      if (!r) return;
      // The whole position is read again at each step and one axis replaced, so X and Y tweens can
      // run together on one rect without undoing each other.
      Vector3 p = r->anchoredPosition3D();
      p[axis] = from + (to - from) * e;
      r->setAnchoredPosition3D(p);
    });
  }, &rt);
}
}  // namespace

Tween& Tweens::AnchorPosX(ui::RectTransform& r, float x, float duration) { return AnchorAxis(r, 0, x, duration); }
Tween& Tweens::AnchorPosY(ui::RectTransform& r, float y, float duration) { return AnchorAxis(r, 1, y, duration); }
Tween& Tweens::AnchorPosZ(ui::RectTransform& r, float z, float duration) { return AnchorAxis(r, 2, z, duration); }

Tween& Tweens::AnchorPos(ui::RectTransform& rt, const Vector2& to, float duration) {
  Ref<ui::RectTransform> r(&rt);
  return Make(duration, [=] {
    Vector2 from = r->anchoredPosition();
    return ValueTween::Applier([=](float e) {
      // Writes x and y together, so a single-axis tween on the same rect competes with it and the
      // last one applied wins.
      if (r) r->setAnchoredPosition(from + (to - from) * e);
    });
  }, &rt);
}

Tween& Tweens::Fade(ui::Graphic& g, float alpha, float duration) {
  Ref<ui::Graphic> r(&g);
  return Make(duration, [=] {
    float from = r->color.a;
    return ValueTween::Applier([=](float e) {
      // Touches only the alpha, so other code may change red, green and blue during the fade.
      if (r) r->color.a = from + (alpha - from) * e;
    });
  }, &g);
}

Tween& Tweens::Fade(ui::CanvasGroup& g, float alpha, float duration) {
  Ref<ui::CanvasGroup> r(&g);
  return Make(duration, [=] {
    float from = r->alpha;
    return ValueTween::Applier([=](float e) {
      if (r) r->alpha = from + (alpha - from) * e;
    });
  }, &g);
}

Sequence& Tweens::MakeSequence() { return Keep(std::make_unique<Sequence>()); }

}  // namespace engine
