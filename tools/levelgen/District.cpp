/*
 * Turns a district description into prefab JSON and glTF meshes. Load reads everything into
 * memory: Read paints surfaces onto the ground, then streets, blocks, features and backdrop add
 * geometry to the tile that TileAt picks for a point. Write then builds the prefab twice, for day
 * and for night, and saves the meshes in the day pass only, since both prefabs name the same
 * files. The order within Read matters, because later paint covers earlier paint and lamps and
 * trees test the painted surface. Random choices come from generators seeded from the district's
 * seed, so an added or removed draw shifts the draws after it.
 */
#include "District.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "Features.h"
#include "Materials.h"
#include "engine/render/GltfIO.h"
#include "engine/render/Mesh.h"

namespace levelgen {

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// Metres per lane. Two lanes give a default street width of 7, and four-lane streets get their
// lane dashes 3.5 m either side of the centre.
constexpr float kLane = 3.5f;

/// Writes one geometry as "MESHDIR/FILE.glb" below `out` (when `writeFiles`) and returns the asset name.
std::string WriteMesh(const Geometry& g, const std::string& meshDir, const std::string& file, bool writeFiles, const std::string& out) {
  // The name is built even when nothing is written, so the night prefab can point at the meshes of
  // the day pass.
  std::string asset = meshDir + "/" + file + ".glb";
  if (writeFiles) {
    fs::path path = fs::path(out) / asset;
    fs::create_directories(path.parent_path());
    auto mesh = g.ToMesh(file);
    std::string error;
    if (!engine::GltfIO::WriteMeshes(path.string(), {mesh.get()}, error)) throw std::runtime_error(error);
  }
  return asset;
}

}  // namespace

// The centre line is widened by half the width on each side but not at its ends: (0, 0) to (100,
// 0) with width 7 covers (0, -3.5) to (100, 3.5). The min and max let from and to come in either
// order.
Rect District::Street::road() const {
  glm::vec2 mn = glm::min(from, to), mx = glm::max(from, to);
  bool alongX = std::abs(to.x - from.x) > std::abs(to.y - from.y);
  glm::vec2 h = alongX ? glm::vec2(0, width * 0.5f) : glm::vec2(width * 0.5f, 0);
  return {mn - h, mx + h};
}

std::unique_ptr<District> District::Load(const std::string& file) {
  auto d = std::unique_ptr<District>(new District());
  d->file_ = file;
  // The file name without its extension becomes the id, which names the mesh folder and the prefab
  // files.
  d->id_ = fs::path(file).stem().string();
  Desc desc(Desc::ReadFile(file), file);
  d->Read(desc);
  return d;
}

// Tiles are stored row by row, so the index is tz * tilesX_ + tx. With 64 m tiles and a low edge
// at -100, x = 30 gives 130 / 64, column 2. Points outside the extent are clamped to the nearest
// edge tile, which ReadBackdrop relies on. tiles_ must be filled before the first call.
Layered& District::TileAt(glm::vec2 p) {
  const Rect& e = extent();
  int tx = std::clamp(static_cast<int>((p.x - e.min.x) / tileSize_), 0, tilesX_ - 1);
  int tz = std::clamp(static_cast<int>((p.y - e.min.y) / tileSize_), 0, static_cast<int>(tiles_.size()) / tilesX_ - 1);
  return tiles_[static_cast<size_t>(tz * tilesX_ + tx)].layers;
}

void District::Read(Desc& d) {
  name_ = d.String("name");
  seed_ = static_cast<uint32_t>(d.Int("seed", 0, 1 << 30, 1));
  Rect extent = ReadRect(d, "extent");
  // A corner must be a whole number of cells from zero: 12.5 is cell 25 and passes, while 12.25
  // gives 24.5 and fails. The small tolerance absorbs float rounding.
  for (float v : {extent.min.x, extent.min.y, extent.max.x, extent.max.y})
    if (std::abs(v / Ground::kCell - std::round(v / Ground::kCell)) > 1e-3f) d.Fail("extent", "corners must lie on the 0.5 m grid");
  if (extent.width() > 1200.f || extent.depth() > 1200.f) d.Fail("extent", "a district is at most 1200 m on a side");
  ground_ = std::make_unique<Ground>(extent);
  Surface base;
  std::string baseName = d.String("base", std::string("grass"));
  if (!SurfaceByName(baseName, base)) d.Fail("base", "unknown surface \"" + baseName + "\"");
  // The base covers the whole extent first, and everything painted later replaces it where it
  // lies.
  ground_->Paint(extent, base);
  outside_ = d.Choice("outside", {"grass", "dirt", "yard"}, std::string("grass"));
  tileSize_ = d.Float("tile", 16.f, 256.f, 64.f);
  // Rounding up leaves the last tile cropped: 200 m at 64 m per tile gives 4 tiles, the last one 8
  // m wide.
  tilesX_ = std::max(1, static_cast<int>(std::ceil(extent.width() / tileSize_)));
  int tilesZ = std::max(1, static_cast<int>(std::ceil(extent.depth() / tileSize_)));
  for (int z = 0; z < tilesZ; ++z)
    for (int x = 0; x < tilesX_; ++x) {
      Tile t;
      t.rect.min = extent.min + glm::vec2(static_cast<float>(x), static_cast<float>(z)) * tileSize_;
      t.rect.max = glm::min(t.rect.min + glm::vec2(tileSize_), extent.max);
      tiles_.push_back(std::move(t));
    }

  // Ground first: blocks, then areas, then streets (which always win but never fill water).
  std::vector<Desc> blocks = d.Objects("blocks", true);
  // Only rect and kind are read in this pass, and Done is not called, because ReadBlocks reads the
  // same entries again in full and checks them there.
  for (Desc& b : blocks) {
    Rect r = ReadRect(b, "rect");
    std::string kind = b.Choice("kind", {"offices", "shops", "houses", "lot", "square", "park", "yard", "warehouses", "woods"});
    // Offices and shops fall through to the last case and stand on pavement.
    Surface s = kind == "houses" || kind == "park" || kind == "woods" ? Surface::Grass
                : kind == "lot"                                      ? Surface::Lot
                : kind == "square"                                   ? Surface::Plaza
                : kind == "yard" || kind == "warehouses"             ? Surface::Yard
                                                                     : Surface::Pavement;
    ground_->Paint(r, s);
  }
  for (Desc& a : d.Objects("areas", true)) {
    Rect r = ReadRect(a, "rect");
    std::string sname = a.String("surface");
    Surface s;
    if (!SurfaceByName(sname, s)) a.Fail("surface", "unknown surface \"" + sname + "\"");
    ground_->Paint(r, s);
    if (s == Surface::Water) water_.push_back(r);
    a.Done();
  }
  ReadStreets(d);
  // Then what stands on it.
  ReadBlocks(d);
  // Needs streets_ filled and the ground painted, because lamps and trees are placed only where
  // the surface is still pavement.
  PaintMarkings();
  FeatureSink sink{[this](glm::vec2 p) -> Layered& { return TileAt(p); }, [this](glm::vec2 p) { return GroundAt(p); }, seed_};
  for (Desc& f : d.Objects("features", true)) ReadFeature(f, sink);
  // A different multiple and offset of the seed keeps the prop draws apart from those of streets,
  // blocks and backdrop. The unsigned arithmetic wraps on overflow, which is harmless for a seed.
  Placement placement([this](glm::vec2 p) { return GroundAt(p); }, seed_ * 31u + 7u);
  for (Desc& p : d.Objects("props", true)) placement.Read(p, props_);
  ReadBackdrop(d);
  // Comes last so that each top-level key has been asked for, including the optional ones that the
  // helper methods read.
  d.Done();
}

