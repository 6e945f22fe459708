/*
 * Turns a car description into a closed body surface that can be sampled by (u, v). The
 * constructor derives key stations along z, sets up curves for floor, belt, roof, width and bonnet
 * bulge, then fills lookup tables that the queries read. SectionAt builds the cross-section at one
 * z from those curves. At maps u to a length running over the tail cap, the swept body and the
 * nose cap, and v to an arc length around the section. The caps have no sections of their own and
 * shrink the one at the plane where the sweep ends.
 */
#include "carmesh/BodyShape.h"

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

namespace carmesh {

namespace {
constexpr double kPi = 3.14159265358979323846;
double Smoothstep(double e0, double e1, double x) {
  double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}
glm::dvec2 Lerp(const glm::dvec2& a, const glm::dvec2& b, double t) { return a + (b - a) * t; }
}  // namespace

// ---------------------------------------------------------------------------------------------------
// Section

glm::dvec2 Section::Point(double t) const {
  // Evaluates a uniform cubic B-spline, so control points attract the curve but generally do not
  // lie on it: at a whole t = k the result is (q[k-1] + 4 q[k] + q[k+1]) / 6.
  t = std::clamp(t, 0.0, kTMax);
  // At t = kTMax this stays on the last span with f = 1 instead of starting a span past the end.
  int i = std::min(static_cast<int>(t), static_cast<int>(kTMax) - 1);
  double f = t - i;
  // Indices wrap because the outline is closed; the first span needs the point before q[0].
  auto at = [&](int k) { return q[static_cast<size_t>((k % kCtrl + kCtrl) % kCtrl)]; };
  double f2 = f * f, f3 = f2 * f;
  double b0 = (1 - f) * (1 - f) * (1 - f) / 6, b1 = (3 * f3 - 6 * f2 + 4) / 6;
  double b2 = (-3 * f3 + 3 * f2 + 3 * f + 1) / 6, b3 = f3 / 6;
  glm::dvec2 p = at(i - 1) * b0 + at(i) * b1 + at(i + 1) * b2 + at(i + 2) * b3;
  p.x = std::max(p.x, 0.0);
  return p;
}

// Must run after q is set, because SAt and TAt read the table filled here. Chords between evenly
// spaced t values approximate the arc length of the half outline from bottom centre to top centre.
void Section::Measure() {
  s[0] = 0;
  glm::dvec2 prev = Point(0);
  for (int k = 1; k <= kSamples; ++k) {
    glm::dvec2 p = Point(k * kTMax / kSamples);
    s[static_cast<size_t>(k)] = s[static_cast<size_t>(k - 1)] + glm::length(p - prev);
    prev = p;
  }
  halfLength = s[kSamples];
}

double Section::SAt(double t) const {
  double x = std::clamp(t, 0.0, kTMax) / kTMax * kSamples;
  int i = std::min(static_cast<int>(x), kSamples - 1);
  double f = x - i;
  return s[static_cast<size_t>(i)] * (1 - f) + s[static_cast<size_t>(i + 1)] * f;
}

// Inverts SAt: finds the first sample beyond arc and interpolates from the one before it. At arc =
// halfLength there is no such sample, so the end parameter is returned.
double Section::TAt(double arc) const {
  arc = std::clamp(arc, 0.0, halfLength);
  size_t i = static_cast<size_t>(std::upper_bound(s.begin(), s.end(), arc) - s.begin());
  if (i == 0) return 0;
  if (i > static_cast<size_t>(kSamples)) return kTMax;
  double a = s[i - 1], b = s[i];
  double f = b > a ? (arc - a) / (b - a) : 0;
  return (static_cast<double>(i - 1) + f) * kTMax / kSamples;
}

// Looks up the arc length of parameter tf from values At stored every half step. For tf = 4.25, x
// is 8.5, giving the mean of feature[8] (t = 4) and feature[9] (t = 4.5). Capping i at 17 keeps i
// + 1 valid at tf = 9.
double SurfacePoint::F(double tf) const {
  double x = std::clamp(tf, 0.0, 9.0) * 2;
  int i = std::min(static_cast<int>(x), 17);
  double f = x - i;
  return feature[static_cast<size_t>(i)] * (1 - f) + feature[static_cast<size_t>(i + 1)] * f;
}

// ---------------------------------------------------------------------------------------------------
// BodyShape

BodyShape::BodyShape(const CarDescription& desc) : d_(desc) {
  const double L = d_.length, H = d_.height, half = d_.width / 2;
  // z = 0 is the middle of the car's length. With length 4.4 and bonnet length 1.2, zFront is 2.2
  // and zCowl is 1.0.
  zFront = L / 2;
  zRear = -L / 2;
  zNoseFace = zFront - d_.bonnet.noseLength;
  zTailFace = zRear + d_.boot.tailLength;
  zFrontAxle = zFront - d_.frontOverhang;
  zRearAxle = zFrontAxle - d_.wheelbase;
  wheelY = d_.wheels.radius;
  zCowl = zFront - d_.bonnet.length;
  const double yHood = d_.bonnet.height, yNose = d_.bonnet.noseHeight, yDeck = d_.boot.height;
  // Rake is measured from the vertical: a roof 0.4 above the bonnet with a 60 degree rake starts
  // about 0.69 behind the cowl.
  zRoofFront = zCowl - (H - yHood) * std::tan(d_.cabin.windscreenRake * kPi / 180);
  zRoofRear = zFront - d_.cabin.roofEnd;
  zRearBase = zRoofRear - (H - yDeck) * std::tan(d_.cabin.rearRake * kPi / 180);
  zB = zFront - d_.cabin.bPillar;
  zC = zFront - d_.cabin.cPillar;
  if (d_.boot.shape == BootShape::Bed) {
    zBed = zFront - d_.boot.bedStart;
    yBedFloor = d_.boot.bedFloor;
  }
  // Inner face of the wheel well, 0.06 inboard of the tyre: track 1.6 and width 0.2 give 0.8 - 0.1
  // - 0.06 = 0.64.
  wellInnerX = d_.wheels.track / 2 - d_.wheels.width / 2 - 0.06;

  const double gc = d_.groundClearance;
  const double fo = d_.frontOverhang, ro = zRearAxle - zRear;
  floor_.Key(zTailFace, gc + 0.12)
      .Key(zRear + 0.55 * ro, gc + 0.035)
      .Key(zRearAxle, gc)
      .Key(zFrontAxle, gc)
      .Key(zFront - 0.55 * fo, gc + 0.03)
      .Key(zNoseFace, gc + 0.09);

  belt_.Key(zNoseFace, yNose)
      .Key(zNoseFace - 0.35 * (zNoseFace - zCowl), yNose + 0.75 * (yHood - yNose))
      .Key(zCowl, yHood)
      .Key(zB, d_.cabin.beltHeight)
      .Key(zRearBase, yDeck)
      .Key(zTailFace, d_.boot.tailHeight);

  const double sag = d_.cabin.roofCurvature;
  // Reads belt_, so belt_ must have its keys by now. Starting at the belt's height closes the
  // cabin at its rear base.
  top_.Key(zRearBase, belt_(zRearBase))
      .Key(zRoofRear, H - sag)
      .Key(0.5 * (zRoofFront + zRoofRear), H)
      .Key(zRoofFront, H - sag)
      .Key(zCowl, yHood);

  halfWidth_.Key(zTailFace, d_.body.tailWidth * half)
      .Key(zTailFace + 0.25, 0.975 * half)
      .Key(zRearAxle, (1 + d_.body.haunch) * half)
      .Key(0.5 * (zFrontAxle + zRearAxle), (1 - d_.body.waist) * half)
      .Key(zFrontAxle, (1 + d_.body.frontFlare) * half)
      .Key(zNoseFace - 0.25, 0.975 * half)
      .Key(zNoseFace, d_.body.noseWidth * half);

  const double b = d_.bonnet.bulge;
  bulge_.Key(zNoseFace - 0.08, 0).Key(0.5 * (zNoseFace + zCowl), 0.75 * b).Key(zCowl + 0.22, b).Key(zCowl + 0.05, 0);

  // Scale x so that the widest section is exactly the described width.
  double maxX = 0;
  // SectionAt already multiplies by xScale_, so this measurement relies on it still being 1.
  // Everything below that calls SectionAt must come after the final scale is set, or its lengths
  // would belong to a different body.
  for (int i = 0; i <= 120; ++i) {
    Section s = SectionAt(zTailFace + (zNoseFace - zTailFace) * i / 120.0);
    for (int k = 0; k <= 90; ++k) maxX = std::max(maxX, s.Point(k * 0.1).x);
  }
  xScale_ = half / maxX;

  for (int i = 0; i <= 240; ++i) {
    double z = zRearBase + (zCowl - zRearBase) * i / 240.0;
    topLine_.emplace_back(z, Top(z));
  }

  // Path along the top of the swept body.
  const int n = 1600;
  // Tabulates z against length along the top centreline, so equal steps in u cover equal distances
  // on slopes such as the windscreen as well as on flat parts.
  sweepZ_.resize(n + 1);
  sweepEll_.resize(n + 1);
  auto topCentre = [&](double z) { return SectionAt(z).Point(9).y; };
  double prevY = topCentre(zTailFace);
  for (int i = 0; i <= n; ++i) {
    double z = zTailFace + (zNoseFace - zTailFace) * i / n;
    double y = topCentre(z);
    sweepZ_[static_cast<size_t>(i)] = z;
    sweepEll_[static_cast<size_t>(i)] =
        i == 0 ? 0 : sweepEll_[static_cast<size_t>(i - 1)] + std::hypot(z - sweepZ_[static_cast<size_t>(i - 1)], y - prevY);
    prevY = y;
  }
  ellSweep_ = sweepEll_.back();

  // Prepares one end cap from the section at its face plane. The cap closes onto a horizontal
  // segment at mid-height, with half-length xmax - he; a face no wider than it is tall closes onto
  // a point.
  auto makeFace = [&](double z, double depth, double exponent, Section& sec, Face& face, CapTable& cap) {
    sec = SectionAt(z);
    double ymin = 1e9, ymax = -1e9, xmax = 0;
    for (int k = 0; k <= 180; ++k) {
      glm::dvec2 p = sec.Point(k * 0.05);
      ymin = std::min(ymin, p.y);
      ymax = std::max(ymax, p.y);
      xmax = std::max(xmax, p.x);
    }
    double he = 0.5 * (ymax - ymin);
    face.yc = 0.5 * (ymax + ymin);
    face.halfSeg = std::max(0.0, xmax - he);
    cap.depth = depth;
    cap.exponent = exponent;
    cap.radius = he;
    const int m = 400;
    cap.ell.resize(m + 1);
    cap.dz.resize(m + 1);
    cap.scale.resize(m + 1);
    for (int i = 0; i <= m; ++i) {
      double a = 0.5 * kPi * i / m;
      // The profile is a superellipse, (dz / depth)^exponent + scale^exponent = 1. An exponent of
      // 2 gives an ellipse, and larger values give a blunter end.
      cap.dz[static_cast<size_t>(i)] = depth * std::pow(std::sin(a), 2 / exponent);
      // The cosine of the rounded quarter turn is not exactly zero, so the tip is set explicitly
      // to make the cap close completely.
      cap.scale[static_cast<size_t>(i)] = i == m ? 0.0 : std::pow(std::cos(a), 2 / exponent);
      cap.ell[static_cast<size_t>(i)] =
          i == 0 ? 0
                 : cap.ell[static_cast<size_t>(i - 1)] +
                       std::hypot(cap.dz[static_cast<size_t>(i)] - cap.dz[static_cast<size_t>(i - 1)],
                                  he * (cap.scale[static_cast<size_t>(i)] - cap.scale[static_cast<size_t>(i - 1)]));
    }
    return cap.ell.back();
  };
  ellFront_ = makeFace(zNoseFace, d_.bonnet.noseLength, d_.bonnet.noseRoundness, noseSection_, noseFace_, nose_);
  ellRear_ = makeFace(zTailFace, d_.boot.tailLength, d_.boot.tailRoundness, tailSection_, tailFace_, tail_);
}

// Outside the cabin the belt is the top. Inside, the maximum keeps the roof curve from dipping
// below the belt.
double BodyShape::Top(double z) const {
  double b = belt_(z);
  if (z <= zRearBase || z >= zCowl) return b;
  return std::max(b, top_(z));
}

// Places ten control points from bottom centre (0) to top centre (9), with 2 at the lower corner,
// 3 on the flank and 4 at the belt. Other methods use these numbers as values of t, so renumbering
// the points would break them.
Section BodyShape::SectionAt(double z) const {
  const double yb = floor_(z), ybl = belt_(z), w = halfWidth_(z);
  const double top = Top(z), hg = std::max(0.0, top - ybl);
  // Blends from the bonnet or boot lid to the cabin outline over the first 0.08 of cabin height,
  // avoiding a sudden change of shape. A height of 0.02 gives 0.25 before smoothing and about 0.16
  // after.
  const double g = Smoothstep(0.0, 0.08, hg);
  const double hL = ybl - yb;
  const double crown = 0.025 + bulge_(z);
  const double wb = w - d_.cabin.shoulder, wt = std::max(0.15, wb - d_.cabin.tumblehome);

  std::array<glm::dvec2, 10> p;
  p[0] = {0, yb};
  p[1] = {0.5 * w, yb};
  p[2] = {w, yb};
  p[3] = {w + d_.body.flankBulge, yb + 0.5 * hL};
  p[4] = {w, ybl};
  const std::array<glm::dvec2, 5> lid = {glm::dvec2{0.82 * w, ybl + 0.35 * crown}, glm::dvec2{0.62 * w, ybl + 0.7 * crown},
                                         glm::dvec2{0.42 * w, ybl + 0.9 * crown}, glm::dvec2{0.2 * w, ybl + crown},
                                         glm::dvec2{0, ybl + crown}};
  const std::array<glm::dvec2, 5> cabin = {glm::dvec2{wb, ybl}, glm::dvec2{wb - 0.45 * (wb - wt), ybl + 0.45 * hg},
                                           glm::dvec2{wt, top - 0.035}, glm::dvec2{0.5 * wt, top - 0.004},
                                           glm::dvec2{0, top}};
  for (int k = 0; k < 5; ++k) p[static_cast<size_t>(5 + k)] = Lerp(lid[static_cast<size_t>(k)], cabin[static_cast<size_t>(k)], g);

  Section s;
  for (int k = 0; k <= 9; ++k) s.q[static_cast<size_t>(k)] = {p[static_cast<size_t>(k)].x * xScale_, p[static_cast<size_t>(k)].y};
  // Mirrors points 8 to 1 into 10 to 17, leaving 0 and 9 on the centreline. This symmetry makes
  // the spline meet x = 0 at t = 0 and t = 9 and cross it smoothly.
  for (int k = 1; k <= 8; ++k) {
    glm::dvec2 m = s.q[static_cast<size_t>(9 - k)];
    s.q[static_cast<size_t>(9 + k)] = {-m.x, m.y};
  }
  s.Measure();
  return s;
}

BodyShape::Zone BodyShape::ZoneOf(double ell) const {
  if (ell < ellRear_) return Zone::Tail;
  if (ell > ellRear_ + ellSweep_) return Zone::Nose;
  return Zone::Sweep;
}

// Lengths inside a cap clamp to the nearer face plane. Otherwise z is interpolated between the two
// table entries around the length.
double BodyShape::ZOfEll(double ell) const {
  double e = std::clamp(ell - ellRear_, 0.0, ellSweep_);
  size_t i = static_cast<size_t>(std::upper_bound(sweepEll_.begin(), sweepEll_.end(), e) - sweepEll_.begin());
  if (i == 0) return sweepZ_.front();
  if (i >= sweepEll_.size()) return sweepZ_.back();
  double a = sweepEll_[i - 1], b = sweepEll_[i];
  double f = b > a ? (e - a) / (b - a) : 0;
  return sweepZ_[i - 1] + f * (sweepZ_[i] - sweepZ_[i - 1]);
}

// Inverse of ZOfEll; a z beyond a face plane returns the length at that joint, not a position on
// the cap.
double BodyShape::EllOfZ(double z) const {
  z = std::clamp(z, sweepZ_.front(), sweepZ_.back());
  size_t i = static_cast<size_t>(std::upper_bound(sweepZ_.begin(), sweepZ_.end(), z) - sweepZ_.begin());
  if (i == 0) return ellRear_;
  if (i >= sweepZ_.size()) return ellRear_ + ellSweep_;
  double f = (z - sweepZ_[i - 1]) / (sweepZ_[i] - sweepZ_[i - 1]);
  return ellRear_ + sweepEll_[i - 1] + f * (sweepEll_[i] - sweepEll_[i - 1]);
}

// capEll runs outward from the face plane, where dz is 0 and scale 1, to the tip, where dz is the
// full depth and scale 0.
void BodyShape::CapAt(double capEll, bool nose, double& dz, double& scale) const {
  const CapTable& c = nose ? nose_ : tail_;
  capEll = std::clamp(capEll, 0.0, c.ell.back());
  size_t i = static_cast<size_t>(std::upper_bound(c.ell.begin(), c.ell.end(), capEll) - c.ell.begin());
  if (i == 0) i = 1;
  if (i >= c.ell.size()) i = c.ell.size() - 1;
  double a = c.ell[i - 1], b = c.ell[i];
  double f = b > a ? (capEll - a) / (b - a) : 0;
  dz = c.dz[i - 1] + f * (c.dz[i] - c.dz[i - 1]);
  scale = c.scale[i - 1] + f * (c.scale[i] - c.scale[i - 1]);
}

Section BodyShape::SectionForU(double u) const {
  double ell = u * ellTotal();
  switch (ZoneOf(ell)) {
    case Zone::Tail: return tailSection_;
    case Zone::Nose: return noseSection_;
    case Zone::Sweep: break;
  }
  return SectionAt(ZOfEll(ell));
}

SurfacePoint BodyShape::At(double u, double v) const { return At(u, v, SectionForU(u)); }

// sec must be the section SectionForU gives for this u. Passing it in lets a caller compute many v
// values on one ring without rebuilding the section.
SurfacePoint BodyShape::At(double u, double v, const Section& sec) const {
  SurfacePoint p;
  p.u = u;
  p.v = v;
  p.ell = u * ellTotal();
  p.side = v <= 0.5 ? 1 : -1;
  // v climbs one side from bottom centre to the top at 0.5, then descends the other. Thus v = 0.25
  // and v = 0.75 share the same s and t with opposite signs of x.
  p.s = (v <= 0.5 ? 2 * v : 2 * (1 - v)) * sec.halfLength;
  p.t = sec.TAt(p.s);
  glm::dvec2 xy = sec.Point(p.t);
  xy.x *= p.side;
  switch (ZoneOf(p.ell)) {
    case Zone::Sweep:
      p.zone = 0;
      p.pos = {xy.x, xy.y, ZOfEll(p.ell)};
      break;
    case Zone::Nose:
    case Zone::Tail: {
      bool nose = ZoneOf(p.ell) == Zone::Nose;
      const Face& face = nose ? noseFace_ : tailFace_;
      double dz, scale;
      CapAt(nose ? p.ell - ellRear_ - ellSweep_ : ellRear_ - p.ell, nose, dz, scale);
      // Shrinks towards the nearest point of the face's segment, keeping the cap rounded at its
      // sides. With halfSeg 0.5, yc 0.6 and scale 0.5, the point (0.8, 0.7) has centre (0.5, 0.6)
      // and moves to (0.65, 0.65).
      glm::dvec2 c{std::clamp(xy.x, -face.halfSeg, face.halfSeg), face.yc};
      glm::dvec2 q = c + (xy - c) * scale;
      p.zone = nose ? 1 : -1;
      p.pos = {q.x, q.y, nose ? zNoseFace + dz : zTailFace - dz};
      break;
    }
  }
  // Taken from the unshrunk section, like s, so comparisons between the two hold on the caps too.
  for (size_t k = 0; k < p.feature.size(); ++k) p.feature[k] = sec.SAt(0.5 * static_cast<double>(k));
  p.dTop = DistanceToTopLine(p.pos.z, p.pos.y);
  return p;
}

// Works in side view, so x plays no part. Squared distances are compared and the root is taken
// once at the end.
double BodyShape::DistanceToTopLine(double z, double y) const {
  double best = 1e18;
  glm::dvec2 q{z, y};
  for (size_t i = 0; i + 1 < topLine_.size(); ++i) {
    glm::dvec2 a = topLine_[i], e = topLine_[i + 1] - a;
    double t = std::clamp(glm::dot(q - a, e) / glm::dot(e, e), 0.0, 1.0);
    glm::dvec2 d = q - (a + e * t);
    best = std::min(best, glm::dot(d, d));
  }
  return std::sqrt(best);
}

double BodyShape::MaxX(double z) const {
  Section s = SectionAt(z);
  double m = 0;
  for (int k = 0; k <= 90; ++k) m = std::max(m, s.Point(k * 0.1).x);
  return m;
}

// Walks the outline from t = 0 to 5 and keeps the outermost crossing of height y, since the
// underside can cross the same height further in.
double BodyShape::FlankX(double z, double y) const {
  Section s = SectionAt(z);
  double best = -1;
  glm::dvec2 prev = s.Point(0);
  for (int k = 1; k <= 100; ++k) {
    glm::dvec2 p = s.Point(k * 0.05);
    // Equal heights are skipped because the interpolation below would divide by zero.
    if ((prev.y - y) * (p.y - y) <= 0 && p.y != prev.y) {
      double f = (y - prev.y) / (p.y - prev.y);
      best = std::max(best, prev.x + f * (p.x - prev.x));
    }
    prev = p;
  }
  // No crossing was found: heights near or below the floor use the lower corner, others the flank
  // point.
  if (best < 0) best = y < s.Point(0).y + 0.05 ? s.Point(2).x : s.Point(3).x;
  return best;
}

// Walks up from the belt (t = 4) to the top centre and returns the first crossing of |x|. An x
// with no crossing gets the top centre height.
double BodyShape::UpperY(double z, double x) const {
  Section s = SectionAt(z);
  x = std::abs(x);
  glm::dvec2 prev = s.Point(4);
  for (int k = 1; k <= 100; ++k) {
    glm::dvec2 p = s.Point(4 + k * 0.05);
    if ((prev.x - x) * (p.x - x) <= 0 && p.x != prev.x) {
      double f = (x - prev.x) / (p.x - prev.x);
      return prev.y + f * (p.y - prev.y);
    }
    prev = p;
  }
  return s.Point(9).y;
}

}  // namespace carmesh
