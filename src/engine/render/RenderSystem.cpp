/*
 * Draws a frame with OpenGL from the live scene objects into an offscreen target that can be read
 * back or copied to a window. Render first culls, which also works without a GPU device, then
 * gathers lights and drawables once. For each camera it draws a shadow map, the sky, opaque
 * meshes, transparent meshes, trails, particles, debug lines and overlays, in that order because
 * later steps blend over earlier depth and colour. Device owns the GL objects and caches uploaded
 * meshes and textures between frames. Calls that touch the device need its GL context current on
 * the calling thread.
 */
#include "engine/render/RenderSystem.h"

#include <epoxy/gl.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Shader.h"
#include "engine/render/TrailRenderer.h"
#include "engine/render/gl/BuiltinShaders.h"
#include "engine/render/gl/GlObjects.h"
#include "engine/scene/Find.h"
#include "engine/scene/GameObject.h"

namespace engine {

namespace {

// ---- small GL helpers ------------------------------------------------------------------------------

class Program {
 public:
  // A zero id means the build failed and `error` has the reason. Call it once per object, since an
  // earlier id would be overwritten without being deleted.
  bool Build(bool gles, const char* vs, const char* fs, const char* name, std::string& error) {
    id_ = gl::BuildProgram(gles, "", vs, fs, name, error);
    return id_ != 0;
  }
  ~Program() {
    if (id_) glDeleteProgram(id_);
  }
  void Use() const { glUseProgram(id_); }
  // The map is keyed by the pointer, not the text, so a name must keep its address and content as
  // long as the program lives; string literals and the static names in Render do. A location of -1
  // for an unused uniform is cached too, and GL ignores writes to it.
  GLint Loc(const char* name) {
    auto it = locs_.find(name);
    if (it != locs_.end()) return it->second;
    GLint l = glGetUniformLocation(id_, name);
    locs_.emplace(name, l);
    return l;
  }
  // The Set overloads write to whichever program is current, so Use() must come first.
  void Set(const char* n, int v) { glUniform1i(Loc(n), v); }
  void Set(const char* n, float v) { glUniform1f(Loc(n), v); }
  void Set(const char* n, const Vector2& v) { glUniform2f(Loc(n), v.x, v.y); }
  void Set(const char* n, const Vector3& v) { glUniform3f(Loc(n), v.x, v.y, v.z); }
  void Set(const char* n, const Vector4& v) { glUniform4f(Loc(n), v.x, v.y, v.z, v.w); }
  // glm stores matrices by column, as GL expects, hence no transpose.
  void Set(const char* n, const Matrix4x4& m) { glUniformMatrix4fv(Loc(n), 1, GL_FALSE, glm::value_ptr(m)); }
  void Set(const char* n, const glm::mat3& m) { glUniformMatrix3fv(Loc(n), 1, GL_FALSE, glm::value_ptr(m)); }

 private:
  GLuint id_ = 0;
  std::unordered_map<const char*, GLint> locs_;
};

Vector3 Rgb(const Color& c) { return {c.r, c.g, c.b}; }
Vector4 Rgba(const Color& c) { return {c.r, c.g, c.b, c.a}; }

// A point p is on the inner side when dot(n, p) + d >= 0.
struct Plane {
  Vector3 n;
  float d;
};
using Frustum = std::array<Plane, 6>;

// Reads the six clip planes straight out of a view-projection matrix. A point is inside when -w <=
// x <= w, and likewise for y and z, so each plane is the fourth row plus or minus one of the
// others. The planes are in the space the matrix takes as input, here world space, and point
// inwards.
Frustum FrustumOf(const Matrix4x4& m) {
  // glm indexes by column first, so a row has to be gathered across the four columns.
  auto row = [&](int i) { return Vector4(m[0][i], m[1][i], m[2][i], m[3][i]); };
  Vector4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
  Vector4 p[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
  Frustum f;
  for (int i = 0; i < 6; ++i) {
    // Dividing by the normal's length turns d into a true distance.
    float len = glm::length(Vector3(p[i]));
    f[static_cast<size_t>(i)] = {Vector3(p[i]) / len, p[i].w / len};
  }
  return f;
}

// Tests the box corner that lies furthest along each plane's normal. With n = (1, 0, 0), d = 10
// and a centre at x = -12, an extent of 3 gives 1 and passes, while an extent of 1 gives -1 and
// rejects. The test errs towards keeping: a box outside near a frustum corner can still pass,
// which costs a draw but loses nothing.
bool Intersects(const Frustum& f, const Bounds& b) {
  for (const Plane& p : f)
    if (glm::dot(p.n, b.center) + glm::dot(glm::abs(p.n), b.extents) + p.d < 0.f) return false;
  return true;
}

// Uploaded byte for byte by Stream; the attribute offsets in CreateDevice are taken from this
// struct, so the two change together.
struct StreamVertex {
  Vector3 pos;
  Vector4 color;
  Vector2 uv;
};

}  // namespace

// ---- device -------------------------------------------------------------------------------------------

struct RenderSystem::Device {
  bool gles = false;
  // `samples` is the count asked for, after the option's cap; the driver's own limit is applied in
  // MakeTargets and not stored.
  int width = 0, height = 0, samples = 1;
  Program lit, depth, color, sky;
  GLuint msFbo = 0, msColor = 0, msDepth = 0;          // multisampled target (when samples > 1)
  GLuint fbo = 0, colorTex = 0, depthRb = 0;           // resolved target (read back, presented)
  GLuint shadowFbo = 0, shadowTex = 0;
  // Side of the allocated shadow map. Render divides by it, so it must be above zero once the
  // device is in use.
  int shadowSize = 0;
  // The empty vertex array is for the sky, which reads no vertex data, though a core profile still
  // requires one to be bound. The stream pair holds geometry rebuilt for each draw.
  GLuint emptyVao = 0, streamVao = 0, streamVbo = 0;
  // Frames drawn on this device; sets the rhythm of SweepReleased.
  uint64_t frame = 0;

  struct GpuMesh {
    // Weak, so the cache does not keep a mesh alive, and its expiry marks the entry for sweeping.
    std::weak_ptr<Mesh> owner;
    uint64_t version = 0;
    GLuint vao = 0, vbo = 0, ebo = 0;
    std::vector<std::pair<size_t, GLsizei>> ranges;  // byte offset and index count per sub-mesh
  };
  // Keyed by address. Render keeps pointers to the values while more meshes are added, which works
  // because unordered_map does not move its elements when it grows; erasing must wait until no
  // such pointer is held.
  std::unordered_map<const Mesh*, GpuMesh> meshes;
  gl::TextureCache textures;

