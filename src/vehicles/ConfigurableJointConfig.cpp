/*
 * Registers the settings of a trailer's hitch joint with the engine's field visitor, pairing a
 * text name with a pointer to each member.
 */
#include "vehicles/ConfigurableJointConfig.h"

#include "engine/physics/PhysicsEnumNames.h"

namespace kit {

void ConfigurableJointConfig::Reflect(engine::Fields<ConfigurableJointConfig>& f) {
  // The text "BrakeForce" repeats the member's spelling, though the value is the joint's break
  // force; changing the text alone changes the name the visitor is given.
  f("Axis", &ConfigurableJointConfig::Axis)("XMotion", &ConfigurableJointConfig::XMotion)(
      "YMotion", &ConfigurableJointConfig::YMotion)("ZMotion", &ConfigurableJointConfig::ZMotion)(
      "AngularXMotion", &ConfigurableJointConfig::AngularXMotion)("AngularYMotion", &ConfigurableJointConfig::AngularYMotion)(
      "AngularZMotion", &ConfigurableJointConfig::AngularZMotion)(
      "HighAngularXLimit", &ConfigurableJointConfig::HighAngularXLimit)(
      "LowAngularXLimit", &ConfigurableJointConfig::LowAngularXLimit)("AngularYLimit", &ConfigurableJointConfig::AngularYLimit)(
      "AngularZLimit", &ConfigurableJointConfig::AngularZLimit)("BrakeForce", &ConfigurableJointConfig::BrakeForce)(
      "BreakTorque", &ConfigurableJointConfig::BreakTorque);
}

}  // namespace kit
