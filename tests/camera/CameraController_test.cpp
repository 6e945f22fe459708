// The player camera on the real cars and the player templates: switching and storing views, the
// first-person skip, the slide swing, the manual orbit, obstacles, the G-force push, the boost field
// of view, the speed shake, the wind sound and the trailer's size.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "camera/CameraScene.h"
#include "control/PlayerController.h"
#include "core/ResourcesSettings.h"
#include "display/CarStateUI.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "vehicles/TrailerController.h"

namespace camera_test {
namespace {

using engine::Vec3::Distance;

// These are positions in CameraPresets, and the same numbers are stored under CameraIndex0, so
// reordering the template's views breaks the expectations below.
constexpr int kNear = 0, kFar = 1, kCockpit = 2;  // the template's views

// Reads the local rotation, so for a pivot node this is its turn in degrees relative to its
// parent, not a world heading.
float YawOf(const Transform* t) { return Yaw(t->localRotation()); }

// ---- views: switching, storing, skipping ----------------------------------------------------------

TEST_F(CameraTest, SwitchingCyclesTheViewsWrapsToTheFirstAndStoresEachChoice) {
  Floor();
  kit::CarController* car = SpawnCar("cars/hatchback");
  kit::CameraController* cam = TemplateRig();
  ASSERT_EQ(cam->CameraPresets.size(), 3u);
  Bind(cam, car);
  EXPECT_EQ(cam->ActivePresetIndex, kNear);
  EXPECT_EQ(cam->CameraIndexKey(), "CameraIndex0");
  // Four switches over three views go past the end of the list once: 0 to 1, 2, 0 and 1 again.
  for (int expected : {kFar, kCockpit, kNear, kFar}) {
    cam->SetNextCamera();
    EXPECT_EQ(cam->ActivePresetIndex, expected);
    EXPECT_EQ(cam->ActivePreset(), &cam->CameraPresets[static_cast<size_t>(expected)]);
    // The default of -1 is no valid view, so a choice that was never stored cannot pass for kNear,
    // which is 0.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("CameraIndex0", -1), expected);
  }
}

TEST_F(CameraTest, TheStoredViewSurvivesARestartOfTheLevelAndOfTheGame) {
  auto dir = std::filesystem::path(testing::TempDir()) / "camera-prefs";
  // Removes what an earlier run may have left here, so the first level has no stored choice and
  // opens on the near view.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(engine::PlayerPrefs::Open(dir.string()));

  // Loads a level in miniature: a new car and a new rig, then a check of the view that binding
  // restored. It returns the rig so that the caller can switch from there.
  auto level = [&](int expected) {
    kit::CarController* car = SpawnCar("cars/coupe");
    kit::CameraController* cam = TemplateRig();
    Bind(cam, car);
    EXPECT_EQ(cam->ActivePresetIndex, expected);
    return cam;
  };
  // The near view is expected first. The switch then stores 1, which both later levels must read
  // back as the far view.
  level(kNear)->SetNextCamera();
  Restart();  // the level again: a new runtime, the same store
  level(kFar);
  engine::PlayerPrefs::Close();  // the game again: the store opened anew from its file
  ASSERT_TRUE(engine::PlayerPrefs::Open(dir.string()));
  Restart();
  level(kFar);

  // A stored value the list cannot hold (the list was shortened) falls back to the first view.
  engine::PlayerPrefs::SetInt("CameraIndex0", 9);
  // The capture must exist before the rig is bound, because the warning is logged while the stored
  // 9 is read. The template only has views 0 to 2.
  engine::LogCapture log;
  level(kNear);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "CameraIndex0 = 9"));
  engine::PlayerPrefs::Close();
}

