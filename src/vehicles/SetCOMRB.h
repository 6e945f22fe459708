#pragma once
// Sets the rigid body on its object to an authored centre of mass at start (props and loose parts
// whose collider's own centre would tip them wrongly). Without a rigid body it logs and removes itself.

#include "engine/assets/FieldsFwd.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"

namespace kit {

class SetCOMRB : public engine::Component {
 public:
  engine::Vector3 ComPos{0.f};  ///< m, in the object's local space

  void Start() override;

  static void Reflect(engine::Fields<SetCOMRB>& f);
};

}  // namespace kit
