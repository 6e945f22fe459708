// Mission effects that the sound manager holds for authored events: a bomb going off, a pin pulled, a
// pin's clink, a steel beam struck, a rock hit and a gem caught. All mono, dry enough to sit under the
// music, each with a little room from the reverb.

#include "Biquad.h"
#include "Recipes.h"
#include "Reverb.h"
#include "Signal.h"
#include "Synth.h"

namespace sfxgen {

namespace {

Sound Mono(std::string name, Buffer dry, double roomSize, float wet, float peak, std::string description) {
  Reverb verb(roomSize, 0.4);
  Biquad hp(Biquad::Type::HighPass, 28, 0.7071);
  dry.resize(dry.size() + static_cast<size_t>(0.8 * kRate), 0.f);  // room for the tail
  for (auto& s : dry) {
    const float x = hp(s);
    s = SoftClip(x) + wet * verb.ProcessMono(x);
  }
  TrimTail(dry, 0.0005f * Peak(dry));
  FadeOut(dry, 0.01);
  NormalizePeak(dry, peak);
  Sound s;
  s.name = std::move(name);
  s.samples = std::move(dry);
  s.description = std::move(description);
  return s;
}

Sound Bomb() {
  // A blast: a sub-bass drop under a wide noise roar that darkens as it dies, then rumble and falling
  // grit.
  Rng rng(Rng::SeedOf("bomb"));
  Buffer b(static_cast<size_t>(2.6 * kRate), 0.f);
  {
    double ph = 0;
    for (size_t i = 0; i < b.size(); ++i) {
      const double t = static_cast<double>(i) / kRate;
      ph += (38 + 70 * std::exp(-t / 0.08)) / kRate;
      b[i] += static_cast<float>(1.4 * AttackDecay(t, 0.002, 0.35) * std::sin(2 * M_PI * ph));
    }
  }
  Biquad lp(Biquad::Type::LowPass, 6000, 0.7071);
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    if (i % 32 == 0) lp.Set(Biquad::Type::LowPass, 250 + 5500 * std::exp(-t / 0.12), 0.7071);
    const double env = AttackDecay(t, 0.004, 0.25) + 0.25 * AttackDecay(t, 0.05, 0.9);
    b[i] += static_cast<float>(1.2 * env) * lp(rng.Noise());
  }
  for (int k = 0; k < 60; ++k) {  // grit raining down
    const double t = 0.15 + 1.8 * std::pow(rng.Uniform(), 1.3);
    AddNoiseGrain(b, rng, static_cast<long>(t * kRate), rng.Uniform(1500, 6000), 1.2, rng.Uniform(0.002, 0.008),
                  0.15f * static_cast<float>(std::exp(-t / 1.2)));
  }
  return Mono("bomb", std::move(b), 0.8, 0.35f, 0.95f, "bomb blast");
}

Sound Pin() {
  // A pin drawn out of its socket: a quick metallic slide rising in pitch, ending on a bright ring.
  Rng rng(Rng::SeedOf("pin"));
  Buffer b(static_cast<size_t>(0.5 * kRate), 0.f);
  Biquad band(Biquad::Type::BandPass, 2000, 6);
  const size_t slide = static_cast<size_t>(0.16 * kRate);
  for (size_t i = 0; i < slide; ++i) {
    const double t = static_cast<double>(i) / kRate;
    if (i % 16 == 0) band.Set(Biquad::Type::BandPass, 1800 + 4000 * t / 0.16, 6);
    b[i] += static_cast<float>(0.9 * std::min(1.0, t / 0.01)) * band(rng.Noise());
  }
  const long at = static_cast<long>(slide);
  for (double hz : {3200.0, 5150.0, 7400.0}) AddMode(b, at, hz, 0.12 * 3200 / hz, 0.45f, false, rng.Uniform(0, 6.28));
  return Mono("pin", std::move(b), 0.3, 0.2f, 0.85f, "pin pulled out");
}

Sound PinClink() {
  // A small steel part dropping on a hard floor: two bounces, each a pair of high modes.
  Rng rng(Rng::SeedOf("pin_clink"));
  Buffer b(static_cast<size_t>(0.45 * kRate), 0.f);
  const double at[] = {0.0, 0.11, 0.18};
  const float level[] = {1.f, 0.5f, 0.25f};
  for (int k = 0; k < 3; ++k) {
    const long s = static_cast<long>(at[k] * kRate);
    AddMode(b, s, 4100 * (1 + 0.01 * rng.Gauss()), 0.05, 0.6f * level[k]);
    AddMode(b, s, 6650 * (1 + 0.01 * rng.Gauss()), 0.03, 0.35f * level[k]);
    AddNoiseGrain(b, rng, s, 8000, 1.0, 0.0008, 0.3f * level[k]);
  }
  return Mono("pin_clink", std::move(b), 0.3, 0.15f, 0.8f, "pin clink");
}

Sound Beam() {
  // A steel girder struck: low inharmonic bar modes that ring for a second and beat slowly.
  Rng rng(Rng::SeedOf("beam"));
  Buffer b(static_cast<size_t>(1.8 * kRate), 0.f);
  const double bar[] = {1.0, 2.756, 5.404, 8.933};  // free-free bar
  for (int k = 0; k < 4; ++k)
    for (double det : {-0.003, 0.003}) AddMode(b, 0, 165 * bar[k] * (1 + det), 1.1 / (k + 1), 0.45f / (k + 1), false, rng.Uniform(0, 6.28));
  AddNoiseGrain(b, rng, 0, 1200, 0.7, 0.01, 1.0f);
  return Mono("beam", std::move(b), 0.6, 0.3f, 0.9f, "steel beam struck");
}

Sound RockHit() {
  // Stone on stone: a dull knock with a gritty crunch and chips skittering away.
  Rng rng(Rng::SeedOf("rock_hit"));
  Buffer b(static_cast<size_t>(0.8 * kRate), 0.f);
  AddMode(b, 0, 95, 0.06, 1.2f);
  AddMode(b, 0, 240, 0.03, 0.6f);
  AddNoiseGrain(b, rng, 0, 700, 0.6, 0.03, 1.3f);
  for (int k = 0; k < 40; ++k) {
    const double t = 0.3 * std::pow(rng.Uniform(), 2.0);
    AddNoiseGrain(b, rng, static_cast<long>(t * kRate), rng.Uniform(1500, 5000), 1.5, rng.Uniform(0.001, 0.004),
                  0.35f * static_cast<float>(std::exp(-t / 0.12)));
  }
  return Mono("rock_hit", std::move(b), 0.4, 0.2f, 0.9f, "rock hit");
}

Sound Gems() {
  // A gem caught: three glassy FM bells running up an E major triad, with a shimmer above.
  Rng rng(Rng::SeedOf("gems"));
  Buffer b(static_cast<size_t>(1.0 * kRate), 0.f);
  const double notes[] = {88, 92, 95};  // E6 G#6 B6
  for (int k = 0; k < 3; ++k) {
    Buffer n = FmTone(NoteHz(notes[k]), 0.6, 3.5, 1.2, 0.002, 0.18);
    AddAt(b, n, static_cast<long>(0.06 * k * kRate), 0.4f);
  }
  for (int k = 0; k < 8; ++k)
    AddMode(b, static_cast<long>((0.12 + 0.04 * k) * kRate), rng.Uniform(6000, 9000), 0.03, 0.08f);
  return Mono("gems", std::move(b), 0.5, 0.3f, 0.8f, "gem collected");
}

}  // namespace

std::vector<Recipe> EventRecipes() {
  return {{"bomb", Bomb}, {"pin", Pin}, {"pin_clink", PinClink}, {"beam", Beam}, {"rock_hit", RockHit}, {"gems", Gems}};
}

}  // namespace sfxgen
