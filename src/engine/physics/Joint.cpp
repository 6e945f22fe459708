/*
 * Adds a joint to the physics world on enable and removes it on disable or destruction, with
 * state_ telling whether there is anything to remove.
 */
#include "engine/physics/Joint.h"

#include "engine/assets/Serialize.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/WorldImpl.h"
#include "engine/scene/GameObject.h"

namespace engine {

Joint::Joint() = default;

Joint::~Joint() {
  if (state_)
    if (PhysicsWorld* w = PhysicsWorld::TryGet()) w->impl().RemoveJoint(*this);
}

void Joint::OnEnable() {
  // Captured before AddJoint, so the world never receives a joint with an outdated rest
  // orientation.
  CaptureRestOrientation();
  PhysicsWorld::Get().impl().AddJoint(*this);
}

void Joint::OnDisable() {
  if (state_) PhysicsWorld::Get().impl().RemoveJoint(*this);
}

void Joint::setConnectedBody(Rigidbody* body) {
  // Stored first, because the capture below reads connectedBody_.
  connectedBody_ = body;
  CaptureRestOrientation();
}

void Joint::CaptureRestOrientation() {
  Quaternion self = transform().rotation();
  // With the connected body turned 30 degrees about y and this object 90, the stored rotation is
  // 60 about y.
  if (Rigidbody* b = connectedBody_.get()) restRelative_ = Quat::Normalize(Quat::Inverse(b->transform().rotation()) * self);
  else restRelative_ = self;
}

void Joint::Reflect(Fields<Joint>& f) {
  f("anchor", &Joint::anchor)("axis", &Joint::axis)("autoConfigureConnectedAnchor", &Joint::autoConfigureConnectedAnchor)(
       "connectedAnchor", &Joint::connectedAnchor)("breakForce", &Joint::breakForce)("breakTorque", &Joint::breakTorque)(
       "enableCollision", &Joint::enableCollision)
      .Property<Ref<Rigidbody>>("connectedBody", [](const Joint& j) { return j.connectedBody_; },
                                [](Joint& j, Ref<Rigidbody> rb) { j.setConnectedBody(rb.get()); });
}

}  // namespace engine
