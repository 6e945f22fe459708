#pragma once
// Making tweens. Each returns the new tween for chaining settings (ease, delay, real time, callback):
//
//   Tweens::AnchorPosY(rect, 120.f, 0.4f).SetEase(Ease::BackOut).SetUpdate(true).OnComplete([] {...});
//   Sequence& s = Tweens::MakeSequence();
//   s.Append(Tweens::Move(coin, spot, 0.4f).SetEase(Ease::BackOut)).Append(Tweens::Move(coin, bank, 0.3f));
//
// Every tween of a component targets that component (it ends quietly when the component goes). Start
// values are read when the tween starts (after its delay), so a tween moves from wherever the value is
// then. Rotations turn each Euler axis the shorter way. Needs a TweenSystem on the current runtime
// (UISystem::Install adds one); without it the tween is made but never runs (logged once).

#include <functional>

#include "engine/math/Math.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"

namespace engine {

class Transform;
namespace ui {
class RectTransform;
class Graphic;
class CanvasGroup;
}  // namespace ui

class Tweens {
 public:
  /// From `from` to `to`, giving each value to `setter`.
  static Tween& Value(float from, float to, float duration, std::function<void(float)> setter);
  /// From what `getter` reads at the start to `to`.
  static Tween& To(std::function<float()> getter, std::function<void(float)> setter, float to, float duration);
  /// Anything: `begin` runs at the start and returns the function that applies an eased fraction.
  static Tween& Custom(float duration, std::function<ValueTween::Applier()> begin);

  static Tween& Move(Transform& t, const Vector3& worldPosition, float duration);
  static Tween& MoveLocal(Transform& t, const Vector3& localPosition, float duration);
  static Tween& Scale(Transform& t, const Vector3& localScale, float duration);
  /// World Euler angles, degrees.
  static Tween& Rotate(Transform& t, const Vector3& eulerAngles, float duration);
  static Tween& RotateLocal(Transform& t, const Vector3& localEulerAngles, float duration);

  static Tween& AnchorPosX(ui::RectTransform& r, float x, float duration);
  static Tween& AnchorPosY(ui::RectTransform& r, float y, float duration);
  /// The depth coordinate (anchoredPosition3D.z).
  static Tween& AnchorPosZ(ui::RectTransform& r, float z, float duration);
  static Tween& AnchorPos(ui::RectTransform& r, const Vector2& position, float duration);
  /// The alpha of a graphic's colour.
  static Tween& Fade(ui::Graphic& g, float alpha, float duration);
  static Tween& Fade(ui::CanvasGroup& g, float alpha, float duration);

  static Sequence& MakeSequence();
};

}  // namespace engine
