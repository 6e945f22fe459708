/*
 * Builds shader programs and keeps one GL texture for each CPU texture drawn; all of it needs a
 * current GL context. Cache entries are keyed by address and hold only a weak owner, so the cache
 * never keeps a texture alive. Get() uploads when owner or version differ, and Sweep() frees
 * entries whose owner is gone.
 */
#include "engine/render/gl/GlObjects.h"

#include <fmt/format.h>

#include "engine/render/Texture.h"
#include "engine/render/gl/BuiltinShaders.h"

namespace engine::gl {

namespace {

GLuint Compile(GLenum type, bool gles, const char* defines, const char* body, const char* name, std::string& error) {
  GLuint s = glCreateShader(type);
  // The preamble must come first for its version line, and defines before the body they affect.
  // Null lengths mean each part ends at its zero byte, so missing defines become an empty string.
  const char* parts[] = {Preamble(gles), defines ? defines : "", body};
  glShaderSource(s, 3, parts, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    error = fmt::format("the {} {} shader does not compile: {}", name, type == GL_VERTEX_SHADER ? "vertex" : "fragment", log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

GLuint BuildProgram(bool gles, const char* defines, const char* vertexBody, const char* fragmentBody, const char* name,
                    std::string& error) {
  GLuint v = Compile(GL_VERTEX_SHADER, gles, defines, vertexBody, name, error);
  if (!v) return 0;
  GLuint f = Compile(GL_FRAGMENT_SHADER, gles, defines, fragmentBody, name, error);
  if (!f) {
    glDeleteShader(v);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, v);
  glAttachShader(program, f);
  glLinkProgram(program);
  // GL only marks attached shaders for deletion; they go when the program does.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    error = fmt::format("the {} shader does not link: {}", name, log);
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

TextureCache::~TextureCache() {
  for (auto& [k, e] : entries_) glDeleteTextures(1, &e.id);
}

GLuint TextureCache::Get(const std::shared_ptr<Texture>& tex, bool* uploaded) {
  if (!tex || tex->width() <= 0 || tex->height() <= 0) return 0;
  Entry& e = entries_[tex.get()];
  // A new texture may get the address of a dead one, so the key alone proves nothing. On a
  // mismatch the GL name is kept and refilled.
  bool sameOwner = !e.owner.expired() && e.owner.lock() == tex;
  // Filter and wrap modes are applied only on upload, so changing them later needs MarkChanged()
  // to take effect.
  if (sameOwner && e.version == tex->version() && e.id) return e.id;
  e.owner = tex;
  e.version = tex->version();
  if (!e.id) glGenTextures(1, &e.id);
  glBindTexture(GL_TEXTURE_2D, e.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tex->width(), tex->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, tex->pixels().data());
  bool mips = tex->filterMode == FilterMode::Trilinear;
  if (mips) glGenerateMipmap(GL_TEXTURE_2D);
  GLint mag = tex->filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
  // A mipmap filter without mip levels would leave the texture incomplete, so only Trilinear uses
  // one.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mips ? GL_LINEAR_MIPMAP_LINEAR : mag);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
  GLint wrap = tex->wrapMode == TextureWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  // Never set to false here, so the caller must initialise the flag.
  if (uploaded) *uploaded = true;
  return e.id;
}

void TextureCache::Sweep() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.owner.expired()) {
      glDeleteTextures(1, &it->second.id);
      // erase() returns the next entry, so the iterator advances only in the other branch.
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine::gl
