#pragma once
// Crash scenarios in the game's crash-test scene (assets/scenes/CrashTest.json): three cars, one per
// lane (a wall, a pole, a ramp into a barrier), each driven by a scripted driver that holds a speed
// until it hits; and measurements of what the hit did (dent depth and place, parts loose and lost,
// glass broken) and of the car afterwards.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "damage/DamageableObject.h"
#include "damage/DetachableObject.h"
#include "damage/VehicleDamageController.h"
#include "engine/math/Random.h"
#include "engine/physics/Rigidbody.h"
#include "vehicles/CarScene.h"

namespace car_test {

class CrashTest : public CarTest {
 public:
  static constexpr float ObstacleZ = 215.f;  ///< near face of every obstacle in the scene

  struct Lane {
    std::string name;  ///< "Wall", "Pole", "Ramp"
    float x = 0.f;     ///< the lane's middle
    kit::CarController* car = nullptr;
    ScriptedDriver* driver = nullptr;
    kit::VehicleDamageController* damage = nullptr;
    std::vector<std::vector<engine::Vector3>> rest;  ///< each deformable mesh's vertices before any hit
    float target = 0.f;    ///< m/s held until the hit
    float hitTime = -1.f;  ///< game time at which the car was stopped (below 60 % of its speed)
    float hitSpeed = 0.f;  ///< km/h just before it
    float maxSpeedAfter = 0.f;  ///< km/h, largest after the hit (an explosion would show here)
    float lowestY = 1e9f;  ///< lowest point of the collision hull after the hit (the road is at 0)
  };

 protected:
  /// Loads the crash-test scene and takes its three cars over with scripted drivers.
  std::vector<Lane> LoadCrashTest() {
    engine::Random::InitState(1);  // the hinge each part gets is drawn: the same draws whatever ran before
    std::string error;
    EXPECT_TRUE(runtime->LoadSceneNow("CrashTest", &error)) << error;
    Step();
    std::vector<Lane> lanes;
    for (const char* name : {"Wall", "Pole", "Ramp"}) {
      Lane l;
      l.name = name;
      engine::GameObject* go = engine::GameObject::Find(std::string("Cars/Car") + name);
      EXPECT_NE(go, nullptr) << name;
      if (!go) continue;
      l.car = go->GetComponent<kit::CarController>();
      l.x = go->transform().position().x;
      l.driver = go->AddComponent<ScriptedDriver>();
      l.car->SetCarControl(engine::Ref<kit::ICarControl>::FromParts(l.driver, l.driver));
      l.damage = go->GetComponent<kit::VehicleDamageController>();
      for (const auto& r : l.damage->DamageableMeshes) l.rest.push_back(r.Verts);
      lanes.push_back(std::move(l));
    }
    return lanes;
  }

  /// A lane for a car spawned by hand (SpawnCar), its rest shape taken now.
  Lane LaneOf(kit::CarController* car, const std::string& name) {
    Lane l;
    l.name = name;
    l.car = car;
    l.driver = driver;
    l.x = car->transform().position().x;
    l.damage = car->GetComponent<kit::VehicleDamageController>();
    for (const auto& r : l.damage->DamageableMeshes) l.rest.push_back(r.Verts);
    return l;
  }

  /// Puts every car in the middle of its lane `distance` metres before the obstacles at `kmh`, facing
  /// them, holds that speed until it hits,
  /// then lets go; runs `seconds` of game time in all.
  void Crash(std::vector<Lane>& lanes, float kmh, float seconds, float distance = 35.f) {
    Launch(lanes, kmh, distance);
    Drive(lanes, seconds);
  }
  void Launch(std::vector<Lane>& lanes, float kmh, float distance = 35.f) {
    for (Lane& l : lanes) {
      l.car->transform().SetPositionAndRotation({l.x, 0.05f, ObstacleZ - distance}, engine::Quat::identity);
      l.car->RB()->setVelocity({0, 0, kmh / 3.6f});
      l.car->RB()->setAngularVelocity(engine::Vector3(0.f));
      l.target = kmh / 3.6f;
      l.hitTime = -1.f;
      l.maxSpeedAfter = 0.f;
      l.lowestY = 1e9f;
    }
  }
  /// Drives on for `seconds`: each car holds its speed until its first hit, then coasts.
  void Drive(std::vector<Lane>& lanes, float seconds) {
    const int frames = static_cast<int>(seconds * 60.f);
    for (int i = 0; i < frames; ++i) {
      for (Lane& l : lanes) {
        float v = l.car->RB()->velocity().z;
        if (l.hitTime < 0.f && v < 0.6f * l.target) l.hitTime = engine::Time::time();  // stopped by something
        if (l.hitTime < 0.f) {
          l.driver->throttle = std::clamp((l.target - v) * 0.5f + 0.3f, 0.f, 1.f);
          l.hitSpeed = l.car->CurrentSpeed() * 3.6f;
        } else {
          l.driver->throttle = 0.f;
          l.maxSpeedAfter = std::max(l.maxSpeedAfter, l.car->CurrentSpeed() * 3.6f);
          l.lowestY = std::min(l.lowestY, LowestHullPoint(l));
        }
      }
      runtime->Frame(1.f / 60.f);
    }
  }

 public:
  /// Height of the lowest point of the car's collision hull.
  static float LowestHullPoint(const Lane& l) {
    float y = 1e9f;
    for (const auto& r : l.damage->DamageableMeshes)
      if (r.ClampToRestBounds && r.MeshNode)
        for (const engine::Vector3& v : r.Verts) y = std::min(y, r.MeshNode->TransformPoint(v).y);
    return y;
  }

  struct Dent {
    float depth = 0.f;        ///< m: largest displacement of a vertex
    engine::Vector3 at{0.f};  ///< its rest position, in its mesh's frame
    int moved = 0;            ///< vertices moved by more than 5 mm
    engine::Vector3 centre{0.f};  ///< rest positions weighted by how far each moved
  };
  /// How far the mesh on the node named `node` moved from its rest shape.
  static Dent DentOf(const Lane& l, const std::string& node) {
    Dent d;
    for (size_t i = 0; i < l.damage->DamageableMeshes.size(); ++i) {
      const auto& r = l.damage->DamageableMeshes[i];
      if (!r.MeshNode || r.MeshNode->gameObject().name() != node) continue;
      float sum = 0.f;
      for (size_t v = 0; v < r.Verts.size(); ++v) {
        float m = glm::length(r.Verts[v] - l.rest[i][v]);
        d.centre += l.rest[i][v] * m;
        sum += m;
        if (m > 0.005f) ++d.moved;
        if (m > d.depth) {
          d.depth = m;
          d.at = l.rest[i][v];
        }
      }
      if (sum > 0.f) d.centre /= sum;
      break;
    }
    return d;
  }

 protected:
  static std::vector<std::string> Parts(const Lane& l, bool detached) {
    std::vector<std::string> out;
    for (const auto& p : l.damage->DetachableObjects)
      if (p && (detached ? p->IsDetached() : p->IsLoose())) out.push_back(p->objectName());
    return out;
  }
};

}  // namespace car_test
