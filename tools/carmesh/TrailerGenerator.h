#pragma once
// Builds every mesh of one trailer from its description: the body (chassis, drawbar, coupler and the
// box or deck, its panels finely gridded so that they dent), the detachable door, drop sides, crate and
// mudguards, the lamps, the support leg, the wheel and a low-vertex collision hull, plus the layout data
// the trailer rig needs (coupler, leg, drawbar).

#include "carmesh/CarModel.h"
#include "carmesh/TrailerDescription.h"

namespace carmesh {

class TrailerGenerator {
 public:
  static CarModel Generate(const TrailerDescription& desc);
};

}  // namespace carmesh
