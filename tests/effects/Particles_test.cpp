// The vehicle particles on a fake car: ground particles per wheel with the temperature and speed
// factors, nothing from lost wheels or unseen vehicles, collision particles by layer and strength with
// their spacing, exhaust and boost thresholds, back-fire flashes and engine smoke by engine health.
#include <gtest/gtest.h>

#include "damage/DamageableObject.h"
#include "effects/CarVFX.h"
#include "EffectsScene.h"

namespace fx_test {
namespace {

using engine::ParticleSystem;
using engine::Vector3;

// Tests build their particle systems with System(), wire them into a CarVFX through MakeCarVfx(),
// and then count particles. `car` and `vfx` stay null until MakeCarVfx() has run.
class ParticlesTest : public FxTest {
 protected:
  /// A particle system that only emits when told, in world space, from a point.
  static ParticleSystem* System(const char* name, float lifetime = 2.f, float size = 3.f) {
    auto* go = engine::GameObject::Create(name);
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->playOnAwake = false;
    // With no emission of its own, and no play on awake, each particle counted was emitted by the
    // effects under test.
    ps->emissionRate = 0.f;
    // World space lets particle positions be compared directly with wheel positions.
    ps->simulationSpace = engine::ParticleSystemSimulationSpace::World;
    ps->shape = engine::ParticleSystemShape::Point;
    ps->startLifetime = lifetime;
    ps->startSize = size;
    ps->startColor = engine::Color(0.2f, 0.3f, 0.4f, 0.5f);
    ps->maxParticles = 10000;
    return ps;
  }

  /// A fake car with a CarVFX; `setup` runs before the effects wake (while their object is inactive).
  template <class F>
  kit::CarVFX* MakeCarVfx(F setup) {
    // Set before `setup` runs, because a setup may attach parts to the car, as the engine smoke
    // test does.
    car = MakeFakeCar();
    auto* host = engine::GameObject::Create("Effects");
    host->SetActive(false);
    host->transform().SetParent(&car->transform(), false);
    vfx = host->AddComponent<kit::CarVFX>();
    setup(*vfx);
    // Activating the host wakes the effects, which now find their lists and references filled in.
    // Filling them after this point would be too late for anything read on waking.
    host->SetActive(true);
    return vfx;
  }
  kit::CarVFX* MakeCarVfx() {
    return MakeCarVfx([](kit::CarVFX&) {});
  }

