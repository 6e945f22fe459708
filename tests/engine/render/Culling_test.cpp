// Visibility and camera maths without a GPU: the render system culls on the CPU even without a
// device, and cameras map between world, viewport and screen.
#include <gtest/gtest.h>

#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderSystem.h"
#include "support/Fixture.h"

using namespace engine;

namespace {

// Gives each test a runtime with culling installed and one camera, tagged as the main one, at its
// default pose; the box positions in the tests are chosen relative to that pose.
class CullingTest : public crumple_test::RuntimeTest {
 protected:
  void SetUp() override {
    // The base must run first, since the lines below use the runtime it sets up.
    RuntimeTest::SetUp();
    // A fixed size makes the projection predictable: the aspect is 4:3 and the screen centre is
    // (80, 60), which the round-trip test expects.
    Screen::SetSize(160, 120);
    RenderSystem::Install(*runtime);  // no device: culling only
    GameObject* c = GameObject::Create("Camera");
    c->setTag("MainCamera");
    camera = c->AddComponent<Camera>();
  }
  // Builds a box on an object of its own and returns the renderer, whose visibility the tests read
  // after a Step.
  MeshRenderer* Box(const Vector3& at) {
    GameObject* go = GameObject::Create("Box");
    go->transform().setPosition(at);
    go->AddComponent<MeshFilter>()->sharedMesh = Primitives::Box();
    return go->AddComponent<MeshRenderer>();
  }
  Camera* camera = nullptr;
};

TEST_F(CullingTest, VisibleOnlyWhenACameraFrustumHoldsTheBounds) {
  MeshRenderer* front = Box({0, 0, 10});
  MeshRenderer* behind = Box({0, 0, -10});
  MeshRenderer* farAway = Box({0, 0, 5000});  // past the far plane
  MeshRenderer* aside = Box({60, 0, 10});     // outside the 60° view
  MeshRenderer* edge = Box({6.3f, 0, 10});    // half in view at the right edge
  EXPECT_FALSE(front->isVisible()) << "nothing is visible before the first frame";
  // Visibility is worked out during a frame, so each group of changes below needs its own Step
  // before the flags are read.
  Step();
  EXPECT_TRUE(front->isVisible());
  EXPECT_FALSE(behind->isVisible());
  EXPECT_FALSE(farAway->isVisible());
  EXPECT_FALSE(aside->isVisible());
  EXPECT_TRUE(edge->isVisible());

  front->setEnabled(false);
  // Takes the place where `front` was just seen, so the position itself is known to be in view.
  behind->gameObject().transform().setPosition({0, 0, 10});
  Step();
  EXPECT_FALSE(front->isVisible()) << "a disabled renderer is never visible";
  EXPECT_TRUE(behind->isVisible()) << "moved into view";

  behind->gameObject().setLayer(8);
  // The mask has every bit set but bit 8, the layer just given to the box. The box has not moved,
  // so the layer alone can hide it.
  camera->cullingMask = LayerMask(~(1 << 8));
  Step();
  EXPECT_FALSE(behind->isVisible()) << "its layer is not drawn by the camera";

  camera->setEnabled(false);
  // With the mask open again, the disabled camera is the one reason left for `edge`, seen in the
  // first frame and not moved since, to vanish.
  camera->cullingMask = LayerMask::Everything();
  Step();
  EXPECT_FALSE(edge->isVisible()) << "no camera, nothing visible";
}

TEST_F(CullingTest, CameraPointsRoundTripBetweenWorldScreenAndRays) {
  // An offset position and turns about two axes make a swapped axis or a wrong sign show up in the
  // results.
  camera->transform().setPosition({1, 2, -3});
  camera->transform().setEulerAngles({10, 30, 0});
  Vector3 ahead = camera->transform().position() + camera->transform().forward() * 10.f;
  Vector3 s = camera->WorldToScreenPoint(ahead);
  // The point lies on the view axis, so it lands at the centre, 160 / 2 = 80 and 120 / 2 = 60, and
  // its z is the distance in world units, 10.
  EXPECT_NEAR(s.x, 80.f, 1e-3f);
  EXPECT_NEAR(s.y, 60.f, 1e-3f);
  EXPECT_NEAR(s.z, 10.f, 1e-4f);
  // Right in the world is right on the screen; up is up.
  EXPECT_GT(camera->WorldToScreenPoint(ahead + camera->transform().right()).x, s.x);
  EXPECT_GT(camera->WorldToScreenPoint(ahead + camera->transform().up()).y, s.y);

  for (Vector3 p : {Vector3(4, 1, 8), Vector3(-2, 3, 5), Vector3(0, -1, 20)}) {
    Vector3 sp = camera->WorldToScreenPoint(p);
    // The z from WorldToScreenPoint must be passed back in: x and y alone fix a ray, not a point.
    Vector3 back = camera->ScreenToWorldPoint(sp);
    EXPECT_LT(glm::length(back - p), 1e-3f);
    Ray r = camera->ScreenPointToRay(sp);
    Vector3 toP = p - r.origin;
    // The cross product's length grows with the distance to the point, so the tolerance is scaled
    // by that distance and bounds the angle instead.
    EXPECT_LT(glm::length(glm::cross(r.direction, toP)), 1e-3f * glm::length(toP)) << "the ray passes through the point";
    // The cross product is also zero for a ray pointing the opposite way; the positive dot product
    // rules that out.
    EXPECT_GT(glm::dot(r.direction, toP), 0.f);
  }
  Vector3 vp = camera->WorldToViewportPoint(ahead);
  EXPECT_NEAR(vp.x, 0.5f, 1e-4f);
  EXPECT_NEAR(vp.y, 0.5f, 1e-4f);
}

TEST_F(CullingTest, MainCameraIsTheEnabledOneTaggedMainCamera) {
  EXPECT_EQ(Camera::main(), camera);
  GameObject* other = GameObject::Create("Other");
  auto* second = other->AddComponent<Camera>();
  // Made later but given a lower depth, so plain creation order would not put it first.
  second->depth = -1.f;
  EXPECT_EQ(Camera::allCameras().front(), second) << "drawing order by depth";
  camera->setEnabled(false);
  EXPECT_EQ(Camera::main(), nullptr) << "an untagged camera is never the main one";
  other->setTag("MainCamera");
  EXPECT_EQ(Camera::main(), second);
}

TEST_F(CullingTest, MaterialsGivesThisRendererItsOwnCopies) {
  auto shared = std::make_shared<Material>(Color::red());
  MeshRenderer* a = Box({0, 0, 10});
  MeshRenderer* b = Box({0, 0, 12});
  // The same material sits in both slots, which tells a copy per slot from a copy per distinct
  // material.
  a->sharedMaterials = {shared, shared};
  b->sharedMaterials = {shared};
  auto mine = a->materials();
  ASSERT_EQ(mine.size(), 2u);
  EXPECT_NE(mine[0], shared);
  EXPECT_NE(mine[0], mine[1]) << "each slot gets its own copy";
  mine[0]->color = Color::green();
  EXPECT_EQ(shared->color, Color::red());
  EXPECT_EQ(b->sharedMaterial(), shared);
  EXPECT_EQ(a->materials()[0], mine[0]) << "asking again gives the same copies";

  // A shared material put back into the list (a broken-glass swap) is copied on the next request.
  auto broken = std::make_shared<Material>(Color::black());
  mine[1] = broken;
  a->setMaterials(mine);
  // setMaterials stores the pointers as given; the copy is not made until materials() is called.
  EXPECT_EQ(a->sharedMaterials[1], broken);
  auto again = a->materials();
  EXPECT_NE(again[1], broken);
  EXPECT_EQ(again[1]->color, Color::black());
  // Slot 0 already held this renderer's own copy, so it is kept and not copied a second time.
  EXPECT_EQ(again[0], mine[0]);
}

}  // namespace
