#pragma once
// A closed-loop test driver (crumple --route FILE): it steers the player's car along a list of points
// through the named input axes, as a player would, so whole-game runs test the real input path and
// keep working when a vehicle is retuned. Each frame it looks at the car, picks a point ahead on the
// route (pure pursuit), turns that into "Horizontal" and holds the leg's speed with "Vertical".
//
//   { "description": "...",
//     "vehicle": "StreetBike",              // optional: press N until the player drives this vehicle
//     "timeout": 90,                        // game seconds; the run ends unfinished after it
//     "route": [
//       { "to": [x, z], "speed": 12 },      // drive through (x, z) at 12 m/s
//       { "to": [x, z], "speed": 2, "reverse": true, "until": "CanConnectTrailer", "press": ["ConnectTrailer"] },
//       { "stop": 1.5 },                    // brake to a standstill and wait 1.5 s
//       { "to": [x, z], "speed": 4, "radius": 0.8 } ],    // a point counts as reached within `radius` m (default 3)
//     "park": [[x0, z0], [x1, z1]] }        // optional: where the car and its trailer must end, wholly inside
//
// A leg ends when its point is reached (or passed), or when its `until` condition holds
// ("CanConnectTrailer", "Hitched", "Stopped"); its `press` buttons are then pressed once. The run ends
// after the last leg. The report (--report) gets a "route" summary: legs reached, finished, time, and
// with "park" whether every corner of the car (and of its hitched trailer) ended inside the box.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/scene/Runtime.h"

namespace engine {
class InputSystem;
}

namespace kit {

class CarController;

struct RouteLeg {
  engine::Vector2 to{0.f};   ///< (x, z), m
  float speed = 8.f;         ///< m/s to hold on the way
  float radius = 3.f;        ///< m: reached within this distance
  bool reverse = false;      ///< backing up: the tail leads
  float stop = -1.f;         ///< ≥ 0: a stop of this many seconds instead of a point
  std::string until;         ///< ends the leg early: "CanConnectTrailer", "Hitched", "Stopped"
  std::vector<std::string> press;
};

class RouteDriver : public engine::System {
 public:
  /// Reads a route; on failure returns null with `error` naming the file, the leg and the field.
  static std::unique_ptr<RouteDriver> Load(const std::string& path, const engine::InputSystem& input, std::string& error);
  static RouteDriver& Install(engine::Runtime& runtime, std::unique_ptr<RouteDriver> driver, engine::InputSystem& input);
  static RouteDriver* Current();

  void BeforeUpdate() override;
  /// The last leg was done, or the time ran out.
  bool finished() const { return finished_; }
  bool timedOut() const { return timedOut_; }
  int legsDone() const { return static_cast<int>(leg_); }
  int legCount() const { return static_cast<int>(legs_.size()); }
  /// Seconds of game time from the start to the end of the last leg (or to now).
  float elapsed() const { return static_cast<float>(end_ - start_); }
  const std::vector<RouteLeg>& legs() const { return legs_; }
  /// With a "park" box: the car and its hitched trailer stand wholly inside it now.
  bool Parked() const;
  bool hasPark() const { return hasPark_; }

  /// The steering input (−1..1) that makes `car` aim at world point `target` (pure pursuit on the axle
  /// that leads: the front going forward, the rear backing up).
  static float SteerTowards(const CarController& car, const engine::Vector3& target, bool reverse);

 private:
  CarController* Car();
  bool LegDone(const RouteLeg& leg, CarController& car);
  void NextLeg(CarController& car);
  void Drive(const RouteLeg& leg, CarController& car);

  std::vector<RouteLeg> legs_;
  bool hasPark_ = false;
  engine::Vector2 parkMin_{0.f}, parkMax_{0.f};
  std::string vehicle_;
  double timeout_ = 600.0;
  engine::InputSystem* input_ = nullptr;
  size_t leg_ = 0;
  double start_ = 0.0, end_ = 0.0, stopSince_ = -1.0;
  engine::Vector2 legStart_{0.f};
  int switches_ = 0;
  std::vector<std::string> releaseNextFrame_;
  bool switchKeyDown_ = false;
  int switchWait_ = 0;  ///< frames to wait before looking at the car again after a switch
  bool finished_ = false, timedOut_ = false, started_ = false;
};

}  // namespace kit
