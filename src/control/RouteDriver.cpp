/*
 * Reads a route file into legs, then drives the player's car along them by writing scripted input.
 * Load returns no driver if a check fails, Install gives the driver its input system and hands it
 * to the runtime, and BeforeUpdate then works frame by frame. It first switches cars until the
 * requested one is driven, then steps leg_ past finished legs with LegDone and NextLeg and gives
 * the current leg to Drive. Drive picks a point ahead and asks SteerTowards for the steering.
 * finished_ ends the driving, and timedOut_ marks an end with legs or the car switch left undone.
 */
#include "control/RouteDriver.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include <nlohmann/json.hpp>

#include "core/DriveReport.h"
#include "core/GameController.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Find.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "vehicles/CarController.h"
#include "vehicles/TrailerController.h"
#include "vehicles/Wheel.h"

namespace kit {

namespace {

using Json = nlohmann::json;
using engine::Vector2;
using engine::Vector3;

// Shared by Drive, which stops braking at this speed, and LegDone, which starts a stop's wait
// below it. If the two differed, the car could roll with neither braking nor waiting.
constexpr float kStopped = 0.3f;  ///< m/s below which the car counts as standing

Vector2 Flat(const Vector3& v) { return {v.x, v.z}; }

/// Signed speed along the car's heading (m/s, negative backing up).
float ForwardSpeed(const CarController& car) {
  const engine::Rigidbody* rb = car.RB();
  // The dot product keeps just the part of the velocity along the heading, so a pure sideways
  // slide reads as 0.
  return rb ? engine::Vec3::Dot(rb->velocity(), car.transform().forward()) : 0.f;
}

}  // namespace

std::unique_ptr<RouteDriver> RouteDriver::Load(const std::string& path, const engine::InputSystem& input, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = path + ": cannot be read";
    return nullptr;
  }
  Json j;
  try {
    j = Json::parse(in);
  } catch (const Json::parse_error& e) {
    error = path + ": not valid JSON: " + e.what();
    return nullptr;
  }
  // Fills in error and yields null, so a check can report and leave Load in one statement; a
  // half-built driver is then freed by its unique_ptr.
  auto fail = [&](const std::string& where, const std::string& what) {
    error = path + ": " + where + ": " + what;
    return nullptr;
  };
  // The tests run left to right, so the key is indexed only once it is known to exist; indexing a
  // missing key would insert it.
  if (!j.is_object() || !j.contains("route") || !j["route"].is_array() || j["route"].empty())
    return fail("(top)", "expected an object with a non-empty \"route\" list");
  auto driver = std::unique_ptr<RouteDriver>(new RouteDriver());
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    if (k == "description" || k == "route") continue;
    if (k == "vehicle") {
      if (!it->is_string()) return fail(k, "expected the VehicleName of a car of the scene");
      driver->vehicle_ = it->get<std::string>();
    } else if (k == "park") {
      const Json& v = *it;
      bool ok = v.is_array() && v.size() == 2;
      for (size_t c = 0; ok && c < 2; ++c)
        ok = v[c].is_array() && v[c].size() == 2 && v[c][0].is_number() && v[c][1].is_number();
      if (!ok) return fail(k, "expected [[x0, z0], [x1, z1]], two corners of the box in metres");
      // The two corners may come in either diagonal order: [[5, 0], [1, 4]] gives parkMin_ (1, 0)
      // and parkMax_ (5, 4), which the comparisons in Parked rely on.
      Vector2 a(v[0][0].get<float>(), v[0][1].get<float>()), b(v[1][0].get<float>(), v[1][1].get<float>());
      driver->parkMin_ = glm::min(a, b);
      driver->parkMax_ = glm::max(a, b);
      driver->hasPark_ = true;
    } else if (k == "timeout") {
      if (!it->is_number() || it->get<double>() <= 0.0 || !std::isfinite(it->get<double>()))
        return fail(k, "expected seconds (more than 0)");
      driver->timeout_ = it->get<double>();
    } else {
      // A misspelt key is an error, so a setting is not silently left at its default.
      return fail(k, "unknown key (expected description, vehicle, timeout, park or route)");
    }
  }
  // Button names are checked against the input bindings at load, so a wrong name fails here and
  // not in the middle of a run.
  auto known = [&](const std::string& name) { return input.bindings().IndexOf(name) >= 0; };
  for (size_t i = 0; i < j["route"].size(); ++i) {
    const Json& e = j["route"][i];
    const std::string where = "route[" + std::to_string(i) + "]";
    if (!e.is_object()) return fail(where, "a leg is an object");
    RouteLeg leg;
    bool point = false;
    // Both limits are inclusive, and out is written only on success: a radius of 0.05 passes, 0.04
    // is refused.
    auto number = [&](const Json& v, double lo, double hi, float& out) {
      if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < lo || v.get<double>() > hi) return false;
      out = v.get<float>();
      return true;
    };
    for (auto it = e.begin(); it != e.end(); ++it) {
      const std::string& k = it.key();
      const Json& v = it.value();
      if (k == "to") {
        if (!v.is_array() || v.size() != 2 || !number(v[0], -1e5, 1e5, leg.to.x) || !number(v[1], -1e5, 1e5, leg.to.y))
          return fail(where + ".to", "expected [x, z] in metres");
        point = true;
      } else if (k == "speed") {
        if (!number(v, 0.1, 100, leg.speed)) return fail(where + ".speed", "expected m/s from 0.1 to 100");
      } else if (k == "radius") {
        if (!number(v, 0.05, 100, leg.radius)) return fail(where + ".radius", "expected metres from 0.05 to 100");
      } else if (k == "reverse") {
        if (!v.is_boolean()) return fail(where + ".reverse", "expected true or false");
        leg.reverse = v.get<bool>();
      } else if (k == "stop") {
        if (!number(v, 0, 600, leg.stop)) return fail(where + ".stop", "expected seconds from 0 to 600");
      } else if (k == "until") {
        if (!v.is_string() || (v != "CanConnectTrailer" && v != "Hitched" && v != "Stopped"))
          return fail(where + ".until", "expected \"CanConnectTrailer\", \"Hitched\" or \"Stopped\"");
        leg.until = v.get<std::string>();
      } else if (k == "press") {
        if (!v.is_array()) return fail(where + ".press", "expected a list of button names");
        for (const auto& b : v) {
          if (!b.is_string() || !known(b.get<std::string>()))
            return fail(where + ".press", "no button is named " + b.dump() + " in input.json");
          leg.press.push_back(b.get<std::string>());
        }
      } else {
        return fail(where + "." + k, "unknown key (expected to, speed, radius, reverse, stop, until or press)");
      }
    }
    // stop starts at -1, so 0 or more means it was given. The two sides are equal when a leg has
    // both a point and a stop, or neither, and both cases are refused.
    if (point == (leg.stop >= 0.f)) return fail(where, "a leg has either \"to\" (a point) or \"stop\" (a wait)");
    driver->legs_.push_back(std::move(leg));
  }
  return driver;
}

