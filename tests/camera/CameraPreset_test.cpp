// View poses by car size, read once from the marker nodes; broken rigs; the look-at component.
#include <gtest/gtest.h>

#include "camera/LookAtComponent.h"
#include "camera/CameraScene.h"
#include "engine/core/Log.h"

namespace camera_test {
namespace {

using engine::Quat::Euler;

// Compares each axis by itself, so a failure names the axis that is off. The tolerance applies per
// component, not to the distance.
void ExpectNear(const Vector3& a, const Vector3& b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST_F(CameraTest, APoseBlendsFromTheSmallestToTheLargestCarAndTheMarkersGo) {
  const Vector3 minPos(0, 1, -4), maxPos(0, 6, -20);
  const Quaternion minRot = Euler(5, 0, 0), maxRot = Euler(25, 10, 0);
  // These references turn false once their objects are destroyed, which is how the end of the
  // markers is checked below.
  engine::Ref<Transform> minMarker, maxMarker;
  CodeRig rig = BuildRig([&](CodeRig& r) {
    kit::CameraPreset p;  // defaults: sizes 5 .. 40
    minMarker = r.Marker("Min", minPos, minRot);
    maxMarker = r.Marker("Max", maxPos, maxRot);
    p.MinCameraLocalPosition = minMarker;
    p.MaxCameraLocalPosition = maxMarker;
    r.cam->CameraPresets.push_back(p);
  });
  // The lambda's preset was copied into the list, so the poses have to be asked of the rig's own
  // entry.
  const kit::CameraPreset& p = rig.cam->CameraPresets[0];
  struct Case {
    float size;
    float k;
  } cases[] = {{0.f, 0.f}, {5.f, 0.f}, {22.5f, 0.5f}, {40.f, 1.f}, {75.f, 1.f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    ExpectNear(p.GetLocalPosition(c.size), minPos + (maxPos - minPos) * c.k);
    EXPECT_TRUE(engine::Quat::Equal(p.GetLocalRotation(c.size), engine::Quat::Lerp(minRot, maxRot, c.k)));
  }
  // No car yet: the view was snapped to the pose of size 0, the minimum.
  ExpectNear(rig.view->localPosition(), minPos);
  // The length of (0, 1, -4) is about 4.12. The snapped pose is expected to give just this,
  // without the margin that a finished soft move adds.
  EXPECT_FLOAT_EQ(rig.cam->RayDistance, engine::Vec3::Magnitude(minPos));

  Step();  // the markers were read once and are destroyed at the end of the frame
  EXPECT_FALSE(minMarker);
  EXPECT_FALSE(maxMarker);
  // The same blend with both markers gone, so the poses must come from values the preset keeps and
  // not from the nodes.
  ExpectNear(p.GetLocalPosition(22.5f), (minPos + maxPos) * 0.5f);
}

TEST_F(CameraTest, MissingMarkersGiveZeroOrTheMinimumPoseAndAFirstPersonViewIgnoresThem) {
  engine::Ref<Transform> fpMarker;
  CodeRig rig = BuildRig([&](CodeRig& r) {
    kit::CameraPreset noMarkers;
    kit::CameraPreset onlyMin;
    onlyMin.MinCameraLocalPosition = r.Marker("Min", {0, 2, -6}, Euler(10, 0, 0));
    kit::CameraPreset firstPerson;
    firstPerson.IsFirstPerson = true;
    // The marker's pose is clearly not zero, so a first-person view that did read it would fail
    // the checks below.
    fpMarker = r.Marker("Stray", {1, 1, 1}, Euler(0, 90, 0));
    firstPerson.MinCameraLocalPosition = fpMarker;
    r.cam->CameraPresets = {noMarkers, onlyMin, firstPerson};
  });
  const auto& presets = rig.cam->CameraPresets;
  // With the default range of 5 to 40, these sizes lie below it, in its middle and above it. A
  // pose without a maximum marker must not change between them.
  for (float size : {0.f, 22.5f, 60.f}) {
    ExpectNear(presets[0].GetLocalPosition(size), Vector3(0.f));
    EXPECT_TRUE(engine::Quat::Equal(presets[0].GetLocalRotation(size), engine::Quat::identity));
    ExpectNear(presets[1].GetLocalPosition(size), Vector3(0, 2, -6));
    EXPECT_TRUE(engine::Quat::Equal(presets[1].GetLocalRotation(size), Euler(10, 0, 0)));
    ExpectNear(presets[2].GetLocalPosition(size), Vector3(0.f));
    EXPECT_TRUE(engine::Quat::Equal(presets[2].GetLocalRotation(size), engine::Quat::identity));
  }
  Step();
  EXPECT_FALSE(fpMarker) << "a first-person view destroys its markers unread";
}

TEST_F(CameraTest, ARigThatCannotWorkIsSwitchedOffWithAMessage) {
  struct Case {
    const char* what;
    std::function<void(CodeRig&)> configure;
  } cases[] = {
      {"CameraPresets is empty", [](CodeRig&) {}},
      {"no third-person view",
       [](CodeRig& r) {
         // The list is not empty here, but every view in it is first-person, so this case reaches
         // a different check from the first one.
         kit::CameraPreset fp;
         fp.IsFirstPerson = true;
         r.cam->CameraPresets = {fp, fp};
       }},
      {"CameraViewTransform is not set",
       [](CodeRig& r) {
         // One default preset satisfies the two checks on the list, which leaves the missing view
         // node as the only reason for the message.
         r.cam->CameraPresets.resize(1);
         r.cam->CameraViewTransform.reset();
       }},
  };
  kit::CarController* car = FloatingCar();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Opened before the rig is built, since the message is logged during the build. A new capture
    // per case keeps an earlier message from counting.
    engine::LogCapture log;
    CodeRig rig = BuildRig(c.configure);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.what));
    EXPECT_FALSE(rig.cam->enabled());
    // Nothing else breaks: binding, switching and a few frames are harmless.
    rig.cam->Initialize(car);
    rig.cam->SetNextCamera();
    Steps(3);
    // A rig that is switched off has no active view, so callers of ActivePreset() have to expect
    // null.
    EXPECT_EQ(rig.cam->ActivePreset(), nullptr);
  }
}

TEST_F(CameraTest, LookAtTurnsTheForwardAxisToTheTargetKeepingTheChosenUp) {
  auto* target = engine::GameObject::Create("Target");
  auto* eye = engine::GameObject::Create("Eye");
  eye->transform().setPosition({1, 2, 3});
  auto* look = eye->AddComponent<kit::LookAtComponent>();
  look->LookAtTransform = &target->transform();
  EXPECT_EQ(look->Directions.size(), 6u);
  struct Case {
    kit::Direction up;
    Vector3 targetPos;
  } cases[] = {{kit::Direction::up, {4, 6, 15}}, {kit::Direction::right, {1, 2, 13}}, {kit::Direction::down, {-5, 2, 3}}};
  // Seen from the eye at (1, 2, 3) the targets lie at (3, 4, 12), (0, 0, 10) and (-6, 0, 0), so
  // the first direction is (3, 4, 12) / 13. None is parallel to its chosen up axis, which would
  // leave no perpendicular part to normalize.
  for (const Case& c : cases) {
    look->UpWorld = c.up;
    target->transform().setPosition(c.targetPos);
    Step();
    Vector3 wanted = engine::Vec3::Normalized(c.targetPos - Vector3(1, 2, 3));
    ExpectNear(eye->transform().forward(), wanted);
    // The object's up leans toward the chosen world axis (it is that axis made perpendicular to forward).
    Vector3 up = look->Directions[c.up];
    // Takes away the part of the axis that lies along the view direction and normalizes the rest.
    // In the first case that part is 4 / 13 of the direction. In the other two it is zero, and the
    // axis stays as it is.
    Vector3 expectedUp = engine::Vec3::Normalized(up - wanted * engine::Vec3::Dot(up, wanted));
    ExpectNear(eye->transform().up(), expectedUp);
  }
}

}  // namespace
}  // namespace camera_test
