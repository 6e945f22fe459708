/*
 * Runs one lamp that is also a breakable piece of glass. Every request goes through Switch, which
 * drops repeats and then takes one of two ways: a soft lamp keeps its lit material and fades the
 * emission colour, a hard lamp swaps materials. The light object and animator follow the same
 * state. Death overrides it all and darkens the lamp.
 */
#include "effects/LightObject.h"

#include <limits>

#include "effects/EffectsEnumNames.h"
#include "engine/animation/Animator.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"

namespace kit {

namespace {
engine::Color Lit(float intensity) { return engine::Color(intensity, intensity, intensity, intensity); }
const engine::Color kDark(0.f, 0.f, 0.f, 1.f);
}  // namespace

void LightObject::Reflect(engine::Fields<LightObject>& f) {
  f.Inherit<GlassDO>()("CarLightType", &LightObject::CarLightType)("LightGO", &LightObject::LightGO)(
      "OnLightMaterial", &LightObject::OnLightMaterial)("IsSoftSwitch", &LightObject::IsSoftSwitch)(
      "OnSwitchSpeed", &LightObject::OnSwitchSpeed)("OffSwitchSpeed", &LightObject::OffSwitchSpeed)(
      "Intensity", &LightObject::Intensity)("EnableOnStart", &LightObject::EnableOnStart);
}

LightObject::LightObject() {
  Health = 100.f;
  MaxDamage = std::numeric_limits<float>::infinity();
}

// The base class sets up first; the property and animator ids cached here are what the later
// switching calls use.
void LightObject::InitDamageObject() {
  GlassDO::InitDamageObject();
  LightsAnimator = GetComponent<engine::Animator>();
  EmissionColorPropertyID = engine::Shader::PropertyToID("_EmissionColor");
  AnimatorLightIsOnID = engine::Animator::StringToHash("LightIsOn");
  MaterialBlock = engine::MaterialPropertyBlock();
}

void LightObject::TryInitSoftSwitch() {
  if (!IsSoftSwitch) return;
  // CarLighting may call this before the lamp has initialised itself, and the renderer and
  // material list are needed below.
  if (!IsInited) InitDamageObject();
  engine::Renderer* r = Renderer.get();
  if (!r) return;
  MaterialForSoftSwitch = OnLightMaterial;
  if (OnLightMaterial && GlassMaterialIndex >= 0 && GlassMaterialIndex < static_cast<int>(Materials.size())) {
    // The lit material stays on for good, so on and off differ only in emission. Without one,
    // Switch leaves the emission alone.
    Materials[static_cast<size_t>(GlassMaterialIndex)] = OnLightMaterial;
    r->setMaterials(Materials);
  }
}

void LightObject::Start() {
  // With EnableOnStart false the flag becomes true, so Switch(false) counts as a change and really
  // darkens the lamp.
  lightIsOn_ = !EnableOnStart;  // so that the next call is never skipped
  Switch(EnableOnStart, true);
}

void LightObject::Switch() { Switch(!lightIsOn_, true); }

void LightObject::Switch(bool value, bool forceSwitch) {
  // A dead lamp treats any request as off.
  bool v = value && !IsDead();
  if (v == lightIsOn_) return;
  lightIsOn_ = v;
  if (Renderer) {
    if (IsSoftSwitch) {
      // The old fade must end first, or two routines would write the emission in turn.
      if (fade_) StopRoutine(fade_);
      fade_ = {};
      // A broken lamp goes dark at once: a fade would light the broken lens up again first.
      if (MaterialForSoftSwitch) {
        if (gameObject().isLive()) fade_ = StartRoutine(SoftSwitch(v, forceSwitch || IsDead()));
        else ApplyEmission(v ? Lit(Intensity) : kDark);  // nothing runs on a switched-off object
      }
    } else if (!IsDead()) {
      HardSwitch();
    }
  }
  if (engine::Light* light = LightGO.get()) light->gameObject().SetActive(v);
  if (engine::Animator* animator = LightsAnimator.get(); animator && !IsDead()) animator->SetBool(AnimatorLightIsOnID, v);
}

void LightObject::HardSwitch() {
  engine::Renderer* r = Renderer.get();
  if (!r || GlassMaterialIndex < 0 || GlassMaterialIndex >= static_cast<int>(Materials.size())) return;
  // Reads lightIsOn_, so Switch has to set it before calling.
  std::shared_ptr<engine::Material> m = lightIsOn_ ? OnLightMaterial : DefaultGlassMaterial;
  if (!m) return;  // no lit material authored: the lens stays as it is
  Materials[static_cast<size_t>(GlassMaterialIndex)] = m;
  r->setMaterials(Materials);
}

void LightObject::ApplyEmission(const engine::Color& c) {
  MaterialBlock.SetColor(EmissionColorPropertyID, c);
  if (engine::Renderer* r = Renderer.get()) r->SetPropertyBlock(MaterialBlock);
}

engine::Routine LightObject::SoftSwitch(bool value, bool forceSwitch) {
  const engine::Color target = value ? Lit(Intensity) : kDark;
  const engine::Color start = value ? kDark : Lit(Intensity);
  const float speed = value ? OnSwitchSpeed : OffSwitchSpeed;
  if (!forceSwitch) {
    for (float t = 0.f; t < 1.f;) {
      ApplyEmission(engine::Color::Lerp(start, target, t));
      // Speed is in fades per second: 4 takes about 0.25 seconds. It must be above zero for t to
      // reach 1.
      t += speed * engine::Time::deltaTime();
      co_await engine::NextFrame();
    }
  }
  // The loop ends before drawing t = 1, so the exact end colour is set here; a forced switch comes
  // straight to this line.
  ApplyEmission(target);
  fade_ = {};
}

void LightObject::DoDeath() {
  GlassDO::DoDeath();
  if (engine::Animator* animator = LightsAnimator.get()) animator->SetBool("IsBroken", true);
  if (engine::Light* light = LightGO.get()) light->gameObject().SetActive(false);
  // A soft lamp's glow lives in the property block, which would stay on the broken lens.
  if (IsSoftSwitch && MaterialForSoftSwitch) {
    // A fade still running would paint over the dark colour on its next step.
    if (fade_) StopRoutine(fade_);
    fade_ = {};
    ApplyEmission(kDark);
  }
}

}  // namespace kit
