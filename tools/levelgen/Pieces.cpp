/*
 * Adds buildings, street furniture, ramps and other set pieces to a Layered. What is drawn goes to
 * its visual or flat geometry under a material key, a simpler shape goes to the collider of a
 * Group, and lamps also record a point in its lights. Most pieces are laid out in the local frame
 * of a Place, with yaw in degrees and +Z along yaw 0, and boxes stand on the position they are
 * given. Larger pieces reuse smaller ones: Tower stacks Buildings, Table joins two Ramps and
 * Bridge calls Railing. Drawing and collider are separate calls, so a changed size has to be
 * changed in both.
 */
#include "Pieces.h"

#include <algorithm>
#include <cmath>

namespace levelgen::pieces {

namespace {

const Rgba kStone(0.74f, 0.72f, 0.67f, 1.f);
const Rgba kConcrete(0.62f, 0.62f, 0.60f, 1.f);
const Rgba kSteel(0.42f, 0.44f, 0.47f, 1.f);
const Rgba kDarkSteel(0.22f, 0.23f, 0.25f, 1.f);
const Rgba kBark(0.36f, 0.26f, 0.18f, 1.f);
const Rgba kWood(0.50f, 0.36f, 0.22f, 1.f);
const Rgba kRubber(0.10f, 0.10f, 0.11f, 1.f);
const Rgba kHazardYellow(0.95f, 0.75f, 0.10f, 1.f);
const Rgba kGlassTint(0.62f, 0.70f, 0.80f, 1.f);
const Rgba kLampWhite(0.95f, 0.93f, 0.86f, 1.f);

// Collider geometry uses the single key "c" and plain white, as it carries no look of its own.
void CBox(Layered& L, Group g, const Place& p, const glm::vec3& size) { L.Collider(g).Box("c", p, size, Rgba(1.f), false); }

glm::vec3 Up(float y) { return {0, y, 0}; }
glm::vec3 On(glm::vec2 p, float y = 0.f) { return {p.x, y, p.y}; }

/// A window pane with a frame a little larger behind it, flat on a facade. `c` is the centre of the
/// pane on the wall, `u` runs along the wall, `n` points out of it.
void Window(Layered& L, glm::vec3 c, glm::vec3 u, glm::vec3 n, float w, float h, bool lit, float glow, const Rgba& frame) {
  glm::vec3 v(0, 1, 0);
  // Adds a rectangle centred on c, hw and hh being half its width and height, moved `off` metres
  // out from the wall.
  auto quad = [&](const std::string& m, float hw, float hh, float off, const Rgba& col) {
    glm::vec3 o = c + n * off;
    L.visual.Quad(m, o - u * hw - v * hh, o + u * hw - v * hh, o + u * hw + v * hh, o - u * hw + v * hh, n, col);
  };
  // The frame shows 9 cm on every side of the pane. Frame and pane stand 2.5 and 4.5 cm off the
  // wall, since surfaces in the same plane would flicker.
  quad("Matte", w * 0.5f + 0.09f, h * 0.5f + 0.09f, 0.025f, frame);
  // A lit pane needs its own key: by day it gets the same Glass material as the others, by night
  // WindowLit. `glow` is its grey level, which varies the brightness between windows.
  quad(lit ? "WindowLit" : "Glass", w * 0.5f, h * 0.5f, 0.045f, lit ? Rgba(glow, glow, glow, 1.f) : kGlassTint);
}

// One wall of an upright box building as a line on the ground, so that windows and bands can be
// placed by distance along u and height.
struct Facade {
  glm::vec3 a;  ///< start corner on the ground
  glm::vec3 u;  ///< along the wall
  glm::vec3 n;  ///< outward
  float length;
};

// The four walls of an axis-aligned footprint; mn must be the smaller corner on both axes, or the
// lengths turn negative. From (0, 0) to (20, 10) the walls measure 20, 20, 10 and 10 m.
std::vector<Facade> Facades(glm::vec2 mn, glm::vec2 mx) {
  return {{On(mn), {1, 0, 0}, {0, 0, -1}, mx.x - mn.x},
          {On(mx), {-1, 0, 0}, {0, 0, 1}, mx.x - mn.x},
          {On({mn.x, mx.y}), {0, 0, -1}, {-1, 0, 0}, mx.y - mn.y},
          {On({mx.x, mn.y}), {0, 0, 1}, {1, 0, 0}, mx.y - mn.y}};
}

/// A strip of the facade proud of the wall (fascia, band, string course), from height y0 to y1.
void Band(Layered& L, const Facade& f, float y0, float y1, float proud, const Rgba& col) {
  // Both ends run past the corner by `proud`, so the bands of two neighbouring walls meet there
  // without a notch. On a 20 m wall with 0.14 the strip is 20.28 m long.
  glm::vec3 a = f.a + f.n * proud - f.u * proud, b = f.a + f.u * (f.length + proud) + f.n * proud;
  L.visual.Quad("Matte", a + Up(y0), b + Up(y0), b + Up(y1), a + Up(y1), f.n, col);
  L.visual.Quad("Matte", a + Up(y1), b + Up(y1), b + Up(y1) - f.n * proud, a + Up(y1) - f.n * proud, {0, 1, 0}, col);
  // The underside is darkened to look shaded. Front, top and underside are all that is drawn;
  // there are no end faces.
  L.visual.Quad("Matte", a + Up(y0), b + Up(y0), b + Up(y0) - f.n * proud, a + Up(y0) - f.n * proud, {0, -1, 0}, Shade(col, 0.7f));
}

// Lays a 0.5 m slab that overhangs the walls by 0.25 m, with a thin roof skin set in from its edge
// so that a border of trim stays visible. `y` is the top of the walls.
void FlatRoof(Layered& L, glm::vec2 mn, glm::vec2 mx, float y, const BuildingStyle& s, Rng& rng) {
  glm::vec2 c = (mn + mx) * 0.5f, size = mx - mn;
  L.visual.Box("Matte", {On(c, y), 0.f}, {size.x + 0.5f, 0.5f, size.y + 0.5f}, s.trim);
  L.visual.Box("Matte", {On(c, y + 0.5f), 0.f}, {size.x - 0.6f, 0.04f, size.y - 0.6f}, s.roof);
  // Small roofs get no room, and for them the random generator is not asked either.
  if (size.x > 9.f && size.y > 9.f && rng.Chance(0.7f)) {
    // A plant room or lift housing somewhere on the roof.
    glm::vec2 room(rng.Uniform(3.f, 6.f), rng.Uniform(3.f, 5.f));
    // Keeps the centre a full room width from the walls. On a 20 m roof a room 5 m wide is centred
    // between 5 and 15 m, which leaves at least 2.5 m free at its sides.
    glm::vec2 at(rng.Uniform(mn.x + room.x, mx.x - room.x), rng.Uniform(mn.y + room.y, mx.y - room.y));
    L.visual.Box("Matte", {On(at, y + 0.5f), 0.f}, {room.x, rng.Uniform(2.2f, 3.4f), room.y}, Shade(s.wall, 0.85f));
  }
}

}  // namespace

// Puts up a plain box with a flat roof, then walks the four walls and hangs windows and bands on
// them. The footprint is axis-aligned and the ground is at height 0. Tower repeats the height
// formula used here, so the two must change together.
void Building(Layered& L, glm::vec2 mn, glm::vec2 mx, const BuildingStyle& s, Rng& rng) {
  glm::vec2 c = (mn + mx) * 0.5f, size = mx - mn;
  // A shopfront makes the ground floor 4.4 m high. With four floors of 3.2 m the walls then reach
  // 4.4 + 3 * 3.2 = 14 m.
  float ground = s.shopfront ? 4.4f : s.floorHeight;
  float height = ground + static_cast<float>(s.floors - 1) * s.floorHeight;
  L.visual.Box("Matte", {On(c, -0.3f), 0.f}, {size.x, height + 0.3f, size.y}, s.wall);
  // Runs from 0.3 m below ground to height + 0.5, the top of the roof slab. Windows, bands and
  // roof rooms have no collider.
  CBox(L, Group::Building, {On(c, -0.3f), 0.f}, {size.x, height + 0.8f, size.y});
  FlatRoof(L, mn, mx, height, s, rng);
  Rgba frame = Shade(s.trim, 0.9f);
  for (const Facade& f : Facades(mn, mx)) {
    // Whole bays are stretched to fill the wall: 20 m at a bay of 3.2 m gives 6 bays of 3.33 m. At
    // least one bay keeps the division below valid.
    int bays = std::max(1, static_cast<int>(f.length / s.bay));
    float step = f.length / static_cast<float>(bays);
    float w = std::min(1.5f, step - 0.9f);
    // Bays under 1.5 m leave less than 0.6 m for a window after the 0.9 m of wall between them.
    // Such a wall stays bare, without shopfront or bands.
    if (w < 0.6f) continue;
    // Upper floors.
    for (int fl = 1; fl < s.floors; ++fl) {
      // Centre height of the windows: the floor, a 0.9 m sill and half of a 1.6 m pane. For the
      // first upper floor above a 4.4 m ground floor that is 6.1 m.
      float y = ground + static_cast<float>(fl - 1) * s.floorHeight + 0.9f + 0.8f;
      if (s.ribbons) {
        // Bands of glass, lit in runs of a few bays.
        for (int b = 0; b < bays;) {
          // The run is cut to the bays that are left, so the last one may be a single bay. It is
          // never zero, which is what ends the loop.
          int run = std::min(bays - b, rng.Int(2, 4));
          // Each band stops 0.35 m short at both ends, leaving 0.7 m of wall between neighbours.
          // Three bays of 3 m from the corner give glass from 0.35 to 8.65 m.
          float x0 = static_cast<float>(b) * step + 0.35f, x1 = static_cast<float>(b + run) * step - 0.35f;
          glm::vec3 mid = f.a + f.u * ((x0 + x1) * 0.5f) + Up(y);
          Window(L, mid, f.u, f.n, x1 - x0, 1.7f, rng.Chance(s.litShare), rng.Uniform(0.7f, 1.f), frame);
          b += run;
        }
      } else {
        for (int b = 0; b < bays; ++b) {
          glm::vec3 mid = f.a + f.u * ((static_cast<float>(b) + 0.5f) * step) + Up(y);
          Window(L, mid, f.u, f.n, w, 1.6f, rng.Chance(s.litShare), rng.Uniform(0.65f, 1.f), frame);
        }
      }
    }
    if (s.shopfront) {
      for (int b = 0; b < bays; ++b) {
        // Shop windows span 0.5 to 3.0 m above ground and stay clear of the fascia that starts at
        // 3.35 m. Their share of lit panes is fixed at 0.7 and does not follow litShare.
        glm::vec3 mid = f.a + f.u * ((static_cast<float>(b) + 0.5f) * step) + Up(1.75f);
        Window(L, mid, f.u, f.n, step - 0.7f, 2.5f, rng.Chance(0.7f), rng.Uniform(0.8f, 1.f), Shade(s.trim, 0.35f));
      }
      Band(L, f, 3.35f, 4.05f, 0.14f, s.trim);
    } else {
      for (int b = 0; b < bays; ++b) {
        glm::vec3 mid = f.a + f.u * ((static_cast<float>(b) + 0.5f) * step) + Up(1.7f);
        Window(L, mid, f.u, f.n, w, 1.6f, rng.Chance(s.litShare), rng.Uniform(0.65f, 1.f), frame);
      }
    }
    // Taller buildings get a string course just above the ground floor, with or without a
    // shopfront.
    if (s.floors > 5) Band(L, f, ground + 0.05f, ground + 0.35f, 0.08f, s.trim);
  }
}

void Tower(Layered& L, glm::vec2 center, glm::vec2 size, float height, Rng& rng) {
  // Three tiers of glass, each narrower, with a crown and a mast.
  BuildingStyle s;
  s.wall = {0.24f, 0.30f, 0.38f, 1.f};
  s.trim = {0.78f, 0.80f, 0.82f, 1.f};
  s.roof = {0.30f, 0.31f, 0.33f, 1.f};
  s.ribbons = true;
  s.shopfront = true;
  s.floorHeight = 3.6f;
  s.litShare = 0.55f;
  // Per tier: the share of the full width, then the share of the full height at which the tier
  // should end.
  const float tiers[3][2] = {{1.f, 0.55f}, {0.78f, 0.82f}, {0.56f, 1.f}};
  float base = 0.f;
  for (int t = 0; t < 3; ++t) {
    glm::vec2 half = size * (tiers[t][0] * 0.5f);
    float top = height * tiers[t][1];
    // Building starts at height 0, so each tier is made in a Layered of its own and lifted into
    // place afterwards.
    Layered tier;
    // Rounded down to whole floors, so tiers end a little below their target. For a height of 80 m
    // the first aims at 44 m and gets 12 floors; a tier has at least two.
    s.floors = std::max(2, static_cast<int>((top - base) / s.floorHeight));
    s.shopfront = t == 0;
    Building(tier, center - half, center + half, s, rng);
    // Each tier stands on the one below.
    L.visual.Append(tier.visual, {Up(base), 0.f});
    // Building fills the visual geometry and this one collider group, and just these two are
    // carried over. Anything else it came to add would have to be appended here as well.
    L.Collider(Group::Building).Append(tier.Collider(Group::Building), {Up(base), 0.f});
    // The height Building has just given the tier, plus its 0.5 m roof slab. At 80 m the first
    // tier adds 4.4 + 11 * 3.6 + 0.5 = 44.5, and the next stands there. s.shopfront must still
    // hold this tier's value.
    base += (s.shopfront ? 4.4f : s.floorHeight) + static_cast<float>(s.floors - 1) * s.floorHeight + 0.5f;
  }
  L.visual.Beam("Matte", On(center, base), On(center, base + 16.f), 0.5f, s.trim);
  L.visual.Box("Lamp", {On(center, base + 16.f), 0.f}, glm::vec3(0.6f), {1.f, 0.15f, 0.1f, 1.f});
}

// The origin of `p` is the middle of the front wall at ground level: the front faces local +Z and
// the house reaches back to z = -depth. Two storeys of 2.8 m put the eaves at 5.6 m.
void House(Layered& L, const Place& p, float width, float depth, const Rgba& wall, const Rgba& roof, Rng& rng) {
  const float storeys = 2.f, storey = 2.8f, top = storeys * storey;
  Place body{p.Apply({0, -0.2f, -depth * 0.5f}), p.yaw};
  L.visual.Box("Matte", body, {width, top + 0.2f, depth}, wall);
  CBox(L, Group::Building, body, {width, top + 0.2f, depth});
  float ridge = rng.Uniform(2.4f, 3.2f);
  // The roof's ridge runs along its own Z axis, so the extra 90 degrees lay it along the width of
  // the house. That is also why depth is passed before width.
  L.visual.GableRoof("Matte", "Matte", {p.Apply({0, top, -depth * 0.5f}), p.yaw + 90.f}, depth, width, ridge, 0.45f, roof, wall);
  // A box of 0.6 of the ridge height stands in for the sloping roof.
  CBox(L, Group::Building, {p.Apply({0, top, -depth * 0.5f}), p.yaw}, {width, ridge * 0.6f, depth});
  // Chimney on one side of the ridge.
  float cx = rng.Chance(0.5f) ? width * 0.3f : -width * 0.3f;
  // The chimney starts inside the roof and ends above the ridge: with a ridge of 3 m it goes from
  // 6.8 to 9.5 m, while the ridge lies at 8.6 m.
  L.visual.Box("Matte", {p.Apply({cx, top + ridge * 0.4f, -depth * 0.45f}), p.yaw}, {0.7f, ridge * 0.9f, 0.7f}, Shade(wall, 0.75f));

  glm::vec3 u = p.Rotate({1, 0, 0}), n = p.Rotate({0, 0, 1});
  Rgba frame(0.95f, 0.95f, 0.93f, 1.f);
  auto onWall = [&](glm::vec3 local) { return p.Apply(local); };
  // Front: door on one side, windows beside it and above.
  float doorX = rng.Chance(0.5f) ? -width * 0.28f : width * 0.28f;
  glm::vec3 door = onWall({doorX, 1.05f, 0.f});
  // The door frame lies 2 cm off the wall and the leaf 4 cm, so that the leaf is drawn in front.
  L.visual.Quad("Matte", door - u * 0.6f - Up(1.1f) + n * 0.02f, door + u * 0.6f - Up(1.1f) + n * 0.02f,
                door + u * 0.6f + Up(1.15f) + n * 0.02f, door - u * 0.6f + Up(1.15f) + n * 0.02f, n, frame);
  L.visual.Quad("Matte", door - u * 0.48f - Up(1.05f) + n * 0.04f, door + u * 0.48f - Up(1.05f) + n * 0.04f,
                door + u * 0.48f + Up(1.05f) + n * 0.04f, door - u * 0.48f + Up(1.05f) + n * 0.04f, n,
                rng.Pick(std::vector<Rgba>{{0.45f, 0.12f, 0.1f, 1.f}, {0.12f, 0.22f, 0.38f, 1.f}, {0.18f, 0.3f, 0.2f, 1.f}, {0.3f, 0.2f, 0.12f, 1.f}}));
  // The doorstep reaches from the wall to 0.9 m out, and its top is 0.2 m above the ground.
  L.visual.Box("Matte", {onWall({doorX, -0.1f, 0.45f}), p.yaw}, {1.6f, 0.3f, 0.9f}, kStone);
  // Mirrored from doorX, so the ground-floor window is always on the side without the door.
  Window(L, onWall({-doorX, 1.5f, 0.f}), u, n, 1.8f, 1.4f, rng.Chance(0.5f), rng.Uniform(0.7f, 1.f), frame);
  for (float x : {-width * 0.28f, 0.f, width * 0.28f})
    Window(L, onWall({x, storey + 1.5f, 0.f}), u, n, 1.1f, 1.2f, rng.Chance(0.4f), rng.Uniform(0.6f, 1.f), frame);
  // Sides and back.
  for (float side : {-1.f, 1.f}) {
    // su runs along the side wall and sn points out of it; both flip with `side`, which lets one
    // loop serve the two walls.
    glm::vec3 su = p.Rotate({0, 0, side}), sn = p.Rotate({side, 0, 0});
    for (float z : {-depth * 0.3f, -depth * 0.72f})
      for (float y : {1.5f, storey + 1.5f})
        Window(L, onWall({side * width * 0.5f, y, z}), su, sn, 1.0f, 1.2f, rng.Chance(0.35f), rng.Uniform(0.6f, 1.f), frame);
  }
  for (float x : {-width * 0.25f, width * 0.25f})
    for (float y : {1.5f, storey + 1.5f})
      Window(L, onWall({x, y, -depth}), -u, -n, 1.2f, 1.2f, rng.Chance(0.35f), rng.Uniform(0.6f, 1.f), frame);
}

// Stands on an axis-aligned footprint. `front` is the outward direction of the wall that gets the
// roller doors and the office window.
void Shed(Layered& L, glm::vec2 mn, glm::vec2 mx, float height, const Rgba& wall, const Rgba& band, glm::vec2 front, Rng& rng) {
  glm::vec2 c = (mn + mx) * 0.5f, size = mx - mn;
  L.visual.Box("Metal", {On(c, -0.2f), 0.f}, {size.x, height + 0.2f, size.y}, wall);
  // Ends at height + 1.6, level with the ridge, so one box covers walls and roof.
  CBox(L, Group::Building, {On(c, -0.2f), 0.f}, {size.x, height + 1.8f, size.y});
  // A shallow pitched roof, its ridge along the longer side.
  bool alongZ = size.y >= size.x;
  // For a shed that is longer in x the roof is turned by 90 degrees, and its two sizes swap places
  // to match.
  L.visual.GableRoof("Metal", "Metal", {On(c, height), alongZ ? 0.f : 90.f}, alongZ ? size.x : size.y, alongZ ? size.y : size.x,
                     1.6f, 0.3f, {0.55f, 0.57f, 0.6f, 1.f}, wall);
  for (const Facade& f : Facades(mn, mx)) {
    // Ribs of the cladding every 1.5 m, a band under the eaves and, on the front, roller doors.
    int ribs = static_cast<int>(f.length / 1.5f);
    // Starts at 1 and stops before the last division, which keeps ribs off the corners. A 30 m
    // wall has 20 divisions and 19 ribs; each ends where the band begins.
    for (int i = 1; i < ribs; ++i) {
      glm::vec3 at = f.a + f.u * (static_cast<float>(i) * f.length / static_cast<float>(ribs)) + f.n * 0.03f;
      L.visual.Quad("Metal", at - f.u * 0.08f, at + f.u * 0.08f, at + f.u * 0.08f + Up(height - 1.3f), at - f.u * 0.08f + Up(height - 1.3f),
                    f.n, Shade(wall, 0.8f));
    }
    Band(L, f, height - 1.3f, height - 0.3f, 0.1f, band);
    // Expects a unit vector along an axis. A diagonal one gives about 0.71 for two walls, which is
    // below the limit, and then no wall gets doors.
    bool isFront = glm::dot(glm::vec2(f.n.x, f.n.z), front) > 0.9f;
    if (!isFront) continue;
    // One door per full 14 m, but at least one: a 40 m front gets two, each in the middle of its
    // 20 m.
    int doors = std::max(1, static_cast<int>(f.length / 14.f));
    for (int d = 0; d < doors; ++d) {
      glm::vec3 mid = f.a + f.u * ((static_cast<float>(d) + 0.5f) * f.length / static_cast<float>(doors)) + f.n * 0.05f;
      // A door is 5 m wide unless its share of the wall is under 7 m; then 1 m stays free on both
      // sides. The yellow surround adds 0.2 m at the sides and the top.
      float w = std::min(5.f, f.length / static_cast<float>(doors) - 2.f);
      L.visual.Quad("Metal", mid - f.u * (w * 0.5f + 0.2f), mid + f.u * (w * 0.5f + 0.2f), mid + f.u * (w * 0.5f + 0.2f) + Up(5.2f),
                    mid - f.u * (w * 0.5f + 0.2f) + Up(5.2f), f.n, kHazardYellow);
      L.visual.Quad("Metal", mid - f.u * (w * 0.5f) + f.n * 0.02f, mid + f.u * (w * 0.5f) + f.n * 0.02f,
                    mid + f.u * (w * 0.5f) + Up(5.f) + f.n * 0.02f, mid - f.u * (w * 0.5f) + Up(5.f) + f.n * 0.02f, f.n,
                    {0.55f, 0.56f, 0.58f, 1.f});
    }
    // A lit office window beside the doors.
    Window(L, f.a + f.u * (f.length * 0.06f + 1.2f) + Up(3.f), f.u, f.n, 2.f, 1.2f, rng.Chance(0.8f), 1.f, kSteel);
  }
}

// `k` scales the whole tree. The lower cone widens to a radius of 2.1 * k at 3.0 * k, exactly
// where the upper one starts to narrow, so the two read as one crown.
void Tree(Layered& L, glm::vec3 base, float k, Rng& rng) {
  Rgba leaf = rng.Pick(std::vector<Rgba>{{0.22f, 0.42f, 0.17f, 1.f}, {0.28f, 0.47f, 0.2f, 1.f}, {0.2f, 0.37f, 0.2f, 1.f}, {0.33f, 0.45f, 0.17f, 1.f}});
  L.visual.Cylinder("Matte", base - Up(0.2f), 0.17f * k, 2.3f * k, 6, kBark, false);
  L.visual.Cone("Matte", base + Up(1.7f * k), 1.1f * k, 2.1f * k, 1.3f * k, 7, Shade(leaf, 0.85f));
  L.visual.Cone("Matte", base + Up(3.0f * k), 2.1f * k, 0.25f * k, 2.4f * k, 7, leaf);
  // A second crown off to one side breaks the lantern outline.
  float a = rng.Uniform(0.f, 6.28f);
  glm::vec3 off(std::sin(a) * 0.9f * k, 0.f, std::cos(a) * 0.9f * k);
  L.visual.Cone("Matte", base + off + Up(2.6f * k), 1.2f * k, 0.1f * k, 2.2f * k, 6, Shade(leaf, 1.1f));
  // The collider follows the trunk alone, so things can pass under the leaves.
  CBox(L, Group::Scenery, {base - Up(0.2f), 0.f}, {0.4f * k, 3.f * k, 0.4f * k});
}

void Conifer(Layered& L, glm::vec3 base, float k, Rng& rng) {
  Rgba leaf = Shade({0.16f, 0.32f, 0.2f, 1.f}, rng.Uniform(0.85f, 1.15f));
  L.visual.Cylinder("Matte", base - Up(0.2f), 0.15f * k, 1.5f * k, 6, kBark, false);
  for (int i = 0; i < 3; ++i) {
    float fi = static_cast<float>(i);
    // Each cone is smaller and begins below the tip of the previous one, which hides the trunk. At
    // k = 1 they span 1.0 to 3.6, 2.5 to 4.7 and 4.0 to 5.8 m.
    L.visual.Cone("Matte", base + Up((1.0f + fi * 1.5f) * k), (1.9f - fi * 0.5f) * k, 0.f, (2.6f - fi * 0.4f) * k, 7, Shade(leaf, 1.f + fi * 0.08f));
  }
  CBox(L, Group::Scenery, {base - Up(0.2f), 0.f}, {0.4f * k, 3.f * k, 0.4f * k});
}

// `toward` points from the post to the road and should have length 1, because it is multiplied by
// the reach of the arm in metres.
void StreetLamp(Layered& L, glm::vec3 base, glm::vec2 toward) {
  glm::vec3 t(toward.x, 0, toward.y);
  L.visual.Cylinder("Metal", base - Up(0.1f), 0.1f, 7.6f, 6, kSteel, true);
  L.visual.Beam("Metal", base + Up(7.3f), base + t * 1.7f + Up(7.55f), 0.1f, kSteel);
  glm::vec3 head = base + t * 1.9f + Up(7.45f);
  // Converts the arm's direction to degrees, so that the long side of the head lies along the arm.
  Place hp{head, std::atan2(t.x, t.z) * 57.2958f};
  L.visual.Box("Metal", hp, {0.34f, 0.16f, 0.8f}, kDarkSteel);
  L.visual.Box("Lamp", {head - Up(0.04f), hp.yaw}, {0.28f, 0.05f, 0.66f}, kLampWhite);
  // The light point hangs 0.4 m below the head, clear of the housing.
  L.lights.push_back(head - Up(0.4f));
  CBox(L, Group::Scenery, {base - Up(0.1f), 0.f}, {0.3f, 7.6f, 0.3f});
}

void PostLamp(Layered& L, glm::vec3 base) {
  L.visual.Cylinder("Metal", base - Up(0.1f), 0.08f, 4.4f, 6, kDarkSteel, true);
  L.visual.Cone("Metal", base + Up(4.3f), 0.12f, 0.3f, 0.25f, 6, kDarkSteel);
  // The lantern is 0.42 m high from 4.55 m, so its cap starts at 4.97 m. Resizing it means moving
  // the cap as well.
  L.visual.Box("Lamp", {base + Up(4.55f), 45.f}, {0.42f, 0.42f, 0.42f}, kLampWhite);
  L.visual.Cone("Metal", base + Up(4.97f), 0.36f, 0.05f, 0.2f, 6, kDarkSteel);
  L.lights.push_back(base + Up(4.4f));
  CBox(L, Group::Scenery, {base - Up(0.1f), 0.f}, {0.25f, 4.6f, 0.25f});
}

// The backrest is on the local -Z side, so whoever sits here looks along +Z. Legs of 0.42 m end
// right under the seat.
void Bench(Layered& L, const Place& p) {
  L.visual.Box("Matte", {p.Apply({0, 0.42f, 0}), p.yaw}, {1.8f, 0.06f, 0.45f}, kWood);
  L.visual.Box("Matte", {p.Apply({0, 0.55f, -0.22f}), p.yaw}, {1.8f, 0.4f, 0.05f}, kWood);
  for (float x : {-0.75f, 0.75f}) L.visual.Box("Metal", {p.Apply({x, 0.f, 0}), p.yaw}, {0.06f, 0.42f, 0.4f}, kDarkSteel);
  CBox(L, Group::Scenery, p, {1.8f, 0.9f, 0.5f});
}

void Hedge(Layered& L, glm::vec3 from, glm::vec3 to, float h) {
  glm::vec3 d = to - from;
  float len = glm::length(d);
  // Skips stubs, and with them the case of equal end points, which have no direction to take a yaw
  // from. Railing and MeshFence do the same.
  if (len < 0.2f) return;
  // Centres the box between the ends and turns its local Z along the line, so the length goes into
  // the z size.
  Place p{(from + to) * 0.5f, std::atan2(d.x, d.z) * 57.2958f};
  L.visual.Box("Matte", p, {0.8f, h, len}, {0.2f, 0.36f, 0.16f, 1.f});
  CBox(L, Group::Scenery, p, {0.8f, h, len});
}

void Railing(Layered& L, glm::vec3 from, glm::vec3 to, float h, const Rgba& col) {
  glm::vec3 d = to - from;
  float len = glm::length(d);
  if (len < 0.2f) return;
  // Counts the gaps, not the posts: 10 m gives 4 gaps and 5 posts, and the shortest railing still
  // has a post at either end.
  int posts = std::max(1, static_cast<int>(len / 2.5f));
  for (int i = 0; i <= posts; ++i) {
    glm::vec3 at = from + d * (static_cast<float>(i) / static_cast<float>(posts));
    L.visual.Box("Matte", {at, 0.f}, {0.09f, h, 0.09f}, col);
  }
  L.visual.Beam("Matte", from + Up(h * 0.92f), to + Up(h * 0.92f), 0.07f, col);
  L.visual.Beam("Matte", from + Up(h * 0.45f), to + Up(h * 0.45f), 0.05f, col);
  // One solid slab from the ground to the top, so nothing gets caught between the posts or slips
  // under the rails.
  CBox(L, Group::Obstacle, {(from + to) * 0.5f, std::atan2(d.x, d.z) * 57.2958f}, {0.12f, h, len});
}

void MeshFence(Layered& L, glm::vec3 from, glm::vec3 to, float h) {
  glm::vec3 d = to - from;
  float len = glm::length(d);
  if (len < 0.2f) return;
  int posts = std::max(1, static_cast<int>(len / 3.f));
  for (int i = 0; i <= posts; ++i) {
    glm::vec3 at = from + d * (static_cast<float>(i) / static_cast<float>(posts));
    L.visual.Cylinder("Metal", at, 0.04f, h, 5, kSteel, true);
  }
  L.visual.Beam("Metal", from + Up(h), to + Up(h), 0.05f, kSteel);
  // Horizontal and square to the fence. The end points must differ on the ground plane: for a
  // vertical line the cross product is zero and cannot be normalised.
  glm::vec3 n = glm::normalize(glm::cross(glm::vec3(0, 1, 0), d));
  L.visual.Quad("FenceMesh", from + Up(0.05f), to + Up(0.05f), to + Up(h), from + Up(h), n, Rgba(1.f));
  CBox(L, Group::Obstacle, {(from + to) * 0.5f, std::atan2(d.x, d.z) * 57.2958f}, {0.1f, h, len});
}

// The position is the middle of the underside, so containers can be stacked by raising it 2.59 m
// each time.
void Container(Layered& L, const Place& p, const Rgba& col) {
  const glm::vec3 size(2.44f, 2.59f, 6.06f);
  L.visual.Box("Metal", p, size, col);
  // Corrugation on the long sides, doors on the back end.
  for (float side : {-1.f, 1.f}) {
    glm::vec3 n = p.Rotate({side, 0, 0}), u = p.Rotate({0, 0, 1});
    for (int i = 0; i < 9; ++i) {
      // Nine ribs from z = -2.7 to +2.7, set 2 cm off the steel so that they do not share its
      // plane.
      glm::vec3 at = p.Apply({side * (size.x * 0.5f + 0.02f), 0.15f, -2.7f + static_cast<float>(i) * 0.675f});
      L.visual.Quad("Metal", at - u * 0.12f, at + u * 0.12f, at + u * 0.12f + Up(2.3f), at - u * 0.12f + Up(2.3f), n, Shade(col, 0.78f));
    }
  }
  glm::vec3 back = p.Rotate({0, 0, -1}), across = p.Rotate({1, 0, 0});
  for (float x : {-0.62f, 0.62f}) {
    // Each door leaf is 1.1 m wide, which leaves a 14 cm gap down the middle of the back end.
    glm::vec3 at = p.Apply({x, 0.12f, -size.z * 0.5f - 0.02f});
    L.visual.Quad("Metal", at - across * 0.55f, at + across * 0.55f, at + across * 0.55f + Up(2.35f), at - across * 0.55f + Up(2.35f), back,
                  Shade(col, 0.85f));
  }
  CBox(L, Group::Obstacle, p, size);
}

// The parts are stacked by height: the stem ends at 2.2 m where the bowl begins, and the top piece
// ends at 3.8 m.
void Fountain(Layered& L, glm::vec3 c) {
  L.visual.Cylinder("Matte", c - Up(0.1f), 4.6f, 0.8f, 20, kStone, false);
  L.visual.Cylinder("Matte", c + Up(0.62f), 4.6f, 0.08f, 20, Shade(kStone, 1.08f), true);
  L.visual.Cylinder("Water", c + Up(0.5f), 4.25f, 0.02f, 20, Rgba(1.f), true);
  L.visual.Cylinder("Matte", c + Up(0.5f), 0.5f, 1.7f, 10, kStone, true);
  L.visual.Cone("Matte", c + Up(2.2f), 0.4f, 1.6f, 0.45f, 12, kStone);
  L.visual.Cylinder("Water", c + Up(2.55f), 1.45f, 0.05f, 12, Rgba(1.f), true);
  L.visual.Cone("Matte", c + Up(2.6f), 0.25f, 0.05f, 1.2f, 8, Shade(kStone, 0.9f));
  // Two cylinders with fewer sides than the drawn ones: the basin, then a centre column up to the
  // full 3.8 m. The overhanging bowl has none.
  L.Collider(Group::Obstacle).Cylinder("c", c - Up(0.1f), 4.6f, 0.8f, 12, Rgba(1.f), true);
  L.Collider(Group::Obstacle).Cylinder("c", c, 0.6f, 3.8f, 8, Rgba(1.f), true);
}

void Statue(Layered& L, glm::vec3 c, float yaw) {
  // A monument: a stepped plinth and an obelisk.
  L.visual.Box("Matte", {c - Up(0.1f), yaw}, {3.6f, 0.6f, 3.6f}, Shade(kStone, 0.9f));
  L.visual.Box("Matte", {c + Up(0.5f), yaw}, {2.4f, 1.6f, 2.4f}, kStone);
  L.visual.Cone("Matte", c + Up(2.1f), 0.95f, 0.45f, 9.f, 4, Shade(kStone, 1.05f));
  L.visual.Cone("Matte", c + Up(11.1f), 0.45f, 0.f, 1.f, 4, Shade(kStone, 1.05f));
  // A single block up to 2.9 m covers both steps of the plinth, and the shaft above gets its own
  // shape.
  CBox(L, Group::Obstacle, {c - Up(0.1f), yaw}, {3.6f, 3.f, 3.6f});
  L.Collider(Group::Obstacle).Cone("c", c + Up(2.1f), 0.95f, 0.45f, 9.f, 4, Rgba(1.f));
}

void WaterTower(Layered& L, glm::vec3 b, const Rgba& col) {
  const float legTop = 19.f, spread = 3.8f, topSpread = 2.9f;
  // Listed in order round the square, so that corner i + 1 is always a neighbour of corner i.
  glm::vec3 corners[4] = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
  // Each pass draws leg i and the bracing from it to the next leg, so four passes close all four
  // sides without drawing a leg twice.
  for (int i = 0; i < 4; ++i) {
    glm::vec3 foot = b + corners[i] * spread, head = b + corners[i] * topSpread + Up(legTop);
    L.visual.Beam("Metal", foot, head, 0.4f, kSteel);
    // Just the lowest 3 m of a leg can be hit. The leg leans inwards by about 0.14 m over that
    // height, which the 0.6 m box still covers.
    CBox(L, Group::Scenery, {foot, 0.f}, {0.6f, 3.f, 0.6f});
    glm::vec3 nf = b + corners[(i + 1) % 4] * spread, nh = b + corners[(i + 1) % 4] * topSpread + Up(legTop);
    // Cross bracing between neighbouring legs, in two bays.
    glm::vec3 mid = (foot + head) * 0.5f, nmid = (nf + nh) * 0.5f;
    L.visual.Beam("Metal", foot, nmid, 0.14f, kSteel);
    L.visual.Beam("Metal", nf, mid, 0.14f, kSteel);
    L.visual.Beam("Metal", mid, nh, 0.14f, kSteel);
    L.visual.Beam("Metal", nmid, head, 0.14f, kSteel);
    L.visual.Beam("Metal", mid, nmid, 0.18f, kSteel);
  }
  L.visual.Cylinder("Matte", b + Up(legTop), 5.2f, 0.3f, 16, kDarkSteel, true);
  L.visual.Cylinder("Metal", b + Up(legTop + 0.3f), 5.f, 6.5f, 16, col, false);
  // The pale stripe is 6 cm wider in radius than the tank, which keeps it in front of the tank
  // wall.
  L.visual.Cylinder("Metal", b + Up(legTop + 2.8f), 5.06f, 1.1f, 16, {0.92f, 0.92f, 0.9f, 1.f}, false);
  L.visual.Cone("Metal", b + Up(legTop + 6.8f), 5.3f, 0.3f, 2.4f, 16, Shade(col, 0.8f));
  L.visual.Cylinder("Metal", b, 0.35f, legTop, 8, kSteel, false);
}

// `p` is the middle of the crane on the ground. The legs stand half a span to either side in local
// x, and they alone have colliders, so the space between them stays open.
void Crane(Layered& L, const Place& p, float span, float h, const Rgba& col) {
  float half = span * 0.5f;
  for (float x : {-half, half}) {
    for (float z : {-4.5f, 4.5f}) {
      L.visual.Box("Metal", {p.Apply({x, 0.f, z}), p.yaw}, {1.1f, h, 1.1f}, col);
      CBox(L, Group::Obstacle, {p.Apply({x, 0.f, z}), p.yaw}, {1.1f, h, 1.1f});
      L.visual.Box("Metal", {p.Apply({x, -0.1f, z}), p.yaw}, {1.6f, 0.9f, 2.4f}, kDarkSteel);
    }
    L.visual.Box("Metal", {p.Apply({x, 1.0f, 0.f}), p.yaw}, {0.9f, 1.2f, 9.f}, col);
    L.visual.Box("Metal", {p.Apply({x, h - 2.2f, 0.f}), p.yaw}, {1.f, 1.2f, 9.f}, col);
    L.visual.Beam("Metal", p.Apply({x, 2.f, -4.2f}), p.Apply({x, h - 2.2f, 4.2f}), 0.35f, col);
  }
  // The girders stick out 7 m beyond the leg lines at both ends.
  for (float z : {-3.5f, 3.5f}) L.visual.Box("Metal", {p.Apply({0.f, h, z}), p.yaw}, {span + 14.f, 1.8f, 1.4f}, col);
  float tx = half * 0.3f;
  L.visual.Box("Metal", {p.Apply({tx, h + 1.8f, 0.f}), p.yaw}, {4.f, 2.2f, 8.6f}, Shade(col, 0.9f));
  L.visual.Box("Matte", {p.Apply({half + 2.f, h - 3.2f, 3.f}), p.yaw}, {2.4f, 2.4f, 2.4f}, {0.9f, 0.9f, 0.88f, 1.f});
  // The cab's inner wall is at half + 0.8; the pane lies 1 cm in front of it and looks back under
  // the crane.
  L.visual.Quad("Glass", p.Apply({half + 0.79f, h - 2.9f, 2.f}), p.Apply({half + 0.79f, h - 2.9f, 4.f}), p.Apply({half + 0.79f, h - 1.2f, 4.f}),
                p.Apply({half + 0.79f, h - 1.2f, 2.f}), p.Rotate({-1, 0, 0}), kGlassTint);
  // A fixed height for the load beam. The cables run from h down to its top at 11.6 m, so h has to
  // be greater than that.
  float hook = 11.f;
  for (float z : {-1.2f, 1.2f}) L.visual.Beam("Metal", p.Apply({tx, h, z}), p.Apply({tx, hook + 0.6f, z}), 0.05f, kDarkSteel);
  L.visual.Box("Metal", {p.Apply({tx, hook, 0.f}), p.yaw}, {2.6f, 0.6f, 6.4f}, kHazardYellow);
}

// Spans from one point to the other with the road surface at height 0. `width` includes both
// footways, so it must exceed 3.6 m; at 12 m the carriageway is 8.4 m wide.
void Bridge(Layered& L, glm::vec2 from, glm::vec2 to, float width) {
  glm::vec2 d2 = to - from;
  float len = glm::length(d2);
  if (len < 1.f) return;
  glm::vec2 dir = d2 / len;
  Place p{On((from + to) * 0.5f), std::atan2(dir.x, dir.y) * 57.2958f};
  float walk = 1.8f, road = width - 2.f * walk, hl = len * 0.5f;
  glm::vec3 n(0, 1, 0);
  // A flat strip over the full length of the bridge. Road and road collider both go through it,
  // which keeps what is seen and what is driven on in the same place.
  auto q = [&](Geometry& g, const std::string& m, float x0, float x1, float y) {
    g.Quad(m, p.Apply({x0, y, -hl}), p.Apply({x1, y, -hl}), p.Apply({x1, y, hl}), p.Apply({x0, y, hl}), n, Rgba(1.f));
  };
  q(L.flat, "Road", -road * 0.5f, road * 0.5f, 0.f);
  q(L.Collider(Group::Drivable), "c", -road * 0.5f, road * 0.5f, 0.f);
  for (float side : {-1.f, 1.f}) {
    float xc = side * (road * 0.5f + walk * 0.5f);
    L.visual.Box("Pavement", {p.Apply({xc, -0.9f, 0.f}), p.yaw}, {walk, 1.05f, len}, Rgba(1.f));
    // The footway top is 0.15 m above the road, forming a kerb; being Drivable, it can be driven
    // on as well.
    L.Collider(Group::Drivable).Box("c", {p.Apply({xc, -0.9f, 0.f}), p.yaw}, {walk, 1.05f, len}, Rgba(1.f), false);
    glm::vec3 a = p.Apply({side * (width * 0.5f - 0.15f), 0.15f, -hl}), b = p.Apply({side * (width * 0.5f - 0.15f), 0.15f, hl});
    Railing(L, a, b, 1.15f, {0.2f, 0.35f, 0.45f, 1.f});
    // Edge lines on the carriageway.
    float xl = side * (road * 0.5f - 0.35f);
    // Painted 1.2 cm above the road surface to keep the two from flickering.
    L.flat.Quad("Paint", p.Apply({xl - 0.06f, 0.012f, -hl}), p.Apply({xl + 0.06f, 0.012f, -hl}), p.Apply({xl + 0.06f, 0.012f, hl}),
                p.Apply({xl - 0.06f, 0.012f, hl}), n, Rgba(1.f));
  }
  L.visual.Box("Matte", {p.Apply({0.f, -1.2f, 0.f}), p.yaw}, {road + 0.2f, 1.2f, len}, kConcrete, false);
  // Piers every 14 m, down to the canal bed; an arch girder along each side.
  int piers = std::max(1, static_cast<int>(len / 14.f));
  // Here `piers` is the number of spans, so there is one pier fewer: 40 m gives two spans and one
  // pier in the middle, and under 28 m there is none. Each pier's top at -1.1 m is buried in the
  // deck slab.
  for (int i = 1; i < piers; ++i) {
    float z = -hl + len * static_cast<float>(i) / static_cast<float>(piers);
    L.visual.Box("Matte", {p.Apply({0.f, -3.2f, z}), p.yaw}, {width * 0.8f, 2.1f, 1.6f}, kConcrete);
    CBox(L, Group::Obstacle, {p.Apply({0.f, -3.2f, z}), p.yaw}, {width * 0.8f, 2.1f, 1.6f});
  }
  for (float side : {-1.f, 1.f})
    L.visual.Box("Matte", {p.Apply({side * (width * 0.5f + 0.1f), -1.3f, 0.f}), p.yaw}, {0.3f, 1.2f, len}, {0.2f, 0.35f, 0.45f, 1.f});
}

// Climbs along local +Z from 0 at z = -len / 2 to h at z = +len / 2; `len` is measured on the
// ground and must not be zero.
void Ramp(Layered& L, const Place& p, float w, float len, float h) {
  L.visual.Wedge("Matte", p, w, len, h, {0.58f, 0.58f, 0.57f, 1.f});
  L.Collider(Group::Drivable).Wedge("c", p, w, len, h, Rgba(1.f));
  // Hazard stripes along both edges and across the lip.
  glm::vec3 slope = glm::normalize(p.Rotate({0, len, -h}));
  for (float side : {-1.f, 1.f}) {
    float x0 = side * (w * 0.5f - 0.05f), x1 = side * (w * 0.5f - 0.4f);
    L.flat.Quad("PaintYellow", p.Apply({x0, 0.02f, -len * 0.5f}), p.Apply({x1, 0.02f, -len * 0.5f}), p.Apply({x1, h + 0.02f, len * 0.5f}),
                p.Apply({x0, h + 0.02f, len * 0.5f}), slope, Rgba(1.f));
  }
  // The part of the length taken by 0.6 m of lip stripe. With len 6 and h 1.2 it is 0.1, so the
  // stripe starts at z = 2.4 on a height of 1.08 and ends at the top edge.
  float t = 0.6f / len;
  L.flat.Quad("PaintYellow", p.Apply({-w * 0.5f, h * (1.f - t) + 0.02f, len * (0.5f - t)}), p.Apply({w * 0.5f, h * (1.f - t) + 0.02f, len * (0.5f - t)}),
              p.Apply({w * 0.5f, h + 0.02f, len * 0.5f}), p.Apply({-w * 0.5f, h + 0.02f, len * 0.5f}), slope, Rgba(1.f));
}

// Ramp, level deck and ramp in a row along local Z, with `p` in the middle of the whole. For 6, 8
// and 6 m the centres lie at -7, 0 and 7.
void Table(Layered& L, const Place& p, float w, float up, float top, float down, float h) {
  float total = up + top + down, z0 = -total * 0.5f;
  Ramp(L, {p.Apply({0, 0, z0 + up * 0.5f}), p.yaw}, w, up, h);
  Place deck{p.Apply({0, 0, z0 + up + top * 0.5f}), p.yaw};
  L.visual.Box("Matte", deck, {w, h, top}, {0.58f, 0.58f, 0.57f, 1.f});
  L.Collider(Group::Drivable).Box("c", deck, {w, h, top}, Rgba(1.f), false);
  // Turned half round so that its high end meets the deck.
  Ramp(L, {p.Apply({0, 0, z0 + up + top + down * 0.5f}), p.yaw + 180.f}, w, down, h);
}

// `len` runs along local Z and `t` is the thickness. The wall is sunk 0.1 m and made that much
// taller, so its top stays at h.
void Wall(Layered& L, const Place& p, float len, float h, float t, const Rgba& col) {
  L.visual.Box("Matte", {p.position - Up(0.1f), p.yaw}, {t, h + 0.1f, len}, col);
  CBox(L, Group::Obstacle, {p.position - Up(0.1f), p.yaw}, {t, h + 0.1f, len});
}

void TyreWall(Layered& L, const Place& p, float len) {
  int n = std::max(1, static_cast<int>(len / 0.68f));
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 3; ++k) {
      // Stacks are spread evenly over the length: 10 m gives 14 stacks, 0.71 m apart for tyres
      // 0.66 m across. The layers are 0.26 m apart.
      glm::vec3 at = p.Apply({0, static_cast<float>(k) * 0.26f, -len * 0.5f + (static_cast<float>(i) + 0.5f) * len / static_cast<float>(n)});
      // Counting stack and layer together makes the red tyres climb in diagonals.
      L.visual.Cylinder("Matte", at, 0.33f, 0.25f, 8, (i + k) % 5 == 0 ? Rgba(0.85f, 0.1f, 0.08f, 1.f) : kRubber, true);
    }
  // One smooth box for the whole row, as high as three layers of 0.26 m.
  CBox(L, Group::Obstacle, p, {0.7f, 0.78f, len});
}