// The driver keeps a plain pointer to input, so input must outlive it; BeforeUpdate does nothing
// until that pointer is set. The runtime takes over ownership of the driver.
RouteDriver& RouteDriver::Install(engine::Runtime& runtime, std::unique_ptr<RouteDriver> driver, engine::InputSystem& input) {
  driver->input_ = &input;
  // The summary looks the driver up when the report is made and captures nothing, so a driver that
  // is gone gives a null entry and not a dangling pointer.
  DriveReport::AddSummary("route", [](const CarController&) {
    const RouteDriver* r = Current();
    if (!r) return Json(nullptr);
    Json j = {{"legs", r->legCount()},
              {"legsDone", r->legsDone()},
              {"finished", r->finished() && !r->timedOut()},
              {"timedOut", r->timedOut()},
              {"time", std::round(r->elapsed() * 100.f) / 100.f}};
    if (r->hasPark()) j["parked"] = r->Parked();
    return j;
  });
  return *runtime.AddSystem(std::move(driver));
}

RouteDriver* RouteDriver::Current() {
  engine::Runtime* rt = engine::Runtime::TryCurrent();
  return rt ? rt->GetSystem<RouteDriver>() : nullptr;
}

bool RouteDriver::Parked() const {
  CarController* car = const_cast<RouteDriver*>(this)->Car();
  if (!car) return false;
  // Tests the four bottom corners of the local bounds after moving them into the world, so a car
  // standing at an angle is judged by its real footprint. A corner exactly on the edge counts as
  // inside.
  auto inside = [&](const VehicleController& v) {
    const engine::Bounds& b = v.Bounds();
    for (float sx : {-1.f, 1.f})
      for (float sz : {-1.f, 1.f}) {
        Vector3 local = b.center + Vector3(sx * b.extents.x, -b.extents.y, sz * b.extents.z);
        Vector2 p = Flat(v.transform().TransformPoint(local));
        if (p.x < parkMin_.x || p.y < parkMin_.y || p.x > parkMax_.x || p.y > parkMax_.y) return false;
      }
    return true;
  };
  if (!inside(*car)) return false;
  const TrailerController* trailer = car->ConnectedTrailer();
  return !trailer || inside(*trailer);
}

