/*
 * Turns the object toward its target each frame, looking up the chosen up axis in a table filled
 * by the constructor.
 */
#include "camera/LookAtComponent.h"

#include "engine/assets/Serialize.h"
#include "engine/scene/Transform.h"

namespace kit {

void LookAtComponent::Reflect(engine::Fields<LookAtComponent>& f) {
  f("LookAtTransform", &LookAtComponent::LookAtTransform)("UpWorld", &LookAtComponent::UpWorld);
}

LookAtComponent::LookAtComponent()
    : Directions{{Direction::up, engine::Vec3::up},           {Direction::down, engine::Vec3::down},
                 {Direction::left, engine::Vec3::left},       {Direction::right, engine::Vec3::right},
                 {Direction::forward, engine::Vec3::forward}, {Direction::back, engine::Vec3::back}} {}

void LookAtComponent::Update() {
  // The map's operator[] adds a default entry for a missing key, so a direction absent from the
  // constructor's list would raise no error.
  if (engine::Transform* target = LookAtTransform.get()) transform().LookAt(*target, Directions[UpWorld]);
}

}  // namespace kit
