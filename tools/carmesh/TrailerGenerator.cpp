/*
 * Builds the complete trailer model from its description: body, hinged parts, lamps, support leg,
 * one wheel, collision hull, materials and the data for hitching. The builder first derives shared
 * dimensions (half sizes, track, axle positions, coupler), and the mesh methods read these, so
 * they must be set before any mesh is made. Parts then go one by one through ModelParts into the
 * model, whose Finish comes after the last part and the material table. Box and flatbed share
 * chassis, leg and wheel and differ in their superstructure, moving parts and hull.
 */
#include "carmesh/TrailerGenerator.h"

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "carmesh/ModelParts.h"
#include "carmesh/Shapes.h"

namespace carmesh {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kGrid = 0.06f;  // m between the vertices of a dentable panel

glm::mat3 RotY(float deg) { return glm::mat3(glm::rotate(glm::mat4(1.f), glm::radians(deg), glm::vec3(0, 1, 0))); }

/// A flat rectangular patch from `origin` along u and v (full lengths), gridded at kGrid, facing u × v.
void Grid(MeshData& m, const std::string& mat, const glm::vec3& origin, const glm::vec3& u, const glm::vec3& v) {
  MeshData piece;
  // Rounds the count up, so cells are never larger than kGrid: a 1 m edge gets 17 cells of about
  // 5.9 cm. The count depends on the edge length alone, so faces meeting at an edge have matching
  // vertices along it.
  int nu = std::max(1, static_cast<int>(std::ceil(glm::length(u) / kGrid)));
  int nv = std::max(1, static_cast<int>(std::ceil(glm::length(v) / kGrid)));
  glm::vec3 n = glm::normalize(glm::cross(u, v));
  for (int j = 0; j <= nv; ++j)
    for (int i = 0; i <= nu; ++i)
      piece.AddVertex(origin + u * (static_cast<float>(i) / nu) + v * (static_cast<float>(j) / nv), n);
  auto id = [&](int i, int j) { return static_cast<uint32_t>(j * (nu + 1) + i); };
  for (int j = 0; j < nv; ++j)
    for (int i = 0; i < nu; ++i) {
      piece.AddTriangle(mat, id(i, j), id(i + 1, j), id(i + 1, j + 1));
      piece.AddTriangle(mat, id(i, j), id(i + 1, j + 1), id(i, j + 1));
    }
  m.Append(piece);
}

/// A closed box whose six faces are gridded (so that it dents), facing outwards.
void GridBox(MeshData& m, const std::string& mat, const glm::vec3& lo, const glm::vec3& hi, bool withFloor = true) {
  // hi must exceed lo on each axis. The order of the two edge vectors in each call below makes
  // their cross product point out of the box; swapping them would turn that face inwards.
  glm::vec3 s = hi - lo;
  glm::vec3 X(s.x, 0, 0), Y(0, s.y, 0), Z(0, 0, s.z);
  Grid(m, mat, lo, Z, Y);                          // left (−x)
  Grid(m, mat, lo + X, Y, Z);                      // right (+x)
  Grid(m, mat, lo, Y, X);                          // back (−z)
  Grid(m, mat, lo + Z, X, Y);                      // front (+z)
  Grid(m, mat, lo + Y, Z, X);                      // top (+y)
  if (withFloor) Grid(m, mat, lo, X, Z);           // bottom (−y)
}

// A box from a to b whose local z runs along the rail. Its x is taken level, so w is measured
// horizontally while h leans with the slope; the ends stop exactly at a and b.
void Rail(MeshData& m, const std::string& mat, const glm::vec3& a, const glm::vec3& b, float w, float h) {
  glm::vec3 d = b - a;
  glm::vec3 z = glm::normalize(d);
  glm::vec3 x = glm::normalize(glm::cross(glm::vec3(0, 1, 0), z));
  glm::vec3 y = glm::cross(z, x);
  AddBox(m, mat, (a + b) * 0.5f, {w / 2, h / 2, glm::length(d) / 2}, glm::mat3(x, y, z));
}

// Holds the dimensions that Build works out and the mesh methods share. One instance serves one
// description.
class Builder {
 public:
  explicit Builder(const TrailerDescription& d) : d_(d) {}
  CarModel Build();

