/*
 * Prints where downward rays and a settled car's wheels meet the floor at chosen distances along
 * z; nothing is asserted, so the output is for a person to read.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include "engine/physics/Physics.h"
#include "engine/physics/RaycastHit.h"
#include "engine/physics/WheelCollider.h"
#include "vehicles/CarScene.h"
namespace car_test {
// GoogleTest skips DISABLED_ tests unless --gtest_also_run_disabled_tests is given.
TEST_F(CarTest, DISABLED_RayProbe) {
  Floor();
  Step();
  for (float z : {0.f, 200.f, 299.f, 301.f, 310.f, 1000.f, 3000.f}) {
    engine::RaycastHit hit;
    // Starting 1 m up, the 5 m ray reaches down to y = -4.
    bool ok = engine::Physics::Raycast({0.5f, 1.f, z}, {0, -1, 0}, hit, 5.f);
    std::printf("z=%.0f hit=%d y=%.5f n=(%.3f %.3f %.3f)\n", z, ok, hit.point.y, hit.normal.x, hit.normal.y, hit.normal.z);
  }
  auto* car = SpawnCar("cars/hatchback", {0, 0.05f, 310});
  Run(2.f);
  std::printf("car at 310 y=%.4f comp:", car->transform().position().y);
  for (auto& w : car->Wheels) { engine::WheelHit h; w->Collider()->GetGroundHit(h); std::printf(" %.4f(hit y %.4f)", w->Collider()->compression(), h.point.y); }
  std::printf("\n");
}
}
