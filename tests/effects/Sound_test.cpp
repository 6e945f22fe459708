// The vehicle sounds on a fake car whose speed, engine and wheels the test sets, heard through the
// loopback device: tyre sources per ground with their volume and pitch rules, fading at a standstill,
// impact rules and volume dividers, the impact spacing, glancing hits as scrapes, the scrape fade, and
// the car's engine pitch, turbo blow-off, boost and back-fires.
#include <gtest/gtest.h>

#include <set>

#include "effects/CarSFX.h"
#include "EffectsScene.h"
#include "engine/time/Time.h"

namespace fx_test {
namespace {

using engine::Vector3;

class SoundTest : public FxTest {
 protected:
  /// A fake car with a CarSFX whose sources are all 2D (so the mix shows their levels directly).
  kit::CarSFX* MakeCarSfx() {
    car = MakeFakeCar();
    auto* fx = engine::GameObject::Create("Sounds");
    fx->transform().SetParent(&car->transform(), false);
    auto source = [&](const char* name, std::shared_ptr<engine::AudioClip> clip, bool loop) {
      auto* go = engine::GameObject::Create(name);
      go->transform().SetParent(&fx->transform(), false);
      auto* s = go->AddComponent<engine::AudioSource>();
      s->playOnAwake = false;
      s->spatialBlend = 0.f;
      s->loop = loop;
      s->setClip(std::move(clip));
      return s;
    };
    sfx = fx->AddComponent<kit::CarSFX>();
    sfx->WheelsEffectSourceRef = source("Tyres", nullptr, true);
    sfx->FrictionEffectSourceRef = source("Scrape", Sine(500.f), true);
    sfx->DefaultFrictionClip = sfx->FrictionEffectSourceRef->clip();
    sfx->OtherEffectsSource = source("Exhaust", nullptr, false);
    return sfx;
  }

  /// Runs `seconds` of frames at 60 per second.
  void Frames(float seconds) { Run(seconds); }

  void Ground(const kit::GroundConfigPtr& g, float slip, int wheels = 4) {
    for (int i = 0; i < wheels; ++i) {
      car->Wheels[static_cast<size_t>(i)]->SetCurrentGroundConfig(g);
      car->Wheels[static_cast<size_t>(i)]->SlipNormalized = slip;
    }
  }

  engine::AudioSource* TyreSource(size_t i = 0) { return sfx->WheelSounds.at(i).second.Source.get(); }

