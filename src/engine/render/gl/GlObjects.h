#pragma once
// Private to the renderers (the scene renderer and the UI overlay): building a shader program from the
// built-in sources, and the cache of textures uploaded to the GPU. Both need a current GL context.

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace engine {
class Texture;
}

namespace engine::gl {

/// Compiles and links a program from a vertex and a fragment body (each behind the GLSL preamble and
/// `defines`, which may be empty). 0 and `error` naming the program and the stage on failure.
GLuint BuildProgram(bool gles, const char* defines, const char* vertexBody, const char* fragmentBody, const char* name,
                    std::string& error);

/// Textures on the GPU by their CPU texture: uploaded on first use and again when the texture's
/// version changes; released by Sweep once the texture itself is gone, and all at destruction.
class TextureCache {
 public:
  TextureCache() = default;
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;
  ~TextureCache();

  /// The GL name of `tex`, uploading it when needed (`uploaded` then set); 0 for no or an empty texture.
  GLuint Get(const std::shared_ptr<Texture>& tex, bool* uploaded = nullptr);
  /// Frees the GPU copies of textures that no longer exist.
  void Sweep();

 private:
  struct Entry {
    std::weak_ptr<Texture> owner;
    uint64_t version = 0;
    GLuint id = 0;
  };
  std::unordered_map<const Texture*, Entry> entries_;
};

}  // namespace engine::gl
