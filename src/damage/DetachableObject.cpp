#include "damage/DetachableObject.h"

#include "damage/DamageableObject.h"
#include "damage/VehicleDamageController.h"
#include "engine/assets/Serialize.h"
#include "engine/core/Log.h"
#include "engine/core/StateHasher.h"
#include "engine/math/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "vehicles/VehicleController.h"

namespace kit {

using engine::Vector3;

void DetachableObject::Reflect(engine::Fields<DetachableObject>& f) {
  using D = DetachableObject;
  f("Mass", &D::Mass)("Drag", &D::Drag)("AngularDrag", &D::AngularDrag)("LooseForce", &D::LooseForce)(
      "BreakForce", &D::BreakForce)("Joints", &D::Joints)("DamageCheckPoints", &D::DamageCheckPoints)(
      "UseLoseHealth", &D::UseLoseHealth)("SetNewLayerAfterDetach", &D::SetNewLayerAfterDetach)(
      "LayerAfterDetach", &D::LayerAfterDetach);
}

void DetachableObject::Start() {
  TR = &transform();
  DestroyableChilds.clear();
  for (DamageableObject* d : GetComponentsInChildren<DamageableObject>()) DestroyableChilds.emplace_back(d);
  Colliders.clear();
  for (engine::Collider* c : GetComponentsInChildren<engine::Collider>()) Colliders.emplace_back(c);
  // The vehicle body: the highest ancestor with a rigid body (this node does not count).
  ParentBody.reset();
  for (engine::GameObject* g = gameObject().parent(); g; g = g->parent())
    if (auto* rb = g->GetComponent<engine::Rigidbody>()) ParentBody = rb;
  VehicleDamageController = GetComponentInParent<kit::VehicleDamageController>();
  if (kit::VehicleDamageController* c = VehicleDamageController.get()) Vehicle = c->GetComponent<VehicleController>();
  initialPos_ = transform().localPosition();
  LooseHealth = LooseForce;
  if (LooseForce == 0.f) SetAsLoose();
}

void DetachableObject::SetDamageForce(float force) {
  if (isLoose_ || LooseForce <= 0.f) return;
  if (UseLoseHealth) {
    LooseHealth -= force;
    if (LooseHealth <= 0.f) SetAsLoose();
  } else if (force >= LooseForce) {
    SetAsLoose();
  }
}

void DetachableObject::SetAsLoose() {
  if (isLoose_) return;
  isLoose_ = true;
  engine::Rigidbody* rb = gameObject().AddComponent<engine::Rigidbody>();
  RB = rb;
  rb->setMass(Mass);
  rb->setDrag(Drag);
  rb->setAngularDrag(AngularDrag);
  for (const auto& c : Colliders)
    if (engine::Collider* col = c.get()) col->setEnabled(true);

  engine::Rigidbody* body = ParentBody.get();
  if (!body) {
    transform().SetParent(nullptr, true);
    return;
  }
  rb->setInterpolation(body->interpolation());
  if (body->mass() - Mass > 0.f) body->setMass(body->mass() - Mass);  // never given back
  else engine::Log::Error("[{}] DetachableObject: Mass {} kg is not less than the body's {} kg; body mass kept",
                          objectName(), Mass, body->mass());
  // The part keeps moving with the vehicle at the moment it comes loose.
  rb->setVelocity(body->GetPointVelocity(transform().position()));
  rb->setAngularVelocity(body->angularVelocity());

  if (Joints.empty()) return;  // no hinge: the next frame detaches the part
  const PartJoint& j = Joints[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(Joints.size())))];
  engine::HingeJoint* h = gameObject().AddComponent<engine::HingeJoint>();
  hinge_ = h;
  h->autoConfigureConnectedAnchor = false;
  h->setConnectedBody(body);
  h->anchor = j.hingeAnchor;
  h->axis = j.hingeAxis;
  // Where the hinge point is now, in the body's frame. For a part right below the body's object this
  // is InitialPos + hingeAnchor; measuring it also holds for parts further down the tree.
  h->connectedAnchor = body->transform().InverseTransformPoint(transform().TransformPoint(j.hingeAnchor));
  h->enableCollision = false;
  h->useLimits = j.useLimits;
  h->limits = engine::JointLimits{};
  h->limits.min = j.minLimit;
  h->limits.max = j.maxLimit;
  h->limits.bounciness = j.bounciness;
  h->limits.bounceMinVelocity = 0.f;
  h->limits.contactDistance = 0.f;
  h->useSpring = j.useSpring;
  h->spring.spring = j.springForce;
  h->spring.damper = j.springDamper;
  h->spring.targetPosition = j.springTargetPosition;
  h->breakForce = BreakForce;
  h->breakTorque = engine::Mathf::Infinity;
  if (engine::Transform* parent = transform().parent())
    OnStartJointPos = parent->InverseTransformPoint(transform().TransformPoint(j.hingeAnchor));
}

void DetachableObject::Update() {
  if (!isLoose_) return;
  if (!ChildsIsDestroyed) {
    // A loose door's window dies at once.
    for (const auto& d : DestroyableChilds)
      if (DamageableObject* o = d.get()) o->Kill();
    ChildsIsDestroyed = true;
  }
  if (engine::HingeJoint* h = hinge_.get()) {
    engine::Transform* parent = transform().parent();
    if (!parent) return;
    Vector3 a = parent->TransformPoint(OnStartJointPos);
    Vector3 b = transform().TransformPoint(h->anchor);
    if (glm::dot(a - b, a - b) > 0.25f) Detach(true);  // the hinge point was torn more than 0.5 m away
    return;
  }
  Detach(false);  // no hinge was made, or the physics broke it
}

// The physics removes the broken joint itself.
void DetachableObject::OnJointBreak(float) { Detach(false); }

void DetachableObject::Detach(bool removeHinge) {
  if (isDetached_) return;
  setEnabled(false);
  isDetached_ = true;
  if (SetNewLayerAfterDetach) gameObject().setLayer(LayerAfterDetach);
  transform().SetParent(nullptr, true);
  // A hinge torn out of place still holds the part: remove it so that the part really falls off.
  if (engine::HingeJoint* h = hinge_.get(); h && removeHinge) {
    h->setEnabled(false);
    engine::Object::Destroy(h);
  }
}

void DetachableObject::OnCollisionEnter(const engine::Collision& collision) {
  if (isDetached_ || !isLoose_) return;
  if (kit::VehicleDamageController* c = VehicleDamageController.get()) c->OnCollision(collision, false);
  if (VehicleController* v = Vehicle.get()) v->OnCollisionEnter(collision);
}

void DetachableObject::HashState(engine::StateHasher& h) const {
  h.Add(isLoose_);
  h.Add(isDetached_);
  h.Add(LooseHealth);
}

}  // namespace kit
