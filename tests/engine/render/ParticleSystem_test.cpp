// Particle simulation on a fixed clock (no GPU): emission rate and bursts, stopping, lifetimes,
// gravity, simulation space and the quality cap.
#include <gtest/gtest.h>

#include "engine/render/ParticleSystem.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/TrailRenderer.h"
#include "support/Fixture.h"

using namespace engine;

namespace {

// Fixture for tests that drive one or more particle systems by hand. Make() returns a system that
// is already playing and whose particles live one second; a test then steps the clock with
// Steps(), or stops and clears the system first so that only its own Emit() calls add particles.
class ParticleTest : public crumple_test::RuntimeTest {
 protected:
  ParticleSystem* Make() {
    GameObject* go = GameObject::Create("Smoke");
    auto* ps = go->AddComponent<ParticleSystem>();  // plays on awake
    ps->startLifetime = 1.f;
    return ps;
  }
  // The quality level is set through static calls, so a level chosen by the cap test would outlive
  // it. Level 2 goes back in before the runtime is torn down.
  void TearDown() override {
    QualitySettings::SetQualityLevel(2);
    RuntimeTest::TearDown();
  }
};

TEST_F(ParticleTest, RateAndBurstsWhilePlayingThenStopLetsParticlesDie) {
  ParticleSystem* ps = Make();
  ps->emissionRate = 50.f;
  ps->bursts = {{0.5f, 20}};
  ps->duration = 2.f;
  ps->looping = false;
  EXPECT_TRUE(ps->isPlaying());
  Steps(24);  // 0.48 s at 50 per second, the burst not yet reached
  EXPECT_NEAR(ps->particleCount(), 24, 1);
  Steps(2);  // past 0.5 s: the burst
  // 26 steps make 0.52 s, so the rate alone gives about 26 particles and the burst 20 more. 46
  // still lies within 1 of the expected 45, and nothing has reached its one-second lifetime yet.
  EXPECT_NEAR(ps->particleCount(), 25 + 20, 1);
  ps->Stop();
  EXPECT_TRUE(ps->isPlaying()) << "stopped emitting, particles still alive";
  EXPECT_FALSE(ps->isEmitting());
  // 51 steps are 1.02 s, just over the lifetime, so even particles born on the last step before
  // Stop() are gone.
  Steps(51);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_TRUE(ps->isStopped());
}

TEST_F(ParticleTest, NonLoopingSystemEndsAfterItsDuration) {
  ParticleSystem* ps = Make();
  ps->duration = 0.2f;
  ps->looping = false;
  ps->emissionRate = 100.f;
  // 0.24 s, a little past the duration: 0.2 s at 100 per second is 20 particles.
  Steps(12);
  EXPECT_FALSE(ps->isEmitting());
  int n = ps->particleCount();
  EXPECT_NEAR(n, 20, 2);
  // Only 0.44 s have passed in total, less than the lifetime, so a system that kept emitting would
  // show up as a higher count.
  Steps(10);
  EXPECT_LE(ps->particleCount(), n) << "no new particles after the duration";
}

TEST_F(ParticleTest, EmittedParticlesMoveFallAndFollowTheirSpace) {
  ParticleSystem* ps = Make();
  // Clearing what play-on-awake may have emitted makes the particle from Emit() the one at index
  // 0.
  ps->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
  ps->gravityModifier = 1.f;
  ps->simulationSpace = ParticleSystemSimulationSpace::World;
  ParticleSystem::EmitParams p;
  p.position = Vector3(0, 10, 0);
  p.velocity = Vector3(2, 0, 0);
  p.startLifetime = 5.f;
  ps->Emit(p, 1);
  Steps(50);  // 1 s
  ASSERT_EQ(ps->particleCount(), 1);
  Vector3 at = ps->WorldPosition(ps->particles()[0]);
  EXPECT_NEAR(at.x, 2.f, 1e-3f);
  // The exact height is 5.095. With 0.02 s steps the Euler error after 1 s is about 0.5 * 9.81 *
  // 0.02 = 0.098, inside the tolerance.
  EXPECT_NEAR(at.y, 10.f - 0.5f * 9.81f, 0.15f);  // explicit Euler steps land within a step's error

  // World particles stay put when the system moves; local ones move with it.
  ps->transform().setPosition({5, 0, 0});
  EXPECT_NEAR(ps->WorldPosition(ps->particles()[0]).x, at.x, 1e-4f);
  ps->simulationSpace = ParticleSystemSimulationSpace::Local;
  EXPECT_NEAR(ps->WorldPosition(ps->particles()[0]).x, at.x + 5.f, 1e-4f);
}

TEST_F(ParticleTest, SubEmittersFireWhereEachParticleIsBornOneLevelDeep) {
  ParticleSystem* flash = Make();
  ParticleSystem* sparks = Make();
  ParticleSystem* embers = Make();
  for (ParticleSystem* ps : {flash, sparks, embers}) ps->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
  flash->simulationSpace = ParticleSystemSimulationSpace::World;
  flash->shape = ParticleSystemShape::Point;
  flash->transform().setPosition({3, 1, 0});
  sparks->transform().setPosition({-10, 0, 0});  // a local system: its particles sit where the flash was
  sparks->subEmitters = {{embers, 2}};
  flash->subEmitters = {{sparks, 5}, {flash, 3}};  // the second names itself and must not recurse
  // Two flashes with five sparks each make 10. The self-reference must leave the flash count at 2.
  flash->Emit(2);
  EXPECT_EQ(flash->particleCount(), 2);
  EXPECT_EQ(sparks->particleCount(), 10);
  EXPECT_EQ(embers->particleCount(), 0) << "sub-emitters of sub-emitters do not fire";
  // The birth point has to be converted into the local space of sparks, or these particles would
  // appear shifted by its own position of (-10, 0, 0).
  for (const auto& p : sparks->particles()) EXPECT_NEAR(glm::length(sparks->WorldPosition(p) - Vector3(3, 1, 0)), 0.f, 1e-4f);
}

TEST_F(ParticleTest, QualityLevelScalesTheParticleCap) {
  ParticleSystem* ps = Make();
  ps->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
  ps->maxParticles = 100;
  QualitySettings::SetQualityLevel(0);
  EXPECT_EQ(QualitySettings::names().front(), "Low");
  ps->Emit(1000);
  EXPECT_EQ(ps->particleCount(), 25);
  QualitySettings::SetQualityLevel(QualitySettings::levelCount() - 1);
  // The 25 particles from the low level are still alive, so this fills the system up to the full
  // cap; the surplus is dropped.
  ps->Emit(1000);
  EXPECT_EQ(ps->particleCount(), 100);
  QualitySettings::SetQualityLevel(99);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), QualitySettings::levelCount() - 1) << "clamped into the list";
}

TEST_F(ParticleTest, TrailPointsStayInTheWorldWhenTheTrailIsReparented) {
  GameObject* wheel = GameObject::Create("Wheel");
  GameObject* holder = GameObject::Create("Effects");
  GameObject* go = GameObject::Create("Skid");
  go->transform().SetParent(&wheel->transform());
  auto* trail = go->AddComponent<TrailRenderer>();
  trail->time = 1.f;
  trail->minVertexDistance = 0.5f;
  for (int i = 0; i < 10; ++i) {
    wheel->transform().setPosition({static_cast<float>(i), 0, 0});
    Step();
  }
  int laid = trail->positionCount();
  // The wheel moves 1 m per step, twice the minimum vertex distance, and 0.2 s is too short for
  // any point to expire.
  EXPECT_GE(laid, 9);
  Vector3 first = trail->GetPosition(0);
  // With emission off, neither the new parent nor the wheel's jump can lay another point.
  trail->emitting = false;
  go->transform().SetParent(&holder->transform(), true);
  wheel->transform().setPosition({50, 0, 50});
  Step();
  EXPECT_EQ(trail->GetPosition(0), first) << "points are world positions";
  trail->Clear();
  EXPECT_EQ(trail->positionCount(), 0);
}

}  // namespace
