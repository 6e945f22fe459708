#pragma once
// Reads the promotion feed: a JSON array of objects with the keys "name", "bundle_id", "status",
// "thumbnail_url" and "game_link". The reader trusts nothing in it: nesting deeper than
// `maxDepth` is refused before parsing, a body that is not an array is refused, an entry that is not
// an object is skipped, a key of the wrong type leaves its field empty, other keys are ignored, and
// entries past `maxGames` are dropped. Each of these is reported in `problems` (one plain line each).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "game/promotion/GameAttributesServer.h"

namespace game {

struct PromotionFeedLimits {
  int maxDepth = 16;       ///< arrays and objects inside each other; a record needs 2
  size_t maxGames = 24;    ///< records kept; each becomes a tile with a downloaded picture
};

class PromotionFeed {
 public:
  /// False (with `error`) when the body is not a JSON array within the limits; `out` is then empty.
  static bool Parse(std::string_view body, const PromotionFeedLimits& limits, std::vector<GameAttributesServer>& out,
                    std::vector<std::string>& problems, std::string& error);
  /// Deepest nesting of arrays and objects in a JSON text (strings skipped), stopping once past `limit`.
  static int NestingDepth(std::string_view text, int limit);
};

}  // namespace game
