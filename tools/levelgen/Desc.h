#pragma once
// Reading the district and level descriptions: a JSON object with the file it came from and the
// dotted path of the field being read ("goal.bay.size"), so that every error reads
// "FILE: field.path: message" and the build stops on it. Each object remembers the keys that were
// asked for; Done() turns any other key (a misspelling) into an error that lists the known ones.

#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

namespace levelgen {

class DescError : public std::runtime_error {
 public:
  DescError(const std::string& file, const std::string& field, const std::string& message)
      : std::runtime_error(file + ": " + (field.empty() ? std::string() : field + ": ") + message) {}
};

class Desc {
 public:
  using Json = nlohmann::json;
  /// Reads and parses a file; a missing file or broken JSON is a DescError naming it.
  static Json ReadFile(const std::string& path);

  Desc(const Json& object, std::string file, std::string path = "");

  const std::string& file() const { return file_; }
  const std::string& path() const { return path_; }
  const Json& json() const { return object_; }
  std::string Field(const std::string& key) const { return path_.empty() ? key : path_ + "." + key; }
  [[noreturn]] void Fail(const std::string& key, const std::string& message) const;

  bool Has(const std::string& key);
  /// Numbers in [lo, hi]; without a default the key is required.
  float Float(const std::string& key, float lo, float hi, std::optional<float> fallback = std::nullopt);
  int Int(const std::string& key, int lo, int hi, std::optional<int> fallback = std::nullopt);
  bool Bool(const std::string& key, std::optional<bool> fallback = std::nullopt);
  std::string String(const std::string& key, std::optional<std::string> fallback = std::nullopt);
  /// One of `choices`.
  std::string Choice(const std::string& key, const std::vector<std::string>& choices,
                     std::optional<std::string> fallback = std::nullopt);
  /// [x, z] on the ground plane, each coordinate within ±limit.
  glm::vec2 Vec2(const std::string& key, float limit, std::optional<glm::vec2> fallback = std::nullopt);
  glm::vec3 Vec3(const std::string& key, float limit, std::optional<glm::vec3> fallback = std::nullopt);
  /// Two numbers [lo, hi] with lo <= hi, both within [min, max].
  glm::vec2 Range(const std::string& key, float min, float max, std::optional<glm::vec2> fallback = std::nullopt);
  /// A nested object (required unless `optional`; then absent gives an empty object).
  Desc Object(const std::string& key, bool optional = false);
  /// The elements of an array (required unless `optional`).
  std::vector<Desc> Objects(const std::string& key, bool optional = false);
  /// An array of [x, z] points.
  std::vector<glm::vec2> Points(const std::string& key, float limit, bool optional = false);
  /// The raw JSON value (null when absent), for values passed through unchanged.
  Json Raw(const std::string& key);

  /// Fails on any key that was not asked for.
  void Done() const;

 private:
  const Json& At(const std::string& key);
  static glm::vec2 ReadVec2(const Desc& d, const std::string& field, const Json& v, float limit);

  Json object_;
  std::string file_, path_;
  std::set<std::string> known_;
};

}  // namespace levelgen
