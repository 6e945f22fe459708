// Engine loops, one per car type, each made at a fixed base rpm so that gameplay can pitch it by
// rpm / baseRpm.
//
// Model: a four-stroke engine fires each cylinder once per 720° of crank rotation. Every firing sends
// a blow-down pressure pulse into its exhaust bank; the pulse train (with the engine's firing angles,
// a fixed strength per cylinder for cam lumpiness and a random part per firing for combustion
// variation) is mixed with combustion noise gated by the pulses, runs through the bank's pipe (a
// damped feedback comb: the standing waves of the pipe) and the muffler's body resonances, and the
// banks are summed with intake roar and valve-train ticking, then saturated lightly. The loop holds a
// whole number of engine cycles, so the firing pattern and every noise source are periodic and the
// loop has no seam.
//
// Character comes from the firing pattern more than from the filters: an even-firing inline 4 or 6
// has energy only at multiples of its firing frequency (a steady buzz or hum), while the odd-fire V6
// and the cross-plane V8 put strong components at half and first engine order (the rough shake and
// the lope), which the ear hears as a much lower, lumpier pitch.

#include <array>
#include <cassert>

#include "Biquad.h"
#include "Recipes.h"
#include "Signal.h"

namespace sfxgen {

namespace {

struct Resonance {
  double hz, q, gainDb;
};

struct EngineModel {
  std::string name, description;
  double baseRpm = 3000;
  int cycles = 50;                  // engine cycles (720°) in the loop
  std::vector<double> fireAngles;   // crank degrees of each firing within the cycle, in firing order
  std::vector<int> banks;           // exhaust bank (0 or 1) of each firing
  double pulseMs = 0.6;             // blow-down pulse time constant: shorter is brighter
  double edge = 0.2;                // steep pulse front (bark, buzz)
  double cylinderSpread = 0.05;     // fixed strength differences between cylinders
  double cycleJitter = 0.05;        // random strength change of each firing
  double timingJitterMs = 0.05;
  double hunt = 0.0;                // slow idle hunting of the strength (depth)
  std::array<double, 2> pipeMs{4.0, 4.0};
  double pipeFeedback = 0.4;
  double pipeDampHz = 3000;
  std::vector<Resonance> body;
  double rasp = 0.3;                // combustion noise gated by the pulses
  double raspHz = 2000, raspQ = 0.8;
  double intake = 0.05;
  double intakeHz = 600;
  double mech = 0.02;               // valve-train ticking
  double drive = 1.5;               // saturation
  double highPassHz = 40, lowPassHz = 8000;
  double bank1Gain = 1.0;
  double bank1DelayMs = 0.0;        // the second bank's longer pipe: its pulses arrive later
};

float Pulse(double u) { return u <= 0 ? 0.f : static_cast<float>(u * std::exp(1.0 - u)); }

Sound MakeEngine(const EngineModel& e) {
  Rng rng(Rng::SeedOf(e.name));
  const double cycleSamples = 120.0 * kRate / e.baseRpm;
  const size_t T = static_cast<size_t>(std::lround(cycleSamples));
  assert(std::fabs(cycleSamples - static_cast<double>(T)) < 1e-9 && "base rpm must give a whole number of samples per cycle");
  const size_t L = T * static_cast<size_t>(e.cycles);
  const size_t nFire = e.fireAngles.size();

  std::vector<double> cylinder(nFire);
  for (auto& c : cylinder) c = 1.0 + e.cylinderSpread * rng.Gauss();
  Buffer hunt = SmoothNoise(rng, L, 3);

  Buffer pulses[2] = {Buffer(L, 0.f), Buffer(L, 0.f)};
  Buffer gate[2] = {Buffer(L, 0.f), Buffer(L, 0.f)};
  Buffer ticks(L, 0.f);
  const double tau = e.pulseMs * 1e-3 * kRate;
  const double edgeTau = 0.08e-3 * kRate;
  const double gateTau = tau * 2.5;
  const long span = static_cast<long>(tau * 12);
  for (int c = 0; c < e.cycles; ++c) {
    for (size_t k = 0; k < nFire; ++k) {
      const int bank = e.banks.empty() ? 0 : e.banks[k];
      const double t0 = c * cycleSamples + e.fireAngles[k] / 720.0 * cycleSamples +
                        e.timingJitterMs * 1e-3 * kRate * rng.Gauss() + (bank ? e.bank1DelayMs * 1e-3 * kRate : 0.0);
      const size_t at = static_cast<size_t>(std::fmod(std::floor(t0) + L, static_cast<double>(L)));
      double a = cylinder[k] * (1.0 + e.cycleJitter * rng.Gauss()) * (1.0 + e.hunt * hunt[at]);
      a = std::max(a, 0.15);
      const long start = static_cast<long>(std::floor(t0));
      for (long j = 0; j < span; ++j) {
        const double u = (static_cast<double>(start + j) - t0);
        if (u < 0) continue;
        const size_t idx = static_cast<size_t>(((start + j) % static_cast<long>(L) + static_cast<long>(L)) % static_cast<long>(L));
        pulses[bank][idx] += static_cast<float>(a * (Pulse(u / tau) + e.edge * std::exp(-u / edgeTau)));
        gate[bank][idx] += static_cast<float>(a * std::exp(-u / gateTau));
      }
      // Valve events: a closing click a little after each firing, a softer one half a turn later.
      for (double offset : {0.31, 0.77}) {
        const double tt = t0 + offset * cycleSamples / nFire * 2.0;
        const long s = static_cast<long>(tt);
        for (long j = 0; j < 60; ++j) {
          const size_t idx = static_cast<size_t>(((s + j) % static_cast<long>(L) + static_cast<long>(L)) % static_cast<long>(L));
          ticks[idx] += static_cast<float>((offset < 0.5 ? 1.0 : 0.5) * std::exp(-j / 12.0));
        }
      }
    }
  }

  Buffer noise[2] = {Noise(rng, L), Noise(rng, L)};
  Buffer intakeNoise = Noise(rng, L);
  Buffer tickNoise = Noise(rng, L);

  struct Bank {
    Biquad rasp;
    std::vector<float> pipe;
    size_t pipeIndex = 0;
    OnePole pipeDamp;
    std::vector<Biquad> body;
  } banks[2];
  for (int b = 0; b < 2; ++b) {
    banks[b].rasp = Biquad(Biquad::Type::BandPass, e.raspHz * (b ? 1.07 : 1.0), e.raspQ);
    banks[b].pipe.assign(static_cast<size_t>(e.pipeMs[b] * 1e-3 * kRate), 0.f);
    banks[b].pipeDamp = OnePole(e.pipeDampHz);
    for (const auto& r : e.body) banks[b].body.emplace_back(Biquad::Type::Peak, r.hz * (b ? 1.04 : 1.0), r.q, r.gainDb);
  }
  Biquad intakeLp(Biquad::Type::LowPass, e.intakeHz, 1.2);
  Biquad tickHp(Biquad::Type::HighPass, 3500, 0.7);
  OnePole intakeFollow(8.0);
  Biquad hp1(Biquad::Type::HighPass, e.highPassHz, 0.7071), hp2(Biquad::Type::HighPass, e.highPassHz, 0.7071);
  Biquad lp1(Biquad::Type::LowPass, e.lowPassHz, 0.7071), lp2(Biquad::Type::LowPass, e.lowPassHz, 0.7071);
  const double driveNorm = std::tanh(e.drive);

  Buffer out = Periodic(L, 3, [&](size_t i) {
    float sum = 0.f;
    for (int b = 0; b < 2; ++b) {
      Bank& k = banks[b];
      float x = pulses[b][i] + static_cast<float>(e.rasp) * gate[b][i] * k.rasp(noise[b][i]) * 3.f;
      float& d = k.pipe[k.pipeIndex];
      float y = x + static_cast<float>(e.pipeFeedback) * k.pipeDamp(d);
      d = y;
      if (++k.pipeIndex == k.pipe.size()) k.pipeIndex = 0;
      for (auto& f : k.body) y = f(y);
      sum += (b ? static_cast<float>(e.bank1Gain) : 1.f) * y;
    }
    const float level = intakeFollow(gate[0][i] + gate[1][i]);
    sum += static_cast<float>(e.intake) * (0.5f + level) * intakeLp(intakeNoise[i]) * 4.f;
    sum += static_cast<float>(e.mech) * ticks[i] * tickHp(tickNoise[i]) * 4.f;
    float y = static_cast<float>(std::tanh(e.drive * sum * 0.5) / driveNorm);
    return lp2(lp1(hp2(hp1(y))));
  });
  RemoveMean(out);
  NormalizeRms(out, 0.2, 0.97f);

  Sound s;
  s.name = e.name;
  s.samples = std::move(out);
  s.loop = true;
  s.baseRpm = e.baseRpm;
  s.description = e.description;
  return s;
}

std::vector<double> EvenFiring(int cylinders) {
  std::vector<double> a;
  for (int i = 0; i < cylinders; ++i) a.push_back(720.0 * i / cylinders);
  return a;
}

EngineModel Hatchback() {
  // Small inline 4, firing order 1-3-4-2 every 180°, one thin exhaust: a bright, buzzy, even drone at
  // twice the crank rate with little below it.
  EngineModel e;
  e.name = "engine_hatchback";
  e.description = "small inline 4, buzzy";
  e.baseRpm = 3000;  // 100 Hz firing
  e.cycles = 50;     // 2.0 s
  e.fireAngles = EvenFiring(4);
  e.pulseMs = 0.32;
  e.edge = 0.55;
  e.cylinderSpread = 0.03;
  e.cycleJitter = 0.06;
  e.pipeMs = {2.1, 2.1};
  e.pipeFeedback = 0.45;
  e.pipeDampHz = 5000;
  e.body = {{420, 1.5, 5}, {1300, 2.0, 6}, {2900, 2.5, 5}, {120, 0.8, -6}};
  e.rasp = 0.55;
  e.raspHz = 2600;
  e.raspQ = 0.9;
  e.intake = 0.06;
  e.intakeHz = 900;
  e.mech = 0.05;
  e.drive = 2.6;
  e.highPassHz = 70;
  e.lowPassHz = 9000;
  return e;
}

EngineModel Coupe() {
  // Inline 6, firing order 1-5-3-6-2-4 every 120°, front and rear three cylinders into two pipes that
  // alternate: perfectly even, so all its energy sits on the 3rd-order harmonics; a smooth, rising howl
  // with a tuned intake.
  EngineModel e;
  e.name = "engine_coupe";
  e.description = "sporty inline 6, smooth";
  e.baseRpm = 2800;  // 140 Hz firing
  e.cycles = 47;     // 2.014 s
  e.fireAngles = EvenFiring(6);
  e.banks = {0, 1, 0, 1, 0, 1};
  e.pulseMs = 0.5;
  e.edge = 0.2;
  e.cylinderSpread = 0.015;
  e.cycleJitter = 0.025;
  e.timingJitterMs = 0.02;
  e.pipeMs = {3.4, 3.55};
  e.pipeFeedback = 0.5;
  e.pipeDampHz = 4000;
  e.body = {{280, 1.2, 4}, {700, 3.0, 7}, {1650, 2.5, 4}, {3200, 1.5, -4}};
  e.rasp = 0.22;
  e.raspHz = 1800;
  e.raspQ = 1.2;
  e.intake = 0.12;
  e.intakeHz = 750;
  e.mech = 0.015;
  e.drive = 1.6;
  e.highPassHz = 45;
  e.lowPassHz = 7000;
  return e;
}

EngineModel Pickup() {
  // Old 90° V6 with the odd firing intervals (90° and 150° alternating, order 1-6-5-4-3-2), banks
  // alternating: the uneven spacing puts a strong component at crank rate, heard as a rough,
  // shaking grumble; heavy combustion variation, a boxy muffler and tappety valves.
  EngineModel e;
  e.name = "engine_pickup";
  e.description = "rough odd-fire V6 truck";
  e.baseRpm = 2100;  // 35 Hz crank, 105 Hz mean firing
  e.cycles = 35;     // 2.0 s
  e.fireAngles = {0, 90, 240, 330, 480, 570};
  e.banks = {0, 1, 0, 1, 0, 1};
  e.pulseMs = 0.85;
  e.edge = 0.3;
  e.cylinderSpread = 0.12;
  e.cycleJitter = 0.2;
  e.timingJitterMs = 0.25;
  e.hunt = 0.1;
  e.pipeMs = {5.2, 5.9};
  e.pipeFeedback = 0.42;
  e.pipeDampHz = 2200;
  e.body = {{110, 1.0, 6}, {380, 1.8, 6}, {900, 2.0, 3}, {2400, 1.0, -6}};
  e.rasp = 0.35;
  e.raspHz = 1300;
  e.raspQ = 0.7;
  e.intake = 0.08;
  e.intakeHz = 500;
  e.mech = 0.09;
  e.drive = 2.0;
  e.highPassHz = 35;
  e.lowPassHz = 4500;
  e.bank1Gain = 0.85;
  return e;
}

EngineModel Muscle() {
  // Big cross-plane V8, firing order 1-8-4-3-6-5-7-2 every 90°, odd cylinders on the left bank: each
  // bank fires unevenly (L R R L R L L R), the two pipes differ in length, and a lumpy cam makes
  // cylinders differ in strength. The pattern repeats once per cycle, so the sound carries strong
  // half- and first-order components under the 4th-order firing note: the deep, loping burble.
  EngineModel e;
  e.name = "engine_muscle";
  e.description = "big cross-plane V8, deep and loping";
  e.baseRpm = 1800;  // 15 Hz cycle, 30 Hz crank, 120 Hz firing
  e.cycles = 30;     // 2.0 s
  e.fireAngles = EvenFiring(8);
  e.banks = {0, 1, 1, 0, 1, 0, 0, 1};
  e.pulseMs = 1.25;
  e.edge = 0.25;
  e.cylinderSpread = 0.35;
  e.cycleJitter = 0.18;
  e.timingJitterMs = 0.12;
  e.hunt = 0.15;
  e.pipeMs = {6.8, 8.3};
  e.pipeFeedback = 0.5;
  e.pipeDampHz = 1500;
  e.body = {{70, 0.9, 7}, {180, 1.4, 5}, {520, 2.2, 3}, {1800, 1.0, -7}};
  e.rasp = 0.25;
  e.raspHz = 900;
  e.raspQ = 0.8;
  e.intake = 0.07;
  e.intakeHz = 380;
  e.mech = 0.03;
  e.drive = 1.8;
  e.highPassHz = 22;
  e.lowPassHz = 3200;
  e.bank1Gain = 0.55;     // heard from behind the left tail pipe
  e.bank1DelayMs = 1.8;
  return e;
}

EngineModel SportBike() {
  // Sports bike inline 4, 180° crank firing every 180° into a 4-2-1 header and a short can: the
  // hatchback's even buzz, but at three times the revs, tighter pulses and a louder, raspier intake
  // (the airbox sits under the tank, near the rider): a high shriek at speed.
  EngineModel e;
  e.name = "engine_sportbike";
  e.description = "sports bike inline 4, high-revving shriek";
  e.baseRpm = 6000;  // 200 Hz firing
  e.cycles = 100;    // 2.0 s
  e.fireAngles = EvenFiring(4);
  e.pulseMs = 0.22;
  e.edge = 0.6;
  e.cylinderSpread = 0.02;
  e.cycleJitter = 0.05;
  e.pipeMs = {1.3, 1.3};
  e.pipeFeedback = 0.5;
  e.pipeDampHz = 7000;
  e.body = {{620, 1.6, 4}, {1900, 2.2, 6}, {4200, 2.5, 4}, {150, 0.8, -8}};
  e.rasp = 0.5;
  e.raspHz = 3400;
  e.raspQ = 1.0;
  e.intake = 0.16;
  e.intakeHz = 1400;
  e.mech = 0.06;
  e.drive = 2.4;
  e.highPassHz = 90;
  e.lowPassHz = 11000;
  return e;
}

EngineModel VTwin() {
  // Big 45° V-twin on a shared crankpin: the cylinders fire 315° and 405° apart, so the pulses come
  // in uneven pairs (the "potato" lope) with a long gap; strong first and half orders, slash-cut pipes
  // on one side, heavy flywheel hunting at idle.
  EngineModel e;
  e.name = "engine_vtwin";
  e.description = "big 45-degree V-twin, lumpy lope";
  e.baseRpm = 2100;  // 17.5 Hz cycle
  e.cycles = 36;     // 2.06 s
  e.fireAngles = {0, 315};
  e.banks = {0, 1};
  e.pulseMs = 1.5;
  e.edge = 0.35;
  e.cylinderSpread = 0.1;
  e.cycleJitter = 0.22;
  e.timingJitterMs = 0.2;
  e.hunt = 0.18;
  e.pipeMs = {5.8, 6.4};
  e.pipeFeedback = 0.45;
  e.pipeDampHz = 1800;
  e.body = {{60, 0.9, 7}, {160, 1.3, 6}, {480, 2.0, 3}, {1600, 1.0, -6}};
  e.rasp = 0.3;
  e.raspHz = 1000;
  e.raspQ = 0.8;
  e.intake = 0.06;
  e.intakeHz = 320;
  e.mech = 0.08;
  e.drive = 2.1;
  e.highPassHz = 20;
  e.lowPassHz = 3500;
  e.bank1Gain = 0.9;
  return e;
}

}  // namespace

std::vector<Recipe> EngineRecipes() {
  std::vector<Recipe> r;
  for (auto model : {Hatchback, Coupe, Pickup, Muscle, SportBike, VTwin}) {
    EngineModel e = model();
    r.push_back({e.name, [model] { return MakeEngine(model()); }});
  }
  return r;
}

}  // namespace sfxgen