// The seats face local +Z. Each row is 0.9 m further back and 0.55 m higher; its block starts at
// the ground, so no gap shows beneath.
void Grandstand(Layered& L, const Place& p, float len) {
  const int rows = 7;
  for (int r = 0; r < rows; ++r) {
    float fr = static_cast<float>(r);
    Rgba seat = r % 2 ? Rgba(0.15f, 0.35f, 0.7f, 1.f) : Rgba(0.85f, 0.85f, 0.85f, 1.f);
    L.visual.Box("Matte", {p.Apply({0, 0.f, -fr * 0.9f}), p.yaw}, {len, 0.5f + fr * 0.55f, 0.9f}, Shade(kConcrete, 1.05f));
    L.visual.Box("Matte", {p.Apply({0, 0.5f + fr * 0.55f, -fr * 0.9f + 0.1f}), p.yaw}, {len - 0.4f, 0.18f, 0.45f}, seat);
  }
  float back = -static_cast<float>(rows) * 0.9f;
  L.visual.Box("Matte", {p.Apply({0, 0.f, back}), p.yaw}, {len, 7.5f, 0.3f}, kConcrete);
  for (float x = -len * 0.5f + 1.f; x <= len * 0.5f - 0.9f; x += len / 4.f)
    L.visual.Box("Metal", {p.Apply({x, 0.f, 0.6f}), p.yaw}, {0.2f, 7.f, 0.2f}, kSteel);
  // Half a turn makes the roof rise towards the back, from 7.0 m in front to 7.6 m above the back
  // wall.
  L.visual.Wedge("Metal", {p.Apply({0, 7.f, back * 0.5f + 0.3f}), p.yaw + 180.f}, len + 1.f, -back + 1.2f, 0.6f, {0.85f, 0.86f, 0.88f, 1.f});
  // A single box 4.5 m high holds the rows and the front columns; the roof has no collider.
  CBox(L, Group::Building, {p.Apply({0, 0.f, back * 0.5f + 0.45f}), p.yaw}, {len, 4.5f, -back + 0.9f});
}

