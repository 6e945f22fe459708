#pragma once
// A particle system: particles with their own position, velocity, size, lifetime and colour, moved by
// their velocity and a share of gravity, fading out over their life, drawn as camera-facing
// billboards with `material` (its colour tints, its texture shapes; without a texture each particle
// is a soft round blob; an Additive material glows).
//
// Particles come from the emission rate and bursts while playing, and from Emit() at any time (also
// while stopped: effects emit one particle per wheel per frame with their own values). The live count
// is capped at maxParticles scaled by the quality level's particle budget; particles beyond the cap
// are not emitted. Simulation runs in Update on game time. Visual randomness (spawn direction, size
// jitter) uses the system's own generator, never the game's random source, so effects never change
// a run's gameplay.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/assets/FieldsFwd.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/render/Material.h"
#include "engine/scene/Component.h"

namespace engine {

enum class ParticleSystemSimulationSpace { Local, World };
enum class ParticleSystemShape { Point, Sphere, Cone, Box };
enum class ParticleSystemStopBehavior { StopEmitting, StopEmittingAndClear };

struct ParticleBurst {
  float time = 0.f;  ///< seconds into each cycle
  int count = 10;
  static void Reflect(Fields<ParticleBurst>& f);
};

class ParticleSystem;

/// Another system that emits `count` particles where each particle of this one is born (sparks flying
/// from a flash, chunks from a puff of dust). The sub-system's own settings give their speed, size and
/// life; only the position comes from the parent particle.
struct ParticleSubEmitter {
  Ref<ParticleSystem> system;
  int count = 1;
  static void Reflect(Fields<ParticleSubEmitter>& f);
};

class ParticleSystem : public Component {
 public:
  struct Particle {
    Vector3 position{0.f};  ///< in the simulation space
    Vector3 velocity{0.f};  ///< metres per second, in the simulation space
    float startSize = 1.f;
    float startLifetime = 1.f;
    float age = 0.f;
    Color startColor = Color::white();
    /// Current size and colour (size and alpha change over the life).
    float size() const;
    Color color() const;
    float endSizeMultiplier = 1.f;
    bool fadeOut = true;
  };

  /// Values for Emit(); those left empty come from the system's settings.
  struct EmitParams {
    std::optional<Vector3> position;  ///< simulation space (world for World simulation)
    std::optional<Vector3> velocity;
    std::optional<float> startSize;
    std::optional<float> startLifetime;
    std::optional<Color> startColor;
  };

  // ---- settings (authored) ----
  float duration = 5.f;          ///< seconds per emission cycle
  bool looping = true;
  bool playOnAwake = true;       ///< plays each time the object becomes active and enabled
  float startLifetime = 5.f;     ///< seconds
  float startSpeed = 5.f;        ///< metres per second along the shape's direction
  float startSize = 1.f;         ///< metres (billboard edge)
  Color startColor = Color::white();
  float sizeRandomness = 0.f;    ///< 0..1: sizes vary by up to this share
  float endSizeMultiplier = 1.f; ///< size at the end of life relative to the start
  bool fadeOut = true;           ///< alpha falls to 0 over the life
  float gravityModifier = 0.f;   ///< share of gravity (9.81 m/s² down)
  float drag = 0.f;              ///< 1/s, velocity damping
  ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
  int maxParticles = 1000;
  float emissionRate = 10.f;     ///< particles per second while playing
  std::vector<ParticleBurst> bursts;
  ParticleSystemShape shape = ParticleSystemShape::Cone;
  float shapeAngle = 25.f;       ///< cone half-angle, degrees
  float shapeRadius = 0.1f;      ///< metres (cone base, sphere)
  Vector3 shapeBoxSize{1.f};     ///< metres (box)
  std::shared_ptr<Material> material;
  /// Seconds of motion a billboard is drawn along: > 0 stretches each particle along its velocity across
  /// the screen by speed × this (sparks and embers as streaks); 0 keeps them square.
  float velocityStretch = 0.f;
  /// Share of its size a billboard is drawn above its particle (world up). Puffs born on the ground
  /// take 0.5, so that the road does not cut each one in half (a cloud of them showed as stripes).
  float lift = 0.f;
  std::vector<ParticleSubEmitter> subEmitters;  ///< birth sub-emitters (not followed into their own subs)

  // ---- control ----
  void Play(bool withChildren = true);
  void Stop(bool withChildren = true, ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
  void Pause(bool withChildren = true);
  void Clear(bool withChildren = true);
  /// Emits `count` particles from the shape with the system's settings.
  void Emit(int count);
  void Emit(const EmitParams& params, int count);

  /// Playing, or stopped with particles still alive (as game engines report it).
  bool isPlaying() const { return playing_ && !paused_; }
  bool isEmitting() const { return emitting_ && playing_ && !paused_; }
  bool isStopped() const { return !playing_ && particles_.empty(); }
  bool isPaused() const { return paused_; }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  /// Seconds into the current cycle.
  float time() const { return time_; }
  int effectiveMaxParticles() const;
  const std::vector<Particle>& particles() const { return particles_; }
  /// World position of a particle (applies the transform for Local simulation).
  Vector3 WorldPosition(const Particle& p) const;
  Vector3 WorldVelocity(const Particle& p) const;

  /// Advances the simulation by dt seconds (Update calls it with the frame time).
  void Simulate(float dt);

  void OnEnable() override;
  void Update() override;
  static void Reflect(Fields<ParticleSystem>& f);

 private:
  void SpawnFromShape(Particle& p);
  float Random01();
  std::vector<ParticleSystem*> Family(bool withChildren);

  std::vector<Particle> particles_;
  bool playing_ = false;
  bool emitting_ = false;
  bool paused_ = false;
  float time_ = 0.f;
  float emitAccumulator_ = 0.f;
  uint64_t rng_ = 0;
  bool emittingSubs_ = false;
};

}  // namespace engine
