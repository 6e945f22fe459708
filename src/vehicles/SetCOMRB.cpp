/*
 * Start passes ComPos to the body once, so a later change of the field does not reach the physics
 * from here.
 */
#include "vehicles/SetCOMRB.h"

#include "engine/assets/Serialize.h"
#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"

namespace kit {

void SetCOMRB::Reflect(engine::Fields<SetCOMRB>& f) { f("ComPos", &SetCOMRB::ComPos); }

void SetCOMRB::Start() {
  if (auto* rb = GetComponent<engine::Rigidbody>()) {
    rb->setCenterOfMass(ComPos);
    return;
  }
  engine::Log::Error("[{0}.SetCOMRB] Without Rigidbody", objectName());
  engine::Object::Destroy(this);
}

}  // namespace kit
