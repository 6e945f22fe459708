/*
 * Pushes a rigid body forward each frame; Awake keeps the reference that Update uses, and without
 * a body there is no push.
 */
#include "game/levels/three.h"

#include "engine/assets/Serialize.h"
#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/time/Time.h"

namespace game {

void three::Reflect(engine::Fields<three>&) {}

void three::Awake() {
  rb_ = GetComponent<engine::Rigidbody>();
  engine::Log::Debug("kurvo");
}

void three::Update() {
  // A 0.02 s frame gives a force of 2000.
  if (engine::Rigidbody* rb = rb_.get()) rb->AddForce(transform().forward() * 100000.f * engine::Time::deltaTime());
}

void three::OnTriggerEnter(engine::Collider&) { engine::Log::Debug("kurvo"); }
void three::OnCollisionEnter(const engine::Collision&) { engine::Log::Debug("kurvo"); }

}  // namespace game
