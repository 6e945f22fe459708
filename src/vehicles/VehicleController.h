#pragma once
// The root of every drivable vehicle (car, bike, trailer): owns the rigid body and the wheel list,
// measures speed and slide angle each fixed step, answers cheap questions (visible, grounded, which way
// it moves), puts the vehicle back on its wheels on request and re-broadcasts its body's contacts. It
// drives nothing itself: cars and trailers derive from it.

#include <string>
#include <vector>

#include "engine/assets/FieldsFwd.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"

namespace engine {
class Rigidbody;
class Renderer;
class Transform;
struct Collision;
}  // namespace engine

namespace kit {

class Wheel;

class VehicleController : public engine::Component {
 public:
  // ---- authored ----
  bool ShowBoundsGizmo = false;  ///< editor aid
  std::string VehicleName;       ///< identifies the vehicle's template in GameSettings.AvailableVehicles
  std::vector<engine::Ref<Wheel>> Wheels;
  engine::Ref<engine::Transform> COM;  ///< its local position becomes the body's centre of mass
  std::vector<engine::Ref<engine::Renderer>> BaseViews;  ///< body meshes for the visibility test (found when empty)
  engine::Ref<engine::Transform> FirstPersonCameraPos;   ///< anchor of the in-car view

  // ---- events ----
  engine::Event<VehicleController*, const engine::Collision&> CollisionAction;      ///< a contact of the body began
  engine::Event<VehicleController*, const engine::Collision&> CollisionStayAction;  ///< a contact persisted this step
  engine::Event<> ResetVehicleAction;  ///< at the end of ResetVehicle()

  // ---- measured state ----
  engine::Rigidbody* RB() const;
  /// Box around all body meshes: centre in the vehicle's local space, extents in world units measured
  /// with the vehicle unrotated.
  const engine::Bounds& Bounds() const { return bounds_; }
  /// Largest of the three sizes of Bounds.
  float Size() const { return size_; }
  float CurrentSpeed() const { return currentSpeed_; }    ///< m/s at the last fixed step
  float VelocityAngle() const { return velocityAngle_; }  ///< degrees, −180..180, positive: moving to the right of the nose
  /// Some body mesh was seen by a camera (evaluated at most every 0.5 s of game time).
  bool VehicleIsVisible();
  bool VehicleIsGrounded() const;
  /// Speed shown to the player, in km/h or mph by the settings.
  float SpeedInHour() const;
  /// 0 below 1 m/s, +1 moving forward, −1 moving backward (or sideways at exactly 90°).
  int VehicleDirection() const;

  /// Upright again: velocities cleared, 2 units higher, heading kept, pitch and roll zero.
  virtual void ResetVehicle();

  void Awake() override;
  void FixedUpdate() override;
  void LateUpdate() override {}
  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnCollisionStay(const engine::Collision& collision) override;
  void OnTriggerEnter(engine::Collider&) override {}
  void OnTriggerExit(engine::Collider&) override {}
  void HashState(engine::StateHasher& h) const override;

  static void Reflect(engine::Fields<VehicleController>& f);

 protected:
  engine::Ref<engine::Rigidbody> rb_;
  engine::Bounds bounds_;
  float size_ = 0.f;
  float LastCheckVisibleTime = -1e9f;  ///< never evaluated yet
  bool _VehicleIsVisible = false;
  float currentSpeed_ = 0.f;
  float velocityAngle_ = 0.f;
};

}  // namespace kit
