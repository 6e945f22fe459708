/*
 * Plays the authored animations of a menu element and puts it back when it is hidden. PlayTween
 * checks the index and then either calls Start directly or goes through the Play routine, which
 * waits first; Start creates the tweens for the entry's kind.
 */
#include "game/menus/UIElementTweener.h"

#include "engine/assets/Serialize.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/RectTransform.h"

namespace game {

void UIElementTweener::Reflect(engine::Fields<UIElementTweener>& f) { f("tweenProperties", &UIElementTweener::tweenProperties); }

void UIElementTweener::OnEnable() {
  for (size_t i = 0; i < tweenProperties.size(); ++i)
    if (tweenProperties[i].OnStartPlay) PlayTween(static_cast<int>(i));
  // Cached after the loop, so entries started above on the first show find rect_ empty and Start
  // looks the component up itself.
  rect_ = GetComponent<engine::ui::RectTransform>();
}

void UIElementTweener::PlayTween(int i) {
  // The sign is tested before the cast to size_t, where -1 would become a huge index.
  if (i < 0 || i >= static_cast<int>(tweenProperties.size())) {
    engine::Log::Error("[{}] UIElementTweener has no tween {} (it has {})", objectName(), i, tweenProperties.size());
    return;
  }
  const TweenProperties& entry = tweenProperties[static_cast<size_t>(i)];
  if (entry.waitInStart > 0.f) StartRoutine(Play(entry));
  else Start(entry);
}

// Takes the entry by value: the routine outlives the call, and a reference into tweenProperties
// could dangle if the list changed during the wait.
engine::Routine UIElementTweener::Play(TweenProperties entry) {
  co_await engine::WaitForSeconds(entry.waitInStart);
  Start(entry);
}

void UIElementTweener::Start(const TweenProperties& e) {
  engine::Transform& t = transform();
  switch (e.tweenType) {
    case TweenType::position: {
      if (e.SuddenMove) t.setPosition(e.initialVector);
      engine::ui::RectTransform* r = rect_ ? rect_.get() : GetComponent<engine::ui::RectTransform>();
      if (!r) {
        engine::Log::Error("[{}] a position tween needs a RectTransform", objectName());
        return;
      }
      // SetUpdate(true) runs the tween on unscaled time, so it moves even while the game is
      // paused; the wait in Play is game time and does not pass then.
      engine::Tweens::AnchorPosX(*r, e.finalVector.x, e.time).SetEase(e.animationType).SetUpdate(true);
      engine::Tweens::AnchorPosY(*r, e.finalVector.y, e.time).SetEase(e.animationType).SetUpdate(true);
      engine::Tweens::AnchorPosZ(*r, e.finalVector.z, e.time).SetEase(e.animationType).SetUpdate(true);
      break;
    }
    case TweenType::rotation:
      if (e.SuddenMove) t.setLocalEulerAngles(e.initialVector);
      engine::Tweens::Rotate(t, e.finalVector, e.time).SetEase(e.animationType).SetUpdate(true);
      break;
    case TweenType::scale:
      // Scale starts from initialVector whether or not SuddenMove is set, unlike the other two
      // kinds.
      t.setLocalScale(e.initialVector);
      engine::Tweens::Scale(t, e.finalVector, e.time).SetEase(e.animationType).SetUpdate(true);
      break;
    default: break;  // not one of the three kinds: plays nothing
  }
}

void UIElementTweener::OnDisable() {
  if (tweenProperties.empty()) {
    engine::Log::Warning("[{}] UIElementTweener has no tweens; nothing to reset on hide", objectName());
    return;
  }
  // Entry 0 is used even if it is not marked OnStartPlay, so its order in the list matters.
  const TweenProperties& e = tweenProperties.front();
  engine::Transform& t = transform();
  switch (e.tweenType) {
    case TweenType::position: t.setLocalPosition(e.initialVector); break;
    case TweenType::rotation: t.setLocalEulerAngles(e.initialVector); break;
    case TweenType::scale: t.setLocalScale(e.initialVector); break;
    default: break;
  }
}

}  // namespace game
