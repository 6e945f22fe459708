/*
 * Builds the meshes and data of a motorbike from its description, out of tubes, boxes, ellipsoids,
 * sweeps and revolved profiles. Plan first turns the dimensions into shared points such as the
 * axles, the steering axis, the grips and the rider's joints; the mesh methods read these, so
 * nothing may be built before it. Build then adds each mesh as a named part with a pivot and, for
 * some, a parent, and fills in materials, wheel centres and mass data. Exhaust also stores the
 * tailpipe position, so the body has to be built before the extra data is written.
 */
#include "carmesh/BikeGenerator.h"

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "carmesh/ModelParts.h"
#include "carmesh/Shapes.h"

namespace carmesh {

namespace {

constexpr float kPi = 3.14159265358979f;

// A positive angle tips +y towards +z, which is forward: RotX(28) leans the top of a box ahead,
// RotX(-12) leans it back.
glm::mat3 RotX(float deg) { return glm::mat3(glm::rotate(glm::mat4(1.f), glm::radians(deg), glm::vec3(1, 0, 0))); }
glm::mat3 RotY(float deg) { return glm::mat3(glm::rotate(glm::mat4(1.f), glm::radians(deg), glm::vec3(0, 1, 0))); }
/// A rotation whose y axis is `dir` (for boxes and ellipsoids laid along a direction).
glm::mat3 AlongY(const glm::vec3& dir) {
  // The direction must not have zero length, as normalising it would give NaN in every column.
  glm::vec3 y = glm::normalize(dir);
  // The reference must not run parallel to the direction, or the cross product vanishes and cannot
  // be normalised; close to the x axis z takes over. For directions in the bike's middle plane x
  // stays (1, 0, 0), so a box keeps its width across the bike, and straight up gives the identity.
  glm::vec3 ref = std::abs(y.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 0, 1);
  glm::vec3 z = glm::normalize(glm::cross(ref, y));
  glm::vec3 x = glm::cross(y, z);
  return glm::mat3(x, y, z);
}
/// A cylinder between two points.
void Rod(MeshData& m, const std::string& mat, const glm::vec3& a, const glm::vec3& b, float r, int sides = 12) {
  AddTube(m, mat, {a, b}, r, sides);
}
/// A cylinder along x (axles, discs, covers) centred at `c`, `halfWidth` to each side.
void DiscX(MeshData& m, const std::string& mat, const glm::vec3& c, float r, float halfWidth, int sides = 24) {
  // The cylinder is made along z, and a quarter turn about y carries z onto x.
  glm::mat3 toX = RotY(90);
  AddCylinderZ(m, mat, r, -halfWidth, halfWidth, sides, toX, c);
}

/// Two-bone reach from `root` to `target` with bone lengths l1, l2, the joint bending towards `pole`.
glm::vec3 Joint2(const glm::vec3& root, const glm::vec3& target, float l1, float l2, const glm::vec3& pole) {
  glm::vec3 d = target - root;
  // The upper limit stops 1 mm short of a straight limb. For a target further away the joint lies
  // almost on the line, and the caller's second tube, drawn from the joint to the target, gets
  // longer than l2. The lower limit keeps the division below from blowing up; root and target must
  // still differ, because the direction is normalised.
  float len = std::clamp(glm::length(d), 0.05f, l1 + l2 - 1e-3f);
  glm::vec3 e = glm::normalize(d);
  // The law of cosines gives how far along the line the joint lies, and Pythagoras how far off it.
  // With two bones of 0.3 and a distance of 0.5, along is 0.25 and h is sqrt(0.09 - 0.0625) =
  // 0.17.
  float along = (len * len + l1 * l1 - l2 * l2) / (2 * len);
  float h = std::sqrt(std::max(0.f, l1 * l1 - along * along));
  // Removing the part of the pole that runs along the limb leaves the sideways direction of the
  // bend. If nothing remains because the pole is parallel to the limb, the joint bends upwards.
  glm::vec3 p = pole - e * glm::dot(pole, e);
  p = glm::length(p) > 1e-5f ? glm::normalize(p) : glm::vec3(0, 1, 0);
  return root + e * along + p * h;
}

/// A closed outline in (x, y): a superellipse of half-width w and half-height h (exponent k: 2 round, 4 boxy).
std::vector<glm::vec2> Superellipse(float w, float h, float k, int n = 20) {
  std::vector<glm::vec2> out;
  for (int i = 0; i < n; ++i) {
    float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(n);
    float c = std::cos(a), s = std::sin(a);
    // The power is taken of the absolute value and the sign put back after, since a negative base
    // with a fractional exponent gives NaN. At 45° with k = 4 the point lies at 0.84 of the
    // half-width, against 0.71 on an ellipse, which is what squares the corners. The first point
    // is not repeated at the end.
    out.push_back({w * std::copysign(std::pow(std::abs(c), 2 / k), c), h * std::copysign(std::pow(std::abs(s), 2 / k), s)});
  }
  return out;
}

/// Sweeps `outline` (x across, y up) along a path running in z, with a scale per station.
void SweepZ(MeshData& m, const std::string& mat, const std::vector<glm::vec3>& path, const std::vector<glm::vec2>& outline,
            const std::vector<glm::vec2>& scale) {
  // Side and up are the same at each station, so the section stays upright where the path rises or
  // drops instead of tilting with it. `scale` needs an entry for each point of `path`, as it is
  // indexed without a check.
  std::vector<glm::vec3> side(path.size(), glm::vec3(1, 0, 0)), up(path.size(), glm::vec3(0, 1, 0));
  AddSweep(m, mat, path, side, up, outline, [&](size_t i) { return scale[i]; });
}

/// A thin plate: the closed outline of a band `thickness` thick around an open polyline in (x, y).
std::vector<glm::vec2> Band(const std::vector<glm::vec2>& line, float thickness) {
  std::vector<glm::vec2> out, back;
  for (size_t i = 0; i < line.size(); ++i) {
    // Each point uses the direction of the segment after it and the last one that of the segment
    // before, so the line needs at least two points, and neighbours must not coincide.
    glm::vec2 t = i + 1 < line.size() ? line[i + 1] - line[i] : line[i] - line[i - 1];
    glm::vec2 n = glm::normalize(glm::vec2(-t.y, t.x)) * (thickness / 2);
    out.push_back(line[i] + n);
    back.push_back(line[i] - n);
  }
  // One face is followed forwards and the other backwards, which makes a single loop: a line of 5
  // points gives an outline of 10.
  out.insert(out.end(), back.rbegin(), back.rend());
  return out;
}

class Builder {
 public:
  explicit Builder(const BikeDescription& d) : d_(d) {}
  CarModel Build();

 private:
  bool Sport() const { return d_.style == BikeStyle::Sport; }
  void Plan();
  MeshData Body();
  MeshData Engine();
  MeshData Exhaust();
  MeshData Handlebar();
  MeshData Fork();
  MeshData Mudguard() const;
  MeshData SwingArm();
  MeshData WheelMesh(bool front);
  MeshData Rider();
  MeshData Collision();

