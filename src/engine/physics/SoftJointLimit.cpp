/*
 * Lists a joint limit's three plain numbers, with no range check, under their serialized names.
 */
#include "engine/physics/SoftJointLimit.h"

#include "engine/assets/Serialize.h"

namespace engine {

void SoftJointLimit::Reflect(Fields<SoftJointLimit>& f) {
  f("limit", &SoftJointLimit::limit)("bounciness", &SoftJointLimit::bounciness)(
      "contactDistance", &SoftJointLimit::contactDistance);
}

}  // namespace engine
