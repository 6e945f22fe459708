// Every car template carries its effects: its own engine loop with a pitch range that turns its rpm
// range into the loop's base rpm, turbo and boost sources that start only where the engine has them,
// exhausts, back-fires, sparks, smoke, a skid mark and its ten lamps; and the ground surfaces carry
// their tyre clips and particles.
#include <gtest/gtest.h>

#include <set>

#include "effects/CarLighting.h"
#include "effects/CarSFX.h"
#include "effects/CarVFX.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/Serialize.h"
#include "EffectsScene.h"
#include "vehicles/ObjectGroundEntity.h"

namespace fx_test {
namespace {

// Four cars are spawned side by side on one floor, and each is compared with its row in the table.
// The clip's asset path links a car to the sound catalogue, which gives the rpm its loop was
// recorded at.
TEST_F(FxTest, EveryCarSoundsLikeItselfAndCarriesItsEffects) {
  engine::Json catalogue;
  std::string error;
  ASSERT_TRUE(assets->ReadJson("sounds/sounds.json", catalogue, error)) << error;
  // Rebuilds the asset path from the catalogue's name, so "x" becomes "sounds/x.wav". An unknown
  // clip gives 0, which the assertion on `base` stops before it reaches the pitch checks.
  auto baseRpm = [&](const std::string& clip) {
    for (const auto& s : catalogue["sounds"])
      if ("sounds/" + s["name"].get<std::string>() + ".wav" == clip) return s["baseRpm"].get<float>();
    return 0.f;
  };
  Floor();
  struct Car {
    const char* path;
    bool turbo, boost;
    size_t exhausts;
  } cars[] = {{"cars/hatchback", false, false, 1}, {"cars/coupe", true, true, 2}, {"cars/pickup", false, false, 1},
              {"cars/muscle", false, true, 2}};
  std::set<std::string> loops;
  float x = -12.f;
  for (const Car& c : cars) {
    // `x` grows before it is used, so the cars stand at -6, 0, 6 and 12, clear of one another.
    kit::CarController* car = SpawnCar(c.path, {x += 6.f, 0.05f, 0});
    ASSERT_NE(car, nullptr) << c.path;
    Run(0.2f);
    auto* sfx = car->GetComponentInChildren<kit::CarSFX>();
    auto* vfx = car->GetComponentInChildren<kit::CarVFX>();
    // These must hold before going on, since both pointers are dereferenced below.
    ASSERT_TRUE(sfx && vfx && sfx->isActiveAndEnabled() && vfx->isActiveAndEnabled()) << c.path;
    EXPECT_EQ(car->Engine.EnableTurbo, c.turbo) << c.path;
    EXPECT_EQ(car->Engine.EnableBoost, c.boost) << c.path;

    const std::string clip = sfx->EngineSource->clip()->assetPath();
    loops.insert(clip);
    float base = baseRpm(clip);
    ASSERT_GT(base, 0.f) << clip;
    // Pitch times base rpm is the engine speed the loop sounds like: a 3000 rpm loop at pitch 0.3
    // is heard as 900 rpm. Changing a clip's base rpm or a car's rpm range therefore means
    // changing its pitches too.
    EXPECT_NEAR(sfx->MinEnginePitch * base, car->MinRPM(), 1.f) << c.path << ": the idle plays at its own rpm";
    EXPECT_NEAR(sfx->MaxEnginePitch * base, car->MaxRPM(), 1.f) << c.path;
    EXPECT_TRUE(sfx->EngineSource->isPlaying()) << c.path;
    EXPECT_EQ(sfx->TurboSource->isPlaying(), c.turbo) << c.path;
    EXPECT_FALSE(sfx->BoostSource->isPlaying()) << c.path << ": only while boosting";
    EXPECT_EQ(sfx->BackFireClips.size(), 3u);
    EXPECT_FALSE(sfx->CollisionEvents.empty());

    EXPECT_EQ(vfx->ExhaustParticles.size(), c.exhausts) << c.path;
    // Each exhaust needs its own back-fire system, so both lists are held to the same count.
    EXPECT_EQ(vfx->BackFireParticles.size(), c.exhausts) << c.path;
    for (const auto& ps : vfx->ExhaustParticles) EXPECT_TRUE(ps && ps->gameObject().activeInHierarchy()) << c.path;
    EXPECT_TRUE(vfx->TrailRef && !vfx->TrailRef->gameObject().activeSelf()) << "the template is hidden";
    EXPECT_FALSE(vfx->EngineHealth50Particles->gameObject().activeSelf());
    EXPECT_FALSE(vfx->CollisionParticlesList.empty());

    auto* lights = car->GetComponent<kit::CarLighting>();
    ASSERT_NE(lights, nullptr);
    size_t lamps = lights->MainLights.size() + lights->BrakeLights.size() + lights->ReverseLights.size() +
                   lights->LeftTurnLights.size() + lights->RightTurnLights.size();
    EXPECT_EQ(lamps, 10u) << c.path;
  }
  // The set drops duplicates, so two cars sharing a clip would leave only three entries.
  EXPECT_EQ(loops.size(), 4u) << "four engines, four loops";
}

// Covers both sources of a surface: the built-in default of the wheels, and the templates placed
// in a scene.
TEST_F(FxTest, GroundSurfacesCarryTheirTyreClipsAndParticles) {
  const auto& asphalt = kit::Wheel::DefaultGroundConfig();
  ASSERT_TRUE(asphalt);
  EXPECT_EQ(asphalt->Caption, "Asphalt");
  EXPECT_TRUE(asphalt->IdleAudioClip && asphalt->SlipAudioClip);
  EXPECT_TRUE(asphalt->SlipParticles) << "smoke when skidding";
  EXPECT_FALSE(asphalt->IdleParticles) << "no dust off asphalt";
  EXPECT_TRUE(asphalt->TemperatureDependent);
  for (const char* name : {"ground/Asphalt", "ground/Grass", "ground/Dirt"}) {
    std::string error;
    engine::GameObject* tmpl = assets->Template(name, error);
    ASSERT_NE(tmpl, nullptr) << error;
    engine::GameObject* go = engine::Instantiate(*tmpl);
    auto* entity = go->GetComponentInChildren<kit::ObjectGroundEntity>();
    ASSERT_NE(entity, nullptr) << name;
    const kit::GroundConfig& g = *entity->GroundConfig;
    EXPECT_TRUE(g.IdleAudioClip && g.SlipAudioClip) << name;
    EXPECT_TRUE(g.SlipParticles) << name;
    // Instantiating must redirect the reference to the copy's own child. A reference still
    // pointing into the template would have another root, and all copies would share one particle
    // system.
    EXPECT_EQ(g.SlipParticles->transform().root(), &go->transform()) << "the copy's own particles";
    if (std::string(name) != "ground/Asphalt") {
      EXPECT_TRUE(g.IdleParticles && g.SpeedDependent) << name << ": dust while rolling, more the faster";
    }
  }
}

}  // namespace
}  // namespace fx_test
