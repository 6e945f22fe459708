#pragma once
// Per-renderer overrides of material values without copying the material (a lamp's emission fade).
// Only the values set here override; an empty block changes nothing.

#include <string_view>
#include <unordered_map>

#include "engine/math/Math.h"

namespace engine {

class MaterialPropertyBlock {
 public:
  void SetColor(int id, const Color& c) { colors_[id] = c; }
  void SetColor(std::string_view name, const Color& c);
  void SetFloat(int id, float v) { floats_[id] = v; }
  void SetFloat(std::string_view name, float v);
  /// The stored colour, or `fallback` when none is set.
  Color GetColor(int id, const Color& fallback = Color::black()) const;
  float GetFloat(int id, float fallback = 0.f) const;
  bool HasColor(int id) const { return colors_.count(id) > 0; }
  bool HasFloat(int id) const { return floats_.count(id) > 0; }
  bool isEmpty() const { return colors_.empty() && floats_.empty(); }
  void Clear() {
    colors_.clear();
    floats_.clear();
  }

 private:
  std::unordered_map<int, Color> colors_;
  std::unordered_map<int, float> floats_;
};

}  // namespace engine
