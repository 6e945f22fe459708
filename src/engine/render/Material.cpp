/*
 * Gives access to a material's surface values by property name or identifier, and lists its fields
 * for data. The name overloads turn the name into an identifier through Shader and compare it with
 * the known ones, so both routes reach the same public members.
 */
#include "engine/render/Material.h"

#include "engine/assets/Serialize.h"
#include "engine/render/Shader.h"

namespace engine {

template <>
struct EnumNames<RenderMode> {
  static constexpr std::pair<RenderMode, const char*> values[] = {
      {RenderMode::Opaque, "Opaque"}, {RenderMode::Transparent, "Transparent"}, {RenderMode::Additive, "Additive"}};
};

void Material::SetColor(int id, const Color& c) {
  if (id == Shader::ColorID()) color = c;
  else if (id == Shader::EmissionColorID()) emissionColor = c;
}
void Material::SetColor(std::string_view n, const Color& c) { SetColor(Shader::PropertyToID(n), c); }
Color Material::GetColor(int id) const {
  if (id == Shader::ColorID()) return color;
  if (id == Shader::EmissionColorID()) return emissionColor;
  return Color::black();
}
Color Material::GetColor(std::string_view n) const { return GetColor(Shader::PropertyToID(n)); }
void Material::SetFloat(int id, float v) {
  // Limits the value to 0..1, so 1.5 is stored as 1. Writing the member directly skips this.
  if (id == Shader::MetallicID()) metallic = Mathf::Clamp01(v);
  else if (id == Shader::GlossinessID()) smoothness = Mathf::Clamp01(v);
}
void Material::SetFloat(std::string_view n, float v) { SetFloat(Shader::PropertyToID(n), v); }
float Material::GetFloat(int id) const {
  if (id == Shader::MetallicID()) return metallic;
  if (id == Shader::GlossinessID()) return smoothness;
  return 0.f;
}
void Material::SetTexture(std::string_view n, std::shared_ptr<Texture> t) {
  // Passing null removes the texture.
  if (Shader::PropertyToID(n) == Shader::MainTexID()) mainTexture = std::move(t);
}
// Tells whether the name is one of the five supported properties, not whether a value is set: the
// texture property counts even while mainTexture is null.
bool Material::HasProperty(std::string_view n) const {
  int id = Shader::PropertyToID(n);
  return id == Shader::ColorID() || id == Shader::EmissionColorID() || id == Shader::MainTexID() ||
         id == Shader::MetallicID() || id == Shader::GlossinessID();
}

void Material::Reflect(Fields<Material>& f) {
  // The data keys differ from the shader property names, and "texture" and "emission" also differ
  // from their members.
  f("name", &Material::name)("color", &Material::color)("texture", &Material::mainTexture)("tiling", &Material::tiling)(
      "emission", &Material::emissionColor)("metallic", &Material::metallic)("smoothness", &Material::smoothness)(
      "renderMode", &Material::renderMode)("doubleSided", &Material::doubleSided)("unlit", &Material::unlit);
}

}  // namespace engine
