/*
 * Pairs light types and fields with the text keys that stand for them in data; after renaming a
 * key, data using the old one no longer reaches its member.
 */
#include "engine/render/Light.h"

#include "engine/assets/Serialize.h"

namespace engine {

template <>
struct EnumNames<LightType> {
  static constexpr std::pair<LightType, const char*> values[] = {
      {LightType::Spot, "Spot"}, {LightType::Directional, "Directional"}, {LightType::Point, "Point"}};
};

void Light::Reflect(Fields<Light>& f) {
  f("lightType", &Light::type)("color", &Light::color)("intensity", &Light::intensity)("range", &Light::range)(
      "spotAngle", &Light::spotAngle)("innerSpotAngle", &Light::innerSpotAngle);
}

}  // namespace engine
