/*
 * Turns the object a little each frame; at 90 degrees per second a 0.02 s frame adds 1.8 degrees.
 * Multiplying on the right makes the turn local.
 */
#include "game/levels/checkpointrotator.h"

#include "engine/assets/Serialize.h"
#include "engine/time/Time.h"

namespace game {

void checkpointrotator::Reflect(engine::Fields<checkpointrotator>& f) { f("RotationSpeedY", &checkpointrotator::RotationSpeedY); }

void checkpointrotator::Update() {
  const float deg = RotationSpeedY * engine::Time::deltaTime();
  transform().setLocalRotation(transform().localRotation() * engine::Quat::AngleAxis(deg, engine::Vec3::forward));
}

}  // namespace game
