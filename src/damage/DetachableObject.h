#pragma once
// A body part of a vehicle (door, bonnet, boot lid, bumper) that takes hits, comes loose and swings on a
// hinge once it has taken enough, and falls off when the hinge breaks or is torn out of place.
//
// Attached → Loose → Detached, never backwards. Attached: no rigid body of its own (it moves with the
// body and its contacts are the body's), colliders off. Loose: own rigid body hinged to the vehicle
// body, damageable children killed on the first frame, its beginning contacts forwarded to the vehicle.
// Detached: component disabled, no parent, optionally on another layer; ordinary debris.

#include <vector>

#include "core/Layer.h"
#include "damage/PartJoint.h"
#include "engine/assets/FieldsFwd.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"

namespace engine {
class Collider;
class HingeJoint;
class Rigidbody;
class Transform;
}  // namespace engine

namespace kit {

class DamageableObject;
class VehicleController;
class VehicleDamageController;

class DetachableObject : public engine::Component {
 public:
  // ---- authored ----
  float Mass = 0.1f;          ///< kg of the loose part; also taken off the vehicle body
  float Drag = 0.f;           ///< linear drag of the loose part
  float AngularDrag = 0.05f;  ///< angular drag of the loose part
  /// Strength needed to come loose (the units of the deformation controller's hit power). 0: loose from
  /// the start; below 0: hits never loosen it.
  float LooseForce = 1.f;
  float BreakForce = 25.f;  ///< N on the hinge at which the physics breaks it (torque never does)
  std::vector<PartJoint> Joints;  ///< candidate hinges; one is drawn at random when the part comes loose
  std::vector<engine::Vector3> DamageCheckPoints{engine::Vector3(0.f)};  ///< part frame
  bool UseLoseHealth = true;  ///< strength accumulates over hits (true) or each hit is judged alone
  bool SetNewLayerAfterDetach = false;
  Layer LayerAfterDetach;

  // ---- run time ----
  bool ChildsIsDestroyed = false;
  std::vector<engine::Ref<DamageableObject>> DestroyableChilds;
  std::vector<engine::Ref<engine::Collider>> Colliders;
  engine::Ref<engine::Transform> TR;
  engine::Ref<engine::Rigidbody> RB;          ///< the part's own body, made when it comes loose
  engine::Ref<engine::Rigidbody> ParentBody;  ///< the vehicle body
  engine::Ref<kit::VehicleDamageController> VehicleDamageController;
  engine::Ref<VehicleController> Vehicle;
  engine::Vector3 OnStartJointPos{0.f};  ///< hinge point in the parent's frame when the hinge was made
  float LooseHealth = 0.f;               ///< strength left while UseLoseHealth is set

  bool IsLoose() const { return isLoose_; }
  bool IsDetached() const { return isDetached_; }
  engine::HingeJoint* Hinge() const { return hinge_.get(); }
  const engine::Vector3& InitialPos() const { return initialPos_; }

  /// A hit of this strength reaches one of the check points.
  void SetDamageForce(float force);
  /// Makes the part loose now.
  void SetAsLoose();

  void Start() override;
  void Update() override;
  void OnJointBreak(float breakForce) override;
  void OnCollisionEnter(const engine::Collision& collision) override;
  void HashState(engine::StateHasher& h) const override;

  static void Reflect(engine::Fields<DetachableObject>& f);

 private:
  /// The joint-break handler; `removeHinge` when the hinge is still there (torn out of place).
  void Detach(bool removeHinge);

  bool isLoose_ = false;
  bool isDetached_ = false;
  engine::Ref<engine::HingeJoint> hinge_;
  engine::Vector3 initialPos_{0.f};
};

}  // namespace kit
