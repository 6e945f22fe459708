#pragma once
// A self-propelled body: every rendered frame its rigid body is pushed along its forward direction by
// 100000 × the frame time (a force, so a heavier body speeds up more slowly). Writes the debug line
// "kurvo" when created and on every trigger entry and contact.

#include "engine/assets/FieldsFwd.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace engine {
class Rigidbody;
}

namespace game {

class three : public engine::Component {
 public:
  void Awake() override;
  void Update() override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  static void Reflect(engine::Fields<three>& f);

 private:
  engine::Ref<engine::Rigidbody> rb_;
};

}  // namespace game
