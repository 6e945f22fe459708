#pragma once
// Decodes a downloaded picture (PNG, JPEG, BMP, GIF, TGA: whatever stb_image reads) into RGBA8 pixels,
// after reading only the header to refuse sizes above the limits, so a small file that claims
// 100 000 × 100 000 pixels (a decompression bomb) never gets its buffer. Safe to call on any thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct PictureLimits {
  int maxSide = 4096;                   ///< widest and tallest picture accepted, pixels
  int64_t maxPixels = 2048 * 2048;      ///< width × height accepted (4 bytes each once decoded)
};

struct DecodedPicture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  ///< rows from the top, 4 bytes per pixel
};

class PictureDecoder {
 public:
  /// False, with `error` saying why (not a picture, too large, broken data), on failure.
  static bool Decode(std::string_view bytes, const PictureLimits& limits, DecodedPicture& out, std::string& error);
};

}  // namespace engine