  FakeCar* car = nullptr;
  kit::CarSFX* sfx = nullptr;
};

TEST_F(SoundTest, TyreSourceFollowsTheSlipAndTheSpeedOnItsGround) {
  struct Case {
    float speed, slip;
    bool slipClip;
    float volume;
  } cases[] = {
      {15.f, 0.3f, false, 0.5f},   // rolling: the idle clip at speed / 30
      {15.f, 0.4f, true, 0.4f},    // slipping from 0.4: the slip clip at the slip
      {15.f, 0.39f, false, 0.5f},  // just under the threshold: still rolling
      {45.f, 0.f, false, 1.f},     // speed factor limited to 1
      {15.f, 1.6f, true, 1.f},     // slip limited to 1
  };
  MakeCarSfx();
  auto asphalt = FxTest::Ground("asphalt", 300.f, 700.f);
  for (const Case& c : cases) {
    car->SetSpeed(c.speed);
    Ground(asphalt, c.slip);
    Frames(2.f);
    ASSERT_EQ(sfx->WheelSounds.size(), 1u);
    engine::AudioSource* s = TyreSource();
    EXPECT_EQ(s->clip(), c.slipClip ? asphalt->SlipAudioClip : asphalt->IdleAudioClip) << c.slip;
    EXPECT_NEAR(s->volume, c.volume, 1e-3) << c.speed << " " << c.slip;
    EXPECT_NEAR(s->pitch, 0.7f + 0.5f * c.volume, 1e-3) << "pitch follows the volume";
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(sfx->WheelSounds[0].second.Slip, 0.f) << "cleared for the next frame";
  }
  // What is heard: the idle clip at speed 15 plays at pitch 0.95.
  car->SetSpeed(15.f);
  Ground(asphalt, 0.f);
  Frames(2.f);
  Render(0.05);
  EXPECT_NEAR(Frequency(Render(0.5)), 300.0 * 0.95, 1.5);
}

TEST_F(SoundTest, AStandingCarFadesEveryTyreSourceToSilenceAndStopsIt) {
  MakeCarSfx();
  auto grass = FxTest::Ground("grass", 300.f, 700.f), dirt = FxTest::Ground("dirt", 350.f, 750.f);
  car->SetSpeed(12.f);
  Ground(grass, 0.f, 2);
  car->Wheels[2]->SetCurrentGroundConfig(dirt);
  car->Wheels[3]->SetCurrentGroundConfig(dirt);
  car->Wheels[2]->SlipNormalized = 0.8f;  // slipping but standing still is still silence
  Frames(1.f);
  ASSERT_EQ(sfx->WheelSounds.size(), 2u) << "one source per ground met";
  EXPECT_EQ(sfx->WheelSounds[0].first, grass);
  EXPECT_TRUE(TyreSource(0)->isPlaying());
  EXPECT_TRUE(TyreSource(1)->isPlaying());
  car->SetSpeed(0.f);
  Frames(0.1f);
  EXPECT_GT(TyreSource(0)->volume, 0.05f) << "a fade, not a cut";
  Frames(2.f);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_LT(TyreSource(i)->volume, 1e-6f);
    EXPECT_FALSE(TyreSource(i)->isPlaying());
  }
  EXPECT_LT(Rms(Render(0.2)), 1e-4);
}

TEST_F(SoundTest, LostWheelsStopCountingAndTheirGroundFallsSilent) {
  MakeCarSfx();
  auto grass = FxTest::Ground("grass", 300.f, 700.f), dirt = FxTest::Ground("dirt", 350.f, 750.f);
  car->SetSpeed(15.f);
  Ground(grass, 0.f, 2);
  car->Wheels[2]->SetCurrentGroundConfig(dirt);
  car->Wheels[3]->SetCurrentGroundConfig(dirt);
  Frames(1.f);
  car->Wheels[2]->Health = 0.f;  // both dirt wheels lost
  car->Wheels[3]->Health = 0.f;
  Frames(2.f);
  EXPECT_NEAR(TyreSource(0)->volume, 0.5f, 1e-3);
  EXPECT_FALSE(TyreSource(1)->isPlaying());
}

TEST_F(SoundTest, ImpactsPickTheirClipByLayerAndStrengthAndDivideTheVolume) {
  MakeCarSfx();
  Frames(0.2f);  // culled once: the car is seen
  auto ruleClip = Sine(400.f), defaultClip = Sine(800.f);
  sfx->DefaultCollisionClip = defaultClip;
  engine::GameObject* wall = Obstacle("Obstacle");
  engine::GameObject* cone = Obstacle("Prop");
  auto hit = [&](engine::GameObject* other, float speed) {
    Frames(0.15f);  // past the spacing of impact sounds
    car->CollisionAction.SafeInvoke(car, Contact(other, Vector3(0.f), Vector3(0, 0, -1), Vector3(0, 0, -speed)));
    Render(0.03);
    auto out = Render(0.3);
    Render(1.0);  // let it end
    return out;
  };
  // Reference: the default clip with no rules at speed 20 (divider 20) plays at full volume.
  sfx->CollisionEvents.clear();
  sfx->DefaultMagnitudeDivider = 20.f;
  double full = Rms(hit(wall, 20.f));
  ASSERT_GT(full, 0.01);

  struct Case {
    float upper, defaultDivider;
    bool onWall;  // the rule's layer; the cone is on no rule's layer
    float expected;
    bool ruleClip;
  } cases[] = {
      {20.f, 20.f, true, 0.5f, true},                        // 10 / 20
      {16.f, 20.f, true, 0.625f, true},                      // the rule's finite upper bound divides
      {engine::Mathf::Infinity, 25.f, true, 0.4f, true},     // an infinite bound uses the default
      {20.f, 25.f, false, 0.4f, false},                      // no rule: default clip and divider
      {80.f, 20.f, true, 0.25f, true},                       // a divider above 40 counts as 40
      {20.f, 100.f, false, 0.25f, false},
  };
  for (const Case& c : cases) {
    kit::ColissionEvent rule;
    rule.AudioClip = ruleClip;
    rule.CollisionMask = engine::LayerMask::GetMask({"Obstacle"});
    rule.MinMagnitudeCollision = 5.f;
    rule.MaxMagnitudeCollision = c.upper;
    sfx->CollisionEvents = {rule};
    sfx->DefaultMagnitudeDivider = c.defaultDivider;
    auto out = hit(c.onWall ? wall : cone, 10.f);
    EXPECT_NEAR(Rms(out) / full, c.expected, 0.01) << c.upper << " " << c.defaultDivider;
    EXPECT_NEAR(Frequency(out), c.ruleClip ? 400.0 : 800.0, 2.0);
  }
}

TEST_F(SoundTest, ImpactsCloserThanTheSpacingPlayOnceAndContactlessOnesPlayNothing) {
  MakeCarSfx();
  sfx->DefaultCollisionClip = Sine(400.f);
  engine::GameObject* wall = Obstacle("Obstacle");
  Frames(0.5f);
  auto head = Contact(wall, Vector3(0.f), Vector3(0, 0, -1), Vector3(0, 0, -8));
  car->CollisionAction.SafeInvoke(car, head);
  EXPECT_EQ(audio->activeVoiceCount(), 1);
  Step(0.05f);
  car->CollisionAction.SafeInvoke(car, head);
  EXPECT_EQ(audio->activeVoiceCount(), 1) << "0.05 s after the first";
  Step(0.06f);
  car->CollisionAction.SafeInvoke(car, head);
  EXPECT_EQ(audio->activeVoiceCount(), 2);
  Step(0.2f);
  engine::Collision none = head;
  none.contacts.clear();
  car->CollisionAction.SafeInvoke(car, none);
  EXPECT_EQ(audio->activeVoiceCount(), 2);
}

TEST_F(SoundTest, AGlancingHitScrapesInsteadOfKnocking) {
  MakeCarSfx();
  sfx->DefaultCollisionClip = Sine(400.f);
  engine::GameObject* wall = Obstacle("Obstacle");
  car->SetSpeed(12.f);
  Frames(0.5f);
  // Sliding along the wall: the relative velocity is nearly along the wall (direction · normal = 0.1).
  Vector3 dir = glm::normalize(Vector3(0.995f, 0.f, -0.1f));
  int before = audio->activeVoiceCount();  // the tyres roll
  car->CollisionAction.SafeInvoke(car, Contact(wall, Vector3(0.f), Vector3(0, 0, -1), dir * 12.f));
  EXPECT_EQ(audio->activeVoiceCount(), before + 1) << "one voice: the scrape";
  EXPECT_TRUE(sfx->FrictionEffectSourceRef->isPlaying()) << "the scrape source, not a one-shot";
  EXPECT_EQ(sfx->CurrentFrictionClip, sfx->DefaultFrictionClip);
}

TEST_F(SoundTest, AScrapeFadesOutOverPlayFrictionTimeAndNeedsSpeedToStart) {
  MakeCarSfx();
  engine::GameObject* wall = Obstacle("Obstacle");
  auto rub = Contact(wall, Vector3(0.f), Vector3(1, 0, 0), Vector3(0, 0, -30));
  car->SetSpeed(0.5f);
  Frames(0.2f);
  car->CollisionStayAction.SafeInvoke(car, rub);
  EXPECT_FALSE(sfx->FrictionEffectSourceRef->isPlaying()) << "below 1 m/s no scrape starts";

  car->SetSpeed(30.f);
  car->CollisionStayAction.SafeInvoke(car, rub);
  engine::AudioSource* s = sfx->FrictionEffectSourceRef.get();
  EXPECT_TRUE(s->isPlaying());
  float last = engine::Time::time();
  while (engine::Time::time() - last < 0.25f - 1e-4f) Step(1.f / 120.f);
  EXPECT_NEAR(s->volume, 0.5f, 0.02f) << "half-way through the fade at full speed";
  EXPECT_NEAR(s->pitch, 1.2f, 1e-4f);
  Frames(0.3f);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->volume, 0.f);
}

