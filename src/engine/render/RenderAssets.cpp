/*
 * Turns JSON descriptions into meshes, materials and textures for the asset store. Each loader
 * decides by the JSON's shape whether to read a file or build the asset in place, then applies
 * options to the result. The helpers in the unnamed namespace throw on bad values; the mesh and
 * texture loaders catch that and hand back null with a message in `error`. Materials go through
 * the field reader instead, with a resolver that lets them refer to other assets but not to scene
 * objects.
 */
#include "engine/render/RenderAssets.h"

#include <stb/stb_perlin.h>

#include <algorithm>

#include "engine/assets/Assets.h"
#include "engine/assets/Serialize.h"
#include "engine/render/GltfIO.h"
#include "engine/render/Material.h"
#include "engine/render/Primitives.h"
#include "engine/render/Texture.h"

namespace engine {

namespace {

/// Lets a material description load its texture through the asset store; no objects or templates.
class AssetOnlyResolver final : public RefResolver {
 public:
  // Holds a reference only, so the store must outlive the resolver; LoadMaterial keeps the
  // resolver on its stack for a single read.
  explicit AssetOnlyResolver(Assets& a) : assets_(a) {}
  GameObject* ResolvePath(std::string_view path, std::string& error) override {
    error = fmt::format("an asset cannot refer to the object \"{}\"", path);
    return nullptr;
  }
  GameObject* Template(std::string_view path, std::string& error) override {
    error = fmt::format("an asset cannot refer to the template \"{}\"", path);
    return nullptr;
  }
  Object* Resource(std::string_view name, std::string& error) override {
    error = fmt::format("an asset cannot refer to the resource \"{}\"", name);
    return nullptr;
  }
  // The one reference kind that is passed on: a texture named inside a material goes back through
  // the same store that is loading the material.
  std::shared_ptr<Asset> LoadAsset(std::type_index type, const Json& desc, std::string& error) override {
    return assets_.LoadAsset(type, desc, error);
  }

