/*
 * Reads and writes the player's progress directly in PlayerPrefs, with no cached copy to go stale.
 * Each setter stores the value, logs it, then builds a JSON record; Record stamps it with the game
 * time and hands it to the single listener.
 */
#include "game/menus/Progress.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/time/Time.h"
#include "game/menus/Constants.h"

namespace game {

namespace {
// Built on first use, so a listener can be set whatever the order of static initialisation.
Progress::Listener& TheListener() {
  static Progress::Listener listener;
  return listener;
}
}  // namespace

void Progress::SetListener(Listener listener) { TheListener() = std::move(listener); }

void Progress::Record(nlohmann::json record) {
  // Calling an empty std::function would throw, so without a listener the record is dropped here.
  if (!TheListener()) return;
  record["time"] = std::round(engine::Time::time() * 1000.f) / 1000.f;
  TheListener()(record);
}

int Progress::Coins() { return engine::PlayerPrefs::GetInt(Constants::CoinsKey, 0); }

void Progress::SetCoins(int value, const std::string& reason) {
  // Read before the write, or "from" would equal "to". The value is stored unclamped:
  // AddCoins(-1200) on 1500 arrives here as 300.
  int before = Coins();
  engine::PlayerPrefs::SetInt(Constants::CoinsKey, value);
  // A coin flight pays coin by coin; its coins are not logged one by one.
  if (reason != "coin") engine::Log::Info("progress: coins {} -> {} ({})", before, value, reason);
  Record({{"kind", "coins"}, {"from", before}, {"to", value}, {"reason", reason}});
}

bool Progress::Owns(int car) { return engine::PlayerPrefs::GetInt(Constants::PurchasedKey(car), 0) == 1; }

void Progress::SetOwned(int car, const std::string& how, int price) {
  engine::PlayerPrefs::SetInt(Constants::PurchasedKey(car), 1);
  engine::Log::Info("progress: car {} owned ({})", car, how);
  nlohmann::json r = {{"kind", "purchase"}, {"car", car}, {"how", how}};
  // Only a car bought with coins carries a price in its record.
  if (how == "coins") r["price"] = price;
  Record(std::move(r));
}

int Progress::Selected() { return engine::PlayerPrefs::GetInt(Constants::SelectedCharacterKey, 0); }

void Progress::Select(int car) {
  engine::PlayerPrefs::SetInt(Constants::SelectedCharacterKey, car);
  engine::Log::Info("progress: car {} selected", car);
  Record({{"kind", "select"}, {"car", car}});
}

}  // namespace game
