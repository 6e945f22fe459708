#pragma once
// The ground a car may use: a box (Center, Size, world space) with a floor at MinY. Each physics step
// the player's car is checked; a car beyond the box or below the floor has left the playable area. In
// a level (a game manager is there) that fails the level, once, with the reason "out of bounds"; the
// level is frozen with the end panel, so nothing falls for ever. Elsewhere (the Sandbox) the car is
// put back, upright and at rest, on the game controller's first start position (the origin without
// one).
//
// A level root may carry its own area (its district's extent); the gameplay frame carries a wide one
// as the backstop for levels that do not.

#include "engine/assets/FieldsFwd.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"

namespace engine {
class Transform;
}

namespace game {

class PlayableArea : public engine::Component {
 public:
  engine::Vector3 Center{0.f};
  engine::Vector3 Size{2000.f, 1000.f, 2000.f};  ///< metres; the box's full extent
  float MinY = -20.f;                             ///< world height below which the car has fallen out

  /// True when a point lies inside the box and above the floor.
  bool Contains(const engine::Vector3& p) const;

  void FixedUpdate() override;
  static void Reflect(engine::Fields<PlayableArea>& f);

 private:
  /// The game controller's car, else the car the game manager placed.
  static engine::Transform* PlayerCar();
  void PutBack(engine::Transform& car);
  bool failed_ = false;
};

}  // namespace game
