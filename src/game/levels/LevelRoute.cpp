/*
 * Binds a route's cruising speed and its waypoints' radius and speed limit to authored keys.
 */
#include "game/levels/LevelRoute.h"

#include "engine/assets/Serialize.h"

namespace game {
void LevelRoute::Reflect(engine::Fields<LevelRoute>& f) { f("CruiseKmh", &LevelRoute::CruiseKmh); }
void RoutePoint::Reflect(engine::Fields<RoutePoint>& f) { f("Radius", &RoutePoint::Radius)("MaxKmh", &RoutePoint::MaxKmh); }
}  // namespace game
