#pragma once
// The "level" record of --report: the mode and level played, the result (completed, or failed and why),
// the seconds driven, the coins paid and the balance before and after, and the unlocked counts of both
// modes afterwards. Registered with the drive report when a gameplay scene's game manager starts, so
// runs of other scenes carry no such record.

#include <nlohmann/json.hpp>

namespace game {

class LevelReport {
 public:
  static void Register();
  static nlohmann::json Record();
};

}  // namespace game
