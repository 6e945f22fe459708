#pragma once
// Builds every mesh of one car from its description: the body shell cut into its panels (doors,
// bonnet, boot lid or tailgate), glass, lamps, bumpers, wheel, steering wheel, a simple interior and a
// low-vertex collision hull, plus the layout data (pivots, hinges, wheel centres, anchors).

#include "carmesh/CarDescription.h"
#include "carmesh/CarModel.h"

namespace carmesh {

struct GeneratorOptions {
  int bodyVertexTarget = 13500;  ///< the shell's grid spacing is tuned to land near this
  int bodyVertexMin = 11000, bodyVertexMax = 16000;
};

class CarGenerator {
 public:
  static CarModel Generate(const CarDescription& desc, const GeneratorOptions& options = {});
};

}  // namespace carmesh
