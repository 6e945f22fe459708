#pragma once
// Shared, non-scene data loaded from files or described inline in a scene (meshes, materials, sounds,
// textures). Assets are reference-counted; scene objects hold them with std::shared_ptr.

#include <string>

namespace engine {

class Asset {
 public:
  virtual ~Asset() = default;
  /// Where it came from: a path below assets/, or a description for inline and generated assets.
  const std::string& assetPath() const { return assetPath_; }
  void setAssetPath(std::string p) { assetPath_ = std::move(p); }

 private:
  std::string assetPath_;
};

}  // namespace engine
