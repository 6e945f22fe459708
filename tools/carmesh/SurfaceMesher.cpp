/*
 * Samples a closed-section body surface on a (u, v) grid and cuts the triangles wherever a clip
 * function crosses one of its levels. Each vertex stores the values of the functions, so the
 * cutting loop mostly compares stored numbers and evaluates the surface again only for new split
 * points. Triangles pass through a work stack, testing one (function, level) pair after another,
 * and reach the result once the pairs are used up. Build starts afresh on each call; the accessors
 * and CentroidValues read what it left.
 */
#include "carmesh/SurfaceMesher.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace carmesh {

namespace {
// Names a split by its edge, smaller vertex index first, and by the position of the (function,
// level) pair in Build's list, so one edge can carry a split for each pair.
struct EdgeKey {
  uint32_t lo, hi, level;
  bool operator==(const EdgeKey&) const = default;
};
// The shift by 48 needs a 64-bit size_t. Collisions cost only time, as equality compares the three
// fields.
struct EdgeHash {
  size_t operator()(const EdgeKey& k) const {
    return (static_cast<size_t>(k.lo) * 2654435761u) ^ (static_cast<size_t>(k.hi) * 40503u) ^
           (static_cast<size_t>(k.level) << 48);
  }
};

// fmod keeps the sign, hence the correction: 1.25 gives 0.25, and −0.25 gives 0.75.
double WrapV(double v) {
  v = std::fmod(v, 1.0);
  return v < 0 ? v + 1 : v;
}
}  // namespace

// The shape is kept by reference and must outlive the mesher; the functions are taken over.
SurfaceMesher::SurfaceMesher(const BodyShape& shape, std::vector<ClipFunction> functions)
    : shape_(shape), functions_(std::move(functions)) {}

uint32_t SurfaceMesher::AddVertex(const SurfacePoint& p) {
  Vertex v{p, {}};
  v.f.reserve(functions_.size());
  for (const ClipFunction& fn : functions_) v.f.push_back(fn.f(p));
  vertices_.push_back(std::move(v));
  return static_cast<uint32_t>(vertices_.size() - 1);
}

void SurfaceMesher::Build(double spacing, double u0, double u1) {
  vertices_.clear();
  triangles_.clear();
  const double pathLength = shape_.ellTotal() * (u1 - u0);
  // One more row than intervals: 4 m at a spacing of 0.06 gives 67 intervals and 68 rows.
  rows_ = std::max(3, static_cast<int>(std::ceil(pathLength / spacing)) + 1);
  double perimeter = 0;
  // The widest of 21 sampled sections sets the column count for every row, so narrower sections
  // end up with finer columns.
  for (int i = 0; i <= 20; ++i) perimeter = std::max(perimeter, 2 * shape_.SectionForU(u0 + (u1 - u0) * i / 20.0).halfLength);
  columns_ = std::max(8, static_cast<int>(std::ceil(perimeter / spacing)));
  columns_ += columns_ % 4;  // a column on each flank, the roof and the floor centre lines

  vertices_.reserve(static_cast<size_t>(rows_ * columns_) * 5 / 4);
  for (int i = 0; i < rows_; ++i) {
    double u = u0 + (u1 - u0) * i / (rows_ - 1);
    Section sec = shape_.SectionForU(u);
    for (int j = 0; j < columns_; ++j) AddVertex(shape_.At(u, static_cast<double>(j) / columns_, sec));
  }

  // Work list of triangles, each with the index of the next (function, level) pair to test.
  std::vector<std::pair<size_t, size_t>> pairs;
  for (size_t f = 0; f < functions_.size(); ++f)
    for (size_t l = 0; l < functions_[f].levels.size(); ++l) pairs.emplace_back(f, l);

  struct Work {
    Triangle t;
    size_t next;
  };
  std::vector<Work> stack;
  std::unordered_map<EdgeKey, uint32_t, EdgeHash> splits;
  // Columns wrap round the section, rows do not, so the mesh is closed around but open at u0 and
  // u1.
  auto index = [&](int i, int j) { return static_cast<uint32_t>(i * columns_ + (j % columns_)); };
  for (int i = 0; i + 1 < rows_; ++i)
    for (int j = 0; j < columns_; ++j) {
      uint32_t a = index(i, j), b = index(i + 1, j), c = index(i + 1, j + 1), d = index(i, j + 1);
      // (A, D, B) and (D, C, B) face outwards: ∂v × ∂u points out of the shell.
      stack.push_back({{a, d, b}, 0});
      stack.push_back({{d, c, b}, 0});
    }

  while (!stack.empty()) {
    Work w = stack.back();
    stack.pop_back();
    size_t k = w.next;
    for (; k < pairs.size(); ++k) {
      auto [fn, lv] = pairs[k];
      const double level = functions_[fn].levels[lv];
      bool sa = vertices_[w.t.a].f[fn] >= level, sb = vertices_[w.t.b].f[fn] >= level,
           sc = vertices_[w.t.c].f[fn] >= level;
      // A vertex exactly on the level counts as above it. Triangles wholly on one side go on to
      // the next pair uncut.
      if (sa == sb && sb == sc) continue;
      // Rotate so that `a` is the vertex alone on its side; the order (a, b, c) keeps the winding.
      uint32_t a = w.t.a, b = w.t.b, c = w.t.c;
      if (sb != sa && sb != sc) std::tie(a, b, c) = std::make_tuple(w.t.b, w.t.c, w.t.a);
      else if (sc != sa && sc != sb) std::tie(a, b, c) = std::make_tuple(w.t.c, w.t.a, w.t.b);
      uint32_t key = static_cast<uint32_t>(k);
      auto split = [&](uint32_t x, uint32_t y) {
        EdgeKey e{std::min(x, y), std::max(x, y), key};
        auto it = splits.find(e);
        // The neighbour across this edge finds the same vertex here, so the cut leaves no crack
        // between them.
        if (it != splits.end()) return it->second;
        uint32_t v = SplitEdge(e.lo, e.hi, fn, lv);
        splits.emplace(e, v);
        return v;
      };
      uint32_t p = split(a, b), q = split(a, c);
      // The lone corner keeps a small triangle and the remaining quad becomes two. They continue
      // at k + 1: their new corners sit on the level and count as above, so the lower pieces would
      // seem to straddle this pair again and be cut without end.
      stack.push_back({{a, p, q}, k + 1});
      stack.push_back({{p, b, c}, k + 1});
      stack.push_back({{p, c, q}, k + 1});
      break;
    }
    if (k == pairs.size()) triangles_.push_back(w.t);
  }
}

