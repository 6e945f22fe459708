#include "carmesh/CarGenerator.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <stdexcept>
#include <unordered_map>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "carmesh/BodyShape.h"
#include "carmesh/DescriptionError.h"
#include "carmesh/Shapes.h"
#include "carmesh/SurfaceMesher.h"

namespace carmesh {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kGap = 0.008;   // shut line between a panel and the body, m
constexpr double kSeal = 0.014;  // window seal band, m
constexpr float kPanel = 0.03f;  // panel thickness (doors, lids), m
constexpr double kLampBorder = 0.012;  // black housing showing round each lamp, m
constexpr double kFar = 1e3;

using SurfaceFn = std::function<double(const SurfacePoint&)>;

// Rounded intersection of two signed distances: the corner where both constraints meet gets radius r.
double RoundMax(double a, double b, double r) {
  double qx = a + r, qy = b + r;
  return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - r;
}
double RoundBox(double dx, double dy, double hw, double hh, double r) {
  return RoundMax(std::abs(dx) - hw, std::abs(dy) - hh, std::min({r, hw, hh}));
}

glm::mat3 RotX(float deg) { return glm::mat3(glm::rotate(glm::mat4(1.f), glm::radians(deg), glm::vec3(1, 0, 0))); }
glm::mat3 RotZ(float rad) { return glm::mat3(glm::rotate(glm::mat4(1.f), rad, glm::vec3(0, 0, 1))); }

struct PanelDef {
  std::string mesh;
  int fn;
  bool sillDecor;
};
struct GlassDef {
  std::string mesh;
  int fn;
  std::string parent;
};
struct LampDef {
  std::string mesh;
  int fn;
  std::string material;
  std::string lightType;
};

struct RegionKey {
  std::string mesh;  // "" = cut away
  std::string material;
  int lamp = -1;
};

// The body's cut plan: functions on the surface and the rules that turn their values into regions.
struct BodyPlan {
  std::vector<ClipFunction> fns;
  std::vector<int> arches;
  int bed = -1, grille = -1, cowl = -1, sill = -1, bedGap = -1, stripes = -1;
  std::vector<GlassDef> glass;
  std::vector<LampDef> lamps;
  std::vector<PanelDef> panels;
  std::string surround = "trim", grilleMaterial = "trim";

  int Add(SurfaceFn f, std::vector<double> levels) {
    fns.push_back({std::move(f), std::move(levels)});
    return static_cast<int>(fns.size()) - 1;
  }

  RegionKey Classify(const std::vector<double>& v) const {
    auto at = [&](int i) { return v[static_cast<size_t>(i)]; };
    for (int a : arches)
      if (at(a) < 0) return {};
    if (bed >= 0 && at(bed) < 0) return {};
    for (const GlassDef& g : glass) {
      if (at(g.fn) < -kSeal) return {g.mesh, "glass"};
      if (at(g.fn) < 0) {
        for (const PanelDef& p : panels)
          if (at(p.fn) < -kGap / 2) return {p.mesh, surround};
        return {"Body", surround};
      }
    }
    for (size_t i = 0; i < lamps.size(); ++i)
      if (at(lamps[i].fn) < 0) return {"Body", "trim", static_cast<int>(i)};
    for (const LampDef& l : lamps)
      if (at(l.fn) < kLampBorder) return {"Body", "trim"};
    if (grille >= 0 && at(grille) < 0) return {"Body", grilleMaterial};
    const bool inSill = sill >= 0 && at(sill) < 0;
    const bool inStripe = stripes >= 0 && at(stripes) < 0;
    for (const PanelDef& p : panels) {
      if (at(p.fn) < -kGap / 2) return {p.mesh, (p.sillDecor && inSill) || inStripe ? "trim" : "paint"};
      if (at(p.fn) < kGap / 2) return {"Body", "trim"};
    }
    if (cowl >= 0 && at(cowl) < 0) return {"Body", "trim"};
    if (bedGap >= 0 && at(bedGap) < 0) return {"Body", "trim"};
    if (inSill || inStripe) return {"Body", "trim"};
    return {"Body", "paint"};
  }
};

class Builder {
 public:
  Builder(const CarDescription& d, const GeneratorOptions& o) : d_(d), opt_(o), shape_(d) {}
  CarModel Build();

 private:
  void PlanBody();
  std::map<std::string, MeshData> CutShell(double spacing);
  void AddWheelWells(MeshData& body) const;
  void AddBedTub(MeshData& body) const;
  MeshData Bumper(bool front, glm::vec3& pivot) const;
  MeshData Wheel() const;
  MeshData SteeringWheel() const;
  MeshData Interior() const;
  MeshData Lining() const;
  MeshData Collision(const MeshData& body) const;
  glm::vec3 NearestVertex(const MeshData& m, const glm::vec3& target) const;
  std::vector<glm::vec3> CheckPoints(const MeshData& skin, const glm::vec3& pivot) const;

  // Surface functions (signed, metres-ish, negative inside).
  SurfaceFn Arch(double za) const;
  SurfaceFn Door(int side, double zRear, double zFront, double archZ) const;
  SurfaceFn SideWindow(int side, double zLo, double zHi) const;
  SurfaceFn LampBoxFn(double cx, double cy, double hw, double hh, bool front) const;

