/*
 * Lets a car run along the floor from z = 200 with no pedal pressed, and prints its motion and
 * each new contact for a person to read; nothing is asserted.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include "engine/physics/Collision.h"
#include "engine/physics/WheelCollider.h"
#include "vehicles/CarScene.h"
namespace car_test {
class ContactLog : public engine::Component {
 public:
  void OnCollisionEnter(const engine::Collision& c) override {
    std::printf("contact t=%.2f with %s at (%.2f %.2f %.2f) n=(%.2f %.2f %.2f) this=%s\n", engine::Time::time(), c.gameObject->name().c_str(),
                c.contacts[0].point.x, c.contacts[0].point.y, c.contacts[0].point.z, c.contacts[0].normal.x, c.contacts[0].normal.y,
                c.contacts[0].normal.z, c.contacts[0].thisCollider ? c.contacts[0].thisCollider->objectName().c_str() : "?");
  }
};
TEST_F(CarTest, DISABLED_Seam) {
  Floor();
  auto* car = SpawnCar("cars/hatchback", {0, 0.05f, 200});
  car->gameObject().AddComponent<ContactLog>();
  Run(1.f);
  // Set after a second of settling: 28 m/s is about 100 km/h.
  car->RB()->setVelocity({0, 0, 28});
  for (int i = 0; i < 60 * 8; ++i) {
    Step(1.f / 60.f);
    // Every sixth step of 1/60 s gives a line each 0.1 s of the 8 s run.
    if (i % 6 == 0) std::printf("t=%.2f z=%.1f y=%.3f pitch=%.2f v=%.1f\n", i / 60.f, car->transform().position().z, car->transform().position().y, car->transform().eulerAngles().x, car->CurrentSpeed());
  }
}
}
