// The built-in shaders compile and link both as GLSL 330 core and as GLSL ES 300 (the phone build's
// dialect). Desktop contexts with ARB_ES3_compatibility compile ES 300 sources, so both dialects are
// checked on the test machine's context.
#include <epoxy/gl.h>

#include "engine/render/RenderFixture.h"
#include "engine/render/gl/BuiltinShaders.h"

namespace {

std::string BuildProgram(bool gles, const char* vs, const char* fs) {
  std::string log;
  auto compile = [&](GLenum type, const char* body) -> GLuint {
    GLuint s = glCreateShader(type);
    const char* parts[] = {engine::gl::Preamble(gles), body};
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      char buf[4096] = {};
      glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
      log += buf;
    }
    return s;
  };
  GLuint v = compile(GL_VERTEX_SHADER, vs), f = compile(GL_FRAGMENT_SHADER, fs);
  if (log.empty()) {
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
      char buf[4096] = {};
      glGetProgramInfoLog(p, sizeof buf, nullptr, buf);
      log += buf;
    }
    glDeleteProgram(p);
  }
  glDeleteShader(v);
  glDeleteShader(f);
  return log;
}

class ShadersTest : public crumple_test::RenderTest {};

TEST_F(ShadersTest, EveryBuiltInShaderBuildsInBothDialects) {
  using namespace engine::gl;
  struct Pair {
    const char* name;
    const char *vs, *fs;
  };
  const Pair pairs[] = {{"lit", kLitVertex, kLitFragment},
                        {"depth", kDepthVertex, kDepthFragment},
                        {"colour", kColorVertex, kColorFragment},
                        {"sky", kSkyVertex, kSkyFragment}};
  bool esOnDesktop = !epoxy_is_desktop_gl() || epoxy_has_gl_extension("GL_ARB_ES3_compatibility");
  for (bool gles : {false, true}) {
    if (gles && !esOnDesktop) continue;
    if (!gles && !epoxy_is_desktop_gl()) continue;
    for (const Pair& p : pairs) EXPECT_EQ(BuildProgram(gles, p.vs, p.fs), "") << p.name << (gles ? " (ES 300)" : " (330 core)");
  }
  if (!esOnDesktop) GTEST_SKIP() << "this context cannot compile GLSL ES 300";
}

}  // namespace
