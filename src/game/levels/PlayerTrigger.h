#pragma once
// The player's car as a trigger sees it: a car has several colliders (both halves of its hull), each
// reporting its own enter, stay and exit, so a trigger would count one car several times (a parking
// countdown running at twice the speed, a finish paying twice). This counts the player-tagged colliders
// inside a volume and reports the car entering (first collider in), staying (once per fixed step) and
// leaving (last collider out). A collider destroyed or deactivated inside counts as gone.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {
class Collider;
}

namespace game {

class PlayerTrigger {
 public:
  explicit PlayerTrigger(std::string_view tag) : tag_(tag) {}

  /// True when this collider is the first player collider in (the car enters).
  bool Enter(engine::Collider& other);
  /// True once per fixed step while a player collider is inside.
  bool Stay(engine::Collider& other);
  /// True when this collider was the last player collider in (the car leaves).
  bool Exit(engine::Collider& other);
  bool occupied();
  void Clear() { inside_.clear(); }

 private:
  void Prune();
  std::string_view tag_;
  std::vector<engine::Ref<engine::Collider>> inside_;
  uint64_t lastStayStep_ = ~0ull;
};

}  // namespace game
