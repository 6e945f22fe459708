#pragma once
// The outer shell of a car body as a parametric surface, built from its description.
//
// The shell is swept along z: at each station the cross-section is a smooth closed curve (a periodic
// cubic B-spline of a mirrored control polygon) whose control points follow profile curves of z: the
// floor line, the beltline (bonnet, window sill, boot deck), the roof line over the cabin and the
// half-width in plan view. Control points, right half, from the bottom centre up:
//   0 bottom centre, 1 floor, 2 bottom corner, 3 flank, 4 shoulder, 5 window sill, 6 side window,
//   7 roof corner, 8 roof, 9 roof centre
// (over the bonnet and boot 5-9 make a crowned top instead of a greenhouse). The curve parameter t runs
// 0..9 over the right half and passes near control point k at t = k, so t names body features.
// The two ends are rounded faces: the end section shrinks towards a horizontal segment through its middle
// while moving out by the face depth, so the nose and the tail are closed, evenly meshed and dentable.
//
// Surface parameters: u along the car (0 rear tip .. 1 front tip, proportional to the path length
// `ell` measured along the top of the car), v around the section (0 bottom centre, 0.25 right flank,
// 0.5 roof centre, 0.75 left flank), proportional to arc length within each section.

#include <array>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "carmesh/CarDescription.h"
#include "carmesh/Profile.h"

namespace carmesh {

struct Section {
  static constexpr int kCtrl = 18;
  static constexpr double kTMax = 9;
  static constexpr int kSamples = 216;
  std::array<glm::dvec2, kCtrl> q{};         ///< q[0..9] right half, q[10..17] the mirror of q[8..1]
  std::array<double, kSamples + 1> s{};      ///< arc length at t = i · kTMax / kSamples
  double halfLength = 0;

  glm::dvec2 Point(double t) const;  ///< t in [0, 9]: right half (x >= 0)
  double SAt(double t) const;
  double TAt(double s) const;
  void Measure();
};

struct SurfacePoint {
  glm::dvec3 pos{0.0};
  double u = 0, v = 0;
  double ell = 0;   ///< path coordinate from the rear tip, m
  double s = 0;     ///< arc length from the bottom centre up this side of the section, m
  double t = 0;     ///< section parameter on this side
  int side = 1;     ///< +1 right (x >= 0), −1 left
  int zone = 0;     ///< −1 tail face, 0 swept body, +1 nose face
  double dTop = 1e9;  ///< side-view distance to the greenhouse outline (roof line), m
  std::array<double, 19> feature{};  ///< s at t = 0, 0.5, ... 9 of this station's section
  double F(double t) const;          ///< s at feature t
};

class BodyShape {
 public:
  explicit BodyShape(const CarDescription& desc);

  const CarDescription& desc() const { return d_; }

  // Key positions in car space (z forward).
  double zFront = 0, zRear = 0;          ///< nose and tail tips
  double zNoseFace = 0, zTailFace = 0;   ///< where the rounded end faces begin
  double zFrontAxle = 0, zRearAxle = 0, wheelY = 0;
  double zCowl = 0, zRoofFront = 0, zRoofRear = 0, zRearBase = 0;  ///< windscreen base, roof, rear window base
  double zB = 0, zC = 0;                 ///< B- and C-pillar (door rear edges)
  double zBed = 0, yBedFloor = 0;        ///< pickup bed front wall and floor
  double wellInnerX = 0;                 ///< inner wall of the wheel wells

  double Floor(double z) const { return floor_(z); }
  double Belt(double z) const { return belt_(z); }
  /// Roof line over the cabin; equals the beltline where there is no greenhouse.
  double Top(double z) const;
  double HalfWidth(double z) const { return halfWidth_(z); }

  Section SectionAt(double z) const;
  /// The section a row of the grid uses: the station's section, or the end section for the faces.
  Section SectionForU(double u) const;
  SurfacePoint At(double u, double v) const;
  SurfacePoint At(double u, double v, const Section& section) const;

  double ellTotal() const { return ellRear_ + ellSweep_ + ellFront_; }
  double EllOfZ(double z) const;  ///< path coordinate of a station of the swept body
  double ZAtEll(double ell) const { return ZOfEll(ell); }  ///< station of a path coordinate (swept body)
  /// Widest x of the section at z.
  double MaxX(double z) const;
  double ellNoseFace() const { return ellRear_ + ellSweep_; }
  double ellTailFace() const { return ellRear_; }

  /// Outermost x of the section at z at height y (lower body), for wheel-well liners.
  double FlankX(double z, double y) const;
  /// Height of the upper surface at z above |x| (bonnet, deck, bed rails).
  double UpperY(double z, double x) const;

 private:
  enum class Zone { Tail, Sweep, Nose };
  Zone ZoneOf(double ell) const;
  double ZOfEll(double ell) const;
  void CapAt(double capEll, bool nose, double& dz, double& scale) const;
  double DistanceToTopLine(double z, double y) const;

  CarDescription d_;
  double xScale_ = 1;
  Profile floor_, belt_, top_, halfWidth_, bulge_;
  std::vector<glm::dvec2> topLine_;  ///< (z, y) polyline of the greenhouse outline, side view

  // Path tables: the swept body (z ↔ ell) and the two faces (ell → depth, scale).
  std::vector<double> sweepZ_, sweepEll_;
  struct CapTable {
    double depth = 0.1, exponent = 3, radius = 0.2;
    std::vector<double> ell, dz, scale;
  };
  CapTable nose_, tail_;
  double ellRear_ = 0, ellSweep_ = 0, ellFront_ = 0;
  Section noseSection_, tailSection_;
  struct Face {
    double yc = 0, halfSeg = 0;
  } noseFace_, tailFace_;
};

}  // namespace carmesh