// Looked up afresh on each call, because the player's car changes when the driver switches
// vehicles. Without a game controller or a player car, a car found in the scene is used.
CarController* RouteDriver::Car() {
  if (GameController* gc = GameController::instance.get())
    if (CarController* c = gc->PlayerCar1.get()) return c;
  return engine::FindObjectOfType<CarController>();
}

float RouteDriver::SteerTowards(const CarController& car, const Vector3& target, bool reverse) {
  // Axles from the wheels: the rear one is the reference going forward, the front one backing up.
  const engine::Transform& t = car.transform();
  // The start values are far outside a car's size, so the first wheel replaces both. With no
  // wheels front stays below rear, and the steering is 0.
  float front = -1e9f, rear = 1e9f;
  for (const auto& w : car.Wheels)
    if (w) {
      float z = t.InverseTransformPoint(w->transform().position()).z;
      front = std::max(front, z);
      rear = std::min(rear, z);
    }
  if (front < rear) return 0.f;
  // The lower limits of 0.5 m here and on lookahead keep the formula usable when the axles
  // coincide or the target lies on the axle, where the division would otherwise be by zero.
  const float wheelbase = std::max(front - rear, 0.5f);
  Vector3 heading = t.forward() * (reverse ? -1.f : 1.f);
  Vector3 axle = t.TransformPoint(Vector3(0.f, 0.f, reverse ? front : rear));
  Vector3 to = target - axle;
  to.y = 0.f;
  heading.y = 0.f;
  float lookahead = std::max(engine::Vec3::Magnitude(to), 0.5f);
  // Pure pursuit: the wheel angle whose arc passes through the target. With a 2.5 m wheelbase and
  // a target 10 m off at 30 degrees, delta = atan(2 * 2.5 * 0.5 / 10), about 14 degrees.
  float alpha = engine::Vec3::SignedAngle(heading, to, engine::Vec3::up) * engine::Mathf::Deg2Rad;
  float delta = std::atan(2.f * wheelbase * std::sin(alpha) / lookahead) * engine::Mathf::Rad2Deg;
  if (reverse) delta = -delta;  // backing up, the front steers the other way round
  // The result is a fraction of the angle allowed at this speed. A delta of 14 degrees gives 0.4
  // with a range of 35, but 0.8 when the limit curve halves that range.
  float range = car.Steer.MaxSteerAngle;
  if (car.Steer.EnableSteerLimit && car.VehicleDirection() == 1) range *= car.Steer.SteerLimitCurve.Evaluate(car.CurrentSpeed());
  return range > 1e-3f ? engine::Mathf::Clamp(delta / range, -1.f, 1.f) : 0.f;
}

