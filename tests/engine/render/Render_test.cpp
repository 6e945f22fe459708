// Headless frames of small fixture scenes, checked pixel by pixel: lighting, shadows, emission,
// point and spot lights, particles, trails, mesh re-upload after a change, screenshots.
#include <stb/stb_image.h>

#include <filesystem>

#include "engine/render/Camera.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Shader.h"
#include "engine/render/TrailRenderer.h"
#include "engine/scene/Find.h"
#include "engine/render/RenderFixture.h"

using namespace engine;
using crumple_test::Rgb;

namespace {

// A camera 6 m behind and 3 m above the origin, looking at it; a grey ground; a sun from straight
// above (so shadows fall right below what casts them). No fog.
const char* kStage = R"({"objects": [
  {"name": "Settings", "components": [{"type": "RenderSettings", "sunRotation": [90, 0, 0], "fog": false,
     "ambientSkyColor": [0.25, 0.25, 0.25], "ambientGroundColor": [0.25, 0.25, 0.25], "shadowStrength": 1}]},
  {"name": "Camera", "tag": "MainCamera", "position": [0, 3, -6], "rotation": [26.565, 0, 0],
   "components": [{"type": "Camera", "fieldOfView": 60}]},
  {"name": "Ground", "components": [{"type": "MeshFilter", "mesh": {"primitive": "plane", "size": [40, 40]}},
     {"type": "MeshRenderer", "materials": [{"color": [0.6, 0.6, 0.6], "smoothness": 0}]}]}
]})";

class RenderSceneTest : public crumple_test::RenderTest {
 protected:
  // Goes through the scene loader, as kStage does, so the cube gets its mesh and material the way
  // authored objects do. The doubled braces are literal JSON braces for fmt. The size applies to
  // all sides, and the position is the centre: a cube of size 1 at y 0.5 stands on the ground.
  GameObject* Cube(const Vector3& at, const Color& c, float size = 1.f) {
    auto roots = Build(fmt::format(R"({{"objects": [{{"name": "Cube", "position": [{}, {}, {}], "components": [
        {{"type": "MeshFilter", "mesh": {{"primitive": "box", "size": {}}}}},
        {{"type": "MeshRenderer", "materials": [{{"color": [{}, {}, {}], "smoothness": 0}}]}}]}}]}})",
                                   at.x, at.y, at.z, size, c.r, c.g, c.b));
    return roots.front();
  }
  // Looks the main camera up on each call, so a scene with a camera must have been built first.
  Camera* cam() { return Camera::main(); }
};

TEST_F(RenderSceneTest, LitRedCubeInTheMiddleAgainstTheSky) {
  Build(kStage);
  Cube({0, 0.5f, 0}, Color(0.9f, 0.05f, 0.05f));
  Frame();
  // The cube's centre is at y 0.5, so y 1 is its top face, which the overhead sun hits squarely.
  Rgb mid = AtScreen(cam()->WorldToScreenPoint({0, 1.f, 0}));  // the lit top face
  EXPECT_GT(mid.r, 150);
  EXPECT_LT(mid.g, 60);
  EXPECT_LT(mid.b, 60);
  // This face is parallel to the sun's rays, which leaves the ambient light alone to colour it.
  Rgb front = AtScreen(cam()->WorldToScreenPoint({0, 0.5f, -0.5f}));  // facing the camera, away from the sun
  EXPECT_GT(front.r, front.g + 20) << "ambient light keeps the unlit face red";
  EXPECT_LT(front.r, mid.r) << "the face turned from the sun is darker";
  Rgb sky = At(W / 2, 2);
  EXPECT_GT(sky.b, sky.r) << "the top rows show the sky gradient";

  std::string path = (std::filesystem::temp_directory_path() / "crumple-render-test" / "shot.png").string();
  std::string error;
  ASSERT_TRUE(renderer->SaveScreenshot(path, error)) << error;
  int w = 0, h = 0, n = 0;
  // stbi_info reads the image header without decoding the pixels, which is enough to check the
  // size.
  ASSERT_TRUE(stbi_info(path.c_str(), &w, &h, &n));
  EXPECT_EQ(w, W);
  EXPECT_EQ(h, H);
}

