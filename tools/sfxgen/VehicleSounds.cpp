// Sounds of a car other than its engine: turbo whistle and blow-off, boost, back-fires, tyres per
// surface (rolling and slipping), the asphalt skid and the wind. Loops are 2 s (wind 4 s) and
// periodic by construction (see Signal.h).

#include "Biquad.h"
#include "Recipes.h"
#include "Reverb.h"
#include "Signal.h"
#include "Synth.h"

namespace sfxgen {

namespace {

constexpr size_t kLoop = 2 * kRate;

Sound Loop(std::string name, Buffer samples, double rms, std::string description) {
  RemoveMean(samples);
  NormalizeRms(samples, rms, 0.97f);
  Sound s;
  s.name = std::move(name);
  s.samples = std::move(samples);
  s.loop = true;
  s.description = std::move(description);
  return s;
}

Sound OneShot(std::string name, Buffer samples, float peak, std::string description) {
  TrimTail(samples, 0.0005f * Peak(samples));
  NormalizePeak(samples, peak);
  Sound s;
  s.name = std::move(name);
  s.samples = std::move(samples);
  s.description = std::move(description);
  return s;
}

/// A band pass whose centre follows `hz[i]`, updated every 16 samples (cheap, and periodic when hz is).
class SweptBandPass {
 public:
  SweptBandPass(double q) : q_(q) {}
  float operator()(float x, size_t i, double hz) {
    if (i % 16 == 0) f_.Set(Biquad::Type::BandPass, hz, q_);
    return f_(x);
  }