bool RouteDriver::LegDone(const RouteLeg& leg, CarController& car) {
  const double now = engine::Time::time();
  if (leg.until == "CanConnectTrailer" && car.CanConnectTrailer()) return true;
  if (leg.until == "Hitched" && car.ConnectedTrailer()) return true;
  if (leg.until == "Stopped" && car.CurrentSpeed() < kStopped) return true;
  // The wait counts only unbroken standing time: rolling at kStopped or faster clears stopSince_,
  // and the count starts again from zero.
  if (leg.stop >= 0.f) {
    if (car.CurrentSpeed() >= kStopped) {
      stopSince_ = -1.0;
      return false;
    }
    if (stopSince_ < 0.0) stopSince_ = now;
    return now - stopSince_ >= leg.stop;
  }
  if (!leg.until.empty()) return false;  // a leg with a condition ends only by it
  Vector2 p = Flat(car.transform().position());
  if (engine::Vec2::Distance(p, leg.to) < leg.radius) return true;
  // Catches a car that misses the radius. On a leg from (0, 0) to (0, 10), a car at (4, 11) is 4.1
  // m from the point, outside the default 3 m, but the dot product is 10, so the leg is done.
  Vector2 along = leg.to - legStart_;
  return glm::dot(along, along) > 1e-6f && glm::dot(p - leg.to, along) > 0.f;  // passed it
}

// Presses the finished leg's buttons and sets up the next leg. The next line starts at the planned
// point, so its direction does not depend on how closely the car came; after a stop there is no
// such point, and the car's own position is used.
void RouteDriver::NextLeg(CarController& car) {
  const RouteLeg& leg = legs_[leg_];
  for (const auto& b : leg.press) {
    input_->SetScriptedButton(b, true);
    releaseNextFrame_.push_back(b);
  }
  if (leg.stop < 0.f) legStart_ = leg.to;
  else legStart_ = Flat(car.transform().position());
  // Cleared so that a stop following another stop waits its own full time.
  stopSince_ = -1.0;
  ++leg_;
}

void RouteDriver::Drive(const RouteLeg& leg, CarController& car) {
  const float v = ForwardSpeed(car);
  float vertical = 0.f, horizontal = 0.f;
  if (leg.stop >= 0.f) {
    // Brake against the way it rolls; at a standstill nothing (the brake pedal would select reverse).
    if (std::fabs(v) > kStopped) vertical = -engine::Mathf::Clamp(v * 0.8f, -1.f, 1.f);
  } else {
    // The point a little way ahead along this leg (and on into the next ones), for pure pursuit.
    float ahead = leg.reverse ? 3.f : engine::Mathf::Clamp(2.f + 0.45f * std::fabs(v), 3.f, 12.f);
    // s is the distance covered along the leg: the car's position projected on the line from
    // legStart_ and clamped to the leg. From (0, 0) to (0, 10), a car at (2, 8) gives s = 8.
    Vector2 p = Flat(car.transform().position());
    Vector2 a = legStart_, target = leg.to;
    Vector2 ab = leg.to - a;
    float len = engine::Vec2::Distance(a, leg.to);
    float s = len > 1e-3f ? engine::Mathf::Clamp(glm::dot(p - a, ab) / (len * len), 0.f, 1.f) * len : 0.f;
    float want = s + ahead;
    size_t i = leg_;
    Vector2 from = a;
    // Walks want metres along the route, on into later legs. It ends at the last leg, before a
    // stop and before a change of direction, and there the target is held at the leg's point. With
    // s = 8 on a 10 m leg and ahead = 3, want is 11, so the target lies 1 m into the next leg.
    while (true) {
      Vector2 to = legs_[i].to;
      float seg = engine::Vec2::Distance(from, to);
      if (want <= seg || i + 1 >= legs_.size() || legs_[i + 1].stop >= 0.f || legs_[i + 1].reverse != leg.reverse) {
        target = seg > 1e-3f ? from + (to - from) * std::min(want / seg, 1.f) : to;
        break;
      }
      want -= seg;
      from = to;
      ++i;
    }
    horizontal = SteerTowards(car, Vector3(target.x, 0.f, target.y), leg.reverse);
    // Hold the leg's speed: throttle with a little feed-forward, brake when well above it.
    float speed = leg.reverse ? -v : v;
    // For a leg speed of 8 m/s, a car at 6 gets throttle 0.25 * 2 + 0.2 = 0.7, and one at 10
    // brakes with 0.35 * 2 = 0.7. From 8 to 9 it coasts, which avoids flicking between throttle
    // and brake.
    float err = leg.speed - speed;
    float drive = err > 0.f ? engine::Mathf::Clamp(0.25f * err + 0.2f, 0.f, 1.f)
                            : (err < -1.f ? -engine::Mathf::Clamp(-0.35f * err, 0.f, 1.f) : 0.f);
    vertical = leg.reverse ? -drive : drive;
  }
  input_->SetScriptedAxis("Vertical", vertical);
  input_->SetScriptedAxis("Horizontal", horizontal);
}

