#pragma once
// Telemetry of a headless run (crumple --report FILE): one record per fixed step of the player's car
// (time, position, speed, gear, engine and wheel speeds, slips, the ground under each wheel, how
// upright it is; a bike's lean and crash; a hitched trailer's gap, joint limit, angle and uprightness), a
// summary (0-100 km/h, top speed, distance, the least upright moment, a bike's largest lean and crashes,
// the trailer's hitches) and the state hash at the end, written as JSON when the run ends.
// Other subsystems add their own summary fields (damage per part...) with AddSummary, and fields of
// their own beside the summary with AddSection.

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/scene/Runtime.h"

namespace kit {

class CarController;

class DriveReport : public engine::System {
 public:
  using Summary = std::function<nlohmann::json(const CarController& car)>;

  static DriveReport& Install(engine::Runtime& runtime, std::string path);
  static DriveReport* Current();
  /// A field of the summary, computed from the car when the report is written.
  static void AddSummary(std::string key, Summary fn);
  /// A top-level field of the report, computed when it is written, with or without a car (the menus'
  /// records: scenes entered, coin changes, purchases).
  static void AddSection(std::string key, std::function<nlohmann::json()> fn);

  void AfterFixedStep() override;
  /// Writes the file; false (logged) when it cannot be written.
  bool Write(uint64_t stateHash, const std::string& scene, uint64_t seed);

  const nlohmann::json& steps() const { return steps_; }

 private:
  CarController* Car();
  std::string path_;
  engine::Ref<CarController> car_;
  nlohmann::json steps_ = nlohmann::json::array();
  float zeroTo100_ = -1.f;
  float topKmh_ = 0.f;
  double distance_ = 0.0;
  engine::Vector3 lastPos_{0.f};
  bool havePos_ = false;
  float minUp_ = 1.f;
  float maxLean_ = -1.f;  ///< degrees; below 0 until a bike is driven
  int crashes_ = 0;
  bool wasInCrash_ = false;
  std::string trailerName_;
  int hitches_ = 0, hitchedSteps_ = 0;
  bool wasHitched_ = false;
  float maxHitchAngle_ = 0.f, trailerMinUp_ = 1.f;
};

}  // namespace kit