 private:
  Biquad f_;
  double q_;
};

// ---- turbo ----

Sound TurboWhistle() {
  // Compressor whine near 3.2 kHz with a faint blade-pass partial, a gentle wander, and the rush of
  // air through the intake. Gameplay sweeps its pitch 0.5–1.5 with boost pressure.
  Rng rng(Rng::SeedOf("turbo_whistle"));
  const size_t L = kRate;  // 1 s
  Buffer wander = SmoothNoise(rng, L, 6);
  Buffer flutter = SmoothNoise(rng, L, 40);
  Buffer hz(L);
  for (size_t i = 0; i < L; ++i) hz[i] = static_cast<float>(3200.0 * (1.0 + 0.006 * wander[i] + 0.0015 * flutter[i]));
  auto phase = LoopPhase(hz);
  Buffer noise = Noise(rng, L);
  Biquad air(Biquad::Type::BandPass, 4200, 1.1), hiss(Biquad::Type::HighPass, 6000, 0.7);
  Buffer out = Periodic(L, 3, [&](size_t i) {
    const double p = 2 * M_PI * phase[i];
    const float tone = static_cast<float>(std::sin(p) + 0.18 * std::sin(2 * p + 0.3) + 0.07 * std::sin(3 * p + 1.1));
    const float am = 1.f + 0.08f * flutter[i];
    return 0.5f * am * tone + 0.35f * air(noise[i]) + 0.08f * hiss(noise[i]);
  });
  return Loop("turbo_whistle", std::move(out), 0.16, "turbo compressor whistle");
}

Sound TurboBlowOff() {
  // Pressure dumped through the valve: a hiss whose band falls from 4 kHz to 900 Hz as the pressure
  // drops, with a flutter of the valve near the end and a short chuff at the start.
  Rng rng(Rng::SeedOf("turbo_blowoff"));
  const size_t n = static_cast<size_t>(0.9 * kRate);
  Buffer out(n, 0.f);
  SweptBandPass bp(1.3);
  Biquad body(Biquad::Type::LowPass, 6000, 0.7);
  OnePole chuffLp(700);
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double hz = 900 + 3100 * std::exp(-t / 0.18);
    const double env = AttackDecay(t, 0.004, 0.16);
    const double flutter = 1.0 - 0.35 * std::max(0.0, (t - 0.12) / 0.3) * (0.5 + 0.5 * std::sin(2 * M_PI * 23 * t));
    const float x = rng.Noise();
    float y = static_cast<float>(env * flutter) * bp(x, i, hz) * 2.5f;
    y += static_cast<float>(AttackDecay(t, 0.002, 0.012)) * chuffLp(x) * 3.f;
    out[i] = body(y);
  }
  Reverb verb(0.35, 0.5);
  for (auto& s : out) s += 0.35f * verb.ProcessMono(s);
  return OneShot("turbo_blowoff", std::move(out), 0.9f, "turbo blow-off valve");
}

Sound BoostLoop() {
  // A nitrous-style roar: a broad flame rumble flickering at 20–40 Hz, a pressurised hiss over it and
  // a low throb.
  Rng rng(Rng::SeedOf("boost_loop"));
  const size_t L = kLoop;
  Buffer noise = Noise(rng, L), noise2 = Noise(rng, L);
  Buffer flicker = SmoothNoise(rng, L, 80);  // up to 40 Hz
  Buffer swell = SmoothNoise(rng, L, 4);
  Biquad roarLp(Biquad::Type::LowPass, 1400, 0.7), roarPeak(Biquad::Type::Peak, 380, 1.0, 6);
  Biquad hissBp(Biquad::Type::BandPass, 5200, 0.6), rumble(Biquad::Type::LowPass, 90, 0.9);
  Buffer out = Periodic(L, 3, [&](size_t i) {
    const float am = 1.f + 0.45f * flicker[i] + 0.15f * swell[i];
    return am * roarPeak(roarLp(noise[i])) + 0.3f * (1.f + 0.2f * swell[i]) * hissBp(noise2[i]) + 1.2f * rumble(noise2[i]);
  });
  return Loop("boost_loop", std::move(out), 0.17, "boost roar");
}

// ---- back-fire ----

Sound BackFire(int variant) {
  const std::string name = "backfire_" + std::to_string(variant);
  Rng rng(Rng::SeedOf(name));
  const size_t n = static_cast<size_t>(0.6 * kRate);
  Buffer dry(n, 0.f);
  // One pop: a crack of bright noise, a thump that drops in pitch, and the ring of the pipe.
  auto pop = [&](double at, float level, double thumpHz) {
    const long s = static_cast<long>(at * kRate);
    AddNoiseGrain(dry, rng, s, 2500, 0.5, 0.004, 1.6f * level);
    AddNoiseGrain(dry, rng, s, 600, 0.8, 0.012, 1.2f * level);
    Buffer thump(static_cast<size_t>(0.15 * kRate));
    double ph = 0;
    for (size_t i = 0; i < thump.size(); ++i) {
      const double t = static_cast<double>(i) / kRate;
      ph += (thumpHz * (0.55 + 0.45 * std::exp(-t / 0.02))) / kRate;
      thump[i] = static_cast<float>(AttackDecay(t, 0.0008, 0.035) * std::sin(2 * M_PI * ph));
    }
    AddAt(dry, thump, s, 1.1f * level);
  };
  if (variant == 1) {
    pop(0.005, 1.f, 95);
  } else if (variant == 2) {
    pop(0.005, 1.f, 85);
    pop(0.082, 0.6f, 110);
  } else {
    pop(0.005, 0.85f, 120);
    pop(0.05, 0.45f, 100);
    pop(0.13, 0.7f, 90);
    for (int k = 0; k < 14; ++k) {  // crackle of unburnt fuel
      const double t = rng.Uniform(0.03, 0.35);
      AddNoiseGrain(dry, rng, static_cast<long>(t * kRate), rng.Uniform(1500, 5000), 1.0, 0.0015,
                    static_cast<float>(0.35 * std::exp(-t / 0.2) * rng.Uniform(0.4, 1.0)));
    }
  }
  // The exhaust pipe: a damped comb (its standing waves), then a little outdoor space.
  std::vector<float> pipe(static_cast<size_t>(0.0042 * kRate), 0.f);
  size_t pi = 0;
  OnePole pipeLp(2200);
  Biquad hp(Biquad::Type::HighPass, 40, 0.7), lp(Biquad::Type::LowPass, 9000, 0.7);
  Reverb verb(0.45, 0.45);
  Buffer out(n);
  for (size_t i = 0; i < n; ++i) {
    float& d = pipe[pi];
    float y = dry[i] + 0.45f * pipeLp(d);
    d = y;
    if (++pi == pipe.size()) pi = 0;
    y = hp(y);
    out[i] = lp(SoftClip(1.4f * y)) + 0.25f * verb.ProcessMono(y);
  }
  return OneShot(name, std::move(out), 0.95f, "exhaust back-fire pop");
}

// ---- tyres ----

enum class Surface { Asphalt, Grass, Dirt, Gravel, Sand };

/// Stone and clod impacts scattered over a loop: `rate` per second, each a short resonance or noise
/// grain between loHz and hiHz.
void Scatter(Buffer& b, Rng& rng, double perSecond, double loHz, double hiHz, double tauLo, double tauHi, float level,
             bool tonal) {
  const int count = static_cast<int>(perSecond * static_cast<double>(b.size()) / kRate);
  for (int k = 0; k < count; ++k) {
    const long at = static_cast<long>(rng.Uniform() * static_cast<double>(b.size()));
    const double hz = loHz * std::pow(hiHz / loHz, rng.Uniform());
    const double tau = rng.Uniform(tauLo, tauHi);
    const float amp = level * static_cast<float>(std::exp(0.6 * rng.Gauss()));
    if (tonal) AddMode(b, at, hz, tau, amp, true, rng.Uniform(0, 2 * M_PI));
    else AddNoiseGrain(b, rng, at, hz, 1.2, tau, amp, true);
  }
}

Sound TyreRoll(Surface surface, const char* name, const char* description) {
  Rng rng(Rng::SeedOf(name));
  const size_t L = kLoop;
  Buffer noise = Noise(rng, L), noise2 = Noise(rng, L);
  Buffer slow = SmoothNoise(rng, L, 5), fast = SmoothNoise(rng, L, 60);
  Buffer grains(L, 0.f);
  // Per surface: [roar low pass, roar level, roar resonance], hiss band and level, grains.
  double roarHz = 700, roarLevel = 1, peakHz = 250, peakDb = 5, hissHz = 3000, hissLevel = 0.15, amDepth = 0.1;
  switch (surface) {
    case Surface::Asphalt:
      // Road roar: the tread's air pumping and the carcass rumbling, a faint hiss, no grit.
      break;
    case Surface::Grass:
      roarHz = 260; roarLevel = 0.45; peakHz = 120; hissHz = 2000; hissLevel = 0.4; amDepth = 0.45;
      Scatter(grains, rng, 90, 1500, 6000, 0.004, 0.02, 0.05f, false);  // blades swishing
      break;
    case Surface::Dirt:
      roarHz = 420; roarLevel = 0.6; peakHz = 160; peakDb = 7; hissHz = 1800; hissLevel = 0.2; amDepth = 0.25;
      Scatter(grains, rng, 240, 500, 2500, 0.002, 0.008, 0.14f, false);  // crumbs crunching
      Scatter(grains, rng, 12, 300, 900, 0.006, 0.02, 0.25f, false);     // clods
      break;
    case Surface::Gravel:
      roarHz = 500; roarLevel = 0.5; peakHz = 200; hissHz = 2500; hissLevel = 0.15; amDepth = 0.2;
      Scatter(grains, rng, 500, 1500, 6500, 0.0008, 0.004, 0.09f, true);  // pebbles knocking
      Scatter(grains, rng, 200, 600, 2500, 0.002, 0.006, 0.08f, false);   // crunch
      break;
    case Surface::Sand:
      roarHz = 350; roarLevel = 0.5; peakHz = 140; hissHz = 1400; hissLevel = 0.45; amDepth = 0.15;
      Scatter(grains, rng, 900, 2000, 7000, 0.0005, 0.002, 0.012f, false);  // fine grains
      break;
  }
  Biquad roarLp1(Biquad::Type::LowPass, roarHz, 0.7071), roarLp2(Biquad::Type::LowPass, roarHz * 1.3, 0.7071);
  Biquad roarPeak(Biquad::Type::Peak, peakHz, 0.9, peakDb), hissBp(Biquad::Type::BandPass, hissHz, 0.6);
  Biquad hp(Biquad::Type::HighPass, 35, 0.7071), grainHp(Biquad::Type::HighPass, 300, 0.7071);
  Buffer out = Periodic(L, 3, [&](size_t i) {
    const float am = 1.f + static_cast<float>(0.1 * slow[i] + amDepth * fast[i]);
    float y = static_cast<float>(roarLevel) * roarPeak(roarLp2(roarLp1(noise[i]))) * 2.f;
    y += static_cast<float>(hissLevel) * hissBp(noise2[i]);
    y += grainHp(grains[i]);
    return hp(am * y);
  });
  return Loop(name, std::move(out), surface == Surface::Asphalt ? 0.16 : 0.18, description);
}

Sound Skid() {
  // Tyre squeal on asphalt: the stick-slip of the rubber rings the tread blocks near 1 kHz. Two tyres
  // (two voices a little apart), each with slow drift, fast jitter and flutter, over scrubbing noise.
  Rng rng(Rng::SeedOf("tyre_skid_asphalt"));
  const size_t L = kLoop;
  Buffer out(L, 0.f);
  for (int voice = 0; voice < 2; ++voice) {
    const double f0 = voice ? 1310.0 : 960.0;
    Buffer drift = SmoothNoise(rng, L, 8), jitter = SmoothNoise(rng, L, 120), flutter = SmoothNoise(rng, L, 50);
    Buffer hz(L);
    for (size_t i = 0; i < L; ++i) hz[i] = static_cast<float>(f0 * (1.0 + 0.06 * drift[i] + 0.02 * jitter[i]));
    auto phase = LoopPhase(hz);
    const double level = voice ? 0.55 : 1.0;
    for (size_t i = 0; i < L; ++i) {
      const double p = 2 * M_PI * phase[i];
      const double am = std::max(0.0, 1.0 + 0.35 * flutter[i] + 0.2 * drift[i]);
      out[i] += static_cast<float>(level * am * (std::sin(p) + 0.35 * std::sin(2 * p) + 0.12 * std::sin(3 * p)));
    }
  }
  Buffer noise = Noise(rng, L);
  Biquad scrub(Biquad::Type::BandPass, 1600, 0.8), body(Biquad::Type::Peak, 2400, 1.5, 4);
  Biquad hp(Biquad::Type::HighPass, 150, 0.7071), lp(Biquad::Type::LowPass, 7000, 0.7071);
  Buffer mixed = Periodic(L, 3, [&](size_t i) { return lp(hp(body(0.35f * out[i] + 0.5f * scrub(noise[i])))); });
  return Loop("tyre_skid_asphalt", std::move(mixed), 0.2, "tyre squeal on asphalt");
}

Sound Slip(Surface surface, const char* name, const char* description) {
  // A wheel spinning on loose ground: material thrown at the wheel arch over a torn, roaring base.
  Rng rng(Rng::SeedOf(name));
  const size_t L = kLoop;
  Buffer noise = Noise(rng, L), noise2 = Noise(rng, L);
  Buffer chop = SmoothNoise(rng, L, 90), slow = SmoothNoise(rng, L, 6);
  Buffer grains(L, 0.f);
  double roarHz = 600, roarLevel = 1, sprayHz = 2000, sprayQ = 0.7, sprayLevel = 0.6, chopDepth = 0.4;
  switch (surface) {
    case Surface::Grass:
      roarHz = 300; roarLevel = 0.6; sprayHz = 1800; sprayLevel = 0.9; chopDepth = 0.7;
      Scatter(grains, rng, 160, 800, 4000, 0.006, 0.03, 0.08f, false);  // turf tearing
      break;
    case Surface::Dirt:
      roarHz = 500; roarLevel = 1.0; sprayHz = 1400; sprayLevel = 0.7; chopDepth = 0.5;
      Scatter(grains, rng, 500, 400, 3000, 0.002, 0.01, 0.07f, false);  // dirt pelting the arch
      break;
    case Surface::Gravel:
      roarHz = 700; roarLevel = 0.8; sprayHz = 2500; sprayLevel = 0.4; chopDepth = 0.35;
      Scatter(grains, rng, 700, 1800, 7000, 0.001, 0.006, 0.06f, true);   // stones hitting metal
      Scatter(grains, rng, 300, 500, 2000, 0.002, 0.008, 0.06f, false);
      break;
    case Surface::Sand:
      roarHz = 450; roarLevel = 0.6; sprayHz = 2200; sprayQ = 0.5; sprayLevel = 1.1; chopDepth = 0.3;
      Scatter(grains, rng, 1500, 2500, 8000, 0.0005, 0.002, 0.02f, false);
      break;
    case Surface::Asphalt:
      break;
  }
  Biquad roarLp(Biquad::Type::LowPass, roarHz, 0.9), spray(Biquad::Type::BandPass, sprayHz, sprayQ);
  Biquad hp(Biquad::Type::HighPass, 45, 0.7071), grainHp(Biquad::Type::HighPass, 250, 0.7071);
  Buffer out = Periodic(L, 3, [&](size_t i) {
    const float am = std::max(0.f, 1.f + static_cast<float>(chopDepth) * chop[i] + 0.15f * slow[i]);
    float y = static_cast<float>(roarLevel) * roarLp(noise[i]) * 2.f * (1.f + 0.3f * slow[i]);
    y += am * static_cast<float>(sprayLevel) * spray(noise2[i]);
    y += am * grainHp(grains[i]);
    return hp(y);
  });
  return Loop(name, std::move(out), 0.2, description);
}

// ---- wind ----

Sound Wind() {
  // Air over the body at speed: a broad rush whose band and level swell in slow gusts, buffeting
  // rumble underneath and a faint whistle at the mirrors. 4 s so the gusts do not repeat too soon.
  Rng rng(Rng::SeedOf("wind_loop"));
  const size_t L = 4 * kRate;
  Buffer noise = Noise(rng, L), noise2 = Noise(rng, L);
  Buffer gust = SmoothNoise(rng, L, 5), gust2 = SmoothNoise(rng, L, 12), buffet = SmoothNoise(rng, L, 60);
  SweptBandPass rush(0.6), whistle(9.0);
  Biquad rumble(Biquad::Type::LowPass, 110, 0.8), hp(Biquad::Type::HighPass, 30, 0.7071);
  Buffer out = Periodic(L, 3, [&](size_t i) {
    const double g = 0.5 * gust[i] + 0.3 * gust2[i];
    const float level = static_cast<float>(std::max(0.15, 1.0 + g));
    float y = level * rush(noise[i], i, 550.0 * std::pow(2.0, 0.8 * g));
    y += 1.5f * static_cast<float>(1.0 + 0.5 * buffet[i]) * rumble(noise2[i]);
    y += 0.12f * level * level * whistle(noise2[i], i, 1450.0 * (1.0 + 0.05 * gust2[i]));
    return hp(y);
  });
  return Loop("wind_loop", std::move(out), 0.15, "wind rush at speed");
}

}  // namespace

