/*
 * Spawns, moves and retires particles on the CPU. Play and Stop only set state; Simulate does the
 * work, ageing and moving the live particles, removing the expired ones, then turning elapsed time
 * into a count for Emit. Emit takes a place and direction from SpawnFromShape, lays the caller's
 * values over them and may trigger sub-emitters. Ageing does not depend on playing_, so particles
 * emitted by hand into a stopped system still move and die. Positions and velocities stay in the
 * simulation space, and WorldPosition and WorldVelocity convert them for readers.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/Serialize.h"
#include "engine/render/QualitySettings.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"

namespace engine {

// An explicit specialisation has to be declared before any code that would instantiate the primary
// template, so these two stand ahead of the Reflect functions.
template <>
struct EnumNames<ParticleSystemSimulationSpace> {
  static constexpr std::pair<ParticleSystemSimulationSpace, const char*> values[] = {
      {ParticleSystemSimulationSpace::Local, "Local"}, {ParticleSystemSimulationSpace::World, "World"}};
};
template <>
struct EnumNames<ParticleSystemShape> {
  static constexpr std::pair<ParticleSystemShape, const char*> values[] = {{ParticleSystemShape::Point, "Point"},
                                                                           {ParticleSystemShape::Sphere, "Sphere"},
                                                                           {ParticleSystemShape::Cone, "Cone"},
                                                                           {ParticleSystemShape::Box, "Box"}};
};

namespace {
constexpr float kGravity = 9.81f;
uint64_t g_seedCounter = 0x9E3779B97F4A7C15ull;
}  // namespace

// Goes linearly from startSize to startSize × endSizeMultiplier: with size 2 and multiplier 3, a
// particle at half its life measures 4. A particle without a lifetime counts as being at its end.
float ParticleSystem::Particle::size() const {
  float t = startLifetime > 0.f ? Mathf::Clamp01(age / startLifetime) : 1.f;
  return startSize * Mathf::LerpUnclamped(1.f, endSizeMultiplier, t);
}

// The fade scales the start colour's own alpha: the factor is 0 at birth, 0.5 at 5 % of the life,
// 1 at 10 % and 0.5 again at 55 %.
Color ParticleSystem::Particle::color() const {
  Color c = startColor;
  if (fadeOut) {
    float t = startLifetime > 0.f ? Mathf::Clamp01(age / startLifetime) : 1.f;
    // Quick fade-in over the first 10 % of the life, linear fade-out after it.
    float a = t < 0.1f ? t / 0.1f : 1.f - (t - 0.1f) / 0.9f;
    c.a *= Mathf::Clamp01(a);
  }
  return c;
}

void ParticleBurst::Reflect(Fields<ParticleBurst>& f) { f("time", &ParticleBurst::time)("count", &ParticleBurst::count); }

void ParticleSubEmitter::Reflect(Fields<ParticleSubEmitter>& f) {
  f("system", &ParticleSubEmitter::system)("count", &ParticleSubEmitter::count);
}

float ParticleSystem::Random01() {
  // Zero means "not seeded yet". It also must never become the state, because xorshift would stay
  // at zero for good, hence the `| 1u`. Advancing the shared counter gives the next system a
  // different start.
  if (rng_ == 0) {
    g_seedCounter += 0x9E3779B97F4A7C15ull;
    rng_ = g_seedCounter | 1u;
  }
  // xorshift64*: cheap and good enough for spawn jitter.
  rng_ ^= rng_ >> 12;
  rng_ ^= rng_ << 25;
  rng_ ^= rng_ >> 27;
  // Keeps the top 24 bits of the product, which a float holds exactly, so the result is at least 0
  // and always below 1.
  return static_cast<float>((rng_ * 2685821657736338717ull) >> 40) / static_cast<float>(1ull << 24);
}

int ParticleSystem::effectiveMaxParticles() const { return QualitySettings::ScaledMaxParticles(maxParticles); }

std::vector<ParticleSystem*> ParticleSystem::Family(bool withChildren) {
  if (!withChildren) return {this};
  return GetComponentsInChildren<ParticleSystem>(true);
}

void ParticleSystem::Play(bool withChildren) {
  for (ParticleSystem* ps : Family(withChildren)) {
    // Only a system that is not already emitting starts its cycle again; for one that is merely
    // paused, Play resumes at the same time.
    if (!ps->playing_ || !ps->emitting_) {
      ps->time_ = 0.f;
      ps->emitAccumulator_ = 0.f;
    }
    ps->playing_ = true;
    ps->emitting_ = true;
    ps->paused_ = false;
  }
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
  for (ParticleSystem* ps : Family(withChildren)) {
    ps->emitting_ = false;
    // Unpausing lets the remaining particles age out, since Simulate does nothing while paused.
    ps->paused_ = false;
    if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) {
      ps->particles_.clear();
      ps->playing_ = false;
    }
    // With particles still alive, playing_ stays set and Simulate clears it once the last one is
    // gone.
    if (ps->particles_.empty()) ps->playing_ = false;
  }
}

void ParticleSystem::Pause(bool withChildren) {
  for (ParticleSystem* ps : Family(withChildren)) ps->paused_ = true;
}

void ParticleSystem::Clear(bool withChildren) {
  for (ParticleSystem* ps : Family(withChildren)) ps->particles_.clear();
}

// Picks a start in the object's local axes, with +Z as the direction for every shape but the
// sphere and cone, which spread it.
void ParticleSystem::SpawnFromShape(Particle& p) {
  Vector3 pos(0.f), dir(0.f, 0.f, 1.f);
  switch (shape) {
    case ParticleSystemShape::Point: break;
    case ParticleSystemShape::Sphere: {
      Vector3 d(Random01() * 2.f - 1.f, Random01() * 2.f - 1.f, Random01() * 2.f - 1.f);
      dir = Vec3::Normalized(d);
      if (dir == Vector3(0.f)) dir = Vec3::up;
      // The cube root fills the ball evenly; a plain random factor would crowd particles at the
      // centre.
      pos = dir * shapeRadius * std::cbrt(Random01());
      break;
    }
    case ParticleSystemShape::Cone: {
      // The square root spreads points evenly over the disc, for the same reason as the cube root
      // above.
      float a = Random01() * Mathf::PI * 2.f, r = std::sqrt(Random01());
      float spread = std::tan(Mathf::Clamp(shapeAngle, 0.f, 89.f) * Mathf::Deg2Rad);
      Vector2 disc(std::cos(a) * r, std::sin(a) * r);
      pos = Vector3(disc.x, disc.y, 0.f) * shapeRadius;
      // The tilt grows with the distance from the axis: the centre goes straight ahead and the rim
      // leaves at the full shapeAngle. The disc is used before scaling, so a zero shapeRadius
      // still gives a cone of directions.
      dir = Vec3::Normalized(Vector3(disc.x * spread, disc.y * spread, 1.f));
      break;
    }
    case ParticleSystemShape::Box:
      pos = Vector3(Random01() - 0.5f, Random01() - 0.5f, Random01() - 0.5f) * shapeBoxSize;
      break;
  }
  // World particles take the transform once, at birth, and do not follow the object afterwards;
  // Local ones stay in its axes.
  if (simulationSpace == ParticleSystemSimulationSpace::World) {
    pos = transform().TransformPoint(pos);
    dir = transform().TransformDirection(dir);
  }
  p.position = pos;
  p.velocity = dir * startSpeed;
}

void ParticleSystem::Emit(int count) { Emit(EmitParams{}, count); }

void ParticleSystem::Emit(const EmitParams& params, int count) {
  int cap = effectiveMaxParticles();
  // The cap is checked again for each particle, so a large request fills the remaining room and
  // drops the rest.
  for (int i = 0; i < count && static_cast<int>(particles_.size()) < cap; ++i) {
    Particle p;
    SpawnFromShape(p);
    if (params.position) p.position = *params.position;
    if (params.velocity) p.velocity = *params.velocity;
    // With sizeRandomness 0.5 and startSize 2, sizes fall between 1 and 3. A size given in params
    // is used without jitter.
    float jitter = 1.f + sizeRandomness * (Random01() * 2.f - 1.f);
    p.startSize = params.startSize ? *params.startSize : startSize * jitter;
    p.startLifetime = params.startLifetime ? *params.startLifetime : startLifetime;
    p.startColor = params.startColor ? *params.startColor : startColor;
    p.endSizeMultiplier = endSizeMultiplier;
    p.fadeOut = fadeOut;
    if (p.startLifetime <= 0.f) continue;  // a particle without a life is never seen
    particles_.push_back(p);
    // Sub-emitters fire once per level: a system met again below (itself, or a cycle) emits nothing.
    if (subEmitters.empty() || emittingSubs_) continue;
    emittingSubs_ = true;
    Vector3 at = WorldPosition(p);
    for (const auto& sub : subEmitters) {
      ParticleSystem* ps = sub.system.get();
      if (!ps || ps->emittingSubs_) continue;
      EmitParams sp;
      // Emit expects a position in the receiving system's own space, so the world point is
      // converted for a Local one.
      sp.position = ps->simulationSpace == ParticleSystemSimulationSpace::World ? at : ps->transform().InverseTransformPoint(at);
      // Marking the receiver as busy makes its own Emit skip its sub-emitters, which keeps the
      // chain one level deep.
      ps->emittingSubs_ = true;
      ps->Emit(sp, sub.count);
      ps->emittingSubs_ = false;
    }
    emittingSubs_ = false;
  }
}

Vector3 ParticleSystem::WorldPosition(const Particle& p) const {
  return simulationSpace == ParticleSystemSimulationSpace::World ? p.position : transform().TransformPoint(p.position);
}

Vector3 ParticleSystem::WorldVelocity(const Particle& p) const {
  return simulationSpace == ParticleSystemSimulationSpace::World ? p.velocity : transform().TransformVector(p.velocity);
}

void ParticleSystem::OnEnable() {
  // Starts this system alone, without its children.
  if (playOnAwake) Play(false);
}

void ParticleSystem::Update() { Simulate(Time::deltaTime()); }

void ParticleSystem::Simulate(float dt) {
  if (paused_ || dt <= 0.f) return;
  // Age and move.
  Vector3 g = Vec3::down * (kGravity * gravityModifier);
  // Turned into local axes so that particles of a rotated object still fall towards the world's
  // down.
  if (simulationSpace == ParticleSystemSimulationSpace::Local) g = transform().InverseTransformDirection(g);
  // Exponential damping composes over time: two steps of half the length slow a particle as much
  // as one full step.
  float damp = drag > 0.f ? std::exp(-drag * dt) : 1.f;
  for (auto& p : particles_) {
    p.age += dt;
    p.velocity = (p.velocity + g * dt) * damp;
    p.position += p.velocity * dt;
  }
  // Runs before emission, so expired particles free room under the cap, and new ones begin at age
  // 0 without being moved in this step.
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.age >= p.startLifetime; }),
                   particles_.end());
  // Emission.
  if (playing_ && emitting_) {
    float before = time_;
    time_ += dt;
    emitAccumulator_ += emissionRate * dt;
    // The fraction is carried over, so low rates work at any frame rate: at 10 per second and 0.25
    // s steps, 2.5 emits 2 and keeps 0.5, and the next step emits 3.
    int n = static_cast<int>(emitAccumulator_);
    emitAccumulator_ -= static_cast<float>(n);
    // The window includes its start and excludes its end, so a burst on the border of two steps
    // fires in the later one only.
    for (const auto& b : bursts)
      if (b.time >= before && b.time < time_) n += b.count;
    if (n > 0) Emit(n);
    if (time_ >= duration) {
      if (looping && duration > 0.f) {
        // Keeps the overshoot: in a 5 s cycle, a step from 4.75 to 5.25 goes on at 0.25, and
        // bursts timed before 0.25 fire now because the next window starts there.
        time_ = std::fmod(time_, duration);
        for (const auto& b : bursts)
          if (b.time < time_) Emit(b.count);  // bursts early in the next cycle
      } else {
        emitting_ = false;
      }
    }
  }
  if (!emitting_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::Reflect(Fields<ParticleSystem>& f) {
  f("duration", &ParticleSystem::duration)("looping", &ParticleSystem::looping)("playOnAwake", &ParticleSystem::playOnAwake)(
      "startLifetime", &ParticleSystem::startLifetime)("startSpeed", &ParticleSystem::startSpeed)(
      "startSize", &ParticleSystem::startSize)("startColor", &ParticleSystem::startColor)(
      "sizeRandomness", &ParticleSystem::sizeRandomness)("endSizeMultiplier", &ParticleSystem::endSizeMultiplier)(
      "fadeOut", &ParticleSystem::fadeOut)("gravityModifier", &ParticleSystem::gravityModifier)("drag", &ParticleSystem::drag)(
      "simulationSpace", &ParticleSystem::simulationSpace)("maxParticles", &ParticleSystem::maxParticles)(
      "emissionRate", &ParticleSystem::emissionRate)("bursts", &ParticleSystem::bursts)("shape", &ParticleSystem::shape)(
      "shapeAngle", &ParticleSystem::shapeAngle)("shapeRadius", &ParticleSystem::shapeRadius)(
      "shapeBoxSize", &ParticleSystem::shapeBoxSize)("material", &ParticleSystem::material)(
      "velocityStretch", &ParticleSystem::velocityStretch)("lift", &ParticleSystem::lift)("subEmitters", &ParticleSystem::subEmitters);
}

}  // namespace engine