void ControlTower(Layered& L, glm::vec3 b) {
  L.visual.Box("Matte", {b - Up(0.2f), 0.f}, {5.f, 18.2f, 5.f}, {0.86f, 0.85f, 0.82f, 1.f});
  // Gives windows at 3, 6.5, 10 and 13.5 m on the two walls that face along Z.
  for (float y = 3.f; y < 17.f; y += 3.5f)
    for (float side : {-1.f, 1.f})
      Window(L, b + glm::vec3(0, y, side * 2.5f), {side, 0, 0}, {0, 0, side}, 1.2f, 1.4f, true, 0.9f, {0.7f, 0.7f, 0.7f, 1.f});
  L.visual.Box("Matte", {b + Up(18.f), 45.f}, {8.4f, 0.6f, 8.4f}, {0.3f, 0.32f, 0.36f, 1.f});
  L.visual.Box("Matte", {b + Up(18.6f), 45.f}, {7.6f, 3.2f, 7.6f}, {0.9f, 0.9f, 0.9f, 1.f});
  Place cab{b + Up(18.6f), 45.f};
  // Goes round the cab by quarter turns, so the same local offset, half of its 7.6 m width, hits
  // each face.
  for (int i = 0; i < 4; ++i) {
    Place side{cab.position, cab.yaw + 90.f * static_cast<float>(i)};
    glm::vec3 n = side.Rotate({0, 0, 1}), u = side.Rotate({1, 0, 0});
    Window(L, side.Apply({0, 1.7f, 3.8f}), u, n, 6.6f, 2.2f, true, 1.f, {0.3f, 0.32f, 0.36f, 1.f});
  }
  L.visual.Box("Matte", {b + Up(21.8f), 45.f}, {8.6f, 0.5f, 8.6f}, {0.3f, 0.32f, 0.36f, 1.f});
  L.visual.Beam("Metal", b + Up(22.3f), b + Up(28.f), 0.15f, kSteel);
  L.visual.Box("Lamp", {b + Up(28.f), 0.f}, glm::vec3(0.35f), {1.f, 0.15f, 0.1f, 1.f});
  // Follows the shaft's 5 m square up to the cab roof. The cab's overhang, high above the ground,
  // is left out.
  CBox(L, Group::Building, {b - Up(0.2f), 0.f}, {5.f, 22.f, 5.f});
}

