#pragma once
// Names of the physics enumerations in data files. Include from .cpp files that read or write them
// (it pulls in the serialiser).

#include "engine/assets/Serialize.h"
#include "engine/physics/PhysicsEnums.h"

namespace engine {

template <>
struct EnumNames<ConfigurableJointMotion> {
  static constexpr std::pair<ConfigurableJointMotion, const char*> values[] = {
      {ConfigurableJointMotion::Locked, "Locked"},
      {ConfigurableJointMotion::Limited, "Limited"},
      {ConfigurableJointMotion::Free, "Free"}};
};

template <>
struct EnumNames<RigidbodyInterpolation> {
  static constexpr std::pair<RigidbodyInterpolation, const char*> values[] = {
      {RigidbodyInterpolation::None, "None"},
      {RigidbodyInterpolation::Interpolate, "Interpolate"},
      {RigidbodyInterpolation::Extrapolate, "Extrapolate"}};
};

template <>
struct EnumNames<PhysicMaterialCombine> {
  static constexpr std::pair<PhysicMaterialCombine, const char*> values[] = {
      {PhysicMaterialCombine::Average, "Average"},
      {PhysicMaterialCombine::Minimum, "Minimum"},
      {PhysicMaterialCombine::Multiply, "Multiply"},
      {PhysicMaterialCombine::Maximum, "Maximum"}};
};

}  // namespace engine
