/*
 * Measures a part's health against the value recorded at initialisation and reports changes
 * through events. When health runs out, the death event is raised first and DoDeath follows.
 * SetDamage and Kill do nothing once health is at or below zero, whereas Death has no such check.
 */
#include "damage/DamageableObject.h"

#include <algorithm>

#include "engine/assets/Serialize.h"
#include "engine/render/MeshFilter.h"
#include "engine/scene/GameObject.h"

namespace kit {

void DamageableObject::Reflect(engine::Fields<DamageableObject>& f) {
  f("Health", &DamageableObject::Health)("MaxDamage", &DamageableObject::MaxDamage);
}

void DamageableObject::Awake() { InitDamageObject(); }

void DamageableObject::InitDamageObject() {
  // Without this guard, a second call after damage would record the reduced health as the full
  // value.
  if (IsInited) return;
  IsInited = true;
  InitHealth = Health;
  HealthPercent = 1.f;
}

float DamageableObject::GetClampedDamage(float damage) const { return std::clamp(damage, 0.f, MaxDamage); }

// With Health 10, InitHealth 100 and no MaxDamage limit, a hit of 30 leaves -20: HealthPercent
// stops at 0, listeners receive -30, then death follows.
void DamageableObject::SetDamage(float damage) {
  float d = GetClampedDamage(damage);
  if (Health <= 0.f) return;
  Health -= d;
  HealthPercent = InitHealth != 0.f ? std::clamp(Health / InitHealth, 0.f, 1.f) : 0.f;
  OnChangeHealthAction.SafeInvoke(-d);
  if (Health <= 0.f) {
    OnDeathAction.SafeInvoke();
    DoDeath();
  }
}

void DamageableObject::Kill() {
  if (Health <= 0.f) return;
  OnChangeHealthAction.SafeInvoke(-Health);
  Health = 0.f;
  HealthPercent = 0.f;
  OnDeathAction.SafeInvoke();
  DoDeath();
}

void DamageableObject::Death() {
  OnDeathAction.SafeInvoke();
  DoDeath();
}

void DamageableObject::DoDeath() {
  // On an inactive object the wait cannot run; the base death has no other effect.
  if (gameObject().isLive()) StartRoutine(waitfordeath());
}

engine::Routine DamageableObject::waitfordeath() { co_await engine::WaitForSeconds(5.f); }

engine::Vector3 DamageableObject::LocalCenterPoint() {
  // The flag remembers a failed search too, while a filter without a mesh is checked again on each
  // call.
  if (!meshSearched_) {
    meshCache_ = GetComponent<engine::MeshFilter>();
    meshSearched_ = true;
  }
  if (!meshCache_ || !meshCache_->sharedMesh) return engine::Vector3(0.f);
  if (!_LocalCenterPoint) {
    const auto& v = meshCache_->sharedMesh->vertices();
    engine::Vector3 sum(0.f);
    for (const auto& p : v) sum += p;
    _LocalCenterPoint = v.empty() ? engine::Vector3(0.f) : sum / static_cast<float>(v.size());
  }
  return *_LocalCenterPoint;
}

}  // namespace kit
