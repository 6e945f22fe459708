/*
 * Turns painted rectangles into a grid of surfaces, and the grid into quads. Paint writes cells in
 * call order, so a later rectangle replaces an earlier one. Tops covers the cells with merged
 * horizontal rectangles and Sides adds the vertical faces between cells of different heights; both
 * read the grid through Cell and take heights and materials from kInfo. Mesh and Collision run the
 * same pair: an empty group name selects the visual output, any other name the collider of that
 * group.
 */
#include "Ground.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace levelgen {

namespace {

const Rgba kKerb(0.78f, 0.77f, 0.74f, 1.f), kSoil(0.36f, 0.29f, 0.2f, 1.f), kCanal(0.5f, 0.5f, 0.48f, 1.f);

// Heights: the road is the datum; kerbs stand 0.15 m, gardens and verges 0.12 m (a soft edge), water
// 1.2 m below with walls down to the bed.
const SurfaceInfo kInfo[] = {
    {"none", 0.f, "", Rgba(1.f), ""},
    {"road", 0.f, "Road", kKerb, "Asphalt"},
    {"lot", 0.f, "Lot", kKerb, "Asphalt"},
    {"pavement", 0.15f, "Pavement", kKerb, "Asphalt"},
    {"plaza", 0.15f, "Plaza", kKerb, "Asphalt"},
    {"grass", 0.12f, "Grass", kSoil, "Grass"},
    {"yard", 0.f, "Yard", kKerb, "Asphalt"},
    {"dirt", 0.f, "Dirt", kSoil, "Dirt"},
    {"water", -1.2f, "Water", kCanal, "Bed"},
};
// Info indexes the table by the enum's value, so the rows must follow the order of Surface. This
// catches a missing row, not two swapped ones.
static_assert(sizeof(kInfo) / sizeof(kInfo[0]) == static_cast<size_t>(Surface::Count));

const Rgba kWhite(1.f);

}  // namespace

const SurfaceInfo& Info(Surface s) { return kInfo[static_cast<size_t>(s)]; }

// The search starts at 1, so "none" is not found as a name. On failure `out` keeps its old value.
bool SurfaceByName(const std::string& name, Surface& out) {
  for (size_t i = 1; i < static_cast<size_t>(Surface::Count); ++i)
    if (name == kInfo[i].name) {
      out = static_cast<Surface>(i);
      return true;
    }
  return false;
}

// Sizes round to the nearest whole cell: an extent 10.2 m wide gives 20.4, so 20 columns. Cells
// are stored row by row along x.
Ground::Ground(const Rect& extent) : extent_(extent) {
  nx_ = static_cast<int>(std::lround(extent.width() / kCell));
  nz_ = static_cast<int>(std::lround(extent.depth() / kCell));
  cells_.assign(static_cast<size_t>(nx_) * static_cast<size_t>(nz_), Surface::None);
}

void Ground::Paint(const Rect& r, Surface s, bool keepWater) {
  // Cells whose centres lie inside: [ceil((min - e)/c - 0.5), floor((max - e)/c - 0.5)].
  int x0 = std::max(0, static_cast<int>(std::ceil((r.min.x - extent_.min.x) / kCell - 0.5f)));
  // Both ends are inclusive. With the extent starting at 0, a rectangle from 1 to 2 m gives x0 =
  // ceil(1.5) = 2 and x1 = floor(3.5) = 3, two cells. One from 1 to 1.2 m covers no centre: x0 = 2
  // exceeds x1 = 1 and nothing is painted.
  int x1 = std::min(nx_ - 1, static_cast<int>(std::floor((r.max.x - extent_.min.x) / kCell - 0.5f)));
  int z0 = std::max(0, static_cast<int>(std::ceil((r.min.y - extent_.min.y) / kCell - 0.5f)));
  int z1 = std::min(nz_ - 1, static_cast<int>(std::floor((r.max.y - extent_.min.y) / kCell - 0.5f)));
  for (int z = z0; z <= z1; ++z)
    for (int x = x0; x <= x1; ++x) {
      Surface& c = cells_[static_cast<size_t>(Index(x, z))];
      if (keepWater && c == Surface::Water) continue;
      c = s;
    }
}