  // Frees the GL objects held directly; the programs and the texture cache clean up as members
  // afterwards. The context must still be current.
  ~Device() {
    for (auto& [k, m] : meshes) Release(m);
    DestroyTargets();
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    if (shadowTex) glDeleteTextures(1, &shadowTex);
    if (emptyVao) glDeleteVertexArrays(1, &emptyVao);
    if (streamVao) glDeleteVertexArrays(1, &streamVao);
    if (streamVbo) glDeleteBuffers(1, &streamVbo);
  }
  // Zeroing the names makes a second call harmless and tells MeshFor that new objects are needed.
  static void Release(GpuMesh& m) {
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
    if (m.vbo) glDeleteBuffers(1, &m.vbo);
    if (m.ebo) glDeleteBuffers(1, &m.ebo);
    m.vao = m.vbo = m.ebo = 0;
  }

  // Also serves as the reset before a rebuild, so the names return to zero and drawFbo cannot pick
  // a deleted multisampled target.
  void DestroyTargets() {
    GLuint fbos[] = {msFbo, fbo};
    for (GLuint f : fbos)
      if (f) glDeleteFramebuffers(1, &f);
    GLuint rbs[] = {msColor, msDepth, depthRb};
    for (GLuint r : rbs)
      if (r) glDeleteRenderbuffers(1, &r);
    if (colorTex) glDeleteTextures(1, &colorTex);
    msFbo = fbo = msColor = msDepth = depthRb = colorTex = 0;
  }

  // Builds the single-sampled target, then a multisampled one if wanted. The old targets are gone
  // before the new ones are tried, so after a failure there is no earlier target to fall back on.
  // Sizes below 1 are raised to 1.
  bool MakeTargets(int w, int h, std::string& error) {
    DestroyTargets();
    width = std::max(1, w);
    height = std::max(1, h);
    glGenTextures(1, &colorTex);
    glBindTexture(GL_TEXTURE_2D, colorTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The resolved target has a depth buffer as well, because the scene is drawn into it directly
    // when multisampling is off.
    glGenRenderbuffers(1, &depthRb);
    glBindRenderbuffer(GL_RENDERBUFFER, depthRb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTex, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      error = fmt::format("the {}x{} offscreen target is incomplete", width, height);
      return false;
    }
    if (samples > 1) {
      GLint maxSamples = 1;
      glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
      // The driver may allow fewer samples than requested; if only one remains, no multisampled
      // target is made.
      int s = std::min(samples, static_cast<int>(maxSamples));
      if (s > 1) {
        glGenRenderbuffers(1, &msColor);
        glBindRenderbuffer(GL_RENDERBUFFER, msColor);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, GL_RGBA8, width, height);
        glGenRenderbuffers(1, &msDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, msDepth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, GL_DEPTH_COMPONENT24, width, height);
        glGenFramebuffers(1, &msFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, msFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
          Log::Warning("multisampled target unavailable; drawing without anti-aliasing");
          // Clearing the name sends drawing to the plain target. The two renderbuffers keep their
          // names and are freed by the next DestroyTargets.
          glDeleteFramebuffers(1, &msFbo);
          msFbo = 0;
        }
      }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return true;
  }

  // Where the scene goes: the multisampled target if there is one, otherwise the target that is
  // read back.
  GLuint drawFbo() const { return msFbo ? msFbo : fbo; }

  // Allocates the depth texture or resizes it in place under the same name. A call with the
  // current size returns at once, so it can run for each camera.
  void EnsureShadowMap(int size) {
    size = std::max(1, size);
    if (size == shadowSize && shadowTex) return;
    if (!shadowTex) glGenTextures(1, &shadowTex);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Makes a shadow sampler return the result of comparing depths instead of the depth itself.
    // With linear filtering the hardware can blend neighbouring results, which softens shadow
    // edges.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    if (!shadowFbo) glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
    GLenum none = GL_NONE;
    // The framebuffer has depth only, so colour drawing and reading are switched off.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    shadowSize = size;
  }

  /// The GPU copy of a mesh, uploaded when new or changed.
  GpuMesh* MeshFor(const std::shared_ptr<Mesh>& mesh, RenderStats& stats) {
    GpuMesh& g = meshes[mesh.get()];
    // A new mesh can be allocated at the address of a destroyed one, so an equal key proves
    // nothing. The owner check catches that case and forces an upload.
    bool sameOwner = !g.owner.expired() && g.owner.lock() == mesh;
    if (sameOwner && g.version == mesh->version() && g.vao) return &g;
    g.owner = mesh;
    g.version = mesh->version();
    if (!g.vao) {
      glGenVertexArrays(1, &g.vao);
      glGenBuffers(1, &g.vbo);
      glGenBuffers(1, &g.ebo);
    }
    const size_t n = mesh->vertices().size();
    // Twelve floats per vertex: position 3, normal 3, UV 2, colour 4. The attribute offsets 0, 3,
    // 6 and 8 below follow this layout.
    std::vector<float> data(n * 12);
    const auto& v = mesh->vertices();
    const auto& nn = mesh->normals();
    const auto& uv = mesh->uv();
    const auto& col = mesh->colors();
    std::vector<Vector3> computed;
    const std::vector<Vector3>* normals = &nn;
    // Without one normal per vertex, normals are computed on a temporary copy, so the shared mesh
    // the game holds is left as it was.
    if (nn.size() != n) {
      Mesh tmp;
      tmp.SetVertices(v);
      for (int s = 0; s < mesh->subMeshCount(); ++s) tmp.SetTriangles(mesh->GetTriangles(s), s);
      tmp.RecalculateNormals();
      computed = tmp.normals();
      normals = &computed;
    }
    for (size_t i = 0; i < n; ++i) {
      float* d = &data[i * 12];
      d[0] = v[i].x, d[1] = v[i].y, d[2] = v[i].z;
      d[3] = (*normals)[i].x, d[4] = (*normals)[i].y, d[5] = (*normals)[i].z;
      // Short or missing UV and colour lists are filled with zero and white instead of being read
      // past their end.
      Vector2 t = i < uv.size() ? uv[i] : Vector2(0.f);
      d[6] = t.x, d[7] = t.y;
      Color c = i < col.size() ? col[i] : Color::white();
      d[8] = c.r, d[9] = c.g, d[10] = c.b, d[11] = c.a;
    }
    std::vector<uint32_t> indices;
    g.ranges.clear();
    for (int s = 0; s < mesh->subMeshCount(); ++s) {
      const auto& t = mesh->GetTriangles(s);
      // Counts are cut to whole triangles: 8 indices draw 6. The offset is in bytes, as
      // glDrawElements wants it, and is taken before this sub-mesh's indices are appended.
      g.ranges.emplace_back(indices.size() * sizeof(uint32_t), static_cast<GLsizei>(t.size() - t.size() % 3));
      // An index past the last vertex is replaced by 0, so the GPU does not read outside the
      // vertex buffer. Callers skip meshes without vertices, for which even 0 would be out of
      // range.
      for (uint32_t i : t) indices.push_back(i < n ? i : 0);
    }
    // The vertex array must be bound before the element buffer, because that binding is recorded
    // in it; drawing later binds only the vertex array.
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(), GL_STATIC_DRAW);
    const GLsizei stride = 12 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8 * sizeof(float)));
    glBindVertexArray(0);
    ++stats.meshUploads;
    return &g;
  }

