#pragma once
// One view of the player camera, authored in the camera template's preset list. A third-person view
// takes its pose (the view node's local position and rotation under the pitch pivot) from two marker
// nodes, one for the smallest and one for the largest car, and blends between them by car size; a
// first-person view sits at the car's first-person anchor. The rest is the view's follow, turn, field
// of view and shake tuning, read by CameraController.

#include <string>

#include "engine/assets/FieldsFwd.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace engine {
class Transform;
}

namespace kit {

struct CameraPreset {
  std::string PresetName;     ///< label of the view
  bool IsFirstPerson = false;  ///< fixed at the car's FirstPersonCameraPos

  /// Marker of the view pose for the smallest car; read by Init() and destroyed.
  engine::Ref<engine::Transform> MinCameraLocalPosition;
  /// Marker of the view pose for the largest car; read by Init() and destroyed.
  engine::Ref<engine::Transform> MaxCameraLocalPosition;
  float MinTargetVehicleSize = 5.f;   ///< m: car size that gets the minimum pose
  float MaxTargetVehicleSize = 40.f;  ///< m: car size that gets the maximum pose

  bool EnableGForceOffset = false;          ///< push the view back and forth with acceleration
  float AccelerationGForceMultiplier = 20.f;  ///< m of push per m/s of speed gained per step
  float BrakeGForceMultiplier = 10.f;         ///< m of push per m/s of speed lost per step
  float GForceLerp = 0.01f;                   ///< smoothing of the speed change, per physics step

  bool EnableVelocityOffset = true;            ///< lead the follow point by the velocity and smooth the follow
  float SetPositionSpeed = 10.f;               ///< 1/s: follow rate in automatic mode
  float RotatedManuallySetPositionSpeed = 50.f;  ///< 1/s: follow rate while orbited by hand
  float VelocityMultiplier = 0.f;              ///< s of velocity added to the follow point

  bool EnableRotation = false;       ///< the rig turns with the car and may be orbited; else it turns back to the world axes
  float MinVerticalAngle = -15.f;    ///< degrees: lowest manual pitch
  float MaxVerticalAngle = 40.f;     ///< degrees: highest manual pitch
  float MinSpeedForRotation = 0.1f;  ///< m²/s²: squared horizontal speed above which the rig looks along the motion
  float SetRotationSpeed = 5.f;      ///< 1/s: rate at which the rig and both pivots turn toward their targets
  float AdditionalRotationMultiplier = 0.5f;  ///< share of the slide angle by which the yaw pivot swings

  float StandardFOV = 60.f;    ///< degrees, vertical, without boost
  float BoostFOV = 75.f;       ///< degrees at full throttle under boost
  float ChangeFovSpeed = 5.f;  ///< 1/s

  bool EnableShake = true;                              ///< shake at speed
  engine::Vector2 ShakeCameraRadius{0.08f, 0.08f};  ///< m: largest shake offset on x and y
  float ShakeSpeed = 1.f;                           ///< m/s of the shake node toward its goal, at full shake
  float MinSpeedForStartShake = 15.f;               ///< m/s where shaking starts
  float MaxSpeedForMaxShake = 60.f;                 ///< m/s of full shake

  // Poses cached by Init() from the markers.
  engine::Vector3 GetMinLocalPosition{0.f};
  engine::Quaternion GetMinLocalRotation{1.f, 0.f, 0.f, 0.f};
  engine::Vector3 GetMaxLocalPosition{0.f};
  engine::Quaternion GetMaxLocalRotation{1.f, 0.f, 0.f, 0.f};

  /// Reads the marker poses and destroys the markers (a first-person view only destroys them). Without
  /// a minimum marker the minimum pose stays zero and identity; without a maximum marker the maximum
  /// pose is the minimum one.
  void Init();
  /// View position for a car of `targetSize` metres (zero for first person).
  engine::Vector3 GetLocalPosition(float targetSize) const;
  /// View rotation for a car of `targetSize` metres (identity for first person).
  engine::Quaternion GetLocalRotation(float targetSize) const;

  static void Reflect(engine::Fields<CameraPreset>& f);

 private:
  float SizeFactor(float targetSize) const;
};

}  // namespace kit
