#pragma once
// The last good promotion feed and its pictures, kept in <data folder>/promotion so that the next
// start shows the tiles at once and a start without a network still has them. File names never come
// from a URL: the feed is "feed.json" and each picture "<16 hex digits>.img", a hash of its URL. Sizes
// are bounded on read and write (the same limits as the downloads), writes go through a temporary file
// and a rename (a killed game leaves the old file or the new one, never half of one), and pictures that
// the kept feed no longer names are removed. Every failure is logged and leaves the game running.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace game {

class PromotionCache {
 public:
  /// A cache in `folder` (made when first written); an empty folder keeps nothing.
  PromotionCache(std::string folder, size_t maxFeedBytes, size_t maxPictureBytes);
  PromotionCache() = default;

  bool enabled() const { return !folder_.empty(); }
  const std::string& folder() const { return folder_; }

  /// The kept feed, or "" when there is none or it cannot be used (logged).
  std::string LoadFeed() const;
  void StoreFeed(std::string_view body) const;

  /// Where the picture of `url` is kept ("" when the cache is off).
  std::string PicturePath(std::string_view url) const;
  bool HasPicture(std::string_view url) const;
  void StorePicture(std::string_view url, std::string_view bytes) const;
  /// Removes kept pictures (and stray temporary files) that none of `urls` names.
  void KeepOnly(const std::vector<std::string>& urls) const;

  /// 16 lower-case hex digits (FNV-1a, 64 bits) naming the picture of `url`.
  static std::string KeyOf(std::string_view url);

 private:
  bool Write(const std::string& name, std::string_view bytes) const;
  std::string folder_;
  size_t maxFeedBytes_ = 0, maxPictureBytes_ = 0;
};

}  // namespace game
