/*
 * Draws what the wheels and collisions of one vehicle leave behind. AwakeVehicleVFX hooks up the
 * vehicle's events and makes the holder for trails; after that Update emits ground particles and
 * drives one trail slot per wheel. UpdateTrail takes a trail from GetTrail when slip begins and
 * hands it to SetTrailAsFree when slip ends, and WaitVisibleTrail returns it to FreeTrails once it
 * has faded. First hits and lasting contacts both end in PlayCollisionParticles and share its time
 * limit.
 */
#include "effects/VehicleVFX.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/Instantiate.h"
#include "engine/assets/Serialize.h"
#include "engine/core/Log.h"
#include "engine/physics/Collision.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "vehicles/VehicleController.h"
#include "vehicles/Wheel.h"

namespace kit {

void VehicleVFX::Reflect(engine::Fields<VehicleVFX>& f) {
  f("MinTimeBetweenCollisions", &VehicleVFX::MinTimeBetweenCollisions)(
      "DefaultCollisionParticles", &VehicleVFX::DefaultCollisionParticles)(
      "CollisionParticlesList", &VehicleVFX::CollisionParticlesList)("TrailRef", &VehicleVFX::TrailRef);
}

void VehicleVFX::Awake() { AwakeVehicleVFX(); }

bool VehicleVFX::AwakeVehicleVFX() {
  // Done before the vehicle check, so the template is hidden even when the component disables
  // itself.
  if (engine::TrailRenderer* t = TrailRef.get()) t->gameObject().SetActive(false);
  vehicle_ = GetComponentInParent<VehicleController>();
  if (!vehicle_) {
    engine::Log::Error("[{0}] VehicleVFX without VehicleController in parent", objectName());
    setEnabled(false);
    return false;
  }
  vehicle_->ResetVehicleAction.Add(*this, [this] { ResetAllTrails(); });
  vehicle_->CollisionAction.Add(*this, [this](VehicleController* v, const engine::Collision& c) { PlayCollisionParticles(v, c); });
  vehicle_->CollisionStayAction.Add(*this, [this](VehicleController* v, const engine::Collision& c) { CollisionStay(v, c); });
  std::string holderName = "Effects for " + vehicle_->objectName();
  engine::Scene* scene = vehicle_->gameObject().scene();
  // The holder is an object apart from the vehicle, so marks moved under it stay on the road as
  // the car drives on.
  engine::GameObject* holder = scene ? engine::GameObject::Create(*scene, holderName) : engine::GameObject::Create(holderName);
  ParentForEffects = &holder->transform();
  ActiveTrails.clear();
  for (const auto& w : vehicle_->Wheels) ActiveTrails.emplace_back(w, engine::Ref<engine::TrailRenderer>());
  return true;
}

engine::TrailRenderer* VehicleVFX::TrailOf(const Wheel* wheel) const {
  for (const auto& [w, t] : ActiveTrails)
    if (w.get() == wheel) return t.get();
  return nullptr;
}

void VehicleVFX::Update() {
  VehicleController* vehicle = vehicle_.get();
  if (!vehicle) return;
  // One random value per frame, shared by all wheels.
  float r = random_.value();
  for (const auto& w : vehicle->Wheels) {
    Wheel* wheel = w.get();
    if (!wheel) continue;
    bool hasSlip = wheel->HasForwardSlip() || wheel->HasSideSlip();
    if (!wheel->IsDead() && vehicle->VehicleIsVisible() && wheel->CurrentGroundConfig()) EmitGroundParticles(*wheel, hasSlip, r);
    // Called for dead and unseen wheels too: passing false is what releases a trail the wheel
    // still holds.
    UpdateTrail(wheel, hasSlip && !wheel->IsDead() && !wheel->StopEmitFX && wheel->IsGrounded());
  }
}

// Needs a non-null ground config, which Update checks. With r 0.5, no temperature factor and a
// speed-dependent ground at speed 15, f is 0.5 × 1 × 0.5 = 0.25: a startLifetime of 4 becomes 1,
// and a startSize of 2 gives 0.5, raised to the minimum of 1.
void VehicleVFX::EmitGroundParticles(Wheel& wheel, bool hasSlip, float r) {
  const GroundConfig& ground = *wheel.CurrentGroundConfig();
  engine::ParticleSystem* ps = (hasSlip ? ground.SlipParticles : ground.IdleParticles).get();
  if (!ps) return;
  float tf = ground.TemperatureDependent ? wheel.WheelTemperature : 1.f;
  float sf = (!hasSlip && ground.SpeedDependent) ? std::clamp(vehicle_->CurrentSpeed() / 30.f, 0.f, 1.f) : 1.f;
  float f = r * tf * sf;
  engine::WheelHit hit = wheel.GetHit();
  engine::Vector3 at = wheel.transform().position();
  engine::ParticleSystem::EmitParams p;
  // Beneath the wheel's centre, but at the height of the contact point.
  p.position = engine::Vector3(at.x, hit.point.y, at.z);
  p.velocity = hit.sidewaysDir * hit.sidewaysSlip - hit.forwardDir * hit.forwardSlip;
  p.startSize = std::max(1.f, f * ps->startSize);
  p.startLifetime = f * ps->startLifetime;
  p.startColor = ps->startColor;
  ps->Emit(p, 1);
}

void VehicleVFX::UpdateTrail(Wheel* wheel, bool hasSlip) {
  if (!wheel) return;
  auto entry = std::find_if(ActiveTrails.begin(), ActiveTrails.end(), [&](const auto& e) { return e.first.get() == wheel; });
  // A wheel that was not in the vehicle's list at wake gets its slot here.
  if (entry == ActiveTrails.end()) {
    ActiveTrails.emplace_back(engine::Ref<Wheel>(wheel), engine::Ref<engine::TrailRenderer>());
    entry = std::prev(ActiveTrails.end());
  }
  engine::TrailRenderer* trail = entry->second.get();
  engine::Transform& node = wheel->transform();
  engine::Vector3 base = wheel->WheelView ? wheel->WheelView->position() : node.position();
  // From the wheel's centre down its own axis: a radius of 0.35 gives an offset of -0.30, which is
  // 0.05 above the lowest point.
  engine::Vector3 p = base + node.up() * (OffsetHitHeightForTrail - wheel->Radius());
  if (hasSlip && !trail) {
    trail = GetTrail(p);
    if (!trail) return;
    trail->transform().SetParent(&node, true);
    entry->second = trail;
  } else if (hasSlip) {
    trail->transform().setPosition(p);
  } else if (trail) {
    SetTrailAsFree(trail);
    // The slot is emptied at once, so the next slip takes another trail while this one fades.
    entry->second = engine::Ref<engine::TrailRenderer>();
  }
}

engine::TrailRenderer* VehicleVFX::GetTrail(const engine::Vector3& startPos) {
  engine::TrailRenderer* trail = nullptr;
  // Takes the trail that has waited longest.
  while (!trail && !FreeTrails.empty()) {
    trail = FreeTrails.front().get();  // a trail destroyed by someone else drops out of the pool
    FreeTrails.pop_front();
  }
  if (!trail) {
    engine::TrailRenderer* templ = TrailRef.get();
    if (!templ) return nullptr;
    trail = engine::Instantiate(*templ, startPos, templ->transform().rotation(), ParentForEffects.get());
    if (!trail) return nullptr;
  }
  trail->transform().setPosition(startPos);
  trail->gameObject().SetActive(true);
  // Cleared after the move, so that no streak joins the trail's old place to startPos.
  trail->Clear();
  return trail;
}

// The caller must empty its own slot as well, or a wheel would go on moving a trail that is fading
// or already in the pool.
void VehicleVFX::SetTrailAsFree(engine::TrailRenderer* trail) {
  if (!trail) return;
  engine::Ref<engine::TrailRenderer> ref(trail);
  if (!StartRoutine(WaitVisibleTrail(ref))) {
    // Not live (the effects object was switched off): nothing can wait, so the mark goes at once.
    trail->transform().SetParent(ParentForEffects.get(), true);
    trail->Clear();
    trail->gameObject().SetActive(false);
    FreeTrails.push_back(ref);
  }
}

engine::Routine VehicleVFX::WaitVisibleTrail(engine::Ref<engine::TrailRenderer> trail) {
  if (!trail) co_return;
  // Detached before the wait, so the mark stays put while the wheel rolls on.
  trail->transform().SetParent(ParentForEffects.get(), true);
  co_await engine::WaitForSeconds(trail->time);
  // The trail may have been destroyed during the wait.
  if (!trail) co_return;
  trail->Clear();
  trail->gameObject().SetActive(false);
  // Queued last, so GetTrail cannot hand out a mark that is still showing.
  FreeTrails.push_back(trail);
}

void VehicleVFX::ResetAllTrails() {
  for (auto& [wheel, trail] : ActiveTrails) {
    if (!trail) continue;
    SetTrailAsFree(trail.get());
    // A wheel that is still slipping then starts a fresh trail at the next Update rather than
    // drawing on from the old one.
    trail = engine::Ref<engine::TrailRenderer>();
  }
}

// Shares LastCollisionTime with first hits, so with the default 0.1 s a lasting contact gives
// about ten bursts a second at most.
void VehicleVFX::CollisionStay(VehicleController* vehicle, const engine::Collision& collision) {
  if (vehicle_ && vehicle_->CurrentSpeed() >= 1.f) PlayCollisionParticles(vehicle, collision);
}

void VehicleVFX::PlayCollisionParticles(VehicleController* vehicle, const engine::Collision& collision) {
  if (!vehicle || !vehicle->VehicleIsVisible()) return;
  float now = engine::Time::time();
  if (now - LastCollisionTime < MinTimeBetweenCollisions) return;
  LastCollisionTime = now;
  if (collision.contacts.empty()) return;
  float speed = glm::length(collision.relativeVelocity);
  engine::Vector3 dir = speed > 0.f ? collision.relativeVelocity / speed : engine::Vector3(0.f);
  // Only the part of the speed along the normal counts, whichever way the normal points: 10 m/s at
  // 60° to it gives 5, so a long graze picks a weaker rule than a head-on hit.
  float strength = speed * std::fabs(glm::dot(dir, collision.contacts.front().normal));
  engine::GameObject* other = collision.gameObject.get();
  engine::ParticleSystem* ps = GetParticlesForCollision(other ? other->layer() : 0, strength);
  if (!ps) return;
  for (const auto& contact : collision.contacts) {
    // One particle system serves all contacts; it is moved to each in turn before emitting.
    ps->transform().setPosition(contact.point);
    ps->Emit(1);
  }
}

// The first matching rule decides. If it has no particles the result is null and nothing is
// emitted; the default is only for hits that match no rule.
engine::ParticleSystem* VehicleVFX::GetParticlesForCollision(int layer, float collisionMagnitude) const {
  for (const auto& rule : CollisionParticlesList)
    if (rule.Matches(layer, collisionMagnitude)) return rule.Particles.get();
  return DefaultCollisionParticles.get();
}

}  // namespace kit
