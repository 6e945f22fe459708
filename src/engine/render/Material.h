#pragma once
// How a surface looks: base colour (times an optional texture and the mesh's vertex colours),
// emission, a metallic/smoothness pair for the specular highlight, and a blend mode. Materials are
// shared assets; Renderer::materials() gives an object its own copies.
//
// Data (inline object or a file under assets/materials/):
//   {"color": [r,g,b,a] | "#rrggbb", "texture": "textures/x.png" | {texture description},
//    "tiling": [u, v], "emission": [r,g,b], "metallic": 0..1, "smoothness": 0..1,
//    "renderMode": "Opaque" | "Transparent" | "Additive", "doubleSided": false, "unlit": false}

#include <memory>
#include <string>
#include <string_view>

#include "engine/assets/Asset.h"
#include "engine/assets/FieldsFwd.h"
#include "engine/math/Math.h"
#include "engine/render/Texture.h"

namespace engine {

enum class RenderMode { Opaque, Transparent, Additive };

class Material : public Asset {
 public:
  Material() = default;
  explicit Material(const Color& c) : color(c) {}
  Material(const Material&) = default;
  Material& operator=(const Material&) = default;

  std::string name;
  Color color = Color::white();            ///< base colour (linear 0..1, alpha used when not opaque)
  std::shared_ptr<Texture> mainTexture;    ///< multiplies the colour; none = white
  Vector2 tiling{1.f, 1.f};                ///< UV scale of mainTexture
  Color emissionColor = Color::black();    ///< added light, not affected by shadows or fog darkening
  float metallic = 0.f;                    ///< 0 dielectric .. 1 metal (tints the highlight, darkens diffuse)
  float smoothness = 0.3f;                 ///< 0 rough (broad dim highlight) .. 1 polished (sharp bright)
  RenderMode renderMode = RenderMode::Opaque;
  bool doubleSided = false;                ///< draw back faces too (glass panes, foliage cards)
  bool unlit = false;                      ///< colour as is, no lighting (UI-like markers, sky props)

  bool transparent() const { return renderMode != RenderMode::Opaque; }

  // Access by property name or identifier ("_Color", "_EmissionColor", "_Metallic", "_Glossiness",
  // "_MainTex"); unknown names are ignored on set and read as defaults.
  void SetColor(int id, const Color& c);
  void SetColor(std::string_view name, const Color& c);
  Color GetColor(int id) const;
  Color GetColor(std::string_view name) const;
  void SetFloat(int id, float v);
  void SetFloat(std::string_view name, float v);
  float GetFloat(int id) const;
  void SetTexture(std::string_view name, std::shared_ptr<Texture> t);
  bool HasProperty(std::string_view name) const;

  static void Reflect(Fields<Material>& f);
};

}  // namespace engine
