/*
 * Keeps one feed body and a set of picture files in a folder and finds them again at a later
 * start. Nothing is read or written while the folder name is empty. Picture file names come from
 * KeyOf, so storing, looking up and cleaning agree on them without an index. Both stores go
 * through Write, which fills a temporary file and renames it over the old one; KeepOnly clears
 * pictures outside the given list and leftover temporary files.
 */
#include "game/promotion/PromotionCache.h"

#include <fmt/format.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>

#include "engine/core/Log.h"

namespace fs = std::filesystem;

namespace game {

namespace {
constexpr const char* kFeedFile = "feed.json";
constexpr const char* kPictureExtension = ".img";
}  // namespace

PromotionCache::PromotionCache(std::string folder, size_t maxFeedBytes, size_t maxPictureBytes)
    : folder_(std::move(folder)), maxFeedBytes_(maxFeedBytes), maxPictureBytes_(maxPictureBytes) {}

std::string PromotionCache::KeyOf(std::string_view url) {
  // The seed and the multiplier decide every picture name: with other numbers the files already on
  // disk would not be found, and KeepOnly would delete them.
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : url) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return fmt::format("{:016x}", h);
}

std::string PromotionCache::PicturePath(std::string_view url) const {
  if (!enabled()) return {};
  return (fs::path(folder_) / (KeyOf(url) + kPictureExtension)).string();
}

bool PromotionCache::HasPicture(std::string_view url) const {
  if (!enabled()) return false;
  std::error_code ec;
  return fs::is_regular_file(PicturePath(url), ec);
}

std::string PromotionCache::LoadFeed() const {
  if (!enabled()) return {};
  fs::path path = fs::path(folder_) / kFeedFile;
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return {};
  auto size = fs::file_size(path, ec);
  // Checked before the buffer is made, so an oversized file costs no memory. A file of exactly
  // maxFeedBytes_ is still read.
  if (ec || size > maxFeedBytes_) {
    engine::Log::Warning("promotion cache: {} is {} bytes, more than the {} a feed may have; not used", path.string(),
                         ec ? 0 : size, maxFeedBytes_);
    return {};
  }
  std::ifstream in(path, std::ios::binary);
  std::string body(static_cast<size_t>(size), '\0');
  // Fewer bytes than measured count as a failure, so half a body is not returned.
  if (!in.read(body.data(), static_cast<std::streamsize>(size))) {
    engine::Log::Warning("promotion cache: cannot read {}", path.string());
    return {};
  }
  return body;
}

bool PromotionCache::Write(const std::string& name, std::string_view bytes) const {
  std::error_code ec;
  fs::create_directories(folder_, ec);
  fs::path path = fs::path(folder_) / name;
  fs::path tmp = path;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the last bytes, so a full disk shows in the stream state before the rename
    // replaces the old file.
    out.close();
    if (!out) {
      engine::Log::Warning("promotion cache: cannot write {}", tmp.string());
      fs::remove(tmp, ec);
      return false;
    }
  }
  fs::rename(tmp, path, ec);
  if (ec) {
    engine::Log::Warning("promotion cache: cannot replace {}: {}", path.string(), ec.message());
    fs::remove(tmp, ec);
    return false;
  }
  return true;
}

void PromotionCache::StoreFeed(std::string_view body) const {
  if (!enabled() || body.size() > maxFeedBytes_) return;
  Write(kFeedFile, body);
}

void PromotionCache::StorePicture(std::string_view url, std::string_view bytes) const {
  if (!enabled() || bytes.empty() || bytes.size() > maxPictureBytes_) return;
  Write(KeyOf(url) + kPictureExtension, bytes);
}

void PromotionCache::KeepOnly(const std::vector<std::string>& urls) const {
  if (!enabled()) return;
  std::set<std::string> keep;
  for (const auto& u : urls) keep.insert(KeyOf(u) + kPictureExtension);
  std::error_code ec;
  fs::directory_iterator it(folder_, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    std::string file = p.filename().string();
    // feed.json has neither extension and stays; an empty URL list makes every picture stale.
    bool stale = (p.extension() == kPictureExtension && !keep.count(file)) || p.extension() == ".tmp";
    if (stale && it->is_regular_file()) {
      // A separate error code, because a failed delete stored in ec would end the loop.
      std::error_code rm;
      fs::remove(p, rm);
    }
  }
}

}  // namespace game
