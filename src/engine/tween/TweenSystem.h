#pragma once
// Owns and steps the runtime's tweens, once per frame in BeforeUpdate (before Update): each with the
// frame's game delta, or its real delta for tweens in unscaled time. Tweens made during a frame
// start moving in the next one. Completion callbacks run there; one that throws is logged and the
// tween ends. UISystem::Install adds a TweenSystem; install one yourself when tweening without UI.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/scene/Runtime.h"
#include "engine/tween/Tween.h"

namespace engine {

class TweenSystem : public System {
 public:
  static TweenSystem& Install(Runtime& runtime);
  /// The current runtime's tween system, or null.
  static TweenSystem* Get();

  /// Takes a new tween (Tweens calls it).
  Tween& Add(std::unique_ptr<Tween> tween);
  /// Takes a tween back out (a sequence adopting it); null when it is not a top-level tween.
  std::unique_ptr<Tween> Detach(const Tween& tween);
  /// A running top-level tween by id, or null.
  Tween* Find(uint64_t id) const;
  /// Ends every tween whose target is `target` (without callbacks unless `complete`).
  int Kill(const Object& target, bool complete = false);
  void KillAll();
  int activeCount() const;

  void BeforeUpdate() override;

 private:
  std::vector<std::unique_ptr<Tween>> tweens_;
};

}  // namespace engine