// `h` is the height of the shaft's top and must be well above the 3.8 m base. The lowest band, at
// 0.35 * h, clears the base from about 11 m on.
void Chimney(Layered& L, glm::vec3 b, float h) {
  const Rgba brick(0.55f, 0.30f, 0.24f, 1.f);
  L.visual.Box("Matte", {b - Up(0.2f), 0.f}, {6.f, 4.f, 6.f}, Shade(brick, 0.85f));
  L.visual.Cone("Matte", b + Up(3.8f), 2.4f, 1.5f, h - 3.8f, 14, brick);
  for (float y : {h * 0.35f, h * 0.65f, h - 2.f}) {
    // Radius of the tapering shaft at height y, so that each band stands 6 cm proud wherever it
    // is. For h = 40 the lowest band is at 14 m, where the shaft measures 2.15 m.
    float r = 2.4f - (2.4f - 1.5f) * (y - 3.8f) / (h - 3.8f);
    L.visual.Cylinder("Matte", b + Up(y), r + 0.06f, 0.8f, 14, {0.9f, 0.9f, 0.88f, 1.f}, false);
  }
  L.visual.Cylinder("Matte", b + Up(h), 1.6f, 0.5f, 14, kDarkSteel, true);
  L.visual.Box("Lamp", {b + Up(h + 0.5f), 0.f}, glm::vec3(0.4f), {1.f, 0.15f, 0.1f, 1.f});
  CBox(L, Group::Building, {b - Up(0.2f), 0.f}, {6.f, 4.f, 6.f});
  L.Collider(Group::Building).Cone("c", b + Up(3.8f), 2.4f, 1.5f, h - 3.8f, 8, Rgba(1.f));
}