void District::ReadStreets(Desc& d) {
  for (Desc& s : d.Objects("streets", true)) {
    Street st;
    st.from = s.Vec2("from", kLimit);
    st.to = s.Vec2("to", kLimit);
    // Fails only when both coordinates differ, since the road rectangles and markings handle just
    // the two axis directions.
    if (std::abs(st.from.x - st.to.x) > 1e-3f && std::abs(st.from.y - st.to.y) > 1e-3f)
      s.Fail("to", "streets run along x or along z (from and to share one coordinate)");
    if (glm::length(st.to - st.from) < 4.f) s.Fail("to", "a street is at least 4 m long");
    st.lanes = s.Int("lanes", 1, 4, 2);
    // The default width follows the lanes but is at least 4 m: one lane gives 4, two give 7, four
    // give 14.
    st.width = s.Float("width", 3.f, 30.f, std::max(4.f, static_cast<float>(st.lanes) * kLane));
    st.pavement = s.Float("pavement", 0.f, 8.f, 2.5f);
    st.lamps = s.Float("lamps", 0.f, 200.f, 0.f);
    st.trees = s.Float("trees", 0.f, 200.f, 0.f);
    st.markings = s.Bool("markings", true);
    st.crossings = s.Points("crossings", kLimit, true);
    s.Done();
    streets_.push_back(st);
  }
  // All pavements are painted before any carriageway. Doing both street by street would let a
  // later street's pavement cut across an earlier road at their crossing.
  for (const Street& st : streets_) {
    Rect road = st.road();
    bool alongX = road.width() > road.depth() ? true : false;
    Rect pave = road;
    // The pavement widens the sides only, so it stops level with the ends of the road.
    if (alongX) pave.min.y -= st.pavement, pave.max.y += st.pavement;
    else pave.min.x -= st.pavement, pave.max.x += st.pavement;
    ground_->Paint(pave, Surface::Pavement, true);
  }
  for (const Street& st : streets_) ground_->Paint(st.road(), Surface::Road, true);
}