TEST_F(CameraTest, TheCockpitViewIsSkippedAndTheSkipStoredOnACarWithoutAnAnchor) {
  Floor();
  kit::CarController* car = SpawnCar("cars/pickup");
  // The anchor has to be gone before Bind, since binding already applies the stored view and
  // decides there whether to skip it.
  car->FirstPersonCameraPos.reset();
  engine::PlayerPrefs::SetInt("CameraIndex0", kCockpit);
  kit::CameraController* cam = TemplateRig();
  Bind(cam, car);
  EXPECT_EQ(cam->ActivePresetIndex, kNear) << "the stored cockpit view wraps on to the first view";
  EXPECT_EQ(engine::PlayerPrefs::GetInt("CameraIndex0", -1), kNear);
  // Two calls go from 0 to 1, then past 2 back to 0. The stored value must be the view reached,
  // not the one skipped, or the next start would have to skip again.
  cam->SetNextCamera();  // far
  cam->SetNextCamera();  // cockpit, skipped
  EXPECT_EQ(cam->ActivePresetIndex, kNear);
  EXPECT_EQ(engine::PlayerPrefs::GetInt("CameraIndex0", -1), kNear);
}

TEST_F(CameraTest, TheCockpitViewSitsAtTheDriversEyeAndTurnsWithTheCar) {
  Floor();
  kit::CarController* car = SpawnCar("cars/muscle");
  Run(1.f);
  kit::CameraController* cam = TemplateRig();
  Bind(cam, car);
  cam->SetNextCamera();
  cam->SetNextCamera();
  ASSERT_EQ(cam->ActivePresetIndex, kCockpit);
  // Three seconds are enough for the soft move to end. The checks below hold only at rest, not
  // during the glide.
  Run(3.f);
  EXPECT_FALSE(cam->InSoftMove());
  const Transform* view = cam->CameraViewTransform.get();
  // In this view the rig itself goes to the car's anchor, so the view node below it must add no
  // offset of its own.
  EXPECT_LT(engine::Vec3::Magnitude(view->localPosition()), 1e-3f);
  EXPECT_LT(Distance(cam->transform().position(), car->FirstPersonCameraPos->position()), 1e-3f);
  // The dot product of two unit quaternions is the cosine of half the angle between them, so
  // 0.9999 allows about 1.6 degrees.
  EXPECT_GT(engine::Quat::Dot(cam->transform().rotation(), car->FirstPersonCameraPos->rotation()), 0.9999f);
  EXPECT_NEAR(cam->RayDistance, cam->DistanceToObstacle, 1e-4f) << "a soft move ends with its ray length";
}

// ---- the pose by car size and the trailer -------------------------------------------------------

TEST_F(CameraTest, ASwitchGlidesTheViewToThePoseOfTheNewPreset) {
  kit::CarController* car = FloatingCar();
  kit::CameraController* cam = TemplateRig();
  Bind(cam, car);
  const Transform* view = cam->CameraViewTransform.get();
  // A copy taken before the switch. The node moves afterwards, and the distance covered is
  // measured from here.
  Vector3 near = view->localPosition();
  Vector3 far = cam->CameraPresets[kFar].GetLocalPosition(car->Size());
  // Guards the test itself: with the two poses close together, the half-way limit below could not
  // tell a glide from a snap.
  ASSERT_GT(Distance(near, far), 1.f);
  cam->SetNextCamera();
  EXPECT_TRUE(cam->InSoftMove());
  Step();
  float moved = Distance(view->localPosition(), near);
  EXPECT_GT(moved, 0.f);
  EXPECT_LT(moved, 0.5f * Distance(near, far)) << "a glide, not a snap";
  Run(4.f);
  EXPECT_FALSE(cam->InSoftMove());
  EXPECT_LT(Distance(view->localPosition(), far), 1e-3f);
  // The ray reaches DistanceToObstacle beyond the view's pose, so its length is that of the pose's
  // offset plus this margin.
  EXPECT_NEAR(cam->RayDistance, engine::Vec3::Magnitude(far) + cam->DistanceToObstacle, 1e-3f);
}

