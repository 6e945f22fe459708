#pragma once
// Draws the Terrain on its object: a mesh of the height grid whose vertex colours blend the texture
// layers' colours by their weights (the painted surfaces: grass, dirt, gravel...). Rebuilt when the
// terrain data changes.

#include <memory>
#include <vector>

#include "engine/assets/FieldsFwd.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class Material;
class Mesh;
class TerrainData;

class TerrainRenderer : public Component {
 public:
  std::vector<Color> layerColors;        ///< one colour per texture layer
  std::shared_ptr<Material> material;    ///< multiplied with the vertex colours

  void OnEnable() override;
  void LateUpdate() override;
  /// The mesh for the current data (exposed for tests).
  std::shared_ptr<Mesh> BuildMesh(const TerrainData& data) const;

  static void Reflect(Fields<TerrainRenderer>& f);

 private:
  void Rebuild();
  uint64_t builtVersion_ = 0;
  const TerrainData* builtFor_ = nullptr;
};

}  // namespace engine
