#pragma once
// One animated value: after an optional delay it captures its start value, then moves it to its end
// value over `duration` seconds along an easing curve, and calls its completion callback. Made through
// Tweens (Tweens.h) and owned by the runtime's TweenSystem, which steps it once per frame (in game
// time, or in real time with SetUpdate(true)), starting in the frame after the one that made it.
//
// A tween with a target (Tweens sets the animated component as the target) ends quietly, without
// its callback, once the target is destroyed. A Tween& is valid in the frame it was made (for
// chaining settings); keep a TweenHandle to reach it later.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Ref.h"
#include "engine/tween/Ease.h"

namespace engine {

class TweenHandle {
 public:
  TweenHandle() = default;
  explicit TweenHandle(uint64_t id) : id_(id) {}
  /// Still running (or waiting for its delay).
  bool IsActive() const;
  /// Stops it; with `complete` it first jumps to its end value and calls its callback.
  void Kill(bool complete = false) const;
  uint64_t id() const { return id_; }
  explicit operator bool() const { return id_ != 0; }

 private:
  uint64_t id_ = 0;
};

class Tween {
 public:
  Tween();
  virtual ~Tween() = default;
  Tween(const Tween&) = delete;
  Tween& operator=(const Tween&) = delete;

  Tween& SetEase(Ease ease);
  /// Seconds before it starts (it captures its start value then).
  Tween& SetDelay(float seconds);
  /// true: real time, unaffected by the time scale (menus); false (default): game time.
  Tween& SetUpdate(bool unscaledTime);
  /// Ends quietly once this object is gone.
  Tween& SetTarget(const Object& target);
  Tween& OnComplete(std::function<void()> callback);

  TweenHandle handle() const { return TweenHandle(id_); }
  uint64_t id() const { return id_; }
  Ease ease() const { return ease_; }
  float delay() const { return delay_; }
  virtual float duration() const { return duration_; }
  bool unscaledTime() const { return unscaled_; }
  bool finished() const { return finished_; }
  const Ref<Object>& target() const { return target_; }
  /// The target was set and is gone.
  bool targetLost() const { return target_.assigned() && !target_.object(); }

  /// Advances by `dt` seconds. Returns the time left over once it finished in this step (≥ 0), or a
  /// negative value while it runs. A lost target finishes it quietly with 0 left over.
  virtual float Advance(float dt);
  /// Ends it now: with `complete` at its end value with its callback, else where it is.
  virtual void Finish(bool complete);

  uint64_t firstFrame = 0;  ///< the frame in which the TweenSystem first steps it

 protected:
  /// Captures the start value (called once, when the delay is over).
  virtual void Begin() {}
  /// Applies the eased fraction (may leave 0..1 for back and elastic curves).
  virtual void Apply(float eased) { (void)eased; }
  void Complete();

  float duration_ = 0.f;
  float elapsed_ = 0.f;
  float delayLeft_ = 0.f;
  bool started_ = false;
  bool finished_ = false;

 private:
  uint64_t id_;
  Ease ease_ = Ease::QuadOut;
  float delay_ = 0.f;
  bool unscaled_ = false;
  Ref<Object> target_;
  std::function<void()> onComplete_;
};

/// A tween of anything: `begin` runs when the delay is over and returns the function that applies
/// an eased fraction (so it can capture the start value then).
class ValueTween final : public Tween {
 public:
  using Applier = std::function<void(float eased)>;
  ValueTween(float duration, std::function<Applier()> begin);

 protected:
  void Begin() override;
  void Apply(float eased) override;

 private:
  std::function<Applier()> begin_;
  Applier apply_;
};

}  // namespace engine
