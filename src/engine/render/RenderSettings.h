#pragma once
// The look of a scene: sun, ambient light, fog and sky. One per scene (the first live one in the
// active scene wins, then any loaded scene; without one the defaults below apply). Authoring a
// night variant is a second scene file (or a template) with other values.

#include "engine/assets/FieldsFwd.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"

namespace engine {

enum class FogMode { Linear, Exponential, ExponentialSquared };

class RenderSettings : public Component {
 public:
  // Sun: a directional light shining along the forward axis of this rotation (Euler degrees).
  Vector3 sunRotation{50.f, -30.f, 0.f};
  Color sunColor{1.f, 0.96f, 0.88f, 1.f};
  float sunIntensity = 1.f;
  bool shadows = true;
  float shadowStrength = 0.8f;  ///< 0 no darkening .. 1 shadowed areas get ambient light only

  // Ambient: a hemisphere blended from ground (facing down) to sky (facing up).
  Color ambientSkyColor{0.52f, 0.60f, 0.72f, 1.f};
  Color ambientGroundColor{0.30f, 0.28f, 0.25f, 1.f};
  float ambientIntensity = 1.f;

  bool fog = true;
  FogMode fogMode = FogMode::Linear;
  Color fogColor{0.72f, 0.80f, 0.88f, 1.f};
  float fogDensity = 0.01f;        ///< per metre (exponential modes)
  float fogStartDistance = 60.f;   ///< metres (linear)
  float fogEndDistance = 400.f;    ///< metres (linear)

  // Sky gradient, drawn by cameras that clear to the skybox.
  Color skyTopColor{0.25f, 0.45f, 0.80f, 1.f};
  Color skyHorizonColor{0.72f, 0.80f, 0.88f, 1.f};
  Color skyGroundColor{0.35f, 0.33f, 0.30f, 1.f};
  float sunSize = 0.03f;  ///< apparent radius of the sun disc in radians; 0 hides it

  /// Direction the sunlight travels (unit vector).
  Vector3 sunDirection() const;

  /// The settings in force: see the header comment. Never null (a default instance without an object).
  static const RenderSettings& active();

  bool ReceivesFrameCalls() const override { return false; }
  static void Reflect(Fields<RenderSettings>& f);
};

}  // namespace engine
