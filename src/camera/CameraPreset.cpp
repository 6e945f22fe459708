/*
 * Turns two authored marker nodes into cached poses and blends between them by vehicle size.
 * Init() has to run before the getters, which read the cached poses and the size range, not the
 * markers. First-person presets bypass both the cache and the blend.
 */
#include "camera/CameraPreset.h"

#include "engine/assets/Serialize.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace kit {

void CameraPreset::Reflect(engine::Fields<CameraPreset>& f) {
  // The cached Get... poses are listed here as well, but Init() overwrites them from whatever
  // markers it finds.
  f("PresetName", &CameraPreset::PresetName)("IsFirstPerson", &CameraPreset::IsFirstPerson)(
      "MinCameraLocalPosition", &CameraPreset::MinCameraLocalPosition)(
      "MaxCameraLocalPosition", &CameraPreset::MaxCameraLocalPosition)(
      "MinTargetVehicleSize", &CameraPreset::MinTargetVehicleSize)(
      "MaxTargetVehicleSize", &CameraPreset::MaxTargetVehicleSize)("EnableGForceOffset", &CameraPreset::EnableGForceOffset)(
      "AccelerationGForceMultiplier", &CameraPreset::AccelerationGForceMultiplier)(
      "BrakeGForceMultiplier", &CameraPreset::BrakeGForceMultiplier)("GForceLerp", &CameraPreset::GForceLerp)(
      "EnableVelocityOffset", &CameraPreset::EnableVelocityOffset)("SetPositionSpeed", &CameraPreset::SetPositionSpeed)(
      "RotatedManuallySetPositionSpeed", &CameraPreset::RotatedManuallySetPositionSpeed)(
      "VelocityMultiplier", &CameraPreset::VelocityMultiplier)("EnableRotation", &CameraPreset::EnableRotation)(
      "MinVerticalAngle", &CameraPreset::MinVerticalAngle)("MaxVerticalAngle", &CameraPreset::MaxVerticalAngle)(
      "MinSpeedForRotation", &CameraPreset::MinSpeedForRotation)("SetRotationSpeed", &CameraPreset::SetRotationSpeed)(
      "AdditionalRotationMultiplier", &CameraPreset::AdditionalRotationMultiplier)(
      "StandardFOV", &CameraPreset::StandardFOV)("BoostFOV", &CameraPreset::BoostFOV)(
      "ChangeFovSpeed", &CameraPreset::ChangeFovSpeed)("EnableShake", &CameraPreset::EnableShake)(
      "ShakeCameraRadius", &CameraPreset::ShakeCameraRadius)("ShakeSpeed", &CameraPreset::ShakeSpeed)(
      "MinSpeedForStartShake", &CameraPreset::MinSpeedForStartShake)(
      "MaxSpeedForMaxShake", &CameraPreset::MaxSpeedForMaxShake)("GetMinLocalPosition", &CameraPreset::GetMinLocalPosition)(
      "GetMinLocalRotation", &CameraPreset::GetMinLocalRotation)("GetMaxLocalPosition", &CameraPreset::GetMaxLocalPosition)(
      "GetMaxLocalRotation", &CameraPreset::GetMaxLocalRotation);
}

namespace {
// Removes the marker's whole game object, not just its transform, and clears the reference so that
// later code sees no marker. An empty reference is accepted.
void DestroyMarker(engine::Ref<engine::Transform>& marker) {
  if (engine::Transform* t = marker.get()) engine::Object::Destroy(&t->gameObject());
  marker.reset();
}
}  // namespace

// Meant to run once per preset: a second call would find no maximum marker and copy the minimum
// pose over the cached maximum, ending the blend by size.
void CameraPreset::Init() {
  if (IsFirstPerson) {
    DestroyMarker(MinCameraLocalPosition);
    DestroyMarker(MaxCameraLocalPosition);
    return;
  }
  // The pose is copied before the marker is destroyed, since the node is its only source.
  if (engine::Transform* min = MinCameraLocalPosition.get()) {
    GetMinLocalPosition = min->localPosition();
    GetMinLocalRotation = min->localRotation();
    DestroyMarker(MinCameraLocalPosition);
  }
  engine::Transform* max = MaxCameraLocalPosition.get();
  if (!max) {
    // Relies on the minimum pose having been read above. With both ends equal, every size gives
    // the same view.
    GetMaxLocalPosition = GetMinLocalPosition;
    GetMaxLocalRotation = GetMinLocalRotation;
    return;
  }
  GetMaxLocalPosition = max->localPosition();
  GetMaxLocalRotation = max->localRotation();
  DestroyMarker(MaxCameraLocalPosition);
}

// With the default range of 5 to 40, a size of 22.5 gives (22.5 - 5) / 35 = 0.5, while 3 gives 0
// and 50 gives 1.
float CameraPreset::SizeFactor(float targetSize) const {
  // Clamping to [min, max] and then taking the clamped share gives the same factor; InverseLerp also
  // answers 0 for an empty range instead of dividing by zero.
  return engine::Mathf::InverseLerp(MinTargetVehicleSize, MaxTargetVehicleSize, targetSize);
}

engine::Vector3 CameraPreset::GetLocalPosition(float targetSize) const {
  if (IsFirstPerson) return engine::Vec3::zero;
  // For example, heights of 2 and 4 at factor 0.5 give 2 + (4 - 2) * 0.5 = 3.
  return GetMinLocalPosition + (GetMaxLocalPosition - GetMinLocalPosition) * SizeFactor(targetSize);
}

engine::Quaternion CameraPreset::GetLocalRotation(float targetSize) const {
  if (IsFirstPerson) return engine::Quat::identity;
  // Uses the same factor as the position, so the view's angle and place change together.
  return engine::Quat::Lerp(GetMinLocalRotation, GetMaxLocalRotation, SizeFactor(targetSize));
}

}  // namespace kit
