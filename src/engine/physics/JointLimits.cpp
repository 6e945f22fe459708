/*
 * Registers the hinge limit fields by member pointer, so values are stored as given, without
 * comparing min and max.
 */
#include "engine/physics/JointLimits.h"

#include "engine/assets/Serialize.h"

namespace engine {

void JointLimits::Reflect(Fields<JointLimits>& f) {
  f("min", &JointLimits::min)("max", &JointLimits::max)("bounciness", &JointLimits::bounciness)(
      "bounceMinVelocity", &JointLimits::bounceMinVelocity)("contactDistance", &JointLimits::contactDistance);
}

}  // namespace engine
