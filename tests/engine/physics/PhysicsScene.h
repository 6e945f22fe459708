/*
 * Builds named box objects for a test scene and logs the physics callbacks that reach an object. A
 * test creates its boxes, adds a Recorder to the object it watches, steps the world, then queries
 * the log by callback name. Each callback appends one entry to a shared list, so the list order is
 * the order of arrival.
 */
#pragma once
// Small scene builders and an event recorder for the physics scenario tests.

#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/GameObject.h"
#include "support/Fixture.h"

namespace physics_test {

using engine::Quaternion;
using engine::Vector3;

/// A box; with mass 0 it is static (no Rigidbody).
inline engine::GameObject* Box(const std::string& name, Vector3 pos, Vector3 size, float mass,
                               Quaternion rot = engine::Quat::identity, engine::GameObject* parent = nullptr) {
  auto* go = engine::GameObject::Create(name);
  // The parent goes first because the pose set next is in world space: a child at z 7.8 under a
  // parent at z 10 stays at 7.8.
  if (parent) go->transform().SetParent(&parent->transform(), false);
  go->transform().SetPositionAndRotation(pos, rot);
  go->AddComponent<engine::BoxCollider>()->setSize(size);
  // A child meant to belong to its parent's body must therefore pass mass 0.
  if (mass > 0.f) go->AddComponent<engine::Rigidbody>()->setMass(mass);
  return go;
}

/// A static slab whose top face is at y = 0.
inline engine::GameObject* Floor(float half = 200.f) { return Box("Floor", {0, -0.5f, 0}, {2 * half, 1, 2 * half}, 0.f); }

inline engine::Rigidbody* BodyOf(engine::GameObject* go) { return go->GetComponent<engine::Rigidbody>(); }

/// Records every physics callback its object receives.
class Recorder : public engine::Component {
 public:
  struct Event {
    // The callback's name without its "On" prefix; queries compare it exactly.
    std::string what;
    engine::Collision collision;
    // The other collider's object name, or the force as text for a joint break.
    std::string other;
  };
  std::vector<Event> events;

  void OnCollisionEnter(const engine::Collision& c) override { events.push_back({"CollisionEnter", c, Name(c)}); }
  void OnCollisionStay(const engine::Collision& c) override { events.push_back({"CollisionStay", c, Name(c)}); }
  void OnCollisionExit(const engine::Collision& c) override { events.push_back({"CollisionExit", c, Name(c)}); }
  void OnTriggerEnter(engine::Collider& c) override { events.push_back({"TriggerEnter", {}, c.objectName()}); }
  void OnTriggerStay(engine::Collider& c) override { events.push_back({"TriggerStay", {}, c.objectName()}); }
  void OnTriggerExit(engine::Collider& c) override { events.push_back({"TriggerExit", {}, c.objectName()}); }
  void OnJointBreak(float force) override {
    events.push_back({"JointBreak", {}, std::to_string(force)});
    // Kept as a number for comparisons; a later break overwrites it.
    breakForce = force;
  }
  float breakForce = 0.f;

  // An empty second argument matches any partner: after entering Floor and Wall, "CollisionEnter"
  // counts 2, or 1 with "Floor".
  int Count(const std::string& what, const std::string& other = {}) const {
    int n = 0;
    for (const auto& e : events)
      if (e.what == what && (other.empty() || e.other == other)) ++n;
    return n;
  }
  // The pointer goes stale once events grows or is cleared, so read it before stepping again.
  const Event* First(const std::string& what) const {
    for (const auto& e : events)
      if (e.what == what) return &e;
    return nullptr;
  }
  const Event* Last(const std::string& what) const {
    for (auto it = events.rbegin(); it != events.rend(); ++it)
      if (it->what == what) return &*it;
    return nullptr;
  }

 private:
  static std::string Name(const engine::Collision& c) { return c.collider ? c.collider->objectName() : std::string("?"); }
};

}  // namespace physics_test