void Canopy(Layered& L, const Place& p, glm::vec2 size, float h, const Rgba& col) {
  for (float x : {-size.x * 0.35f, size.x * 0.35f})
    for (float z : {-size.y * 0.3f, size.y * 0.3f}) {
      L.visual.Box("Metal", {p.Apply({x, 0.f, z}), p.yaw}, {0.4f, h, 0.4f}, {0.9f, 0.9f, 0.9f, 1.f});
      // The posts alone can be hit; the roof has no collider.
      CBox(L, Group::Obstacle, {p.Apply({x, 0.f, z}), p.yaw}, {0.4f, h, 0.4f});
    }
  L.visual.Box("Matte", {p.Apply({0.f, h, 0.f}), p.yaw}, {size.x, 0.9f, size.y}, {0.95f, 0.95f, 0.95f, 1.f});
  glm::vec3 n = p.Rotate({0, 0, 1}), u = p.Rotate({1, 0, 0});
  for (float side : {-1.f, 1.f}) {
    // The coloured strips go on the two edges that face along local Z, 2 cm out from the roof.
    glm::vec3 c = p.Apply({0.f, h + 0.45f, side * (size.y * 0.5f + 0.02f)});
    L.visual.Quad("Matte", c - u * (size.x * 0.5f) - Up(0.3f), c + u * (size.x * 0.5f) - Up(0.3f), c + u * (size.x * 0.5f) + Up(0.3f),
                  c - u * (size.x * 0.5f) + Up(0.3f), n * side, col);
  }
  // Lights under the roof.
  for (float x : {-size.x * 0.25f, size.x * 0.25f}) {
    L.visual.Box("Lamp", {p.Apply({x, h - 0.05f, 0.f}), p.yaw}, {1.2f, 0.05f, 0.5f}, kLampWhite);
    // The light point is 0.4 m below the roof, under the lamp panel and not inside it.
    L.lights.push_back(p.Apply({x, h - 0.4f, 0.f}));
  }
}