/// A trailer body: a box mesh for its bounds and a connector volume the car's hitch finds.
kit::TrailerController* MakeTrailer(Vector3 size, engine::BoxCollider*& connector) {
  auto* go = engine::GameObject::Create("Trailer");
  // Kept inactive until the body, the connector and the controller are all in place, so the
  // controller does not start on a half-built trailer.
  go->SetActive(false);
  go->transform().setPosition({0, 50, -8});
  // Without gravity the trailer stays at height 50 while the test steps, with no floor under it.
  go->AddComponent<engine::Rigidbody>()->setUseGravity(false);
  auto* body = engine::GameObject::Create("Body");
  body->transform().SetParent(&go->transform(), false);
  body->AddComponent<engine::MeshFilter>()->sharedMesh = engine::Primitives::Box(size);
  body->AddComponent<engine::MeshRenderer>();
  body->AddComponent<engine::BoxCollider>()->setSize(size);
  auto* hitch = engine::GameObject::Create("Connector");
  // This layer must be one that the car's TrailerConnectorMask contains; the test sets that mask
  // to match.
  hitch->setLayer(engine::LayerMask::NameToLayer("TrailerConnector"));
  hitch->transform().SetParent(&go->transform(), false);
  connector = hitch->AddComponent<engine::BoxCollider>();
  connector->setIsTrigger(true);
  auto* trailer = go->AddComponent<kit::TrailerController>();
  go->SetActive(true);
  return trailer;
}

TEST_F(CameraTest, HitchingATrailerAddsItsSizeAndGlidesTheViewOut) {
  kit::CarController* car = FloatingCar();
  car->TrailerConnectorMask = engine::LayerMask::GetMask({"TrailerConnector"});
  kit::CameraController* cam = TemplateRig();
  Bind(cam, car);
  engine::BoxCollider* connector = nullptr;
  kit::TrailerController* trailer = MakeTrailer({2.2f, 2.5f, 6.f}, connector);
  Step();
  ASSERT_NEAR(trailer->Size(), 6.f, 0.01f);
  const Transform* view = cam->CameraViewTransform.get();
  // Copied while the car is alone. The view must come back to exactly this pose after unhitching.
  Vector3 alone = view->localPosition();
  EXPECT_FLOAT_EQ(cam->TargetVehicleSize(), car->Size());

  car->OnTriggerEnter(*connector);  // as the hitch's trigger would report it
  // The same call hitches and unhitches, depending on whether a trailer is connected. It needs the
  // connector reported first, so the order of these two lines matters.
  car->TryConnectDisconnectTrailer();
  ASSERT_EQ(car->ConnectedTrailer(), trailer);
  EXPECT_FLOAT_EQ(cam->TargetVehicleSize(), car->Size() + trailer->Size());
  EXPECT_TRUE(cam->InSoftMove());
  // The pose is looked up for the summed size: the car's own plus the trailer's 6 m.
  Vector3 goal = cam->CameraPresets[kNear].GetLocalPosition(car->Size() + trailer->Size());
  EXPECT_GT(engine::Vec3::Magnitude(goal), engine::Vec3::Magnitude(alone) + 2.f) << "the view goes out";
  Run(4.f);
  EXPECT_LT(Distance(view->localPosition(), goal), 1e-3f);

  car->TryConnectDisconnectTrailer();  // unhitched: back in
  Run(4.f);
  EXPECT_LT(Distance(view->localPosition(), alone), 1e-3f);
}

// ---- turning: slide swing and manual orbit -------------------------------------------------------

TEST_F(CameraTest, TheYawPivotSwingsAgainstTheSlideButNotInReverse) {
  Floor();
  kit::CarController* car = SpawnCar("cars/hatchback");
  Run(1.5f);
  kit::CameraController* cam = TemplateRig();
  Bind(cam, car);
  struct Case {
    float angle;
    int gear;
    float swing;
  } cases[] = {{30, 0, -15},   {90, 0, -45},  {135, 0, -33.75f}, {180, 0, 0}, {-30, 0, 15},
               {150, 0, -25},  {150, -1, 0},  {30, 1, -15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.angle << "° in gear " << c.gear);
    car->SetCurrentGear(c.gear);
    StepAt(car, Heading(car, c.angle, 8.f));
    // This check and the next concern the setup: if either fails, the car was not in the intended
    // slide and the swing says nothing about the camera.
    ASSERT_TRUE(car->VehicleIsGrounded());
    // DeltaAngle compares across the wrap, so a slide measured as -180 still matches the case of
    // 180.
    ASSERT_NEAR(engine::Mathf::DeltaAngle(car->VelocityAngle(), c.angle), 0.f, 0.05f);
    EXPECT_NEAR(cam->TargetHorizontalRotation, c.swing, 0.05f);
    EXPECT_FLOAT_EQ(cam->TargetVerticalRotation, 0.f);
  }
  // Held, the pivot turns to the swing.
  car->SetCurrentGear(0);
  // The target angle changes within one step, but the pivot turns towards it gradually. The slide
  // is therefore held for 1.5 s before the pivot is read.
  RunAt(car, Heading(car, 30, 8.f), 1.5f);
  EXPECT_NEAR(YawOf(cam->HorizontalRotation.get()), -15.f, 0.5f);
}

