#include "core/DriveReport.h"

#include <fstream>

#include "core/GameController.h"
#include "engine/core/Log.h"
#include "engine/physics/WheelCollider.h"
#include "engine/scene/Find.h"
#include "engine/time/Time.h"
#include "vehicles/CarController.h"
#include "vehicles/GroundConfig.h"
#include "vehicles/Wheel.h"

namespace kit {

namespace {
std::vector<std::pair<std::string, DriveReport::Summary>>& Summaries() {
  static std::vector<std::pair<std::string, DriveReport::Summary>> s;
  return s;
}
std::vector<std::pair<std::string, std::function<nlohmann::json()>>>& Sections() {
  static std::vector<std::pair<std::string, std::function<nlohmann::json()>>> s;
  return s;
}
float Round(float v, float scale = 1000.f) { return std::round(v * scale) / scale; }
nlohmann::json Vec(const engine::Vector3& v) { return {Round(v.x), Round(v.y), Round(v.z)}; }
}  // namespace

DriveReport& DriveReport::Install(engine::Runtime& runtime, std::string path) {
  auto report = std::make_unique<DriveReport>();
  report->path_ = std::move(path);
  return *runtime.AddSystem(std::move(report));
}

DriveReport* DriveReport::Current() {
  engine::Runtime* rt = engine::Runtime::TryCurrent();
  return rt ? rt->GetSystem<DriveReport>() : nullptr;
}

void DriveReport::AddSummary(std::string key, Summary fn) {
  for (auto& [k, f] : Summaries())
    if (k == key) {
      f = std::move(fn);
      return;
    }
  Summaries().emplace_back(std::move(key), std::move(fn));
}

void DriveReport::AddSection(std::string key, std::function<nlohmann::json()> fn) {
  for (auto& [k, f] : Sections())
    if (k == key) {
      f = std::move(fn);
      return;
    }
  Sections().emplace_back(std::move(key), std::move(fn));
}

CarController* DriveReport::Car() {
  // The player's car; after a repair or a car switch the new one.
  if (GameController* gc = GameController::instance.get())
    if (CarController* c = gc->PlayerCar1.get()) return c;
  if (!car_) car_ = engine::FindObjectOfType<CarController>();
  return car_.get();
}

void DriveReport::AfterFixedStep() {
  CarController* car = Car();
  if (!car) return;
  float t = engine::Time::fixedTime() + engine::Time::fixedDeltaTime();
  float kmh = car->CurrentSpeed() * 3.6f;
  topKmh_ = std::max(topKmh_, kmh);
  if (zeroTo100_ < 0.f && kmh >= 100.f) zeroTo100_ = t;
  engine::Vector3 p = car->transform().position();
  if (havePos_) distance_ += glm::length(p - lastPos_);
  lastPos_ = p;
  havePos_ = true;
  nlohmann::json wheels = nlohmann::json::array();
  for (const auto& w : car->Wheels) {
    if (!w) continue;
    engine::WheelHit hit = w->GetHit();
    const GroundConfigPtr& g = w->CurrentGroundConfig();
    wheels.push_back({{"rpm", Round(w->RPM(), 10.f)},
                      {"forwardSlip", Round(hit.forwardSlip)},
                      {"sidewaysSlip", Round(hit.sidewaysSlip)},
                      {"grounded", w->IsGrounded()},
                      {"ground", g ? g->Caption : std::string()}});
  }
  steps_.push_back({{"time", Round(t)},
                    {"position", Vec(p)},
                    {"speed", Round(car->CurrentSpeed())},
                    {"SpeedInHour", Round(car->SpeedInHour(), 100.f)},
                    {"gear", car->CurrentGear()},
                    {"EngineRPM", Round(car->EngineRPM(), 1.f)},
                    {"wheels", wheels}});
}

bool DriveReport::Write(uint64_t stateHash, const std::string& scene, uint64_t seed) {
  nlohmann::json summary = {{"zeroTo100", zeroTo100_ < 0.f ? nlohmann::json(nullptr) : nlohmann::json(Round(zeroTo100_, 100.f))},
                            {"topSpeedKmh", Round(topKmh_, 10.f)},
                            {"distance", Round(static_cast<float>(distance_), 10.f)}};
  if (CarController* car = Car()) {
    summary["car"] = car->VehicleName;
    for (const auto& [key, fn] : Summaries()) summary[key] = fn(*car);
  }
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(stateHash));
  nlohmann::json doc = {{"scene", scene}, {"seed", seed}, {"fixedDeltaTime", engine::Time::fixedDeltaTime()},
                        {"summary", summary}, {"steps", steps_}, {"stateHash", hash}};
  for (const auto& [key, fn] : Sections()) doc[key] = fn();
  std::ofstream out(path_);
  if (!out) {
    engine::Log::Error("the report cannot be written to {}", path_);
    return false;
  }
  out << doc.dump(1) << "\n";
  return static_cast<bool>(out);
}

}  // namespace kit