  // Adds upload counting to the texture cache. Callers take an id of 0 to mean there is no texture
  // to sample.
  GLuint TextureFor(const std::shared_ptr<Texture>& tex, RenderStats& stats) {
    bool uploaded = false;
    GLuint id = textures.Get(tex, &uploaded);
    if (uploaded) ++stats.textureUploads;
    return id;
  }

  // Frees GPU copies whose mesh is gone. It invalidates pointers from MeshFor, so Render calls it
  // before collecting any.
  void SweepReleased() {
    for (auto it = meshes.begin(); it != meshes.end();) {
      if (it->second.owner.expired()) {
        Release(it->second);
        it = meshes.erase(it);
      } else {
        ++it;
      }
    }
    textures.Sweep();
  }

  // Replaces the whole stream buffer and draws it once. Program, blending and texture must be set
  // beforehand; an empty list draws nothing.
  void Stream(const std::vector<StreamVertex>& verts, GLenum mode) {
    if (verts.empty()) return;
    glBindVertexArray(streamVao);
    glBindBuffer(GL_ARRAY_BUFFER, streamVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(StreamVertex)), verts.data(), GL_STREAM_DRAW);
    glDrawArrays(mode, 0, static_cast<GLsizei>(verts.size()));
    glBindVertexArray(0);
  }
};

// ---- the system -------------------------------------------------------------------------------------

RenderSystem::RenderSystem(RenderOptions options) : options_(options) {}
// Overlays are not owned here and may outlive the system; clearing the link keeps their
// destructors from calling into a dead renderer.
RenderSystem::~RenderSystem() {
  for (RenderOverlay* o : overlays_) o->attachedTo_ = nullptr;
}

// An overlay belongs to one renderer at a time: adding it to a second one removes it from the
// first, and adding it twice to the same one does nothing, so it is not drawn twice. The caller
// keeps ownership.
void RenderSystem::AddOverlay(RenderOverlay& overlay) {
  if (overlay.attachedTo_ == this) return;
  if (overlay.attachedTo_) overlay.attachedTo_->RemoveOverlay(overlay);
  overlays_.push_back(&overlay);
  overlay.attachedTo_ = this;
}

// Works for an overlay that is not in the list, and clears the back link only if it points here,
// so a link to another renderer survives.
void RenderSystem::RemoveOverlay(RenderOverlay& overlay) {
  overlays_.erase(std::remove(overlays_.begin(), overlays_.end(), &overlay), overlays_.end());
  if (overlay.attachedTo_ == this) overlay.attachedTo_ = nullptr;
}


// The runtime takes ownership; the returned reference is good for as long as it keeps the system.
RenderSystem& RenderSystem::Install(Runtime& runtime, RenderOptions options) {
  return *runtime.AddSystem(std::make_unique<RenderSystem>(options));
}

// Null when there is no current runtime or no renderer was installed in it.
RenderSystem* RenderSystem::Get() {
  Runtime* rt = Runtime::TryCurrent();
  return rt ? rt->GetSystem<RenderSystem>() : nullptr;
}

bool RenderSystem::hasDevice() const { return device_ != nullptr; }
// Before a device exists the size comes from Screen, so callers get usable numbers in a run
// without graphics.
int RenderSystem::width() const { return device_ ? device_->width : Screen::width(); }
int RenderSystem::height() const { return device_ ? device_->height : Screen::height(); }

