/*
 * Lists the spring and damper of a joint limit under their serialized names.
 */
#include "engine/physics/SoftJointLimitSpring.h"

#include "engine/assets/Serialize.h"

namespace engine {

void SoftJointLimitSpring::Reflect(Fields<SoftJointLimitSpring>& f) {
  f("spring", &SoftJointLimitSpring::spring)("damper", &SoftJointLimitSpring::damper);
}

}  // namespace engine