// The posts carry the colliders; the panel begins 4 m up and has none. It faces local +Z.
void Billboard(Layered& L, const Place& p, const Rgba& col) {
  for (float x : {-3.f, 3.f}) {
    L.visual.Box("Metal", {p.Apply({x, 0.f, 0.f}), p.yaw}, {0.3f, 4.f, 0.3f}, kSteel);
    CBox(L, Group::Scenery, {p.Apply({x, 0.f, 0.f}), p.yaw}, {0.3f, 4.f, 0.3f});
  }
  L.visual.Box("Matte", {p.Apply({0, 4.f, 0.f}), p.yaw}, {9.f, 3.6f, 0.3f}, {0.95f, 0.95f, 0.95f, 1.f});
  glm::vec3 n = p.Rotate({0, 0, 1}), u = p.Rotate({1, 0, 0});
  // The panel's front is at z = 0.15, the coloured field at 0.17 and the pale strip at 0.18, so
  // each covers the one behind. The field leaves a white border of 0.3 m all round.
  glm::vec3 c = p.Apply({0, 5.8f, 0.17f});
  L.visual.Quad("Matte", c - u * 4.2f - Up(1.5f), c + u * 4.2f - Up(1.5f), c + u * 4.2f + Up(1.5f), c - u * 4.2f + Up(1.5f), n, col);
  glm::vec3 s = p.Apply({-1.5f, 5.8f, 0.18f});
  L.visual.Quad("Matte", s - u * 2.2f - Up(0.5f), s + u * 2.2f - Up(0.5f), s + u * 2.2f + Up(0.5f), s - u * 2.2f + Up(0.5f), n,
                {0.98f, 0.96f, 0.9f, 1.f});
}

}  // namespace levelgen::pieces
