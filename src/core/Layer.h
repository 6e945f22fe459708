#pragma once
// A single physics layer to move objects to. Written in data as a layer name or an index.

#include <cstdint>

#include "engine/assets/Serialize.h"

namespace kit {
struct Layer {
  int32_t value = 0;
  constexpr operator int32_t() const { return value; }
};
}  // namespace kit

template <>
struct engine::Serializer<kit::Layer> {
  static void Read(kit::Layer& l, const Json& j, ReadContext& ctx) {
    int layer = -1;
    if (j.is_number_integer()) layer = j.get<int>();
    else if (j.is_string()) layer = LayerMask::NameToLayer(j.get<std::string>());
    if (layer < 0 || layer > 31) ctx.Fail(fmt::format("unknown layer {}", j.dump()));
    l.value = layer;
  }
  static void Write(const kit::Layer& l, Json& j, const WriteContext&) { j = l.value; }
  static void Copy(const kit::Layer& s, kit::Layer& d, const CloneContext&) { d = s; }
};
