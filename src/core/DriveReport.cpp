/*
 * Samples the player's car after each fixed step, appending one JSON record and updating running
 * extremes and counters, then folds them into a summary when the report is written. Callbacks
 * registered by key live in two lists shared by the whole process, outside any report object, so
 * they can be added before a report is installed. Write only reads what the steps have
 * accumulated, so it belongs after the last step of the run.
 */
#include "core/DriveReport.h"

#include <fstream>

#include "core/GameController.h"
#include "engine/core/Log.h"
#include "engine/physics/WheelCollider.h"
#include "engine/scene/Find.h"
#include "engine/time/Time.h"
#include "engine/physics/ConfigurableJoint.h"
#include "vehicles/BikeController.h"
#include "vehicles/CarController.h"
#include "vehicles/TrailerController.h"
#include "vehicles/GroundConfig.h"
#include "vehicles/Wheel.h"

namespace kit {

namespace {
// A function-local static is built on first use, so a registration made during static
// initialization elsewhere still finds a live list. The vector keeps the callbacks in registration
// order.
std::vector<std::pair<std::string, DriveReport::Summary>>& Summaries() {
  static std::vector<std::pair<std::string, DriveReport::Summary>> s;
  return s;
}
std::vector<std::pair<std::string, std::function<nlohmann::json()>>>& Sections() {
  static std::vector<std::pair<std::string, std::function<nlohmann::json()>>> s;
  return s;
}
// Keeps as many decimals as the scale has zeros: 12.3456 at scale 1000 becomes 12346 and then
// 12.346; scale 1 gives whole numbers.
float Round(float v, float scale = 1000.f) { return std::round(v * scale) / scale; }
nlohmann::json Vec(const engine::Vector3& v) { return {Round(v.x), Round(v.y), Round(v.z)}; }
}  // namespace

// The path is set before ownership moves into the runtime; the caller gets a reference only and
// must not delete the report.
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
  // A key registered twice keeps its place in the list and takes the newer callback, so one key
  // never runs two.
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
  // Fallback when no controller holds a player car. The scene search is repeated only while the
  // cached reference is empty, not on every step.
  if (!car_) car_ = engine::FindObjectOfType<CarController>();
  return car_.get();
}

void DriveReport::AfterFixedStep() {
  CarController* car = Car();
  if (!car) return;
  // Stamps the record one step past fixedTime: with a step of 0.02 and fixedTime 1.00 the record
  // says 1.02.
  float t = engine::Time::fixedTime() + engine::Time::fixedDeltaTime();
  float kmh = car->CurrentSpeed() * 3.6f;
  topKmh_ = std::max(topKmh_, kmh);
  // The negative start value marks "not reached yet", so only the first crossing is kept. The
  // result is the run's clock at that moment, including any time spent standing.
  if (zeroTo100_ < 0.f && kmh >= 100.f) zeroTo100_ = t;
  engine::Vector3 p = car->transform().position();
  // The first sample has no predecessor; without the flag the distance would include the stretch
  // from the world origin to the spawn point.
  if (havePos_) distance_ += glm::length(p - lastPos_);
  lastPos_ = p;
  havePos_ = true;
  nlohmann::json wheels = nlohmann::json::array();
  for (const auto& w : car->Wheels) {
    // Empty wheel slots are left out, so a position in this array can differ from the index in
    // Wheels.
    if (!w) continue;
    engine::WheelHit hit = w->GetHit();
    const GroundConfigPtr& g = w->CurrentGroundConfig();
    wheels.push_back({{"rpm", Round(w->RPM(), 10.f)},
                      {"forwardSlip", Round(hit.forwardSlip)},
                      {"sidewaysSlip", Round(hit.sidewaysSlip)},
                      {"grounded", w->IsGrounded()},
                      {"ground", g ? g->Caption : std::string()}});
  }
  // How upright the car is: the world-up part of its up axis (1 level, 0 on its side, below 0 on its roof).
  float up = car->transform().up().y;
  minUp_ = std::min(minUp_, up);
  nlohmann::json step = {{"time", Round(t)},
                         {"position", Vec(p)},
                         {"speed", Round(car->CurrentSpeed())},
                         {"SpeedInHour", Round(car->SpeedInHour(), 100.f)},
                         {"gear", car->CurrentGear()},
                         {"EngineRPM", Round(car->EngineRPM(), 1.f)},
                         {"up", Round(up)},
                         {"wheels", wheels}};
  if (const auto* bike = dynamic_cast<const BikeController*>(car)) {
    step["lean"] = Round(bike->CurrentLean(), 100.f);
    step["inCrash"] = bike->InCrash();
    // The maximum starts at -1 and an absolute lean is at least 0, so the first bike step makes it
    // non-negative. Write uses that sign to decide whether to add the bike block.
    maxLean_ = std::max(maxLean_, std::fabs(bike->CurrentLean()));
    // Counts the step on which a crash begins: a crash lasting 50 steps adds one, because
    // wasInCrash_ is true from the second step on.
    if (bike->InCrash() && !wasInCrash_) ++crashes_;
    wasInCrash_ = bike->InCrash();
  }
  if (const TrailerController* trailer = car->ConnectedTrailer()) {
    // The hitch: how far the coupler is from the tow ball, how far the joint has closed, the angle
    // between car and trailer headings (degrees, positive: the trailer swung to the right).
    float gap = car->TrailerConnectorPosition && trailer->TrailerConnectorPosition
                    ? engine::Vec3::Distance(car->TrailerConnectorPosition->position(), trailer->TrailerConnectorPosition->position())
                    : 0.f;
    const engine::ConfigurableJoint* j = trailer->ConfigurableJoint();
    engine::Vector3 fc = car->transform().forward(), ft = trailer->transform().forward();
    // Flattened to the ground plane so that a slope or a pitching trailer does not enter the
    // heading angle.
    fc.y = ft.y = 0.f;
    float angle = engine::Vec3::SignedAngle(fc, ft, engine::Vec3::up);
    float tup = trailer->transform().up().y;
    // A limit of -1 means the trailer has no joint at this moment.
    step["trailer"] = {{"name", trailer->VehicleName}, {"gap", Round(gap)}, {"limit", j ? Round(j->linearLimit.limit) : -1.f},
                       {"angle", Round(angle, 10.f)}, {"up", Round(tup)}};
    trailerName_ = trailer->VehicleName;
    // wasHitched_ still holds the previous step's state here, so this counts new hitches; it must
    // run before the update below.
    if (!wasHitched_) ++hitches_;
    trailerMinUp_ = std::min(trailerMinUp_, tup);
    maxHitchAngle_ = std::max(maxHitchAngle_, std::fabs(angle));
    hitchedSteps_++;
  }
  // Outside the trailer branch on purpose: a step without a trailer has to clear the flag, or a
  // second hitch would not be counted.
  wasHitched_ = car->ConnectedTrailer() != nullptr;
  steps_.push_back(std::move(step));
}