TEST_F(SoundTest, EnginePitchSpansMinToMaxRpm) {
  MakeCarSfx();
  sfx->EngineSource = sfx->OtherEffectsSource;  // any source: only its pitch is driven
  sfx->MinEnginePitch = 0.3f;
  sfx->MaxEnginePitch = 2.5f;
  car->Engine.MinRPM = 800.f;
  car->Engine.MaxRPM = 6800.f;
  sfx->EngineSource->volume = 0.6f;
  struct Case {
    float rpm, pitch;
  } cases[] = {{800.f, 0.3f}, {6800.f, 2.5f}, {3800.f, 1.4f}, {0.f, 0.3f}, {9000.f, 2.5f}};
  for (const Case& c : cases) {
    car->SetEngine(c.rpm, 0.f, 0.f);
    Step(1.f / 60.f);
    EXPECT_NEAR(sfx->EngineSource->pitch, c.pitch, 1e-4f) << c.rpm;
  }
  EXPECT_EQ(sfx->EngineSource->volume, 0.6f) << "the engine's volume is the author's";
}

TEST_F(SoundTest, BlowOffPlaysAtTurboTimesMaxVolumeAndIsSpacedInRealTime) {
  MakeCarSfx();
  car->Engine.EnableTurbo = true;
  auto* whistle = engine::GameObject::Create("Whistle")->AddComponent<engine::AudioSource>();
  whistle->playOnAwake = false;  // no clip: its level is read, nothing is heard
  sfx->TurboSource = whistle;
  sfx->TurboBlowOffClip = Sine(440.f, 2.f);
  Frames(1.1f);  // the first blow-off may come once a second of real time has passed
  engine::Time::setTimeScale(0.25f);
  car->SetEngine(5000.f, 0.5f, 0.f);  // half pressure, throttle released
  Step(1.f / 60.f);
  EXPECT_NEAR(whistle->volume, 0.25f, 1e-4f);  // Lerp(0, 0.5, 0.5)
  EXPECT_NEAR(whistle->pitch, 1.0f, 1e-4f);    // Lerp(0.5, 1.5, 0.5)
  ASSERT_EQ(audio->activeVoiceCount(), 1);
  Render(0.03);
  EXPECT_NEAR(Rms(Render(0.3)), 0.5 / std::sqrt(2.0) * 0.25, 0.004) << "volume 0.5 × 0.5";
  Steps(54, 1.f / 60.f);  // 0.9 s of real time (0.225 s of game time)
  EXPECT_EQ(audio->activeVoiceCount(), 1) << "not again within a second";
  Steps(12, 1.f / 60.f);
  EXPECT_EQ(audio->activeVoiceCount(), 2);
  engine::Time::setTimeScale(1.f);
}