 private:
  bool Box() const { return d_.style == TrailerStyle::Box; }
  MeshData Body();
  MeshData Wheel() const;
  MeshData Leg() const;

  // Only a reference: the description must live as long as the builder, which Generate ensures by
  // building within a single expression.
  const TrailerDescription& d_;
  // Half the body length, half its width, and the distance between left and right wheel centres;
  // zero until Build fills them.
  float hl_ = 0, hw_ = 0, track_ = 0;
  // The z position of each axle, front one first; the mudguards and the wheel names rely on that
  // order.
  std::vector<float> axles_;
  glm::vec3 coupler_{0.f}, legAt_{0.f};
  float railX_ = 0;
};

MeshData Builder::Body() {
  MeshData m;
  const float deck = d_.deckHeight;
  // Chassis: two rails under the floor, cross members, the axle beams, the A-frame drawbar and the coupler.
  railX_ = hw_ - 0.12f;
  for (float s : {-1.f, 1.f}) Rail(m, "frame", {s * railX_, deck - 0.07f, -hl_}, {s * railX_, deck - 0.07f, hl_}, 0.05f, 0.1f);
  // Cross members every 0.6 m from 5 cm inside the rear: for a 2.4 m body at −1.15, −0.55, 0.05
  // and 0.65.
  for (float z = -hl_ + 0.05f; z <= hl_; z += 0.6f) Rail(m, "frame", {-railX_, deck - 0.07f, z}, {railX_, deck - 0.07f, z}, 0.04f, 0.06f);
  for (float z : axles_) {
    Rail(m, "frame", {-track_ / 2 + 0.05f, d_.wheels.radius, z}, {track_ / 2 - 0.05f, d_.wheels.radius, z}, 0.06f, 0.06f);
    for (float s : {-1.f, 1.f})
      Rail(m, "frame", {s * railX_, deck - 0.1f, z}, {s * railX_, d_.wheels.radius + 0.03f, z}, 0.05f, 0.05f);
  }
  // The drawbar members end here, 16 cm short of the coupler, and the thicker trim piece bridges
  // the rest.
  glm::vec3 tip = coupler_ - glm::vec3(0, 0, 0.16f);
  for (float s : {-1.f, 1.f}) Rail(m, "frame", {s * railX_, deck - 0.07f, hl_ - 0.3f}, tip + glm::vec3(s * 0.03f, 0, 0), 0.06f, 0.08f);
  Rail(m, "frame", {0, deck - 0.07f, hl_ - 0.05f}, tip, 0.07f, 0.08f);
  Rail(m, "trim", tip, coupler_ + glm::vec3(0, 0, 0.02f), 0.08f, 0.09f);
  AddEllipsoid(m, "trim", coupler_ + glm::vec3(0, 0.02f, 0), {0.05f, 0.045f, 0.06f});
  Rail(m, "chrome", coupler_ - glm::vec3(0, 0, 0.1f), coupler_ + glm::vec3(0, 0.02f, -0.02f), 0.02f, 0.12f);  // hand brake lever

  if (Box()) {
    // The box: every face gridded; the rear face is the door's frame.
    GridBox(m, "paint", {-hw_, deck, -hl_ + 0.03f}, {hw_, d_.height, hl_});
    // Corner posts and a roof rim in trim, ribs along the sides.
    for (float sx : {-1.f, 1.f})
      for (float sz : {-1.f, 1.f})
        AddBox(m, "trim", {sx * (hw_ + 0.005f), (deck + d_.height) / 2, sz * (hl_ - 0.02f)}, {0.03f, (d_.height - deck) / 2, 0.03f});
    for (float sx : {-1.f, 1.f}) {
      AddBox(m, "trim", {sx * (hw_ + 0.01f), d_.height - 0.02f, 0}, {0.015f, 0.02f, hl_});
      AddBox(m, "trim", {sx * (hw_ + 0.01f), deck + 0.03f, 0}, {0.015f, 0.03f, hl_});
      // Ribs keep clear of the corner posts: a 2.4 m box gets them at −0.6, 0 and 0.6.
      for (float z = -hl_ + 0.6f; z < hl_ - 0.3f; z += 0.6f)
        AddBox(m, "trim", {sx * (hw_ + 0.008f), (deck + d_.height) / 2, z}, {0.01f, (d_.height - deck) / 2 - 0.05f, 0.02f});
    }
  } else {
    // The deck: boards on the top face, and a headboard of posts and mesh at the front.
    GridBox(m, "frame", {-hw_, deck - 0.04f, -hl_}, {hw_, deck, hl_});
    // Boards are 18.4 cm wide at a pitch of 20 cm, which leaves gaps of 1.6 cm showing the frame
    // beneath.
    for (float x = -hw_ + 0.1f; x < hw_; x += 0.2f) AddBox(m, "deck", {x, deck + 0.006f, 0}, {0.092f, 0.006f, hl_});
    const float top = d_.height;
    Grid(m, "paint", {-hw_, deck, hl_ - 0.02f}, glm::vec3(0, top - deck, 0), glm::vec3(2 * hw_, 0, 0));
    Grid(m, "paint", {-hw_, deck, hl_ - 0.04f}, glm::vec3(2 * hw_, 0, 0), glm::vec3(0, top - deck, 0));
    for (float x : {-hw_, -hw_ / 3, hw_ / 3, hw_}) AddBox(m, "frame", {x, (deck + top) / 2, hl_ - 0.03f}, {0.03f, (top - deck) / 2, 0.03f});
    AddBox(m, "frame", {0, top, hl_ - 0.03f}, {hw_ + 0.03f, 0.03f, 0.03f});
    // A lamp bar under the rear edge.
    AddBox(m, "frame", {0, deck - 0.12f, -hl_ - 0.02f}, {hw_ - 0.05f, 0.04f, 0.02f});
  }
  // Number plate under the rear.
  AddBox(m, "trim", {0, deck - 0.16f, -hl_ - 0.02f}, {0.26f, 0.06f, 0.005f});
  // Its rear face lies 3 mm behind that of the dark backing (28 mm against 25 mm from the body's
  // end), so the two do not flicker, and being smaller it leaves a border.
  AddBox(m, "chrome", {0, deck - 0.16f, -hl_ - 0.026f}, {0.24f, 0.05f, 0.002f});
  return m;
}

// One wheel centred on the origin with its axle along x. Both of its faces are modelled alike, so
// the same mesh can serve left and right; the places come from model.wheelCenters.
MeshData Builder::Wheel() const {
  MeshData m;
  const float R = d_.wheels.radius, hw = d_.wheels.width / 2, rr = R * d_.wheels.rimRadius;
  const int seg = 40;
  // The tyre's cross-section in (x, r), walked counter-clockwise as AddRevolved needs to face
  // outwards. It is closed, so the tyre has an inner surface too.
  std::vector<glm::vec2> tyre = {{-hw * 0.9f, rr}, {hw * 0.9f, rr}, {hw, rr + 0.3f * (R - rr)}, {hw, R - 0.03f},
                                 {hw * 0.8f, R}, {-hw * 0.8f, R}, {-hw, R - 0.03f}, {-hw, rr + 0.3f * (R - rr)}};
  AddRevolved(m, "tyre", tyre, seg, true);
  for (int s : {-1, 1}) {
    float sx = static_cast<float>(s);
    std::vector<glm::vec2> face = {{sx * hw * 0.85f, rr}, {sx * hw * 0.7f, rr * 0.55f}, {sx * hw * 0.75f, 0.f}};
    // The left face runs from the rim in to the axle and so faces −x. The mirrored points must run
    // from the axle out to face +x, hence the reversal.
    if (s > 0) std::reverse(face.begin(), face.end());
    AddRevolved(m, "rim", face, seg, false);
  }
  // Turns the cylinder's z axis onto x, the axle's direction.
  glm::mat3 toX = RotY(90);
  AddCylinderZ(m, "chrome", rr * 0.25f, -hw * 0.8f, hw * 0.8f, 16, toX);
  // The spokes count sets the number of thin chrome rods around the hub, the first straight above
  // the axle. They reach slightly further out than the hub: 0.82 of the half width against 0.8.
  for (int k = 0; k < d_.wheels.spokes; ++k) {
    float a = 2 * kPi * static_cast<float>(k) / static_cast<float>(d_.wheels.spokes);
    AddCylinderZ(m, "chrome", 0.012f, -hw * 0.82f, hw * 0.82f, 8, toX, glm::vec3(0, std::cos(a), std::sin(a)) * (rr * 0.38f));
  }
  m.name = "Wheel";
  return m;
}

/// The support leg: a tube with a small wheel in a fork, origin at the wheel's ground contact.
MeshData Builder::Leg() const {
  MeshData m;
  // The tube ends 0.3 m above the coupler, so a 0.45 m hitch gives a leg 0.75 m tall before its
  // crank.
  const float r = 0.07f, top = coupler_.y + 0.3f;
  AddTube(m, "chrome", {{0, r + 0.06f, 0}, {0, top, 0}}, 0.03f, 12);
  AddTube(m, "trim", {{0, top, 0}, {0, top + 0.02f, 0}, {0.1f, top + 0.05f, 0}}, 0.012f, 8);
  // The fork blades span heights 0.04 to 0.16 m: they pass the wheel's axle at 0.07 m and overlap
  // the tube, which starts at 0.13 m.
  for (float s : {-1.f, 1.f}) AddBox(m, "frame", {s * 0.035f, r + 0.03f, 0}, {0.006f, 0.06f, 0.025f});
  std::vector<glm::vec2> tyre = {{-0.025f, r * 0.5f}, {0.025f, r * 0.5f}, {0.03f, r * 0.8f}, {0.02f, r}, {-0.02f, r}, {-0.03f, r * 0.8f}};
  // AddRevolved works about the x axis through the origin, so the wheel is made alone and raised
  // by its radius before joining the leg.
  MeshData wheel;
  AddRevolved(wheel, "tyre", tyre, 20, true);
  wheel.Translate({0, r, 0});
  m.Append(wheel);
  m.name = "Leg";
  return m;
}

CarModel Builder::Build() {
  hl_ = d_.length / 2;
  hw_ = d_.width / 2;
  // A box has its wheels outside, 5 cm clear of each side: 1.5 m wide on 0.165 m tyres gives a
  // track of 1.765 m. On a flatbed they tuck under the deck, their outer faces 8 cm inside its
  // edge, here 1.175 m.
  track_ = Box() ? d_.width + d_.wheels.width + 0.1f : d_.width - d_.wheels.width - 0.16f;
  // A tandem sits 0.46 m either side of the offset: −0.15 gives 0.31 and −0.61. The 0.5 m that
  // Parse sets aside covers this.
  axles_ = d_.axles == 2 ? std::vector<float>{d_.axleOffset + 0.46f, d_.axleOffset - 0.46f} : std::vector<float>{d_.axleOffset};
  coupler_ = {0, d_.hitchHeight, hl_ + d_.drawbar};

  CarModel model;
  model.name = d_.name;
  model.kind = "trailer";
  model.mass = d_.mass;
  ModelParts parts(model);
  // The same point centres the lens and is handed over as the lamp's position, so the two cannot
  // drift apart.
  auto lamp = [&](const std::string& name, const std::string& type, const std::string& material, const glm::vec3& at,
                  const glm::vec3& half) {
    MeshData lens;
    AddBox(lens, material, at, half);
    parts.Lamp(std::move(lens), name, type, at);
  };

  parts.Add(Body(), "Body", "body", glm::vec3(0.f));
  const float deck = d_.deckHeight;

  if (Box()) {
    // The rear door, hinged on its left edge (seen from behind: the trailer's right).
    MeshData door;
    // The door's inner face stops 5 mm behind the box's rear face, which is set 3 cm in from the
    // end, so the two panels never coincide.
    GridBox(door, "paint", {-hw_ + 0.02f, deck + 0.02f, -hl_ - 0.01f}, {hw_ - 0.02f, d_.height - 0.02f, -hl_ + 0.025f});
    AddBox(door, "chrome", {-hw_ * 0.3f, (deck + d_.height) / 2, -hl_ - 0.02f}, {0.015f, 0.35f, 0.01f});
    AddBox(door, "chrome", {hw_ * 0.3f, (deck + d_.height) / 2, -hl_ - 0.02f}, {0.015f, 0.35f, 0.01f});
    glm::vec3 hinge(hw_ - 0.02f, (deck + d_.height) / 2, -hl_);
    parts.Part(std::move(door), "Door_Rear", hinge, 25.f, {{{0, 0, 0}, {0, 1, 0}, 0, 100}});
    // Mudguards over the wheels, outside the box.
    for (float s : {-1.f, 1.f}) {
      MeshData guard;
      // 5 cm of clearance above the tyre. The band's thickness grows outwards from this radius, so
      // it does not eat into the gap.
      const float r = d_.wheels.radius + 0.05f;
      const float x = s * track_ / 2;
      std::vector<glm::vec3> path;
      glm::vec3 centre(x, d_.wheels.radius, axles_.front());
      for (int i = 0; i <= 12; ++i) {
        // Zero is straight up, so the arc covers 75° before and behind the wheel's top in 12 steps
        // of 12.5°.
        float a = glm::radians(-75.f + 150.f * static_cast<float>(i) / 12.f);
        path.push_back(centre + glm::vec3(0, std::cos(a), std::sin(a)) * r);
      }
      // The arc lies in a plane of constant x, so x serves as the side direction at each point and
      // the radius as up; no carried frame is needed.
      std::vector<glm::vec3> side(path.size(), glm::vec3(1, 0, 0)), up;
      for (const glm::vec3& p : path) up.push_back(glm::normalize(p - centre));
      const float half = d_.wheels.width / 2 + 0.03f;
      std::vector<glm::vec2> band = {{-half, 0.f}, {half, 0.f}, {half, 0.006f}, {-half, 0.006f}};
      AddSweep(guard, "frame", path, side, up, band, [](size_t) { return glm::vec2(1.f); });
      glm::vec3 pivot(s * (hw_ + 0.01f), deck - 0.02f, axles_.front());
      parts.Part(std::move(guard), s < 0 ? "Mudguard_L" : "Mudguard_R", pivot, 3.f, {{{0, 0, 0}, {0, 0, s < 0 ? -1.f : 1.f}, 0, 70}});
    }
  } else {
    // Drop sides hinged at the deck edge, a tailgate, and a crate strapped on the deck.
    const float sideH = 0.3f;
    for (float s : {-1.f, 1.f}) {
      MeshData side;
      // The panel is 3 cm thick, measured inwards from the deck edge. The x limits are chosen per
      // side so that the first corner stays the smaller one, as GridBox requires.
      GridBox(side, "paint", {s > 0 ? hw_ - 0.03f : -hw_, deck, -hl_ + 0.03f}, {s > 0 ? hw_ : -hw_ + 0.03f, deck + sideH, hl_ - 0.05f});
      glm::vec3 hinge(s * hw_, deck, 0);
      parts.Part(std::move(side), s < 0 ? "Side_L" : "Side_R", hinge, 12.f, {{{0, 0, 0}, {0, 0, s < 0 ? -1.f : 1.f}, 0, 95}});
    }
    MeshData gate;
    // Fits between the drop sides, which start 3 cm further forward, so the panels meet at the
    // corners without overlapping.
    GridBox(gate, "paint", {-hw_ + 0.03f, deck, -hl_}, {hw_ - 0.03f, deck + sideH, -hl_ + 0.03f});
    parts.Part(std::move(gate), "Side_Rear", {0, deck, -hl_}, 10.f, {{{0, 0, 0}, {-1, 0, 0}, 0, 95}});
    MeshData crate;
    // The crate has a fixed size whatever the trailer's. Its base is 3 mm above the boards, whose
    // tops lie 12 mm over the deck.
    const glm::vec3 lo(-0.45f, deck + 0.015f, -0.5f), hi(0.45f, deck + 0.85f, 0.4f);
    GridBox(crate, "cargo", lo, hi);
    for (float y : {lo.y + 0.1f, hi.y - 0.1f})
      for (float sx : {-1.f, 1.f}) AddBox(crate, "frame", {sx * (hi.x + 0.008f), y, (lo.z + hi.z) / 2}, {0.008f, 0.05f, (hi.z - lo.z) / 2});
    for (float z : {lo.z + 0.2f, hi.z - 0.2f}) {
      AddBox(crate, "trim", {0, hi.y + 0.004f, z}, {hi.x + 0.004f, 0.004f, 0.025f});
      for (float sx : {-1.f, 1.f}) AddBox(crate, "trim", {sx * (hi.x + 0.004f), (lo.y + hi.y) / 2, z}, {0.004f, (hi.y - lo.y) / 2, 0.025f});
    }
    // The lower rear edge of the crate.
    glm::vec3 cpivot(0, lo.y, lo.z);
    parts.Part(std::move(crate), "Cargo", cpivot, 60.f, {{{0, 0, 0}, {-1, 0, 0}, 0, 90}, {{lo.x, 0, 0.45f}, {0, 0, -1}, 0, 90}});
  }

  // Lamps: tail and brake lamps, indicators and a reversing lamp at the rear, position lamps in front.
  {
    // On the flatbed the lamp bar's rear face is 40 mm behind the body's end and the lenses reach
    // 55 mm, so 15 mm of them stands out.
    const float y = Box() ? deck + 0.1f : deck - 0.12f, z = -hl_ - (Box() ? 0.035f : 0.045f);
    const float x = hw_ - 0.14f;
    for (float s : {-1.f, 1.f}) {
      const char* side = s < 0 ? "L" : "R";
      // Tail and brake lamps share one material; being separate parts of different types, they can
      // be told apart when lit.
      lamp(std::string("Lamp_Tail_") + side, "Main", "lamp_brake", {s * x, y + 0.03f, z}, {0.06f, 0.02f, 0.01f});
      lamp(std::string("Lamp_Brake_") + side, "Brake", "lamp_brake", {s * x, y - 0.02f, z}, {0.06f, 0.02f, 0.01f});
      lamp(s < 0 ? "Lamp_Indicator_RL" : "Lamp_Indicator_RR", s < 0 ? "TurnLeft" : "TurnRight", "lamp_indicator",
           {s * (x + 0.09f), y, z}, {0.025f, 0.04f, 0.01f});
    }
    lamp("Lamp_Reverse_L", "Reverse", "lamp_reverse", {-(x - 0.12f), y, z}, {0.03f, 0.025f, 0.01f});
    if (Box())
      for (float s : {-1.f, 1.f})
        lamp(s < 0 ? "Lamp_Front_L" : "Lamp_Front_R", "Main", "lamp_head", {s * (hw_ - 0.06f), d_.height - 0.08f, hl_ + 0.012f},
             {0.03f, 0.02f, 0.008f});
  }

  // The support leg on the right drawbar rail, a third of the way from the body.
  legAt_ = {0.12f, 0, hl_ + d_.drawbar * 0.5f};
  MeshData leg = Leg();
  leg.Translate(legAt_);  // built round its own foot
  parts.Add(std::move(leg), "Leg", "leg", legAt_);
  parts.Add(Wheel(), "Wheel", "wheel", glm::vec3(0.f));

  // Collision hull: the box, or the deck with its headboard and the crate.
  MeshData hull;
  if (Box()) {
    // Reaches from 12 cm below the floor to the roof, with 2 cm to spare around the sides: for a
    // floor at 0.55 and a top at 1.9, a centre of 1.165 and a half height of 0.735.
    AddBox(hull, "collision", {0, (deck - 0.12f + d_.height) / 2, 0}, {hw_ + 0.02f, (d_.height - deck + 0.12f) / 2, hl_ + 0.02f});
  } else {
    // From 12 cm below the deck to 32 cm above, which takes in the 30 cm drop sides. The headboard
    // and crate get boxes of their own, leaving the space over the rest of the deck free.
    AddBox(hull, "collision", {0, deck + 0.1f, 0}, {hw_ + 0.01f, 0.22f, hl_ + 0.03f});
    AddBox(hull, "collision", {0, (deck + d_.height) / 2, hl_ - 0.1f}, {hw_ + 0.02f, (d_.height - deck) / 2, 0.08f});
    // Follows the crate's fixed size with about 1 cm to spare on its sides, so the two must change
    // together.
    AddBox(hull, "collision", {0, deck + 0.45f, -0.05f}, {0.46f, 0.43f, 0.46f});
  }
  parts.Add(std::move(hull), "Collision", "collision", glm::vec3(0.f));
  for (float z : axles_) {
    // Two axles give FL, FR, RL and RR; a single axle counts as the rear one. Comparing floats for
    // equality is sound here, as z is a copy of the stored value.
    std::string id = d_.axles == 2 ? (z == axles_.front() ? "F" : "R") : "R";
    model.wheelCenters[id + "L"] = {-track_ / 2, d_.wheels.radius, z};
    model.wheelCenters[id + "R"] = {track_ / 2, d_.wheels.radius, z};
  }
  model.wheelRadius = d_.wheels.radius;
  model.wheelWidth = d_.wheels.width;
  model.firstPersonAnchor = {0, d_.height + 0.5f, 0};
  // A little ahead of the axles: the coupler carries some of the weight, as a trailer should.
  float axleMid = (axles_.front() + axles_.back()) / 2;
  // With the default offset of −0.15 this puts the centre at z = −0.03, and on a box 0.35 m above
  // the floor.
  model.centerOfMass = {0, deck + (Box() ? 0.35f : 0.2f), axleMid + 0.12f};

  const auto& c = d_.colors;
  // These names must match the material strings used while building the meshes; a new material
  // there needs its entry here.
  model.materials = {{"paint", c.paint},   {"frame", c.frame},     {"trim", c.trim},     {"chrome", c.chrome},
                     {"deck", c.deck},     {"cargo", c.cargo},     {"tyre", c.tyre},     {"rim", c.rim},
                     {"lamp_head", c.lampHead}, {"lamp_brake", c.lampBrake}, {"lamp_reverse", c.lampReverse},
                     {"lamp_indicator", c.lampIndicator}, {"collision", glm::vec4(1, 0, 1, 1)}};
  // The argument is half the wheel's extent on each axis: half the width along x, the radius along
  // y and z.
  parts.Finish(glm::vec3(d_.wheels.width / 2, d_.wheels.radius, d_.wheels.radius));

  auto vec = [](const glm::vec3& v) {
    // Rounds to four decimals, a tenth of a millimetre, to keep the written numbers short: 1.23456
    // becomes 1.2346.
    auto r = [](float x) { return std::round(x * 10000.f) / 10000.f; };
    return nlohmann::ordered_json::array({r(v.x), r(v.y), r(v.z)});
  };
  // In nlohmann's list syntax a list of pairs that each begin with a string becomes an object,
  // hence the doubled braces around the nested entries.
  model.extra["trailer"] = {{"style", Box() ? "box" : "flatbed"},
                            {"coupler", vec(coupler_)},
                            // The leg stands on the ground when free and rises by `raise` when hitched.
                            {"leg", {{"mesh", "Leg"}, {"pivot", vec(legAt_)}, {"raise", 0.22}}},
                            // A collider of its own along the drawbar (the hull covers only the body).
                            {"drawbar", {{"from", vec({0, deck - 0.07f, hl_})}, {"to", vec(coupler_)}}}};
  return model;
}

}  // namespace

// A new builder for each call, so no dimensions carry over from one trailer to the next.
CarModel TrailerGenerator::Generate(const TrailerDescription& desc) { return Builder(desc).Build(); }

}  // namespace carmesh
