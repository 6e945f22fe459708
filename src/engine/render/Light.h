#pragma once
// A light source. Point and spot lights (headlights, lamps) light what lies within `range`; the
// renderer takes the QualitySettings pixelLightCount lights nearest the camera each frame. A
// directional light, when one is enabled, replaces the scene's sun (RenderSettings) for direction,
// colour and intensity; it shines along its transform's forward axis.

#include "engine/assets/FieldsFwd.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"

namespace engine {

enum class LightType { Spot, Directional, Point };

class Light : public Component {
 public:
  LightType type = LightType::Point;  ///< data field "lightType" ("type" names the component)
  Color color = Color::white();
  float intensity = 1.f;    ///< multiplies colour; 1 is a plain lamp, headlights 2..4
  float range = 10.f;       ///< metres; nothing beyond is lit
  float spotAngle = 30.f;   ///< full cone angle in degrees (spot)
  float innerSpotAngle = 21.f;  ///< full angle of the undimmed core in degrees (spot)

  bool ReceivesFrameCalls() const override { return false; }
  static void Reflect(Fields<Light>& f);
};

}  // namespace engine
