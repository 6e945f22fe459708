#pragma once
// Meshes a BodyShape as a fairly even grid (about `spacing` metres between vertices), then cuts its
// triangles along the level sets of a list of functions on the surface (door outlines, window frames,
// wheel arches...), so that every outline is followed exactly instead of in grid steps. Afterwards no
// triangle straddles a level: a classifier decides each triangle's region from the mean of its
// vertices' function values.
//
// Cuts are shared between neighbouring triangles (a split point is keyed by its edge and level), so each
// region's mesh is watertight inside and fits its neighbours exactly along the outlines.

#include <cstdint>
#include <functional>
#include <vector>

#include "carmesh/BodyShape.h"

namespace carmesh {

struct ClipFunction {
  std::function<double(const SurfacePoint&)> f;
  std::vector<double> levels;  ///< the surface is cut where f crosses each of these
};

class SurfaceMesher {
 public:
  struct Vertex {
    SurfacePoint p;
    std::vector<double> f;  ///< value of each clip function here
  };
  struct Triangle {
    uint32_t a, b, c;
  };

  SurfaceMesher(const BodyShape& shape, std::vector<ClipFunction> functions);

  /// Grid over u in [u0, u1] (rows evenly spaced along the path, columns evenly around each section).
  void Build(double spacing, double u0 = 0, double u1 = 1);

  const std::vector<Vertex>& vertices() const { return vertices_; }
  const std::vector<Triangle>& triangles() const { return triangles_; }
  const std::vector<ClipFunction>& functions() const { return functions_; }
  /// Mean of the three vertices' values of every function.
  void CentroidValues(const Triangle& t, std::vector<double>& out) const;
  int rows() const { return rows_; }
  int columns() const { return columns_; }

 private:
  uint32_t AddVertex(const SurfacePoint& p);
  uint32_t SplitEdge(uint32_t a, uint32_t b, size_t fn, size_t level);

  const BodyShape& shape_;
  std::vector<ClipFunction> functions_;
  std::vector<Vertex> vertices_;
  std::vector<Triangle> triangles_;
  int rows_ = 0, columns_ = 0;
};

}  // namespace carmesh
