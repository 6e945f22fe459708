// Hits: light and heavy body impacts (three of each), metal-on-metal crashes, the scrape loop and
// breaking glass. Struck panels are modal: damped sines at the inharmonic ratios of a clamped plate,
// higher modes dying faster; crumpling and grinding are dense noise grains; every hit gets a little
// space from the reverb.

#include "Biquad.h"
#include "Recipes.h"
#include "Reverb.h"
#include "Signal.h"
#include "Synth.h"

namespace sfxgen {

namespace {

// Mode ratios of a clamped circular plate: a good stand-in for a car panel.
constexpr double kPlate[] = {1.0, 1.594, 2.136, 2.296, 2.653, 3.156, 3.501, 3.652, 4.060, 4.637, 5.134, 5.404};

Sound Finish(std::string name, Buffer dry, double roomSize, float wet, float peak, std::string description) {
  Reverb verb(roomSize, 0.4);
  Biquad hp(Biquad::Type::HighPass, 30, 0.7071), lp(Biquad::Type::LowPass, 12000, 0.7071);
  dry.resize(dry.size() + static_cast<size_t>(0.6 * kRate), 0.f);  // room for the tail
  for (auto& s : dry) {
    const float x = hp(s);
    s = lp(SoftClip(x)) + wet * verb.ProcessMono(x);
  }
  TrimTail(dry, 0.0005f * Peak(dry));
  NormalizePeak(dry, peak);
  Sound s;
  s.name = std::move(name);
  s.samples = std::move(dry);
  s.description = std::move(description);
  return s;
}

/// A body panel struck at `at`: plate modes from `f1`, decaying over `tau` (the lowest mode).
void Panel(Buffer& b, Rng& rng, long at, double f1, double tau, float level, int modes) {
  for (int k = 0; k < modes && k < 12; ++k) {
    const double hz = f1 * kPlate[k] * (1.0 + 0.02 * rng.Gauss());
    const double t = tau / std::pow(kPlate[k], 0.8);
    AddMode(b, at, hz, t, level * static_cast<float>(rng.Uniform(0.3, 1.0) / std::sqrt(k + 1.0)), false,
            rng.Uniform(0, 2 * M_PI));
  }
}

/// A low thump: a sine falling from hz to half of it, the punch of mass meeting mass.
void Thump(Buffer& b, long at, double hz, double tau, float level) {
  Buffer t(static_cast<size_t>(tau * 6 * kRate));
  double ph = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    const double s = static_cast<double>(i) / kRate;
    ph += hz * (0.5 + 0.5 * std::exp(-s / (tau * 0.5))) / kRate;
    t[i] = static_cast<float>(AttackDecay(s, 0.001, tau) * std::sin(2 * M_PI * ph));
  }
  AddAt(b, t, at, level);
}

/// Crumpling sheet metal: a burst of short grains whose density falls over `seconds`.
void Crumple(Buffer& b, Rng& rng, long at, double seconds, int grains, float level) {
  for (int k = 0; k < grains; ++k) {
    const double t = seconds * std::pow(rng.Uniform(), 2.0);
    const float amp = level * static_cast<float>(std::exp(-t / (seconds * 0.5)) * std::exp(0.5 * rng.Gauss()));
    AddNoiseGrain(b, rng, at + static_cast<long>(t * kRate), rng.Uniform(700, 4500), 1.5, rng.Uniform(0.002, 0.01), amp);
  }
}

/// Small bits landing: high, short pings scattered from `from` to `to` seconds.
void Debris(Buffer& b, Rng& rng, double from, double to, int count, float level, double loHz, double hiHz) {
  for (int k = 0; k < count; ++k) {
    const double t = from + (to - from) * std::pow(rng.Uniform(), 1.5);
    const double hz = loHz * std::pow(hiHz / loHz, rng.Uniform());
    const float amp = level * static_cast<float>(rng.Uniform(0.2, 1.0) * std::exp(-(t - from) / (to - from)));
    AddMode(b, static_cast<long>(t * kRate), hz, rng.Uniform(0.008, 0.035), amp, false, rng.Uniform(0, 2 * M_PI));
    if (hz * 2.76 < 11000) AddMode(b, static_cast<long>(t * kRate), hz * 2.76, rng.Uniform(0.004, 0.015), amp * 0.4f, false, 0.0);
  }
}

Sound LightImpact(int variant) {
  const std::string name = "impact_light_" + std::to_string(variant);
  Rng rng(Rng::SeedOf(name));
  Buffer b(static_cast<size_t>(0.5 * kRate), 0.f);
  Thump(b, 0, rng.Uniform(130, 200), 0.03, 0.9f);
  AddNoiseGrain(b, rng, 0, 900, 0.6, 0.008, 1.2f);               // the knock
  AddNoiseGrain(b, rng, 0, 3500, 0.8, 0.0015, 0.5f);             // plastic click
  Panel(b, rng, 0, rng.Uniform(260, 420), 0.09, 0.35f, 7);       // panel ring
  for (int k = 0; k < 2 + variant % 2; ++k)                       // a rattle
    AddNoiseGrain(b, rng, static_cast<long>(rng.Uniform(0.03, 0.12) * kRate), rng.Uniform(1500, 4000), 1.5, 0.003, 0.15f);
  return Finish(name, std::move(b), 0.3, 0.18f, 0.85f, "light knock on the body");
}

Sound HeavyImpact(int variant) {
  const std::string name = "impact_heavy_" + std::to_string(variant);
  Rng rng(Rng::SeedOf(name));
  Buffer b(static_cast<size_t>(1.0 * kRate), 0.f);
  Thump(b, 0, rng.Uniform(70, 95), 0.11, 1.6f);
  AddNoiseGrain(b, rng, 0, 350, 0.5, 0.06, 2.0f);                  // the boom of the body
  AddNoiseGrain(b, rng, 0, 2000, 0.7, 0.025, 1.0f);                // crunch
  Crumple(b, rng, 0, 0.18, 70, 0.45f);
  Panel(b, rng, 0, rng.Uniform(150, 230), 0.3, 0.45f, 12);
  Panel(b, rng, static_cast<long>(0.004 * kRate), rng.Uniform(330, 500), 0.15, 0.25f, 8);  // a second panel
  Debris(b, rng, 0.08, 0.7, 6 + 2 * variant, 0.12f, 1200, 4500);
  return Finish(name, std::move(b), 0.5, 0.25f, 0.95f, "heavy crash into the body");
}

Sound MetalCrash(int variant) {
  // Car into car or a steel barrier: the heavy hit, metal tearing and grinding for a moment, a second
  // blow as the bodies rebound, then parts settling.
  const std::string name = "crash_metal_" + std::to_string(variant);
  Rng rng(Rng::SeedOf(name));
  Buffer b(static_cast<size_t>(2.0 * kRate), 0.f);
  Thump(b, 0, rng.Uniform(60, 80), 0.14, 1.8f);
  AddNoiseGrain(b, rng, 0, 300, 0.5, 0.08, 2.2f);
  AddNoiseGrain(b, rng, 0, 2500, 0.6, 0.03, 1.2f);
  Crumple(b, rng, 0, 0.45, 220, 0.5f);
  Panel(b, rng, 0, rng.Uniform(120, 180), 0.45, 0.5f, 12);
  Panel(b, rng, static_cast<long>(0.01 * kRate), rng.Uniform(400, 600), 0.25, 0.3f, 10);
  // Grinding: metal dragged over metal for ~0.4 s, a resonant band under stick-slip chatter.
  {
    const size_t n = static_cast<size_t>(0.5 * kRate);
    Buffer grind(n);
    Biquad r1(Biquad::Type::BandPass, rng.Uniform(1800, 2600), 12), r2(Biquad::Type::BandPass, rng.Uniform(3500, 4500), 15);
    Biquad wide(Biquad::Type::BandPass, 2500, 0.8);
    for (size_t i = 0; i < n; ++i) {
      const double t = static_cast<double>(i) / kRate;
      const double chatter = 0.6 + 0.4 * std::sin(2 * M_PI * (55 + 20 * std::sin(2 * M_PI * 3 * t)) * t);
      const float x = rng.Noise();
      grind[i] = static_cast<float>(AttackDecay(t, 0.03, 0.2) * chatter) * (3.f * r1(x) + 2.5f * r2(x) + 0.5f * wide(x));
    }
    AddAt(b, grind, static_cast<long>(0.03 * kRate), 0.5f);
  }
  const double rebound = variant == 1 ? 0.22 : 0.31;
  Thump(b, static_cast<long>(rebound * kRate), 90, 0.06, 0.7f);
  Panel(b, rng, static_cast<long>(rebound * kRate), rng.Uniform(250, 350), 0.15, 0.25f, 8);
  Crumple(b, rng, static_cast<long>(rebound * kRate), 0.1, 40, 0.25f);
  Debris(b, rng, 0.25, 1.6, 18, 0.14f, 1000, 5000);
  return Finish(name, std::move(b), 0.6, 0.3f, 0.95f, "metal-on-metal crash");
}

Sound ScrapeLoop() {
  // Metal dragged along a wall: narrow metallic resonances under a stick-slip chatter, grit over it.
  Rng rng(Rng::SeedOf("scrape_loop"));
  const size_t L = 2 * kRate;
  Buffer noise = Noise(rng, L), grit = Noise(rng, L);
  Buffer chatter = SmoothNoise(rng, L, 160), slow = SmoothNoise(rng, L, 6);
  std::vector<Biquad> res;
  std::vector<float> gains;
  for (double hz : {1150.0, 1870.0, 2630.0, 3410.0, 4720.0}) {
    res.emplace_back(Biquad::Type::BandPass, hz * (1.0 + 0.01 * rng.Gauss()), rng.Uniform(18, 35));
    gains.push_back(static_cast<float>(rng.Uniform(0.6, 1.0)));
  }
  Biquad gritBp(Biquad::Type::BandPass, 3000, 0.6), body(Biquad::Type::BandPass, 600, 0.7);
  Biquad hp(Biquad::Type::HighPass, 120, 0.7071);
  Buffer out = Periodic(L, 3, [&](size_t i) {
    const float stick = std::max(0.f, 0.7f + 0.9f * chatter[i] + 0.2f * slow[i]);
    const float x = noise[i] * stick;
    float y = 0;
    for (size_t k = 0; k < res.size(); ++k) y += gains[k] * res[k](x);
    y = 4.f * y + 0.35f * gritBp(grit[i]) * (1.f + 0.5f * slow[i]) + 0.5f * body(x);
    return hp(y);
  });
  RemoveMean(out);
  NormalizeRms(out, 0.18, 0.97f);
  Sound s;
  s.name = "scrape_loop";
  s.samples = std::move(out);
  s.loop = true;
  s.description = "metal scraping along";
  return s;
}

Sound GlassBreak() {
  // A window giving way: the crack, a crunch of the pane failing, then shards falling and tinkling,
  // most of them early.
  Rng rng(Rng::SeedOf("glass_break"));
  Buffer b(static_cast<size_t>(1.6 * kRate), 0.f);
  AddNoiseGrain(b, rng, 0, 5000, 0.6, 0.003, 1.5f);  // crack
  AddNoiseGrain(b, rng, 0, 1800, 0.7, 0.01, 0.6f);
  for (int k = 0; k < 6; ++k) AddMode(b, 0, rng.Uniform(3000, 8000), rng.Uniform(0.03, 0.08), 0.12f, false, rng.Uniform(0, 6.28));
  {
    Buffer crunch(static_cast<size_t>(0.12 * kRate));
    Biquad bp(Biquad::Type::BandPass, 4200, 0.9);
    for (size_t i = 0; i < crunch.size(); ++i) {
      const double t = static_cast<double>(i) / kRate;
      crunch[i] = static_cast<float>(AttackDecay(t, 0.002, 0.03) * (0.5 + 0.5 * (rng.Uniform() < 0.2))) * bp(rng.Noise());
    }
    AddAt(b, crunch, 0, 1.4f);
  }
  for (int k = 0; k < 90; ++k) {  // shards
    const double t = 0.02 + 1.1 * std::pow(rng.Uniform(), 2.2);
    const double hz = 2000 * std::pow(3.5, rng.Uniform());
    const float amp = static_cast<float>(0.3 * rng.Uniform(0.2, 1.0) * std::exp(-t / 0.5));
    const long at = static_cast<long>(t * kRate);
    AddMode(b, at, hz, rng.Uniform(0.015, 0.09), amp, false, rng.Uniform(0, 6.28));
    const double upper = hz * rng.Uniform(1.4, 2.3);
    if (upper < 12000) AddMode(b, at, upper, rng.Uniform(0.01, 0.04), amp * 0.5f, false, rng.Uniform(0, 6.28));
    if (rng.Uniform() < 0.3) AddNoiseGrain(b, rng, at, 6000, 1.0, 0.002, amp * 0.8f);
  }
  return Finish("glass_break", std::move(b), 0.45, 0.22f, 0.9f, "window breaking");
}

}  // namespace

std::vector<Recipe> ImpactRecipes() {
  std::vector<Recipe> r;
  for (int v = 1; v <= 3; ++v) r.push_back({"impact_light_" + std::to_string(v), [v] { return LightImpact(v); }});
  for (int v = 1; v <= 3; ++v) r.push_back({"impact_heavy_" + std::to_string(v), [v] { return HeavyImpact(v); }});
  for (int v = 1; v <= 2; ++v) r.push_back({"crash_metal_" + std::to_string(v), [v] { return MetalCrash(v); }});
  r.push_back({"scrape_loop", ScrapeLoop});
  r.push_back({"glass_break", GlassBreak});
  return r;
}

}  // namespace sfxgen
