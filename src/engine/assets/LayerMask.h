#pragma once
// A 32-bit set of physics layers. Layer names come from the project settings.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

struct LayerMask {
  int32_t value = 0;

  constexpr LayerMask() = default;
  constexpr LayerMask(int32_t v) : value(v) {}
  constexpr operator int32_t() const { return value; }
  constexpr bool Contains(int layer) const { return (static_cast<uint32_t>(value) >> (layer & 31)) & 1u; }

  static constexpr LayerMask Everything() { return LayerMask(-1); }
  /// The layer index of a name, or −1 when no layer has that name.
  static int NameToLayer(std::string_view name);
  /// The name of a layer, empty when it has none.
  static std::string LayerToName(int layer);
  /// The mask of the named layers; unknown names are logged and skipped.
  static LayerMask GetMask(std::initializer_list<std::string_view> names);
};

}  // namespace engine
