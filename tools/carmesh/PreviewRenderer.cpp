/*
 * Draws a car model from six directions on the CPU and writes the views as one PNG, three tiles
 * across and two down. Assemble flattens the meshes once into a list of triangles in vehicle
 * space, which all views share. For each view Render fits the projected car to the tile, and
 * Raster draws opaque triangles and then glass into a linear-light image with a depth buffer. The
 * tile is converted to sRGB bytes, copied into the sheet and labelled. The model's bounds must be
 * filled in beforehand, as they place the cameras.
 */
#include "carmesh/PreviewRenderer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <stb_easy_font.h>
#include <stb_image_write.h>

namespace carmesh {

namespace {

struct Vtx {
  glm::vec3 p, n;
  glm::vec4 c;
};
struct Tri {
  Vtx v[3];
  bool glass;
};

// The axes are unit vectors in vehicle space, at right angles to each other; depth is measured
// along forward.
struct Camera {
  glm::vec3 eye, right, up, forward;
  bool perspective = false;
};

struct Image {
  int w, h;
  std::vector<glm::vec3> rgb;  // linear
  // Starts at 1e30, so the first surface to reach a pixel passes the depth test.
  std::vector<float> depth;
  Image(int w_, int h_) : w(w_), h(h_), rgb(static_cast<size_t>(w_ * h_)), depth(static_cast<size_t>(w_ * h_), 1e30f) {}
};

float ToSrgb(float c) {
  c = std::clamp(c, 0.f, 1.f);
  return c <= 0.0031308f ? 12.92f * c : 1.055f * std::pow(c, 1 / 2.4f) - 0.055f;
}

std::vector<Tri> Assemble(const CarModel& car, const PreviewOptions& opt) {
  std::vector<Tri> tris;
  auto add = [&](const MeshEntry& e, const glm::mat3& rot, const glm::vec3& at) {
    const MeshData& m = e.mesh;
    for (const Primitive& p : m.primitives)
      for (size_t t = 0; t + 2 < p.indices.size(); t += 3) {
        Tri tri;
        tri.glass = p.material == "glass";
        for (int k = 0; k < 3; ++k) {
          uint32_t i = p.indices[t + static_cast<size_t>(k)];
          tri.v[k] = {rot * m.positions[i] + at, rot * m.normals[i], i < m.colors.size() ? m.colors[i] : glm::vec4(1.f)};
        }
        tris.push_back(tri);
      }
  };
  for (const MeshEntry& e : car.meshes) {
    if (e.kind == "collision") continue;
    // Glass with a parent goes as well; otherwise the window of a hidden door would hang in the
    // air.
    if (opt.hideParts && (e.kind == "part" || (e.kind == "glass" && !e.parent.empty()))) continue;
    if (e.kind == "wheel") {
      for (const auto& [where, c] : car.wheelCenters) {
        // "Wheel_F" goes to its own wheel; "Wheel" to every wheel without a mesh of its own.
        bool own = e.mesh.name == "Wheel_" + where;
        if (!own && (e.mesh.name != "Wheel" || car.Find("Wheel_" + where))) continue;
        // Half a turn about the vertical axis for names ending in L, turning the wheel's outer
        // face to the other side. It is a rotation and not a mirror, so the winding survives and
        // back-face culling still works.
        glm::mat3 rot = where.back() == 'L' ? glm::mat3(glm::vec3(-1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 0, -1)) : glm::mat3(1.f);
        add(e, rot, c);
      }
      continue;
    }
    glm::mat3 rot(1.f);
    if (e.kind == "steeringWheel")
      rot = glm::mat3(glm::rotate(glm::mat4(1.f), glm::radians(car.steeringWheelTilt), glm::vec3(1, 0, 0)));
    add(e, rot, e.pivot);
  }
  return tris;
}

// Draws either the opaque or the glass triangles. Offset and scale map camera-plane units to
// pixels and must be the ones fitted for the same camera.
void Raster(Image& img, const Camera& cam, const std::vector<Tri>& tris, const glm::vec2& offset, float scale,
            bool glassPass, bool wire) {
  const glm::vec3 light = glm::normalize(glm::vec3(-0.35f, 0.85f, 0.45f));
  auto project = [&](const glm::vec3& p, float& depth) {
    glm::vec3 d = p - cam.eye;
    depth = glm::dot(d, cam.forward);
    glm::vec2 s(glm::dot(d, cam.right), glm::dot(d, cam.up));
    // The clamp keeps points at or behind the eye from dividing by zero or flipping sign.
    if (cam.perspective) s /= std::max(depth, 0.01f);
    // Minus because image rows grow downwards while the camera's up axis points up.
    return glm::vec2(offset.x + s.x * scale, offset.y - s.y * scale);
  };
  for (const Tri& t : tris) {
    if (t.glass != glassPass) continue;
    glm::vec3 fn = glm::cross(t.v[1].p - t.v[0].p, t.v[2].p - t.v[0].p);
    // With an orthographic camera the direction to the eye is the same everywhere.
    glm::vec3 toEye = cam.perspective ? cam.eye - t.v[0].p : -cam.forward;
    if (glm::dot(fn, toEye) <= 0) continue;  // back face
    glm::vec2 s[3];
    float z[3];
    glm::vec3 col[3];
    float alpha[3];
    for (int k = 0; k < 3; ++k) {
      s[k] = project(t.v[k].p, z[k]);
      glm::vec3 n = glm::normalize(t.v[k].n);
      glm::vec3 v = glm::normalize(cam.perspective ? cam.eye - t.v[k].p : -cam.forward);
      float diff = std::max(0.f, glm::dot(n, light));
      float facing = std::max(0.f, glm::dot(n, v));
      // The half vector between light and view gives the highlight; the power of 40 keeps it
      // tight.
      glm::vec3 h = glm::normalize(light + v);
      float highlight = std::pow(std::max(0.f, glm::dot(n, h)), 40.f) * 0.35f;
      glm::vec3 base(t.v[k].c);
      // Ambient, lamp-side and viewer-facing light. The last keeps surfaces turned from the light
      // readable. At most they sum to 0.22 + 0.6 + 0.28 = 1.1, and ToSrgb clamps the excess.
      col[k] = base * (0.22f + 0.6f * diff + 0.28f * facing) + glm::vec3(highlight);
      alpha[k] = t.glass ? t.v[k].c.w : 1.f;
    }
    // Twice the signed area on screen. Dividing the weights by it, sign included, makes them
    // positive inside the triangle whichever way it winds on screen.
    float area = (s[1].x - s[0].x) * (s[2].y - s[0].y) - (s[2].x - s[0].x) * (s[1].y - s[0].y);
    if (std::abs(area) < 1e-8f) continue;
    // The pixel box is clipped to the tile, so the writes below stay inside the image.
    int x0 = std::max(0, static_cast<int>(std::floor(std::min({s[0].x, s[1].x, s[2].x}))));
    int x1 = std::min(img.w - 1, static_cast<int>(std::ceil(std::max({s[0].x, s[1].x, s[2].x}))));
    int y0 = std::max(0, static_cast<int>(std::floor(std::min({s[0].y, s[1].y, s[2].y}))));
    int y1 = std::min(img.h - 1, static_cast<int>(std::ceil(std::max({s[0].y, s[1].y, s[2].y}))));
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        glm::vec2 p(x + 0.5f, y + 0.5f);
        // Each weight is 1 at its own corner and 0 on the opposite edge; a negative one means the
        // pixel centre lies outside.
        float w0 = ((s[1].x - p.x) * (s[2].y - p.y) - (s[2].x - p.x) * (s[1].y - p.y)) / area;
        float w1 = ((s[2].x - p.x) * (s[0].y - p.y) - (s[0].x - p.x) * (s[2].y - p.y)) / area;
        float w2 = 1 - w0 - w1;
        if (w0 < 0 || w1 < 0 || w2 < 0) continue;
        float d = w0 * z[0] + w1 * z[1] + w2 * z[2];
        size_t i = static_cast<size_t>(y * img.w + x);
        if (d >= img.depth[i]) continue;
        glm::vec3 c = col[0] * w0 + col[1] * w1 + col[2] * w2;
        // A weight near 0 means the pixel is close to an edge, so the line's width follows the
        // size of the triangle: 4 % of its height.
        if (wire && std::min({w0, w1, w2}) < 0.04f) c *= 0.45f;
        if (glassPass) {
          float a = alpha[0] * w0 + alpha[1] * w1 + alpha[2] * w2;
          // Glass leaves the depth untouched, so another pane behind this one still blends in,
          // while opaque surfaces in front hide both.
          img.rgb[i] = img.rgb[i] * (1 - a) + c * a;
        } else {
          img.rgb[i] = c;
          img.depth[i] = d;
        }
      }
  }
}

// Writes into the finished sRGB bytes at twice the font's size. The static buffer is shared by all
// calls, so this must not run on two threads at once.
void Label(std::vector<unsigned char>& out, int W, int H, int x, int y, const std::string& text) {
  static char buffer[60000];
  int quads = stb_easy_font_print(0, 0, const_cast<char*>(text.c_str()), nullptr, buffer, sizeof(buffer));
  const float k = 2;  // scale
  for (int q = 0; q < quads; ++q) {
    // stb_easy_font emits four vertices a quad, 16 bytes each: x, y, z as floats and a 4-byte
    // colour. Hence the step of 64 bytes per quad here and of 4 floats per vertex below.
    const float* v = reinterpret_cast<const float*>(buffer + q * 4 * 16);
    float qx0 = v[0], qy0 = v[1], qx1 = v[0], qy1 = v[1];
    for (int c = 1; c < 4; ++c) {
      qx0 = std::min(qx0, v[c * 4]), qx1 = std::max(qx1, v[c * 4]);
      qy0 = std::min(qy0, v[c * 4 + 1]), qy1 = std::max(qy1, v[c * 4 + 1]);
    }
    for (int py = static_cast<int>(y + qy0 * k); py < static_cast<int>(y + qy1 * k); ++py)
      for (int px = static_cast<int>(x + qx0 * k); px < static_cast<int>(x + qx1 * k); ++px)
        if (px >= 0 && py >= 0 && px < W && py < H)
          for (int ch = 0; ch < 3; ++ch) out[static_cast<size_t>((py * W + px) * 3 + ch)] = 20;
  }
}

}  // namespace