TEST_F(RenderSceneTest, ShadowUnderTheCubeFollowsSettingsAndQuality) {
  Build(kStage);
  Cube({0, 1.5f, 0}, Color::white());  // floating: the ground right below it is visible from the camera
  Frame();
  // Both points are projected once and reused for every frame below, since the camera never moves.
  // The cube's shadow reaches 0.5 m from the origin, so the point 3 m aside is open ground.
  Vector3 under = cam()->WorldToScreenPoint({0, 0, 0}), aside = cam()->WorldToScreenPoint({3, 0, 0});
  Rgb shadowed = AtScreen(under), open = AtScreen(aside);
  // Integer form of "darker than 60 %": if the open ground sums to 300, the shadowed ground must
  // stay below 180.
  EXPECT_LT(shadowed.sum() * 10, open.sum() * 6) << "ground under the cube is in shadow";

  // Shadows off in the scene, then at the lowest quality level: the same ground is lit.
  FindObjectOfType<RenderSettings>()->shadows = false;
  Frame();
  // The sum covers three channels, so 6 allows a difference of about 2 in each.
  EXPECT_NEAR(AtScreen(under).sum(), open.sum(), 6);
  FindObjectOfType<RenderSettings>()->shadows = true;
  QualitySettings::SetQualityLevel(0);
  Frame();
  EXPECT_NEAR(AtScreen(under).sum(), open.sum(), 6);
  // Going back to level 2 must bring back the same shadow, which shows that the lowest level only
  // suspended it.
  QualitySettings::SetQualityLevel(2);
  Frame();
  EXPECT_NEAR(AtScreen(under).sum(), shadowed.sum(), 6);
}

TEST_F(RenderSceneTest, PropertyBlockEmissionLightsADarkMaterialOnThisRendererOnly) {
  Build(kStage);
  GameObject* a = Cube({-1.2f, 0.5f, 0}, Color::black());
  GameObject* b = Cube({1.2f, 0.5f, 0}, Color::black());
  // With the same materials on both renderers, the property block is the only thing that can make
  // one cube look different from the other.
  b->GetComponent<MeshRenderer>()->sharedMaterials = a->GetComponent<MeshRenderer>()->sharedMaterials;
  MaterialPropertyBlock block;
  block.SetColor(Shader::PropertyToID("_EmissionColor"), Color(1, 0, 0));
  a->GetComponent<MeshRenderer>()->SetPropertyBlock(block);
  Frame();
  Rgb glowing = AtScreen(cam()->WorldToScreenPoint({-1.2f, 0.5f, -0.5f}));
  // A black material reflects nothing, so without emission this face stays black in spite of sun
  // and ambient light.
  Rgb dark = AtScreen(cam()->WorldToScreenPoint({1.2f, 0.5f, -0.5f}));
  EXPECT_GT(glowing.r, 240);
  EXPECT_LT(dark.r, 10);
  EXPECT_EQ(a->GetComponent<MeshRenderer>()->sharedMaterial()->emissionColor, Color::black()) << "the material is untouched";
}

TEST_F(RenderSceneTest, PointAndSpotLightsLightTheGroundAtNight) {
  Build(kStage);
  auto* settings = FindObjectOfType<RenderSettings>();
  // With sun and ambient light at zero, the lamp is the only light on the ground.
  settings->sunIntensity = 0.f;
  settings->ambientSkyColor = settings->ambientGroundColor = Color::black();
  struct Case {
    const char* name;
    LightType type;
    bool litAside;
  };
  for (const Case& c : {Case{"point", LightType::Point, true}, Case{"spot", LightType::Spot, false}}) {
    SCOPED_TRACE(c.name);
    GameObject* go = GameObject::Create("Lamp");
    go->transform().setPosition({0, 2, 0});
    go->transform().setEulerAngles({90, 0, 0});  // pointing down
    auto* light = go->AddComponent<Light>();
    light->type = c.type;
    light->range = 6.f;
    light->intensity = 3.f;
    // Seen from 2 m up, the point 1.5 m aside lies about 37 degrees off the axis, outside the
    // spot's cone, but only 2.5 m away and so within the range. The point light therefore reaches
    // it and the spot does not.
    light->spotAngle = 30.f;
    Frame();
    EXPECT_GT(AtScreen(cam()->WorldToScreenPoint({0, 0, 0})).sum(), 150) << "right below the lamp";
    EXPECT_EQ(AtScreen(cam()->WorldToScreenPoint({1.5f, 0, 0})).sum() > 60, c.litAside) << "1.5 m aside";
    // This point is about 10.2 m from the lamp, well over the range of 6.
    EXPECT_LT(AtScreen(cam()->WorldToScreenPoint({8, 0, 6})).sum(), 10) << "beyond the range";
    // The lamp has to be gone before the next case renders; a leftover point light would light the
    // ground aside of the spot as well.
    Object::DestroyImmediate(go);
  }
}