// Needs a current GL context. Everything is built into a local Device and moved into place only at
// the end, so a failure frees the partial work and leaves the previous state of `device_` alone.
bool RenderSystem::CreateDevice(int width, int height, std::string& error) {
  auto d = std::make_unique<Device>();
  d->gles = !epoxy_is_desktop_gl();
  // The quality level asks and the option caps: 4 samples at "High" with an option of 2 gives 2.
  d->samples = std::clamp(QualitySettings::current().antiAliasing, 1, std::max(1, options_.msaaSamples));
  if (!d->lit.Build(d->gles, gl::kLitVertex, gl::kLitFragment, "lit", error) ||
      !d->depth.Build(d->gles, gl::kDepthVertex, gl::kDepthFragment, "shadow depth", error) ||
      !d->color.Build(d->gles, gl::kColorVertex, gl::kColorFragment, "vertex colour", error) ||
      !d->sky.Build(d->gles, gl::kSkyVertex, gl::kSkyFragment, "sky", error))
    return false;
  if (!d->MakeTargets(width, height, error)) return false;
  glGenVertexArrays(1, &d->emptyVao);
  glGenVertexArrays(1, &d->streamVao);
  glGenBuffers(1, &d->streamVbo);
  // The attribute layout is stored in the vertex array once, so Stream only has to refill the
  // buffer.
  glBindVertexArray(d->streamVao);
  glBindBuffer(GL_ARRAY_BUFFER, d->streamVbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(StreamVertex), reinterpret_cast<void*>(offsetof(StreamVertex, pos)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(StreamVertex), reinterpret_cast<void*>(offsetof(StreamVertex, color)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(StreamVertex), reinterpret_cast<void*>(offsetof(StreamVertex, uv)));
  glBindVertexArray(0);
  // A 1 × 1 map gives the lit shader something valid to bind, and a non-zero size to divide by, on
  // levels without shadows.
  d->EnsureShadowMap(1);
  // GL keeps errors until they are asked for, so this one query covers the setup above, and also
  // an error left over from before it.
  if (GLenum e = glGetError(); e != GL_NO_ERROR) {
    error = fmt::format("OpenGL error 0x{:x} while setting up the renderer", e);
    return false;
  }
  device_ = std::move(d);
  Screen::SetSize(device_->width, device_->height);
  return true;
}

// Ignores unchanged sizes and non-positive ones, such as a minimised window may report. After a
// successful rebuild Screen is told the new size.
void RenderSystem::Resize(int w, int h) {
  if (!device_ || (w == device_->width && h == device_->height) || w <= 0 || h <= 0) return;
  std::string error;
  if (!device_->MakeTargets(w, h, error)) Log::Error("renderer: {}", error);
  Screen::SetSize(device_->width, device_->height);
}

// Marks a renderer visible if at least one camera sees it: flags are cleared once, then only ever
// set. Since the flag is tested before it is set, a renderer seen by two cameras counts once.
// Draws are culled again per camera in Render, as this result does not say which camera saw what.
void RenderSystem::Cull() {
  auto renderers = FindObjectsOfType<Renderer>();
  for (Renderer* r : renderers) r->SetVisibleFromCulling(false);
  stats_.visibleRenderers = 0;
  for (Camera* cam : Camera::allCameras()) {
    Frustum f = FrustumOf(cam->projectionMatrix() * cam->worldToCameraMatrix());
    for (Renderer* r : renderers) {
      if (!r->enabled() || !cam->cullingMask.Contains(r->gameObject().layer())) continue;
      if (Intersects(f, r->bounds())) {
        if (!r->isVisible()) ++stats_.visibleRenderers;
        r->SetVisibleFromCulling(true);
      }
    }
  }
}

void RenderSystem::Render() {
  // Only these counters restart each frame; the frame and upload counts go on growing.
  stats_.drawCalls = 0;
  stats_.vertices = 0;
  stats_.shadowCasters = 0;
  stats_.particles = 0;
  Cull();
  // Culling has already run, so visibility flags stay correct without drawing, and the frame still
  // counts.
  if (!device_ || !drawing_) {
    ++stats_.framesRendered;
    return;
  }
  Device& d = *device_;
  ++d.frame;
  // Sweeping walks the whole cache, so it is done on every 300th drawn frame only.
  if (d.frame % 300 == 0) d.SweepReleased();

  const RenderSettings& rs = RenderSettings::active();
  const QualityLevel& quality = QualitySettings::current();
  // Follows a quality change made while running. The comparison uses the requested count, not what
  // the driver granted, so a driver limit does not cause a rebuild each frame.
  if (int samples = std::clamp(quality.antiAliasing, 1, std::max(1, options_.msaaSamples)); samples != d.samples) {
    d.samples = samples;
    std::string error;
    if (!d.MakeTargets(d.width, d.height, error)) Log::Error("renderer: {}", error);
  }
  Vector3 sunDir = rs.sunDirection();
  Color sunColor = rs.sunColor;
  float sunIntensity = rs.sunIntensity;
  std::vector<Light*> pointLights;
  // An enabled directional light replaces the sun from the settings. With several, each overwrites
  // the one before, so the last one found counts. Point and spot lights are collected for the
  // per-camera choice.
  for (Light* l : FindObjectsOfType<Light>()) {
    if (!l->enabled()) continue;
    if (l->type == LightType::Directional) {
      sunDir = l->transform().forward();
      sunColor = l->color;
      sunIntensity = l->intensity;
    } else {
      pointLights.push_back(l);
    }
  }
  // Lighting wants the direction towards the sun, the reverse of the way its light travels.
  Vector3 toSun = -Vec3::Normalized(sunDir);
  Vector3 sunLight = Rgb(sunColor) * sunIntensity;

  // Everything drawable this frame.
  std::vector<MeshRenderer*> meshRenderers;
  std::vector<TrailRenderer*> trails;
  // Sorts renderers by concrete type; other kinds take part in culling but are not drawn by this
  // pass.
  for (Renderer* r : FindObjectsOfType<Renderer>()) {
    if (!r->enabled()) continue;
    if (auto* m = dynamic_cast<MeshRenderer*>(r)) meshRenderers.push_back(m);
    else if (auto* t = dynamic_cast<TrailRenderer*>(r)) trails.push_back(t);
  }
  std::vector<ParticleSystem*> particleSystems;
  for (ParticleSystem* p : FindObjectsOfType<ParticleSystem>())
    if (p->enabled() && p->particleCount() > 0) particleSystems.push_back(p);

  // Zero is kept for no fog, so the enum is shifted by one: Linear is 1, Exponential 2,
  // ExponentialSquared 3.
  int fogMode = rs.fog ? 1 + static_cast<int>(rs.fogMode) : 0;
  Vector3 fogParams(rs.fogDensity, rs.fogStartDistance, rs.fogEndDistance);

  glBindFramebuffer(GL_FRAMEBUFFER, d.drawFbo());
  glViewport(0, 0, d.width, d.height);
  // Clearing obeys the scissor and the depth mask, and code run since the last frame may have
  // changed either, so both are reset first.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClearColor(0.f, 0.f, 0.f, 1.f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  for (Camera* cam : Camera::allCameras()) {
    const Matrix4x4 view = cam->worldToCameraMatrix();
    const Matrix4x4 proj = cam->projectionMatrix();
    const Matrix4x4 viewProj = proj * view;
    const Vector3 camPos = cam->transform().position();
    const Vector3 camFwd = cam->transform().forward();

    // ---- shadow map for this camera's near range ----
    bool shadowsOn = quality.shadowResolution > 0 && rs.shadows && sunIntensity > 0.f && rs.shadowStrength > 0.f;
    Matrix4x4 shadowMatrix(1.f);
    if (shadowsOn) {
      d.EnsureShadowMap(quality.shadowResolution);
      // The map covers only the near part of the view, which gives each texel less ground to
      // cover. With a near plane of 0.3, a far plane of 600 and a shadow distance of 80, the slice
      // is 0.3 to 80. The floor of n + 1 keeps a tiny shadow distance from collapsing it.
      // Orthographic cameras use their full projection instead.
      float n = cam->nearClipPlane, f = std::min(cam->effectiveFar(), std::max(n + 1.f, quality.shadowDistance));
      Matrix4x4 sliceProj = cam->orthographic ? proj : glm::perspective(glm::radians(cam->fieldOfView), cam->aspect(), n, f);
      Matrix4x4 inv = glm::inverse(sliceProj * view);
      Vector3 corners[8];
      Vector3 center(0.f);
      // The three low bits of i choose the signs of x, y and z, giving the eight corners of the
      // clip cube: i = 5 is (1, -1, 1). The inverse matrix takes them to world space, and the
      // division by w undoes the perspective.
      for (int i = 0; i < 8; ++i) {
        Vector4 c = inv * Vector4((i & 1) ? 1.f : -1.f, (i & 2) ? 1.f : -1.f, (i & 4) ? 1.f : -1.f, 1.f);
        corners[i] = Vector3(c) / c.w;
        center += corners[i] / 8.f;
      }
      // A sphere around the slice keeps its size when the camera turns, so the texel size stays
      // constant, which the snapping below relies on. Rounding up to sixteenths absorbs float
      // noise: 20.03 becomes 20.0625.
      float radius = 0.f;
      for (const auto& c : corners) radius = std::max(radius, glm::length(c - center));
      radius = std::ceil(radius * 16.f) / 16.f;
      const float behind = 80.f;  // casters this far up-sun of the slice still throw shadows into it
      // lookAt breaks down when the view direction and the up vector are parallel, so a nearly
      // vertical sun uses another up axis.
      Vector3 up = std::abs(toSun.y) > 0.99f ? Vec3::forward : Vec3::up;
      Matrix4x4 lightView = glm::lookAt(center + toSun * (radius + behind), center, up);
      // The eye sits radius + behind from the centre, so this far plane just reaches the far side
      // of the sphere. With radius 20 the eye is 100 away, the sphere spans depths 80 to 120, and
      // the far plane is 120.
      Matrix4x4 lightProj = glm::ortho(-radius, radius, -radius, radius, 0.1f, 2.f * radius + behind);
      Matrix4x4 lvp = lightProj * lightView;
      // Snap to whole texels so the shadow edges do not crawl as the camera moves.
      Vector4 origin = lvp * Vector4(0, 0, 0, 1);
      // Converts clip units to texels. For a 2048 map half is 1024: an origin at 0.3 lies at texel
      // 307.2, so the projection is shifted by -0.2 / 1024 to land on 307.
      float half = static_cast<float>(d.shadowSize) * 0.5f;
      Vector2 o(origin.x * half, origin.y * half);
      Vector2 snap = (glm::round(o) - o) / half;
      // Column 3 is the translation; as w stays 1 in an orthographic projection, adding there
      // moves the whole image by that amount.
      lightProj[3][0] += snap.x;
      lightProj[3][1] += snap.y;
      lvp = lightProj * lightView;
      shadowMatrix = lvp;

      glBindFramebuffer(GL_FRAMEBUFFER, d.shadowFbo);
      glViewport(0, 0, d.shadowSize, d.shadowSize);
      glDepthMask(GL_TRUE);
      // The depth mask was enabled just before, as glClear would otherwise leave the old depths in
      // place.
      glClear(GL_DEPTH_BUFFER_BIT);
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_LESS);
      // Both sides are drawn, so open or thin meshes cast shadows whichever way they face the sun.
      glDisable(GL_CULL_FACE);
      glEnable(GL_POLYGON_OFFSET_FILL);
      // Pushes stored depths slightly away from the light, so that a lit surface does not shade
      // itself through rounding.
      glPolygonOffset(1.5f, 3.f);
      d.depth.Use();
      d.depth.Set("uViewProj", lvp);
      Frustum lf = FrustumOf(lvp);
      // Casters are tested against the light's volume, not the camera's view, because an object
      // off screen can still throw a shadow into it. The camera's layer mask is not consulted
      // here.
      for (MeshRenderer* r : meshRenderers) {
        if (!r->castShadows) continue;
        auto* filter = r->GetComponent<MeshFilter>();
        if (!filter || !filter->sharedMesh || filter->sharedMesh->vertexCount() == 0) continue;
        if (!Intersects(lf, r->bounds())) continue;
        Device::GpuMesh* g = d.MeshFor(filter->sharedMesh, stats_);
        d.depth.Set("uModel", r->transform().localToWorldMatrix());
        glBindVertexArray(g->vao);
        for (size_t s = 0; s < g->ranges.size(); ++s) {
          const auto& mats = r->sharedMaterials;
          // Sub-meshes beyond the material list share its last entry: three sub-meshes with two
          // materials use 0, 1, 1. Parts with a transparent material cast no shadow.
          const Material* m = mats.empty() ? nullptr : mats[std::min(s, mats.size() - 1)].get();
          if (m && m->transparent()) continue;
          glDrawElements(GL_TRIANGLES, g->ranges[s].second, GL_UNSIGNED_INT, reinterpret_cast<void*>(g->ranges[s].first));
          ++stats_.drawCalls;
          stats_.vertices += g->ranges[s].second;
        }
        ++stats_.shadowCasters;
      }
      glBindVertexArray(0);
      glDisable(GL_POLYGON_OFFSET_FILL);
    }

    // ---- camera target ----
    glBindFramebuffer(GL_FRAMEBUFFER, d.drawFbo());
    // The rect holds fractions of the target: x = 0.5 on a 1280-pixel width starts at 640. Width
    // and height are kept to at least one pixel.
    int vx = static_cast<int>(cam->rect.x * static_cast<float>(d.width)), vy = static_cast<int>(cam->rect.y * static_cast<float>(d.height));
    int vw = std::max(1, static_cast<int>(cam->rect.z * static_cast<float>(d.width)));
    int vh = std::max(1, static_cast<int>(cam->rect.w * static_cast<float>(d.height)));
    glViewport(vx, vy, vw, vh);
    // glClear ignores the viewport, so the scissor confines it to this camera's area and leaves
    // neighbouring cameras' pictures intact.
    glEnable(GL_SCISSOR_TEST);
    glScissor(vx, vy, vw, vh);
    glDepthMask(GL_TRUE);
    // The skybox case clears depth only, since the sky is about to cover the colour. Flags not
    // listed here keep both colour and depth from earlier cameras.
    if (cam->clearFlags == CameraClearFlags::SolidColor) {
      glClearColor(cam->backgroundColor.r, cam->backgroundColor.g, cam->backgroundColor.b, cam->backgroundColor.a);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (cam->clearFlags == CameraClearFlags::Skybox || cam->clearFlags == CameraClearFlags::Depth) {
      glClear(GL_DEPTH_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);

    if (cam->clearFlags == CameraClearFlags::Skybox) {
      // The sky writes no depth, so whatever is drawn after it is not hidden by it.
      glDepthMask(GL_FALSE);
      glDisable(GL_CULL_FACE);
      d.sky.Use();
      d.sky.Set("uInvViewProj", glm::inverse(viewProj));
      d.sky.Set("uCameraPos", camPos);
      d.sky.Set("uTop", Rgb(rs.skyTopColor));
      d.sky.Set("uHorizon", Rgb(rs.skyHorizonColor));
      d.sky.Set("uGround", Rgb(rs.skyGroundColor));
      d.sky.Set("uToSun", toSun);
      d.sky.Set("uSunColor", sunLight);
      d.sky.Set("uSunSize", rs.sunSize);
      glBindVertexArray(d.emptyVao);
      // Three vertices with no buffers behind them: the sky shader has to produce their positions
      // itself.
      glDrawArrays(GL_TRIANGLES, 0, 3);
      glBindVertexArray(0);
      ++stats_.drawCalls;
      glDepthMask(GL_TRUE);
    }

    // Lights nearest the camera (by distance to the edge of their range).
    std::vector<Light*> lights = pointLights;
    std::sort(lights.begin(), lights.end(), [&](const Light* a, const Light* b) {
      // A light 10 away with range 8 scores 2 and beats one 5 away with range 1, which scores 4,
      // so large distant lights are not dropped for small near ones.
      return glm::length(a->transform().position() - camPos) - a->range < glm::length(b->transform().position() - camPos) - b->range;
    });
    // Capped by the quality level and by the size of the shader's arrays; names below has exactly
    // that many entries.
    lights.resize(std::min<size_t>(lights.size(), static_cast<size_t>(std::clamp(quality.pixelLightCount, 0, gl::kMaxLights))));
    stats_.lights = static_cast<int>(lights.size());

    Program& lit = d.lit;
    lit.Use();
    lit.Set("uViewProj", viewProj);
    lit.Set("uShadowMatrix", shadowMatrix);
    lit.Set("uCameraPos", camPos);
    lit.Set("uToSun", toSun);
    lit.Set("uSunColor", sunLight);
    lit.Set("uAmbientSky", Rgb(rs.ambientSkyColor) * rs.ambientIntensity);
    lit.Set("uAmbientGround", Rgb(rs.ambientGroundColor) * rs.ambientIntensity);
    lit.Set("uShadowsOn", shadowsOn ? 1 : 0);
    lit.Set("uShadowStrength", Mathf::Clamp01(rs.shadowStrength));
    lit.Set("uShadowTexel", Vector2(1.f / static_cast<float>(d.shadowSize)));
    lit.Set("uFogMode", fogMode);
    lit.Set("uFogColor", Rgba(rs.fogColor));
    lit.Set("uFogParams", fogParams);
    // Sampler uniforms hold texture unit numbers: surface textures on unit 0, the shadow map on
    // unit 1, matching the bindings further down.
    lit.Set("uTexture", 0);
    lit.Set("uShadowMap", 1);
    lit.Set("uLightCount", static_cast<int>(lights.size()));
    // Uniform array element names, made once (Program caches locations by name pointer).
    static const auto names = [] {
      std::array<std::array<std::string, 4>, gl::kMaxLights> n;
      for (int i = 0; i < gl::kMaxLights; ++i) {
        std::string idx = "[" + std::to_string(i) + "]";
        n[static_cast<size_t>(i)] = {"uLightPosRange" + idx, "uLightColorType" + idx, "uLightDirCos" + idx, "uLightInnerCos" + idx};
      }
      return n;
    }();
    // Packs each light into four uniforms: position with range, colour with a spot flag, direction
    // with the outer cosine, and the inner cosine.
    for (size_t i = 0; i < lights.size(); ++i) {
      const Light* l = lights[i];
      const auto& n = names[i];
      Vector3 p = l->transform().position(), dir = l->transform().forward();
      lit.Set(n[0].c_str(), Vector4(p, std::max(0.01f, l->range)));
      lit.Set(n[1].c_str(), Vector4(Rgb(l->color) * l->intensity, l->type == LightType::Spot ? 1.f : 0.f));
      // Angles are full cone widths, so half is used: a 60 degree spot gives cos 30°, about 0.866.
      float outer = std::cos(glm::radians(std::clamp(l->spotAngle, 1.f, 179.f) * 0.5f));
      float inner = std::cos(glm::radians(std::clamp(std::min(l->innerSpotAngle, l->spotAngle), 0.f, 179.f) * 0.5f));
      lit.Set(n[2].c_str(), Vector4(dir, outer));
      // A narrower cone has the larger cosine, so the inner value must exceed the outer. The small
      // gap keeps the falloff between them from having zero width when both angles are equal.
      lit.Set(n[3].c_str(), std::max(inner, outer + 1e-3f));
    }
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, d.shadowTex);
    // Unit 0 is made active again because the texture binds below go to the active unit and would
    // otherwise replace the shadow map.
    glActiveTexture(GL_TEXTURE0);

    Frustum camFrustum = FrustumOf(viewProj);
    // One transparent sub-mesh put off until the opaque ones are done. Its pointers are used
    // within this camera's pass only.
    struct Pending {
      MeshRenderer* r;
      Device::GpuMesh* g;
      size_t sub;
      const Material* m;
      float dist;
    };
    std::vector<Pending> transparent;
    static const Material defaultMaterial(Color(0.8f, 0.8f, 0.8f));
    // Draws one sub-mesh with the lit program, which must be current. It sets the transform,
    // winding, culling and surface values; blending and depth writes are left to the caller, so
    // opaque and transparent passes share it.
    auto drawSub = [&](MeshRenderer* r, Device::GpuMesh* g, size_t s, const Material* m) {
      const Matrix4x4& model = r->transform().localToWorldMatrix();
      lit.Set("uModel", model);
      // Normals need the inverse transpose: under uneven scaling the plain matrix would tilt them
      // off the surface.
      glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(model)));
      lit.Set("uNormalMatrix", nm);
      // A negative determinant means the transform mirrors, as a scale of (-1, 1, 1) does. That
      // reverses the winding on screen, so the front face is swapped or culling would remove the
      // visible side.
      bool mirrored = glm::determinant(glm::mat3(model)) < 0.f;
      glFrontFace(mirrored ? GL_CCW : GL_CW);  // our front faces run clockwise on screen
      if (m->doubleSided) glDisable(GL_CULL_FACE);
      else glEnable(GL_CULL_FACE);
      // Values set on the renderer win over the shared material, so one object can be tinted
      // without changing others that use it.
      const MaterialPropertyBlock& block = r->propertyBlock();
      Color color = block.GetColor(Shader::ColorID(), m->color);
      Color emission = block.GetColor(Shader::EmissionColorID(), m->emissionColor);
      lit.Set("uColor", Rgba(color));
      lit.Set("uEmission", Rgb(emission));
      lit.Set("uMetallic", block.GetFloat(Shader::MetallicID(), m->metallic));
      lit.Set("uSmoothness", block.GetFloat(Shader::GlossinessID(), m->smoothness));
      lit.Set("uUnlit", m->unlit ? 1 : 0);
      lit.Set("uTiling", m->tiling);
      GLuint tex = d.TextureFor(m->mainTexture, stats_);
      lit.Set("uHasTexture", tex ? 1 : 0);
      if (tex) glBindTexture(GL_TEXTURE_2D, tex);
      // Overrides the camera-wide value for each draw, so a renderer that refuses shadows does not
      // affect the next one.
      lit.Set("uShadowsOn", shadowsOn && r->receiveShadows ? 1 : 0);
      glBindVertexArray(g->vao);
      glDrawElements(GL_TRIANGLES, g->ranges[s].second, GL_UNSIGNED_INT, reinterpret_cast<void*>(g->ranges[s].first));
      ++stats_.drawCalls;
      stats_.vertices += g->ranges[s].second;
    };

    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    for (MeshRenderer* r : meshRenderers) {
      if (!cam->cullingMask.Contains(r->gameObject().layer())) continue;
      auto* filter = r->GetComponent<MeshFilter>();
      if (!filter || !filter->sharedMesh || filter->sharedMesh->vertexCount() == 0) continue;
      Bounds b = r->bounds();
      if (!Intersects(camFrustum, b)) continue;
      Device::GpuMesh* g = d.MeshFor(filter->sharedMesh, stats_);
      for (size_t s = 0; s < g->ranges.size(); ++s) {
        if (g->ranges[s].second == 0) continue;
        const auto& mats = r->sharedMaterials;
        // The same last-entry rule as in the shadow pass; an empty list or a null entry falls back
        // to plain grey.
        const Material* m = mats.empty() ? &defaultMaterial : mats[std::min(s, mats.size() - 1)].get();
        if (!m) m = &defaultMaterial;
        if (m->transparent()) {
          // Depth is measured along the view direction to the centre of the renderer's bounds, so
          // all sub-meshes of one renderer share a value.
          transparent.push_back({r, g, s, m, glm::dot(b.center - camPos, camFwd)});
          continue;
        }
        drawSub(r, g, s, m);
      }
    }

    // ---- transparent meshes, back to front ----
    std::sort(transparent.begin(), transparent.end(), [](const Pending& a, const Pending& b) { return a.dist > b.dist; });
    glEnable(GL_BLEND);
    // Transparent surfaces are still tested against opaque depth but write none, so one cannot
    // hide another behind it. That is why they need sorting.
    glDepthMask(GL_FALSE);
    for (const Pending& p : transparent) {
      // Additive surfaces only add light to what is behind them; the others cover it in proportion
      // to alpha.
      if (p.m->renderMode == RenderMode::Additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      else glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      lit.Use();
      drawSub(p.r, p.g, p.sub, p.m);
    }
    glBindVertexArray(0);
    // Ribbons, billboards and lines are built facing the camera without regard to winding, so
    // culling would drop some of them.
    glDisable(GL_CULL_FACE);

    // ---- vertex-coloured geometry ----
    Program& cp = d.color;
    cp.Use();
    cp.Set("uViewProj", viewProj);
    cp.Set("uCameraPos", camPos);
    cp.Set("uFogMode", fogMode);
    cp.Set("uFogColor", Rgba(rs.fogColor));
    cp.Set("uFogParams", fogParams);
    cp.Set("uTexture", 0);
    // Sets blending, texture and shading mode for streamed geometry; the colour program must be
    // current. Mode 1 is used for particles and 0 for trails and lines. A null material means
    // plain alpha blending without a texture.
    auto useMaterial = [&](const Material* m, int mode) {
      bool additive = m && m->renderMode == RenderMode::Additive;
      if (additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      else glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      cp.Set("uAdditive", additive ? 1 : 0);
      cp.Set("uMode", mode);
      GLuint tex = m ? d.TextureFor(m->mainTexture, stats_) : 0;
      cp.Set("uHasTexture", tex ? 1 : 0);
      if (tex) glBindTexture(GL_TEXTURE_2D, tex);
    };
    std::vector<StreamVertex> verts;
    // Particles and trails are not shaded per pixel; unless their material is unlit or additive they
    // take the scene's light level as a whole, so smoke is grey by day and dim at night.
    Vector3 sceneLight = glm::clamp(0.5f * (Rgb(rs.ambientSkyColor) + Rgb(rs.ambientGroundColor)) * rs.ambientIntensity +
                                        sunLight * std::max(0.f, toSun.y) * 0.8f,
                                    Vector3(0.f), Vector3(1.f));
    auto tintOf = [&](const Material* m) {
      Color c = m ? m->color : Color::white();
      if (!m || m->unlit || m->renderMode == RenderMode::Additive) return c;
      return Color(c.r * sceneLight.x, c.g * sceneLight.y, c.b * sceneLight.z, c.a);
    };

    for (TrailRenderer* t : trails) {
      if (!cam->cullingMask.Contains(t->gameObject().layer())) continue;
      const auto& pts = t->points();
      if (pts.size() < 2 || !Intersects(camFrustum, t->bounds())) continue;
      const Material* m = t->sharedMaterial().get();
      Color tint = tintOf(m);
      // Trail points carry the time they were laid down, so their age is measured against the
      // runtime clock.
      float now = static_cast<float>(Runtime::Current().time().time);
      verts.clear();
      Vector3 faceLocal = t->transform().forward();
      // Each pair of neighbouring points becomes one quad of two triangles. Points closer than
      // about 0.00001 apart are skipped, since they give no usable direction.
      for (size_t i = 0; i + 1 < pts.size(); ++i) {
        const auto& a = pts[i];
        const auto& b = pts[i + 1];
        Vector3 seg = b.position - a.position;
        if (glm::dot(seg, seg) < 1e-10f) continue;
        // Finds the two ribbon edges and the colour at a point. Age runs from 0 when laid to 1 at
        // the end of the trail's time; a width going from 1 to 0 is 0.5 at half age, so each side
        // is 0.25 from the centre. A trail time of zero counts as fully aged.
        auto edge = [&](const TrailRenderer::Point& p, Vector3* l, Vector3* r, Vector4* c) {
          float age = t->time > 0.f ? Mathf::Clamp01((now - p.time) / t->time) : 1.f;
          float w = Mathf::LerpUnclamped(t->startWidth, t->endWidth, age) * 0.5f;
          Vector3 face = t->alignment == LineAlignment::View ? camPos - p.position : faceLocal;
          // Perpendicular to both the segment and the facing direction, so the ribbon shows its
          // flat side to the camera, or along the object's forward axis.
          Vector3 side = Vec3::Normalized(glm::cross(seg, face)) * w;
          *l = p.position - side;
          *r = p.position + side;
          Color col = Color::Lerp(t->startColor, t->endColor, age);
          *c = Vector4(col.r * tint.r, col.g * tint.g, col.b * tint.b, col.a * tint.a);
        };
        Vector3 al, ar, bl, br;
        Vector4 ac, bc;
        edge(a, &al, &ar, &ac);
        edge(b, &bl, &br, &bc);
        // The texture runs once along the whole trail: with 5 points, segment 1 covers 0.25 to
        // 0.5.
        float ua = static_cast<float>(i) / static_cast<float>(pts.size() - 1), ub = static_cast<float>(i + 1) / static_cast<float>(pts.size() - 1);
        verts.push_back({al, ac, {ua, 0}});
        verts.push_back({ar, ac, {ua, 1}});
        verts.push_back({br, bc, {ub, 1}});
        verts.push_back({al, ac, {ua, 0}});
        verts.push_back({br, bc, {ub, 1}});
        verts.push_back({bl, bc, {ub, 0}});
      }
      useMaterial(m, 0);
      d.Stream(verts, GL_TRIANGLES);
      stats_.vertices += static_cast<int>(verts.size());
      ++stats_.drawCalls;
    }

    Vector3 camRight = cam->transform().right(), camUp = cam->transform().up();
    // Far systems first so near smoke covers far smoke.
    std::sort(particleSystems.begin(), particleSystems.end(), [&](const ParticleSystem* a, const ParticleSystem* b) {
      return glm::dot(a->transform().position() - camPos, camFwd) > glm::dot(b->transform().position() - camPos, camFwd);
    });
    for (ParticleSystem* ps : particleSystems) {
      if (!cam->cullingMask.Contains(ps->gameObject().layer())) continue;
      const Material* m = ps->material.get();
      Color tint = tintOf(m);
      verts.clear();
      for (const auto& p : ps->particles()) {
        float hs = p.size() * 0.5f;
        // 2 × hs is the full size, so a lift of 0.5 raises the particle by half its height and
        // rests its lower edge on its position.
        Vector3 c = ps->WorldPosition(p) + Vector3(0.f, 2.f * hs * ps->lift, 0.f);
        // Drops particles wholly behind the camera; the margin of half a size keeps those that
        // still reach across its plane.
        if (glm::dot(c - camPos, camFwd) < -hs) continue;
        Color pc = p.color();
        Vector4 col(pc.r * tint.r, pc.g * tint.g, pc.b * tint.b, pc.a * tint.a);
        Vector3 rr = camRight * hs, uu = camUp * hs;
        if (ps->velocityStretch > 0.f) {
          // Long axis along the velocity as seen from the camera (its part across the line of sight).
          Vector3 view = c - camPos;
          float dist = glm::length(view);
          Vector3 v = ps->WorldVelocity(p);
          // Removes the part of the velocity that points along the line of sight, which leaves the
          // motion visible on screen.
          if (dist > 1e-4f) v -= view * (glm::dot(v, view) / (dist * dist));
          float speed = glm::length(v);
          if (speed > 1e-3f) {
            Vector3 along = v / speed;
            Vector3 across = dist > 1e-4f ? glm::cross(along, view / dist) : camRight;
            // The thresholds here leave the ordinary square billboard in place when there is no
            // visible motion or no usable direction, which would otherwise mean dividing by nearly
            // zero.
            if (glm::dot(across, across) > 1e-8f) {
              // Half length is half the size plus half the stretch: size 0.2, speed 10 and stretch
              // 0.05 give 0.1 + 0.25 = 0.35, a streak 0.7 long and 0.2 wide.
              uu = along * (hs + 0.5f * speed * ps->velocityStretch);
              rr = glm::normalize(across) * hs;
            }
          }
        }
        StreamVertex q0{c - rr - uu, col, {0, 0}}, q1{c + rr - uu, col, {1, 0}}, q2{c + rr + uu, col, {1, 1}}, q3{c - rr + uu, col, {0, 1}};
        // Two triangles sharing the diagonal from q0 to q2.
        verts.insert(verts.end(), {q0, q1, q2, q0, q2, q3});
        ++stats_.particles;
      }
      useMaterial(m, 1);
      d.Stream(verts, GL_TRIANGLES);
      stats_.vertices += static_cast<int>(verts.size());
      ++stats_.drawCalls;
    }

    if (!DebugDraw::lines().empty()) {
      verts.clear();
      for (const auto& l : DebugDraw::lines()) {
        Vector4 c = Rgba(l.color);
        verts.push_back({l.start, c, {0, 0}});
        verts.push_back({l.end, c, {0, 0}});
      }
      // Debug lines stay readable at a distance without fog. The next camera sets the fog mode
      // again before it draws.
      cp.Set("uFogMode", 0);
      useMaterial(nullptr, 0);
      d.Stream(verts, GL_LINES);
      stats_.vertices += static_cast<int>(verts.size());
      ++stats_.drawCalls;
    }
    // Restores the depth mask and blending before overlays run, so they start from a known state,
    // and so the next camera's depth clear works.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    for (RenderOverlay* o : overlays_) {
      // Bound again for each overlay, because the one before may have drawn to a target or
      // viewport of its own.
      glBindFramebuffer(GL_FRAMEBUFFER, d.drawFbo());
      glViewport(vx, vy, vw, vh);
      o->DrawInCamera(*cam, viewProj);
    }
  }

  // Overlays drawn over every camera (the screen-space UI).
  for (RenderOverlay* o : overlays_) {
    glBindFramebuffer(GL_FRAMEBUFFER, d.drawFbo());
    glViewport(0, 0, d.width, d.height);
    // Screen drawing covers the picture in call order, so the cameras' leftover depth must not
    // reject it.
    glDisable(GL_DEPTH_TEST);
    o->DrawOverScreen(d.width, d.height);
  }

  // Resolve anti-aliasing into the target that is read back and presented.
  if (d.msFbo) {
    // A multisampled framebuffer cannot be read back directly. The resolve needs equal source and
    // destination sizes, so scaling to the window is left to Present.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d.msFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d.fbo);
    glBlitFramebuffer(0, 0, d.width, d.height, 0, 0, d.width, d.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  ++stats_.framesRendered;
}

void RenderSystem::EndOfFrame() { DebugDraw::EndFrame(); }

// Returns the last rendered picture as RGBA with the top row first. It reads the resolved target,
// so Render must have run for the content to mean anything; without a device it returns false and
// leaves `rgba` untouched.
bool RenderSystem::ReadPixels(std::vector<uint8_t>& rgba) const {
  if (!device_) return false;
  const Device& d = *device_;
  std::vector<uint8_t> raw(static_cast<size_t>(d.width) * static_cast<size_t>(d.height) * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, d.fbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, d.width, d.height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  rgba.resize(raw.size());
  size_t row = static_cast<size_t>(d.width) * 4;
  for (int y = 0; y < d.height; ++y)
    std::copy_n(raw.data() + static_cast<size_t>(d.height - 1 - y) * row, row, rgba.data() + static_cast<size_t>(y) * row);
  return true;
}

// Writes a PNG, creating missing folders. A failure to create them is not reported by itself; it
// shows up as the failed write below.
bool RenderSystem::SaveScreenshot(const std::string& path, std::string& error) const {
  std::vector<uint8_t> px;
  if (!ReadPixels(px)) {
    error = "nothing has been rendered (no GPU device)";
    return false;
  }
  std::error_code ec;
  auto parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  // Opaque output: the target's alpha is whatever the last blend left there.
  for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
  if (!stbi_write_png(path.c_str(), device_->width, device_->height, 4, px.data(), device_->width * 4)) {
    error = fmt::format("{}: the screenshot could not be written", path);
    return false;
  }
  return true;
}

// Copies the resolved picture to the window's framebuffer, stretched to the window's size without
// keeping proportions. Showing it by swapping buffers is up to the caller.
void RenderSystem::Present(int windowWidth, int windowHeight) {
  if (!device_) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, device_->fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, device_->width, device_->height, 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace engine