TEST_F(SoundTest, EachBackFireClipCanPlayAndAnEmptyListPlaysNothing) {
  MakeCarSfx();
  Frames(0.1f);
  car->BackFireAction.SafeInvoke();
  EXPECT_EQ(audio->activeVoiceCount(), 0);
  sfx->BackFireClips = {Sine(200.f, 0.2f), Sine(400.f, 0.2f), Sine(800.f, 0.2f)};
  std::set<long> heard;
  for (int i = 0; i < 30; ++i) {
    car->BackFireAction.SafeInvoke();
    Render(0.01);
    heard.insert(std::lround(Frequency(Render(0.15)) / 100.0) * 100);
    Render(0.1);
  }
  EXPECT_EQ(heard, (std::set<long>{200, 400, 800}));
}

TEST_F(SoundTest, TurboAndBoostSourcesFollowTheEngine) {
  MakeCarSfx();
  auto loopSource = [](const char* name) {
    auto* s = engine::GameObject::Create(name)->AddComponent<engine::AudioSource>();
    s->setClip(Sine(300.f));
    s->loop = true;
    s->Play();
    return s;
  };
  sfx->TurboSource = loopSource("Turbo");
  sfx->BoostSource = loopSource("Boost");
  Step(1.f / 60.f);  // a car without turbo or boost stops both at start
  EXPECT_FALSE(sfx->TurboSource->isPlaying());
  EXPECT_FALSE(sfx->BoostSource->isPlaying());

  // With boost: the loop starts while boosting and stops after.
  car->Engine.EnableBoost = true;
  car->SetBoost(true);
  Step(1.f / 60.f);
  EXPECT_TRUE(sfx->BoostSource->isPlaying());
  car->SetBoost(false);
  Step(1.f / 60.f);
  EXPECT_FALSE(sfx->BoostSource->isPlaying());
}

}  // namespace
}  // namespace fx_test