// Outside the grid counts as None, so Sides can look one cell past the border without its own
// range check.
Surface Ground::Cell(int x, int z) const {
  if (x < 0 || z < 0 || x >= nx_ || z >= nz_) return Surface::None;
  return cells_[static_cast<size_t>(Index(x, z))];
}

Surface Ground::At(glm::vec2 p) const {
  // floor, not a bare cast: 0.1 m before the border is −0.2 cells, which must become −1 (outside)
  // and not 0.
  int x = static_cast<int>(std::floor((p.x - extent_.min.x) / kCell));
  int z = static_cast<int>(std::floor((p.y - extent_.min.y) / kCell));
  return Cell(x, z);
}

void Ground::Tops(int x0, int z0, int x1, int z1, const std::string& group, Geometry& out) const {
  // Greedy meshing of the cells in [x0, x1) × [z0, z1): grow a run along x, then as many rows as match.
  int w = x1 - x0, h = z1 - z0;
  // A tile clipped to nothing ends here, before a negative size could turn into a huge allocation.
  if (w <= 0 || h <= 0) return;
  std::vector<uint8_t> used(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  auto U = [&](int x, int z) -> uint8_t& { return used[static_cast<size_t>((z - z0) * w + (x - x0))]; };
  bool collision = !group.empty();
  for (int z = z0; z < z1; ++z)
    for (int x = x0; x < x1; ++x) {
      Surface s = Cell(x, z);
      const SurfaceInfo& info = Info(s);
      // Scanning is row by row, so an unused cell here is the first corner of a new rectangle. For
      // rows A A B and A A A this gives a 2 × 2 A, then B, then the last A alone: three quads.
      if (U(x, z) || s == Surface::None || (collision && group != info.group)) continue;
      int xe = x + 1;
      while (xe < x1 && !U(xe, z) && Cell(xe, z) == s) ++xe;
      int ze = z + 1;
      for (; ze < z1; ++ze) {
        bool row = true;
        // A row joins only if it matches over the full width of the run; otherwise the result
        // would not be a rectangle.
        for (int i = x; i < xe && row; ++i) row = !U(i, ze) && Cell(i, ze) == s;
        if (!row) break;
      }
      for (int j = z; j < ze; ++j)
        for (int i = x; i < xe; ++i) U(i, j) = 1;
      // The collider of water is the canal floor at −3 m, not the surface at −1.2 m.
      float y = collision && s == Surface::Water ? kWaterBed : info.height;
      glm::vec3 a(extent_.min.x + static_cast<float>(x) * kCell, y, extent_.min.y + static_cast<float>(z) * kCell);
      glm::vec3 b(extent_.min.x + static_cast<float>(xe) * kCell, y, extent_.min.y + static_cast<float>(ze) * kCell);
      out.Quad(info.material, a, {b.x, y, a.z}, b, {a.x, y, b.z}, {0, 1, 0}, kWhite);
      if (!collision && s == Surface::Water) {
        // The canal bed under the water surface, seen through it.
        a.y = b.y = kWaterBed;
        out.Quad("CanalBed", a, {b.x, a.y, a.z}, b, {a.x, a.y, b.z}, {0, 1, 0}, kWhite);
      }
    }
}

void Ground::Sides(int x0, int z0, int x1, int z1, const std::string& group, Geometry& out) const {
  bool collision = !group.empty();
  // The face between cell `hi` and its lower neighbour `lo` belongs to `hi`; water walls reach the bed.
  auto bottom = [&](Surface lo) { return lo == Surface::Water ? kWaterBed : Info(lo).height; };
  // The tolerance drops faces between equal heights. Pavement beside grass gets a face of 0.03 m,
  // road beside water one of 3 m, and pavement at the grid's border one down to 0, the height of
  // None.
  auto wanted = [&](Surface hi, Surface lo) {
    if (hi == Surface::None || hi == Surface::Water) return false;
    if (Info(hi).height <= bottom(lo) + 1e-4f) return false;
    return !collision || group == Info(hi).group;
  };
  auto X = [&](int i) { return extent_.min.x + static_cast<float>(i) * kCell; };
  auto Z = [&](int j) { return extent_.min.y + static_cast<float>(j) * kCell; };
  // Edges across z (between rows j − 1 and j), merged along x.
  for (int j = z0; j <= z1; ++j)
    for (int side = 0; side < 2; ++side) {
      // side 0: the cell in row j faces −z onto row j − 1; side 1: row j − 1 faces +z onto row j.
      int hiRow = side == 0 ? j : j - 1, loRow = side == 0 ? j - 1 : j;
      // Only the higher cell has to lie in the range; the lower one may belong to the next tile. A
      // kerb on a tile seam is therefore made once, by the tile that owns the higher cell.
      if (hiRow < z0 || hiRow >= z1) continue;
      for (int i = x0; i < x1;) {
        Surface hi = Cell(i, hiRow), lo = Cell(i, loRow);
        if (!wanted(hi, lo)) {
          ++i;
          continue;
        }
        // Both neighbours must stay the same along the run, because one quad has a single top,
        // bottom and colour.
        int e = i + 1;
        while (e < x1 && Cell(e, hiRow) == hi && Cell(e, loRow) == lo) ++e;
        float top = Info(hi).height, bot = bottom(lo);
        glm::vec3 n(0, 0, side == 0 ? -1.f : 1.f);
        out.Quad("Matte", {X(i), bot, Z(j)}, {X(e), bot, Z(j)}, {X(e), top, Z(j)}, {X(i), top, Z(j)}, n, Info(hi).sideColor);
        i = e;
      }
    }
  // Edges across x (between columns i − 1 and i), merged along z.
  for (int i = x0; i <= x1; ++i)
    for (int side = 0; side < 2; ++side) {
      int hiCol = side == 0 ? i : i - 1, loCol = side == 0 ? i - 1 : i;
      if (hiCol < x0 || hiCol >= x1) continue;
      for (int j = z0; j < z1;) {
        Surface hi = Cell(hiCol, j), lo = Cell(loCol, j);
        if (!wanted(hi, lo)) {
          ++j;
          continue;
        }
        int e = j + 1;
        while (e < z1 && Cell(hiCol, e) == hi && Cell(loCol, e) == lo) ++e;
        float top = Info(hi).height, bot = bottom(lo);
        glm::vec3 n(side == 0 ? -1.f : 1.f, 0, 0);
        out.Quad("Matte", {X(i), bot, Z(j)}, {X(i), bot, Z(e)}, {X(i), top, Z(e)}, {X(i), top, Z(j)}, n, Info(hi).sideColor);
        j = e;
      }
    }
}

void Ground::Mesh(const Rect& tile, Geometry& out) const {
  // Tile edges snap to the nearest cell line, so tiles that share an edge share the line too and
  // leave no gap or overlap between them.
  int x0 = std::clamp(static_cast<int>(std::lround((tile.min.x - extent_.min.x) / kCell)), 0, nx_);
  int x1 = std::clamp(static_cast<int>(std::lround((tile.max.x - extent_.min.x) / kCell)), 0, nx_);
  int z0 = std::clamp(static_cast<int>(std::lround((tile.min.y - extent_.min.y) / kCell)), 0, nz_);
  int z1 = std::clamp(static_cast<int>(std::lround((tile.max.y - extent_.min.y) / kCell)), 0, nz_);
  Tops(x0, z0, x1, z1, "", out);
  Sides(x0, z0, x1, z1, "", out);
}

void Ground::Collision(const std::string& group, Geometry& out) const {
  Tops(0, 0, nx_, nz_, group, out);
  Sides(0, 0, nx_, nz_, group, out);
}

}  // namespace levelgen
