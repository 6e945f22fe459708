/*
 * Stores the collider's world pose in Position and Rotation, from which the bike's fork and
 * swing-arm are posed, and spins the mesh from an angle summed up out of wheel speed and frame
 * time. Nothing is updated while the vehicle is out of sight.
 */
#include "vehicles/BikeWheel.h"

#include "engine/assets/Serialize.h"
#include "engine/physics/WheelCollider.h"
#include "engine/time/Time.h"
#include "vehicles/VehicleController.h"

namespace kit {

void BikeWheel::Reflect(engine::Fields<BikeWheel>& f) { f.Inherit<Wheel>(); }

void BikeWheel::Update() {
  VehicleController* v = Vehicle();
  engine::WheelCollider* c = Collider();
  if (!v || !c || !v->VehicleIsVisible()) return;
  c->GetWorldPose(Position, Rotation);
  CurrentRotateAngle += RPM() * engine::Time::deltaTime() * 6.28f;
  if (engine::Transform* view = WheelView.get())
    view->setLocalRotation(engine::Quat::AngleAxis(CurrentRotateAngle, engine::Vec3::right));
}

void BikeWheel::MoveObject(const engine::Vector3& damageVelocity) {
  Wheel::MoveObject(damageVelocity);
  // Update sets just the mesh's rotation, so the mesh would stay behind without this shift.
  if (engine::Transform* view = WheelView.get()) view->setLocalPosition(view->localPosition() + damageVelocity);
}

}  // namespace kit
