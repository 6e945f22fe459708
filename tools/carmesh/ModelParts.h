#pragma once
// Pieces the bike and trailer generators share: adding meshes to a model in their own frames (a part
// with its hinges and damage check points), and finishing a model (vertex colours by material, the
// bounds of body, parts and wheels).

#include <string>
#include <vector>

#include "carmesh/CarModel.h"

namespace carmesh {

class ModelParts {
 public:
  explicit ModelParts(CarModel& model) : model_(model) { model_.meshes.reserve(40); }

  /// A mesh built in vehicle space, moved into its own frame (origin at `pivot`).
  MeshEntry* Add(MeshData mesh, const std::string& name, const std::string& kind, const glm::vec3& pivot,
                 const std::string& parent = "");
  /// A detachable part: its hinges (part frame) and check points at its middle, sides, ends and bottom.
  MeshEntry* Part(MeshData mesh, const std::string& name, const glm::vec3& pivot, float mass, std::vector<Joint> joints);
  /// A lamp lens of type `lightType` (CarLightType) with its origin at its centre.
  MeshEntry* Lamp(MeshData lens, const std::string& name, const std::string& lightType, const glm::vec3& centre,
                  const std::string& parent = "");

  /// Colours every vertex by its material (magenta for one without a colour) and takes the bounds of
  /// everything but the collision hull, the wheels counted as boxes of `wheelHalf` round their centres.
  void Finish(const glm::vec3& wheelHalf);

 private:
  CarModel& model_;
};

}  // namespace carmesh
