#include "engine/net/PictureDecoder.h"

#include <stb/stb_image.h>

#include <fmt/format.h>

#include <climits>

namespace engine {

namespace {

std::string TooLarge(int64_t w, int64_t h, const PictureLimits& limits) {
  return fmt::format("picture of {} x {} pixels is larger than allowed ({} per side, {} pixels)", w, h, limits.maxSide,
                     limits.maxPixels);
}

bool WithinLimits(int64_t w, int64_t h, const PictureLimits& limits) {
  return w <= limits.maxSide && h <= limits.maxSide && w * h <= limits.maxPixels;
}

/// A PNG's size straight from its IHDR chunk: stb_image refuses the largest claims without saying
/// how large they were, and a plain "too large" is what the log should show.
bool PngSize(std::string_view b, int64_t& w, int64_t& h) {
  static constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
  if (b.size() < 24 || b.substr(0, 8) != std::string_view(kSignature, 8) || b.substr(12, 4) != "IHDR") return false;
  auto be32 = [&](size_t at) {
    int64_t v = 0;
    for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
  };
  w = be32(16);
  h = be32(20);
  return true;
}

}  // namespace

bool PictureDecoder::Decode(std::string_view bytes, const PictureLimits& limits, DecodedPicture& out,
                            std::string& error) {
  if (bytes.empty()) {
    error = "not a picture: the body is empty";
    return false;
  }
  if (bytes.size() > static_cast<size_t>(INT_MAX)) {
    error = fmt::format("not a picture: {} bytes is more than the decoder reads", bytes.size());
    return false;
  }
  if (int64_t pw = 0, ph = 0; PngSize(bytes, pw, ph) && !WithinLimits(pw, ph, limits)) {
    error = TooLarge(pw, ph, limits);
    return false;
  }
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int length = static_cast<int>(bytes.size());
  int w = 0, h = 0, channels = 0;
  // The header alone: no pixel buffer is made before the size is known to be acceptable.
  if (!stbi_info_from_memory(data, length, &w, &h, &channels)) {
    const char* why = stbi_failure_reason();
    error = fmt::format("not a picture ({})", why ? why : "unknown format");
    return false;
  }
  if (w <= 0 || h <= 0) {
    error = fmt::format("not a picture (a size of {} x {})", w, h);
    return false;
  }
  if (!WithinLimits(w, h, limits)) {
    error = TooLarge(w, h, limits);
    return false;
  }
  int dw = 0, dh = 0;
  stbi_uc* pixels = stbi_load_from_memory(data, length, &dw, &dh, &channels, 4);
  if (!pixels) {
    const char* why = stbi_failure_reason();
    error = fmt::format("broken picture ({})", why ? why : "unknown error");
    return false;
  }
  if (dw != w || dh != h) {  // a header that says one size and data that decodes to another
    stbi_image_free(pixels);
    error = fmt::format("broken picture (header says {} x {}, data decodes to {} x {})", w, h, dw, dh);
    return false;
  }
  out.width = dw;
  out.height = dh;
  out.rgba.assign(pixels, pixels + static_cast<size_t>(dw) * static_cast<size_t>(dh) * 4);
  stbi_image_free(pixels);
  return true;
}

}  // namespace engine