TEST_F(CameraTest, AManualOrbitHoldsUntilTheCarHasCoveredTheDistanceAndThePitchIsClamped) {
  Floor();
  kit::CarController* car = SpawnCar("cars/hatchback");
  Run(1.5f);
  // The player's input as the car's driver; disabled so that the test sets the drag itself.
  auto* input = engine::GameObject::Create("Input")->AddComponent<kit::UserInput>();
  input->setEnabled(false);
  // The input becomes the car's driver before the rig is bound, and the rig is then expected to
  // find it through the car.
  input->Initialize(car);
  kit::CameraController* cam = TemplateRig();
  Bind(cam, car);
  ASSERT_EQ(cam->UserControl(), input);

  // Applies one drag for exactly one step. The flag and the delta are cleared afterwards, or later
  // steps would go on turning the camera and the orbit would never be released.
  auto drag = [&](float dx, float dy) {
    input->ManualCameraRotation = true;
    input->ViewDelta = {dx, dy};
    Step();
    input->ManualCameraRotation = false;
    input->ViewDelta = {0, 0};
  };
  // Drags add up: twice 10 gives a yaw of 20, and twice 5 gives a pitch of -10, because the
  // vertical delta counts with the opposite sign.
  drag(10, 5);
  drag(10, 5);
  EXPECT_FLOAT_EQ(cam->TargetHorizontalRotation, 20.f);
  EXPECT_FLOAT_EQ(cam->TargetVerticalRotation, -10.f);
  EXPECT_FLOAT_EQ(cam->CurrentDistanceAfterMouseMove, cam->DistanceAfterMouseMove);
  EXPECT_TRUE(cam->IsRotatedManually());

  Run(3.f);  // at rest the orbit holds however long
  EXPECT_FLOAT_EQ(cam->TargetHorizontalRotation, 20.f);
  EXPECT_NEAR(YawOf(cam->HorizontalRotation.get()), 20.f, 0.2f);

  // Driving at 5 m/s, the 5 m are covered after one second.
  const Vector3 v = Heading(car, 0, 5.f);
  // At 5 m/s, 0.9 s covers 4.5 m, so the orbit still holds. The next 0.2 s bring the total to 5.5
  // m, past the 5 m limit, and it is released.
  RunAt(car, v, 0.9f);
  EXPECT_TRUE(cam->IsRotatedManually());
  EXPECT_FLOAT_EQ(cam->TargetHorizontalRotation, 20.f);
  RunAt(car, v, 0.2f);
  EXPECT_FALSE(cam->IsRotatedManually());
  EXPECT_NEAR(cam->TargetHorizontalRotation, 0.f, 0.05f) << "driving straight: no swing";

  // The result is 3 and not 23: the released orbit of 20 must leave nothing behind for the next
  // drag to add to.
  drag(3, 0);
  EXPECT_FLOAT_EQ(cam->TargetHorizontalRotation, 3.f) << "a new drag starts from the heading";
  // With the sign turned, -200 asks for a pitch of +200 and stops at the maximum of 40. From there
  // 500 asks for -460 and stops at the minimum of -15.
  drag(0, -200);
  EXPECT_FLOAT_EQ(cam->TargetVerticalRotation, cam->ActivePreset()->MaxVerticalAngle);
  drag(0, 500);
  EXPECT_FLOAT_EQ(cam->TargetVerticalRotation, cam->ActivePreset()->MinVerticalAngle);
  // Pins the template's own limits, since the two clamp checks above would also pass with any
  // other values.
  EXPECT_FLOAT_EQ(cam->ActivePreset()->MinVerticalAngle, -15.f);
  EXPECT_FLOAT_EQ(cam->ActivePreset()->MaxVerticalAngle, 40.f);
}

