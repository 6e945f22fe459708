#pragma once
// A smooth 1-D curve through keys (x, y): monotone cubic Hermite (Fritsch–Carlson), so it never
// overshoots between keys (a bonnet line does not bulge above its highest key). Constant outside the
// first and last key. Keys closer than 1 mm in x are merged (the later one wins).

#include <vector>

namespace carmesh {

class Profile {
 public:
  Profile& Key(double x, double y);
  double operator()(double x) const;
  double Slope(double x) const;
  bool empty() const { return xs_.empty(); }
  double front() const { return xs_.front(); }
  double back() const { return xs_.back(); }

 private:
  void Prepare() const;
  struct KeyXY {
    double x, y;
  };
  std::vector<KeyXY> keys_;
  mutable bool ready_ = false;
  mutable std::vector<double> xs_, ys_, ms_;
};

}  // namespace carmesh
