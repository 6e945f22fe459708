#pragma once
// Small enumerations of the physics API. (Their names for data files are in PhysicsEnumNames.h.)

#include <cstdint>

namespace engine {

/// How AddForce and AddTorque read their argument.
enum class ForceMode {
  Force,          ///< N (or N·m), scaled by the step and the mass (or inertia)
  Acceleration,   ///< m/s² (or rad/s²), scaled by the step, independent of mass
  Impulse,        ///< N·s (or N·m·s), an instant change of momentum
  VelocityChange  ///< m/s (or rad/s), an instant change of velocity, independent of mass
};

/// Stored for the renderer (poses between fixed steps); the simulation itself ignores it.
enum class RigidbodyInterpolation { None, Interpolate, Extrapolate };

/// Axes frozen by a body (world axes), combinable with |.
enum class RigidbodyConstraints : uint32_t {
  None = 0,
  FreezePositionX = 1u << 1,
  FreezePositionY = 1u << 2,
  FreezePositionZ = 1u << 3,
  FreezeRotationX = 1u << 4,
  FreezeRotationY = 1u << 5,
  FreezeRotationZ = 1u << 6,
  FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
  FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
  FreezeAll = FreezePosition | FreezeRotation,
};
inline constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
inline constexpr bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
  return (static_cast<uint32_t>(set) & static_cast<uint32_t>(flag)) == static_cast<uint32_t>(flag);
}

/// Whether a query sees trigger colliders. UseGlobal follows Physics::queriesHitTriggers.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

/// Freedom of one axis of a configurable joint.
enum class ConfigurableJointMotion { Locked, Limited, Free };

/// How the friction or bounciness of two touching materials combine.
enum class PhysicMaterialCombine { Average, Minimum, Multiply, Maximum };

}  // namespace engine
