#pragma once
// Private to the UI system: draws batches of UI vertices with OpenGL (GL names are kept as plain
// integers here; the GL calls live in UIRenderer.cpp). One shader draws both images (texture ×
// colour) and distance-field glyphs (threshold with an optional outline band).

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/math/Math.h"
#include "engine/ui/UIMesh.h"

namespace engine {
class Texture;
}

namespace engine::ui {

/// Bodies of the UI shader (GLSL 330 core and ES 300 with gl::Preamble).
extern const char* const kUiVertex;
extern const char* const kUiFragment;

class UIRenderer {
 public:
  UIRenderer() = default;
  ~UIRenderer();
  UIRenderer(const UIRenderer&) = delete;
  UIRenderer& operator=(const UIRenderer&) = delete;

  /// Needs a current GL context. False with `error` when the shader does not build.
  bool Init(std::string& error);
  /// Starts a pass: `toClip` maps vertex positions to clip space.
  void Begin(const Matrix4x4& toClip, bool depthTest);
  /// Draws one batch (positions already in the pass's space); null texture draws white.
  void Draw(const std::vector<UIMesh::Vertex>& vertices, const std::vector<uint32_t>& indices,
            const std::shared_ptr<Texture>& texture);
  void End();
  /// Drops GPU copies of textures that no longer exist.
  void Sweep();

  int drawCalls = 0;

 private:
  unsigned TextureFor(const std::shared_ptr<Texture>& texture);
  struct GpuTexture {
    std::weak_ptr<Texture> owner;
    uint64_t version = 0;
    unsigned id = 0;
  };
  unsigned program_ = 0, vao_ = 0, vbo_ = 0, ebo_ = 0, white_ = 0;
  int locToClip_ = -1, locTex_ = -1;
  std::unordered_map<const Texture*, GpuTexture> textures_;
};

}  // namespace engine::ui