void District::PaintMarkings() {
  const float y = 0.012f, line = 0.12f;
  // Takes two opposite corners in any order, since P may swap the axes. The whole quad goes to the
  // tile under its midpoint, so a long line is not split at tile borders.
  auto flat = [&](glm::vec2 a, glm::vec2 b, const char* m = "Paint") {
    glm::vec2 mn = glm::min(a, b), mx = glm::max(a, b);
    TileAt((mn + mx) * 0.5f).flat.Quad(m, {mn.x, y, mn.y}, {mx.x, y, mn.y}, {mx.x, y, mx.y}, {mn.x, y, mx.y}, {0, 1, 0}, Rgba(1.f));
  };
  Rng rng(seed_ + 101u);
  for (size_t i = 0; i < streets_.size(); ++i) {
    const Street& st = streets_[i];
    Rect road = st.road();
    bool alongX = road.width() > road.depth();
    // Along and across coordinates of this street; `P(a, c)` makes a ground point.
    float a0 = alongX ? road.min.x : road.min.y, a1 = alongX ? road.max.x : road.max.y;
    float c0 = alongX ? road.center().y : road.center().x;
    auto P = [&](float a, float c) { return alongX ? glm::vec2(a, c0 + c) : glm::vec2(c0 + c, a); };
    glm::vec2 u = alongX ? glm::vec2(1, 0) : glm::vec2(0, 1);
    glm::vec2 right(u.y, -u.x);  // right-hand side when driving along +u
    // A street along x has u = (1, 0) and right = (0, -1), so its right-hand lane has negative
    // across values. Along z, right is (1, 0) and they are positive.
    float rightSign = alongX ? -1.f : 1.f;  // across coordinate of `right`
    // Junctions: along-intervals where another street's carriageway crosses or joins this one.
    std::vector<std::pair<float, float>> junctions;
    for (size_t k = 0; k < streets_.size(); ++k) {
      if (k == i) continue;
      Rect o = streets_[k].road();
      // The slight growth makes a side street that only touches the road's edge count as a
      // junction.
      if (!o.Overlaps(road.Grown(0.01f))) continue;
      float o0 = alongX ? o.min.x : o.min.y, o1 = alongX ? o.max.x : o.max.y;
      // The interval is cut to this street's own length. A 7 m wide road centred on x = 50 gives
      // {46.5, 53.5} on a street along x.
      junctions.push_back({std::max(a0, o0), std::min(a1, o1)});
    }
    // The margin widens each interval at both ends, so markings can stop short of the junction
    // itself.
    auto inJunction = [&](float a, float margin) {
      for (auto [j0, j1] : junctions)
        if (a > j0 - margin && a < j1 + margin) return true;
      return false;
    };
    if (st.markings) {
      float hw = st.width * 0.5f;
      // Centre: dashes on two-lane streets, a double line on four lanes (with lane dashes beside it).
      auto dashes = [&](float c) {
        // Dashes are 3 m long with 6 m gaps, and one is dropped if either end is within 1 m of a
        // junction. On a street from 0 to 100 with a junction at 46.5 to 53.5, the dash at 38
        // stays, the one at 47 goes and the one at 56 is drawn.
        for (float a = a0 + 2.f; a + 3.f < a1; a += 9.f)
          if (!inJunction(a, 1.f) && !inJunction(a + 3.f, 1.f)) flat(P(a, c - line * 0.5f), P(a + 3.f, c + line * 0.5f));
      };
      // Walks in half-metre steps and draws one quad per unbroken run. With the street from 0 to
      // 100, a junction at 46.5 to 53.5 and a margin of 0.5, it draws 0.5 to 46.5 and 54 to 99.5.
      // Inside a junction start moves along with a, and runs of 1 m or less are dropped.
      auto solid = [&](float c, float margin) {
        float start = a0 + 0.5f;
        for (float a = a0 + 0.5f; a <= a1 - 0.5f; a += 0.5f) {
          bool stop = inJunction(a, margin) || a + 0.5f > a1 - 0.5f;
          if (stop) {
            if (a - start > 1.f) flat(P(start, c - line * 0.5f), P(a, c + line * 0.5f));
            start = a + 0.5f;
          }
        }
      };
      // A single lane gets no centre marking, and three lanes get the double line without lane
      // dashes.
      if (st.lanes == 2) dashes(0.f);
      if (st.lanes >= 3) {
        solid(-0.15f, 1.f);
        solid(0.15f, 1.f);
        if (st.lanes == 4) {
          dashes(-kLane);
          dashes(kLane);
        }
      }
      // Edge lines 0.3 m from the kerbs, broken where a side street joins.
      solid(-hw + 0.3f, 0.5f);
      solid(hw - 0.3f, 0.5f);
      // Stop lines before each junction, across the lane that drives into it.
      for (auto [j0, j1] : junctions) {
        // Traffic along +u stops here. The test skips a junction that begins within 3 m of the
        // street's start, where no approach is left. On a 7 m street along x with a junction from
        // 46.5, the line covers x 44.2 to 44.6 and across -3.3 to -0.2.
        if (j0 - 2.f > a0 + 1.f) {
          float c = rightSign > 0 ? 0.f : -hw;
          flat(P(j0 - 2.3f, c + 0.2f), P(j0 - 1.9f, c + hw - 0.2f));
        }
        // The opposite direction uses the other half of the road: with that junction ending at
        // 53.5, the line covers x 55.4 to 55.8 and across 0.2 to 3.3.
        if (j1 + 2.f < a1 - 1.f) {
          float c = rightSign > 0 ? -hw : 0.f;
          flat(P(j1 + 1.9f, c + 0.2f), P(j1 + 2.3f, c + hw - 0.2f));
        }
      }
    }
    (void)right;
    // Only the along coordinate of the point counts; the bars always span the road. A 7 m street
    // gets six, starting at -3, -2, -1, 0, 1 and 2. They do not depend on the markings flag.
    for (glm::vec2 cross : st.crossings) {
      float ac = alongX ? cross.x : cross.y;
      for (float c = -st.width * 0.5f + 0.5f; c + 0.5f <= st.width * 0.5f - 0.3f; c += 1.f)
        flat(P(ac - 1.5f, c), P(ac + 1.5f, c + 0.5f));
    }
    // Street lamps on the kerbs (staggered), trees between them.
    float kerb = st.width * 0.5f;
    // Zero means no lamps, and the test also keeps a zero step from looping forever.
    if (st.lamps > 0.f) {
      int k = 0;
      // k counts positions, not lamps built, so the sides keep alternating by distance even where
      // a lamp is skipped.
      for (float a = a0 + st.lamps * 0.5f; a < a1 - 2.f; a += st.lamps, ++k) {
        float side = k % 2 ? 1.f : -1.f;
        glm::vec2 at = P(a, side * (kerb + 0.5f));
        // Skips spots without pavement, such as where another road was painted over it, and spots
        // within 3 m of a junction.
        if (ground_->At(at) != Surface::Pavement || inJunction(a, 3.f)) continue;
        pieces::StreetLamp(TileAt(at), {at.x, Info(Surface::Pavement).height, at.y}, P(a, 0.f) - at == glm::vec2(0) ? u : glm::normalize(P(a, 0.f) - at));
      }
    }
    if (st.trees > 0.f && st.pavement >= 2.f) {
      // Trees start at a quarter of their spacing and lamps at half of theirs. With 40 m for both,
      // trees stand at 10 and 50 and lamps at 20 and 60.
      for (float a = a0 + st.trees * 0.25f; a < a1 - 2.f; a += st.trees)
        for (float side : {-1.f, 1.f}) {
          glm::vec2 at = P(a, side * (kerb + std::min(1.4f, st.pavement - 0.6f)));
          if (ground_->At(at) != Surface::Pavement || inJunction(a, 5.f)) continue;
          // A skipped spot draws nothing from rng, so a changed junction or surface can alter
          // later trees as well.
          pieces::Tree(TileAt(at), {at.x, Info(Surface::Pavement).height, at.y}, rng.Uniform(0.85f, 1.15f), rng);
        }
    }
  }
}

