#pragma once
// An RGBA8 image on the CPU, uploaded by the renderer on first use and again after each change
// (version()). Loaded from PNG (or any format stb_image reads) or generated from a description.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/math/Math.h"

namespace engine {

enum class FilterMode { Point, Bilinear, Trilinear };
enum class TextureWrapMode { Repeat, Clamp };

class Texture : public Asset {
 public:
  Texture() = default;
  Texture(int width, int height, Color fill = Color::white());

  /// Decodes an image file. Null with `error` naming the file on failure.
  static std::shared_ptr<Texture> LoadFile(const std::string& path, std::string& error);

  int width() const { return width_; }
  int height() const { return height_; }
  /// Rows from the top of the image, 4 bytes (RGBA) per pixel.
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  void SetPixels(int width, int height, std::vector<uint8_t> rgba);
  void SetPixel(int x, int y, const Color& c);
  Color GetPixel(int x, int y) const;

  FilterMode filterMode = FilterMode::Trilinear;
  TextureWrapMode wrapMode = TextureWrapMode::Repeat;

  uint64_t version() const { return version_; }
  void MarkChanged() { ++version_; }

 private:
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> pixels_;
  uint64_t version_ = 1;
};

}  // namespace engine
