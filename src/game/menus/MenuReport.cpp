/*
 * Collects run records in one process-wide JSON document. Install hooks the Progress listener and
 * the runtime's scene-loaded callbacks, which append entries as things happen, and registers a
 * report section that calls Records for the result.
 */
#include "game/menus/MenuReport.h"

#include <cmath>

#include "core/DriveReport.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "game/menus/Progress.h"

namespace game {

namespace {
nlohmann::json& Doc() {
  static nlohmann::json doc = {{"scenes", nlohmann::json::array()},
                               {"coins", nlohmann::json::array()},
                               {"purchases", nlohmann::json::array()},
                               {"selections", nlohmann::json::array()}};
  return doc;
}
}  // namespace

void MenuReport::Install(engine::Runtime& runtime) {
  Progress::SetListener([](const nlohmann::json& r) {
    std::string kind = r.value("kind", "");
    nlohmann::json entry = r;
    // The kind only picks the array, so the stored entry goes without it; a record of another kind
    // is dropped.
    entry.erase("kind");
    if (kind == "coins") Doc()["coins"].push_back(entry);
    else if (kind == "purchase") Doc()["purchases"].push_back(entry);
    else if (kind == "select") Doc()["selections"].push_back(entry);
  });
  runtime.sceneLoadedCallbacks.push_back([](engine::Scene& s) {
    // Rounded to milliseconds: 12.34567 s is recorded as about 12.346.
    Doc()["scenes"].push_back({{"name", s.name()}, {"time", std::round(engine::Time::time() * 1000.f) / 1000.f}});
  });
  kit::DriveReport::AddSection("menus", [] { return Records(); });
}

nlohmann::json MenuReport::Records() {
  // Works on a copy, so the balance and selection are read afresh on each call and never enter the
  // running document.
  nlohmann::json out = Doc();
  out["balance"] = Progress::Coins();
  out["selected"] = Progress::Selected();
  return out;
}

}  // namespace game
