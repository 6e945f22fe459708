#pragma once
// Components live on game objects and receive the lifecycle calls (see Runtime.h for their order).
// Every component can be enabled or disabled; Transform is the one component that is always there.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/routines/Routine.h"

namespace engine {

class GameObject;
class Transform;
class Runtime;
struct Collision;
class Collider;
class Joint;
class StateHasher;

class Component : public Object {
 public:
  Component();
  ~Component() override;

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;
  /// The name of the object the component sits on.
  const std::string& objectName() const;
  const std::string& tag() const;
  bool CompareTag(const std::string& tag) const;

  bool enabled() const { return enabled_; }
  void setEnabled(bool value);
  /// Enabled and on an object that is active in a running scene.
  bool isActiveAndEnabled() const;

  // Lookups relative to this component's object (see GameObject).
  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponents() const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInParent(bool includeInactive = false) const;

  // Lifecycle. Awake: first activation. OnEnable/OnDisable: every change of "active and enabled".
  // Start: once, before the first Update or FixedUpdate. OnDestroy: before the object is freed.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationQuit() {}

  // Physics callbacks, delivered after each fixed step. They reach disabled components too (on active
  // objects); handlers check their own state.
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnCollisionStay(const Collision&) {}
  virtual void OnCollisionExit(const Collision&) {}
  virtual void OnTriggerEnter(Collider&) {}
  virtual void OnTriggerStay(Collider&) {}
  virtual void OnTriggerExit(Collider&) {}
  virtual void OnJointBreak(float /*breakForce*/) {}

  // Routines owned by this component: they end when it is destroyed and are suspended while its object
  // is inactive. Starting one on an inactive object is refused with a warning (empty handle).
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();

  /// Adds this component's simulation state to a scene hash (default: nothing).
  virtual void HashState(StateHasher&) const {}

  /// Whether the frame loop should call FixedUpdate/Update/LateUpdate on it (engine components opt out).
  virtual bool ReceivesFrameCalls() const { return true; }

  // Engine bookkeeping (read by Runtime and GameObject).
  bool awoken() const { return awoken_; }
  bool started() const { return started_; }

 private:
  friend class GameObject;
  friend class Runtime;
  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not yet
  bool startQueued_ = false;
  bool destroying_ = false;
  int32_t frameListIndex_ = -1;  // index in the runtime's frame-call list
};

}  // namespace engine
