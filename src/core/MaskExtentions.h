#pragma once

#include <cstdint>

namespace kit::MaskExtentions {

/// True when bit (layer mod 32) of the mask is set (layer 33 tests bit 1).
inline bool LayerInMask(int32_t mask, int32_t layer) {
  return (static_cast<uint32_t>(mask) >> (static_cast<uint32_t>(layer) & 31u)) & 1u;
}

}  // namespace kit::MaskExtentions