// Second pass over the blocks: cuts each one into lots where its kind needs them and builds on
// them. One generator serves all blocks in file order, so editing a block can change the look of
// those after it.
void District::ReadBlocks(Desc& d) {
  Rng rng(seed_ + 11u);
  for (Desc& b : d.Objects("blocks", true)) {
    Rect r = ReadRect(b, "rect");
    std::string kind = b.Choice("kind", {"offices", "shops", "houses", "lot", "square", "park", "yard", "warehouses", "woods"});
    glm::vec2 floors = b.Range("floors", 1.f, 40.f, glm::vec2(kind == "shops" ? 1.f : 3.f, kind == "shops" ? 3.f : 9.f));
    glm::vec2 frontage = b.Range("lot", 6.f, 80.f, glm::vec2(kind == "warehouses" ? 30.f : kind == "houses" ? 13.f : 14.f,
                                                                 kind == "warehouses" ? 45.f : kind == "houses" ? 16.f : 24.f));
    float gap = b.Float("gap", 0.f, 20.f, kind == "warehouses" ? 8.f : 0.f);
    float lamps = b.Float("lamps", 0.f, 200.f, 0.f);
    bool low = b.Choice("detail", {"full", "low"}, std::string("full")) == "low";
    // The front is asked for only where it matters, so on another kind of block a "front" key is
    // reported as unknown by Done.
    glm::vec2 front = kind == "houses" || kind == "warehouses" ? FrontOf(b, "front") : glm::vec2(0, -1);
    std::string centre = b.Choice("centerpiece", {"fountain", "statue", "none"}, std::string("fountain"));
    b.Done();

    bool alongX = r.width() >= r.depth();
    // These kinds line their lots up along the street: a front facing along z puts the lots side
    // by side along x, even if the block is longer the other way.
    if (kind == "houses" || kind == "warehouses") alongX = std::abs(front.y) > 0.5f;
    float length = alongX ? r.width() : r.depth();
    // Lots along the block's long side (or its front), each `frontage` wide.
    std::vector<std::pair<float, float>> lots;
    // Cuts lots of random width until under 4 m remain. A remainder below 60% of the smallest
    // width joins the current lot. For 50 m and widths 14 to 24, draws of 20 and 18 leave 12,
    // which becomes a third lot; draws of 20 and 23 would leave 7, below 8.4, so the second lot
    // grows to 30.
    for (float a = 0.f; a < length - 4.f;) {
      float w = std::min(rng.Uniform(frontage.x, frontage.y), length - a);
      if (length - a - w < frontage.x * 0.6f) w = length - a;
      lots.push_back({a, a + w});
      a += w + gap;
    }
    auto lotRect = [&](float a, float b2, float d0, float d1) {
      // Along [a, b2] from the block's start, across [d0, d1] from its low side.
      return alongX ? Rect{{r.min.x + a, r.min.y + d0}, {r.min.x + b2, r.min.y + d1}} : Rect{{r.min.x + d0, r.min.y + a}, {r.min.x + d1, r.min.y + b2}};
    };
    float depth = alongX ? r.depth() : r.width();

    if (kind == "offices" || kind == "shops") {
      // A block deeper than 30 m gets two rows back to back on the same lot cuts: 40 m deep gives
      // 0 to 20 and 20 to 40.
      bool twoRows = depth > 30.f;
      for (int row = 0; row < (twoRows ? 2 : 1); ++row) {
        float d0 = twoRows ? (row == 0 ? 0.f : depth * 0.5f) : 0.f, d1 = twoRows ? (row == 0 ? depth * 0.5f : depth) : depth;
        for (auto [a, b2] : lots) {
          Rect lr = lotRect(a, b2, d0, d1);
          pieces::BuildingStyle s;
          s.wall = rng.Pick(kOfficeWalls);
          s.trim = Shade(rng.Pick(kOfficeWalls), 1.12f);
          s.floors = rng.Int(static_cast<int>(floors.x), static_cast<int>(floors.y));
          // Shops take no random draw here, and low detail takes none on the next line, so
          // changing either setting also shifts the draws that follow.
          s.shopfront = kind == "shops" || rng.Chance(0.65f);
          s.ribbons = low || rng.Chance(0.2f);
          Layered& L = TileAt(lr.center());
          // The inset leaves 0.4 m between the buildings of adjoining lots, so their walls do not
          // coincide.
          pieces::Building(L, lr.min + glm::vec2(0.2f), lr.max - glm::vec2(0.2f), s, rng);
        }
      }
    } else if (kind == "houses") {
      glm::vec2 across = front;  // toward the street
      for (auto [a, b2] : lots) {
        float w = b2 - a;
        // The lot's front edge midpoint and the house's frame: local +z toward the street.
        glm::vec2 mid = alongX ? glm::vec2(r.min.x + (a + b2) * 0.5f, front.y > 0 ? r.max.y : r.min.y)
                               : glm::vec2(front.x > 0 ? r.max.x : r.min.x, r.min.y + (a + b2) * 0.5f);
        glm::vec2 side = glm::vec2(across.y, -across.x);
        // At least 5 m of the lot's width stays free for the driveway, and 10 m of its depth is
        // kept clear of the house.
        float houseW = std::min(w - 5.f, rng.Uniform(8.f, 10.f)), houseD = std::min(depth - 10.f, rng.Uniform(8.f, 9.5f));
        float setback = rng.Uniform(5.5f, 7.f);
        float shift = (w - houseW) * 0.5f - 0.8f;  // house to one side, driveway on the other
        // Moves the house away from the driveway side. A 15 m lot with a 9 m house gives a shift
        // of 2.2, so it moves 1.32 m, while the driveway covers 3.8 to 6.8 m on the other side of
        // the middle.
        glm::vec2 houseFront = mid - across * setback - side * shift * 0.6f;
        Layered& L = TileAt(mid);
        float h = Info(Surface::Grass).height;
        pieces::House(L, {{houseFront.x, h, houseFront.y}, YawOf(across)}, houseW, houseD, rng.Pick(kHouseWalls), rng.Pick(kRoofs), rng);
        // Driveway to the street on the free side, and a path to the door.
        glm::vec2 dw = mid + side * (w * 0.5f - 2.2f);
        Rect drive{glm::min(dw - side * 1.5f, dw - side * 1.5f - across * (setback + houseD)),
                   glm::max(dw + side * 1.5f, dw + side * 1.5f - across * (setback + houseD))};
        // When side points toward negative coordinates, the first rectangle has its low and high
        // edges swapped across the driveway. Taking min and max over the opposite edges as well
        // restores a rectangle 3 m wide.
        drive = {glm::min(drive.min, glm::min(dw - side * 1.5f, dw + side * 1.5f - across * (setback + 4.f))),
                 glm::max(drive.max, glm::max(dw - side * 1.5f, dw + side * 1.5f - across * (setback + 4.f)))};
        ground_->Paint(drive, Surface::Pavement);
        // Front hedge or railing with a gap for the driveway.
        glm::vec3 e0(mid.x - side.x * w * 0.5f, h, mid.y - side.y * w * 0.5f), e1(dw.x - side.x * 1.6f, h, dw.y - side.y * 1.6f);
        // Both ends move half a metre into the lot, so the hedge or railing does not stand on the
        // block's edge.
        e0 -= glm::vec3(across.x, 0, across.y) * 0.5f;
        e1 -= glm::vec3(across.x, 0, across.y) * 0.5f;
        if (rng.Chance(0.5f)) pieces::Hedge(L, e0, e1, rng.Uniform(0.9f, 1.3f));
        else pieces::Railing(L, e0, e1, 0.95f, {0.95f, 0.95f, 0.93f, 1.f});
        if (rng.Chance(0.7f)) {
          glm::vec2 t = mid - across * 2.6f - side * (w * 0.3f);
          pieces::Tree(L, {t.x, h, t.y}, rng.Uniform(0.8f, 1.1f), rng);
        }
        // Wheelie bins by the driveway, facing the street.
        glm::vec2 bin = dw - side * 2.1f - across * 1.2f;
        // props_ holds nothing but bins at this stage, because Read adds the described props
        // later, so the numbers run from 1 without gaps.
        props_.push_back({"props/Bin", {bin.x, Info(Surface::Grass).height + 0.01f, bin.y}, YawOf(across), "Bin " + std::to_string(props_.size() + 1)});
      }
    } else if (kind == "warehouses") {
      for (auto [a, b2] : lots) {
        // The shed at the back, a loading yard between its doors and the street.
        float d0 = depth * 0.45f, d1 = depth - 3.f;
        // Offsets count from the block's low side, so a street on the high side flips the layout.
        // A 60 m deep block has its shed at 27 to 57, or at 3 to 33 when flipped.
        if (front.x > 0 || front.y > 0) d0 = 3.f, d1 = depth * 0.55f;
        Rect lr = lotRect(a, b2, d0, d1);
        pieces::Shed(TileAt(lr.center()), lr.min, lr.max, rng.Uniform(8.f, 11.f), rng.Pick(kShedWalls), rng.Pick(kBands), front, rng);
      }
    } else if (kind == "square") {
      glm::vec2 c = r.center();
      Layered& L = TileAt(c);
      float h = Info(Surface::Plaza).height;
      if (centre == "fountain") pieces::Fountain(L, {c.x, h, c.y});
      if (centre == "statue") pieces::Statue(L, {c.x, h, c.y}, 0.f);
      // Each k is a corner direction: a tree goes 4 m in from that corner on both axes, and a
      // bench 8 m out from the centre on both axes, turned to face it.
      for (glm::vec2 k : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)}) {
        glm::vec2 t = c + k * (r.max - r.min) * 0.5f - k * 4.f;
        pieces::Tree(TileAt(t), {t.x, h, t.y}, 1.1f, rng);
        glm::vec2 bp = c + k * 8.f;
        pieces::Bench(TileAt(bp), {{bp.x, h, bp.y}, YawOf(-k) });
      }
    } else if (kind == "park" || kind == "woods") {
      // One tree per 110 square metres in a park and one per 40 in woods: 50 by 40 m gives 18 or
      // 50.
      int n = static_cast<int>(r.width() * r.depth() / (kind == "woods" ? 40.f : 110.f));
      for (int i = 0; i < n; ++i) {
        glm::vec2 t(rng.Uniform(r.min.x + 2.f, r.max.x - 2.f), rng.Uniform(r.min.y + 2.f, r.max.y - 2.f));
        glm::vec3 base(t.x, Info(Surface::Grass).height, t.y);
        if (kind == "woods" && rng.Chance(0.6f)) pieces::Conifer(TileAt(t), base, rng.Uniform(1.f, 1.6f), rng);
        else pieces::Tree(TileAt(t), base, rng.Uniform(0.9f, 1.4f), rng);
      }
    }
    if (lamps > 0.f) {
      // Post lamps round the edge, a metre inside.
      float h = ground_->HeightAt(r.center());
      // All lamps of the block use the ground height at its centre, read just above.
      Rect in = r.Grown(-1.f);
      for (float x = in.min.x; x <= in.max.x + 0.01f; x += lamps)
        for (float z : {in.min.y, in.max.y}) pieces::PostLamp(TileAt({x, z}), {x, h, z});
      // Starts one step in and stops before the far edge, because the loop over x has already put
      // lamps on the corners. A 40 m square with 20 m spacing gets three on each x side and one
      // more on each z side.
      for (float z = in.min.y + lamps; z < in.max.y - 0.01f; z += lamps)
        for (float x : {in.min.x, in.max.x}) pieces::PostLamp(TileAt({x, z}), {x, h, z});
    }
  }
}

