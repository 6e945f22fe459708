/*
 * Supplies the scene look to the renderer: picks the settings in force, derives the sun direction
 * and registers the fields for loading by name.
 */
#include "engine/render/RenderSettings.h"

#include "engine/assets/Serialize.h"
#include "engine/scene/Find.h"

namespace engine {

// Names by which fog modes are written in data.
template <>
struct EnumNames<FogMode> {
  static constexpr std::pair<FogMode, const char*> values[] = {
      {FogMode::Linear, "Linear"}, {FogMode::Exponential, "Exponential"}, {FogMode::ExponentialSquared, "ExponentialSquared"}};
};

// Normalized again so that rounding in the rotation cannot leave a length other than 1.
Vector3 RenderSettings::sunDirection() const { return Vec3::Normalized(Quat::Euler(sunRotation) * Vec3::forward); }

// Searches on each call. An enabled component in the active scene returns at once; the first
// enabled one elsewhere is only remembered, since a better match may follow. Without a runtime the
// shared defaults are returned.
const RenderSettings& RenderSettings::active() {
  static const RenderSettings defaults;
  Runtime* rt = Runtime::TryCurrent();
  if (!rt) return defaults;
  RenderSettings* any = nullptr;
  Scene* activeScene = &rt->activeScene();
  for (RenderSettings* s : FindObjectsOfType<RenderSettings>()) {
    if (!s->enabled()) continue;
    if (s->gameObject().scene() == activeScene) return *s;
    if (!any) any = s;
  }
  return any ? *any : defaults;
}

// The strings are the keys used in scene data, so renaming one breaks existing files.
void RenderSettings::Reflect(Fields<RenderSettings>& f) {
  f("sunRotation", &RenderSettings::sunRotation)("sunColor", &RenderSettings::sunColor)("sunIntensity", &RenderSettings::sunIntensity)(
      "shadows", &RenderSettings::shadows)("shadowStrength", &RenderSettings::shadowStrength)(
      "ambientSkyColor", &RenderSettings::ambientSkyColor)("ambientGroundColor", &RenderSettings::ambientGroundColor)(
      "ambientIntensity", &RenderSettings::ambientIntensity)("fog", &RenderSettings::fog)("fogMode", &RenderSettings::fogMode)(
      "fogColor", &RenderSettings::fogColor)("fogDensity", &RenderSettings::fogDensity)(
      "fogStartDistance", &RenderSettings::fogStartDistance)("fogEndDistance", &RenderSettings::fogEndDistance)(
      "skyTopColor", &RenderSettings::skyTopColor)("skyHorizonColor", &RenderSettings::skyHorizonColor)(
      "skyGroundColor", &RenderSettings::skyGroundColor)("sunSize", &RenderSettings::sunSize);
}

}  // namespace engine
