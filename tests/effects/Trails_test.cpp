// Skid marks of a real car on the floor: a slipping wheel gets a trail at once, the mark stays where it
// was laid for its lifetime and then goes back to the pool, the next slip reuses it; a reset and a lost
// wheel release their trails; an unseen car still lays marks. And a hand-brake turn on the default
// ground leaves marks and smoke and plays the skid clip.
#include <gtest/gtest.h>

#include "effects/CarSFX.h"
#include "effects/CarVFX.h"
#include "EffectsScene.h"

namespace fx_test {
namespace {

using engine::TrailRenderer;
using engine::Vector3;

class TrailsTest : public FxTest {
 protected:
  void SetUp() override {
    FxTest::SetUp();
    Floor();
    car = SpawnCar("cars/hatchback");
    ASSERT_NE(car, nullptr);
    vfx = car->GetComponentInChildren<kit::CarVFX>();
    ASSERT_NE(vfx, nullptr);
    vfx->TrailRef->time = 1.f;  // copies take it: marks last a second here
    Run(1.f);
  }
  /// Holds the wheel's slip where the test puts it (the wheel component stops measuring).
  kit::Wheel* Hold(int i, float sidewaysSlip) {
    kit::Wheel* w = car->Wheels[static_cast<size_t>(i)].get();
    w->setEnabled(false);
    w->CurrentSidewaysSlip = sidewaysSlip;
    return w;
  }
  int PooledTrails() const { return static_cast<int>(vfx->ParentForEffects->childCount()); }

  kit::CarController* car = nullptr;
  kit::CarVFX* vfx = nullptr;
};

TEST_F(TrailsTest, AMarkStaysOnTheRoadForItsLifetimeAndItsTrailIsReused) {
  kit::Wheel* rl = Hold(2, 5.f);
  Step(1.f / 60.f);
  TrailRenderer* trail = vfx->TrailOf(rl);
  ASSERT_NE(trail, nullptr) << "at once";
  EXPECT_EQ(trail->transform().parent(), &rl->transform());
  EXPECT_TRUE(trail->gameObject().activeInHierarchy());
  driver->throttle = 0.6f;
  Run(1.5f);
  ASSERT_GT(trail->positionCount(), 4) << "drawn along the way";
  EXPECT_NEAR(trail->GetPosition(trail->positionCount() - 1).y, 0.05f, 0.03f) << "just above the road";

  rl->CurrentSidewaysSlip = 0.f;
  Step(1.f / 60.f);
  EXPECT_EQ(vfx->TrailOf(rl), nullptr);
  EXPECT_EQ(trail->transform().parent(), vfx->ParentForEffects.get()) << "left on the road";
  int points = trail->positionCount();
  Vector3 laid = trail->GetPosition(points - 1), where = trail->transform().position();
  Run(0.5f);
  EXPECT_TRUE(trail->gameObject().activeInHierarchy());
  EXPECT_EQ(trail->GetPosition(trail->positionCount() - 1), laid) << "no new points";
  EXPECT_EQ(trail->transform().position(), where) << "the car drove on, the mark did not";
  EXPECT_LE(trail->positionCount(), points);
  Run(0.6f);
  EXPECT_FALSE(trail->gameObject().activeInHierarchy()) << "back in the pool after its lifetime";
  ASSERT_EQ(vfx->FreeTrails.size(), 1u);
  EXPECT_EQ(trail->positionCount(), 0);

  kit::Wheel* rr = Hold(3, 5.f);
  Step(1.f / 60.f);
  EXPECT_EQ(vfx->TrailOf(rr), trail) << "the next slip reuses it";
  EXPECT_TRUE(vfx->FreeTrails.empty());
  EXPECT_EQ(PooledTrails(), 0) << "an active trail rides on its wheel";
  Hold(2, 5.f);
  Step(1.f / 60.f);
  EXPECT_NE(vfx->TrailOf(rl), trail) << "a second slipping wheel needs a second trail";
}

TEST_F(TrailsTest, AResetAndALostWheelReleaseTheirTrails) {
  kit::Wheel* fl = Hold(0, 5.f);
  kit::Wheel* rr = Hold(3, 5.f);
  Step(1.f / 60.f);
  TrailRenderer* a = vfx->TrailOf(fl);
  TrailRenderer* b = vfx->TrailOf(rr);
  ASSERT_TRUE(a && b);
  car->ResetVehicle();  // the wheels clear their slips
  EXPECT_EQ(vfx->TrailOf(fl), nullptr);
  EXPECT_EQ(vfx->TrailOf(rr), nullptr);
  EXPECT_EQ(a->transform().parent(), vfx->ParentForEffects.get());
  Run(1.2f);
  EXPECT_EQ(vfx->FreeTrails.size(), 2u);
  Run(2.f);  // back on its wheels

  rr->CurrentSidewaysSlip = 5.f;
  Step(1.f / 60.f);
  TrailRenderer* c = vfx->TrailOf(rr);
  ASSERT_NE(c, nullptr);
  rr->SetDamage(1000.f);  // the wheel comes off
  ASSERT_TRUE(rr->IsDead());
  Step(1.f / 60.f);
  EXPECT_EQ(vfx->TrailOf(rr), nullptr);
  EXPECT_EQ(c->transform().parent(), vfx->ParentForEffects.get());
  Run(1.2f);
  EXPECT_EQ(vfx->TrailOf(rr), nullptr) << "a lost wheel never marks again";
}

TEST_F(TrailsTest, AnUnseenCarStillLaysMarks) {
  engine::GameObject::Find("Camera")->SetActive(false);
  Run(0.6f);
  ASSERT_FALSE(car->VehicleIsVisible());
  kit::Wheel* rl = Hold(2, 5.f);
  Step(1.f / 60.f);
  EXPECT_NE(vfx->TrailOf(rl), nullptr);
}

TEST_F(TrailsTest, AHandBrakeTurnLeavesMarksAndSmokeAndSoundsTheSkid) {
  auto* sfx = car->GetComponentInChildren<kit::CarSFX>();
  driver->throttle = 1.f;
  while (car->CurrentSpeed() * 3.6f < 70.f) Step(1.f / 60.f);
  driver->throttle = 0.f;
  driver->handBrake = true;
  driver->steer = 1.f;
  int marked = 0, smoke = 0;
  float loudestSkid = 0.f;
  const auto& ground = car->Wheels[2]->CurrentGroundConfig();
  ASSERT_TRUE(ground && ground->SlipParticles);
  for (int i = 0; i < 120; ++i) {
    Step(1.f / 60.f);
    for (const auto& w : car->Wheels) marked += vfx->TrailOf(w.get()) != nullptr;
    smoke = std::max(smoke, ground->SlipParticles->particleCount());
    for (const auto& [surface, data] : sfx->WheelSounds)
      if (data.Source->clip() == surface->SlipAudioClip) loudestSkid = std::max(loudestSkid, data.Source->volume);
  }
  EXPECT_GT(marked, 60) << "wheel-frames with a skid mark";
  EXPECT_GT(loudestSkid, 0.3f) << "the skid clip of the ground";
  EXPECT_GT(smoke, 10) << "tyre smoke, thickening as the tyres heat";
}

}  // namespace
}  // namespace fx_test