void District::ReadBackdrop(Desc& d) {
  // Asking through Has also marks the key as known, so Done accepts it.
  if (!d.Has("backdrop")) return;
  Desc b = d.Object("backdrop");
  std::string kind = b.Choice("kind", {"city", "trees", "industry"});
  float margin = b.Float("margin", 0.f, 300.f, 15.f), depth = b.Float("depth", 10.f, 300.f, 50.f);
  glm::vec2 floors = b.Range("floors", 1.f, 60.f, glm::vec2(5.f, 22.f));
  b.Done();
  Rng rng(seed_ + 977u);
  Rect in = extent().Grown(margin);
  // Walk round the ring of width `depth` outside `in`, one lot after another.
  auto side = [&](glm::vec2 a, glm::vec2 b2, glm::vec2 out) {
    float len = glm::length(b2 - a);
    glm::vec2 u = (b2 - a) / len;
    for (float s = 0.f; s < len;) {
      float w = rng.Uniform(14.f, 30.f), dd = rng.Uniform(depth * 0.5f, depth);
      // The last lot is cut at the end of the side, while its depth outward stays random between
      // half and all of `depth`.
      glm::vec2 p0 = a + u * s, p1 = a + u * std::min(len, s + w) + out * dd;
      Rect r{glm::min(p0, p1), glm::max(p0, p1)};
      // Pieces are built into a throwaway set of layers, so their flat paint and lamp lights are
      // dropped along with the colliders.
      Layered scratch;
      if (kind == "city") {
        pieces::BuildingStyle st;
        st.wall = rng.Pick(kOfficeWalls);
        st.trim = Shade(st.wall, 1.1f);
        st.floors = rng.Int(static_cast<int>(floors.x), static_cast<int>(floors.y));
        st.ribbons = true;
        st.shopfront = false;
        st.bay = 6.f;
        pieces::Building(scratch, r.min + glm::vec2(1.f), r.max - glm::vec2(1.f), st, rng);
      } else if (kind == "industry") {
        pieces::Shed(scratch, r.min + glm::vec2(2.f), r.max - glm::vec2(2.f), rng.Uniform(8.f, 14.f), rng.Pick(kShedWalls),
                     rng.Pick(kBands), -out, rng);
      } else {
        // About one tree per 45 square metres: a lot of 20 by 40 m gets 17.
        for (int i = 0; i < static_cast<int>(w * dd / 45.f); ++i) {
          glm::vec2 t(rng.Uniform(r.min.x, r.max.x), rng.Uniform(r.min.y, r.max.y));
          if (rng.Chance(0.55f)) pieces::Conifer(scratch, {t.x, 0.f, t.y}, rng.Uniform(1.2f, 2.f), rng);
          else pieces::Tree(scratch, {t.x, 0.f, t.y}, rng.Uniform(1.1f, 1.7f), rng);
        }
      }
      // Beyond the playable area: a look, no colliders.
      TileAt(r.center()).visual.Append(scratch.visual);
      // The step uses the full drawn width, and city buildings get a random gap of up to 4 m
      // between them.
      s += w + (kind == "city" ? rng.Uniform(0.f, 4.f) : 0.f);
    }
  };
  // The first two sides run past the ring's corners by `depth` and the last two do not, so each
  // corner is filled once.
  side({in.min.x - depth, in.min.y}, {in.max.x + depth, in.min.y}, {0, -1});
  side({in.min.x - depth, in.max.y}, {in.max.x + depth, in.max.y}, {0, 1});
  side({in.min.x, in.min.y}, {in.min.x, in.max.y}, {-1, 0});
  side({in.max.x, in.min.y}, {in.max.x, in.max.y}, {1, 0});
}

