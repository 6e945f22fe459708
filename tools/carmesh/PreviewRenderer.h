#pragma once
// A software rasteriser for checking generated cars by eye while no renderer exists: side, front, rear,
// top and two three-quarter views of the assembled car (parts at their pivots, wheels at their centres),
// Gouraud-shaded vertex colours, see-through glass, back faces culled by our winding rule (a wrongly
// wound patch shows as a hole). Writes a PNG.

#include <filesystem>

#include "carmesh/CarModel.h"

namespace carmesh {

struct PreviewOptions {
  int tileWidth = 640, tileHeight = 400;
  bool wireframe = false;  ///< draw triangle edges (to judge vertex density)
  bool hideParts = false;  ///< leave out doors, lids and bumpers (shows the openings)
};

class PreviewRenderer {
 public:
  static void Render(const CarModel& model, const std::filesystem::path& png, const PreviewOptions& options = {});
};

}  // namespace carmesh
