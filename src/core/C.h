#pragma once

namespace kit {
/// Unit conversions of the kit.
struct C {
  static constexpr float KPHMult = 3.6f;        ///< m/s to km/h
  static constexpr float MPHMult = 2.2369363f;  ///< m/s to mph
};
}  // namespace kit
