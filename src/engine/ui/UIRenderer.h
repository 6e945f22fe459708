#pragma once
// Private to the UI system: draws batches of UI vertices with OpenGL (the GL calls live in
// UIRenderer.cpp; programs and the texture cache come from the renderers' shared GL helpers). Two programs from one source: images
// (texture × colour) and distance-field glyphs (threshold with an optional outline band).

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/gl/GlObjects.h"
#include "engine/ui/UIMesh.h"

namespace engine {
class Texture;
}

namespace engine::ui {

/// Bodies of the UI shader (GLSL 330 core and ES 300 with gl::Preamble; the fragment body draws
/// glyphs when UI_GLYPHS is defined after the preamble).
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
  /// Draws one batch (positions already in the pass's space); null texture draws white; `glyphs`
  /// for distance-field text.
  void Draw(const std::vector<UIMesh::Vertex>& vertices, const std::vector<uint32_t>& indices,
            const std::shared_ptr<Texture>& texture, bool glyphs);
  void End();
  /// Drops GPU copies of textures that no longer exist.
  void Sweep();

  int drawCalls = 0;

 private:
  unsigned TextureFor(const std::shared_ptr<Texture>& texture);
  struct Program {
    unsigned id = 0;
    int toClip = -1, tex = -1;
  };
  Program programs_[2];  // images, glyphs
  int current_ = -1;
  Matrix4x4 toClip_{1.f};
  unsigned vao_ = 0, vbo_ = 0, ebo_ = 0, white_ = 0;
  gl::TextureCache textures_;
};

}  // namespace engine::ui