void RouteDriver::BeforeUpdate() {
  if (!input_) return;
  const double now = engine::Time::time();
  // A leg's buttons stay down from one BeforeUpdate to the next, so they read as a single press.
  for (const auto& b : releaseNextFrame_) input_->SetScriptedButton(b, false);
  releaseNextFrame_.clear();
  if (switchKeyDown_) {
    input_->InjectKey(engine::KeyCode::N, false);
    switchKeyDown_ = false;
    switchWait_ = 2;  // the press takes effect in the next frame's Update; look again after it
  }
  CarController* car = Car();
  // The axes keep being written as zero after the end, and while there is no car, so the last
  // steering or throttle does not linger.
  if (finished_ || !car) {
    input_->SetScriptedAxis("Vertical", 0.f);
    input_->SetScriptedAxis("Horizontal", 0.f);
    return;
  }
  if (!started_) {
    // The vehicle asked for first: the next car, one key press every other frame.
    if (switchWait_ > 0) {
      --switchWait_;
      return;
    }
    if (!vehicle_.empty() && car->VehicleName != vehicle_) {
      // The limit ends the search when the name matches no car, which would otherwise cycle for
      // ever.
      if (switches_ >= 32) {
        engine::Log::Error("route: no car of this scene is the \"{}\" it asks for", vehicle_);
        finished_ = timedOut_ = true;
        return;
      }
      // A press in frame 0 is released in frame 1, where switchWait_ goes from 2 to 1; frame 2
      // takes it to 0, and frame 3 compares the name again.
      input_->InjectKey(engine::KeyCode::N, true);
      switchKeyDown_ = true;
      ++switches_;
      return;
    }
    started_ = true;
    // The clock starts here, so time spent switching cars counts neither towards the timeout nor
    // in elapsed().
    start_ = end_ = now;
    legStart_ = Flat(car->transform().position());
  }
  end_ = now;
  if (now - start_ > timeout_) {
    finished_ = timedOut_ = true;
    return;
  }
  while (leg_ < legs_.size() && LegDone(legs_[leg_], *car)) NextLeg(*car);
  // Several legs can end in the same frame, so leg_ must be checked again before it is used as an
  // index.
  if (leg_ >= legs_.size()) {
    finished_ = true;
    input_->SetScriptedAxis("Vertical", 0.f);
    input_->SetScriptedAxis("Horizontal", 0.f);
    return;
  }
  Drive(legs_[leg_], *car);
}

}  // namespace kit
