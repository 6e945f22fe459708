/*
 * Draws batches of UI triangles through OpenGL, using one program for images and one for glyphs
 * over a shared vertex array and pair of buffers. Init has to succeed first; a pass is then Begin,
 * a number of Draw calls, and End. Begin stores the matrix and sets the blend and depth state, and
 * each non-empty Draw selects a program, uploads its geometry and issues one draw call. The GL
 * context must be current for all of it, destruction included.
 */
#include "engine/ui/UIRenderer.h"

#include <epoxy/gl.h>
#include <fmt/format.h>

#include <cstddef>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/RenderOverlay.h"
#include "engine/render/Texture.h"
#include "engine/render/gl/BuiltinShaders.h"
#include "engine/render/gl/GlObjects.h"

namespace engine::ui {

// Locations 0 to 4 must match the attribute setup in Init.
const char* const kUiVertex = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aOutline;
layout(location = 4) in vec4 aParams;
uniform mat4 uToClip;
out vec2 vUV;
out vec4 vColor;
out vec4 vOutline;
out vec4 vParams;
void main() {
  gl_Position = uToClip * vec4(aPos, 1.0);
  vUV = aUV;
  vColor = aColor;
  vOutline = aOutline;
  vParams = aParams;
}
)";

// Images: texel × colour. Glyphs (built with UI_GLYPHS): the atlas alpha is a distance field, 0.5 on
// the outline; the edge is smoothed over about one screen pixel (fwidth), so glyphs stay sharp at any
// size; an outline band of vParams.y distance units lies outside it. Two programs rather than one
// branch: a software rasterizer shades both sides of a branch.
const char* const kUiFragment = R"(
in vec2 vUV;
in vec4 vColor;
in vec4 vOutline;
in vec4 vParams;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
  vec4 t = texture(uTex, vUV);
#ifdef UI_GLYPHS
  float d = t.a;
  float w = max(fwidth(d) * 0.7, 1e-4);
  float fill = smoothstep(0.5 - w, 0.5 + w, d);
  if (vParams.y > 0.0) {
    float outer = smoothstep(0.5 - vParams.y - w, 0.5 - vParams.y + w, d);
    vec4 c = mix(vOutline, vColor, fill);
    fragColor = vec4(c.rgb, c.a * outer);
  } else {
    fragColor = vec4(vColor.rgb, vColor.a * fill);
  }
#else
  fragColor = t * vColor;
#endif
  if (fragColor.a <= 0.002) discard;
}
)";


UIRenderer::~UIRenderer() {
  if (white_) glDeleteTextures(1, &white_);
  if (ebo_) glDeleteBuffers(1, &ebo_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  // If the second program fails to build, the first is still stored here and gets deleted.
  for (Program& p : programs_)
    if (p.id) glDeleteProgram(p.id);
}

bool UIRenderer::Init(std::string& error) {
  // The same sources are built twice, index 0 without UI_GLYPHS and index 1 with it; Draw selects
  // by the same index.
  for (int glyphs = 0; glyphs < 2; ++glyphs) {
    const char* defines = glyphs ? "#define UI_GLYPHS 1\n" : "";
    Program& p = programs_[glyphs];
    p.id = gl::BuildProgram(RenderOverlay::UsesGles(), defines, kUiVertex, kUiFragment, glyphs ? "UI glyph" : "UI image", error);
    if (!p.id) return false;
    p.toClip = glGetUniformLocation(p.id, "uToClip");
    p.tex = glGetUniformLocation(p.id, "uTex");
  }

  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ebo_);
  // The vertex array has to be bound first: it records the index buffer binding and, for each
  // attribute, the vertex buffer bound at the time of the pointer call. Begin then restores all of
  // it with one bind.
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
  using V = UIMesh::Vertex;
  const GLsizei stride = sizeof(V);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(V, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(V, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(V, color)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(V, outlineColor)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(V, params)));
  glBindVertexArray(0);

  // One white texel stands in when a batch has no texture: white times the vertex colour leaves
  // plain colour in the image program.
  const unsigned char white[4] = {255, 255, 255, 255};
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // OpenGL keeps an error until it is queried, so one check here covers the setup calls above.
  if (GLenum e = glGetError(); e != GL_NO_ERROR) {
    error = fmt::format("OpenGL error 0x{:x} while setting up the UI renderer", e);
    return false;
  }
  return true;
}

unsigned UIRenderer::TextureFor(const std::shared_ptr<Texture>& tex) {
  GLuint id = textures_.Get(tex);
  return id ? id : white_;
}

void UIRenderer::Sweep() { textures_.Sweep(); }

void UIRenderer::Begin(const Matrix4x4& toClip, bool depthTest) {
  toClip_ = toClip;
  // Matches neither program, so the first Draw of the pass binds one and uploads the new matrix.
  // Keeping the old value could leave the previous pass's matrix in use.
  current_ = -1;
  glActiveTexture(GL_TEXTURE0);
  // Elements seen from behind or mirrored by a negative scale still draw.
  glDisable(GL_CULL_FACE);
  if (depthTest) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  // Elements may be hidden by depth already in the buffer but write none, so among themselves the
  // draw order decides.
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glBindVertexArray(vao_);
}

void UIRenderer::Draw(const std::vector<UIMesh::Vertex>& vertices, const std::vector<uint32_t>& indices,
                      const std::shared_ptr<Texture>& texture, bool glyphs) {
  if (indices.empty()) return;
  int want = glyphs ? 1 : 0;
  // Uniforms belong to a program, so the matrix is sent again at each switch; consecutive batches
  // of one kind skip this.
  if (current_ != want) {
    const Program& p = programs_[want];
    glUseProgram(p.id);
    glUniformMatrix4fv(p.toClip, 1, GL_FALSE, glm::value_ptr(toClip_));
    // Texture unit 0, the one Begin made active.
    glUniform1i(p.tex, 0);
    current_ = want;
  }
  glBindTexture(GL_TEXTURE_2D, TextureFor(texture));
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // Respecifying the whole buffer lets the driver hand out fresh memory instead of waiting for
  // earlier draws that still read the old contents.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(UIMesh::Vertex)), vertices.data(), GL_STREAM_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(), GL_STREAM_DRAW);
  // With an index buffer bound, the null pointer means offset 0 into it.
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, nullptr);
  ++drawCalls;
}

void UIRenderer::End() {
  glBindVertexArray(0);
  // Depth writes must come back on, since glClear also obeys this mask and would leave the depth
  // buffer untouched. Depth testing and culling stay as Begin set them.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glUseProgram(0);
}

}  // namespace engine::ui
