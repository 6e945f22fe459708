#pragma once
// A stereo room reverb: eight damped feedback combs in parallel and four all-passes in series per
// channel (the classic Schroeder-Moorer arrangement with the widely used delay tunings), the right
// channel's delays a little longer for width. Returns the wet signal only.

#include <cstddef>
#include <vector>

namespace sfxgen {

class Reverb {
 public:
  /// roomSize in [0, 1) sets the comb feedback (decay); damping in [0, 1] darkens the tail.
  explicit Reverb(double roomSize = 0.8, double damping = 0.3, double rate = 44100.0);
  void Process(float in, float& left, float& right);
  float ProcessMono(float in) {
    float l, r;
    Process(in, l, r);
    return 0.5f * (l + r);
  }

 private:
  struct Comb {
    std::vector<float> buffer;
    size_t index = 0;
    float store = 0.f;
    float Run(float in, float feedback, float damp);
  };
  struct AllPass {
    std::vector<float> buffer;
    size_t index = 0;
    float Run(float in);
  };
  Comb combs_[2][8];
  AllPass allPasses_[2][4];
  float feedback_, damp_;
};

}  // namespace sfxgen