void PreviewRenderer::Render(const CarModel& car, const std::filesystem::path& png, const PreviewOptions& opt) {
  const std::vector<Tri> tris = Assemble(car, opt);
  const int tw = opt.tileWidth, th = opt.tileHeight, W = tw * 3, H = th * 2;
  std::vector<unsigned char> out(static_cast<size_t>(W * H * 3));
  const glm::vec3 centre = car.bounds.center();
  // Half the diagonal of the bounds, so the sphere of this radius round the centre holds the whole
  // box.
  const float radius = glm::length(car.bounds.size()) * 0.5f;

  struct View {
    const char* name;
    Camera cam;
  };
  auto ortho = [&](const char* name, glm::vec3 right, glm::vec3 up, glm::vec3 forward) {
    // Four radii back, the box lies between 3 and 5 radii in front of the eye.
    return View{name, {centre - forward * (radius * 4), right, up, forward, false}};
  };
  auto perspective = [&](const char* name, glm::vec3 forward) {
    // The axes are left-handed: looking along +Z with Y up, right is +X. Swapping the cross
    // product's operands would mirror the picture. The forward vector must not be vertical, or the
    // product is zero.
    glm::vec3 f = glm::normalize(forward), r = glm::normalize(glm::cross(glm::vec3(0, 1, 0), f));
    return View{name, {centre - f * (radius * 3.2f), r, glm::cross(f, r), f, true}};
  };
  std::vector<View> views = {
      ortho("side (right)", {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}),
      ortho("front", {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}),
      ortho("rear", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}),
      ortho("top", {1, 0, 0}, {0, 0, 1}, {0, -1, 0}),
      perspective("three-quarter front", {0.75f, -0.42f, -0.9f}),
      perspective("three-quarter rear", {-0.8f, -0.45f, 0.85f}),
  };
  for (size_t vi = 0; vi < views.size(); ++vi) {
    const Camera& cam = views[vi].cam;
    Image img(tw, th);
    for (int y = 0; y < th; ++y)
      for (int x = 0; x < tw; ++x) {
        // Background gradient in linear light, from 0.78 at the top to about 0.53 at the bottom.
        float g = 0.78f - 0.25f * y / th;
        img.rgb[static_cast<size_t>(y * tw + x)] = glm::vec3(g * 0.92f, g * 0.95f, g);
      }
    // Fit the car in the tile.
    glm::vec2 mn(1e30f), mx(-1e30f);
    for (const Tri& t : tris)
      for (const Vtx& v : t.v) {
        glm::vec3 d = v.p - cam.eye;
        glm::vec2 s(glm::dot(d, cam.right), glm::dot(d, cam.up));
        // Must match the projection in Raster, or the fitted scale and offset would be wrong.
        if (cam.perspective) s /= std::max(glm::dot(d, cam.forward), 0.01f);
        mn = glm::min(mn, s);
        mx = glm::max(mx, s);
      }
    // The tighter axis decides, with 12 % left as margin. A car spanning 4.4 by 1.4 in a 640 x 400
    // tile gives min(145.5, 285.7) * 0.88 = 128 pixels per unit, about 563 pixels wide.
    float scale = 0.88f * std::min(tw / (mx.x - mn.x), th / (mx.y - mn.y));
    glm::vec2 mid = (mn + mx) * 0.5f;
    // Puts the middle of the projected car at the tile's centre. The y term has the opposite sign
    // because project subtracts y.
    glm::vec2 offset(tw * 0.5f - mid.x * scale, th * 0.5f + mid.y * scale);
    // Ground line in the side and front views.
    if (!cam.perspective && std::abs(cam.up.y) > 0.9f) {
      // Height 0 in vehicle space, projected as Raster does it. The line goes in before the car
      // and sets no depth, so the car covers it.
      float yScreen = offset.y - glm::dot(glm::vec3(0, 0, 0) - cam.eye, cam.up) * scale;
      int gy = static_cast<int>(yScreen);
      for (int y = std::max(0, gy); y < std::min(th, gy + 2); ++y)
        for (int x = 0; x < tw; ++x) img.rgb[static_cast<size_t>(y * tw + x)] = glm::vec3(0.25f);
    }
    Raster(img, cam, tris, offset, scale, false, opt.wireframe);
    // Glass comes second because it blends over the finished opaque colours and tests against
    // their depth.
    Raster(img, cam, tris, offset, scale, true, false);
    // Tiles fill row by row: view 4 lands in column 1, row 1, which is (640, 400) at the default
    // size.
    int ox = static_cast<int>(vi % 3) * tw, oy = static_cast<int>(vi / 3) * th;
    for (int y = 0; y < th; ++y)
      for (int x = 0; x < tw; ++x) {
        glm::vec3 c = img.rgb[static_cast<size_t>(y * tw + x)];
        size_t o = static_cast<size_t>(((oy + y) * W + ox + x) * 3);
        out[o] = static_cast<unsigned char>(ToSrgb(c.x) * 255 + 0.5f);
        out[o + 1] = static_cast<unsigned char>(ToSrgb(c.y) * 255 + 0.5f);
        out[o + 2] = static_cast<unsigned char>(ToSrgb(c.z) * 255 + 0.5f);
      }
    Label(out, W, H, ox + 10, oy + 8, std::string(car.name) + " - " + views[vi].name);
  }
  std::error_code ec;
  // The error code is not examined; if the folder could not be made, the write below fails and
  // throws.
  std::filesystem::create_directories(png.parent_path(), ec);
  if (!stbi_write_png(png.string().c_str(), W, H, 3, out.data(), W * 3))
    throw std::runtime_error(png.string() + ": cannot write the preview");
}

}  // namespace carmesh
