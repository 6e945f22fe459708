#pragma once
// What a headless run (--report) records of the scene chain, beside the car's telemetry: every scene
// entered (name, game time), every change of the coin balance (from, to, why), every car bought or
// unlocked (index, how, price) and every selection, and the balance and the selected car at the end.
// The whole run from the splash into a level is then one report ("menus" in the file).

#include <nlohmann/json.hpp>

namespace engine {
class Runtime;
}

namespace game {

class MenuReport {
 public:
  /// Starts recording (once per process; the app calls it when --report is given).
  static void Install(engine::Runtime& runtime);
  /// The records so far.
  static nlohmann::json Records();
};

}  // namespace game
