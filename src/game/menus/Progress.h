#pragma once
// The player's progress in the persistent store, read and written through one place: the coin
// balance, the cars owned, the selected car and the unlocked level counts. Each change is its own
// committed write (the store commits every SetInt), so a killed game keeps every change that
// returned and never a half of one; a purchase writes the ownership before it takes the coins, so a
// kill between the two can leave a car bought for free but never coins spent on nothing.
//
// Every change is logged once its write has returned ("progress: car 2 owned (coins)", "progress:
// coins 1500 -> 300 (purchase)"), and told to the listener (the run report records them: --report).

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace game {

class Progress {
 public:
  static int Coins();
  /// Stores a new balance; `reason` says why ("purchase", "coin", "level reward", "first run"...).
  static void SetCoins(int value, const std::string& reason);
  static void AddCoins(int amount, const std::string& reason) { SetCoins(Coins() + amount, reason); }

  static bool Owns(int car);
  /// Marks car `car` as owned; `how` is "coins", "videos" or "first run".
  static void SetOwned(int car, const std::string& how, int price = 0);
  static int Selected();
  static void Select(int car);

  /// A record for whoever listens (kind, then fields).
  static void Record(nlohmann::json record);
  using Listener = std::function<void(const nlohmann::json&)>;
  /// One listener at a time (the run report); empty to stop.
  static void SetListener(Listener listener);
};

}  // namespace game
