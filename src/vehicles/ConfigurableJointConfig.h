#pragma once
// Settings of a trailer's hitch joint (authored per trailer template), copied onto the configurable
// joint the trailer makes when it is hitched. The joint frame's x axis is `Axis` (angular x gets the
// low and high limits); y and z are the engine's perpendiculars (see ConfigurableJoint). A hitch that
// pivots mostly about the vertical puts `Axis` on it: angular x then has the widest range.

#include "engine/assets/FieldsFwd.h"
#include "engine/math/Math.h"
#include "engine/physics/PhysicsEnums.h"

namespace kit {

struct ConfigurableJointConfig {
  engine::Vector3 Axis{1.f, 0.f, 0.f};  ///< in the trailer's axes
  engine::ConfigurableJointMotion XMotion = engine::ConfigurableJointMotion::Limited;
  engine::ConfigurableJointMotion YMotion = engine::ConfigurableJointMotion::Limited;
  engine::ConfigurableJointMotion ZMotion = engine::ConfigurableJointMotion::Limited;
  engine::ConfigurableJointMotion AngularXMotion = engine::ConfigurableJointMotion::Free;
  engine::ConfigurableJointMotion AngularYMotion = engine::ConfigurableJointMotion::Free;
  engine::ConfigurableJointMotion AngularZMotion = engine::ConfigurableJointMotion::Free;
  float HighAngularXLimit = 0.f;  ///< degrees
  float LowAngularXLimit = 0.f;   ///< degrees
  float AngularYLimit = 0.f;      ///< degrees (the engine keeps it within ±89)
  float AngularZLimit = 0.f;      ///< degrees
  float BrakeForce = engine::Mathf::Infinity;   ///< N: the joint's break force
  float BreakTorque = engine::Mathf::Infinity;  ///< N·m about the anchor: the joint's break torque

  static void Reflect(engine::Fields<ConfigurableJointConfig>& f);
};

}  // namespace kit
