#pragma once
// Fixtures of the effects tests. FxTest is the car scenario fixture (the game's own assets, a floor, a
// scripted driver) plus culling, a camera looking at the origin and an audio system on the loopback
// device that mixes only when a test asks. FakeCar is a car whose speed and engine state the test sets
// (its fixed step does nothing), for the rules that depend on exact values; its wheels are real wheel
// components that are switched off, so their slip, surface and temperature are the test's too.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderSystem.h"
#include "vehicles/CarScene.h"

namespace fx_test {

constexpr int kRate = 44100;

/// A car whose measurements the test writes; nothing is simulated.
class FakeCar : public kit::CarController {
 public:
  void FixedUpdate() override {}
  void SetSpeed(float metresPerSecond) { currentSpeed_ = metresPerSecond; }
  void SetEngine(float rpm, float turbo, float acceleration) {
    engineRPM_ = rpm;
    currentTurbo_ = turbo;
    currentAcceleration_ = acceleration;
  }
  void SetLoad(float load) { engineLoad_ = load; }
  void SetBoost(bool on) { inBoost_ = on; }
  void SetShifting(float seconds) { ChangeGearTimer = seconds; }
};

/// A mono sine of `hz` at amplitude `amp`, a whole number of cycles long so that it loops cleanly.
inline std::shared_ptr<engine::AudioClip> Sine(float hz, float seconds = 1.f, float amp = 0.5f) {
  auto clip = engine::AudioClip::Create("sine" + std::to_string(static_cast<int>(hz)), static_cast<size_t>(seconds * kRate), 1, kRate);
  for (size_t i = 0; i < clip->samples.size(); ++i)
    clip->samples[i] = amp * static_cast<float>(std::sin(2.0 * M_PI * hz * static_cast<double>(i) / kRate));
  return clip;
}

/// RMS of the left channel of interleaved stereo.
inline double Rms(const std::vector<float>& st) {
  double sum = 0;
  size_t n = 0;
  for (size_t i = 0; i < st.size(); i += 2, ++n) sum += double(st[i]) * st[i];
  return n ? std::sqrt(sum / static_cast<double>(n)) : 0.0;
}

/// Frequency of a steady tone in the left channel, from its rising zero crossings.
inline double Frequency(const std::vector<float>& st) {
  double first = -1, last = -1;
  int crossings = 0;
  for (size_t i = 1; i < st.size() / 2; ++i) {
    float a = st[(i - 1) * 2], b = st[i * 2];
    if (a < 0.f && b >= 0.f) {
      double t = static_cast<double>(i - 1) + a / (a - b);
      if (first < 0) first = t;
      last = t;
      ++crossings;
    }
  }
  return crossings > 1 ? (crossings - 1) * kRate / (last - first) : 0.0;
}

class FxTest : public car_test::CarTest {
 protected:
  void SetUp() override {
    CarTest::SetUp();
    engine::RenderSystem::Install(*runtime);  // culling only: vehicles know whether they are seen
    auto* cam = engine::GameObject::Create("Camera");
    cam->transform().SetPositionAndRotation({0, 4, -14}, engine::Quat::Euler(12, 0, 0));
    cam->AddComponent<engine::Camera>();
    engine::AudioSystem::Settings s;
    s.device = engine::AudioSystem::Device::Loopback;
    s.renderWithFrames = false;
    audio = &engine::AudioSystem::Install(*runtime, s);
    listener = engine::GameObject::Create("Listener")->AddComponent<engine::AudioListener>();
  }

  /// Mixes `seconds` of sound now (interleaved stereo).
  std::vector<float> Render(double seconds) { return audio->RenderSamples(static_cast<int>(std::lround(seconds * kRate))); }

  /// A fake car at the origin with a visible box body and four switched-off wheels on its corners.
  FakeCar* MakeFakeCar() {
    auto* go = engine::GameObject::Create("Fake");
    go->transform().setPosition({0, 0.5f, 0});
    auto* filter = go->AddComponent<engine::MeshFilter>();
    filter->sharedMesh = engine::Primitives::Box(engine::Vector3(1.8f, 1.f, 4.f));
    go->AddComponent<engine::MeshRenderer>();
    auto* car = go->AddComponent<FakeCar>();
    for (int i = 0; i < 4; ++i) {
      auto* w = engine::GameObject::Create("Wheel" + std::to_string(i));
      w->transform().SetParent(&go->transform(), false);
      w->transform().setLocalPosition({i % 2 ? 0.8f : -0.8f, -0.2f, i < 2 ? 1.3f : -1.3f});
      w->AddComponent<engine::WheelCollider>()->radius = 0.3f;
      auto* wheel = w->AddComponent<kit::Wheel>();
      wheel->setEnabled(false);  // the test owns its slip, surface and temperature
      car->Wheels.push_back(wheel);
    }
    return car;
  }

  /// A ground surface with its own tyre clips (sines, so that the mix tells them apart).
  static kit::GroundConfigPtr Ground(const std::string& caption, float idleHz, float slipHz) {
    auto g = std::make_shared<kit::GroundConfig>();
    g->Caption = caption;
    g->IdleAudioClip = Sine(idleHz);
    g->SlipAudioClip = Sine(slipHz);
    return g;
  }

  /// An object on `layer` with a collider, for contacts made up by the test.
  engine::GameObject* Obstacle(const std::string& layer) {
    auto* go = engine::GameObject::Create("Obstacle");
    go->setLayer(engine::LayerMask::NameToLayer(layer));
    go->AddComponent<engine::BoxCollider>();
    return go;
  }

  /// A contact with `other` at `point`, the normal pointing into the car, and a relative velocity.
  static engine::Collision Contact(engine::GameObject* other, engine::Vector3 point, engine::Vector3 normal,
                                   engine::Vector3 relativeVelocity, int points = 1) {
    engine::Collision c;
    for (int i = 0; i < points; ++i) {
      engine::ContactPoint p;
      p.point = point + engine::Vector3(0.1f * static_cast<float>(i), 0.f, 0.f);
      p.normal = normal;
      c.contacts.push_back(p);
    }
    c.relativeVelocity = relativeVelocity;
    c.gameObject = other;
    c.collider = other->GetComponent<engine::Collider>();
    return c;
  }

  engine::AudioSystem* audio = nullptr;
  engine::AudioListener* listener = nullptr;
};

}  // namespace fx_test