// ---- the view node: obstacles and G-force --------------------------------------------------------

TEST_F(CameraTest, AWallBetweenTheCarAndTheViewPutsTheViewJustInFrontOfIt) {
  Floor();
  kit::CarController* car = SpawnCar("cars/hatchback");
  Run(1.5f);
  auto* wall = engine::GameObject::Create("Wall");
  // The wall is 0.2 thick around z = -3, so its faces lie at -2.9 and -3.1. The view sits behind
  // the car on the negative side, so a ray from the rig meets the face at -2.9 first.
  wall->transform().setPosition({0, 2, -3});
  wall->AddComponent<engine::BoxCollider>()->setSize({10, 4, 0.2f});
  struct Case {
    const char* layer;
    bool blocks;
  } cases[] = {{"Obstacle", true}, {"Building", true}, {"Debris", false}, {"Vehicle", false}, {"Trigger", false}};
  kit::CameraController* cam = TemplateRig();
  Bind(cam, car);
  const Transform* view = cam->CameraViewTransform.get();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layer);
    wall->setLayer(engine::LayerMask::NameToLayer(c.layer));
    Steps(3);
    Vector3 rig = cam->transform().position();
    if (!c.blocks) {
      EXPECT_LT(Distance(view->localPosition(), cam->LocalCameraPos), 1e-3f);
      // Shows that the free view really lies beyond the wall. If it stopped short of it, the
      // layers that do not block would prove nothing.
      EXPECT_LT(view->position().z, -4.f);
      continue;
    }
    Vector3 hit = cam->RayHit.point;
    EXPECT_NEAR(hit.z, -2.9f, 1e-3f) << "the wall's near face";
    EXPECT_NEAR(Distance(view->position(), hit), 0.1f, 1e-3f);
    // The check above only gives a distance of 0.1 from the hit, which a point inside the wall
    // would meet as well. Being 0.1 closer to the rig settles the side.
    EXPECT_NEAR(Distance(view->position(), rig), Distance(hit, rig) - 0.1f, 1e-3f) << "on the rig's side";
  }
  // Without the wall the view goes back to its pose.
  engine::Object::DestroyImmediate(wall);
  Steps(3);
  EXPECT_LT(Distance(view->localPosition(), cam->LocalCameraPos), 1e-3f);
}

TEST_F(CameraTest, SpeedingUpPushesTheViewBackAndBrakingPullsItForward) {
  kit::CarController* car = FloatingCar();
  kit::CameraController* cam = TemplateRig();
  Bind(cam, car);
  const Transform* view = cam->CameraViewTransform.get();
  const kit::CameraPreset& near = *cam->ActivePreset();
  ASSERT_TRUE(near.EnableGForceOffset);
  float speed = 0.f;
  // `speed` is captured by reference and carries over from one ramp to the next, so braking starts
  // from the speed that the first ramp reached.
  auto ramp = [&](float perStep, int steps) {
    for (int i = 0; i < steps; ++i) StepAt(car, Heading(car, 0, speed += perStep));
  };
  // 150 steps of 0.1 end at 15 m/s. Behind the car is negative z, so the pose's z minus the view's
  // z is positive when the view has dropped back.
  ramp(0.1f, 150);  // 5 m/s² for 3 s
  float pushed = cam->LocalCameraPos.z - view->localPosition().z;
  EXPECT_GT(pushed, 0.5f) << "dropped back";
  EXPECT_NEAR(pushed, cam->CarSpeedDelta * near.AccelerationGForceMultiplier, 1e-4f);
  // 70 steps of -0.2 take 14 m/s off the 15, so the car is still rolling forward at the end and no
  // reversing mixes into the result.
  ramp(-0.2f, 70);  // 10 m/s² of braking for 1.4 s, down to 1 m/s
  float pulled = view->localPosition().z - cam->LocalCameraPos.z;
  EXPECT_GT(pulled, 0.5f) << "moved forward";
  // CarSpeedDelta is negative while braking, hence the minus sign. Braking has a multiplier of its
  // own, separate from the one for speeding up.
  EXPECT_NEAR(pulled, -cam->CarSpeedDelta * near.BrakeGForceMultiplier, 1e-4f);
}