// Black background, nothing else: whatever is bright is a particle or a trail.
const char* kDark = R"({"objects": [
  {"name": "Camera", "tag": "MainCamera", "position": [0, 0, -10],
   "components": [{"type": "Camera", "clearFlags": "SolidColor", "backgroundColor": [0, 0, 0, 1]}]}]})";

TEST_F(RenderSceneTest, ParticleBurstShowsUntilClearedOrExpired) {
  Build(kDark);
  GameObject* go = GameObject::Create("Sparks");
  auto* ps = go->AddComponent<ParticleSystem>();
  ps->Stop();  // it began playing when added; only Emit() adds particles here
  EXPECT_FALSE(ps->isPlaying());
  // Without speed the particles stay where they were born, so the burst still covers the same area
  // when the frame is read.
  ps->startSpeed = 0.f;
  ps->startSize = 0.6f;
  ps->startLifetime = 1.f;
  ps->fadeOut = false;
  ps->shape = ParticleSystemShape::Sphere;
  ps->shapeRadius = 2.f;
  ps->Emit(40);
  ParticleSystem::EmitParams green;
  // About 3.6 m from the centre, clear of the burst's 2 m radius, so no other particle can cover
  // the pixel that is tested for green.
  green.position = Vector3(3, 2, 0);
  green.startColor = Color(0, 1, 0);
  green.startSize = 1.f;
  ps->Emit(green, 1);
  EXPECT_EQ(ps->particleCount(), 41);
  Frame();
  // The frame has 160 * 120 = 19200 pixels, so the bound asks for only about 1 % of them.
  EXPECT_GT(CountBrighterThan(300), 200) << "the burst covers a good part of the frame";
  Rgb g = AtScreen(cam()->WorldToScreenPoint({3, 2, 0}));
  EXPECT_GT(g.g, 200);
  EXPECT_LT(g.r, 60);

  ps->Clear();
  Frame();
  EXPECT_EQ(CountBrighterThan(30), 0);

  ps->Emit(10);
  // Emitting again after Clear() covers the other way for particles to vanish, by age, and the
  // black frame confirms that nothing expired is still drawn.
  Steps(60);  // 1.2 s: past the lifetime
  EXPECT_EQ(ps->particleCount(), 0);
  Frame();
  EXPECT_EQ(CountBrighterThan(30), 0);
}

