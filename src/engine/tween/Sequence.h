#pragma once
// Tweens played one after another (a coin flying out, then to the counter), with one callback at the
// end. Appending a tween hands it to the sequence: it no longer runs on its own, and it runs on the
// sequence's clock (its own SetUpdate is ignored; its delay counts inside the sequence). Time left over
// when one ends goes to the next, so a sequence lasts exactly the sum of its parts. A part whose
// target is gone is skipped; the sequence's own target ends the whole sequence quietly.

#include <memory>
#include <vector>

#include "engine/tween/Tween.h"

namespace engine {

class Sequence final : public Tween {
 public:
  /// Moves `tween` (made this frame through Tweens) into the sequence.
  Sequence& Append(Tween& tween);
  /// A pause of `seconds`.
  Sequence& AppendInterval(float seconds);
  /// A call at this point of the sequence.
  Sequence& AppendCallback(std::function<void()> callback);

  float duration() const override;
  size_t size() const { return parts_.size(); }

  float Advance(float dt) override;
  void Finish(bool complete) override;

 private:
  std::vector<std::unique_ptr<Tween>> parts_;
  size_t current_ = 0;
};

}  // namespace engine