  FakeCar* car = nullptr;
  kit::CarVFX* vfx = nullptr;
};

// All wheels share one random draw per frame. Wheel 0 has no other factor, so its particle reveals
// the draw, and the other three are checked against it.
TEST_F(ParticlesTest, EachWheelEmitsOneParticleAFrameScaledByTheFrameDrawTemperatureAndSpeed) {
  MakeCarVfx();
  ParticleSystem* plain = System("Plain");
  ParticleSystem* rolling = System("Rolling");
  ParticleSystem* sliding = System("Sliding");
  ParticleSystem* hot = System("Hot");
  auto groundOf = [](ParticleSystem* idle, ParticleSystem* slip, bool speed, bool temperature) {
    auto g = std::make_shared<kit::GroundConfig>();
    g->IdleParticles = idle;
    g->SlipParticles = slip;
    g->SpeedDependent = speed;
    g->TemperatureDependent = temperature;
    return g;
  };
  auto plainGround = groundOf(plain, nullptr, false, false);
  auto dirt = groundOf(rolling, sliding, true, false);     // speed-dependent, not temperature-dependent
  auto asphalt = groundOf(nullptr, hot, false, true);      // smoke by tyre temperature
  auto& w = car->Wheels;
  w[0]->SetCurrentGroundConfig(plainGround);
  w[1]->SetCurrentGroundConfig(dirt);
  w[2]->SetCurrentGroundConfig(dirt);
  w[2]->CurrentSidewaysSlip = 5.f;  // sliding: the slip particles, and no speed factor
  w[3]->SetCurrentGroundConfig(asphalt);
  w[3]->CurrentSidewaysSlip = 5.f;
  w[3]->WheelTemperature = 0.3f;
  car->SetSpeed(15.f);
  // Guards the setup: if a slip of 5 did not count as sliding, wheels 2 and 3 would not use their
  // slip particles.
  ASSERT_TRUE(w[2]->HasSideSlip());
  Run(0.6f);  // seen by the camera once the first visibility answer (cached 0.5 s) runs out

  std::vector<float> draws;
  for (int frame = 0; frame < 40; ++frame) {
    int before = plain->particleCount() + rolling->particleCount() + sliding->particleCount() + hot->particleCount();
    Step(1.f / 60.f);
    // Needed before back(), which is undefined on an empty list.
    ASSERT_GT(plain->particleCount(), 0);
    // A lifetime of 1.2 out of 2 means a draw of 0.6. The rolling wheel then expects 2 × 0.6 × 0.5
    // = 0.6 and the hot one 2 × 0.6 × 0.3 = 0.36. The rolling size would be 3 × 0.6 × 0.5 = 0.9
    // and is raised to 1.
    float r = plain->particles().back().startLifetime / plain->startLifetime;  // this frame's draw
    draws.push_back(r);
    if (r < 0.05f) continue;  // a lifetime too short to emit leaves nothing to compare
    EXPECT_NEAR(rolling->particles().back().startLifetime, rolling->startLifetime * r * 0.5f, 1e-4f) << "15 / 30";
    EXPECT_NEAR(sliding->particles().back().startLifetime, sliding->startLifetime * r, 1e-4f);
    EXPECT_NEAR(hot->particles().back().startLifetime, hot->startLifetime * r * 0.3f, 1e-4f);
    EXPECT_NEAR(rolling->particles().back().startSize, std::max(1.f, 3.f * r * 0.5f), 1e-4f) << "at least 1";
    EXPECT_EQ(plain->particles().back().startColor, plain->startColor);
    int after = plain->particleCount() + rolling->particleCount() + sliding->particleCount() + hot->particleCount();
    // An upper bound rather than an exact count, since older particles may expire in the same
    // frame.
    EXPECT_LE(after - before, 4) << "one per wheel per frame";
  }
  float lo = *std::min_element(draws.begin(), draws.end()), hi = *std::max_element(draws.begin(), draws.end());
  // The draws must spread widely; a constant factor would pass all the checks in the loop but fail
  // here.
  EXPECT_LT(lo, 0.3f);
  EXPECT_GT(hi, 0.7f);
  // Placed at the wheel, on the ground.
  Vector3 at = w[0]->transform().position();
  Vector3 p = plain->particles().back().position;
  EXPECT_NEAR(p.x, at.x, 0.05f);
  EXPECT_NEAR(p.z, at.z, 0.05f);
  // Height is compared with the contact point, as the wheel's own position is its centre, above
  // the ground.
  EXPECT_NEAR(p.y, w[0]->GetHit().point.y, 0.05f);
}

TEST_F(ParticlesTest, LostWheelsAndUnseenVehiclesEmitNothing) {
  MakeCarVfx();
  ParticleSystem* dust = System("Dust");
  auto g = std::make_shared<kit::GroundConfig>();
  g->IdleParticles = dust;
  for (auto& w : car->Wheels) w->SetCurrentGroundConfig(g);
  car->SetSpeed(10.f);
  // Zero health is what marks a wheel as lost; wheels 2 and 3 keep theirs.
  car->Wheels[0]->Health = 0.f;
  car->Wheels[1]->Health = 0.f;
  Run(0.5f);
  // The count so far; its growth over one step is the figure for a single frame.
  int perFrame = dust->particleCount();
  Step(1.f / 60.f);
  EXPECT_LE(dust->particleCount() - perFrame, 2) << "two live wheels";
  // Out of every camera's view: once the visibility cache runs out, no more particles.
  car->transform().setPosition({0, 0.5f, -100});
  Run(0.6f);
  // Removes what was emitted while the car was still taken as seen, so any particle found later is
  // new. The camera is at z = -14 facing the origin, which puts the car behind it.
  dust->Clear();
  Run(0.3f);
  EXPECT_EQ(dust->particleCount(), 0);
}

TEST_F(ParticlesTest, CollisionParticlesFollowLayerAndStrengthAlongTheNormal) {
  ParticleSystem *head = System("Head"), *glance = System("Glance"), *fallback = System("Fallback");
  MakeCarVfx([&](kit::CarVFX& v) {
    kit::CollissionParticles hard;
    hard.Particles = head;
    hard.CollisionLayer = engine::LayerMask::GetMask({"Obstacle"});
    hard.MinMagnitudeCollision = 9.f;
    hard.MaxMagnitudeCollision = 11.f;
    // Copies the layer mask as well, so the two rules differ only in particles and strength range,
    // which meet at 9.
    kit::CollissionParticles soft = hard;
    soft.Particles = glance;
    soft.MinMagnitudeCollision = 0.f;
    soft.MaxMagnitudeCollision = 9.f;
    v.CollisionParticlesList = {hard, soft};
    v.DefaultCollisionParticles = fallback;
  });
  engine::GameObject* wall = Obstacle("Obstacle");
  engine::GameObject* tree = Obstacle("Scenery");
  Run(0.6f);  // seen by the camera
  Vector3 n(0, 0, -1);
  // Strength is the part of the relative velocity along the normal: here all 10, within 9 to 11.
  car->CollisionAction.SafeInvoke(car, Contact(wall, Vector3(1, 0.5f, 2), n, n * 10.f, 3));
  EXPECT_EQ(head->particleCount(), 3) << "one per contact point: strength 10";
  // The points lie at x = 1, 1.1 and 1.2, and the system is left at the last one.
  EXPECT_NEAR(head->transform().position().x, 1.2f, 1e-4f) << "moved to the contact points";
  car->CollisionAction.SafeInvoke(car, Contact(wall, Vector3(0.f), n, n * 10.f));
  EXPECT_EQ(head->particleCount(), 3) << "a second burst within 0.1 s is dropped";
  // Outlasts the 0.1 s spacing, so the next contact is judged by its strength alone.
  Run(0.15f);
  // The speed is still 10 in total, so a rule that used its length instead of the part along the
  // normal would pick `head`.
  Vector3 slanted = glm::normalize(Vector3(1, 0, -1)) * 10.f;  // strength 10 × cos 45° ≈ 7.1
  car->CollisionAction.SafeInvoke(car, Contact(wall, Vector3(0.f), n, slanted));
  EXPECT_EQ(glance->particleCount(), 1);
  Run(0.15f);
  car->CollisionAction.SafeInvoke(car, Contact(tree, Vector3(0.f), n, n * 10.f));
  EXPECT_EQ(fallback->particleCount(), 1) << "no rule for the tree's layer";
  // Contacts that persist only burst while the car moves.
  Run(0.15f);
  car->SetSpeed(0.5f);
  car->CollisionStayAction.SafeInvoke(car, Contact(wall, Vector3(0.f), n, n * 10.f));
  // The three particles of the first hit are still alive, 0.45 s into a lifetime of 2 s, so an
  // unchanged 3 means that nothing was added.
  EXPECT_EQ(head->particleCount(), 3);
  // No wait is needed here: the contact at 0.5 emitted nothing, so it did not restart the spacing.
  car->SetSpeed(1.f);
  car->CollisionStayAction.SafeInvoke(car, Contact(wall, Vector3(0.f), n, n * 10.f));
  EXPECT_EQ(head->particleCount(), 4);
}

// The cases pin the edges: a load of 0.1 already gives exhaust while 0.05 does not, and boost
// particles need both the boost state and some throttle.
TEST_F(ParticlesTest, ExhaustNeedsEngineLoadBoostNeedsThrottleAndBackFiresFlash) {
  ParticleSystem *exhaust = System("Exhaust"), *boost = System("Boost"), *flash = System("Flash");
  MakeCarVfx([&](kit::CarVFX& v) {
    v.ExhaustParticles = {exhaust};
    v.BoostParticles = {boost};
    v.BackFireParticles = {flash};
  });
  Step(1.f / 60.f);
  struct Case {
    float load, acceleration;
    bool inBoost;
    int exhaustPerFrame, boostPerFrame;
  } cases[] = {{0.05f, 1.f, false, 0, 0}, {0.1f, 1.f, false, 1, 0}, {0.5f, 0.f, true, 1, 0}, {0.5f, 0.5f, true, 1, 1}};
  for (const Case& c : cases) {
    car->SetLoad(c.load);
    car->SetEngine(3000.f, 0.f, c.acceleration);
    car->SetBoost(c.inBoost);
    // Cleared for each case, so the counts cover just its own ten frames.
    exhaust->Clear();
    boost->Clear();
    Steps(10, 1.f / 60.f);
    EXPECT_EQ(exhaust->particleCount(), 10 * c.exhaustPerFrame) << "load " << c.load;
    EXPECT_EQ(boost->particleCount(), 10 * c.boostPerFrame) << "boost " << c.inBoost << " throttle " << c.acceleration;
  }
  car->BackFireAction.SafeInvoke();
  // No frame is stepped: the flash is emitted by the back-fire action itself.
  EXPECT_EQ(flash->particleCount(), 1);
}

// Health falls to 80, 60, 40 and 20. The first smoke shows at 60 and gives way to the second at
// 40, but at 20 the second stays on beside the third. The objects switch within SetDamage(), with
// no frame in between.
TEST_F(ParticlesTest, EngineSmokeShowsByEngineHealth) {
  ParticleSystem *s75 = System("Smoke75"), *s50 = System("Smoke50"), *s25 = System("Smoke25");
  kit::DamageableObject* engine = nullptr;
  MakeCarVfx([&](kit::CarVFX& v) {
    auto* e = engine::GameObject::Create("Engine");
    e->transform().SetParent(&car->transform(), false);
    engine = e->AddComponent<kit::DamageableObject>();
    // Assigned while the effects are still asleep, so the engine is there when they wake.
    car->EngineDamageableObject = engine;
    v.EngineHealth75Particles = s75;
    v.EngineHealth50Particles = s50;
    v.EngineHealth25Particles = s25;
  });
  EXPECT_FALSE(s75->gameObject().activeSelf());
  EXPECT_FALSE(s25->gameObject().activeSelf());
  struct Case {
    float damage;  // of 100
    bool show75, show50, show25;
  } cases[] = {{20.f, false, false, false}, {20.f, true, false, false}, {20.f, false, true, false}, {20.f, false, true, true}};
  // A tally kept by the test only to label failures; the effects read the engine's own health.
  float health = 100.f;
  for (const Case& c : cases) {
    engine->SetDamage(c.damage);
    health -= c.damage;
    EXPECT_EQ(s75->gameObject().activeSelf(), c.show75) << health;
    EXPECT_EQ(s50->gameObject().activeSelf(), c.show50) << health;
    EXPECT_EQ(s25->gameObject().activeSelf(), c.show25) << health;
  }
}

}  // namespace
}  // namespace fx_test
