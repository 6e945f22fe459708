#pragma once
// The bare Bullet peers the benchmarks compare against: a world without our layer, and Bullet's own
// btRaycastVehicle car (a 1000 kg box on four wheels driving forward on a floor).
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include "Callgrind.h"

#include <memory>
#include <vector>

namespace bench_peer {

inline constexpr float kDt = 0.02f;

struct BareWorld {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> bodies;

  BareWorld() { world.setGravity(btVector3(0, -9.81f, 0)); }
  ~BareWorld() {
    for (int i = world.getNumConstraints() - 1; i >= 0; --i) world.removeConstraint(world.getConstraint(i));
    for (auto& b : bodies) world.removeRigidBody(b.get());
  }
  btRigidBody* Add(btCollisionShape* shape, float mass, const btVector3& pos) {
    btVector3 inertia(0, 0, 0);
    if (mass > 0) shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_startWorldTransform.setOrigin(pos);
    info.m_friction = 0.6f;                 // our default material
    info.m_linearSleepingThreshold = 0.1f;  // and our sleeping thresholds, so both settle alike
    info.m_angularSleepingThreshold = 0.1f;
    bodies.push_back(std::make_unique<btRigidBody>(info));
    world.addRigidBody(bodies.back().get());
    return bodies.back().get();
  }
};


/// Wheel mounts of the peer car (x right, z forward).
inline const btVector3 kPeerMounts[4] = {{-0.8f, 0, 1.3f}, {0.8f, 0, 1.3f}, {-0.8f, 0, -1.3f}, {0.8f, 0, -1.3f}};

/// Bullet's btRaycastVehicle with the same body and four wheels, driving forward on a floor.
inline void BulletRaycastVehicle(benchmark::State& state) {
  BareWorld w;
  w.shapes.push_back(std::make_unique<btBoxShape>(btVector3(2000, 0.5f, 2000)));
  w.Add(w.shapes.back().get(), 0, btVector3(0, -0.5f, 0));
  auto compound = std::make_unique<btCompoundShape>();
  w.shapes.push_back(std::make_unique<btBoxShape>(btVector3(0.8f, 0.3f, 2.f)));
  compound->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.6f, 0)), w.shapes.back().get());
  btRigidBody* chassis = w.Add(compound.get(), 1000.f, btVector3(0, 0.35f, -1900));
  chassis->setActivationState(DISABLE_DEACTIVATION);
  btRaycastVehicle::btVehicleTuning tuning;
  btDefaultVehicleRaycaster raycaster(&w.world);
  btRaycastVehicle vehicle(tuning, chassis, &raycaster);
  vehicle.setCoordinateSystem(0, 1, 2);
  w.world.addAction(&vehicle);
  for (const auto& m : kPeerMounts) {
    btWheelInfo& info = vehicle.addWheel(btVector3(m.x(), m.y() + 0.3f, m.z()), btVector3(0, -1, 0), btVector3(-1, 0, 0), 0.3f, 0.5f,
                                         tuning, m.z() > 0);
    info.m_suspensionStiffness = 35.f;
    info.m_wheelsDampingRelaxation = 4.5f;
    info.m_wheelsDampingCompression = 4.5f;
    info.m_frictionSlip = 1.f;
  }
  for (int i = 0; i < 4; ++i) vehicle.applyEngineForce(300.f, i);
  for (int i = 0; i < 50; ++i) w.world.stepSimulation(kDt, 0, kDt);
  {
    bench::TimedLoop timed;
    for (auto _ : state) {
      w.world.stepSimulation(kDt, 0, kDt);
      bench::TimedLoop::Count();
    }
  }
  state.SetItemsProcessed(state.iterations());
  w.world.removeAction(&vehicle);
}


}  // namespace bench_peer