std::vector<Recipe> VehicleRecipes() {
  std::vector<Recipe> r;
  r.push_back({"turbo_whistle", TurboWhistle});
  r.push_back({"turbo_blowoff", TurboBlowOff});
  r.push_back({"boost_loop", BoostLoop});
  for (int v = 1; v <= 3; ++v) r.push_back({"backfire_" + std::to_string(v), [v] { return BackFire(v); }});
  struct S {
    Surface surface;
    const char* roll;
    const char* rollText;
    const char* slip;
    const char* slipText;
  } surfaces[] = {
      {Surface::Asphalt, "tyre_roll_asphalt", "tyres rolling on asphalt", nullptr, nullptr},
      {Surface::Grass, "tyre_roll_grass", "tyres rolling on grass", "tyre_slip_grass", "wheel spin on grass"},
      {Surface::Dirt, "tyre_roll_dirt", "tyres rolling on dirt", "tyre_slip_dirt", "wheel spin on dirt"},
      {Surface::Gravel, "tyre_roll_gravel", "tyres rolling on gravel", "tyre_slip_gravel", "wheel spin on gravel"},
      {Surface::Sand, "tyre_roll_sand", "tyres rolling on sand", "tyre_slip_sand", "wheel spin on sand"},
  };
  for (const S& s : surfaces) {
    r.push_back({s.roll, [s] { return TyreRoll(s.surface, s.roll, s.rollText); }});
    if (s.slip) r.push_back({s.slip, [s] { return Slip(s.surface, s.slip, s.slipText); }});
  }
  r.push_back({"tyre_skid_asphalt", Skid});
  r.push_back({"wind_loop", Wind});
  return r;
}

}  // namespace sfxgen
