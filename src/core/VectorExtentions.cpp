#include "core/VectorExtentions.h"

#include <cmath>

namespace kit::VectorExtentions {

engine::Vector3 ZeroHeight(const engine::Vector3& v) { return {v.x, 0.f, v.z}; }

engine::Vector3 SuperSmoothLerp(const engine::Vector3& currentPos, const engine::Vector3& targetOldPos,
                                const engine::Vector3& targetCurrentPos, float time, float speed) {
  float t = time * speed;
  if (t <= 0.f) return currentPos;  // no time has passed: stay (the formula would divide by zero)
  engine::Vector3 f = (targetCurrentPos - targetOldPos) / t;
  return targetCurrentPos - f + (currentPos - targetOldPos + f) * std::exp(-t);
}

}  // namespace kit::VectorExtentions