TEST_F(RenderSceneTest, ParticlesStretchAlongTheirMotionAndLiftOffTheirPlace) {
  Build(kDark);
  auto* ps = GameObject::Create("Spark")->AddComponent<ParticleSystem>();
  ps->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
  ps->simulationSpace = ParticleSystemSimulationSpace::World;
  ps->startSize = 0.3f;
  ps->startLifetime = 5.f;
  ps->fadeOut = false;
  ParticleSystem::EmitParams e;
  e.position = Vector3(0.f);
  e.velocity = Vector3(10, 0, 0);
  ps->Emit(e, 1);
  struct Case {
    float stretch, lift;
    bool litAlong;  ///< 0.7 m ahead along the motion (a 10 m/s particle stretched 0.2 s is 2.3 m long)
    bool litBelow;  ///< 6 cm under the particle (lifted by half its size, the billboard sits above it)
  };
  // All three cases look at the same particle, which lives long enough for it. Each frame moves it
  // 0.2 m, hence the position is read again after rendering. Stretched, it reaches 1.15 m to
  // either side of its middle and covers the point 0.7 m ahead; unstretched, it reaches just 0.15
  // m.
  for (Case c : {Case{0.2f, 0.f, true, true}, Case{0.f, 0.f, false, true}, Case{0.f, 0.5f, false, false}}) {
    ps->velocityStretch = c.stretch;
    ps->lift = c.lift;
    Frame();
    Vector3 at = ps->WorldPosition(ps->particles()[0]);
    // Lift counts in particle sizes: 0.5 raises the billboard by 0.15 m, so its lower edge sits at
    // the particle's own height and the point 6 cm below goes dark.
    Vector3 middle = at + Vector3(0, 0.3f * c.lift, 0);
    auto lit = [&](Vector3 p) { return AtScreen(cam()->WorldToScreenPoint(p)).sum(); };
    SCOPED_TRACE(testing::Message() << "stretch " << c.stretch << ", lift " << c.lift);
    EXPECT_GT(lit(middle), 300);
    EXPECT_EQ(lit(middle + Vector3(0.7f, 0, 0)) > 150, c.litAlong);
    EXPECT_EQ(lit(at - Vector3(0, 0.06f, 0)) > 100, c.litBelow);
    // The stretch may lengthen the billboard along the motion but not across it.
    EXPECT_LT(lit(middle + Vector3(0, 0.7f, 0)), 30) << "never wider";
  }
}

TEST_F(RenderSceneTest, TrailStaysWhereItWasLaidThenFades) {
  Build(kDark);
  GameObject* go = GameObject::Create("Marker");
  go->transform().setPosition({-4, 0, 0});
  auto* trail = go->AddComponent<TrailRenderer>();
  trail->time = 1.f;
  trail->startWidth = trail->endWidth = 0.4f;
  trail->startColor = trail->endColor = Color::white();
  // 20 moves of 0.4 m lead from x -4 to x 4. The oldest point is then well under the trail's time
  // of 1 s, so the whole ribbon is still there to sample.
  for (int i = 0; i <= 20; ++i) {  // 8 m in 0.4 s
    go->transform().setPosition({-4.f + 0.4f * static_cast<float>(i), 0, 0});
    Step();
  }
  Frame();
  for (float x : {-3.f, -1.f, 1.f, 3.f}) EXPECT_GT(AtScreen(cam()->WorldToScreenPoint({x, 0, 0})).sum(), 500) << "x " << x;
  // The ribbon is 0.4 m wide and reaches 0.2 m to each side, far from this point.
  EXPECT_LT(AtScreen(cam()->WorldToScreenPoint({0, 1.5f, 0})).sum(), 30) << "nothing above the ribbon";

  trail->emitting = false;
  Steps(60);  // 1.2 s: every point has outlived the trail's time
  EXPECT_EQ(trail->positionCount(), 0);
  Frame();
  EXPECT_EQ(CountBrighterThan(30), 0);
}

TEST_F(RenderSceneTest, ChangedMeshIsUploadedOnceAndDrawnWhereItNowIs) {
  Build(kDark);
  auto roots = Build(R"({"objects": [
    {"name": "A", "components": [{"type": "MeshFilter", "mesh": {"primitive": "box", "size": 1}},
      {"type": "MeshRenderer", "materials": [{"color": [1, 1, 1], "unlit": true}]}]},
    {"name": "B", "position": [0, 2, 0], "components": [{"type": "MeshFilter", "mesh": {"primitive": "box", "size": 1}},
      {"type": "MeshRenderer", "materials": [{"color": [1, 1, 1], "unlit": true}]}]}]})");
  // Both renderers share one mesh asset (same description, one cached asset).
  auto shared = roots[0]->GetComponent<MeshFilter>()->sharedMesh;
  // Sharing has to hold first; otherwise the last check, that B is unaffected by A's edit, would
  // prove nothing.
  ASSERT_EQ(shared, roots[1]->GetComponent<MeshFilter>()->sharedMesh);
  Frame();
  // The counter runs on across frames, so the first frame's value serves as the baseline for the
  // later comparisons.
  uint64_t after = renderer->stats().meshUploads;
  Frame();
  EXPECT_EQ(renderer->stats().meshUploads, after) << "nothing changed, nothing uploaded";

  Mesh* own = roots[0]->GetComponent<MeshFilter>()->mesh();  // A's own copy
  for (auto& v : own->EditVertices()) v.x += 3.f;
  // The vertices are changed in place, and this call reports it. Copy and edit both fall between
  // two frames, so they must cost one upload together, not one each.
  own->MarkChanged();
  Frame();
  EXPECT_EQ(renderer->stats().meshUploads, after + 1);
  // The move is in A's vertices while its transform stays at the origin, so the box has to appear
  // at x 3 and leave its old place black.
  EXPECT_GT(AtScreen(Camera::main()->WorldToScreenPoint({3, 0, 0})).sum(), 600);
  EXPECT_LT(AtScreen(Camera::main()->WorldToScreenPoint({0, 0, 0})).sum(), 30);
  EXPECT_GT(AtScreen(Camera::main()->WorldToScreenPoint({0, 2, 0})).sum(), 600) << "B still draws the shared mesh";
}

