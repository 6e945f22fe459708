#pragma once
// Builds every mesh of one bike from its description: the body (frame, tank, seat, engine, exhaust),
// the detachable panels, screen and lamps, the steering head (bars and upper fork), the lower fork with
// its mudguard, the swing-arm, both wheels, the rider and a low-vertex collision hull, plus the layout
// data the bike rig needs (steering axis, axles, swing-arm pivot, rider, centre-of-mass points).
//
// Meshes are in bike axes (x right, y up, z forward), each translated so that its origin is its pivot;
// the rig turns the steering meshes about the raked axis itself.

#include "carmesh/BikeDescription.h"
#include "carmesh/CarModel.h"

namespace carmesh {

class BikeGenerator {
 public:
  static CarModel Generate(const BikeDescription& desc);
};

}  // namespace carmesh