 private:
  Assets& assets_;
};

// A missing key gives the fallback, but a present key of the wrong type throws, so a mistyped
// value is reported rather than replaced by the default.
float Num(const Json& desc, const char* key, float fallback) {
  if (!desc.contains(key)) return fallback;
  if (!desc[key].is_number()) throw std::runtime_error(fmt::format("\"{}\" must be a number", key));
  return desc[key].get<float>();
}
// Stricter than Num: 24 passes, while 24.0 is stored as a floating-point number in JSON and is
// refused.
int Int(const Json& desc, const char* key, int fallback) {
  if (!desc.contains(key)) return fallback;
  if (!desc[key].is_number_integer()) throw std::runtime_error(fmt::format("\"{}\" must be a whole number", key));
  return desc[key].get<int>();
}
// A single number fills all three axes, so "size": 2 means (2, 2, 2). A non-number inside the
// array makes get<float>() throw, which LoadMesh reports like the other errors.
Vector3 Vec(const Json& desc, const char* key, Vector3 fallback) {
  if (!desc.contains(key)) return fallback;
  const Json& j = desc[key];
  if (j.is_number()) return Vector3(j.get<float>());
  if (!j.is_array() || j.size() != 3) throw std::runtime_error(fmt::format("\"{}\" must be [x, y, z]", key));
  return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}
// Reads through the engine's own colour serializer, so colours here take the same forms as in
// other data. "colour" stands in for a file name in the read context.
Color ColorOf(const Json& j) {
  Color c;
  ReadContext ctx;
  ctx.file = "colour";
  Serializer<Color>::Read(c, j, ctx);
  return c;
}

// Builds the mesh from its kind, rejects keys outside the known list, then applies "center" and
// "color" to the finished vertices. Range checks on radius, segments and the like are not made
// here.
std::shared_ptr<Mesh> MakePrimitive(const Json& desc) {
  std::string kind = desc["primitive"].is_string() ? desc["primitive"].get<std::string>() : "";
  std::shared_ptr<Mesh> m;
  if (kind == "box") {
    m = Primitives::Box(Vec(desc, "size", Vector3(1.f)));
  } else if (kind == "sphere") {
    m = Primitives::Sphere(Num(desc, "radius", 0.5f), Int(desc, "segments", 24), Int(desc, "rings", 16));
  } else if (kind == "cylinder") {
    m = Primitives::Cylinder(Num(desc, "radius", 0.5f), Num(desc, "height", 2.f), Int(desc, "segments", 24));
  } else if (kind == "capsule") {
    m = Primitives::Capsule(Num(desc, "radius", 0.5f), Num(desc, "height", 2.f), Int(desc, "segments", 24));
  } else if (kind == "cone") {
    m = Primitives::Cone(Num(desc, "radius", 0.5f), Num(desc, "height", 1.f), Int(desc, "segments", 24));
  } else if (kind == "plane") {
    // Planes have two extents, so "size" is parsed here instead of through Vec, which insists on
    // three components.
    Vector2 size(10.f);
    if (desc.contains("size")) {
      const Json& s = desc["size"];
      if (s.is_number()) size = Vector2(s.get<float>());
      else if (s.is_array() && s.size() == 2) size = {s[0].get<float>(), s[1].get<float>()};
      else throw std::runtime_error("a plane's \"size\" is a number or [x, z]");
    }
    m = Primitives::Plane(size, Int(desc, "segments", 1));
  } else {
    throw std::runtime_error(fmt::format("unknown primitive \"{}\" (expected box, sphere, cylinder, capsule, plane or cone)",
                                         desc["primitive"].dump()));
  }
  // One list serves all kinds, so a key that another kind uses, such as "rings" on a box, is
  // accepted and has no effect. A misspelt key throws.
  static const char* known[] = {"primitive", "size", "radius", "height", "segments", "rings", "center", "color"};
  for (auto it = desc.begin(); it != desc.end(); ++it)
    if (std::find_if(std::begin(known), std::end(known), [&](const char* k) { return it.key() == k; }) == std::end(known))
      throw std::runtime_error(fmt::format("unknown key \"{}\" in a primitive", it.key()));
  if (desc.contains("center")) {
    Vector3 c = Vec(desc, "center", Vector3(0.f));
    // Moving all vertices by the same offset leaves normals and UVs valid, so only positions
    // change. The edit is made in place, hence the explicit MarkChanged.
    for (auto& v : m->EditVertices()) v += c;
    m->MarkChanged();
  }
  // Colours are stored per vertex, so the single colour is repeated to match the vertex count.
  if (desc.contains("color")) m->SetColors(std::vector<Color>(m->vertices().size(), ColorOf(desc["color"])));
  return m;
}

// Fills a square RGBA image on the CPU and hands it to the texture. LoadTexture calls this only
// when "generate" is present, which the const operator[] below requires.
std::shared_ptr<Texture> Generate(const Json& desc) {
  std::string kind = desc["generate"].is_string() ? desc["generate"].get<std::string>() : "";
  // The clamp bounds memory: at 4096 the buffer is 4096 × 4096 × 4 bytes, or 64 MiB.
  int size = std::clamp(Int(desc, "size", 256), 1, 4096);
  Color a(0.5f, 0.5f, 0.5f), b(0.8f, 0.8f, 0.8f);
  if (desc.contains("colors")) {
    const Json& c = desc["colors"];
    if (!c.is_array() || c.size() != 2) throw std::runtime_error("\"colors\" is a list of two colours");
    a = ColorOf(c[0]);
    b = ColorOf(c[1]);
  }
  auto t = std::make_shared<Texture>(size, size);
  std::vector<uint8_t> px(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
  // Writes one pixel as four bytes, row by row. Clamping comes first because converting an
  // out-of-range float to uint8_t is undefined; the conversion truncates, so 0.5 becomes 127.
  auto put = [&](int x, int y, const Color& c) {
    size_t i = (static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4;
    px[i] = static_cast<uint8_t>(Mathf::Clamp01(c.r) * 255.f);
    px[i + 1] = static_cast<uint8_t>(Mathf::Clamp01(c.g) * 255.f);
    px[i + 2] = static_cast<uint8_t>(Mathf::Clamp01(c.b) * 255.f);
    px[i + 3] = static_cast<uint8_t>(Mathf::Clamp01(c.a) * 255.f);
  };
  if (kind == "checker") {
    // Integer division maps pixels to cells. With size 256 and 8 cells a cell is 32 pixels wide: x
    // = 40, y = 0 gives 1 + 0, which is odd, so the pixel takes the second colour.
    int cells = std::max(1, Int(desc, "cells", 8));
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) put(x, y, ((x * cells / size + y * cells / size) % 2) ? b : a);
  } else if (kind == "noise") {
    float scale = Num(desc, "scale", 8.f);
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        float u = static_cast<float>(x) / static_cast<float>(size) * scale, v = static_cast<float>(y) / static_cast<float>(size) * scale;
        // Four octaves of tiling Perlin noise (wraps at whole multiples of the scale).
        int wrap = std::max(1, static_cast<int>(scale));
        // Each octave doubles the frequency and halves the weight: 0.5, 0.25, 0.125, 0.0625.
        float n = 0.f, amp = 0.5f;
        for (int o = 0; o < 4; ++o) {
          int f = 1 << o;
          n += stb_perlin_noise3(u * static_cast<float>(f), v * static_cast<float>(f), 0.5f, wrap * f, wrap * f, 0) * amp;
          amp *= 0.5f;
        }
        // The noise is signed and centred on zero, so 0.5 is added to centre the blend between the
        // two colours, and the rare excess is clamped.
        n = Mathf::Clamp01(n + 0.5f);
        put(x, y, Color::Lerp(a, b, n));
      }
  } else {
    throw std::runtime_error(fmt::format("unknown texture generator {} (expected \"checker\" or \"noise\")", desc["generate"].dump()));
  }
  t->SetPixels(size, size, std::move(px));
  return t;
}

}  // namespace

// A string is accepted by type alone; whether it names a .glb file is checked later in LoadMesh.
bool RenderAssets::IsMeshReference(const Json& desc) { return desc.is_string() || (desc.is_object() && desc.contains("primitive")); }

// Strings are file references, anything else goes to MakePrimitive. Either way the asset path
// records the description, as written or as dumped JSON, so the mesh can be traced to its source.
std::shared_ptr<Asset> RenderAssets::LoadMesh(const Json& desc, Assets& assets, std::string& error) {
  if (desc.is_string()) {
    std::string ref = desc.get<std::string>();
    // "meshes/a.glb#Rock" splits into "meshes/a.glb" and "Rock". Without '#', find returns npos,
    // substr keeps the whole string and the mesh name stays empty.
    size_t hash = ref.find('#');
    std::string file = ref.substr(0, hash);
    std::string meshName = hash == std::string::npos ? "" : ref.substr(hash + 1);
    if (file.size() < 4 || file.substr(file.size() - 4) != ".glb") {
      error = fmt::format("mesh \"{}\": meshes are .glb files (\"meshes/<file>.glb#<meshName>\") or inline descriptions", ref);
      return nullptr;
    }
    std::string path = assets.Resolve(file, error);
    if (path.empty()) return nullptr;
    std::string e;
    auto m = GltfIO::ReadMesh(path, meshName, e);
    if (!m) {
      // Name the file as the data names it.
      error = fmt::format("mesh \"{}\": {}", ref, e);
      return nullptr;
    }
    m->setAssetPath(ref);
    return m;
  }
  try {
    auto m = MakePrimitive(desc);
    m->setAssetPath(desc.dump());
    return m;
  } catch (const std::exception& e) {
    error = fmt::format("bad mesh {}: {}", desc.dump(), e.what());
    return nullptr;
  }
}

// Gets a JSON body from a file or from the description itself, then fills a fresh Material by
// reflection. A failed read returns null, so a half-filled material does not escape.
std::shared_ptr<Asset> RenderAssets::LoadMaterial(const Json& desc, Assets& assets, std::string& error) {
  Json body;
  std::string where;
  if (desc.is_string()) {
    std::string ref = desc.get<std::string>();
    // A bare name is shorthand: "stone" becomes "materials/stone.json". Anything containing '/' or
    // ".json" is used as it stands.
    std::string file = ref.find('/') == std::string::npos && ref.find(".json") == std::string::npos ? "materials/" + ref + ".json" : ref;
    if (!assets.ReadJson(file, body, error)) return nullptr;
    where = file;
  } else if (desc.is_object()) {
    body = desc;
    where = "inline material";
  } else {
    error = fmt::format("a material is a file name or an object, not {}", desc.dump());
    return nullptr;
  }
  auto m = std::make_shared<Material>();
  ReadContext ctx;
  ctx.file = where;
  AssetOnlyResolver resolver(assets);
  ctx.resolver = &resolver;
  try {
    ReadFields(*m, detail::FieldsOf<Material>(), body, ctx, "Material");
  } catch (const LoadError& e) {
    error = e.what();
    return nullptr;
  }
  // A material file without its own name takes the reference exactly as it was written, not the
  // expanded path.
  if (m->name.empty() && desc.is_string()) m->name = desc.get<std::string>();
  return m;
}

// Loads or generates the pixels first, then applies the sampling options shared by both object
// forms. Exceptions from either step end in the catch below.
std::shared_ptr<Asset> RenderAssets::LoadTexture(const Json& desc, Assets& assets, std::string& error) {
  try {
    std::shared_ptr<Texture> t;
    // Stays null for a plain path string, which has nowhere to carry options, so the filter and
    // wrap steps are skipped.
    const Json* opts = nullptr;
    if (desc.is_string()) {
      std::string path = assets.Resolve(desc.get<std::string>(), error);
      if (path.empty()) return nullptr;
      std::string e;
      t = Texture::LoadFile(path, e);
      if (!t) {
        error = fmt::format("texture \"{}\": {}", desc.get<std::string>(), e);
        return nullptr;
      }
    } else if (desc.is_object() && desc.contains("generate")) {
      t = Generate(desc);
      opts = &desc;
    } else if (desc.is_object() && desc.contains("path") && desc["path"].is_string()) {
      std::string rel = desc["path"].get<std::string>();
      std::string path = assets.Resolve(rel, error);
      if (path.empty()) return nullptr;
      std::string e;
      t = Texture::LoadFile(path, e);
      if (!t) {
        error = fmt::format("texture \"{}\": {}", rel, e);
        return nullptr;
      }
      opts = &desc;
    } else {
      error = fmt::format("a texture is an image path or an object with \"path\" or \"generate\", not {}", desc.dump());
      return nullptr;
    }
    // A value that is not a string makes get<std::string>() throw, and that is reported like an
    // unknown filter name.
    if (opts && opts->contains("filter")) {
      std::string f = (*opts)["filter"].get<std::string>();
      if (f == "Point") t->filterMode = FilterMode::Point;
      else if (f == "Bilinear") t->filterMode = FilterMode::Bilinear;
      else if (f == "Trilinear") t->filterMode = FilterMode::Trilinear;
      else throw std::runtime_error("\"filter\" is Point, Bilinear or Trilinear");
    }
    if (opts && opts->contains("wrap")) {
      std::string w = (*opts)["wrap"].get<std::string>();
      if (w == "Repeat") t->wrapMode = TextureWrapMode::Repeat;
      else if (w == "Clamp") t->wrapMode = TextureWrapMode::Clamp;
      else throw std::runtime_error("\"wrap\" is Repeat or Clamp");
    }
    return t;
  } catch (const std::exception& e) {
    error = fmt::format("bad texture {}: {}", desc.dump(), e.what());
    return nullptr;
  }
}

}  // namespace engine