// Makes one point light per position, numbered from Lamp 1 in the order given. TemplateJson calls
// it for the night prefab only.
Json District::LightsJson(const std::vector<glm::vec3>& lights) {
  Json children = Json::array();
  int i = 0;
  for (const glm::vec3& p : lights)
    children.push_back({{"name", "Lamp " + std::to_string(++i)},
                        {"position", JsonVec(p)},
                        {"components", {{{"type", "Light"}, {"lightType", "Point"}, {"color", {1.0, 0.84, 0.6}},
                                         {"intensity", 1.7}, {"range", 17}}}}});
  return {{"name", "Lights"}, {"children", children}};
}

// Builds up to two drawn objects per tile, flat ground without shadows and structures with them,
// while colliders are merged over the whole district into one mesh per group.
Json District::TilesJson(const std::vector<Tile>& tiles, const Layered& colliders, const std::string& meshDir, bool night,
                         bool writeFiles, const std::string& out) {
  auto write = [&](const Geometry& g, const std::string& file) { return WriteMesh(g, meshDir, file, writeFiles, out); };
  auto renderer = [&](const Geometry& g, const std::string& name, const std::string& file, bool shadows) {
    Json mats = Json::array();
    for (const std::string& m : g.materials()) mats.push_back(MaterialAsset(m, night));
    return Json{{"name", name},
                {"components",
                 {{{"type", "MeshFilter"}, {"mesh", write(g, file)}},
                  {{"type", "MeshRenderer"}, {"materials", mats}, {"castShadows", shadows}}}}};
  };
  Json tileObjects = Json::array();
  for (size_t i = 0; i < tiles.size(); ++i) {
    const Tile& t = tiles[i];
    Json children = Json::array();
    std::string id = "tile" + std::to_string(i);
    // Empty layers get neither an object nor a mesh file. The file name uses the tile's index, so
    // it does not depend on which other tiles are empty.
    if (!t.layers.flat.empty()) children.push_back(renderer(t.layers.flat, "Ground", id + "_ground", false));
    if (!t.layers.visual.empty()) children.push_back(renderer(t.layers.visual, "Structures", id + "_structures", true));
    if (!children.empty()) tileObjects.push_back({{"name", "Tile " + std::to_string(i)}, {"children", children}});
  }
  Json colliderObjects = Json::array();
  static const struct {
    Group group;
    const char* name;
    const char* layer;
  } kGroups[] = {{Group::Building, "Buildings", "Building"}, {Group::Scenery, "Scenery", "Scenery"}, {Group::Obstacle, "Obstacles", "Obstacle"}};
  // Drivable geometry is left out of these groups because TemplateJson adds it to the asphalt
  // ground collider.
  for (const auto& g : kGroups) {
    const Geometry& geo = colliders.Collider(g.group);
    if (geo.empty()) continue;
    std::string file = std::string("collide_") + g.name;
    // Buildings becomes collide_buildings. The unsigned char parameter matters because tolower is
    // undefined for negative values.
    std::transform(file.begin(), file.end(), file.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    colliderObjects.push_back({{"name", g.name},
                               {"layer", g.layer},
                               {"components", {{{"type", "MeshCollider"}, {"sharedMesh", write(geo, file)}}}}});
  }
  return {{"tiles", tileObjects}, {"colliders", colliderObjects}};
}

Json District::GroundColliderJson(const std::string& name, const std::string& surface, const Geometry& g, const std::string& meshDir,
                                  const std::string& file, const std::string& effects, bool writeFiles, const std::string& out) {
  // Makes a reference by object path, such as NAME/Ground Effects/Grass/Rolling. It depends on the
  // child names that TemplateJson gives the effect prefabs.
  auto particles = [&](const std::string& which, const std::string& system) { return Json{{"ref", effects + "/" + which + "/" + system}}; };
  Json config;
  if (surface == "Asphalt")
    config = {{"Caption", "Asphalt"}, {"IdleAudioClip", "sounds/tyre_roll_asphalt.wav"}, {"SlipAudioClip", "sounds/tyre_skid_asphalt.wav"},
              {"SlipParticles", particles("Asphalt", "Sliding")}, {"SpeedDependent", false}, {"WheelStiffness", 1.0},
              {"TemperatureDependent", true}};
  else if (surface == "Grass")
    config = {{"Caption", "Grass"}, {"IdleAudioClip", "sounds/tyre_roll_grass.wav"}, {"SlipAudioClip", "sounds/tyre_slip_grass.wav"},
              {"IdleParticles", particles("Grass", "Rolling")}, {"SlipParticles", particles("Grass", "Sliding")},
              {"SpeedDependent", true}, {"WheelStiffness", 0.75}};
  else if (surface == "Dirt")
    config = {{"Caption", "Dirt"}, {"IdleAudioClip", "sounds/tyre_roll_dirt.wav"}, {"SlipAudioClip", "sounds/tyre_slip_dirt.wav"},
              {"IdleParticles", particles("Dirt", "Rolling")}, {"SlipParticles", particles("Dirt", "Sliding")},
              {"SpeedDependent", true}, {"WheelStiffness", 0.8}};
  Json comps = {{{"type", "MeshCollider"}, {"sharedMesh", WriteMesh(g, meshDir, file, writeFiles, out)}}};
  // A surface without a case above, such as Bed, leaves config null and gets a plain collider on
  // the Default layer.
  if (!config.is_null()) comps.push_back({{"type", "ObjectGroundEntity"}, {"GroundConfig", config}});
  return {{"name", name}, {"layer", surface == "Grass" || surface == "Dirt" ? "Terrain" : "Default"}, {"components", comps}};
}

Json District::TemplateJson(bool night, bool writeFiles, const std::string& out) const {
  const std::string meshDir = "meshes/districts/" + id_;
  // The ground of each tile goes with its flat paint into the tile's ground renderer.
  std::vector<Tile> tiles = tiles_;
  // The ground is added to a copy of the tiles. Adding it to tiles_ would put it in twice, since
  // Write calls this once for day and once for night.
  for (Tile& t : tiles) ground_->Mesh(t.rect, t.layers.flat);
  // The land beyond the extent: a frame of flat ground 1.5 km out, drawn and solid.
  Geometry outskirts, outskirtsSolid;
  {
    const Rect& e = extent();
    const float far = 1500.f;
    std::string mat = outside_ == "grass" ? "Grass" : outside_ == "dirt" ? "Dirt" : "Yard";
    // The first two strips span the full width including the corners, and the other two fill the
    // sides between them, so the frame neither overlaps itself nor covers the district.
    Rect frame[4] = {{{e.min.x - far, e.min.y - far}, {e.max.x + far, e.min.y}},
                     {{e.min.x - far, e.max.y}, {e.max.x + far, e.max.y + far}},
                     {{e.min.x - far, e.min.y}, {e.min.x, e.max.y}},
                     {{e.max.x, e.min.y}, {e.max.x + far, e.max.y}}};
    for (const Rect& r : frame) {
      outskirts.Quad(mat, {r.min.x, -0.01f, r.min.y}, {r.max.x, -0.01f, r.min.y}, {r.max.x, -0.01f, r.max.y}, {r.min.x, -0.01f, r.max.y},
                     {0, 1, 0}, Rgba(1.f));
      // The solid part is a slab 1 m thick with its top at 0, while the drawn quad lies 1 cm
      // lower.
      outskirtsSolid.BoxMinMax("c", {r.min.x, -1.f, r.min.y}, {r.max.x, 0.f, r.max.y}, Rgba(1.f), false);
    }
  }
  Layered colliders;
  // Gathers the colliders of each group from all tiles. The loop needs Count to stay the last
  // value of Group.
  for (const Tile& t : tiles_)
    for (size_t g = 0; g < static_cast<size_t>(Group::Count); ++g) colliders.collision[g].Append(t.layers.collision[g]);
  Json parts = TilesJson(tiles, colliders, meshDir, night, writeFiles, out);

  auto write = [&](const Geometry& g, const std::string& file) { return WriteMesh(g, meshDir, file, writeFiles, out); };
  // Ground colliders by surface, each with the tyre sounds and dust of its surface.
  Json groundColliders = Json::array();
  // A yard outside is drawn with the Yard material but drives like asphalt.
  std::string outsideGroup = outside_ == "grass" ? "Grass" : outside_ == "dirt" ? "Dirt" : "Asphalt";
  for (const char* surface : {"Asphalt", "Grass", "Dirt", "Bed"}) {
    Geometry g;
    ground_->Collision(surface, g);
    // Drivable structures join the asphalt mesh and so get its tyre sounds and grip.
    if (std::string(surface) == "Asphalt") g.Append(colliders.Collider(Group::Drivable));
    if (outsideGroup == surface) g.Append(outskirtsSolid);
    if (g.empty()) continue;
    std::string file = std::string("ground_") + surface;
    std::transform(file.begin(), file.end(), file.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The effects path starts with name_ because the root object below carries that name; the two
    // must stay in step.
    groundColliders.push_back(GroundColliderJson(surface, surface, g, meshDir, file, name_ + "/Ground Effects", writeFiles, out));
  }
  // Structure colliders go into the same list, after the ground ones.
  for (auto& c : parts["colliders"]) groundColliders.push_back(c);

  Json mats = Json::array();
  for (const std::string& m : outskirts.materials()) mats.push_back(MaterialAsset(m, night));
  Json children = Json::array();
  children.push_back({{"name", "Ground Effects"},
                      {"children",
                       {{{"prefab", "ground/particles/Asphalt"}, {"name", "Asphalt"}},
                        {{"prefab", "ground/particles/Grass"}, {"name", "Grass"}},
                        {{"prefab", "ground/particles/Dirt"}, {"name", "Dirt"}}}}});
  children.push_back({{"name", "Outskirts"},
                      {"components",
                       {{{"type", "MeshFilter"}, {"mesh", write(outskirts, "outskirts")}},
                        {{"type", "MeshRenderer"}, {"materials", mats}, {"castShadows", false}}}}});
  children.push_back({{"name", "Tiles"}, {"children", parts["tiles"]}});
  children.push_back({{"name", "Colliders"}, {"children", groundColliders}});
  Json props = Json::array();
  for (const PlacedProp& p : props_) props.push_back(Placement::ToJson(p));
  if (!props.empty()) children.push_back({{"name", "Props"}, {"children", props}});
  // Lights come from tiles_, where the lamp pieces left their positions. By day they are not
  // exported.
  if (night) {
    std::vector<glm::vec3> lights;
    for (const Tile& t : tiles_) lights.insert(lights.end(), t.layers.lights.begin(), t.layers.lights.end());
    children.push_back(LightsJson(lights));
  }
  return {{"objects", {{{"name", name_}, {"children", children}}}}};
}

void District::Write(const std::string& out) const {
  // Day comes first and passes writeFiles as true, so the meshes exist before the night prefab
  // names them. An id of harbour gives harbour.json and harbour_Night.json under
  // prefabs/districts.
  for (bool night : {false, true}) {
    Json t = TemplateJson(night, !night, out);
    fs::path path = fs::path(out) / "prefabs" / "districts" / (id_ + (night ? "_Night" : "") + ".json");
    fs::create_directories(path.parent_path());
    std::ofstream f(path);
    if (!f) throw std::runtime_error("cannot write " + path.string());
    f << t.dump(1) << "\n";
  }
}

}  // namespace levelgen
