#pragma once
// The static pieces districts and levels are built from: buildings, houses, sheds, a tall tower,
// trees, street lamps, containers, cranes, a water tower, a bridge, ramps, walls, stands. Each piece
// writes its look into `visual` and its collision shape (plain boxes and hulls, far fewer triangles
// than the look) into the collider group of the layer the damage and camera rules expect: buildings
// on Building, trees and poles on Scenery, walls, containers and barriers on Obstacle, decks and ramps
// on the drivable group. Night looks come from the material keys (see Materials.h): lit windows go to
// "WindowLit", lamp heads to "Lamp", and each lamp adds a light point.

#include <cstdint>
#include <random>
#include <vector>

#include <glm/glm.hpp>

#include "Geometry.h"

namespace levelgen {

/// Deterministic draws (the same district on every build and compiler).
class Rng {
 public:
  explicit Rng(uint32_t seed) : gen_(seed) {}
  float Uniform() { return static_cast<float>(gen_() >> 8) * (1.f / 16777216.f); }
  float Uniform(float lo, float hi) { return lo + (hi - lo) * Uniform(); }
  int Int(int lo, int hi) { return lo + static_cast<int>(Uniform() * static_cast<float>(hi - lo + 1) * 0.99999f); }
  bool Chance(float p) { return Uniform() < p; }
  template <class T>
  const T& Pick(const std::vector<T>& v) { return v[static_cast<size_t>(Int(0, static_cast<int>(v.size()) - 1))]; }

 private:
  std::mt19937 gen_;
};

enum class Group { Drivable, Building, Scenery, Obstacle, Count };

/// What one piece (or a tile of them) adds to the level.
struct Layered {
  Geometry visual;                 ///< cast shadows
  Geometry flat;                   ///< paint and decals lying on the ground (no shadows)
  Geometry collision[static_cast<size_t>(Group::Count)];
  std::vector<glm::vec3> lights;   ///< lamp heads (night lights go here)
  Geometry& Collider(Group g) { return collision[static_cast<size_t>(g)]; }
  const Geometry& Collider(Group g) const { return collision[static_cast<size_t>(g)]; }
};

/// A colour with its brightness scaled (alpha kept).
inline Rgba Shade(const Rgba& c, float k) { return {c.x * k, c.y * k, c.z * k, c.w}; }

namespace pieces {

struct BuildingStyle {
  Rgba wall{0.8f, 0.78f, 0.72f, 1.f};
  Rgba trim{0.9f, 0.9f, 0.88f, 1.f};
  Rgba roof{0.32f, 0.32f, 0.34f, 1.f};
  int floors = 4;
  float floorHeight = 3.2f;
  bool shopfront = true;     ///< a tall glazed ground floor with a fascia
  bool ribbons = false;      ///< one window band per floor (curtain wall, or far buildings)
  float litShare = 0.45f;    ///< share of windows lit at night
  float bay = 3.0f;          ///< window spacing along a facade
};

/// An office or shop building filling the rectangle (ground at y = 0), with windows on every side.
void Building(Layered& L, glm::vec2 min, glm::vec2 max, const BuildingStyle& style, Rng& rng);
/// The landmark: a glass tower with set-backs, a crown and a mast with a red lamp.
void Tower(Layered& L, glm::vec2 center, glm::vec2 size, float height, Rng& rng);
/// A two-storey house facing local +z at `place` (its front wall's centre), with a gable roof, a door,
/// windows, a chimney.
void House(Layered& L, const Place& place, float width, float depth, const Rgba& wall, const Rgba& roof, Rng& rng);
/// A shed (warehouse, supermarket) of the rectangle, its doors on the side facing `front` (unit axis).
void Shed(Layered& L, glm::vec2 min, glm::vec2 max, float height, const Rgba& wall, const Rgba& band, glm::vec2 front, Rng& rng);

void Tree(Layered& L, glm::vec3 base, float scale, Rng& rng);
void Conifer(Layered& L, glm::vec3 base, float scale, Rng& rng);
/// A street lamp on the kerb at `base`, its arm reaching along `toward` (unit, on the ground).
void StreetLamp(Layered& L, glm::vec3 base, glm::vec2 toward);
/// A short lamp post for squares and car parks.
void PostLamp(Layered& L, glm::vec3 base);
void Bench(Layered& L, const Place& place);
void Hedge(Layered& L, glm::vec3 from, glm::vec3 to, float height);
/// A picket or railing fence along a line (static), posts every 2.5 m.
void Railing(Layered& L, glm::vec3 from, glm::vec3 to, float height, const Rgba& color);
/// A chain-link fence with posts every 3 m (see-through mesh panels).
void MeshFence(Layered& L, glm::vec3 from, glm::vec3 to, float height);
/// A 20 ft container (6.06 × 2.59 × 2.44 m) standing at `place` (bottom centre, long side along local z).
void Container(Layered& L, const Place& place, const Rgba& color);
void Fountain(Layered& L, glm::vec3 center);
void Statue(Layered& L, glm::vec3 center, float yaw);
void WaterTower(Layered& L, glm::vec3 base, const Rgba& color);
/// A gantry crane straddling local x (span), legs at ±span/2.
void Crane(Layered& L, const Place& place, float span, float height, const Rgba& color);
/// A road bridge from `from` to `to` (deck top at y = 0), `width` across, with railings and piers.
void Bridge(Layered& L, glm::vec2 from, glm::vec2 to, float width);
/// A drivable ramp (see Geometry::Wedge), on the drivable group, with hazard stripes on its edge.
void Ramp(Layered& L, const Place& place, float width, float length, float height);
/// A flat-topped table (ramp up, deck, ramp down) for jumps that land on it.
void Table(Layered& L, const Place& place, float width, float up, float top, float down, float height);
/// A static wall (concrete, or a jersey barrier line), Obstacle.
void Wall(Layered& L, const Place& place, float length, float height, float thickness, const Rgba& color);
/// A row of tyres stacked three high (Obstacle), along local z.
void TyreWall(Layered& L, const Place& place, float length);
/// A grandstand facing local +z: stepped seats under a roof.
void Grandstand(Layered& L, const Place& place, float length);
/// The control tower of the test ground.
void ControlTower(Layered& L, glm::vec3 base);
/// A factory chimney: a tall tapering brick stack with bands and a lamp on top.
void Chimney(Layered& L, glm::vec3 base, float height);
/// A canopy on posts (fuel station, loading bay), its roof `height` up.
void Canopy(Layered& L, const Place& place, glm::vec2 size, float height, const Rgba& color);
/// A billboard on two posts facing local +z.
void Billboard(Layered& L, const Place& place, const Rgba& color);

}  // namespace pieces
}  // namespace levelgen