  // Held by reference, so the description must outlive the builder. Generate meets this by
  // creating and using the builder within one expression.
  const BikeDescription& d_;
  // Wheel radius and the z of the front and rear axle; these, like the other planned fields, are
  // zero until Plan has run.
  float R_ = 0, zF_ = 0, zR_ = 0;
  glm::vec3 axis_{0.f};      // steering axis, pointing up
  glm::vec3 axleF_{0.f}, axleR_{0.f};
  glm::vec3 top_{0.f};       // top clamp on the steering axis
  float forkLength_ = 0;     // front axle to top clamp along the axis
  float forkX_ = 0;          // fork legs at ±forkX_
  glm::vec3 pivot_{0.f};     // swing-arm pivot
  float armX_ = 0;           // swing-arm sides at ±armX_
  // Positions along z, where forward is positive, so each back value is smaller than its front
  // value.
  float tankFront_ = 0, tankBack_ = 0, seatFront_ = 0, seatBack_ = 0, tail_ = 0;
  // The grips are the outer ends of the bar, and the rider's hands are set inwards from them.
  glm::vec3 gripL_{0.f}, gripR_{0.f}, pegL_{0.f}, pegR_{0.f};
  glm::vec3 hip_{0.f}, shoulder_{0.f}, head_{0.f};
  // Set by Exhaust and not by Plan; Build reads it for the extra data.
  glm::vec3 exhaust_{0.f};
  glm::vec3 headlamp_{0.f};
};

// The order matters, as each group is measured from the one before: the axles give the steering
// axis, that gives the top clamp, the clamp places tank and grips, the tank places the seat, and
// the seat places the rider.
void Builder::Plan() {
  R_ = d_.wheels.radius;
  zF_ = d_.wheelbase / 2;
  zR_ = -d_.wheelbase / 2;
  axleF_ = {0, R_, zF_};
  axleR_ = {0, R_, zR_};
  const float rake = glm::radians(d_.rake);
  // The axis leans back by the rake: 24° gives (0, 0.914, -0.407). `ahead` is at right angles to
  // it in the middle plane, pointing forward and a little up.
  axis_ = {0, std::cos(rake), -std::sin(rake)};
  const glm::vec3 ahead(0, std::sin(rake), std::cos(rake));
  const float offset = 0.035f;  // the axle sits a little ahead of the steering axis
  glm::vec3 base = axleF_ - ahead * offset;
  float clampY = Sport() ? d_.tank.height - 0.03f : d_.tank.height + 0.04f;
  // Dividing the height still to climb by the axis's rise per metre puts the clamp exactly at
  // clampY. With the default sizes on a sports bike, (0.99 - 0.296) / 0.914 gives a fork of 0.76 m
  // and a clamp at z = 0.37.
  forkLength_ = (clampY - base.y) / axis_.y;
  top_ = base + axis_ * forkLength_;
  forkX_ = d_.wheels.frontWidth / 2 + (Sport() ? 0.045f : 0.06f);
  // The arm's length is laid off along z from the rear axle: -0.71 + 0.58 puts the pivot at z =
  // -0.13.
  pivot_ = {0, d_.swingArm.pivotHeight, zR_ + d_.swingArm.length};
  armX_ = d_.wheels.rearWidth / 2 + 0.035f;
  tankFront_ = top_.z - 0.06f;
  tankBack_ = tankFront_ - d_.tank.length;
  // The seat starts 2 cm ahead of the tank's rear end, so the two overlap and leave no gap. With
  // the default sizes the tank runs from z = 0.31 to -0.17 and the seat begins at -0.15.
  seatFront_ = tankBack_ + 0.02f;
  seatBack_ = Sport() ? seatFront_ - 0.36f : seatFront_ - 0.42f;
  // The tail is tied to the rear axle, not to the seat, so a longer wheelbase stretches what lies
  // between them.
  tail_ = Sport() ? zR_ - 0.02f : zR_ - 0.2f;
  const float hw = d_.handlebar.width / 2;
  // Even with a reach of 0 the grips sit behind the clamp, by 6 cm on a sports bike and 14 cm on a
  // cruiser.
  float gripZ = top_.z + d_.handlebar.reach - (Sport() ? 0.06f : 0.14f);
  gripL_ = {-hw, d_.handlebar.height, gripZ};
  gripR_ = {hw, d_.handlebar.height, gripZ};
  float pegX = Sport() ? 0.17f : 0.24f;
  glm::vec3 peg = Sport() ? glm::vec3(0, 0.37f, pivot_.z + 0.02f) : glm::vec3(0, 0.32f, pivot_.z + 0.55f);
  pegL_ = {-pegX, peg.y, peg.z};
  pegR_ = {pegX, peg.y, peg.z};
  // The rider: hips on the seat, the back leaning forward over a sports bike and upright on a cruiser.
  hip_ = {0, d_.seatHeight + 0.1f, seatFront_ - (Sport() ? 0.14f : 0.17f)};
  // Measured from the vertical, forward positive: 42° carries the shoulders 0.35 m ahead of the
  // hips and 0.39 m above them, while -6° leans them slightly back. The neck takes 0.6 of the
  // angle, so the head is held more upright than the back.
  float lean = glm::radians(Sport() ? 42.f : -6.f);
  shoulder_ = hip_ + glm::vec3(0, std::cos(lean), std::sin(lean)) * 0.52f;
  head_ = shoulder_ + glm::vec3(0, std::cos(lean * 0.6f), std::sin(lean * 0.6f)) * 0.22f;
  headlamp_ = Sport() ? glm::vec3(0, top_.y - 0.17f, top_.z + 0.2f) : top_ - axis_ * 0.22f + ahead * 0.17f;
}

// ---- body: frame, tank, seat, tail, engine, exhaust, footpegs, shock ---------------------------------

MeshData Builder::Body() {
  MeshData m;
  // The lower clamp. Handlebar works out the same point with the same two distances, so change
  // both together or the head tube and the clamp drift apart.
  const glm::vec3 lower = top_ - axis_ * (Sport() ? 0.17f : 0.22f);
  Rod(m, "frame", lower - axis_ * 0.02f, top_ + axis_ * 0.01f, 0.038f, 16);  // head tube
  if (Sport()) {
    // Twin spars from the head round the engine to the swing-arm pivot, and a subframe under the seat.
    for (float s : {-1.f, 1.f}) {
      std::vector<glm::vec3> spar = {lower + glm::vec3(s * 0.04f, 0.03f, -0.02f), {s * 0.15f, top_.y - 0.2f, top_.z - 0.22f},
                                     {s * 0.16f, pivot_.y + 0.28f, pivot_.z + 0.32f}, {s * 0.14f, pivot_.y + 0.12f, pivot_.z + 0.04f},
                                     {s * 0.13f, pivot_.y - 0.06f, pivot_.z}};
      std::vector<glm::vec3> side(spar.size(), glm::vec3(s, 0, 0)), up;
      for (size_t i = 0; i < spar.size(); ++i) {
        // The last station has no segment ahead of it and takes the direction of the one behind.
        glm::vec3 t = glm::normalize(i + 1 < spar.size() ? spar[i + 1] - spar[i] : spar[i] - spar[i - 1]);
        // The factor s appears twice and cancels, so both spars share one up vector while their
        // side vectors are mirrored.
        up.push_back(glm::normalize(glm::cross(t, glm::vec3(s, 0, 0))) * s);
      }
      AddSweep(m, "frame", spar, side, up, Superellipse(0.025f, 0.055f, 4, 12), [](size_t) { return glm::vec2(1.f); });
      Rod(m, "frame", {s * 0.12f, pivot_.y + 0.24f, pivot_.z + 0.1f}, {s * 0.085f, d_.seatHeight - 0.06f, tail_ + 0.12f}, 0.014f);
      Rod(m, "frame", {s * 0.13f, pivot_.y + 0.06f, pivot_.z - 0.02f}, {s * 0.085f, d_.seatHeight - 0.07f, seatBack_}, 0.012f);
    }
  } else {
    // A cradle of round tubes: backbone under the tank, down tubes under the engine, rails to the rear axle.
    Rod(m, "frame", top_, {0, d_.seatHeight - 0.02f, seatFront_ - 0.05f}, 0.026f);
    for (float s : {-1.f, 1.f}) {
      std::vector<glm::vec3> cradle = {lower + glm::vec3(s * 0.03f, 0.02f, 0), {s * 0.09f, 0.45f, lower.z - 0.12f},
                                       {s * 0.1f, 0.17f, lower.z - 0.3f}, {s * 0.1f, 0.15f, pivot_.z + 0.15f},
                                       {s * 0.11f, pivot_.y - 0.02f, pivot_.z - 0.02f}, {s * 0.12f, d_.seatHeight - 0.05f, seatFront_ - 0.1f}};
      AddTube(m, "frame", cradle, 0.019f, 10);
      Rod(m, "frame", {s * 0.12f, d_.seatHeight - 0.05f, seatFront_ - 0.1f}, {s * 0.14f, R_ + 0.28f, tail_ + 0.15f}, 0.016f);
    }
  }

  // Tank: a rounded section swept from the steering head to the seat, lower and narrower at the knees.
  {
    const float th = Sport() ? 0.2f : 0.24f;
    // Half the section's height below the wanted top, so an unscaled section would end exactly at
    // the described tank height: 1.02 - 0.1 = 0.92 on a sports bike.
    const float cy = d_.tank.height - th / 2;
    std::vector<glm::vec3> path;
    std::vector<glm::vec2> scale;
    const int n = 9;
    for (int i = 0; i < n; ++i) {
      float u = static_cast<float>(i) / (n - 1);
      float z = tankFront_ - u * d_.tank.length;
      float drop = Sport() ? 0.07f * u * u : 0.03f * u;
      path.push_back({0, cy - drop - (1 - u) * (1 - u) * 0.03f, z});
      // The width grows quickly over the first 15 % and, on a sports bike, narrows again past 45 %
      // for the knees, down to 0.65 at the rear. The max keeps the base of the power from going
      // negative, where an exponent of 1.5 would give NaN.
      float w = u < 0.15f ? 0.72f + u * 1.8f : (Sport() ? 1.f - 0.35f * std::pow(std::max(0.f, u - 0.45f) / 0.55f, 1.5f) : 1.f - 0.15f * u);
      float h = (u < 0.12f ? 0.65f + u * 2.9f : 1.f) * (1 - 0.35f * u * u);
      scale.push_back({w, h});
    }
    // Both end sections shrink once more to soften the edges. On a sports bike the rear width
    // becomes 0.65 × 0.9 = 0.585 of the full one, or 0.21 m of 0.36.
    scale.front() *= 0.92f;
    scale.back() *= 0.9f;
    SweepZ(m, "paint", path, Superellipse(d_.tank.width / 2, th / 2, 2.6f, 28), scale);
    Rod(m, "chrome", {0, d_.tank.height + 0.005f, tankFront_ - d_.tank.length * 0.35f},
        {0, d_.tank.height + 0.005f, tankFront_ - d_.tank.length * 0.35f + 0.001f}, 0.035f);  // filler cap
  }

  // Seat, and the tail behind it.
  {
    std::vector<glm::vec3> path;
    std::vector<glm::vec2> scale;
    const int n = 7;
    const float sw = Sport() ? 0.13f : 0.18f;
    for (int i = 0; i < n; ++i) {
      float u = static_cast<float>(i) / (n - 1);
      float z = seatFront_ - u * (seatFront_ - seatBack_);
      // A sports seat climbs 3 cm towards the tail, slowly at first; a cruiser's sags by 2 cm in
      // the middle and comes back up at the ends.
      float y = d_.seatHeight - 0.035f + (Sport() ? 0.03f * u * u : -0.02f * std::sin(u * kPi));
      path.push_back({0, y, z});
      // The nose starts at 0.6 of the width so that it fits behind the tank. The seven stations
      // are a sixth apart, so the second is at 0.93 and the third at full width.
      scale.push_back({u < 0.2f ? 0.6f + 2.f * u : 1.f, 1.f});
    }
    SweepZ(m, "seat", path, Superellipse(sw, 0.045f, 3, 20), scale);
    if (!Sport()) {  // pillion pad
      Rod(m, "seat", {0, d_.seatHeight + 0.03f, seatBack_ - 0.02f}, {0, d_.seatHeight + 0.03f, seatBack_ - 0.22f}, 0.045f);
    }
  }
  // Tail light bracket and number plate.
  AddBox(m, "trim", {0, d_.seatHeight - 0.16f, tail_ - 0.02f}, {0.09f, 0.07f, 0.004f}, RotX(-12));
  Rod(m, "trim", {0, d_.seatHeight - 0.05f, tail_ + 0.08f}, {0, d_.seatHeight - 0.12f, tail_ - 0.01f}, 0.012f);

  // Footpegs, the rear shock, and a chain guard line.
  for (const glm::vec3& p : {pegL_, pegR_}) {
    float s = p.x < 0 ? -1.f : 1.f;
    // The peg reaches 7 cm inwards from its planned point and 3 cm outwards; the sign of x turns
    // this round for the left side.
    Rod(m, "trim", {p.x - s * 0.07f, p.y, p.z}, {p.x + s * 0.03f, p.y, p.z}, 0.014f, 8);
    Rod(m, "frame", {p.x - s * 0.07f, p.y, p.z}, {s * 0.12f, p.y + 0.06f, p.z + (Sport() ? 0.05f : -0.12f)}, 0.012f, 8);
  }
  if (Sport()) {
    glm::vec3 a(0, pivot_.y + 0.3f, pivot_.z + 0.06f), b(0, pivot_.y + 0.02f, pivot_.z - 0.16f);
    Rod(m, "chrome", a, b, 0.022f);
    // RotX(90) turns z onto -y, and AlongY then lays that axis along the shock, so the ring sits
    // round the damper rather than lengthways on it.
    AddTorus(m, "paint", 0.032f, 0.008f, 16, 6, AlongY(b - a) * RotX(90), (a + b) * 0.5f);
  } else {
    for (float s : {-1.f, 1.f}) {
      glm::vec3 a(s * 0.14f, R_ + 0.3f, tail_ + 0.22f), b(s * 0.14f, R_ + 0.02f, zR_ + 0.05f);
      Rod(m, "chrome", a, b, 0.022f);
    }
  }
  m.Append(Engine());
  // Besides its mesh this call leaves exhaust_ set, which Build needs later.
  m.Append(Exhaust());
  return m;
}

MeshData Builder::Engine() {
  MeshData m;
  const auto& e = d_.engine;
  // The engine sits half-way between the swing-arm pivot and the top clamp, less 2 cm, about z =
  // 0.10 with the default sizes, and so moves with the wheelbase and the rake. Its heights above
  // the ground are mostly fixed numbers.
  const float cz = (pivot_.z + top_.z) * 0.5f - 0.02f;
  if (Sport()) {
    // Inline four: crankcase, forward-tilted block and head, side covers and a radiator ahead of it.
    AddBox(m, "engine", {0, 0.34f, cz}, {e.width / 2, e.height * 0.22f, e.length / 2});
    AddBox(m, "engine", {0, 0.56f, cz + 0.07f}, {e.width / 2 - 0.03f, 0.12f, 0.11f}, RotX(28));
    AddBox(m, "trim", {0, 0.7f, cz + 0.14f}, {e.width / 2 - 0.05f, 0.045f, 0.1f}, RotX(28));
    DiscX(m, "chrome", {-e.width / 2 - 0.01f, 0.35f, cz + 0.06f}, 0.085f, 0.02f);
    DiscX(m, "chrome", {e.width / 2 + 0.01f, 0.36f, cz - 0.02f}, 0.1f, 0.025f);
    AddBox(m, "trim", {0, 0.6f, top_.z - 0.18f}, {0.2f, 0.15f, 0.025f}, RotX(-12));
    // Each bar lies 26 mm above the last and 4 mm further back, to follow the radiator's backward
    // tilt.
    for (int i = 0; i < 7; ++i)
      AddBox(m, "chrome", {0, 0.48f + 0.026f * i, top_.z - 0.155f - 0.004f * i}, {0.19f, 0.003f, 0.004f}, RotX(-12));
  } else {
    // V-twin: round crankcase, two finned cylinders 45° apart, air filter and primary cover.
    AddEllipsoid(m, "engine", {0, 0.33f, cz}, {e.width / 2 - 0.04f, e.height * 0.24f, e.length / 2}, glm::mat3(1.f), 20);
    for (float s : {1.f, -1.f}) {
      // 22.5° to each side of the vertical gives the 45° between the cylinders; s = 1 is the front
      // one.
      glm::vec3 dir = glm::normalize(glm::vec3(0, std::cos(glm::radians(22.5f)), s * std::sin(glm::radians(22.5f))));
      glm::vec3 base(0, 0.42f, cz + s * 0.05f);
      glm::mat3 rot = AlongY(dir);
      AddTube(m, "engine", {base, base + dir * 0.27f}, 0.062f, 16);
      // The last fin sits 0.05 + 5 × 0.033 = 0.215 m up the barrel, still below its end at 0.27.
      // The head, centred at 0.3 and 0.035 to each side, overlaps that end slightly.
      for (int k = 0; k < 6; ++k)
        AddTorus(m, "chrome", 0.075f, 0.007f, 20, 5, rot * RotX(90), base + dir * (0.05f + 0.033f * k));
      AddBox(m, "chrome", base + dir * 0.3f, {0.08f, 0.035f, 0.07f}, rot);
    }
    DiscX(m, "chrome", {0.16f, 0.55f, cz}, 0.1f, 0.025f, 28);
    AddEllipsoid(m, "chrome", {-0.15f, 0.3f, cz - 0.08f}, {0.03f, 0.1f, 0.17f});
  }
  return m;
}

MeshData Builder::Exhaust() {
  MeshData m;
  const float cz = (pivot_.z + top_.z) * 0.5f;
  if (Sport()) {
    // The four headers start 8 cm apart, draw together on the way down, and end at one shared
    // point, which is also the first point of the link pipe. Move both together or the system
    // comes apart.
    for (float x : {-0.12f, -0.04f, 0.04f, 0.12f}) {
      std::vector<glm::vec3> p = {{x, 0.66f, cz + 0.2f}, {x * 1.1f, 0.5f, cz + 0.3f}, {x * 0.8f, 0.24f, cz + 0.24f},
                                  {x * 0.4f + 0.03f, 0.15f, cz + 0.02f}, {0.06f, 0.15f, cz - 0.12f}};
      AddTube(m, "chrome", p, 0.02f, 10);
    }
    std::vector<glm::vec3> link = {{0.06f, 0.15f, cz - 0.12f}, {0.12f, 0.2f, pivot_.z + 0.02f}, {0.16f, 0.3f, pivot_.z - 0.16f}};
    AddTube(m, "chrome", link, 0.032f, 12);
    glm::vec3 a(0.16f, 0.3f, pivot_.z - 0.16f), b(0.19f, 0.48f, pivot_.z - 0.5f);
    // One radius for each point: the silencer opens from 0.035 to 0.06 within the first tenth of
    // its length and narrows to 0.05 at the end.
    AddTube(m, "chrome", {a, a + (b - a) * 0.1f, b - (b - a) * 0.1f, b}, 0.05f, 16, {0.035f, 0.06f, 0.06f, 0.05f});
    Rod(m, "trim", b, b + glm::normalize(b - a) * 0.01f, 0.03f);
    exhaust_ = b + glm::normalize(b - a) * 0.02f;
  } else {
    for (float s : {1.f, -1.f}) {
      // Follows the cylinders built in Engine: 0.05 is the offset of the cylinder's foot, and 0.29
      // m up a barrel leaning 22.5° adds about 0.11 along z and 0.27 in height. A change to the V
      // there has to be carried over here.
      glm::vec3 head(0.07f, 0.42f + 0.29f * std::cos(glm::radians(22.5f)), cz + s * (0.05f + 0.11f));
      // Both pipes run along the right side, so the rear cylinder's is kept 7 cm above the front
      // one's.
      float low = s > 0 ? 0.27f : 0.34f;
      std::vector<glm::vec3> p = {head, head + glm::vec3(0.1f, -0.08f, s * 0.06f), {0.2f, low + 0.05f, cz - 0.1f},
                                  {0.21f, low, pivot_.z - 0.1f}, {0.22f, low + 0.02f, tail_ + 0.15f}};
      AddTube(m, "chrome", p, 0.027f, 12);
      glm::vec3 a(0.22f, low + 0.02f, pivot_.z - 0.25f), b(0.22f, low + 0.03f, tail_ + 0.12f);
      AddTube(m, "chrome", {a, a + (b - a) * 0.08f, b}, 0.045f, 16, {0.03f, 0.05f, 0.045f});
      // There are two tailpipes but one stored point, and the lower pipe, from the front cylinder,
      // supplies it.
      if (s > 0) exhaust_ = b + glm::vec3(0, 0, -0.02f);
    }
  }
  return m;
}

// ---- steering: bars and upper fork (turn with the handlebar), lower fork and mudguard (slide) ------

MeshData Builder::Handlebar() {
  MeshData m;
  const glm::vec3 lower = top_ - axis_ * (Sport() ? 0.17f : 0.22f);
  // Upper fork tubes through both clamps.
  for (float s : {-1.f, 1.f}) {
    glm::vec3 up = top_ + glm::vec3(s * forkX_, 0, 0) + axis_ * 0.02f;
    // These tubes come down 0.58 of the fork's length from 2 cm above the clamp, and the legs in
    // Fork climb 0.5 from the axle. On a 0.76 m fork they overlap by about 4 cm along the axis, so
    // shortening either opens a gap.
    Rod(m, Sport() ? "chrome" : "chrome", up, up - axis_ * (forkLength_ * 0.58f), Sport() ? 0.026f : 0.021f, 14);
  }
  // The box's thin side follows the steering axis, so the clamp plate stands square to the fork
  // tubes.
  AddBox(m, "frame", top_, {forkX_ + 0.035f, 0.016f, 0.05f}, AlongY(axis_));
  AddBox(m, "frame", lower, {forkX_ + 0.035f, 0.02f, 0.055f}, AlongY(axis_));
  if (Sport()) {
    // Clip-ons from the fork tubes, grips, levers.
    for (const glm::vec3& g : {gripL_, gripR_}) {
      float s = g.x < 0 ? -1.f : 1.f;
      glm::vec3 root = top_ + glm::vec3(s * forkX_, -0.03f, 0.01f);
      // The grip takes the outer 13 cm; the thinner rod runs from the fork tube to this point and
      // the thicker one from here to the end.
      glm::vec3 inner = g - glm::vec3(s * 0.13f, 0, 0);
      Rod(m, "trim", root, inner, 0.012f);
      Rod(m, "trim", inner, g, 0.018f);
      AddBox(m, "chrome", inner + glm::vec3(s * 0.07f, 0.0f, 0.06f), {0.06f, 0.004f, 0.008f}, RotY(s * -12));
    }
  } else {
    // Risers and a pulled-back bar.
    for (float s : {-1.f, 1.f}) Rod(m, "chrome", top_ + glm::vec3(s * 0.05f, 0, 0), top_ + glm::vec3(s * 0.05f, 0.08f, 0.01f), 0.016f);
    glm::vec3 mid(0, top_.y + 0.09f, top_.z + 0.02f);
    // The tube stops 12 cm inside each grip end. The grips drawn below are 12.5 cm long, so they
    // cover the joint by 5 mm.
    std::vector<glm::vec3> bar = {gripL_ - glm::vec3(-0.12f, 0, 0), {-0.2f, mid.y + 0.02f, mid.z}, {-0.05f, mid.y, mid.z},
                                  {0.05f, mid.y, mid.z}, {0.2f, mid.y + 0.02f, mid.z}, gripR_ - glm::vec3(0.12f, 0, 0)};
    AddTube(m, "chrome", bar, 0.014f, 10);
    for (const glm::vec3& g : {gripL_, gripR_}) {
      float s = g.x < 0 ? -1.f : 1.f;
      Rod(m, "trim", g - glm::vec3(s * 0.125f, 0, 0), g, 0.019f);
    }
    // Headlamp shell on the lower clamp, and a speedometer.
    glm::vec3 toLamp = headlamp_ - lower;
    Rod(m, "chrome", lower, lower + toLamp * 0.6f, 0.02f);
    AddEllipsoid(m, "chrome", headlamp_ - glm::vec3(0, 0, 0.04f), {0.11f, 0.11f, 0.09f}, glm::mat3(1.f), 24);
    DiscX(m, "trim", top_ + glm::vec3(0, 0.07f, 0.06f), 0.05f, 0.02f);
  }
  // Mirrors on stalks.
  for (float s : {-1.f, 1.f}) {
    glm::vec3 base = Sport() ? glm::vec3(s * 0.2f, top_.y, top_.z + 0.05f) : glm::vec3(s * 0.2f, top_.y + 0.1f, top_.z + 0.02f);
    glm::vec3 head = base + glm::vec3(s * 0.08f, 0.16f, 0.02f);
    Rod(m, "trim", base, head, 0.006f, 6);
    AddEllipsoid(m, "trim", head + glm::vec3(s * 0.02f, 0.02f, 0), {0.055f, 0.035f, 0.015f}, glm::mat3(1.f), 12);
  }
  return m;
}

MeshData Builder::Fork() {
  MeshData m;
  // The legs are a mesh of their own, apart from the upper tubes in Handlebar, so that they can
  // slide while the bars stay where they are.
  const float legLength = forkLength_ * 0.5f;
  for (float s : {-1.f, 1.f}) {
    glm::vec3 foot = axleF_ + glm::vec3(s * forkX_, 0, 0);
    Rod(m, Sport() ? "paint" : "chrome", foot - axis_ * 0.03f, foot + axis_ * legLength, Sport() ? 0.032f : 0.027f, 14);
    // Calipers behind the discs (two on a sports bike, one on the left of a cruiser).
    if (Sport() || s < 0) {
      // The calipers go with the discs made in WheelMesh, which stand 12 mm outside the tyre: one
      // on the left for a cruiser, one on each side for a sports bike.
      glm::vec3 c = axleF_ + glm::vec3(s * (d_.wheels.frontWidth / 2 + 0.02f), 0.09f, -0.1f);
      AddBox(m, "trim", c, {0.016f, 0.05f, 0.03f}, RotX(-40));
    }
  }
  DiscX(m, "chrome", axleF_, 0.014f, forkX_ + 0.02f, 10);
  // On a sports bike the mudguard belongs to the fork mesh. For a cruiser Build adds it as a
  // separate part, so it must not be appended here as well.
  if (Sport()) m.Append(Mudguard());
  return m;
}

// A band over the front tyre: part of the fork on a sports bike, a deep fender of its own on a cruiser.
MeshData Builder::Mudguard() const {
  MeshData m;
  const float r = R_ + (Sport() ? 0.03f : 0.045f);
  const float from = Sport() ? -55.f : -95.f, to = Sport() ? 40.f : 65.f;  // degrees from the top, forward positive
  std::vector<glm::vec3> path;
  for (int i = 0; i <= 12; ++i) {
    // The 13 points are evenly spaced in angle: 95° in twelve steps of about 7.9° on a sports
    // bike, 160° in steps of about 13.3° on a cruiser.
    float a = glm::radians(from + (to - from) * static_cast<float>(i) / 12.f);
    path.push_back(axleF_ + glm::vec3(0, std::cos(a), std::sin(a)) * r);
  }
  std::vector<glm::vec3> side(path.size(), glm::vec3(1, 0, 0)), up;
  // Up points away from the axle at each station, so the section keeps its arch outwards all round
  // the tyre.
  for (const glm::vec3& p : path) up.push_back(glm::normalize(p - axleF_));
  // The band is 2 cm wider than the tyre on each side and its edges are drawn 2 cm inwards, so it
  // wraps the tyre's shoulders. On a sports bike that leaves about 1 cm of the 3 cm clearance at
  // the edges.
  float half = d_.wheels.frontWidth / 2 + 0.02f;
  AddSweep(m, "paint", path, side, up, Band({{-half, -0.02f}, {-half * 0.6f, 0.004f}, {0, 0.01f}, {half * 0.6f, 0.004f}, {half, -0.02f}}, 0.006f),
           [](size_t) { return glm::vec2(1.f); });
  return m;
}

MeshData Builder::SwingArm() {
  MeshData m;
  for (float s : {-1.f, 1.f}) {
    // The arm is 1 cm further out at the pivot than at the axle, so the two sides close in
    // slightly towards the wheel.
    glm::vec3 a = pivot_ + glm::vec3(s * (armX_ + 0.01f), 0, 0), b = axleR_ + glm::vec3(s * armX_, 0, 0);
    glm::vec3 t = glm::normalize(b - a);
    std::vector<glm::vec3> path = {a, a + t * 0.1f, b - t * 0.05f, b};
    std::vector<glm::vec3> side(4, glm::vec3(1, 0, 0)), up(4, glm::normalize(glm::cross(glm::vec3(1, 0, 0), t)) * -1.f);
    // Side, up and path hold four entries each, one per station. The last station is scaled down,
    // which tapers the arm where it meets the axle.
    AddSweep(m, Sport() ? "frame" : "chrome", path, side, up, Superellipse(0.022f, Sport() ? 0.05f : 0.025f, Sport() ? 5.f : 2.f, 12),
             [](size_t i) { return i == 3 ? glm::vec2(0.8f, 0.7f) : glm::vec2(1.f); });
  }
  DiscX(m, "frame", pivot_, 0.028f, armX_ + 0.03f, 12);
  AddBox(m, "frame", pivot_ + (axleR_ - pivot_) * 0.18f, {armX_, 0.018f, 0.02f});
  DiscX(m, "chrome", axleR_, 0.013f, armX_ + 0.02f, 10);
  // Chain along the left, caliper on the right.
  Rod(m, "trim", pivot_ + glm::vec3(-armX_ + 0.012f, 0.05f, -0.04f), axleR_ + glm::vec3(-armX_ + 0.012f, 0.1f, 0), 0.008f, 6);
  // The rear ends of both chain runs lie 0.1 m above and below the axle, the radius of the
  // sprocket in WheelMesh, and the front ends 0.05 m from the pivot. Both runs pass just inside
  // the left arm.
  Rod(m, "trim", pivot_ + glm::vec3(-armX_ + 0.012f, -0.05f, -0.04f), axleR_ + glm::vec3(-armX_ + 0.012f, -0.1f, 0), 0.008f, 6);
  AddBox(m, "trim", axleR_ + glm::vec3(armX_ - 0.01f, 0.08f, 0.06f), {0.014f, 0.035f, 0.025f}, RotX(35));
  return m;
}

// ---- wheels ------------------------------------------------------------------------------------------

MeshData Builder::WheelMesh(bool front) {
  MeshData m;
  const float w = front ? d_.wheels.frontWidth : d_.wheels.rearWidth;
  // The wheel is built round the origin, not the axle. With R_ = 0.31 and a rim share of 0.7, the
  // rim is at 0.217 and the sidewall is 0.093 high.
  const float hw = w / 2, rr = R_ * d_.wheels.rimRadius, sh = R_ - rr;
  const int seg = 48;
  // A round-crowned motorcycle tyre, counter-clockwise in (x, r).
  std::vector<glm::vec2> tyre = {{-hw * 0.75f, rr}, {hw * 0.75f, rr}, {hw * 0.96f, rr + 0.3f * sh}};
  for (int i = 0; i <= 10; ++i) {
    float a = kPi * static_cast<float>(i) / 10.f;
    // A half ellipse from one side to the other. At the crown 0.45 and 0.55 of the sidewall add up
    // to all of it, so the tyre ends exactly at R_ and touches the ground when its centre is at
    // axle height.
    tyre.push_back({hw * std::cos(a), rr + 0.45f * sh + 0.55f * sh * std::sin(a)});
  }
  tyre.push_back({-hw * 0.96f, rr + 0.3f * sh});
  AddRevolved(m, "tyre", tyre, seg, true);
  // Rim band with lips, spokes, hub.
  for (int s : {-1, 1}) {
    float sx = static_cast<float>(s) * hw * 0.78f;
    std::vector<glm::vec2> lip = {{sx * 0.6f, rr - 0.014f}, {sx, rr - 0.006f}, {sx, rr + 0.006f}, {sx * 0.6f, rr - 0.002f}};
    // Mirroring the profile in x reverses its direction of travel, so the left lip is turned round
    // to keep the same winding as the right one.
    if (s < 0) std::reverse(lip.begin(), lip.end());
    AddRevolved(m, "rim", lip, seg, true);
  }
  const float hub = Sport() ? 0.055f : 0.06f;
  DiscX(m, "rim", glm::vec3(0.f), hub, hw * 0.55f, 20);
  if (Sport()) {
    const int n = d_.wheels.spokes;
    for (int k = 0; k < n; ++k)
      for (float split : {-7.f, 7.f}) {
        // Each spoke is a pair of bars 7° to either side of its angle, so five spokes make ten
        // bars, in pairs 72° apart.
        float a = 360.f * static_cast<float>(k) / static_cast<float>(n) + split;
        // The same rotation places the bar and turns it, so its long side points outwards. It is
        // centred half-way between hub and rim and spans the distance between them.
        glm::mat3 rot = RotX(a);
        AddBox(m, "rim", rot * glm::vec3(0, (hub + rr) * 0.5f, 0), {0.011f, (rr - hub) * 0.5f, 0.009f}, rot);
      }
  } else {
    for (int k = 0; k < 32; ++k) {
      float a = glm::radians(360.f * static_cast<float>(k) / 32.f);
      // Neighbouring wires go to opposite sides of the hub and come together near the middle at
      // the rim, where the offset falls to 0.3 of its value. The 0.35 rad lead at the hub, about
      // 20°, slants them instead of leaving them radial.
      float side = (k % 2 ? 1.f : -1.f) * hw * 0.45f;
      glm::vec3 in(side, std::cos(a + 0.35f) * hub, std::sin(a + 0.35f) * hub);
      glm::vec3 out(side * 0.3f, std::cos(a) * (rr - 0.01f), std::sin(a) * (rr - 0.01f));
      Rod(m, "chrome", in, out, 0.0025f, 4);
    }
  }
  // Brake discs (two at the front of a sports bike), the rear sprocket on the left.
  auto disc = [&](float x, float r) {
    DiscX(m, "chrome", {x, 0, 0}, r, 0.003f, 32);
    DiscX(m, "trim", {x, 0, 0}, r * 0.55f, 0.004f, 20);
  };
  if (front) {
    // The left front disc exists for both styles and matches the single caliper of a cruiser; a
    // change of side has to be made in Fork too.
    disc(-hw - 0.012f, 0.15f);
    if (Sport()) disc(hw + 0.012f, 0.15f);
  } else {
    // At the back the disc goes on the right, since the left side is taken by the sprocket and the
    // chain.
    disc(hw + 0.012f, 0.11f);
    DiscX(m, "trim", {-hw - 0.015f, 0, 0}, 0.1f, 0.004f, 28);
  }
  m.name = front ? "Wheel_F" : "Wheel_R";
  return m;
}

// ---- the rider: seated, hands on the grips, feet on the pegs -------------------------------------------

MeshData Builder::Rider() {
  MeshData m;
  glm::vec3 back = shoulder_ - hip_;
  // The half-length is 0.58 of the back rather than half of it, so the torso runs into the hips
  // and the neck without a gap.
  AddEllipsoid(m, "rider", (hip_ + shoulder_) * 0.5f + glm::vec3(0, 0, 0.01f), {0.17f, glm::length(back) * 0.58f, 0.12f},
               AlongY(back), 20);
  AddEllipsoid(m, "rider", hip_ + glm::vec3(0, -0.02f, -0.02f), {0.16f, 0.1f, 0.13f}, glm::mat3(1.f), 16);
  // Helmet with its visor facing the way the rider looks (ahead, a little down over a sports bike).
  glm::vec3 look = glm::normalize(glm::vec3(0, Sport() ? -0.25f : -0.05f, 1));
  // The cross product gives an axis at right angles to the line of sight, which leaves the
  // ellipsoid's longest radius, 0.145, lying along that line. The sign does not matter to a
  // symmetric shape.
  AddEllipsoid(m, "helmet", head_, {0.125f, 0.135f, 0.145f}, AlongY(glm::cross(look, glm::vec3(1, 0, 0)) * -1.f), 20);
  AddEllipsoid(m, "visor", head_ + look * 0.07f + glm::vec3(0, 0.01f, 0), {0.1f, 0.055f, 0.08f},
               AlongY(glm::cross(look, glm::vec3(1, 0, 0)) * -1.f), 16);
  Rod(m, "rider", shoulder_ + glm::vec3(0, 0.03f, 0), head_ - glm::vec3(0, 0.08f, 0), 0.055f);
  for (float s : {-1.f, 1.f}) {
    glm::vec3 sh = shoulder_ + glm::vec3(s * 0.18f, -0.02f, 0);
    // The hand is 6 cm inside the grip's end and 2 cm above its centre line, so it rests on the
    // grip.
    glm::vec3 hand = (s < 0 ? gripL_ : gripR_) - glm::vec3(s * 0.06f, -0.02f, 0);
    // The pole sends the elbow down, outwards and a little back. With the default sports sizes the
    // hand is 0.41 m from the shoulder, so the elbow lies 0.2 m along that line and 0.22 m off it.
    glm::vec3 elbow = Joint2(sh, hand, 0.3f, 0.3f, glm::vec3(s * 0.6f, -1.f, -0.3f));
    AddTube(m, "rider", {sh, elbow}, 0.052f, 10);
    AddTube(m, "rider", {elbow, hand}, 0.043f, 10);
    AddEllipsoid(m, "trim", hand, {0.04f, 0.035f, 0.05f}, glm::mat3(1.f), 10);
    glm::vec3 hipJoint = hip_ + glm::vec3(s * 0.1f, -0.02f, 0.04f);
    glm::vec3 foot = (s < 0 ? pegL_ : pegR_) + glm::vec3(-s * 0.02f, 0.05f, Sport() ? 0.02f : 0.0f);
    // Here the pole points up and forward, with a little to the side, so the knee rises in front
    // of the hip and opens outwards.
    glm::vec3 knee = Joint2(hipJoint, foot, 0.44f, 0.44f, glm::vec3(s * 0.35f, 1.f, 1.f));
    AddTube(m, "rider", {hipJoint, knee}, 0.072f, 12);
    AddTube(m, "rider", {knee, foot}, 0.055f, 12);
    AddEllipsoid(m, "trim", foot + glm::vec3(0, -0.01f, 0.06f), {0.05f, 0.05f, 0.12f}, glm::mat3(1.f), 12);
  }
  m.name = "Rider";
  return m;
}

// A point set for the bike's hull: frame, tank, seat and tail, the bar ends and pegs it would fall on,
// and the rider's back.
MeshData Builder::Collision() {
  MeshData m;
  // Takes two opposite corners and passes on the centre and half-size. Each coordinate of lo must
  // be below that of hi, or the half-size turns negative.
  auto box = [&](const glm::vec3& lo, const glm::vec3& hi) { AddBox(m, "collision", (lo + hi) * 0.5f, (hi - lo) * 0.5f); };
  const float hw = d_.tank.width / 2;
  box({-hw, 0.2f, pivot_.z - 0.05f}, {hw, d_.tank.height, top_.z + 0.05f});
  box({-0.14f, 0.25f, tail_}, {0.14f, d_.seatHeight + 0.06f, seatFront_});
  // One box from the left grip to the right one, so the hull reaches 2 cm beyond each bar end.
  box({gripL_.x - 0.02f, gripL_.y - 0.04f, gripL_.z - 0.04f}, {gripR_.x + 0.02f, gripR_.y + 0.04f, gripR_.z + 0.04f});
  box({pegL_.x - 0.04f, 0.22f, pegL_.z - 0.1f}, {pegR_.x + 0.04f, 0.45f, pegR_.z + 0.1f});
  box({-0.17f, shoulder_.y - 0.25f, shoulder_.z - 0.1f}, {0.17f, shoulder_.y + 0.05f, shoulder_.z + 0.1f});
  if (Sport()) box({-0.22f, 0.55f, top_.z - 0.1f}, {0.22f, top_.y + 0.12f, headlamp_.z + 0.06f});
  m.name = "Collision";
  return m;
}

CarModel Builder::Build() {
  // Has to come first: the part meshes, the pivots and the extra data below all read the points
  // set here.
  Plan();
  CarModel model;
  model.name = d_.name;
  model.kind = "bike";
  model.mass = d_.mass;
  ModelParts parts(model);
  // The lens is centred on the same point that is passed on as the lamp's position. Without a
  // parent argument the name stays empty.
  auto lamp = [&](const std::string& name, const std::string& type, const std::string& material, const glm::vec3& at,
                  const glm::vec3& radii, const std::string& parent = "") {
    MeshData lens;
    AddEllipsoid(lens, material, at, radii, glm::mat3(1.f), 16);
    parts.Lamp(std::move(lens), name, type, at, parent);
  };

  parts.Add(Body(), "Body", "body", glm::vec3(0.f));

  // Detachable panels.
  if (Sport()) {
    // Half fairing round the steering head, with its screen and the headlamp.
    MeshData fairing;
    // The fairing runs from 12 cm behind the clamp to 3 cm beyond the headlamp's centre, 0.35 m in
    // all, because on a sports bike the lamp is a fixed distance from the clamp.
    const float zb = top_.z - 0.12f, zn = headlamp_.z + 0.03f;
    std::vector<glm::vec3> path;
    std::vector<glm::vec2> scale;
    for (int i = 0; i <= 6; ++i) {
      float u = static_cast<float>(i) / 6.f;
      path.push_back({0, top_.y - 0.12f - 0.06f * u, zb + (zn - zb) * u});
      // With the square of u the shell keeps its size near the rider and closes in towards the
      // nose, to 0.55 of the width and 0.65 of the height.
      scale.push_back({1.f - 0.45f * u * u, 1.f - 0.35f * u * u});
    }
    std::vector<glm::vec2> shell = {{-0.24f, -0.22f}, {-0.25f, -0.05f}, {-0.2f, 0.09f}, {-0.1f, 0.15f}, {0.f, 0.16f},
                                    {0.1f, 0.15f},  {0.2f, 0.09f},  {0.25f, -0.05f}, {0.24f, -0.22f}};
    SweepZ(fairing, "paint", path, Band(shell, 0.012f), scale);
    glm::vec3 pivot(0, top_.y, zb);
    parts.Part(std::move(fairing), "Fairing", pivot, 4.f, {{{0, 0, 0}, {1, 0, 0}, 0, 75}, {{-0.2f, -0.1f, 0}, {0, 1, 0}, 0, 80}});
    MeshData screen;
    std::vector<glm::vec3> sp;
    std::vector<glm::vec2> ss;
    for (int i = 0; i <= 4; ++i) {
      float u = static_cast<float>(i) / 4.f;
      // The screen climbs 13 cm while it runs 17 cm backwards, and narrows to 0.7 at the top edge.
      sp.push_back({0, top_.y + 0.02f + 0.13f * u, zn - 0.16f - 0.17f * u});
      ss.push_back({1.f - 0.3f * u, 1.f});
    }
    // This direction is almost at right angles to the screen's path, so the glass keeps its 5 mm
    // thickness although the path slopes.
    std::vector<glm::vec3> side(sp.size(), glm::vec3(1, 0, 0)), up(sp.size(), glm::normalize(glm::vec3(0, 1, 0.6f)));
    AddSweep(screen, "glass", sp, side, up, Band({{-0.13f, -0.01f}, {-0.07f, 0.015f}, {0, 0.02f}, {0.07f, 0.015f}, {0.13f, -0.01f}}, 0.005f),
             [&](size_t i) { return ss[i]; });
    // The screen, the headlamp and the front indicators name the fairing as their parent, which
    // ties them to it and not to the body.
    parts.Add(std::move(screen), "Glass_Windscreen", "glass", pivot, "Fairing");
    lamp("Lamp_Head", "Main", "lamp_head", headlamp_ + glm::vec3(0, 0, 0.005f), {0.085f, 0.045f, 0.035f}, "Fairing");
    for (float s : {-1.f, 1.f})
      lamp(s < 0 ? "Lamp_Indicator_FL" : "Lamp_Indicator_FR", s < 0 ? "TurnLeft" : "TurnRight", "lamp_indicator",
           {s * 0.2f, top_.y - 0.2f, zb + 0.17f}, {0.025f, 0.015f, 0.03f}, "Fairing");
    // Belly panels alongside the engine.
    for (float s : {-1.f, 1.f}) {
      MeshData panel;
      // Each panel stands 5 cm outside the engine, so a wider engine moves the panels apart.
      const float x = s * (d_.engine.width / 2 + 0.05f);
      std::vector<glm::vec3> pp;
      std::vector<glm::vec2> ps;
      for (int i = 0; i <= 4; ++i) {
        float u = static_cast<float>(i) / 4.f;
        pp.push_back({x, 0.42f + 0.06f * u, zb + 0.02f - 0.45f * u});
        // The height falls to 0.4 at the rear end, which gives the panel its pointed tail.
        ps.push_back({1.f, 1.f - 0.6f * u * u});
      }
      SweepZ(panel, "paint", pp, Band({{0, -0.17f}, {s * 0.015f, 0}, {0, 0.16f}}, 0.01f), ps);
      glm::vec3 pv(x, 0.45f, zb + 0.02f);
      // The axis is reversed between left and right, so the two panels move as mirror images.
      parts.Part(std::move(panel), s < 0 ? "SidePanel_L" : "SidePanel_R", pv, 2.f, {{{0, 0, 0}, {0, s < 0 ? 1.f : -1.f, 0}, 0, 80}});
    }
    // The seat's tail cowl with the brake lamp and the rear indicators.
    MeshData cowl;
    std::vector<glm::vec3> cp;
    std::vector<glm::vec2> cs;
    for (int i = 0; i <= 6; ++i) {
      float u = static_cast<float>(i) / 6.f;
      // Goes in a straight line from 3 cm ahead of the seat's rear end to tail_, rising 9 cm on
      // the way. The overlap with the seat hides the front edge.
      cp.push_back({0, d_.seatHeight - 0.01f + 0.09f * u, seatBack_ + 0.03f - (seatBack_ + 0.03f - tail_) * u});
      cs.push_back({1.f - 0.45f * u, 1.f - 0.3f * u});
    }
    SweepZ(cowl, "paint", cp, Superellipse(0.12f, 0.06f, 3.f, 20), cs);
    glm::vec3 cpivot(0, d_.seatHeight + 0.02f, seatBack_ + 0.03f);
    parts.Part(std::move(cowl), "TailCowl", cpivot, 2.f, {{{0, 0, 0}, {1, 0, 0}, 0, 60}});
    lamp("Lamp_Brake", "Brake", "lamp_brake", {0, d_.seatHeight + 0.075f, tail_ - 0.015f}, {0.05f, 0.022f, 0.012f}, "TailCowl");
  } else {
    // Saddlebags each side of the rear wheel, and the deep rear fender over it.
    for (float s : {-1.f, 1.f}) {
      MeshData bag;
      glm::vec3 c(s * 0.26f, R_ + 0.24f, zR_ + 0.02f);
      // Four stations: full size over the middle 30 cm and smaller at both ends, 5 cm further out,
      // which bevels the front and back of the bag.
      SweepZ(bag, "paint", {c + glm::vec3(0, 0, 0.2f), c + glm::vec3(0, 0, 0.15f), c - glm::vec3(0, 0, 0.15f), c - glm::vec3(0, 0, 0.2f)},
             Superellipse(0.075f, 0.15f, 4.f, 20), {{0.8f, 0.9f}, {1, 1}, {1, 1}, {0.8f, 0.9f}});
      AddBox(bag, "trim", c + glm::vec3(s * 0.01f, 0.13f, 0), {0.075f, 0.02f, 0.19f});
      glm::vec3 pv = c + glm::vec3(-s * 0.07f, 0.15f, 0);
      parts.Part(std::move(bag), s < 0 ? "Saddlebag_L" : "Saddlebag_R", pv, 6.f, {{{0, 0, 0}, {0, 0, s < 0 ? -1.f : 1.f}, 0, 80}});
    }
    MeshData fender;
    std::vector<glm::vec3> path;
    for (int i = 0; i <= 12; ++i) {
      // Angles from the top, forward positive: from 10° ahead of the top back to -110°, just below
      // axle height behind the wheel, in steps of 10°.
      float a = glm::radians(10.f - 120.f * static_cast<float>(i) / 12.f);
      path.push_back(axleR_ + glm::vec3(0, std::cos(a), std::sin(a)) * (R_ + 0.05f));
    }
    std::vector<glm::vec3> side(path.size(), glm::vec3(1, 0, 0)), up;
    for (const glm::vec3& p : path) up.push_back(glm::normalize(p - axleR_));
    float half = d_.wheels.rearWidth / 2 + 0.03f;
    AddSweep(fender, "paint", path, side, up,
             Band({{-half, -0.05f}, {-half * 0.7f, 0.01f}, {0, 0.02f}, {half * 0.7f, 0.01f}, {half, -0.05f}}, 0.008f),
             [](size_t) { return glm::vec2(1.f); });
    glm::vec3 fpivot = path.front();
    parts.Part(std::move(fender), "RearFender", fpivot, 4.f, {{{0, 0, 0}, {-1, 0, 0}, 0, 45}});
    // Point 9 lies at 10 - 90 = -80°, nearly level with the axle at the back, and the lamp sits 2
    // cm outside the path. The index depends on the twelve steps above, so a new count would move
    // the lamp.
    glm::vec3 tailLamp = path[9] + glm::normalize(path[9] - axleR_) * 0.02f;
    lamp("Lamp_Brake", "Brake", "lamp_brake", tailLamp, {0.045f, 0.025f, 0.02f}, "RearFender");
    // The deep front fender rides on the fork; it hangs from its rear mount once loose.
    glm::vec3 fenderMount = axleF_ + glm::vec3(0, R_ + 0.05f, 0);
    // The pivot is on top of the tyre, 5 cm above its tread. Parenting to the fork makes the
    // fender follow the steering and the suspension, as the one built into the sports fork does.
    parts.Part(Mudguard(), "Fender_F", fenderMount, 3.f, {{{0, 0, 0}, {-1, 0, 0}, 0, 60}})->parent = "Fork";
    // A cruiser's front lamps hang on the bars and turn with them, while a sports bike's stay with
    // the fairing. The parent is given by name before that part is added further down, so the two
    // spellings must agree.
    lamp("Lamp_Head", "Main", "lamp_head", headlamp_ + glm::vec3(0, 0, 0.045f), {0.095f, 0.095f, 0.03f}, "Handlebar");
    for (float s : {-1.f, 1.f})
      lamp(s < 0 ? "Lamp_Indicator_FL" : "Lamp_Indicator_FR", s < 0 ? "TurnLeft" : "TurnRight", "lamp_indicator",
           headlamp_ + glm::vec3(s * 0.2f, -0.02f, -0.02f), {0.03f, 0.03f, 0.035f}, "Handlebar");
  }
  // Rear indicators on stalks under the tail.
  for (float s : {-1.f, 1.f}) {
    // On a cruiser the height follows the wheel radius because the rear fender does; on a sports
    // bike it follows the seat.
    glm::vec3 at(s * 0.15f, Sport() ? d_.seatHeight - 0.08f : R_ + 0.42f, Sport() ? tail_ + 0.06f : tail_ + 0.12f);
    lamp(s < 0 ? "Lamp_Indicator_RL" : "Lamp_Indicator_RR", s < 0 ? "TurnLeft" : "TurnRight", "lamp_indicator", at,
         {0.025f, 0.016f, 0.03f});
  }

  // Bars and fork share the top clamp as pivot, so both turn about the same point on the steering
  // axis.
  parts.Add(Handlebar(), "Handlebar", "handlebar", top_);
  parts.Add(Fork(), "Fork", "fork", top_);
  parts.Add(SwingArm(), "SwingArm", "swingArm", pivot_);
  // Both wheels keep the origin as pivot, because WheelMesh builds them round it; wheelCenters
  // below says where they belong.
  parts.Add(WheelMesh(true), "Wheel_F", "wheel", glm::vec3(0.f));
  parts.Add(WheelMesh(false), "Wheel_R", "wheel", glm::vec3(0.f));
  glm::vec3 seat(0, d_.seatHeight, hip_.z);
  parts.Add(Rider(), "Rider", "rider", seat);
  parts.Add(Collision(), "Collision", "collision", glm::vec3(0.f));
  model.wheelCenters = {{"F", axleF_}, {"R", axleR_}};
  model.wheelRadius = R_;
  // A single width is stored here, the front one; the "bike" data at the end carries both.
  model.wheelWidth = d_.wheels.frontWidth;
  // 8 cm ahead of the head's centre and 2 cm above it, which is still inside the helmet's 0.145 m
  // depth.
  model.firstPersonAnchor = head_ + glm::vec3(0, 0.02f, 0.08f);
  // Bike and rider together: the rider lifts the centre well above the engine.
  glm::vec3 com(0, Sport() ? 0.62f : 0.6f, zR_ + d_.weightFront * d_.wheelbase);
  // The share of weight on the front wheel sets the position between the axles: 0.5 lands on the
  // origin, and 0.55 with a 1.42 m wheelbase lies 0.071 m ahead of it.
  model.centerOfMass = com;

  const auto& c = d_.colors;
  // The keys are the material names passed to the mesh calls above; a name used there needs an
  // entry here.
  model.materials = {{"paint", c.paint},   {"frame", c.frame},   {"trim", c.trim},       {"chrome", c.chrome},
                     {"engine", c.engine}, {"seat", c.seat},     {"tyre", c.tyre},       {"rim", c.rim},
                     {"glass", c.glass},   {"lamp_head", c.lampHead}, {"lamp_brake", c.lampBrake},
                     {"lamp_indicator", c.lampIndicator}, {"rider", c.rider}, {"helmet", c.helmet},
                     {"visor", c.visor},   {"collision", glm::vec4(1, 0, 1, 1)}};
  // Called once the last part and the materials are in place, so add new parts above it.
  parts.Finish(glm::vec3(0.1f, R_, R_));

  auto vec = [](const glm::vec3& v) {
    // Rounds to a tenth of a millimetre, so 0.36891 is written as 0.3689 and the numbers stay
    // short.
    auto r = [](float x) { return std::round(x * 10000.f) / 10000.f; };
    return nlohmann::ordered_json::array({r(v.x), r(v.y), r(v.z)});
  };
  // The points are in bike space, like the meshes. The two shifted centres of mass start from
  // `com`, 0.2 m forward or back and slightly lower, and so follow a change of weightFront.
  model.extra["bike"] = {{"style", Sport() ? "sport" : "cruiser"},
                         {"steeringPivot", vec(top_)},
                         {"rake", d_.rake},
                         {"frontAxle", vec(axleF_)},
                         {"rearAxle", vec(axleR_)},
                         {"swingArmPivot", vec(pivot_)},
                         {"seat", vec(seat)},
                         // Where the weight goes with the rider over the bars, or sitting back.
                         {"comForward", vec(com + glm::vec3(0, -0.04f, 0.2f))},
                         {"comBack", vec(com + glm::vec3(0, -0.02f, -0.2f))},
                         {"exhaust", vec(exhaust_)},
                         {"frontWidth", d_.wheels.frontWidth},
                         {"rearWidth", d_.wheels.rearWidth}};
  return model;
}

}  // namespace

CarModel BikeGenerator::Generate(const BikeDescription& desc) { return Builder(desc).Build(); }

}  // namespace carmesh
