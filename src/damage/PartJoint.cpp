/*
 * Lists the hinge settings by name for the engine's serialization, which lets the candidate hinges
 * of a detachable part be authored as data.
 */
#include "damage/PartJoint.h"

#include "engine/assets/Serialize.h"

namespace kit {

void PartJoint::Reflect(engine::Fields<PartJoint>& f) {
  f("hingeAnchor", &PartJoint::hingeAnchor)("hingeAxis", &PartJoint::hingeAxis)("useLimits", &PartJoint::useLimits)(
      "minLimit", &PartJoint::minLimit)("maxLimit", &PartJoint::maxLimit)("bounciness", &PartJoint::bounciness)(
      "useSpring", &PartJoint::useSpring)("springTargetPosition", &PartJoint::springTargetPosition)(
      "springForce", &PartJoint::springForce)("springDamper", &PartJoint::springDamper);
}

}  // namespace kit
