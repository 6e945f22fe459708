/*
 * Builds the static piece that one description entry asks for. ReadFeature picks a branch by the
 * entry's kind, reads that kind's fields with limits and defaults, and either calls a builder from
 * Pieces.h or, for paint and bays, draws flat quads itself. Geometry lands in the layers that
 * sink.layerAt returns for a ground point, at heights taken from sink.groundAt. Random choices
 * come from one generator per entry, so the order of draws within a branch is part of the result.
 * The small readers above it check and convert single fields, and the palettes supply colours for
 * entries that name none.
 */
#include "Features.h"

#include <cmath>
#include <functional>

namespace levelgen {

// These palettes reach other sources only because Features.h declares them extern before this
// point; a namespace-level const would otherwise stay local to this file. Random picks depend on a
// list's length and order, so adding or moving a colour can recolour existing places.
const std::vector<Rgba> kOfficeWalls = {{0.80f, 0.76f, 0.68f, 1.f}, {0.64f, 0.65f, 0.66f, 1.f}, {0.58f, 0.38f, 0.30f, 1.f},
                                        {0.86f, 0.84f, 0.79f, 1.f}, {0.46f, 0.50f, 0.55f, 1.f}, {0.72f, 0.60f, 0.44f, 1.f},
                                        {0.52f, 0.30f, 0.25f, 1.f}, {0.75f, 0.70f, 0.62f, 1.f}};
const std::vector<Rgba> kHouseWalls = {{0.93f, 0.89f, 0.78f, 1.f}, {0.95f, 0.92f, 0.70f, 1.f}, {0.74f, 0.82f, 0.88f, 1.f},
                                       {0.95f, 0.95f, 0.93f, 1.f}, {0.70f, 0.42f, 0.33f, 1.f}, {0.84f, 0.74f, 0.62f, 1.f}};
const std::vector<Rgba> kRoofs = {{0.55f, 0.26f, 0.18f, 1.f}, {0.30f, 0.31f, 0.34f, 1.f}, {0.42f, 0.30f, 0.22f, 1.f}, {0.62f, 0.33f, 0.22f, 1.f}};
const std::vector<Rgba> kContainers = {{0.66f, 0.16f, 0.12f, 1.f}, {0.14f, 0.32f, 0.60f, 1.f}, {0.17f, 0.45f, 0.26f, 1.f},
                                       {0.86f, 0.46f, 0.10f, 1.f}, {0.55f, 0.56f, 0.58f, 1.f}, {0.82f, 0.70f, 0.15f, 1.f},
                                       {0.40f, 0.22f, 0.45f, 1.f}};
const std::vector<Rgba> kShedWalls = {{0.72f, 0.74f, 0.76f, 1.f}, {0.55f, 0.62f, 0.68f, 1.f}, {0.78f, 0.75f, 0.66f, 1.f}, {0.45f, 0.52f, 0.46f, 1.f}};
// Shared by two kinds: the default band of a shed and the default colour of a billboard.
const std::vector<Rgba> kBands = {{0.12f, 0.35f, 0.65f, 1.f}, {0.75f, 0.15f, 0.12f, 1.f}, {0.15f, 0.5f, 0.3f, 1.f}, {0.9f, 0.55f, 0.1f, 1.f}};

// Scales to thousandths, rounds and scales back, so 1.23456 becomes 1.235.
nlohmann::json JsonVec(const glm::vec3& v) {
  auto r = [](float x) { return std::round(x * 1000.f) / 1000.f; };
  return {r(v.x), r(v.y), r(v.z)};
}

// The fallback is an ordinary argument, so a caller's random pick for it is made even when the key
// is present. Giving an entry a colour therefore does not shift the draws that follow.
Rgba ColorOf(Desc& d, const std::string& key, const Rgba& fallback) {
  if (!d.Has(key)) return fallback;
  std::string s = d.String(key);
  // Reads two hex digits from position i as a fraction of 255: in "#ff8000" hex(1) is 1, hex(3) is
  // 128 / 255, about 0.5, and hex(5) is 0. It must run only after the format check below.
  auto hex = [&](size_t i) { return static_cast<float>(std::stoi(s.substr(i, 2), nullptr, 16)) / 255.f; };
  if (s.size() != 7 || s[0] != '#' || s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
    d.Fail(key, "expected a colour \"#rrggbb\", got \"" + s + "\"");
  return {hex(1), hex(3), hex(5), 1.f};
}

// Taking the smaller and larger value per axis makes the corner order irrelevant: [[10, 5], [2,
// 20]] gives min (2, 5) and max (10, 20), so 8 m wide and 15 m deep. The y of these 2D points is
// world z.
Rect ReadRect(Desc& d, const std::string& key) {
  std::vector<glm::vec2> pts = d.Points(key, kLimit);
  if (pts.size() != 2) d.Fail(key, "expected two corners [[x0, z0], [x1, z1]]");
  Rect r{glm::min(pts[0], pts[1]), glm::max(pts[0], pts[1])};
  if (r.width() < 1.f || r.depth() < 1.f) d.Fail(key, "the rectangle must be at least 1 m on each side");
  return r;
}

glm::vec2 FrontOf(Desc& d, const std::string& key) {
  std::string f = d.Choice(key, {"north", "south", "east", "west"});
  // North is +z and east is +x. West is simply what remains, so a new name in the choice list also
  // needs its own case here.
  return f == "north" ? glm::vec2(0, 1) : f == "south" ? glm::vec2(0, -1) : f == "east" ? glm::vec2(1, 0) : glm::vec2(-1, 0);
}

/// Yaw that turns local +z onto the ground direction `dir`.
float YawOf(glm::vec2 dir) { return std::atan2(dir.x, dir.y) * 57.29578f; }


void ReadFeature(Desc f, const FeatureSink& sink) {
  std::string kind = f.Choice("kind", {"tower", "watertower", "crane", "bridge", "containers", "shed", "ramp", "table", "wall",
                                       "tyrewall", "grandstand", "controltower", "billboard", "fence", "railing", "hedge",
                                       "statue", "fountain", "trees", "lamps", "benches", "building", "bays", "chimney", "canopy", "conifers", "paint"});
  // The seed mixes the sink's seed with the entry's path, so each entry has its own random stream
  // and the draws of one entry do not disturb another's.
  Rng rng(sink.seed * 17u + static_cast<uint32_t>(std::hash<std::string>{}(f.path())));
  // A lambda rather than a value, because "at" must be read only by the kinds that have it;
  // fences, sheds and bridges are placed by other fields.
  auto at = [&]() { return f.Vec2("at", kLimit); };
  // Lifts a ground point (x, z) to a world position standing on the surface there.
  auto ground = [&](glm::vec2 p) { return glm::vec3(p.x, sink.groundAt(p), p.y); };
  float yaw = f.Float("yaw", -720.f, 720.f, 0.f);
  if (kind == "tower") {
    glm::vec2 c = at();
    // The layer is looked up once, at the centre, so a piece that reaches over a tile's edge still
    // goes whole into the tile of its centre. Most single pieces below follow this rule.
    pieces::Tower(sink.layerAt(c), c, f.Vec2("size", 100.f, glm::vec2(26.f, 26.f)), f.Float("height", 20.f, 400.f, 110.f), rng);
  } else if (kind == "watertower") {
    glm::vec2 c = at();
    pieces::WaterTower(sink.layerAt(c), ground(c), ColorOf(f, "color", {0.78f, 0.80f, 0.82f, 1.f}));
  } else if (kind == "crane") {
    glm::vec2 c = at();
    pieces::Crane(sink.layerAt(c), {ground(c), yaw}, f.Float("span", 10.f, 80.f, 30.f), f.Float("height", 10.f, 60.f, 24.f),
                  ColorOf(f, "color", {0.92f, 0.62f, 0.1f, 1.f}));
  } else if (kind == "bridge") {
    glm::vec2 a = f.Vec2("from", kLimit), b = f.Vec2("to", kLimit);
    // A bridge has no centre field, so the midpoint of its two ends decides which tile owns it.
    pieces::Bridge(sink.layerAt((a + b) * 0.5f), a, b, f.Float("width", 6.f, 30.f, 12.f));
  } else if (kind == "containers") {
    // A block of stacks: rows along local x, columns along local z (each container lies along z).
    glm::vec2 c = at();
    int rows = f.Int("rows", 1, 20, 2), cols = f.Int("cols", 1, 20, 1);
    glm::vec2 high = f.Range("high", 1.f, 5.f, glm::vec2(1.f, 3.f));
    Place p{ground(c), yaw};
    for (int i = 0; i < rows; ++i)
      for (int j = 0; j < cols; ++j) {
        // Each stack draws its own height. The casts drop fractions, so an upper limit of 2.9
        // counts as 2.
        int h = rng.Int(static_cast<int>(high.x), static_cast<int>(high.y));
        for (int k = 0; k < h; ++k) {
          // Subtracting half of (count - 1) centres the block on "at": 2 rows stand at x = -1.3
          // and 1.3, 3 rows at -2.6, 0 and 2.6. Level k starts k * 2.6 m above the ground height
          // of the block's centre, which all stacks share.
          glm::vec3 local((static_cast<float>(i) - (static_cast<float>(rows) - 1.f) * 0.5f) * 2.6f, static_cast<float>(k) * 2.6f,
                          (static_cast<float>(j) - (static_cast<float>(cols) - 1.f) * 0.5f) * 6.3f);
          // The occasional half turn varies the look without changing the direction the container
          // lies in.
          pieces::Container(sink.layerAt(c), {p.Apply(local), yaw + (rng.Chance(0.2f) ? 180.f : 0.f)}, rng.Pick(kContainers));
        }
      }
  } else if (kind == "shed") {
    Rect r = ReadRect(f, "rect");
    pieces::Shed(sink.layerAt(r.center()), r.min, r.max, f.Float("height", 4.f, 30.f, 9.f), ColorOf(f, "color", rng.Pick(kShedWalls)),
                 ColorOf(f, "band", rng.Pick(kBands)), FrontOf(f, "front"), rng);
  } else if (kind == "ramp") {
    glm::vec2 c = at();
    pieces::Ramp(sink.layerAt(c), {ground(c), yaw}, f.Float("width", 2.f, 30.f, 5.f), f.Float("length", 1.f, 60.f, 8.f),
                 f.Float("height", 0.1f, 15.f, 1.5f));
  } else if (kind == "table") {
    glm::vec2 c = at();
    pieces::Table(sink.layerAt(c), {ground(c), yaw}, f.Float("width", 2.f, 30.f, 6.f), f.Float("up", 1.f, 60.f, 8.f),
                  f.Float("top", 1.f, 100.f, 10.f), f.Float("down", 1.f, 60.f, 8.f), f.Float("height", 0.1f, 15.f, 1.5f));
  } else if (kind == "wall") {
    glm::vec2 c = at();
    pieces::Wall(sink.layerAt(c), {ground(c), yaw}, f.Float("length", 0.5f, 400.f), f.Float("height", 0.2f, 20.f, 1.2f),
                 f.Float("thickness", 0.1f, 5.f, 0.5f), ColorOf(f, "color", {0.66f, 0.65f, 0.62f, 1.f}));
  } else if (kind == "tyrewall") {
    glm::vec2 c = at();
    pieces::TyreWall(sink.layerAt(c), {ground(c), yaw}, f.Float("length", 1.f, 1000.f));
  } else if (kind == "grandstand") {
    glm::vec2 c = at();
    pieces::Grandstand(sink.layerAt(c), {ground(c), yaw}, f.Float("length", 5.f, 200.f, 40.f));
  } else if (kind == "controltower") {
    glm::vec2 c = at();
    pieces::ControlTower(sink.layerAt(c), ground(c));
  } else if (kind == "billboard") {
    glm::vec2 c = at();
    pieces::Billboard(sink.layerAt(c), {ground(c), yaw}, ColorOf(f, "color", rng.Pick(kBands)));
  } else if (kind == "fence" || kind == "railing" || kind == "hedge") {
    std::vector<glm::vec2> pts = f.Points("points", kLimit);
    if (pts.size() < 2) f.Fail("points", "a line needs at least two points");
    float h = f.Float("height", 0.3f, 6.f, kind == "fence" ? 2.2f : kind == "hedge" ? 1.2f : 1.f);
    Rgba col = ColorOf(f, "color", {0.95f, 0.95f, 0.93f, 1.f});
    // Each pair of neighbouring points makes one segment, so n points give n - 1. A segment takes
    // ground heights at both ends and the tile of its own midpoint, which spreads a long line over
    // the tiles it crosses.
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
      glm::vec3 a = ground(pts[i]), b = ground(pts[i + 1]);
      Layered& L = sink.layerAt((pts[i] + pts[i + 1]) * 0.5f);
      if (kind == "fence") pieces::MeshFence(L, a, b, h);
      else if (kind == "hedge") pieces::Hedge(L, a, b, h);
      else pieces::Railing(L, a, b, h, col);
    }
  } else if (kind == "statue" || kind == "fountain") {
    glm::vec2 c = at();
    if (kind == "statue") pieces::Statue(sink.layerAt(c), ground(c), yaw);
    else pieces::Fountain(sink.layerAt(c), ground(c));
  } else if (kind == "chimney") {
    glm::vec2 c = at();
    pieces::Chimney(sink.layerAt(c), ground(c), f.Float("height", 10.f, 120.f, 45.f));
  } else if (kind == "canopy") {
    glm::vec2 c = at();
    pieces::Canopy(sink.layerAt(c), {ground(c), yaw}, f.Vec2("size", 100.f, glm::vec2(16.f, 10.f)), f.Float("height", 3.f, 12.f, 5.f),
                   ColorOf(f, "color", {0.85f, 0.15f, 0.1f, 1.f}));
  } else if (kind == "trees" || kind == "conifers" || kind == "lamps" || kind == "benches") {
    // Unlike a container block, each point looks up its own tile and ground height, so a row may
    // run across tiles. Benches of one entry all share its yaw.
    for (glm::vec2 p : f.Points("points", kLimit)) {
      if (kind == "trees") pieces::Tree(sink.layerAt(p), ground(p), rng.Uniform(0.85f, 1.2f), rng);
      else if (kind == "conifers") pieces::Conifer(sink.layerAt(p), ground(p), rng.Uniform(1.f, 1.5f), rng);
      else if (kind == "lamps") pieces::PostLamp(sink.layerAt(p), ground(p));
      else pieces::Bench(sink.layerAt(p), {ground(p), yaw});
    }
  } else if (kind == "building") {
    Rect r = ReadRect(f, "rect");
    pieces::BuildingStyle s;
    // The wall colour is drawn before the generator goes on to Building, which continues the same
    // random stream.
    s.wall = ColorOf(f, "color", rng.Pick(kOfficeWalls));
    s.trim = Shade(s.wall, 1.15f);
    s.floors = f.Int("floors", 1, 60, 4);
    s.shopfront = f.Bool("shopfront", true);
    pieces::Building(sink.layerAt(r.center()), r.min, r.max, s, rng);
  } else if (kind == "paint") {
    // Painted lines on the ground: a polyline, or a ring of `radius` round `at`.
    std::string colour = f.Choice("color", {"white", "yellow"}, std::string("white"));
    std::string mat = colour == "white" ? "Paint" : "PaintYellow";
    float w = f.Float("width", 0.05f, 5.f, 0.15f);
    std::vector<glm::vec2> pts;
    // The presence of "radius" selects the ring; "points" is then not read.
    if (f.Has("radius")) {
      glm::vec2 c = at();
      float r = f.Float("radius", 1.f, 300.f);
      // Larger rings get more segments, with 12 as the least: a radius of 20 gives 30, a radius of
      // 5 would give 7 and is raised to 12. The loop runs to n inclusive, repeating the starting
      // point to close the ring.
      int n = std::max(12, static_cast<int>(r * 1.5f));
      for (int i = 0; i <= n; ++i) {
        float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
        pts.push_back(c + glm::vec2(std::sin(a), std::cos(a)) * r);
      }
    } else {
      pts = f.Points("points", kLimit);
      if (pts.size() < 2) f.Fail("points", "a line needs at least two points");
    }
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
      // n is the line's direction turned a quarter and scaled to half the width. A line along +x
      // with width 0.15 has n = (0, 0.075) and so covers 0.075 m on either side.
      glm::vec2 a = pts[i], b = pts[i + 1], d = glm::normalize(b - a), n(-d.y * w * 0.5f, d.x * w * 0.5f);
      // One height, taken at the midpoint, serves the whole segment, so each quad is level. The 12
      // mm lift keeps the paint from coinciding with the ground surface.
      float y = sink.groundAt((a + b) * 0.5f) + 0.012f;
      sink.layerAt((a + b) * 0.5f).flat.Quad(mat, {a.x - n.x, y, a.y - n.y}, {a.x + n.x, y, a.y + n.y}, {b.x + n.x, y, b.y + n.y},
                                       {b.x - n.x, y, b.y - n.y}, {0, 1, 0}, Rgba(1.f));
    }
  } else if (kind == "bays") {
    // A row of painted bays: `at` is the middle of the first bay, `yaw` the way a car faces in it,
    // bays follow each other to the car's right.
    glm::vec2 c = at();
    glm::vec2 size = f.Vec2("size", 20.f, glm::vec2(2.5f, 5.f));
    int n = f.Int("count", 1, 100, 8);
    Place p{ground(c) + glm::vec3(0, 0.012f, 0), yaw};
    float w = size.x, l = size.y, t = 0.06f;
    // Takes two opposite corners of a strip in the row's local space and fills in the other two.
    // The whole row goes into the tile of "at".
    auto line = [&](glm::vec3 a, glm::vec3 b) {
      sink.layerAt(c).flat.Quad("Paint", p.Apply(a), p.Apply({b.x, 0, a.z}), p.Apply(b), p.Apply({a.x, 0, b.z}), {0, 1, 0}, Rgba(1.f));
    };
    // n bays need n + 1 dividers. The offset of half a bay puts the local origin in the middle of
    // the first one: 8 bays of 2.5 m have lines from x = -1.25 to 18.75.
    for (int i = 0; i <= n; ++i) {
      float x = (static_cast<float>(i) - 0.5f) * w;
      line({x - t, 0, -l * 0.5f}, {x + t, 0, l * 0.5f});
    }
    // Closes the front end, at +z where the cars face, and leaves the rear open for driving in.
    // The extra t at both ends reaches the outer edges of the first and last dividers.
    line({-0.5f * w - t, 0, l * 0.5f - 2.f * t}, {(static_cast<float>(n) - 0.5f) * w + t, 0, l * 0.5f});
  }
  f.Done();
}

}  // namespace levelgen
