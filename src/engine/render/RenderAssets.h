#pragma once
// The asset loaders of the renderer, registered with Assets::RegisterLoader by RegisterEngineTypes:
//
//   Mesh:     "meshes/<file>.glb#<meshName>" (without "#name": the file's first mesh);
//             {"primitive": "box"|"sphere"|"cylinder"|"capsule"|"plane"|"cone", "size": [x,y,z] or
//              [x,z] (box, plane), "radius", "height", "segments", "rings", "center": [x,y,z],
//              "color": [r,g,b,a] (vertex colour)};
//             {"vertices": [[x,y,z]...], "triangles": [...] or [[...], [...]]} (inline data)
//   Material: "materials/<name>.json" or "<name>" (the same file), or an inline object (Material.h)
//   Texture:  "textures/<file>.png" (or any image stb reads), or {"path": ..., "filter": "Point" |
//             "Bilinear" | "Trilinear", "wrap": "Repeat" | "Clamp"}, or a generated one:
//             {"generate": "checker", "size": 256, "cells": 8, "colors": [c1, c2]} or
//             {"generate": "noise", "size": 256, "scale": 8, "colors": [dark, light]}
//
// Errors name the file (or the description) and what is wrong.

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/assets/Asset.h"

namespace engine {

class Assets;

class RenderAssets {
 public:
  using Json = nlohmann::json;
  static std::shared_ptr<Asset> LoadMesh(const Json& desc, Assets& assets, std::string& error);
  static std::shared_ptr<Asset> LoadMaterial(const Json& desc, Assets& assets, std::string& error);
  static std::shared_ptr<Asset> LoadTexture(const Json& desc, Assets& assets, std::string& error);
  /// True for the mesh descriptions LoadMesh takes that are not inline vertex data.
  static bool IsMeshReference(const Json& desc);
};

}  // namespace engine