bool DriveReport::Write(uint64_t stateHash, const std::string& scene, uint64_t seed) {
  // JSON null, not -1, tells a reader that 100 km/h was never reached.
  nlohmann::json summary = {{"zeroTo100", zeroTo100_ < 0.f ? nlohmann::json(nullptr) : nlohmann::json(Round(zeroTo100_, 100.f))},
                            {"topSpeedKmh", Round(topKmh_, 10.f)},
                            {"distance", Round(static_cast<float>(distance_), 10.f)}};
  summary["minUp"] = Round(minUp_);
  // On its side or worse at some point (the car, or its trailer while hitched); a bike's crash too.
  summary["tippedOver"] = minUp_ < 0.35f || trailerMinUp_ < 0.35f || crashes_ > 0;
  if (maxLean_ >= 0.f) summary["bike"] = {{"maxLean", Round(maxLean_, 10.f)}, {"crashes", crashes_}};
  // The time hitched comes from the step count: 250 steps of 0.02 s give 5 s. The "hitched" field
  // is the state at the last recorded step.
  if (hitches_ > 0)
    summary["trailer"] = {{"name", trailerName_},
                          {"hitches", hitches_},
                          {"hitched", wasHitched_},
                          {"hitchedSeconds", Round(static_cast<float>(hitchedSteps_) * engine::Time::fixedDeltaTime(), 10.f)},
                          {"maxAngle", Round(maxHitchAngle_, 10.f)},
                          {"minUp", Round(trailerMinUp_)}};
  // The callbacks take the car by reference, so without a car their fields, and the list of parts
  // that came apart, are absent.
  if (CarController* car = Car()) {
    summary["car"] = car->VehicleName;
    // Runs before the damage scan below, which reads the "damage" field that a callback may have
    // put in. A callback whose key equals a field set above replaces that field.
    for (const auto& [key, fn] : Summaries()) summary[key] = fn(*car);
    // Whatever lost or loosened a part without ever being hit came apart on its own: a fault.
    nlohmann::json apart = nlohmann::json::array();
    if (summary.contains("damage") && summary["damage"].is_object())
      for (auto it = summary["damage"].begin(); it != summary["damage"].end(); ++it) {
        const nlohmann::json& d = it.value();
        // Absent fields count as zero collisions and empty lists. An entry with 0 collisions and
        // one lost part is listed; the same entry with 2 collisions is not.
        if (d.value("collisions", 0) == 0 && (!d.value("lost", nlohmann::json::array()).empty() ||
                                               !d.value("loose", nlohmann::json::array()).empty()))
          apart.push_back(it.key());
      }
    summary["apartWithoutHit"] = apart;
  }
  // Sixteen hex digits and the terminator. The hash is stored as text because many JSON readers
  // hold numbers as doubles, which lose exactness above 2^53.
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(stateHash));
  nlohmann::json doc = {{"scene", scene}, {"seed", seed}, {"fixedDeltaTime", engine::Time::fixedDeltaTime()},
                        {"summary", summary}, {"steps", steps_}, {"stateHash", hash}};
  // Sections come last, so one named like a field above, such as "steps", would replace it.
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