// ---- effects: field of view, shake, wind ---------------------------------------------------------

TEST_F(CameraTest, BoostAtFullThrottleWidensTheFieldOfViewTowardItsBoostValue) {
  kit::CarController* car = FloatingCar();
  car->Engine.EnableBoost = true;
  kit::CameraController* cam = TemplateRig();
  Bind(cam, car);
  engine::Camera* camera = cam->MainCamera.get();
  // One second of full throttle without boost comes first, to show that the throttle alone leaves
  // the field of view unchanged.
  driver->throttle = 1.f;
  Run(1.f);
  EXPECT_FLOAT_EQ(camera->fieldOfView, 60.f) << "no boost: the standard view";
  driver->boost = true;
  float widest = 0.f;
  // 60 steps are 1.2 s, which stays within the 2 s reserve, so the boost must hold in every step.
  // The widest value is kept because an overshoot could be gone again by the last step.
  for (int i = 0; i < 60; ++i) {
    Step();
    ASSERT_TRUE(car->InBoost());
    widest = std::max(widest, camera->fieldOfView);
  }
  EXPECT_GT(camera->fieldOfView, 74.5f);
  EXPECT_LE(widest, 75.f);
  // The boost input stays pressed. Only the empty reserve ends the boost, and over 2 s then remain
  // for the view to narrow again.
  Run(3.f);  // the 2 s reserve has run out
  EXPECT_FALSE(car->InBoost());
  EXPECT_NEAR(camera->fieldOfView, 60.f, 0.1f);
}