uint32_t SurfaceMesher::SplitEdge(uint32_t ia, uint32_t ib, size_t fn, size_t lv) {
  const SurfacePoint pa = vertices_[ia].p, pb = vertices_[ib].p;
  const double level = functions_[fn].levels[lv];
  double dv = pb.v - pa.v;
  // v is periodic, so the edge takes the short way round: from 0.98 to 0.02 the step is +0.04, not
  // −0.96, and t = 0.75 lands on 1.01, wrapped to 0.01.
  if (dv > 0.5) dv -= 1;
  if (dv < -0.5) dv += 1;
  auto at = [&](double t) { return shape_.At(pa.u + t * (pb.u - pa.u), WrapV(pa.v + t * dv)); };
  // Illinois regula falsi on the true surface function (the edge is straight in (u, v)).
  double t0 = 0, t1 = 1;
  double g0 = vertices_[ia].f[fn] - level, g1 = vertices_[ib].f[fn] - level;
  int sideKept = 0;
  double t = 0.5;
  SurfacePoint best = at(t);
  for (int it = 0; it < 10; ++it) {
    // Where the straight line between the two ends crosses zero: g0 = −1 and g1 = 3 give t = 0.25.
    // The ends lie on opposite sides, so the divisor is not zero.
    t = std::clamp((t0 * g1 - t1 * g0) / (g1 - g0), 0.0, 1.0);
    best = at(t);
    double g = functions_[fn].f(best) - level;
    if (std::abs(g) < 1e-5) break;
    if ((g >= 0) == (g1 >= 0)) {
      t1 = t;
      g1 = g;
      // When the same end moves twice running, the value at the other end is halved, which pulls
      // the next estimate towards it and keeps the search from creeping.
      if (sideKept == -1) g0 *= 0.5;
      sideKept = -1;
    } else {
      t0 = t;
      g0 = g;
      if (sideKept == 1) g1 *= 0.5;
      sideKept = 1;
    }
  }
  uint32_t v = AddVertex(best);
  // The split point lies on the level by construction; pin the value so classification is exact.
  vertices_[v].f[fn] = level;
  return v;
}

// Corners on a cut hold the level itself, so the mean falls on the side of the remaining corners:
// 0, 0 and −0.3 average −0.1, below level 0.
void SurfaceMesher::CentroidValues(const Triangle& t, std::vector<double>& out) const {
  out.resize(functions_.size());
  const auto &a = vertices_[t.a].f, &b = vertices_[t.b].f, &c = vertices_[t.c].f;
  for (size_t i = 0; i < out.size(); ++i) out[i] = (a[i] + b[i] + c[i]) / 3;
}

}  // namespace carmesh
