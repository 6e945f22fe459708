#pragma once
#include "engine/assets/FieldsFwd.h"

namespace engine {

/// One limit of a configurable joint: a distance (m) for linear axes, an angle (degrees) for angular ones.
struct SoftJointLimit {
  float limit = 0.f;
  float bounciness = 0.f;      ///< 0..1
  float contactDistance = 0.f; ///< kept for data

  static void Reflect(Fields<SoftJointLimit>& f);
};

}  // namespace engine
