// The built-in shaders compile and link both as GLSL 330 core and as GLSL ES 300 (the phone build's
// dialect). Desktop contexts with ARB_ES3_compatibility compile ES 300 sources, so both dialects are
// checked on the test machine's context.
#include <epoxy/gl.h>

#include "engine/render/RenderFixture.h"
#include "engine/render/gl/BuiltinShaders.h"
#include "engine/render/gl/GlObjects.h"

namespace {

std::string BuildProgram(bool gles, const char* vs, const char* fs) {
  std::string error;
  if (GLuint p = engine::gl::BuildProgram(gles, nullptr, vs, fs, "test", error)) glDeleteProgram(p);
  return error;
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
