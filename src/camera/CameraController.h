#pragma once
// The player's camera. It sits on the root of the camera rig (authored in the player template; the
// code relies on this arrangement and does not build it):
//
//   rig root (this component)        world position = follow point, world rotation = heading
//     HorizontalRotation             yaw pivot: local rotation about y (slide swing, manual orbit)
//       VerticalRotation             pitch pivot: local rotation about x (manual orbit)
//         CameraViewTransform        view node: the preset's pose, or in front of an obstacle
//           CameraShakeTransform     shake node: speed shake in its local x and y
//             MainCamera             the camera whose field of view is driven
//
// It follows the car the player drives through a list of view presets (third-person views that scale
// with the car's size, first-person views at the car's anchor), cycled by the player's change-view
// input and stored per player slot under "CameraIndex<PlayerIndex>". On top of the view it smooths the
// follow, turns the rig behind the motion with a swing while the car slides, lets the player orbit by
// dragging, pulls the view in front of obstacles, pushes it with acceleration and braking, widens the
// field of view under boost, shakes it at speed and plays a wind sound.
//
// Known limits: a camera is bound to one car for its life (the game controller makes a new player
// object for another car); the driver input and the reset subscription are taken once, at start.

#include <cstdint>
#include <string>
#include <vector>

#include "camera/CameraPreset.h"
#include "control/InitializePlayer.h"
#include "engine/assets/LayerMask.h"
#include "engine/core/Event.h"
#include "engine/physics/RaycastHit.h"
#include "engine/routines/Routine.h"

namespace engine {
class AudioSource;
class Camera;
class Transform;
}  // namespace engine

namespace kit {

class UserInput;

class CameraController : public InitializePlayer {
 public:
  // ---- authored ----
  /// The views, in switching order. At least one, and at least one third-person view.
  std::vector<CameraPreset> CameraPresets;
  engine::Ref<engine::Transform> HorizontalRotation;    ///< yaw pivot
  engine::Ref<engine::Transform> VerticalRotation;      ///< pitch pivot
  engine::Ref<engine::Transform> CameraViewTransform;   ///< view node
  engine::Ref<engine::Transform> CameraShakeTransform;  ///< shake node
  engine::Ref<engine::Camera> MainCamera;               ///< its field of view is driven
  float ChangeCameraSpeed = 5.f;       ///< 1/s: rate of the soft move between two presets
  float DistanceAfterMouseMove = 5.f;  ///< m the car travels after the last manual orbit before the camera turns itself again
  engine::LayerMask ObstacleMask;      ///< layers that block the view
  float DistanceToObstacle = 0.1f;     ///< m in front of a hit obstacle where the view is placed
  engine::Ref<engine::AudioSource> SpeedWindSource;  ///< optional looping wind sound
  float WindSoundStartSpeed = 20.f;   ///< m/s: the wind starts here (volume 0)
  float WindSoundMaxSpeed = 100.f;    ///< m/s: full wind volume
  float WindSoundStartPitch = 0.6f;
  float WindSoundMaxPitch = 1.5f;

  // ---- state ----
  int ActivePresetIndex = -1;  ///< index in CameraPresets; 0 from creation on
  /// Frame number (Time::frameCount) of the cached follow point; −1 before the first one (frame
  /// numbers start at 0).
  int64_t CurrentFrame = -1;
  engine::Vector3 _TargetPoint{0.f};     ///< follow point cached for CurrentFrame
  engine::Vector3 PrevTargetPoint{0.f};  ///< follow point of the previous frame
  float CurrentDistanceAfterMouseMove = 0.f;  ///< m still to travel before automatic turning resumes
  float SetCameraSpeed = 0.f;                 ///< 1/s: current follow rate, eased toward the preset's
  float TargetHorizontalRotation = 0.f;       ///< degrees: yaw target of the yaw pivot
  float TargetVerticalRotation = 0.f;         ///< degrees: pitch target of the pitch pivot
  float CarSpeedDelta = 0.f;                  ///< m/s: smoothed change of speed per physics step
  float PrevCarSpeed = 0.f;                   ///< m/s at the previous physics step
  engine::Vector3 LocalCameraPos{0.f};        ///< view node's local position for the preset (before obstacle and G-force)
  engine::Vector3 TargetShakeCameraPos{0.f};  ///< current goal of the shake node
  float RayDistance = 0.f;                    ///< m: length of the obstacle ray
  engine::RaycastHit RayHit;                  ///< the last obstacle ray's hit
  bool ManualRotation = false;                ///< the player orbits the view this frame
  int PlayerIndex = 0;                        ///< player slot: suffix of the stored key (nothing sets it)

  /// The car's driver when it is the player's input, else null.
  UserInput* UserControl() const;
  /// The view is orbited by hand (the distance to travel before automatic turning is not covered yet).
  bool IsRotatedManually() const { return CurrentDistanceAfterMouseMove > 0.f; }
  /// The follow point: the car's bounds centre (first person: its anchor), led by its velocity;
  /// computed at most once per frame. Without a car or its body, the rig's own position.
  engine::Vector3 TargetPoint();
  CameraPreset* ActivePreset() const { return activePreset_; }
  /// `preset` should be one of CameraPresets (the list is not resized while the camera runs).
  void SetActivePreset(CameraPreset* preset) { activePreset_ = preset; }
  /// The stored key of this player's view: "CameraIndex" + PlayerIndex.
  std::string CameraIndexKey() const;
  /// Metres: the bound vehicle's size plus its trailer's; 0 without a vehicle.
  float TargetVehicleSize() const;

  /// Moves the trailer subscription to the new car and binds it.
  bool Initialize(VehicleController* vehicle) override;
  /// Next preset (the last wraps to 0), stored, then glided to.
  void SetNextCamera();
  /// Makes the active preset current and glides the view to its pose (also on a trailer hitch).
  void SoftMoveCamera();
  /// Makes CameraPresets[ActivePresetIndex] active; with `fastCameraRotation` also snaps the pivots
  /// and the view to it. A first-person view on a car without an anchor is skipped (and stored).
  void UpdateActiveCamera(bool fastCameraRotation);
  /// One step per frame until the view node has reached the preset's pose.
  engine::Routine DoSoftMoveCamera();
  /// Places the view node for this frame; true when an obstacle moved it.
  bool CheckObstacles();
  /// Adds the acceleration push to the view node.
  void ApplyGForce();
  /// Wind sound and speed shake.
  void UpdateEffects();
  /// Bound to the vehicle's ResetVehicleAction.
  void OnResetCar();
  /// A soft move between presets is running.
  bool InSoftMove() const { return softMove_.running(); }

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void LateUpdate() override;
  void OnDestroy() override;

  static void Reflect(engine::Fields<CameraController>& f);

 private:
  engine::Routine StartSequence();  ///< waits for the vehicle and its driver, then places the rig
  void UpdateRotation(float dt);
  /// Wiring to the mobile panel's change-view button, when there is a panel.
  void ListenToMobileChangeViewButton();
  void StopListeningToMobileChangeViewButton();

  CameraPreset* activePreset_ = nullptr;
  bool valid_ = false;  ///< the preset list passed the checks of Awake
  engine::RoutineHandle softMove_;
  engine::Ref<UserInput> userControl_;
  engine::Ref<CarController> trailerEventCar_;  ///< the car whose OnConnectTrailer we listen to
  engine::ListenerId trailerListener_;
  engine::Ref<VehicleController> resetEventVehicle_;
  engine::ListenerId resetListener_;
  engine::ListenerId changeViewListener_, mobileListener_;
};

}  // namespace kit
