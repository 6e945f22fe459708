// Breaking glass: a broken material replaces the intact one in the object's own list, or the glass
// stops drawing; shards appear.
#include <gtest/gtest.h>

#include "damage/GlassDO.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "support/Fixture.h"

namespace {

using GlassTest = crumple_test::RuntimeTest;

kit::GlassDO* MakeGlass(std::shared_ptr<engine::Material> broken, engine::ParticleSystem* shards = nullptr) {
  auto* go = engine::GameObject::Create("Window");
  go->SetActive(false);
  auto* r = go->AddComponent<engine::MeshRenderer>();
  r->sharedMaterials = {std::make_shared<engine::Material>(), std::make_shared<engine::Material>()};
  auto* g = go->AddComponent<kit::GlassDO>();
  g->GlassMaterialIndex = 1;
  g->BrokenGlassMaterial = std::move(broken);
  g->ShardsParticles = shards;
  go->SetActive(true);
  return g;
}

TEST_F(GlassTest, BreakingSwapsTheGlassMaterialInItsOwnList) {
  auto shared = std::make_shared<engine::Material>();
  auto broken = std::make_shared<engine::Material>();
  auto* shardsObject = engine::GameObject::Create("Shards");
  auto* shards = shardsObject->AddComponent<engine::ParticleSystem>();
  kit::GlassDO* g = MakeGlass(broken, shards);
  EXPECT_FALSE(shardsObject->activeSelf()) << "hidden until it breaks";
  auto* r = g->GetComponent<engine::MeshRenderer>();
  auto intact = g->DefaultGlassMaterial;
  ASSERT_TRUE(intact);
  g->SetDamage(150.f);
  ASSERT_EQ(r->sharedMaterials.size(), 2u);
  EXPECT_EQ(r->sharedMaterials[1], broken);
  EXPECT_NE(r->sharedMaterials[0], nullptr);
  EXPECT_TRUE(r->enabled());
  EXPECT_TRUE(shardsObject->activeSelf());
  EXPECT_EQ(g->DefaultGlassMaterial, intact) << "the intact glass is remembered";
}

TEST_F(GlassTest, WithoutABrokenMaterialTheGlassVanishes) {
  kit::GlassDO* g = MakeGlass(nullptr);
  g->Kill();
  EXPECT_FALSE(g->GetComponent<engine::MeshRenderer>()->enabled());
}

}  // namespace
