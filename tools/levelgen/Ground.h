#pragma once
// The ground of a district as a raster of 0.5 m cells, each holding a surface (road, pavement, grass,
// water...). Streets, blocks and areas paint rectangles into it; meshing then merges runs of equal
// cells into as few rectangles as it can (greedy meshing) and raises vertical faces wherever two
// neighbouring surfaces stand at different heights, which is how kerbs, garden edges and canal walls
// come out without being modelled one by one. All the district's lengths (lanes of 3.5 m, pavements
// of 2-3 m, bays of 2.5 m) are multiples of the cell, so nothing is lost to the raster.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "Geometry.h"

namespace levelgen {

enum class Surface : uint8_t { None, Road, Lot, Pavement, Plaza, Grass, Yard, Dirt, Water, Count };

struct SurfaceInfo {
  const char* name;        ///< as descriptions spell it
  float height;            ///< top, metres (kerbs are the differences)
  const char* material;    ///< geometry material of the top
  Rgba sideColor;          ///< of the vertical faces below a higher neighbour's edge ("Matte")
  const char* group;       ///< collider group ("" = no collider: water is a fail volume, not a floor)
};
const SurfaceInfo& Info(Surface s);
/// The surface of that name; false when there is none.
bool SurfaceByName(const std::string& name, Surface& out);

/// An axis-aligned rectangle on the ground (x, z).
struct Rect {
  glm::vec2 min{0.f}, max{0.f};
  float width() const { return max.x - min.x; }
  float depth() const { return max.y - min.y; }
  glm::vec2 center() const { return (min + max) * 0.5f; }
  bool Contains(glm::vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
  bool Overlaps(const Rect& o) const { return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y; }
  Rect Grown(float d) const { return {min - glm::vec2(d), max + glm::vec2(d)}; }
};

class Ground {
 public:
  static constexpr float kCell = 0.5f;
  /// The water surface lies this far below the road; the canal bed (a floor, so nothing falls for ever)
  /// further down.
  static constexpr float kWaterBed = -3.f;

  explicit Ground(const Rect& extent);
  const Rect& extent() const { return extent_; }

  /// Paints the cells whose centres lie inside `r` (clipped to the extent). With `keepWater`, water
  /// cells stay water (a street never fills a canal).
  void Paint(const Rect& r, Surface s, bool keepWater = false);
  Surface At(glm::vec2 p) const;
  float HeightAt(glm::vec2 p) const { return Info(At(p)).height; }

  /// Tops and side faces of the cells inside `tile` (visual).
  void Mesh(const Rect& tile, Geometry& out) const;
  /// Tops and side faces of every surface of one collider group, over the whole extent.
  void Collision(const std::string& group, Geometry& out) const;

 private:
  int Index(int x, int z) const { return z * nx_ + x; }
  Surface Cell(int x, int z) const;
  void Tops(int x0, int z0, int x1, int z1, const std::string& group, Geometry& out) const;
  void Sides(int x0, int z0, int x1, int z1, const std::string& group, Geometry& out) const;

  Rect extent_;
  int nx_ = 0, nz_ = 0;
  std::vector<Surface> cells_;
};

}  // namespace levelgen
