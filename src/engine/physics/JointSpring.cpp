/*
 * Registers the spring fields by member pointer; no range check is applied to them here.
 */
#include "engine/physics/JointSpring.h"

#include "engine/assets/Serialize.h"

namespace engine {

void JointSpring::Reflect(Fields<JointSpring>& f) {
  f("spring", &JointSpring::spring)("damper", &JointSpring::damper)("targetPosition", &JointSpring::targetPosition);
}

}  // namespace engine
