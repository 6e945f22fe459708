// The wheel collider against the checks its model promises: the friction curve, spin in the air,
// braking, the rest height, slips when rolling, skidding and spinning, parking on slopes, sub-steps,
// landing, kerbs and mesh seams, steering, loading a box, and sleeping.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "engine/physics/MeshCollider.h"
#include "engine/physics/WheelCollider.h"
#include "PhysicsScene.h"

namespace {

using namespace physics_test;
using engine::WheelCollider;
using engine::WheelFrictionCurve;

constexpr float kG = 9.81f;
constexpr float kDt = 0.02f;

/// A 1000 kg car: a 1.6 × 0.6 × 4 m body box and four default wheels at (±0.8, 0, ±1.3). With the
/// defaults (r 0.5, d 0.3, target 0.5) the root rests 0.35 m above the ground.
struct Car {
  engine::GameObject* root = nullptr;
  engine::Rigidbody* rb = nullptr;
  std::array<WheelCollider*, 4> wheels{};  // FL, FR, RL, RR
  static constexpr float kRestHeight = 0.35f;

  void Drive(float torque) {
    for (auto* w : wheels) w->motorTorque = torque;
  }
  void Brake(float torque) {
    for (auto* w : wheels) w->brakeTorque = torque;
  }
  void Steer(float degrees) {
    wheels[0]->steerAngle = degrees;
    wheels[1]->steerAngle = degrees;
  }
  float SuspensionForce() const {
    float sum = 0.f;
    engine::WheelHit hit;
    for (auto* w : wheels)
      if (w->GetGroundHit(hit)) sum += hit.force;
    return sum;
  }
  int Grounded() const {
    int n = 0;
    for (auto* w : wheels) n += w->isGrounded() ? 1 : 0;
    return n;
  }
};

Car MakeCar(Vector3 pos, Quaternion rot = engine::Quat::identity, float spring = 35000.f) {
  Car car;
  car.root = engine::GameObject::Create("Car");
  car.root->setLayer(8);
  car.root->transform().SetPositionAndRotation(pos, rot);
  auto* box = car.root->AddComponent<engine::BoxCollider>();
  box->setSize({1.6f, 0.6f, 4.f});
  box->setCenter({0, 0.6f, 0});
  car.rb = car.root->AddComponent<engine::Rigidbody>();
  car.rb->setMass(1000.f);
  const Vector3 mounts[4] = {{-0.8f, 0, 1.3f}, {0.8f, 0, 1.3f}, {-0.8f, 0, -1.3f}, {0.8f, 0, -1.3f}};
  for (int i = 0; i < 4; ++i) {
    auto* w = engine::GameObject::Create("Wheel" + std::to_string(i));
    w->transform().SetParent(&car.root->transform(), false);
    w->transform().setLocalPosition(mounts[i]);
    car.wheels[static_cast<size_t>(i)] = w->AddComponent<WheelCollider>();
    car.wheels[static_cast<size_t>(i)]->suspensionSpring.spring = spring;
  }
  return car;
}

class WheelColliderTest : public crumple_test::RuntimeTest {};

// ---- 1. the friction curve ------------------------------------------------------------------------

TEST(WheelFrictionCurveTest, PassesThroughItsPointsFlatAtTheKneesOddAndContinuous) {
  for (WheelFrictionCurve c : {WheelFrictionCurve{0.4f, 1.f, 0.8f, 0.5f, 1.f}, WheelFrictionCurve{0.2f, 1.f, 0.5f, 0.75f, 1.f},
                               WheelFrictionCurve{0.1f, 1.5f, 0.9f, 0.3f, 1.f}}) {
    EXPECT_FLOAT_EQ(c.Evaluate(0.f), 0.f);
    EXPECT_NEAR(c.Evaluate(c.extremumSlip), c.extremumValue, 1e-6f);
    EXPECT_NEAR(c.Evaluate(c.asymptoteSlip), c.asymptoteValue, 1e-6f);
    EXPECT_FLOAT_EQ(c.Evaluate(5.f), c.asymptoteValue);
    // Zero slope at the knees: the difference quotient shrinks with the step.
    for (float knee : {c.extremumSlip, c.asymptoteSlip}) {
      for (float side : {-1.f, 1.f}) {
        auto quotient = [&](float e) { return std::abs(c.Evaluate(knee + side * e) - c.Evaluate(knee)) / e; };
        EXPECT_LT(quotient(1e-3f), 0.5f) << knee;
        EXPECT_LT(quotient(1e-4f), 0.25f * quotient(1e-3f) + 0.01f) << knee;
      }
    }
    float prev = c.Evaluate(0.f);
    for (float s = -2.f; s <= 2.f; s += 0.001f) {
      EXPECT_NEAR(c.Evaluate(-s), -c.Evaluate(s), 1e-6f);
      if (s > -2.f) {
        EXPECT_LT(std::abs(c.Evaluate(s) - prev), 0.02f) << s;
      }
      prev = c.Evaluate(s);
    }
  }
}

// ---- 2, 3. spin in the air -------------------------------------------------------------------------

TEST_F(WheelColliderTest, MotorTorqueSpinsAFreeWheelAtTheRateOfItsInertia) {
  Car car = MakeCar({0, 1000, 0});  // nothing below: the whole test happens in the air
  car.rb->setUseGravity(false);
  car.wheels[0]->motorTorque = 100.f;
  Step();
  EXPECT_NEAR(car.wheels[0]->angularVelocity() / kDt, 100.f / 2.5f, 0.2f);  // T / I
  Steps(49);
  EXPECT_NEAR(car.wheels[0]->angularVelocity(), 38.0f, 0.15f);
  EXPECT_NEAR(car.wheels[0]->rpm(), car.wheels[0]->angularVelocity() * 60.f / (2 * engine::Mathf::PI), 1e-3f);
  EXPECT_EQ(car.wheels[1]->angularVelocity(), 0.f);
}

TEST_F(WheelColliderTest, BrakeStopsASpinningWheelAndNeverTurnsItBack) {
  Car car = MakeCar({0, 1000, 0});
  car.rb->setUseGravity(false);
  WheelCollider* w = car.wheels[0];
  w->motorTorque = 200.f;
  while (w->angularVelocity() < 50.f) Step();
  float omega0 = w->angularVelocity();
  w->motorTorque = 0.f;
  w->brakeTorque = 1500.f;
  float t = 0.f;
  while (w->angularVelocity() > 0.f && t < 1.f) {
    Step();
    t += kDt;
    EXPECT_GE(w->angularVelocity(), 0.f);
  }
  // 50 rad/s against 1500 N·m on 2.5 kg·m² (plus damping): about 0.08 s, four or five steps.
  EXPECT_NEAR(t, omega0 * 2.5f / 1500.f, 0.021f);
  EXPECT_LT(t, 0.1f);
  Steps(10);
  EXPECT_EQ(w->angularVelocity(), 0.f);
}

// ---- 4. rest height --------------------------------------------------------------------------------

TEST_F(WheelColliderTest, RestsAtTheTargetPositionWhateverTheSpring) {
  for (float k : {35000.f, 70000.f}) {
    runtime.reset();
    SetUp();
    Floor();
    Car car = MakeCar({0, Car::kRestHeight + 0.05f, 0}, engine::Quat::identity, k);
    Steps(150);
    for (auto* w : car.wheels) {
      Vector3 pos;
      Quaternion rot;
      w->GetWorldPose(pos, rot);
      Vector3 rest = w->transform().TransformPoint(w->center) + w->transform().up() * (0.5f * 0.3f);
      EXPECT_LT(engine::Vec3::Distance(pos, rest), 0.001f) << "k " << k;
      EXPECT_NEAR(w->sprungMass(), 250.f, 0.5f);
    }
    EXPECT_NEAR(car.SuspensionForce(), 1000.f * kG, 1000.f * kG * 0.01f) << "k " << k;
    EXPECT_NEAR(car.root->transform().position().y, Car::kRestHeight, 0.001f);
  }
}

TEST_F(WheelColliderTest, SprungMassesFollowTheCentreOfMass) {
  Floor();
  Car car = MakeCar({0, Car::kRestHeight, 0});
  car.rb->setCenterOfMass({0, 0.5f, 0.65f});  // halfway to the front axle
  Step();
  float front = car.wheels[0]->sprungMass() + car.wheels[1]->sprungMass();
  float rear = car.wheels[2]->sprungMass() + car.wheels[3]->sprungMass();
  EXPECT_NEAR(front + rear, 1000.f, 0.5f);
  EXPECT_NEAR(front, 750.f, 1.f);
  EXPECT_NEAR(car.wheels[0]->sprungMass(), car.wheels[1]->sprungMass(), 0.5f);
  // A wheel gone (disabled): the other three share the mass.
  car.wheels[3]->setEnabled(false);
  Step();
  EXPECT_NEAR(car.wheels[0]->sprungMass() + car.wheels[1]->sprungMass() + car.wheels[2]->sprungMass(), 1000.f, 0.5f);
  // A lighter body: recomputed.
  car.rb->setMass(900.f);
  Step();
  EXPECT_NEAR(car.wheels[0]->sprungMass() + car.wheels[1]->sprungMass() + car.wheels[2]->sprungMass(), 900.f, 0.5f);
}

// ---- 5. slips ---------------------------------------------------------------------------------------

TEST_F(WheelColliderTest, RollingSkiddingAndSpinningSlips) {
  Floor(2000.f);
  Car car = MakeCar({0, Car::kRestHeight, 0});
  car.rb->setVelocity({0, 0, 10});
  Steps(50);  // the wheels spin up to the road
  engine::WheelHit hit;
  ASSERT_TRUE(car.wheels[2]->GetGroundHit(hit));
  EXPECT_LT(std::abs(hit.forwardSlip), 0.01f);
  EXPECT_LT(std::abs(hit.sidewaysSlip), 0.005f);
  EXPECT_NEAR(car.wheels[2]->angularVelocity() * 0.5f, car.rb->velocity().z, 0.1f);

  // Locked skid at 10 m/s: κ ≈ −1 and the tyres pull with half the load (asymptote 0.5).
  car.rb->setVelocity({0, 0, 10});
  car.Brake(5000.f);
  Steps(3);
  ASSERT_TRUE(car.wheels[2]->GetGroundHit(hit));
  EXPECT_NEAR(hit.forwardSlip, -1.f, 0.03f);
  float v0 = car.rb->velocity().z;
  Steps(10);
  float decel = (v0 - car.rb->velocity().z) / (10 * kDt);
  float load = 1000.f * kG + 4 * 20.f * kG;  // sprung load plus the wheels' own weight
  EXPECT_NEAR(decel * 1000.f, 0.5f * load, 0.05f * 0.5f * load);
}

TEST_F(WheelColliderTest, WheelspinAgainstAWallGoesToPlusOne) {
  Floor();
  Box("Wall", {0, 1, 2.6f}, {10, 2, 1}, 0.f);
  Car car = MakeCar({0, Car::kRestHeight, 0});
  car.Drive(2000.f);
  Steps(50);
  engine::WheelHit hit;
  ASSERT_TRUE(car.wheels[2]->GetGroundHit(hit));
  EXPECT_GT(hit.forwardSlip, 0.95f);
  EXPECT_LT(car.rb->velocity().z, 0.1f);
}

TEST_F(WheelColliderTest, ImposedVelocitiesGiveTheSlipAngle) {
  Floor();
  Car car = MakeCar({0, Car::kRestHeight, 0});
  for (auto* w : car.wheels) {
    w->forwardFriction.stiffness = 0.f;  // no grip: the imposed motion stays as it is
    w->sidewaysFriction.stiffness = 0.f;
  }
  Step();
  const Vector3 velocities[] = {{3, 0, 10}, {-2, 0, 5}, {1, 0, -4}, {0.5f, 0, 0}};
  for (Vector3 v : velocities) {
    car.rb->setVelocity(v);
    car.rb->setAngularVelocity({0, 0, 0});
    Step();
    engine::WheelHit hit;
    ASSERT_TRUE(car.wheels[2]->GetGroundHit(hit));
    EXPECT_NEAR(hit.sidewaysSlip, std::atan(v.x / (std::abs(v.z) + 1.f)), 2e-3f) << v.x << "," << v.z;
  }
}

// ---- 6. parking --------------------------------------------------------------------------------------

TEST_F(WheelColliderTest, ParkedOnASlopeItHoldsAndReleasedItRolls) {
  struct Case {
    const char* name;
    Vector3 slopeEuler;
    bool rollsWhenReleased;
  } cases[] = {{"facing down", {10, 0, 0}, true}, {"across", {0, 0, 10}, false}};
  for (const auto& c : cases) {
    runtime.reset();
    SetUp();
    Quaternion tilt = engine::Quat::Euler(c.slopeEuler);
    Box("Slope", tilt * Vector3(0, -0.5f, 0), {200, 1, 200}, 0.f, tilt);
    Car car = MakeCar(tilt * Vector3(0, Car::kRestHeight, 0), tilt);
    car.Brake(3000.f);
    Steps(100);  // settle
    Vector3 parked = car.root->transform().position();
    Steps(500);  // 10 s
    EXPECT_LT(engine::Vec3::Distance(car.root->transform().position(), parked), 0.01f) << c.name;
    car.Brake(0.f);
    Steps(150);
    float moved = engine::Vec3::Distance(car.root->transform().position(), parked);
    if (c.rollsWhenReleased) {
      EXPECT_GT(moved, 1.f) << c.name;
    } else {
      EXPECT_LT(moved, 0.05f) << c.name;
    }
  }
}

TEST_F(WheelColliderTest, StandsStillOnFlatGroundWithoutInput) {
  for (float sideways : {1.f, 2.f}) {
    runtime.reset();
    SetUp();
    Floor();
    Car car = MakeCar({0, Car::kRestHeight + 0.02f, 0}, engine::Quat::Euler(0.5f, 30, -0.5f));
    for (auto* w : car.wheels) w->sidewaysFriction.stiffness = sideways;
    Steps(100);
    EXPECT_LT(engine::Vec3::Magnitude(car.rb->velocity()), 0.001f) << sideways;
  }
}

// ---- 7. sub-steps ------------------------------------------------------------------------------------

TEST_F(WheelColliderTest, SubStepCountSwitchesAtTheThreshold) {
  Floor(2000.f);
  Car car = MakeCar({0, Car::kRestHeight, 0});
  for (auto* w : car.wheels) w->ConfigureVehicleSubsteps(5.f, 12, 3);
  car.rb->setVelocity({0, 0, 4.9f});
  Step();
  EXPECT_EQ(car.wheels[0]->lastSubStepCount(), 12);
  car.rb->setVelocity({0, 0, 5.1f});
  Step();
  EXPECT_EQ(car.wheels[0]->lastSubStepCount(), 3);
  car.rb->setVelocity({0, 0, -5.1f});  // the forward speed counts by its size
  Step();
  EXPECT_EQ(car.wheels[0]->lastSubStepCount(), 3);
}

TEST_F(WheelColliderTest, ResultsConvergeAsSubStepsGrow) {
  // Free wheels spun up by the road from rest at 15 m/s, and a step steer: the wheel speeds and the
  // yaw rate a few steps later depend on the sub-step, less and less as it shrinks.
  auto run = [this](int steps) {
    runtime.reset();
    SetUp();
    Floor(2000.f);
    Car car = MakeCar({0, Car::kRestHeight, 0});
    for (auto* w : car.wheels) w->ConfigureVehicleSubsteps(1000.f, steps, steps);
    car.rb->setVelocity({0, 0, 15});
    Steps(3);
    float spin = car.wheels[2]->angularVelocity();
    car.Steer(15.f);
    Steps(5);
    return std::pair<float, float>{spin, car.rb->angularVelocity().y};
  };
  std::vector<std::pair<float, float>> r;
  for (int n : {2, 4, 8, 16, 32, 64}) r.push_back(run(n));
  // The spin is resolved by the sub-steps: the change from 32 to 64 is a small part of that from 4 to 8
  // (first-order convergence halves it with each doubling).
  EXPECT_LT(std::abs(r[5].first - r[4].first), 0.3f * std::abs(r[2].first - r[1].first));
  EXPECT_LT(std::abs(r[5].first - r[4].first), 0.02f);
  // The body's motion is integrated by the fixed step itself: with fine sub-steps it settles to within 2 %.
  for (size_t i = 3; i < r.size(); ++i) EXPECT_NEAR(r[i].second, r[5].second, 0.02f * std::abs(r[5].second)) << i;
  EXPECT_GT(r[5].second, 0.3f);
}

// ---- 8. landing, kerbs, seams ------------------------------------------------------------------------

TEST_F(WheelColliderTest, DroppedItLandsOnItsWheelsAndNothingGoesBelowTheGround) {
  for (float drop : {1.f, 3.f}) {
    runtime.reset();
    SetUp();
    auto* floor = Floor();
    auto* floorLog = floor->AddComponent<Recorder>();
    Car car = MakeCar({0, Car::kRestHeight + 0.15f + drop, 0});
    float maxCompression = -1.f, lowest = 1e9f;
    for (int i = 0; i < 200; ++i) {
      Step();
      for (auto* w : car.wheels) {
        maxCompression = std::max(maxCompression, w->compression());
        Vector3 p;
        Quaternion q;
        w->GetWorldPose(p, q);
        lowest = std::min(lowest, p.y - w->radius);
      }
    }
    EXPECT_EQ(floorLog->Count("CollisionEnter"), 0) << drop;  // the body never touched down
    EXPECT_LE(maxCompression, 0.15f + 1e-4f) << drop;         // the bump stop holds the travel
    EXPECT_GT(lowest, -0.05f) << drop;
    EXPECT_NEAR(car.root->transform().position().y, Car::kRestHeight, 0.005f) << drop;
    if (drop > 2.f) {
      EXPECT_GT(maxCompression, 0.149f);  // a hard landing reaches the stop
    }
  }
}

TEST_F(WheelColliderTest, ClimbsATenCentimetreKerb) {
  Floor(500.f);
  Box("Kerb", {0, 0.05f, 50}, {20, 0.1f, 100}, 0.f);  // a raised pavement from z = 0 on
  Car car = MakeCar({0, Car::kRestHeight, -10});
  car.Drive(300.f);
  Steps(250);
  EXPECT_GT(car.root->transform().position().z, 5.f);
  EXPECT_NEAR(car.root->transform().position().y, Car::kRestHeight + 0.1f, 0.02f);
  EXPECT_EQ(car.Grounded(), 4);
}

TEST_F(WheelColliderTest, SixtyMetresPerSecondOverMeshSeamsKeepsTheGround) {
  // A road of separate mesh tiles, each 4 m long and made of 1 m triangles.
  for (int t = 0; t < 80; ++t) {
    auto mesh = std::make_shared<engine::Mesh>();
    std::vector<Vector3> v;
    std::vector<uint32_t> idx;
    for (int z = 0; z <= 4; ++z)
      for (int x = 0; x <= 8; ++x) v.push_back({static_cast<float>(x) - 4.f, 0.f, static_cast<float>(z)});
    for (int z = 0; z < 4; ++z)
      for (int x = 0; x < 8; ++x) {
        uint32_t a = static_cast<uint32_t>(z * 9 + x), b = a + 1, c = a + 9, d = a + 10;
        idx.insert(idx.end(), {a, c, b, b, c, d});
      }
    mesh->SetVertices(v);
    mesh->SetTriangles(idx);
    auto* tile = engine::GameObject::Create("Tile" + std::to_string(t));
    tile->transform().setPosition({0, 0, 4.f * static_cast<float>(t) - 10.f});
    tile->AddComponent<engine::MeshCollider>()->setSharedMesh(mesh);
  }
  Car car = MakeCar({0.5f, Car::kRestHeight, 0});
  Steps(10);
  car.rb->setVelocity({0, 0, 60});
  int airborneSteps = 0, longestGap = 0, gap = 0;
  for (int i = 0; i < 240 && car.root->transform().position().z < 300.f; ++i) {
    car.rb->setVelocity({0, car.rb->velocity().y, 60});
    Step();
    bool all = car.Grounded() == 4;
    if (!all) ++airborneSteps;
    gap = all ? 0 : gap + 1;
    longestGap = std::max(longestGap, gap);
    ASSERT_NEAR(car.root->transform().position().y, Car::kRestHeight, 0.05f) << "step " << i;
  }
  EXPECT_LE(longestGap, 1);
  EXPECT_LT(airborneSteps, 10);
}

// ---- 9. steering and the ground's body ------------------------------------------------------------

TEST_F(WheelColliderTest, PositiveSteerTurnsRight) {
  Floor(1000.f);
  Car car = MakeCar({0, Car::kRestHeight, 0});
  car.rb->setVelocity({0, 0, 10});
  Steps(20);
  car.Steer(20.f);
  Steps(25);
  EXPECT_GT(car.rb->angularVelocity().y, 0.3f);
  EXPECT_GT(car.root->transform().forward().x, 0.1f);
  // The visible wheel turns with the steer (its right axis, which the spin leaves alone, yaws by +20°).
  Vector3 pos;
  Quaternion rot;
  car.wheels[0]->GetWorldPose(pos, rot);
  Vector3 right = engine::Quat::Inverse(car.root->transform().rotation()) * (rot * engine::Vec3::right);
  EXPECT_NEAR(right.z, -std::sin(20.f * engine::Mathf::Deg2Rad), 0.01f);
}

TEST_F(WheelColliderTest, ABoxUnderAWheelIsPressedDownByTheTyreLoad) {
  Floor();
  auto* box = Box("Plate", {-0.8f, 0.1f, 1.3f}, {1, 0.2f, 1}, 10.f);
  auto* log = box->AddComponent<Recorder>();
  Car car = MakeCar({0, Car::kRestHeight + 0.1f, 0});
  Steps(60);
  log->events.clear();
  Step();
  const auto* stay = log->Last("CollisionStay");
  ASSERT_NE(stay, nullptr);
  EXPECT_EQ(stay->other, "Floor");
  engine::WheelHit hit;
  ASSERT_TRUE(car.wheels[0]->GetGroundHit(hit));
  EXPECT_EQ(hit.collider->objectName(), "Plate");
  float tyreLoad = hit.force + car.wheels[0]->mass * kG;
  float floorPush = stay->collision.impulse.y / kDt;  // what the floor holds up: the box and the load
  EXPECT_NEAR(floorPush, 10.f * kG + tyreLoad, 0.1f * tyreLoad);
}

// ---- 10. sleep ------------------------------------------------------------------------------------

TEST_F(WheelColliderTest, ASleepingCarWakesForMotorOrSteerButNotForABrake) {
  struct Case {
    const char* name;
    float motor, steer, brake;
    bool wakes;
  } cases[] = {{"nothing", 0, 0, 0, false}, {"brake", 0, 0, 1000, false}, {"motor", 50, 0, 0, true}, {"steer", 0, 5, 0, true}};
  for (const auto& c : cases) {
    runtime.reset();
    SetUp();
    Floor();
    Car car = MakeCar({0, Car::kRestHeight, 0});
    Steps(200);
    ASSERT_TRUE(car.rb->IsSleeping()) << c.name;
    Vector3 at = car.root->transform().position();
    car.Drive(c.motor);
    car.Steer(c.steer);
    car.Brake(c.brake);
    Steps(5);
    EXPECT_EQ(!car.rb->IsSleeping(), c.wakes) << c.name;
    if (!c.wakes) {
      EXPECT_EQ(car.root->transform().position(), at) << c.name;
    } else {
      EXPECT_LT(std::abs(car.rb->velocity().y), 0.02f) << c.name;  // woken without a jump
    }
  }
}

}  // namespace