TEST_F(CameraTest, TheShakeRestsBelowItsStartSpeedAndSpansTheFullRadiusAtItsTopSpeed) {
  kit::CarController* car = FloatingCar();
  kit::CameraController* cam = TemplateRig();
  Bind(cam, car);
  Transform* shake = cam->CameraShakeTransform.get();
  const engine::Vector2 radius = cam->ActivePreset()->ShakeCameraRadius;

  struct Case {
    float speed;
    float share;  // of the radius
  } cases[] = {{37.5f, 0.5f}, {60.f, 1.f}, {90.f, 1.f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    float maxX = 0.f, maxY = 0.f;
    int goals = 0;
    Vector3 last = cam->TargetShakeCameraPos;
    for (int i = 0; i < 200; ++i) {
      StepAt(car, Heading(car, 0, c.speed));
      Vector3 g = cam->TargetShakeCameraPos;
      // Counts how often a new goal is picked. A goal that hardly ever changed would give the
      // extremes below too few samples to mean anything.
      if (g != last) ++goals;
      last = g;
      maxX = std::max(maxX, std::fabs(g.x));
      maxY = std::max(maxY, std::fabs(g.y));
      ASSERT_EQ(g.z, 0.f);
    }
    EXPECT_GT(goals, 20);
    // Checked from both sides: no goal may leave the scaled radius, and the largest must reach 80
    // % of it, so a shake that is too weak fails as well.
    EXPECT_LE(maxX, radius.x * c.share + 1e-6f);
    EXPECT_LE(maxY, radius.y * c.share + 1e-6f);
    EXPECT_GT(maxX, radius.x * c.share * 0.8f);
    EXPECT_GT(maxY, radius.y * c.share * 0.8f);
  }
  // The node must be away from its home here, otherwise the return to zero below would pass
  // without any movement.
  ASSERT_GT(engine::Vec3::Magnitude(shake->localPosition()), 0.f);
  RunAt(car, Heading(car, 0, 14.f), 0.5f);
  EXPECT_EQ(cam->TargetShakeCameraPos, Vector3(0.f));
  EXPECT_EQ(shake->localPosition(), Vector3(0.f)) << "home below 15 m/s";
}

TEST_F(CameraTest, TheWindIsSilentBelowItsStartSpeedAndFullFromItsTopSpeed) {
  kit::CarController* car = FloatingCar();
  kit::CameraController* cam = TemplateRig();
  Bind(cam, car);
  engine::AudioSource* wind = cam->SpeedWindSource.get();
  ASSERT_NE(wind, nullptr);
  ASSERT_NE(wind->clip(), nullptr) << "the generated wind loop";
  EXPECT_TRUE(wind->loop);
  struct Case {
    float speed;
    bool playing;
    float volume, pitch;
  } cases[] = {{0, false, 0, 0.6f},    {19.9f, false, 0, 0.6f}, {60, true, 0.5f, 1.05f},
               {100, true, 1, 1.5f},   {140, true, 1, 1.5f},    {10, true, 0, 0.6f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    StepAt(car, Heading(car, 0, c.speed));
    EXPECT_EQ(wind->isPlaying(), c.playing) << "started once above the start speed, never stopped";
    EXPECT_NEAR(wind->volume, c.volume, 1e-3f);
    EXPECT_NEAR(wind->pitch, c.pitch, 1e-3f);
  }
}

// ---- the player templates ----------------------------------------------------------------------

TEST_F(CameraTest, ThePlayerTemplatesBindInputAndCameraToTheCarAndLetGoOnDestruction) {
  std::string error;
  // The cast yields null for a missing resource and for one of another type alike, so the assert
  // below covers both.
  auto* settings = dynamic_cast<kit::ResourcesSettings*>(assets->Resource("ResourcesSettings", error));
  ASSERT_NE(settings, nullptr) << error;
  ASSERT_TRUE(settings->PlayerControllerPrefab);
  ASSERT_TRUE(settings->PlayerControllerPrefab_ForMobile);
  ASSERT_TRUE(settings->DefaultGroundDetection);
  Floor();
  for (kit::PlayerController* prefab : {settings->PlayerControllerPrefab.get(), settings->PlayerControllerPrefab_ForMobile.get()}) {
    SCOPED_TRACE(prefab->gameObject().name());
    kit::CarController* car = SpawnCar("cars/hatchback");
    // Counted before the player exists, because the car may have listeners of its own. The player
    // must bring the number back to this and not to zero.
    size_t resetListeners = car->ResetVehicleAction.ListenerCount();
    auto* player = engine::Instantiate(*prefab);
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(player->Initialize(car));
    ASSERT_EQ(player->InitializeObjects.size(), 3u) << "input, camera rig and car display";
    auto* input = dynamic_cast<kit::UserInput*>(car->CarControl());
    ASSERT_NE(input, nullptr) << "the template's input drives the car";
    auto* cam = player->GetComponentInChildren<kit::CameraController>();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->Vehicle(), car);
    engine::Transform* display = player->transform().Find("CarDisplay");
    ASSERT_NE(display, nullptr) << "the car display";
    ASSERT_NE(display->GetComponent<kit::CarStateUI>(), nullptr);
    EXPECT_EQ(display->GetComponent<kit::CarStateUI>()->Vehicle(), car) << "bound with the rest of the player";
    // The markers are destroyed at the end of a frame, so the child count below is right only
    // after a step.
    Step();
    EXPECT_EQ(cam->UserControl(), input);
    EXPECT_EQ(engine::Camera::main(), cam->MainCamera.get());
    EXPECT_EQ(cam->VerticalRotation->childCount(), 1) << "only the view node is left: the markers are gone";
    EXPECT_LT(Distance(cam->transform().position(), cam->TargetPoint()), 0.05f) << "the rig is on the car";

    input->OnChangeViewAction.SafeInvoke();  // the change-view input
    EXPECT_EQ(cam->ActivePresetIndex, kFar);

    // No step follows before the check, so the rig must have moved within the reset call itself.
    // That is why the tolerance is tighter than the one above.
    car->ResetVehicle();
    EXPECT_LT(Distance(cam->transform().position(), cam->TargetPoint()), 1e-3f) << "the rig follows a reset at once";

    // The player goes first while the car lives on, so the car's actions can still be examined for
    // listeners left behind.
    engine::Object::DestroyImmediate(&player->gameObject());
    EXPECT_FALSE(car->OnConnectTrailer.HasListeners());
    EXPECT_EQ(car->ResetVehicleAction.ListenerCount(), resetListeners);
    engine::Object::DestroyImmediate(&car->gameObject());
    // The change of view above stored kFar. Without removing it the second template would start
    // there, and its switch would not end on kFar.
    engine::PlayerPrefs::DeleteKey("CameraIndex0");
  }
}

}  // namespace
}  // namespace camera_test
