#pragma once
// Parked cars: the game's car meshes (made by carmesh) merged into one mesh per car and paint, with
// far fewer vertices, under a plain rigid body. A drivable car is some twenty meshes of 55-63k
// vertices in all with wheel colliders and damage; a parked one only has to look right beside the
// road and be shoved when hit, so it is one renderer of ~5k vertices and a box. The simplifier
// clusters vertices on a 6 cm grid, keeping apart vertices that face different ways (so the two sides
// of a panel or a window never fold into one) and vertices of different materials.

#include <string>
#include <vector>

#include "Geometry.h"

namespace levelgen {

class ParkedCars {
 public:
  /// Writes meshes/parked/CAR_PAINT.glb and prefabs/parked/CAR_PAINT.json below `out` for every car
  /// and paint, from out/meshes/cars/CAR.glb and its layout. Throws naming the file on failure.
  static void Write(const std::string& out);
  /// Vertex clustering of a triangle list mesh (positions, normals; one material): `cell` metres.
  static void Simplify(std::vector<glm::vec3>& positions, std::vector<glm::vec3>& normals, std::vector<Rgba>& colors,
                       std::vector<uint32_t>& indices, float cell);
};

}  // namespace levelgen
