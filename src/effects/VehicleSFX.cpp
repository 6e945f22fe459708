/*
 * Turns wheel contact and collisions into sound. StartVehicleSFX has to find the vehicle first,
 * since both the collision callbacks and Update work from it. Each frame UpdateWheels gathers slip
 * per ground and fades the tyre sources, then UpdateFriction lets the scrapes die away. Collisions
 * arrive through the callbacks, which play a one-shot or renew a scrape's LastFrictionTime, the
 * value UpdateFriction turns into volume.
 */
#include "effects/VehicleSFX.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/Serialize.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "vehicles/VehicleController.h"
#include "vehicles/Wheel.h"

namespace kit {

using engine::Mathf::Lerp;

// Only the authored fields are bound; the sound records are left out because they are built while
// running.
void VehicleSFX::Reflect(engine::Fields<VehicleSFX>& f) {
  f("WheelsEffectSourceRef", &VehicleSFX::WheelsEffectSourceRef)("MinTimeBetweenCollisions", &VehicleSFX::MinTimeBetweenCollisions)(
      "DefaultMagnitudeDivider", &VehicleSFX::DefaultMagnitudeDivider)("DefaultCollisionClip", &VehicleSFX::DefaultCollisionClip)(
      "CollisionEvents", &VehicleSFX::CollisionEvents)("FrictionEffectSourceRef", &VehicleSFX::FrictionEffectSourceRef)(
      "PlayFrictionTime", &VehicleSFX::PlayFrictionTime)("DefaultFrictionClip", &VehicleSFX::DefaultFrictionClip)(
      "FrictionEvents", &VehicleSFX::FrictionEvents);
}

void VehicleSFX::Start() { StartVehicleSFX(); }

// Leaves before adding the callbacks when no vehicle is found, so a disabled component hears no
// collisions.
bool VehicleSFX::StartVehicleSFX() {
  vehicle_ = GetComponentInParent<VehicleController>();
  if (!vehicle_) {
    engine::Log::Error("[{0}] VehicleSFX without VehicleController in parent", objectName());
    setEnabled(false);
    return false;
  }
  vehicle_->CollisionAction.Add(*this, [this](VehicleController* v, const engine::Collision& c) { PlayCollisionSound(v, c); });
  vehicle_->CollisionStayAction.Add(*this,
                                    [this](VehicleController* v, const engine::Collision& c) { PlayCollisionStayAction(v, c); });
  if (engine::AudioSource* s = WheelsEffectSourceRef.get()) s->volume = 0.f;
  // The scrape template is itself the record for its own clip, so a scrape that picks that clip
  // plays on it without a copy. The tyre template gets no record: UpdateWheels makes a copy even
  // for the first ground.
  if (engine::AudioSource* s = FrictionEffectSourceRef.get()) {
    s->volume = 0.f;
    FrictionSoundData data;
    data.Source = s;
    data.LastFrictionTime = engine::Time::time();
    FrictionSounds.emplace_back(s->clip(), data);
    s->Stop();
  }
  return true;
}

// A CurrentSpeed of 15 gives 0.5, and 45 is cut from 1.5 to 1; without a vehicle the factor is 0.
float VehicleSFX::SpeedFactor() const {
  return vehicle_ ? std::clamp(vehicle_->CurrentSpeed() / 30.f, 0.f, 1.f) : 0.f;
}

engine::AudioSource* VehicleSFX::NewSourceLike(engine::AudioSource* templ) {
  if (!templ) return nullptr;
  auto* s = templ->gameObject().AddComponent<engine::AudioSource>();
  s->playOnAwake = templ->playOnAwake;
  s->spatialBlend = templ->spatialBlend;
  // Beyond those two the template also decides how far the sound carries and whether it loops: a
  // tyre or scrape source with default settings would be heard at full level from anywhere.
  s->loop = templ->loop;
  s->minDistance = templ->minDistance;
  s->maxDistance = templ->maxDistance;
  s->rolloffMode = templ->rolloffMode;
  s->dopplerLevel = templ->dopplerLevel;
  // Silent at first; UpdateWheels or UpdateFriction raises the volume later.
  s->volume = 0.f;
  return s;
}

void VehicleSFX::Update() {
  if (!vehicle_) return;
  float speedFactor = SpeedFactor();
  UpdateWheels(speedFactor);
  UpdateFriction(speedFactor);
}

// Works in two passes: the first sums up the wheels per ground, the second drives one source per
// ground from that sum. Two wheels on the same ground with slips 0.2 and 0.6 share one source,
// driven at 0.6.
void VehicleSFX::UpdateWheels(float speedFactor) {
  for (const auto& w : vehicle_->Wheels) {
    Wheel* wheel = w.get();
    if (!wheel || wheel->IsDead()) continue;
    const GroundConfigPtr& ground = wheel->CurrentGroundConfig();
    // Grounds are compared by pointer. A null ground is a key of its own, and having no clip it is
    // held at a goal of 0.
    auto it = std::find_if(WheelSounds.begin(), WheelSounds.end(), [&](const auto& e) { return e.first == ground; });
    if (it == WheelSounds.end()) {
      engine::AudioSource* s = NewSourceLike(WheelsEffectSourceRef.get());
      if (!s) continue;  // no template: this vehicle has no tyre sounds
      s->setClip(ground ? ground->IdleAudioClip : nullptr);
      s->Stop();
      WheelSoundData data;
      data.Source = s;
      WheelSounds.emplace_back(ground, data);
      // emplace_back may move the vector's storage, so the iterator has to be taken again.
      it = std::prev(WheelSounds.end());
    }
    it->second.WheelsCount += 1;
    it->second.Slip = std::max(it->second.Slip, wheel->SlipNormalized);
  }

  float dt = engine::Time::deltaTime();
  for (auto& [ground, data] : WheelSounds) {
    engine::AudioSource* s = data.Source.get();
    if (!s) continue;
    std::shared_ptr<engine::AudioClip> clip;
    float target;
    // Slip 0.6 plays the slip clip with target 0.6; slip 0.3 plays the idle clip, as loud as the
    // speed factor.
    if (data.Slip >= 0.4f) {
      clip = ground ? ground->SlipAudioClip : nullptr;
      target = std::clamp(data.Slip, 0.f, 1.f);
    } else {
      clip = ground ? ground->IdleAudioClip : nullptr;
      target = speedFactor;
    }
    // Without a clip the old one stays in the source, so the sound fades out instead of breaking
    // off.
    if (clip && s->clip() != clip) s->setClip(clip);
    float goal = (speedFactor == 0.f || data.WheelsCount == 0 || !clip) ? 0.f : target;
    // Closes a share of the gap each frame: at dt 0.02 a fifth, so from 0 towards 1 the volume
    // goes 0.2, 0.36, 0.488.
    s->volume = Lerp(s->volume, goal, dt * 10.f);
    s->pitch = Lerp(0.7f, 1.2f, s->volume);
    // Cleared for the next frame's first pass; otherwise the largest slip could never fall and a
    // ground left behind would still count wheels.
    data.Slip = 0.f;
    data.WheelsCount = 0;
    bool silent = engine::Mathf::Approximately(s->volume, 0.f);
    if (silent && s->isPlaying()) s->Stop();
    else if (!silent && !s->isPlaying() && s->isActiveAndEnabled()) s->Play();
  }
}

void VehicleSFX::UpdateFriction(float speedFactor) {
  float now = engine::Time::time();
  for (auto& [clip, data] : FrictionSounds) {
    engine::AudioSource* s = data.Source.get();
    if (!s || !s->isPlaying()) continue;
    float elapsed = std::max(0.f, now - data.LastFrictionTime);
    if (elapsed > PlayFrictionTime) {
      s->pitch = 0.f;
      s->volume = 0.f;
      s->Stop();
    } else {
      s->pitch = Lerp(0.4f, 1.2f, speedFactor);
      // Fades in a straight line since the last contact: at speed factor 0.5, 0.25 s into a
      // PlayFrictionTime of 0.5 s, the volume is 0.5 × 0.5 = 0.25.
      s->volume = speedFactor * (1.f - elapsed / PlayFrictionTime);
    }
  }
}

void VehicleSFX::PlayCollisionStayAction(VehicleController*, const engine::Collision& collision) {
  PlayFrictionSound(collision, glm::length(collision.relativeVelocity));
}

void VehicleSFX::PlayFrictionSound(const engine::Collision& collision, float magnitude) {
  if (!vehicle_ || vehicle_->CurrentSpeed() < 1.f) return;
  engine::Collider* other = collision.collider.get();
  int layer = other ? other->gameObject().layer() : 0;
  std::shared_ptr<engine::AudioClip> clip = GetClipForFriction(layer, magnitude);
  CurrentFrictionClip = clip;
  auto it = std::find_if(FrictionSounds.begin(), FrictionSounds.end(), [&](const auto& e) { return e.first == clip; });
  if (it == FrictionSounds.end()) {
    engine::AudioSource* s = NewSourceLike(FrictionEffectSourceRef.get());
    if (!s) return;  // no scrape template on this vehicle
    s->setClip(clip);
    FrictionSoundData data;
    data.Source = s;
    FrictionSounds.emplace_back(clip, data);
    it = std::prev(FrictionSounds.end());
  }
  engine::AudioSource* s = it->second.Source.get();
  if (s && !s->isPlaying() && s->isActiveAndEnabled()) s->Play();
  // Each contact restarts the fade, so a steady scrape holds its level.
  it->second.LastFrictionTime = engine::Time::time();
}

void VehicleSFX::PlayCollisionSound(VehicleController* vehicle, const engine::Collision& collision) {
  if (!vehicle || !vehicle->VehicleIsVisible()) return;
  engine::GameObject* otherObject = collision.gameObject.get();
  int layer = otherObject ? otherObject->layer() : 0;
  float now = engine::Time::time();
  if (now - LastCollisionTime < MinTimeBetweenCollisions) return;
  // Stamped before the checks below, so a hit without contacts or one passed on as a scrape also
  // uses up the interval.
  LastCollisionTime = now;
  if (collision.contacts.empty()) return;  // nothing to place the sound at
  const engine::ContactPoint& first = collision.contacts.front();
  float magnitude = glm::length(collision.relativeVelocity);
  engine::Vector3 dir = magnitude > 0.f ? collision.relativeVelocity / magnitude : engine::Vector3(0.f);
  // A dot below 0.2 means the motion is more than about 78° away from the normal: a graze, not an
  // impact. Zero relative velocity gives 0 and also lands here.
  if (glm::dot(dir, first.normal) < 0.2f) {
    PlayFrictionSound(collision, magnitude);
    return;
  }
  float divider = DefaultMagnitudeDivider;
  std::shared_ptr<engine::AudioClip> clip = GetClipForCollision(layer, magnitude, divider);
  // The divider is capped at 40: a rule bound of 60 makes magnitude 30 play at 30 / 40 = 0.75. A
  // divider of 0 gives full volume.
  float limited = std::clamp(divider, 0.f, 40.f);
  float volume = limited > 0.f ? std::clamp(magnitude / limited, 0.f, 1.f) : 1.f;
  if (clip) engine::AudioSource::PlayClipAtPoint(clip, first.point, volume);
}

// The first matching rule wins, even if its clip is null; the hit is then silent and the default
// clip is not tried.
std::shared_ptr<engine::AudioClip> VehicleSFX::GetClipForCollision(int layer, float collisionMagnitude,
                                                                   float& magnitudeDivider) const {
  for (const auto& rule : CollisionEvents) {
    if (!rule.Matches(layer, collisionMagnitude)) continue;
    magnitudeDivider = std::isfinite(rule.MaxMagnitudeCollision) ? rule.MaxMagnitudeCollision : DefaultMagnitudeDivider;
    return rule.AudioClip;
  }
  magnitudeDivider = DefaultMagnitudeDivider;
  return DefaultCollisionClip;
}

std::shared_ptr<engine::AudioClip> VehicleSFX::GetClipForFriction(int layer, float collisionMagnitude) const {
  for (const auto& rule : FrictionEvents)
    if (rule.Matches(layer, collisionMagnitude)) return rule.AudioClip;
  return DefaultFrictionClip;
}

// The sources sit on the templates' objects, which need not go away with this component, so they
// are stopped here.
void VehicleSFX::OnDestroy() {
  for (auto& [ground, data] : WheelSounds)
    if (engine::AudioSource* s = data.Source.get()) s->Stop();
  for (auto& [clip, data] : FrictionSounds)
    if (engine::AudioSource* s = data.Source.get()) s->Stop();
}

}  // namespace kit
