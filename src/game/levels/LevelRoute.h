#pragma once
// Route hints for the level driver (the "autopilot" of drive timelines), where a straight line to the
// next goal would hit a building: an object inside a level root carrying LevelRoute; its children are
// the waypoints, in order. The driver drives to each waypoint in turn (reached within its radius, or
// once the car is past it), then to the level's goals. A waypoint may carry RoutePoint to set its radius
// and a speed limit on the way to it. Waypoints should pass through the checkpoints they lead past.
//
//   { "name": "Route", "components": [{"type": "LevelRoute", "CruiseKmh": 45}], "children": [
//       {"name": "P1", "position": [0, 0, 60]},
//       {"name": "P2", "position": [25, 0, 80], "components": [{"type": "RoutePoint", "Radius": 6, "MaxKmh": 25}]}]}

#include "engine/assets/FieldsFwd.h"
#include "engine/scene/Component.h"

namespace game {

class LevelRoute : public engine::Component {
 public:
  float CruiseKmh = 0.f;  ///< the driver's cruising speed on this level (0: the directive's own)

  bool ReceivesFrameCalls() const override { return false; }
  static void Reflect(engine::Fields<LevelRoute>& f);
};

class RoutePoint : public engine::Component {
 public:
  float Radius = 5.f;  ///< metres: reached within this distance
  float MaxKmh = 0.f;  ///< speed limit while heading for it (0: none)

  bool ReceivesFrameCalls() const override { return false; }
  static void Reflect(engine::Fields<RoutePoint>& f);
};

}  // namespace game
