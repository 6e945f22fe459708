// Breaking glass: a broken material replaces the intact one in the object's own list, or the glass
// stops drawing; shards appear; the break is heard where the glass was.
#include <gtest/gtest.h>

#include "damage/GlassDO.h"
#include "engine/audio/AudioFixture.h"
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

using GlassSoundTest = audio_test::AudioTest;

TEST_F(GlassSoundTest, TheBreakIsHeardWhereTheGlassWasAndOutlivesIt) {
  // The window 4 m to the listener's right: the one-shot plays there, louder on the right, and goes on
  // after the window is gone.
  kit::GlassDO* g = MakeGlass(nullptr);
  g->transform().setPosition({4, 0, 0});
  g->DestroyClip = audio_test::Sine(441.f, 0.2f);
  EXPECT_EQ(audio->activeVoiceCount(), 0);
  g->SetDamage(200.f);
  engine::Object::DestroyImmediate(&g->gameObject());
  auto out = Render(0.15);
  EXPECT_EQ(audio->activeVoiceCount(), 1);
  EXPECT_GT(audio_test::Rms(out, 1), 4 * audio_test::Rms(out, 0));
  const double fullAt4m = 0.5 / 1.41421356 / 4.0;  // the test sine's RMS at full volume, 4 m away
  EXPECT_NEAR(audio_test::Rms(out, 1, 2000), fullAt4m, 0.03 * fullAt4m);
}

}  // namespace
