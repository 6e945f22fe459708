// Math conventions the gameplay code relies on.
#include <gtest/gtest.h>

#include "engine/math/AnimationCurve.h"
#include "engine/math/Math.h"
#include "engine/math/Random.h"

namespace {

using namespace engine;

void ExpectVec(const Vector3& a, const Vector3& b, float eps = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Math, RotationSignsAndEulerOrder) {
  // Positive about y turns forward toward right; positive about x pitches the nose down.
  ExpectVec(Quat::Euler(0, 90, 0) * Vec3::forward, Vec3::right);
  ExpectVec(Quat::Euler(90, 0, 0) * Vec3::forward, Vec3::down);
  // z first, then x, then y: a roll then a yaw keeps the roll about the yawed forward axis.
  Quaternion q = Quat::Euler(30, 45, 60);
  Quaternion manual = Quat::AngleAxis(45, Vec3::up) * Quat::AngleAxis(30, Vec3::right) * Quat::AngleAxis(60, Vec3::forward);
  EXPECT_TRUE(Quat::Equal(q, manual));
  // Round trip through Euler angles, also near the poles.
  for (Vector3 e : {Vector3(30, 45, 60), Vector3(350, 10, 200), Vector3(89.9f, 20, 0), Vector3(0, 0, 0)}) {
    Quaternion r = Quat::Euler(e);
    EXPECT_TRUE(Quat::Equal(Quat::Euler(Quat::EulerAngles(r)), r) || Quat::Equal(Quat::Euler(Quat::EulerAngles(r)), -r))
        << e.x << " " << e.y << " " << e.z;
  }
  ExpectVec(Quat::EulerAngles(Quat::Euler(-90, 0, 0)), {270, 0, 0}, 1e-3f);
}

TEST(Math, LookRotationAndSignedAngle) {
  Quaternion q = Quat::LookRotation(Vec3::right);
  ExpectVec(q * Vec3::forward, Vec3::right);
  ExpectVec(q * Vec3::up, Vec3::up);
  ExpectVec(Quat::LookRotation(Vec3::up) * Vec3::forward, Vec3::up) ;  // parallel to up: still points there
  EXPECT_TRUE(Quat::Equal(Quat::LookRotation(Vec3::zero), Quat::identity));
  EXPECT_NEAR(Vec3::SignedAngle(Vec3::forward, Vec3::right, Vec3::up), 90.f, 1e-4);
  EXPECT_NEAR(Vec3::SignedAngle(Vec3::forward, Vec3::left, Vec3::up), -90.f, 1e-4);
  EXPECT_NEAR(Vec3::Angle(Vec3::forward, Vec3::back), 180.f, 1e-3);
  EXPECT_EQ(Vec3::Angle(Vec3::zero, Vec3::forward), 0.f);
}

TEST(Math, BlendHelpersClampAndNeverOvershoot) {
  EXPECT_EQ(Mathf::Lerp(0, 10, 1.5f), 10.f);
  EXPECT_EQ(Mathf::Lerp(0, 10, -1.f), 0.f);
  EXPECT_EQ(Mathf::InverseLerp(10, 20, 25), 1.f);
  EXPECT_EQ(Mathf::InverseLerp(10, 20, 15), 0.5f);
  EXPECT_EQ(Mathf::InverseLerp(5, 5, 7), 0.f);
  EXPECT_EQ(Mathf::MoveTowards(0, 1, 2), 1.f);
  EXPECT_EQ(Mathf::MoveTowards(0, -1, 0.25f), -0.25f);
  ExpectVec(Vec3::MoveTowards({0, 0, 0}, {3, 4, 0}, 10), {3, 4, 0});
  ExpectVec(Vec3::MoveTowards({0, 0, 0}, {3, 4, 0}, 1), {0.6f, 0.8f, 0});
  EXPECT_EQ(Mathf::DeltaAngle(350, 10), 20.f);
  EXPECT_EQ(Mathf::Sign(0.f), 1.f);
  Quaternion a = Quat::identity, b = Quat::Euler(0, 90, 0);
  Quaternion half = Quat::Lerp(a, b, 0.5f);
  EXPECT_NEAR(glm::length(half), 1.f, 1e-6);
  EXPECT_NEAR(Quat::Angle(a, half), 45.f, 1e-3);
  EXPECT_TRUE(Quat::Equal(Quat::Lerp(a, b, 2.f), b));
  // Lerp takes the short way even when the second rotation is written with the other sign.
  EXPECT_NEAR(Quat::Angle(a, Quat::Lerp(a, -b, 0.5f)), 45.f, 1e-3);
}

TEST(Math, EqualityThresholds) {
  EXPECT_TRUE(Vec3::Equal({0, 0, 0}, {0, 0, 9e-6f}));
  EXPECT_FALSE(Vec3::Equal({0, 0, 0}, {0, 0, 1.1e-5f}));
  EXPECT_TRUE(Quat::Equal(Quat::identity, Quat::Euler(0, 0.1f, 0)));
  EXPECT_FALSE(Quat::Equal(Quat::identity, Quat::Euler(0, 0.2f, 0)));
}

TEST(AnimationCurve, HermiteKeysClampedOutsideAndEmptyIsZero) {
  EXPECT_EQ(AnimationCurve().Evaluate(3.f), 0.f);
  AnimationCurve flat{{0, 0, 0, 0}, {1, 1, 0, 0}};
  EXPECT_FLOAT_EQ(flat.Evaluate(0.5f), 0.5f);
  EXPECT_FLOAT_EQ(flat.Evaluate(0.25f), 0.15625f);  // smoothstep 3t² − 2t³
  EXPECT_EQ(flat.Evaluate(-1.f), 0.f);
  EXPECT_EQ(flat.Evaluate(5.f), 1.f);
  // Tangents: slope 1 at both ends of a unit segment is the straight line.
  AnimationCurve line = AnimationCurve::Linear(0, 0, 2, 4);
  EXPECT_FLOAT_EQ(line.Evaluate(0.5f), 1.f);
  // Steep out-tangent overshoots between the keys, as Hermite keys do.
  AnimationCurve steep{{0, 0, 0, 8}, {1, 1, 0, 0}};
  EXPECT_GT(steep.Evaluate(0.4f), 1.f);
  AnimationCurve three{{0, 1, 0, 0}, {1, 2, 0, 0}, {3, 0, 0, 0}};
  EXPECT_FLOAT_EQ(three.Evaluate(1.f), 2.f);
  EXPECT_FLOAT_EQ(three.Evaluate(2.f), 1.f);
}

TEST(Random, SameSeedSameSequenceAndRanges) {
  Random::InitState(42);
  std::vector<float> first;
  for (int i = 0; i < 100; ++i) first.push_back(Random::value());
  Random::InitState(42);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(Random::value(), first[static_cast<size_t>(i)]);
  Random::InitState(7);
  bool sawMin = false, sawMax = false;
  for (int i = 0; i < 2000; ++i) {
    int v = Random::Range(0, 4);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 4);
    sawMin |= v == 0;
    sawMax |= v == 3;
    float f = Random::Range(-2.f, 3.f);
    ASSERT_GE(f, -2.f);
    ASSERT_LE(f, 3.f);
    ASSERT_LE(glm::length(Random::insideUnitSphere()), 1.f);
  }
  EXPECT_TRUE(sawMin && sawMax);
  EXPECT_EQ(Random::Range(5, 5), 5);
}

}  // namespace
