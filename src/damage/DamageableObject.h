#pragma once
// A part with health that loses it when its vehicle is hit (a wheel, the engine, a window, a lamp).
// Damage arrives from the vehicle's deformation controller, one value per object per collision.
// Health is not clamped and may go below 0; death is final.

#include <limits>
#include <optional>

#include "engine/assets/FieldsFwd.h"
#include "engine/core/Event.h"
#include "engine/math/Math.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"

namespace engine {
class MeshFilter;
}

namespace kit {

class DamageableObject : public engine::Component {
 public:
  float Health = 100.f;                                       ///< current health; its value at init becomes InitHealth
  float MaxDamage = std::numeric_limits<float>::infinity();  ///< largest damage one SetDamage can take away

  /// Raised with the change of health (a value ≤ 0).
  engine::Event<float> OnChangeHealthAction;
  /// Raised when health reaches 0.
  engine::Event<> OnDeathAction;

  bool IsInited = false;
  float InitHealth = 0.f;
  float HealthPercent = 0.f;  ///< Health / InitHealth limited to [0, 1]

  bool IsDead() const { return Health <= 0.f; }
  /// Mean of the mesh's vertices in this object's frame, computed once and never refreshed; zero
  /// without a mesh.
  engine::Vector3 LocalCenterPoint();

  void Awake() override;
  virtual void InitDamageObject();
  virtual void SetDamage(float damage);
  virtual void DoDeath();

  /// `damage` limited to [0, MaxDamage].
  float GetClampedDamage(float damage) const;
  /// Takes away all remaining health at once.
  void Kill();
  /// Raises OnDeathAction and runs DoDeath without touching health (for authored event bindings).
  void Death();

  static void Reflect(engine::Fields<DamageableObject>& f);

 protected:
  /// The base death routine: waits 5 s of game time and ends.
  engine::Routine waitfordeath();

 private:
  engine::MeshFilter* meshCache_ = nullptr;
  bool meshSearched_ = false;
  std::optional<engine::Vector3> _LocalCenterPoint;
};

}  // namespace kit
