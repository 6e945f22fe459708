/*
 * Builds the JSON summary of a level run, on request, from GameManager::LastRun and the saved
 * preferences. The car passed to the callback is not used.
 */
#include "game/levels/LevelReport.h"

#include <cmath>

#include "core/DriveReport.h"
#include "engine/platform/PlayerPrefs.h"
#include "game/levels/GameManager.h"
#include "game/menus/Constants.h"

namespace game {

void LevelReport::Register() {
  kit::DriveReport::AddSummary("level", [](const kit::CarController&) { return Record(); });
}

nlohmann::json LevelReport::Record() {
  const LevelRun& r = GameManager::LastRun;
  // Times are rounded to hundredths: 12.346 becomes 1235 after scaling, then 12.35. Without a
  // payout, coinsBefore reads the same saved balance as coinsAfter, so the two match.
  nlohmann::json j = {{"mode", r.mode},
                      {"level", r.level},
                      {"result", r.result.empty() ? std::string("unfinished") : r.result},
                      {"timeTaken", std::round(static_cast<double>(r.timeTaken) * 100.0) / 100.0},
                      {"coinsPaid", r.coinsPaid},
                      {"coinsBefore", r.coinsPaid ? r.coinsBefore : engine::PlayerPrefs::GetInt(Constants::CoinsKey, 0)},
                      {"coinsAfter", engine::PlayerPrefs::GetInt(Constants::CoinsKey, 0)},
                      {"unlockedMode1", engine::PlayerPrefs::GetInt(Constants::Mode1UnlockedLevels, 1)},
                      {"unlockedMode2", engine::PlayerPrefs::GetInt(Constants::Mode2UnlockedLevels, 1)},
                      {"started", r.started}};
  // The key is present only on a failed run; readers must allow for its absence.
  if (r.result == "failed") j["reason"] = FailReasonName(r.reason);
  return j;
}

}  // namespace game
