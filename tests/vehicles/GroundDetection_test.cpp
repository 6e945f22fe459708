// The ground registry: the default surface created on demand, the per-object cache (objects without a
// surface included), terrains answering from their cached dominant layers.
#include <gtest/gtest.h>

#include "core/B.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/scene/GameObject.h"
#include "support/Fixture.h"
#include "vehicles/GroundDetection.h"
#include "vehicles/ObjectGroundEntity.h"
#include "vehicles/TerrainGroundEntity.h"

namespace {

using engine::Vector3;
using kit::GroundDetection;

class GroundDetectionTest : public crumple_test::RuntimeTest {
 protected:
  std::string AssetRoot() const override { return crumple_test::TestData("vehicles/ground"); }
};

TEST_F(GroundDetectionTest, DefaultSurfaceCreatesTheRegistryFromItsTemplateOnce) {
  engine::LogCapture log;
  ASSERT_EQ(GroundDetection::Instance(), nullptr);
  const kit::GroundConfigPtr& g = GroundDetection::GetDefaultGroundConfig();
  ASSERT_TRUE(g);
  EXPECT_EQ(g->Caption, "Asphalt");
  EXPECT_FLOAT_EQ(g->WheelStiffness, 0.9f);
  ASSERT_NE(GroundDetection::Instance(), nullptr);
  EXPECT_EQ(log.Count(engine::LogLevel::Info), 1u);
  EXPECT_TRUE(log.Contains("GroundDetection has been created"));
  // Later calls return the same surface and create nothing.
  EXPECT_EQ(GroundDetection::GetDefaultGroundConfig().get(), g.get());
  int created = 0;
  for (const auto& l : log.records()) created += l.message == "GroundDetection has been created" ? 1 : 0;
  EXPECT_EQ(created, 1);
}

TEST_F(GroundDetectionTest, LookupWithoutARegistryIsAnErrorAndAnswersNone) {
  engine::LogCapture log;
  auto* ice = engine::GameObject::Create("Ice");
  ice->AddComponent<kit::ObjectGroundEntity>();
  EXPECT_EQ(GroundDetection::GetGroundEntity(ice), nullptr);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Scene without GroundDetection"));
}

TEST_F(GroundDetectionTest, EachObjectIsLookedUpOnceIncludingObjectsWithoutASurface) {
  GroundDetection::GetDefaultGroundConfig();
  auto* ice = engine::GameObject::Create("Ice");
  auto* entity = ice->AddComponent<kit::ObjectGroundEntity>();
  entity->GroundConfig->WheelStiffness = 0.2f;
  auto* rock = engine::GameObject::Create("Rock");
  EXPECT_EQ(GroundDetection::GetGroundEntity(ice), entity);
  EXPECT_EQ(GroundDetection::GetGroundEntity(rock), nullptr);
  // The cache answers from now on: a surface added to the rock later is not searched for.
  rock->AddComponent<kit::ObjectGroundEntity>();
  EXPECT_EQ(GroundDetection::GetGroundEntity(rock), nullptr);
  EXPECT_EQ(GroundDetection::Instance()->GroundsDictionary.size(), 2u);
  // An object's surface is the same record at every position.
  EXPECT_EQ(entity->GetGroundConfig({1, 2, 3}).get(), entity->GetGroundConfig({-100, 0, 7}).get());
  EXPECT_FLOAT_EQ(entity->GetGroundConfig({0, 0, 0})->WheelStiffness, 0.2f);
}

TEST_F(GroundDetectionTest, TerrainAnswersFromItsDominantLayers) {
  engine::LogCapture log;
  ASSERT_TRUE(runtime->LoadSceneNow("Grounds"));
  // The texture layer listed twice: reported, and the first entry kept.
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                           "[TerrainGroundDetection.GroundConfigs] The value [2] is already in the dictionary"));
  auto* field = engine::GameObject::Find("Field");
  ASSERT_NE(field, nullptr);
  auto* terrain = field->GetComponent<kit::TerrainGroundEntity>();
  ASSERT_NE(terrain, nullptr);
  // Authored without a cache, the terrain cached its dominant layers as it woke.
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "Dominant textures cached"));
  EXPECT_FALSE(terrain->DominateTextures.empty());
  terrain->CacheDominantTextures();
  EXPECT_FLOAT_EQ(terrain->StepX, 50.f);
  EXPECT_FLOAT_EQ(terrain->StepZ, 50.f);
  EXPECT_EQ(terrain->DominateTextures, (std::vector<uint8_t>{0, 1, 1, 2}));  // [x][z]: all-zero, 1, tie → 1, 2

  struct Case {
    Vector3 at;
    const char* caption;
  } cases[] = {
      {{-25, 0, -25}, "Meadow"},    // all weights 0: layer 0, which has no surface of its own
      {{-25, 0, 25}, "Dirt"},       // layer 1 dominant
      {{25, 0, -25}, "Dirt"},       // layers 1 and 2 equal: the lower wins
      {{25, 0, 25}, "Mud"},         // layer 2, the first of its two entries
      {{-50, 0, -50}, "Meadow"},    // the terrain's corner is in the first cell
      {{-50.5f, 0, 10}, "Meadow"},  // outside: the default surface
      {{60, 0, 10}, "Meadow"},
      {{10, 0, 50.1f}, "Meadow"},
  };
  for (const auto& c : cases) EXPECT_EQ(terrain->GetGroundConfig(c.at)->Caption, c.caption) << c.at.x << "," << c.at.z;
  EXPECT_FLOAT_EQ(terrain->GetGroundConfig({25, 0, 25})->WheelStiffness, 0.3f);
}

TEST_F(GroundDetectionTest, AWheelRayFindsTheSurfaceOfWhatItHits) {
  ASSERT_TRUE(runtime->LoadSceneNow("Grounds"));
  GroundDetection::GetDefaultGroundConfig();
  auto* field = engine::GameObject::Find("Field");
  field->GetComponent<kit::TerrainGroundEntity>()->CacheDominantTextures();
  struct Case {
    Vector3 from;
    const char* caption;
  } cases[] = {{{-25, 10, 25}, "Dirt"}, {{0, 10, 80}, "Ice"}, {{30, 10, 80}, "Asphalt"}};
  for (const auto& c : cases) {
    engine::RaycastHit hit;
    ASSERT_TRUE(engine::Physics::Raycast(c.from, {0, -1, 0}, hit)) << c.caption;
    kit::IGroundEntity* entity = GroundDetection::GetGroundEntity(hit.gameObject());
    const kit::GroundConfigPtr& g = entity ? entity->GetGroundConfig(hit.point) : GroundDetection::GetDefaultGroundConfig();
    EXPECT_EQ(g->Caption, c.caption);
  }
}

}  // namespace
