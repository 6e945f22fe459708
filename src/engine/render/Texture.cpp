/*
 * Stores, decodes and edits RGBA8 pixels. Both the constructor and LoadFile end in SetPixels,
 * which fixes the buffer's size and raises the version that tells the renderer to upload again.
 */
#include "engine/render/Texture.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <filesystem>
#include <fmt/format.h>

namespace engine {

namespace {
// Adding 0.5 rounds to nearest: 0.5 becomes 128, and 1 gives 255.5, cut to 255.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }
}  // namespace

Texture::Texture(int width, int height, Color fill) {
  std::vector<uint8_t> px(static_cast<size_t>(std::max(0, width) * std::max(0, height)) * 4);
  for (size_t i = 0; i < px.size(); i += 4) {
    px[i] = ToByte(fill.r);
    px[i + 1] = ToByte(fill.g);
    px[i + 2] = ToByte(fill.b);
    px[i + 3] = ToByte(fill.a);
  }
  SetPixels(width, height, std::move(px));
}

std::shared_ptr<Texture> Texture::LoadFile(const std::string& path, std::string& error) {
  if (!std::filesystem::exists(path)) {
    error = fmt::format("{}: file not found", path);
    return nullptr;
  }
  int w = 0, h = 0, n = 0;
  // The last argument asks for four channels whatever the file holds, hence the size w * h * 4
  // below. The buffer belongs to stb, so it is copied before being freed.
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
  if (!data) {
    error = fmt::format("{}: not a readable image: {}", path, stbi_failure_reason() ? stbi_failure_reason() : "unknown error");
    return nullptr;
  }
  auto t = std::make_shared<Texture>();
  t->SetPixels(w, h, std::vector<uint8_t>(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4));
  stbi_image_free(data);
  return t;
}

void Texture::SetPixels(int width, int height, std::vector<uint8_t> rgba) {
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  // Pads short input with zero bytes and cuts long input, so the index sums in SetPixel and
  // GetPixel stay inside the buffer.
  rgba.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
  pixels_ = std::move(rgba);
  MarkChanged();
}

void Texture::SetPixel(int x, int y, const Color& c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  // With width 4, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 = 36.
  size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
  pixels_[i] = ToByte(c.r);
  pixels_[i + 1] = ToByte(c.g);
  pixels_[i + 2] = ToByte(c.b);
  pixels_[i + 3] = ToByte(c.a);
  MarkChanged();
}

Color Texture::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::clear();
  size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
  return {pixels_[i] / 255.f, pixels_[i + 1] / 255.f, pixels_[i + 2] / 255.f, pixels_[i + 3] / 255.f};
}

}  // namespace engine
