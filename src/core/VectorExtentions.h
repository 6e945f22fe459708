#pragma once

#include "engine/math/Math.h"

namespace kit::VectorExtentions {

/// (v.x, 0, v.z).
engine::Vector3 ZeroHeight(const engine::Vector3& v);

/// Follows a moving target without lag from the target's own motion: with t = time·speed and
/// f = (targetCurrentPos − targetOldPos) / t, returns targetCurrentPos − f + (currentPos − targetOldPos + f)·e^(−t),
/// component by component. Callers pass the frame time as `time`.
engine::Vector3 SuperSmoothLerp(const engine::Vector3& currentPos, const engine::Vector3& targetOldPos,
                                const engine::Vector3& targetCurrentPos, float time, float speed);

}  // namespace kit::VectorExtentions