  const CarDescription& d_;
  GeneratorOptions opt_;
  BodyShape shape_;
  BodyPlan plan_;
  int windscreenFn_ = -1, rearGlassFn_ = -1, trunkFn_ = -1;
  std::vector<int> doorFns_;
  double ellCowl_ = 0, ellRoofFront_ = 0, ellRoofRear_ = 0, ellRearBase_ = 0;
  // Cabin layout.
  glm::vec3 eye_{0.f}, steer_{0.f};
  float hipZ_ = 0, floorIn_ = 0, seatX_ = 0, seatScale_ = 1;
};

// ---------------------------------------------------------------------------------------------------
// Surface functions

SurfaceFn Builder::Arch(double za) const {
  const double y0 = shape_.wheelY, r = d_.wheels.archRadius, xin = shape_.wellInnerX;
  return [=](const SurfacePoint& p) {
    return std::max(std::hypot(p.pos.z - za, p.pos.y - y0) - r, xin - std::abs(p.pos.x));
  };
}

SurfaceFn Builder::Door(int side, double zRear, double zFront, double archZ) const {
  const double y0 = shape_.wheelY, r = d_.wheels.archRadius;
  return [=](const SurfacePoint& p) {
    double along = std::max(zRear - p.pos.z, p.pos.z - zFront);
    double up = std::max(p.F(2.45) - p.s, p.s - p.F(4.8));
    double d = RoundMax(along, up, 0.04);
    d = std::max(d, 0.035 - (std::hypot(p.pos.z - archZ, p.pos.y - y0) - r));
    return std::max(d, -side * p.pos.x);
  };
}

SurfaceFn Builder::SideWindow(int side, double zLo, double zHi) const {
  const double zFront = shape_.zCowl, zBack = shape_.zRearBase;
  return [=](const SurfacePoint& p) {
    double up = std::max(p.F(5.2) - p.s, p.s - p.F(6.75));
    double frame = std::max({0.055 - p.dTop, zLo - p.pos.z, p.pos.z - zHi, p.pos.z - zFront, zBack - p.pos.z});
    double d = RoundMax(up, frame, 0.05);
    if (p.zone != 0) d = std::max(d, 0.1);
    return std::max(d, -side * p.pos.x);
  };
}

SurfaceFn Builder::LampBoxFn(double cx, double cy, double hw, double hh, bool front) const {
  const double wrap = 0.15;
  const double ellFace = front ? shape_.ellNoseFace() : shape_.ellTailFace();
  return [=](const SurfacePoint& p) {
    double d = RoundBox(p.pos.x - cx, p.pos.y - cy, hw, hh, 0.03);
    return std::max(d, front ? (ellFace - wrap) - p.ell : p.ell - (ellFace + wrap));
  };
}

// ---------------------------------------------------------------------------------------------------
// The body's cut plan

void Builder::PlanBody() {
  BodyPlan& P = plan_;
  const BodyShape& S = shape_;
  P.surround = d_.body.windowSurround;
  P.grilleMaterial = d_.body.grille;
  ellCowl_ = S.EllOfZ(S.zCowl);
  ellRoofFront_ = S.EllOfZ(S.zRoofFront);
  ellRoofRear_ = S.EllOfZ(S.zRoofRear);
  ellRearBase_ = S.EllOfZ(S.zRearBase);
  const double W2 = d_.width / 2, H = d_.height;
  const double pw = d_.cabin.pillarWidth, cw = pw * 1.6;

  P.arches.push_back(P.Add(Arch(S.zFrontAxle), {0}));
  P.arches.push_back(P.Add(Arch(S.zRearAxle), {0}));

  if (d_.boot.shape == BootShape::Bed) {
    const double wInner = W2 - 0.12, ellBed = S.EllOfZ(S.zBed), ellTail = S.ellTailFace(), yf = S.yBedFloor;
    P.bed = P.Add(
        [=](const SurfacePoint& p) {
          return std::max({std::abs(p.pos.x) - wInner, ellTail - p.ell, p.ell - ellBed, yf + 0.1 - p.pos.y});
        },
        {0});
  }

  // Glass. The windscreen and rear window lie on the top of the greenhouse, inside the roof corners.
  const double ec = ellCowl_, erf = ellRoofFront_, err = ellRoofRear_, erb = ellRearBase_;
  windscreenFn_ = P.Add(
      [=](const SurfacePoint& p) {
        return RoundMax(p.F(7.3) - p.s, std::max(erf + 0.04 - p.ell, p.ell - (ec - 0.05)), 0.07);
      },
      {0, -kSeal});
  P.glass.push_back({"Glass_Windscreen", windscreenFn_, ""});
  const bool hatch = d_.boot.shape == BootShape::Hatch;
  rearGlassFn_ = P.Add(
      [=](const SurfacePoint& p) {
        return RoundMax(p.F(7.3) - p.s, std::max(erb + 0.05 - p.ell, p.ell - (err - 0.04)), 0.07);
      },
      {0, -kSeal});
  P.glass.push_back({"Glass_Rear", rearGlassFn_, hatch ? "Trunk" : ""});

  // Doors and their windows. Front door from just behind the front arch to the B-pillar.
  const double zDoorFront = std::min(S.zCowl + 0.05, S.zFrontAxle - d_.wheels.archRadius - 0.06);
  struct DoorSpec {
    std::string name;
    int side;
    double zRear, zFront, arch;
    double winLo, winHi;
  };
  std::vector<DoorSpec> doors;
  for (int side : {-1, 1}) {
    const std::string lr = side < 0 ? "L" : "R";
    if (d_.doors == 4) {
      doors.push_back({"Door_F" + lr, side, S.zB, zDoorFront, S.zFrontAxle, S.zB + pw / 2, kFar});
      doors.push_back({"Door_R" + lr, side, S.zC, S.zB, S.zRearAxle, S.zC + cw / 2, S.zB - pw / 2});
    } else {
      doors.push_back({"Door_F" + lr, side, S.zB, zDoorFront, S.zFrontAxle, S.zB + pw / 2, kFar});
    }
  }
  for (const DoorSpec& ds : doors) {
    int fn = P.Add(Door(ds.side, ds.zRear, ds.zFront, ds.arch), {-kGap / 2, kGap / 2});
    P.panels.push_back({ds.name, fn, true});
    doorFns_.push_back(fn);
    int g = P.Add(SideWindow(ds.side, ds.winLo, ds.winHi), {0, -kSeal});
    P.glass.push_back({"Glass_" + ds.name, g, ds.name});
  }
  // Fixed rear side windows behind the last door, where the greenhouse is tall enough for one.
  const double zQuarter = (d_.doors == 4 ? S.zC - cw / 2 : S.zB - pw / 2);
  if (S.Top(zQuarter - 0.12) - S.Belt(zQuarter - 0.12) > 0.22 && zQuarter - 0.12 > S.zRearBase) {
    for (int side : {-1, 1}) {
      int g = P.Add(SideWindow(side, -kFar, zQuarter), {0, -kSeal});
      P.glass.push_back({std::string("Glass_Side_") + (side < 0 ? "L" : "R"), g, ""});
    }
  }

  // Lamps: boxes seen from the front or the rear, wrapping a little round the corners.
  const LampBox& hl = d_.lamps.head;
  const LampBox& tl = d_.lamps.tail;
  const double noseW = S.MaxX(S.zNoseFace), tailW = S.MaxX(S.zTailFace);
  for (int side : {-1, 1}) {
    const std::string lr = side < 0 ? "L" : "R";
    const std::string f = side < 0 ? "FL" : "FR", r = side < 0 ? "RL" : "RR";
    // Head lamp cluster: indicator at its outer end, head lamp inboard.
    double outer = noseW - hl.inset, inner = outer - hl.width;
    double indW = std::min(0.08, hl.width * 0.3);
    double cx = side * (outer - indW / 2);
    P.lamps.push_back({"Lamp_Indicator_" + f, P.Add(LampBoxFn(cx, hl.centerHeight, indW / 2, hl.height / 2, true), {0, kLampBorder}),
                       "lamp_indicator", side < 0 ? "TurnLeft" : "TurnRight"});
    cx = side * (inner + (hl.width - indW - 0.01) / 2);
    P.lamps.push_back({"Lamp_Head_" + lr,
                       P.Add(LampBoxFn(cx, hl.centerHeight, (hl.width - indW - 0.01) / 2, hl.height / 2, true), {0, kLampBorder}),
                       "lamp_head", "Main"});
    // Tail cluster: tall clusters stack indicator / brake / reverse; wide ones put indicator and
    // reverse lamp on top of each other at the inner end.
    double tOuter = tailW - tl.inset, tInner = tOuter - tl.width;
    if (tl.height > 1.2 * tl.width) {
      double part = tl.height * 0.22;
      double top = tl.centerHeight + tl.height / 2, bottom = tl.centerHeight - tl.height / 2;
      double xc = side * (tOuter + tInner) / 2, hw = tl.width / 2;
      P.lamps.push_back({"Lamp_Indicator_" + r, P.Add(LampBoxFn(xc, top - part / 2, hw, part / 2 - 0.004, false), {0, kLampBorder}),
                         "lamp_indicator", side < 0 ? "TurnLeft" : "TurnRight"});
      P.lamps.push_back({"Lamp_Reverse_" + lr, P.Add(LampBoxFn(xc, bottom + part / 2, hw, part / 2 - 0.004, false), {0, kLampBorder}),
                         "lamp_reverse", "Reverse"});
      P.lamps.push_back({"Lamp_Brake_" + lr,
                         P.Add(LampBoxFn(xc, tl.centerHeight, hw, tl.height / 2 - part - 0.004, false), {0, kLampBorder}), "lamp_brake",
                         "Brake"});
    } else {
      double innerW = std::min(0.12, tl.width * 0.32);
      double xi = side * (tInner + innerW / 2), hh = tl.height / 2;
      P.lamps.push_back({"Lamp_Indicator_" + r,
                         P.Add(LampBoxFn(xi, tl.centerHeight + hh / 2, innerW / 2, hh / 2 - 0.004, false), {0, kLampBorder}),
                         "lamp_indicator", side < 0 ? "TurnLeft" : "TurnRight"});
      P.lamps.push_back({"Lamp_Reverse_" + lr,
                         P.Add(LampBoxFn(xi, tl.centerHeight - hh / 2, innerW / 2, hh / 2 - 0.004, false), {0, kLampBorder}),
                         "lamp_reverse", "Reverse"});
      double bw = tl.width - innerW - 0.008;
      P.lamps.push_back({"Lamp_Brake_" + lr,
                         P.Add(LampBoxFn(side * (tOuter - bw / 2), tl.centerHeight, bw / 2, hh, false), {0, kLampBorder}), "lamp_brake",
                         "Brake"});
    }
  }
  // Grille between the head lamps, above the bumper.
  {
    double hw = noseW - hl.inset - hl.width - 0.04;
    double top = hl.centerHeight + hl.height * 0.3;
    double bottom = d_.bumpers.centerHeight + d_.bumpers.height / 2 + 0.03;
    if (hw > 0.1 && top - bottom > 0.06)
      P.grille = P.Add(LampBoxFn(0, 0.5 * (top + bottom), hw, 0.5 * (top - bottom), true), {0});
  }

  // Bonnet: the top between the shoulders, from the cowl to a little over the nose.
  const double ellNose = S.ellNoseFace(), ellTail = S.ellTailFace();
  int hood = P.Add(
      [=](const SurfacePoint& p) {
        return RoundMax(p.F(4.6) - p.s, std::max(ec + 0.07 - p.ell, p.ell - (ellNose + 0.02)), 0.05);
      },
      {-kGap / 2, kGap / 2});
  P.panels.push_back({"Hood", hood, false});

  // Boot lid, hatch or tailgate.
  switch (d_.boot.shape) {
    case BootShape::Notch:
    case BootShape::Fastback:
      trunkFn_ = P.Add(
          [=](const SurfacePoint& p) {
            return RoundMax(p.F(4.6) - p.s, std::max(ellTail - 0.03 - p.ell, p.ell - (erb - 0.06)), 0.05);
          },
          {-kGap / 2, kGap / 2});
      break;
    case BootShape::Hatch: {
      const double yb = d_.bumpers.centerHeight + d_.bumpers.height / 2 + 0.05;  // above the bumper
      const double xLow = tailW - tl.inset - tl.width - 0.03;
      const double xHigh = std::max(0.3, shape_.MaxX(S.zRoofRear) - d_.cabin.shoulder - d_.cabin.tumblehome - 0.05);
      const double yBelt = S.Belt(S.zTailFace);
      trunkFn_ = P.Add(
          [=](const SurfacePoint& p) {
            double k = std::clamp((p.pos.y - yBelt) / (H - yBelt), 0.0, 1.0);
            double xh = xLow + (xHigh - xLow) * k * k * (3 - 2 * k);
            return RoundMax(std::abs(p.pos.x) - xh, std::max(yb - p.pos.y, p.ell - (err + 0.03)), 0.06);
          },
          {-kGap / 2, kGap / 2});
      break;
    }
    case BootShape::Bed: {
      const double hw = tailW - 0.06, yb = S.yBedFloor - 0.08;
      trunkFn_ = P.Add(
          [=](const SurfacePoint& p) {
            return RoundMax(std::abs(p.pos.x) - hw, std::max(yb - p.pos.y, p.ell - ellTail), 0.04);
          },
          {-kGap / 2, kGap / 2});
      break;
    }
  }
  P.panels.push_back({"Trunk", trunkFn_, false});

  // Cowl strip between the bonnet and the windscreen (wiper well).
  P.cowl = P.Add(
      [=](const SurfacePoint& p) {
        return std::max(p.F(4.6) - p.s, std::max(ec - 0.05 - p.ell, p.ell - (ec + 0.07)));
      },
      {0});
  // The pickup's load bed reads as a separate box: a dark gap between cab and bed down the sides.
  if (d_.boot.shape == BootShape::Bed) {
    const double zGap = S.zBed + 0.025;
    P.bedGap = P.Add([=](const SurfacePoint& p) { return std::max(std::abs(p.pos.z - zGap) - 0.012, p.F(2.3) - p.s); }, {0});
  }
  // Twin stripes over bonnet, roof and boot.
  if (d_.body.stripes)
    P.stripes = P.Add(
        [=](const SurfacePoint& p) {
          return std::max({std::abs(std::abs(p.pos.x) - 0.16) - 0.075, p.F(5.6) - p.s, p.zone != 0 ? 1.0 : -1.0});
        },
        {0});
  if (d_.body.sillTrim)
    P.sill = P.Add(
        [=](const SurfacePoint& p) {
          return std::max({p.F(2.2) - p.s, p.s - p.F(2.7), ellTail - p.ell, p.ell - ellNose});
        },
        {0});
}

// ---------------------------------------------------------------------------------------------------
// Cutting the shell

std::map<std::string, MeshData> Builder::CutShell(double spacing) {
  SurfaceMesher mesher(shape_, plan_.fns);
  mesher.Build(spacing);
  std::map<std::string, MeshData> meshes;
  // Vertex ids per (mesh, material): a vertex belongs to one primitive only.
  std::map<std::pair<std::string, std::string>, std::unordered_map<uint32_t, uint32_t>> maps;
  auto vertex = [&](const std::string& mesh, const std::string& mat, uint32_t id) {
    auto& m = maps[{mesh, mat}];
    auto it = m.find(id);
    if (it != m.end()) return it->second;
    uint32_t v = meshes[mesh].AddVertex(glm::vec3(mesher.vertices()[id].p.pos));
    m.emplace(id, v);
    return v;
  };
  std::vector<double> values;
  for (const SurfaceMesher::Triangle& t : mesher.triangles()) {
    mesher.CentroidValues(t, values);
    RegionKey key = plan_.Classify(values);
    if (key.mesh.empty()) continue;
    auto add = [&](const std::string& mesh, const std::string& mat) {
      meshes[mesh].AddTriangle(mat, vertex(mesh, mat, t.a), vertex(mesh, mat, t.b), vertex(mesh, mat, t.c));
    };
    add(key.mesh, key.material);
    if (key.lamp >= 0) {
      const LampDef& l = plan_.lamps[static_cast<size_t>(key.lamp)];
      add(l.mesh, l.material);
    }
  }
  for (auto& [name, m] : meshes) {
    m.name = name;
    m.RemoveDegenerate();
    m.ComputeNormals();
  }
  return meshes;
}

// ---------------------------------------------------------------------------------------------------
// Extra body geometry: wheel wells and the pickup's bed

void Builder::AddWheelWells(MeshData& body) const {
  const double r = d_.wheels.archRadius, y0 = shape_.wheelY, xin = shape_.wellInnerX;
  for (double za : {shape_.zFrontAxle, shape_.zRearAxle})
    for (int side : {-1, 1}) {
      MeshData liner, wall;
      const double floorY = shape_.Floor(za);
      const double th0 = std::asin(std::clamp((floorY - y0) / r, -1.0, 1.0));
      const int n = 40;
      std::vector<uint32_t> in, out, wallArc;
      for (int k = 0; k <= n; ++k) {
        double th = th0 + (kPi - 2 * th0) * k / n;
        double z = za + r * std::cos(th), y = y0 + r * std::sin(th);
        double xo = std::max(xin + 0.01, shape_.FlankX(z, y) - 0.002);
        in.push_back(liner.AddVertex(glm::vec3(side * xin, y, z)));
        out.push_back(liner.AddVertex(glm::vec3(side * xo, y, z)));
        wallArc.push_back(wall.AddVertex(glm::vec3(side * xin, y, z), glm::vec3(side, 0, 0)));
      }
      for (int k = 0; k < n; ++k) {
        glm::vec3 c = (liner.positions[in[static_cast<size_t>(k)]] + liner.positions[in[static_cast<size_t>(k + 1)]]) * 0.5f;
        glm::vec3 toAxis = glm::vec3(c.x, static_cast<float>(y0), static_cast<float>(za)) - c;
        uint32_t a = in[static_cast<size_t>(k)], b = in[static_cast<size_t>(k + 1)], cc = out[static_cast<size_t>(k + 1)],
                 dd = out[static_cast<size_t>(k)];
        glm::vec3 f = glm::cross(liner.positions[b] - liner.positions[a], liner.positions[cc] - liner.positions[a]);
        if (glm::dot(f, toAxis) >= 0) {
          liner.AddTriangle("trim", a, b, cc);
          liner.AddTriangle("trim", a, cc, dd);
        } else {
          liner.AddTriangle("trim", a, cc, b);
          liner.AddTriangle("trim", a, dd, cc);
        }
      }
      liner.ComputeNormals();
      uint32_t centre = wall.AddVertex(glm::vec3(side * xin, floorY, za), glm::vec3(side, 0, 0));
      for (int k = 0; k < n; ++k) {
        uint32_t a = wallArc[static_cast<size_t>(k)], b = wallArc[static_cast<size_t>(k + 1)];
        glm::vec3 f = glm::cross(wall.positions[a] - wall.positions[centre], wall.positions[b] - wall.positions[centre]);
        if (f.x * side >= 0)
          wall.AddTriangle("trim", centre, a, b);
        else
          wall.AddTriangle("trim", centre, b, a);
      }
      body.Append(liner);
      body.Append(wall);
    }
}

void Builder::AddBedTub(MeshData& body) const {
  const double wInner = d_.width / 2 - 0.12, yf = shape_.yBedFloor;
  const double z0 = shape_.zBed, z1 = shape_.zTailFace - 0.01;
  // A grid patch p(i, j) facing `facing`.
  auto patch = [&](const std::string& mat, int ni, int nj, const std::function<glm::vec3(double, double)>& p,
                   const glm::vec3& facing) {
    MeshData m;
    for (int i = 0; i <= ni; ++i)
      for (int j = 0; j <= nj; ++j) m.AddVertex(p(static_cast<double>(i) / ni, static_cast<double>(j) / nj), facing);
    auto id = [&](int i, int j) { return static_cast<uint32_t>(i * (nj + 1) + j); };
    for (int i = 0; i < ni; ++i)
      for (int j = 0; j < nj; ++j) {
        uint32_t a = id(i, j), b = id(i + 1, j), c = id(i + 1, j + 1), dd = id(i, j + 1);
        glm::vec3 f = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
        if (glm::dot(f, facing) >= 0) {
          m.AddTriangle(mat, a, b, c);
          m.AddTriangle(mat, a, c, dd);
        } else {
          m.AddTriangle(mat, a, c, b);
          m.AddTriangle(mat, a, dd, c);
        }
      }
    m.ComputeNormals();
    body.Append(m);
  };
  const int nz = std::max(4, static_cast<int>((z0 - z1) / 0.06)), nx = std::max(4, static_cast<int>(2 * wInner / 0.06));
  patch("trim", nz, nx,
        [&](double a, double b) { return glm::vec3(-wInner + 2 * wInner * b, yf, z0 + (z1 - z0) * a); }, {0, 1, 0});
  for (int side : {-1, 1})
    patch("paint", nz, 6,
          [&](double a, double b) {
            double z = z0 + (z1 - z0) * a;
            double top = shape_.UpperY(z, wInner) + 0.01;
            return glm::vec3(side * wInner, yf + (top - yf) * b, z);
          },
          {-static_cast<float>(side), 0, 0});
  patch("paint", nx, 6,
        [&](double a, double b) {
          double x = -wInner + 2 * wInner * a;
          double top = shape_.UpperY(z0, x) + 0.01;
          return glm::vec3(x, yf + (top - yf) * b, z0);
        },
        {0, 0, -1});
}

// ---------------------------------------------------------------------------------------------------
// Bumpers: a rounded bar swept along the body's outline at bumper height, tapering into the sides.

MeshData Builder::Bumper(bool front, glm::vec3& pivot) const {
  const double y = d_.bumpers.centerHeight;
  const double zLimit = front ? shape_.zFrontAxle + d_.wheels.archRadius + 0.07 : shape_.zRearAxle - d_.wheels.archRadius - 0.07;
  // Right-hand points of the horizontal slice, from the wheel arch toward the tip.
  std::vector<glm::dvec3> right;
  const double step = 0.01;
  double ell = shape_.EllOfZ(zLimit);
  while (ell >= 0 && ell <= shape_.ellTotal()) {
    double u = ell / shape_.ellTotal();
    Section sec = shape_.SectionForU(u);
    double lo = 0, hi = 0.5;
    double ylo = shape_.At(u, lo, sec).pos.y, yhi = shape_.At(u, hi, sec).pos.y;
    if (!(ylo <= y && yhi >= y)) break;
    for (int it = 0; it < 30; ++it) {
      double m = 0.5 * (lo + hi);
      (shape_.At(u, m, sec).pos.y < y ? lo : hi) = m;
    }
    right.push_back(shape_.At(u, 0.5 * (lo + hi), sec).pos);
    ell += front ? step : -step;
  }
  std::vector<glm::dvec3> raw = right;
  if (!right.empty()) {
    glm::dvec3 last = right.back();
    int n = std::max(1, static_cast<int>(2 * last.x / 0.015));
    for (int k = 1; k < n; ++k) raw.push_back({last.x * (1 - 2.0 * k / n), last.y, last.z});
    for (auto it = right.rbegin(); it != right.rend(); ++it) raw.push_back({-it->x, it->y, it->z});
  }
  // Resample evenly.
  std::vector<double> len(raw.size(), 0);
  for (size_t i = 1; i < raw.size(); ++i) len[i] = len[i - 1] + glm::length(raw[i] - raw[i - 1]);
  std::vector<glm::vec3> path;
  // An even number of equal steps keeps the path symmetric, with its middle point on the centre line.
  const double total = len.back();
  const int steps = 2 * std::max(2, static_cast<int>(std::round(total / 0.03)));
  for (int k = 0; k <= steps; ++k) {
    double s = total * k / steps;
    size_t i = static_cast<size_t>(std::upper_bound(len.begin(), len.end(), s) - len.begin());
    i = std::clamp<size_t>(i, 1, raw.size() - 1);
    double f = (s - len[i - 1]) / std::max(1e-9, len[i] - len[i - 1]);
    path.emplace_back(raw[i - 1] + (raw[i] - raw[i - 1]) * f);
  }
  // Smooth the corner where the slice leaves the rounded face.
  for (int pass = 0; pass < 4; ++pass) {
    auto copy = path;
    for (size_t i = 1; i + 1 < path.size(); ++i) path[i] = (copy[i - 1] + copy[i] * 2.f + copy[i + 1]) * 0.25f;
  }
  const size_t n = path.size();
  std::vector<glm::vec3> side(n), up(n, glm::vec3(0, 1, 0));
  for (size_t i = 0; i < n; ++i) {
    glm::vec3 t = path[std::min(i + 1, n - 1)] - path[i == 0 ? 0 : i - 1];
    side[i] = glm::normalize(glm::cross(t, glm::vec3(0, 1, 0)));
  }
  const glm::vec3 outward(0, 0, front ? 1.f : -1.f);
  if (glm::dot(side[n / 2], outward) < 0)
    for (glm::vec3& s : side) s = -s;

  const float depth = d_.bumpers.depth, hh = d_.bumpers.height / 2;
  std::vector<glm::vec2> outline;
  const float ro = std::min(depth * 0.45f, hh * 0.6f), ri = 0.004f;
  auto arc = [&](glm::vec2 c, float r, float a0, float a1) {
    for (int k = 0; k <= 5; ++k) {
      float a = a0 + (a1 - a0) * k / 5.f;
      outline.push_back(c + r * glm::vec2(std::cos(a), std::sin(a)));
    }
  };
  const float pi = static_cast<float>(kPi), inner = -0.015f;
  arc({depth - ro, -hh + ro}, ro, -pi / 2, 0);
  arc({depth - ro, hh - ro}, ro, 0, pi / 2);
  arc({inner + ri, hh - ri}, ri, pi / 2, pi);
  arc({inner + ri, -hh + ri}, ri, pi, 1.5f * pi);
  // Vertices every 3 cm along the flat faces too: the bar is dented like the body.
  {
    std::vector<glm::vec2> fine;
    for (size_t i = 0; i < outline.size(); ++i) {
      glm::vec2 a = outline[i], b = outline[(i + 1) % outline.size()];
      int steps = std::max(1, static_cast<int>(std::ceil(glm::length(b - a) / 0.03f)));
      steps += steps % 2;  // even: the middle of the inner face (the pivot) is a vertex
      for (int k = 0; k < steps; ++k) fine.push_back(a + (b - a) * (static_cast<float>(k) / steps));
    }
    outline = std::move(fine);
  }
  std::vector<float> along(n, 0);
  for (size_t i = 1; i < n; ++i) along[i] = along[i - 1] + glm::length(path[i] - path[i - 1]);
  const float totalLen = along.back();
  MeshData m;
  const std::string mat = d_.bumpers.material;
  AddSweep(m, mat, path, side, up, outline, [&](size_t i) {
    float e = std::min(along[i], totalLen - along[i]);
    float k = std::clamp(e / 0.12f, 0.f, 1.f);
    return glm::vec2(0.25f + 0.75f * k, 0.7f + 0.3f * k);
  });
  // Pivot: where the bar meets the body on the centre line.
  // Pivot: the middle of the bar's inner face, where it meets the body on the centre line.
  pivot = path[n / 2] + side[n / 2] * inner;
  m.Translate(-pivot);
  return m;
}

// ---------------------------------------------------------------------------------------------------
// Wheel: tyre and rim, axis along x, centred at the origin; the same mesh serves both sides.

MeshData Builder::Wheel() const {
  MeshData m;
  const float R = d_.wheels.radius, hw = d_.wheels.width / 2, rr = R * d_.wheels.rimRadius;
  const int seg = 48;
  // Tyre outline in (x, r), counter-clockwise: inner face, right sidewall, tread, left sidewall.
  std::vector<glm::vec2> tyre = {{-hw * 0.92f, rr}, {hw * 0.92f, rr}, {hw, rr + 0.25f * (R - rr)}, {hw * 1.02f, rr + 0.6f * (R - rr)},
                                 {hw * 0.97f, R - 0.025f}, {hw * 0.85f, R - 0.006f}, {hw * 0.6f, R}, {-hw * 0.6f, R},
                                 {-hw * 0.85f, R - 0.006f}, {-hw * 0.97f, R - 0.025f}, {-hw * 1.02f, rr + 0.6f * (R - rr)},
                                 {-hw, rr + 0.25f * (R - rr)}};
  AddRevolved(m, "tyre", tyre, seg, true);
  // Rim lips (small rings where the rim meets the tyre) and dished faces.
  const float xf = hw * 0.8f;
  for (int s : {-1, 1}) {
    float sx = static_cast<float>(s);
    std::vector<glm::vec2> lip = {{sx * xf, rr - 0.012f}, {sx * hw * 0.95f, rr - 0.004f}, {sx * hw * 0.95f, rr + 0.01f},
                                  {sx * xf, rr + 0.006f}};
    if (s < 0) std::reverse(lip.begin(), lip.end());
    AddRevolved(m, "rim", lip, seg, true);
    std::vector<glm::vec2> face = {{sx * (xf - 0.03f), 0.f}, {sx * (xf - 0.02f), rr * 0.45f}, {sx * xf, rr - 0.012f}};
    if (s < 0) std::reverse(face.begin(), face.end());
    AddRevolved(m, "trim", face, seg, false);
    // Spokes standing on the dished face.
    const int n = d_.wheels.spokes;
    const float w = std::min(0.045f, rr * 1.3f / static_cast<float>(n));
    for (int k = 0; k < n; ++k) {
      float a = 2 * static_cast<float>(kPi) * k / n;
      glm::mat3 rot = glm::mat3(glm::rotate(glm::mat4(1.f), a, glm::vec3(1, 0, 0)));
      float r0 = rr * 0.2f, r1 = rr * 0.95f;
      AddBox(m, "rim", rot * glm::vec3(sx * (xf - 0.012f), 0.5f * (r0 + r1), 0), glm::vec3(0.012f, 0.5f * (r1 - r0), w / 2), rot);
    }
  }
  // Hub through the middle.
  glm::mat3 toX = glm::mat3(glm::rotate(glm::mat4(1.f), static_cast<float>(kPi / 2), glm::vec3(0, 1, 0)));
  AddCylinderZ(m, "rim", rr * 0.22f, -(xf + 0.004f), xf + 0.004f, 20, toX);
  m.name = "Wheel";
  return m;
}

// Steering wheel: rim in the local xy plane, facing the driver along −z, column toward +z.
MeshData Builder::SteeringWheel() const {
  MeshData m;
  const float R = 0.185f;
  AddTorus(m, "trim", R, 0.017f, 40, 10);
  for (float a : {0.f, static_cast<float>(kPi), static_cast<float>(1.5 * kPi)}) {
    glm::mat3 rot = RotZ(a);
    AddBox(m, "trim", rot * glm::vec3(0.11f, 0, 0.01f), glm::vec3(0.075f, 0.018f, 0.008f), rot);
  }
  AddCylinderZ(m, "trim", 0.055f, -0.01f, 0.05f, 20);
  AddCylinderZ(m, "chrome", 0.022f, -0.016f, -0.01f, 16);
  AddCylinderZ(m, "trim", 0.03f, 0.05f, 0.3f, 12);
  m.name = "SteeringWheel";
  return m;
}

// ---------------------------------------------------------------------------------------------------
// Interior: seats, dash, console, floor, and a lining inside the cabin so that the first-person view
// and an open door show a closed room.

MeshData Builder::Lining() const {
  const BodyShape& S = shape_;
  std::vector<ClipFunction> fns;
  auto addFrom = [&](int i) { fns.push_back({plan_.fns[static_cast<size_t>(i)].f, {0}}); };
  for (int a : plan_.arches) addFrom(a);
  for (const GlassDef& g : plan_.glass) addFrom(g.fn);
  for (int f : doorFns_) addFrom(f);
  addFrom(trunkFn_);
  // The lining runs all round the cabin (floor, sides, roof); the windows, doors, arches and boot are cut out.
  const size_t cuts = fns.size();

  double zBack = d_.boot.shape == BootShape::Hatch ? S.zTailFace : std::max(S.zRearBase - 0.05, S.zTailFace);
  if (d_.boot.shape == BootShape::Bed) zBack = S.zRearBase;
  const double u0 = S.EllOfZ(zBack) / S.ellTotal(), u1 = S.EllOfZ(S.zCowl - 0.03) / S.ellTotal();
  SurfaceMesher mesher(S, fns);
  mesher.Build(0.06, u0, u1);
  MeshData m;
  std::unordered_map<uint32_t, uint32_t> ids;
  auto vertex = [&](uint32_t id) {
    auto it = ids.find(id);
    if (it != ids.end()) return it->second;
    uint32_t v = m.AddVertex(glm::vec3(mesher.vertices()[id].p.pos));
    ids.emplace(id, v);
    return v;
  };
  std::vector<double> values;
  for (const SurfaceMesher::Triangle& t : mesher.triangles()) {
    mesher.CentroidValues(t, values);
    bool cut = false;
    for (size_t i = 0; i < cuts && !cut; ++i) cut = values[i] < 0;
    if (cut) continue;
    m.AddTriangle("interior", vertex(t.a), vertex(t.b), vertex(t.c));
  }
  m.RemoveDegenerate();
  m.ComputeNormals();
  for (size_t i = 0; i < m.positions.size(); ++i) m.positions[i] -= m.normals[i] * 0.035f;
  m.Flip();
  return m;
}

MeshData Builder::Interior() const {
  const BodyShape& S = shape_;
  MeshData m = Lining();
  const float W2 = d_.width / 2;
  const float zCowl = static_cast<float>(S.zCowl), zBack = static_cast<float>(std::max(S.zRearBase, S.zTailFace + 0.1));
  const float floorY = floorIn_;
  // Floor pan.
  float zf = zCowl - 0.05f, zr = d_.boot.shape == BootShape::Hatch ? static_cast<float>(S.zTailFace) + 0.05f : zBack;
  AddBox(m, "interior", {0, floorY - 0.03f, 0.5f * (zf + zr)}, {W2 - 0.12f, 0.03f, 0.5f * (zf - zr)});
  // Dash under the windscreen, ahead of the steering wheel.
  float dashRear = steer_.z + 0.12f, dashTop = static_cast<float>(S.Belt(S.zCowl)) + 0.02f;
  float dashW = static_cast<float>(S.MaxX(S.zCowl - 0.2)) - d_.cabin.shoulder - 0.04f;
  AddBox(m, "interior", {0, 0.5f * (dashTop + steer_.y - 0.25f), 0.5f * (dashRear + zCowl)},
         {dashW, 0.5f * (dashTop - steer_.y + 0.25f), 0.5f * (zCowl - dashRear)});
  // Front seats, scaled down in low cabins so that the headrests stay under the roof.
  const float k = seatScale_;
  auto seat = [&](float x, float z, float halfWidth) {
    float top = floorY + 0.3f * k;
    AddBox(m, "seat", {x, top - 0.07f, z + 0.05f}, {halfWidth, 0.07f, 0.25f});
    glm::mat3 back = RotX(-14.f);
    AddBox(m, "seat", glm::vec3(x, top + 0.3f * k, z - 0.2f), {halfWidth, 0.3f * k, 0.06f}, back);
    AddBox(m, "seat", {x, top + 0.68f * k, z - 0.3f}, {std::min(halfWidth, 0.13f), 0.08f * k, 0.05f}, back);
    AddBox(m, "interior", {x, floorY + 0.06f, z + 0.02f}, {halfWidth * 0.8f, 0.06f, 0.2f});
  };
  seat(-seatX_, hipZ_, 0.24f);
  seat(seatX_, hipZ_, 0.24f);
  AddBox(m, "interior", {0, floorY + 0.12f, hipZ_ + 0.2f}, {0.1f, 0.12f, 0.4f});
  // Rear bench when there are rear doors and room behind the front seats.
  float rearZ = hipZ_ - 0.85f;
  if (d_.doors == 4 && rearZ - 0.3f > static_cast<float>(S.zRearBase) - 0.1f) {
    float hw = static_cast<float>(S.MaxX(rearZ)) - d_.cabin.shoulder - 0.12f;
    float room = static_cast<float>(std::min(S.Top(rearZ), S.Top(rearZ - 0.25))) - floorY - 0.1f;
    float kr = std::clamp(room / 0.9f, 0.5f, 1.f);
    float top = floorY + 0.32f * kr;
    AddBox(m, "seat", {0, top - 0.08f, rearZ + 0.05f}, {hw, 0.08f, 0.25f});
    glm::mat3 back = RotX(-18.f);
    AddBox(m, "seat", {0, top + 0.28f * kr, rearZ - 0.22f}, {hw, 0.28f * kr, 0.07f}, back);
  }
  m.name = "Interior";
  return m;
}

// ---------------------------------------------------------------------------------------------------
// Collision hull: a coarse, closed copy of the shell, columns placed by section parameter (so corners
// get more of them), pushed out a little so it encloses the fine shell.

MeshData Builder::Collision(const MeshData& body) const {
  // Columns by section parameter (denser at the corners), rows along the path with extra rows where the
  // end faces round off into the sides.
  const std::vector<double> ts = {0, 1.0, 1.6, 2.1, 2.6, 3.3, 4, 4.6, 5.1, 5.8, 6.5, 7.1, 7.7, 9};
  const double er = shape_.ellTailFace(), ef = shape_.ellNoseFace(), et = shape_.ellTotal();
  std::vector<double> ells = {0, 0.45 * er, 0.8 * er, er - 0.015};
  const int sweepRows = 12;  // closer together toward the ends, where the plan view rounds off
  for (int i = 0; i <= sweepRows; ++i) ells.push_back(er + (ef - er) * (0.5 - 0.5 * std::cos(kPi * i / sweepRows)));
  for (double f : {ef + 0.015, ef + 0.2 * (et - ef), ef + 0.55 * (et - ef), et}) ells.push_back(f);
  const int rows = static_cast<int>(ells.size());
  const int perSide = static_cast<int>(ts.size());
  const int cols = 2 * (perSide - 1);
  MeshData m;
  for (int i = 0; i < rows; ++i) {
    double u = ells[static_cast<size_t>(i)] / et;
    Section sec = shape_.SectionForU(u);
    for (int j = 0; j < cols; ++j) {
      double t = j < perSide ? ts[static_cast<size_t>(j)] : ts[static_cast<size_t>(cols - j)];
      double s = sec.SAt(t) / (2 * sec.halfLength);
      double v = j < perSide ? s : 1 - s;
      m.AddVertex(glm::vec3(shape_.At(u, v, sec).pos));
    }
  }
  auto id = [&](int i, int j) { return static_cast<uint32_t>(i * cols + (j % cols)); };
  for (int i = 0; i + 1 < rows; ++i)
    for (int j = 0; j < cols; ++j) {
      m.AddTriangle("collision", id(i, j), id(i, j + 1), id(i + 1, j));
      m.AddTriangle("collision", id(i, j + 1), id(i + 1, j + 1), id(i + 1, j));
    }
  // Weld the tip rows (all on the end segments) so the hull is closed, then inflate.
  std::map<std::tuple<int, int, int>, uint32_t> weld;
  std::vector<uint32_t> remap(m.positions.size());
  MeshData out;
  for (size_t i = 0; i < m.positions.size(); ++i) {
    glm::ivec3 k(glm::round(m.positions[i] * 2000.f));
    auto [it, added] = weld.emplace(std::make_tuple(k.x, k.y, k.z), static_cast<uint32_t>(out.positions.size()));
    if (added) out.AddVertex(m.positions[i]);
    remap[i] = it->second;
  }
  for (size_t t = 0; t + 2 < m.primitives[0].indices.size(); t += 3) {
    const auto& idx = m.primitives[0].indices;
    out.AddTriangle("collision", remap[idx[t]], remap[idx[t + 1]], remap[idx[t + 2]]);
  }
  out.RemoveDegenerate(1e-10f);
  out.ComputeNormals();
  // Push the hull out past the shell: each shell vertex lifts the corners of the hull triangle nearest
  // to it by its height over that triangle's plane (the coarse chords would cut rounded edges), plus a
  // margin. Two rounds, since a lifted triangle tilts its neighbours.
  const auto& tri = out.primitives[0].indices;
  for (int round = 0; round < 2; ++round) {
    const size_t nt = tri.size() / 3;
    std::vector<glm::vec3> centre(nt), normal(nt);
    for (size_t t = 0; t < nt; ++t) {
      const glm::vec3 &a = out.positions[tri[3 * t]], &b = out.positions[tri[3 * t + 1]], &c = out.positions[tri[3 * t + 2]];
      centre[t] = (a + b + c) / 3.f;
      normal[t] = glm::normalize(glm::cross(b - a, c - a));
    }
    std::vector<float> push(out.positions.size(), 0.f);
    for (const glm::vec3& p : body.positions) {
      size_t best = 0;
      float bd = 1e30f;
      for (size_t t = 0; t < nt; ++t) {
        glm::vec3 d = p - centre[t];
        float dd = glm::dot(d, d);
        if (dd < bd) bd = dd, best = t;
      }
      float h = glm::dot(p - centre[best], normal[best]);
      for (int k = 0; k < 3; ++k) push[tri[3 * best + k]] = std::max(push[tri[3 * best + k]], h);
    }
    for (size_t i = 0; i < out.positions.size(); ++i)
      out.positions[i] += out.normals[i] * (std::min(push[i], 0.12f) + (round == 0 ? 0.01f : 0.005f));
    out.ComputeNormals();
  }
  // The push drives the floor down wherever the wheel-well liners sit over a floor triangle; a hull
  // far below the body's own floor rides on the road (the coupe's, 8.6 cm lower, scraped and sparked on
  // every squat), so the floor stays within the last round's margin under the body's lowest point.
  float floorY = 1e30f;
  for (const glm::vec3& p : body.positions) floorY = std::min(floorY, p.y);
  for (glm::vec3& p : out.positions) p.y = std::max(p.y, floorY - 0.005f);
  out.ComputeNormals();
  out.name = "Collision";
  return out;
}

// ---------------------------------------------------------------------------------------------------

glm::vec3 Builder::NearestVertex(const MeshData& m, const glm::vec3& target) const {
  glm::vec3 best = target;
  float bd = 1e30f;
  for (const glm::vec3& p : m.positions) {
    float d = glm::dot(p - target, p - target);
    if (d < bd) bd = d, best = p;
  }
  return best;
}

std::vector<glm::vec3> Builder::CheckPoints(const MeshData& skin, const glm::vec3& pivot) const {
  Box3 b = skin.Bounds();
  glm::vec3 c = b.center(), h = b.size() * 0.5f;
  // The two largest extents span the panel; points at its centre and half-way to each edge.
  int thin = h.x <= h.y && h.x <= h.z ? 0 : (h.y <= h.z ? 1 : 2);
  int a1 = (thin + 1) % 3, a2 = (thin + 2) % 3;
  std::vector<glm::vec3> targets = {c};
  for (int s : {-1, 1}) {
    glm::vec3 t = c;
    t[a1] += s * h[a1] * 0.6f;
    targets.push_back(t);
    t = c;
    t[a2] += s * h[a2] * 0.6f;
    targets.push_back(t);
  }
  std::vector<glm::vec3> out;
  for (const glm::vec3& t : targets) out.push_back(NearestVertex(skin, t) - pivot);
  return out;
}

CarModel Builder::Build() {
  const BodyShape& S = shape_;
  PlanBody();

  // Cabin layout first: the interior and the anchors depend on it.
  const float W2 = d_.width / 2;
  floorIn_ = d_.groundClearance + 0.16f;
  hipZ_ = static_cast<float>(d_.doors == 4 ? S.zB + 0.28 : S.zB + 0.5);
  hipZ_ = std::min(hipZ_, static_cast<float>(S.zRoofFront) - 0.25f);
  seatX_ = 0.43f * W2;
  const float driverX = d_.driverSide == DriverSide::Left ? -seatX_ : seatX_;
  float eyeZ = hipZ_ - 0.12f;
  const float room = static_cast<float>(std::min(S.Top(hipZ_), S.Top(hipZ_ - 0.3))) - floorIn_ - 0.06f;
  seatScale_ = std::clamp(room / 1.06f, 0.6f, 1.f);
  // Seated eye height: cushion 0.3 m above the floor, eyes 0.66 m above the cushion.
  float eyeY = std::min(floorIn_ + (0.3f + 0.66f) * seatScale_, static_cast<float>(S.Top(eyeZ)) - 0.12f);
  eye_ = {driverX, eyeY, eyeZ};
  float sz = eyeZ + 0.5f, sy = eyeY - 0.32f;
  // Keep the rim under the windscreen.
  while (S.Top(sz + 0.05) < sy + 0.26 && sz > eyeZ + 0.3f) sz -= 0.02f;
  steer_ = {driverX, sy, sz};

  // The shell: tune the grid so that the body lands in its vertex budget.
  double spacing = 0.03;
  std::map<std::string, MeshData> shell;
  for (int attempt = 0; attempt < 4; ++attempt) {
    shell = CutShell(spacing);
    double n = static_cast<double>(shell["Body"].vertexCount());
    if (n >= opt_.bodyVertexMin && n <= opt_.bodyVertexMax) break;
    spacing *= std::sqrt(n / opt_.bodyVertexTarget);
  }

  CarModel model;
  model.name = d_.name;
  model.mass = d_.mass;
  // Meshes built in car space are moved into their own frame (origin at the pivot); `local` ones are
  // built there already.
  auto entry = [&](MeshData mesh, const std::string& kind, const glm::vec3& pivot, const std::string& parent = "",
                   bool local = false) {
    MeshEntry e;
    e.kind = kind;
    e.pivot = pivot;
    e.parent = parent;
    e.mesh = std::move(mesh);
    if (!local) e.mesh.Translate(-pivot);
    model.meshes.push_back(std::move(e));
    return &model.meshes.back();
  };
  model.meshes.reserve(64);

  MeshData body = shell["Body"];
  AddWheelWells(body);
  if (d_.boot.shape == BootShape::Bed) AddBedTub(body);
  body.name = "Body";
  entry(body, "body", glm::vec3(0.f));

  // Panels: pivots on their hinge lines, thickened into solid parts.
  std::map<std::string, glm::vec3> pivots;
  for (const PanelDef& p : plan_.panels) {
    auto it = shell.find(p.mesh);
    if (it == shell.end() || it->second.empty())
      throw DescriptionError(d_.file.string(), "", "the " + p.mesh + " panel came out empty (check the cabin and boot fields)");
    const MeshData& skin = it->second;
    Box3 b = skin.Bounds();
    // The hinge-line vertex: the extreme one along `dir` among those near `near` (within `band` along `across`).
    auto extreme = [&](const glm::vec3& dir, const glm::vec3& across, float at, float band) {
      glm::vec3 best(0.f);
      float bestValue = -1e30f;
      for (const glm::vec3& v : skin.positions) {
        if (std::abs(glm::dot(v, across) - at) > band) continue;
        float value = glm::dot(v, dir);
        if (value > bestValue) bestValue = value, best = v;
      }
      return best;
    };
    float mass = 0;
    std::vector<Joint> joints;
    std::string inner = "paint";
    glm::vec3 pivot;
    if (p.mesh.rfind("Door_", 0) == 0) {
      bool left = p.mesh.back() == 'L';
      pivot = extreme({0, 0, 1}, {0, 1, 0}, b.center().y, 0.03f);  // front edge, half-way up
      joints.push_back({{0, 0, 0}, {0, left ? 1.f : -1.f, 0}, 0, 75});
      mass = skin.Area() * 35;  // skin, frame, window mechanism
      inner = "interior";
    } else if (p.mesh == "Hood") {
      pivot = extreme({0, 0, -1}, {1, 0, 0}, 0, 0.03f);  // rear edge, centre
      joints.push_back({{0, 0, 0}, {-1, 0, 0}, 0, 65});
      mass = skin.Area() * 12;
    } else if (d_.boot.shape == BootShape::Bed) {
      pivot = extreme({0, -1, 0}, {1, 0, 0}, 0, 0.03f);  // bottom edge, centre
      joints.push_back({{0, 0, 0}, {-1, 0, 0}, 0, 90});
      mass = skin.Area() * 14;
    } else {
      pivot = extreme({0, 0, 1}, {1, 0, 0}, 0, 0.03f);  // front (top) edge, centre
      joints.push_back({{0, 0, 0}, {1, 0, 0}, 0, d_.boot.shape == BootShape::Hatch ? 80.f : 70.f});
      mass = skin.Area() * (d_.boot.shape == BootShape::Hatch ? 16.f : 12.f);
    }
    pivots[p.mesh] = pivot;
    std::vector<glm::vec3> checks = CheckPoints(skin, pivot);
    MeshData solid = Thicken(skin, kPanel, inner, "paint");
    solid.name = p.mesh;
    MeshEntry* e = entry(solid, "part", pivot);
    e->joints = joints;
    e->mass = mass;
    e->checkPoints = checks;
  }

  // Bumpers: candidate hinges at either end (the bar hangs from one side, then drops).
  for (bool front : {true, false}) {
    glm::vec3 pivot;
    MeshData bar = Bumper(front, pivot);
    bar.name = front ? "Bumper_F" : "Bumper_R";
    Box3 b = bar.Bounds();
    MeshEntry* e = entry(bar, "part", pivot, "", true);
    e->mass = d_.bumpers.material == "chrome" ? 12.f : 6.f;
    float endX = b.max.x * 0.95f;
    float endZ = front ? b.min.z + 0.05f : b.max.z - 0.05f;
    // Held at its left end the bar's right end drops: a positive turn about −z lowers +x.
    e->joints.push_back({{-endX, 0, endZ}, {0, 0, -1}, 0, 50});
    e->joints.push_back({{endX, 0, endZ}, {0, 0, 1}, 0, 50});
    e->checkPoints = {{0, 0, front ? b.max.z : b.min.z}, {-endX * 0.7f, 0, endZ}, {endX * 0.7f, 0, endZ}};
  }

  // Glass, parented to the panel that carries it (its frame is that panel's).
  for (const GlassDef& g : plan_.glass) {
    auto it = shell.find(g.mesh);
    if (it == shell.end() || it->second.empty()) continue;
    MeshData pane = Thicken(it->second, 0.005f, "glass", "glass");
    pane.name = g.mesh;
    glm::vec3 pivot = g.parent.empty() ? pane.Bounds().center() : pivots[g.parent];
    entry(pane, "glass", pivot, g.parent);
  }

  // Lamps: the lamp patch raised off its housing, as a thin lens.
  for (const LampDef& l : plan_.lamps) {
    auto it = shell.find(l.mesh);
    if (it == shell.end() || it->second.empty())
      throw DescriptionError(d_.file.string(), l.mesh.find("Head") != std::string::npos || l.mesh.find("_F") != std::string::npos
                                                   ? "lamps.head" : "lamps.tail",
                             "the " + l.mesh + " lamp does not lie on the body (move or resize the lamp box)");
    MeshData skin = it->second;
    for (size_t i = 0; i < skin.positions.size(); ++i) skin.positions[i] += skin.normals[i] * 0.006f;
    MeshData lens = Thicken(skin, 0.006f, l.material, l.material);
    lens.name = l.mesh;
    MeshEntry* e = entry(lens, "lamp", lens.Bounds().center());
    e->lightType = l.lightType;
  }

  // Wheels, steering wheel, interior, collision hull.
  entry(Wheel(), "wheel", glm::vec3(0.f), "", true);
  entry(SteeringWheel(), "steeringWheel", steer_, "", true);
  entry(Interior(), "interior", glm::vec3(0.f));
  entry(Collision(model.meshes.front().mesh), "collision", glm::vec3(0.f));

  for (MeshEntry& e : model.meshes) e.mesh.RemoveDegenerate(1e-12f);

  const float tx = d_.wheels.track / 2, wy = static_cast<float>(S.wheelY);
  model.wheelCenters = {{"FL", {-tx, wy, static_cast<float>(S.zFrontAxle)}},
                        {"FR", {tx, wy, static_cast<float>(S.zFrontAxle)}},
                        {"RL", {-tx, wy, static_cast<float>(S.zRearAxle)}},
                        {"RR", {tx, wy, static_cast<float>(S.zRearAxle)}}};
  model.wheelRadius = d_.wheels.radius;
  model.wheelWidth = d_.wheels.width;
  model.firstPersonAnchor = eye_;
  model.steeringWheelPivot = steer_;
  model.steeringWheelTilt = 22;
  model.centerOfMass = {0, d_.groundClearance + 0.28f * (d_.height - d_.groundClearance) + 0.05f,
                        static_cast<float>(S.zRearAxle) + d_.weightFront * d_.wheelbase};

  const auto& c = d_.colors;
  model.materials = {{"paint", c.paint},     {"trim", c.trim},         {"chrome", c.chrome},
                     {"glass", c.glass},     {"interior", c.interior}, {"seat", c.seat},
                     {"tyre", c.tyre},       {"rim", c.rim},           {"lamp_head", c.lampHead},
                     {"lamp_brake", c.lampBrake}, {"lamp_reverse", c.lampReverse},
                     {"lamp_indicator", c.lampIndicator}, {"collision", glm::vec4(1, 0, 1, 1)}};
  for (MeshEntry& e : model.meshes)
    e.mesh.Colorize([&](const std::string& mat) {
      auto it = model.materials.find(mat);
      return it == model.materials.end() ? glm::vec4(1, 0, 1, 1) : it->second;
    });

  for (const MeshEntry& e : model.meshes) {
    if (e.kind == "collision" || e.kind == "wheel") continue;
    for (const glm::vec3& p : e.mesh.positions) model.bounds.Add(p + e.pivot);
  }
  for (const auto& [name, w] : model.wheelCenters) {
    model.bounds.Add(w - glm::vec3(d_.wheels.width / 2, d_.wheels.radius, d_.wheels.radius));
    model.bounds.Add(w + glm::vec3(d_.wheels.width / 2, d_.wheels.radius, d_.wheels.radius));
  }
  return model;
}

}  // namespace

CarModel CarGenerator::Generate(const CarDescription& desc, const GeneratorOptions& options) {
  return Builder(desc, options).Build();
}

}  // namespace carmesh