TEST_F(RenderSceneTest, SubMeshesDrawWithTheirOwnMaterialsAndTheLastOneCoversTheRest) {
  Build(kDark);
  // Three quads side by side facing the camera, one sub-mesh each; two materials.
  auto roots = Build(R"({"objects": [{"name": "Panel", "components": [
    {"type": "MeshFilter", "mesh": {"vertices": [[-3,-1,0],[-3,1,0],[-1,1,0],[-1,-1,0], [-1,-1,0],[-1,1,0],[1,1,0],[1,-1,0],
                                                 [1,-1,0],[1,1,0],[3,1,0],[3,-1,0]],
                                    "triangles": [[0,1,2, 0,2,3], [4,5,6, 4,6,7], [8,9,10, 8,10,11]]}},
    {"type": "MeshRenderer", "materials": [{"color": [1, 0, 0], "unlit": true}, {"color": [0, 1, 0], "unlit": true}]}]}]})");
  // The samples below hit the centres of the quads, which span x -3 to -1, -1 to 1 and 1 to 3.
  // Sub-mesh 2 has no material of its own in a list of two and falls back to index 1, green. Unlit
  // materials keep the colours pure enough for tight bounds.
  Frame();
  Rgb left = AtScreen(cam()->WorldToScreenPoint({-2, 0, 0}));
  Rgb middle = AtScreen(cam()->WorldToScreenPoint({0, 0, 0}));
  Rgb right = AtScreen(cam()->WorldToScreenPoint({2, 0, 0}));
  EXPECT_GT(left.r, 240);
  EXPECT_LT(left.g, 10);
  EXPECT_GT(middle.g, 240);
  EXPECT_LT(middle.r, 10);
  EXPECT_GT(right.g, 240) << "the third sub-mesh uses the last material";
}

TEST_F(RenderSceneTest, DebugLinesShowForTheirDuration) {
  Build(kDark);
  // Lines are one pixel wide: count lit pixels rather than hitting a row exactly.
  DebugDraw::DrawLine({-3, 0.1f, 0}, {3, 0.1f, 0}, Color::white());     // one frame
  // The second argument is a direction with length, not an end point: from y -3 the ray goes 6 up,
  // to y 3.
  DebugDraw::DrawRay({0.1f, -3, 0}, {0, 6, 0}, Color(0, 1, 0), 0.5f);   // half a second
  Frame();
  // The threshold must stay below 255, the most a pure green pixel can sum to, or the ray would
  // not be counted.
  int both = CountBrighterThan(100);
  EXPECT_GT(both, 80);
  Frame();
  int rayOnly = CountBrighterThan(100);
  EXPECT_GT(rayOnly, 30) << "the timed ray is still there";
  EXPECT_LT(rayOnly, both - 30) << "a zero-duration line lasts one frame";
  // 30 steps are 0.6 s, longer than the ray's half second.
  Steps(30);
  Frame();
  EXPECT_EQ(CountBrighterThan(30), 0);
}

}  // namespace
