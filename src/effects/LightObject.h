#pragma once
// A car lamp: breakable glass that can also be switched on and off, either by swapping its lens to a
// lit material (hard switch) or by fading an emission colour through a property block (soft switch),
// optionally with a real light source shown while lit and an animator told "LightIsOn" and "IsBroken".
// A broken lamp only ever goes dark.
//
// A soft lamp is prepared by its CarLighting (TryInitSoftSwitch): from then on its lens keeps the lit
// material for good and only the emission colour moves, from black to white × Intensity at
// OnSwitchSpeed per second and back at OffSwitchSpeed. A fade always restarts from the full start
// colour; it is never resumed half-way.

#include <memory>

#include "damage/GlassDO.h"
#include "effects/CarLightType.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialPropertyBlock.h"

namespace engine {
class Animator;
}

namespace kit {

class LightObject : public GlassDO {
 public:
  LightObject();

  // ---- authored ----
  kit::CarLightType CarLightType = kit::CarLightType::Main;
  engine::Ref<engine::Light> LightGO;  ///< optional: its object is shown while the lamp is lit
  std::shared_ptr<engine::Material> OnLightMaterial;  ///< the lit lens
  bool IsSoftSwitch = false;   ///< fade an emission colour instead of swapping materials
  float OnSwitchSpeed = 10.f;  ///< 1/s: fade-in speed
  float OffSwitchSpeed = 2.f;  ///< 1/s: fade-out speed
  float Intensity = 2.f;       ///< lit emission = white × Intensity (all four channels)
  bool EnableOnStart = false;

  // ---- run time ----
  engine::MaterialPropertyBlock MaterialBlock;  ///< carries the emission colour
  std::shared_ptr<engine::Material> MaterialForSoftSwitch;  ///< set when the soft switch is prepared
  engine::Ref<engine::Animator> LightsAnimator;             ///< optional, found at initialisation
  int EmissionColorPropertyID = 0;
  int AnimatorLightIsOnID = 0;

  bool LightIsOn() const { return lightIsOn_; }
  /// A fade is running.
  bool IsFading() const { return static_cast<bool>(fade_) && fade_.running(); }

  void InitDamageObject() override;
  /// Prepares a soft lamp (lit material in place, emission by property block); nothing for a hard one.
  void TryInitSoftSwitch();
  /// An instant toggle.
  void Switch();
  void Switch(bool value, bool forceSwitch);
  /// Frame-stepped fade of the emission colour (instant with forceSwitch).
  engine::Routine SoftSwitch(bool value, bool forceSwitch);
  /// Swaps the lens between the lit material and the intact glass.
  void HardSwitch();
  void DoDeath() override;

  void Start() override;

  static void Reflect(engine::Fields<LightObject>& f);

 private:
  void ApplyEmission(const engine::Color& c);

  bool lightIsOn_ = false;
  engine::RoutineHandle fade_;
};

}  // namespace kit
