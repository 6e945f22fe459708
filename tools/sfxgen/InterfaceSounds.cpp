// Menu and event sounds: the button click, the level-complete and level-fail jingles, the reward chime,
// the fanfare of every fifth level, the health-point loss, the countdown ticks and the background music
// loop. Jingles, fanfare and music are stereo (they are never placed in the world); the click, the
// chime, the health-point loss and the ticks are mono.

#include <array>

#include "Biquad.h"
#include "Recipes.h"
#include "Reverb.h"
#include "Signal.h"
#include "Synth.h"

namespace sfxgen {

namespace {

Sound Stereo(std::string name, Buffer stereo, float peak, bool loop, std::string description) {
  if (!loop) TrimTail(stereo, 0.0005f * Peak(stereo), 2);
  NormalizePeak(stereo, peak);
  Sound s;
  s.name = std::move(name);
  s.channels = 2;
  s.samples = std::move(stereo);
  s.loop = loop;
  s.description = std::move(description);
  return s;
}

/// Adds a reverb of `send` (mono) to the stereo buffer, with its tail (one-shots).
void AddReverb(Buffer& stereo, const Buffer& send, double roomSize, float wet) {
  Reverb verb(roomSize, 0.35);
  const size_t frames = stereo.size() / 2;
  for (size_t i = 0; i < frames; ++i) {
    float l, r;
    verb.Process(i < send.size() ? send[i] : 0.f, l, r);
    stereo[2 * i] += wet * l;
    stereo[2 * i + 1] += wet * r;
  }
}

Sound Click() {
  // A short, dry tick: a bright blip on a small body, with a click of noise at the front.
  Rng rng(Rng::SeedOf("ui_click"));
  Buffer b(static_cast<size_t>(0.06 * kRate), 0.f);
  AddMode(b, 0, 1900, 0.006, 0.8f);
  AddMode(b, 0, 620, 0.012, 0.5f);
  AddNoiseGrain(b, rng, 0, 5500, 0.9, 0.0008, 0.6f);
  TrimTail(b, 0.001f * Peak(b));
  NormalizePeak(b, 0.7f);
  Sound s;
  s.name = "ui_click";
  s.samples = std::move(b);
  s.description = "button click";
  return s;
}

/// A bell-like mallet note (two-operator FM).
Buffer Bell(double midi, double seconds, double index = 1.6) { return FmTone(NoteHz(midi), seconds, 2.0, index, 0.003, seconds * 0.35); }

Sound LevelComplete() {
  // A bright rising arpeggio in D major landing on a full chord, with a sparkle above it.
  Rng rng(Rng::SeedOf("level_complete"));
  Buffer st(static_cast<size_t>(3.6 * kRate) * 2, 0.f);
  Buffer send(st.size() / 2, 0.f);
  const double arp[] = {62, 66, 69, 74};  // D4 F#4 A4 D5, an octave up below
  for (int k = 0; k < 4; ++k) {
    const long at = static_cast<long>((0.0 + 0.11 * k) * kRate);
    Buffer n = Bell(arp[k] + 12, 0.6);
    Buffer p = Pluck(rng, NoteHz(arp[k] + 12), 0.6, 0.7);
    for (size_t i = 0; i < n.size(); ++i) n[i] = 0.6f * n[i] + 0.5f * p[i];
    AddPanned(st, n, at, 0.5f, -0.4f + 0.27f * k);
    AddAt(send, n, at, 0.4f);
  }
  const long chordAt = static_cast<long>(0.46 * kRate);
  for (double m : {74.0, 78.0, 81.0, 86.0}) {
    Buffer n = Bell(m, 1.8, 1.2);
    AddPanned(st, n, chordAt, 0.32f, static_cast<float>((m - 80) / 12));
    AddAt(send, n, chordAt, 0.3f);
    for (double det : {-7.0, 7.0}) {
      Buffer pad = SoftSaw(NoteHz(m - 12), 1.6, 1800, 0.02, 1.2, det);
      AddPanned(st, pad, chordAt, 0.07f, det < 0 ? -0.6f : 0.6f);
      AddAt(send, pad, chordAt, 0.05f);
    }
  }
  // A soft low D under the chord for weight.
  {
    Buffer bass = FmTone(NoteHz(50), 1.4, 1.0, 0.6, 0.005, 0.5);
    AddPanned(st, bass, chordAt, 0.35f, 0.f);
  }
  const double sparkle[] = {86, 88, 90, 93, 95, 98};  // D pentatonic, two octaves up
  for (int k = 0; k < 9; ++k) {
    const long at = chordAt + static_cast<long>((0.05 + 0.09 * k) * kRate);
    Buffer n = Bell(sparkle[rng.Int(0, 6)], 0.4, 0.8);
    AddPanned(st, n, at, 0.09f, static_cast<float>(rng.Uniform(-0.8, 0.8)));
    AddAt(send, n, at, 0.15f);
  }
  AddReverb(st, send, 0.7, 0.9f);
  return Stereo("level_complete", std::move(st), 0.9f, false, "level complete jingle");
}

Sound LevelFail() {
  // Four falling notes on a muted, wah-filtered horn (G, F#, F, then a long E with a sagging
  // vibrato), over a soft low thud at the end.
  Rng rng(Rng::SeedOf("level_fail"));
  Buffer st(static_cast<size_t>(3.6 * kRate) * 2, 0.f);
  Buffer send(st.size() / 2, 0.f);
  struct Note {
    double midi, at, len;
  } notes[] = {{67, 0.0, 0.3}, {66, 0.32, 0.3}, {65, 0.64, 0.3}, {64, 0.98, 1.1}};
  for (const Note& nt : notes) {
    const size_t n = static_cast<size_t>((nt.len + 0.1) * kRate);
    Buffer voice(n);
    Biquad wah;
    double ph = 0;
    const bool last = nt.len > 1.0;
    for (size_t i = 0; i < n; ++i) {
      const double t = static_cast<double>(i) / kRate;
      const double vib = last ? 0.012 * std::sin(2 * M_PI * 5.0 * t) * std::min(1.0, t / 0.3) - 0.01 * t : 0.0;
      ph += NoteHz(nt.midi - 12) * (1.0 + vib) / kRate;
      const double saw = 2.0 * (ph - std::floor(ph)) - 1.0;
      if (i % 16 == 0) {
        // The mute opening and closing: the band rises, then falls as the note fades.
        const double open = std::sin(M_PI * std::min(1.0, t / nt.len)) * (last ? 0.7 : 1.0);
        wah.Set(Biquad::Type::BandPass, 350 + 1100 * open, 2.2);
      }
      double env = std::min(1.0, t / 0.02);
      if (t > nt.len) env *= std::max(0.0, 1.0 - (t - nt.len) / 0.1);
      voice[i] = static_cast<float>(env) * wah(static_cast<float>(saw));
    }
    const long at = static_cast<long>(nt.at * kRate);
    AddPanned(st, voice, at, 0.8f, 0.f);
    AddAt(send, voice, at, 0.4f);
  }
  {
    Buffer thud = FmTone(NoteHz(40), 1.0, 1.0, 0.4, 0.005, 0.25);
    AddPanned(st, thud, static_cast<long>(0.98 * kRate), 0.45f, 0.f);
  }
  (void)rng;
  AddReverb(st, send, 0.6, 0.8f);
  return Stereo("level_fail", std::move(st), 0.85f, false, "level failed jingle");
}

Sound Reward() {
  // The coin: a quick B5 then a ringing E6 on a square-ish voice, with a glint above.
  Buffer b(static_cast<size_t>(0.7 * kRate), 0.f);
  auto square = [&](double midi, double at, double len, double tau, float level) {
    const size_t n = static_cast<size_t>(len * kRate);
    Buffer v(n);
    const double hz = NoteHz(midi);
    for (size_t i = 0; i < n; ++i) {
      const double t = static_cast<double>(i) / kRate, p = 2 * M_PI * hz * t;
      const double tone = std::sin(p) + std::sin(3 * p) / 3 + std::sin(5 * p) / 5 + std::sin(7 * p) / 7;
      v[i] = static_cast<float>(AttackDecay(t, 0.002, tau) * tone);
    }
    FadeOut(v, 0.01);
    AddAt(b, v, static_cast<long>(at * kRate), level);
  };
  square(83, 0.0, 0.08, 0.2, 0.5f);
  square(88, 0.075, 0.55, 0.16, 0.5f);
  Buffer glint = FmTone(NoteHz(100), 0.4, 3.0, 1.0, 0.002, 0.08);
  AddAt(b, glint, static_cast<long>(0.08 * kRate), 0.15f);
  Reverb verb(0.4, 0.3);
  for (auto& s : b) s += 0.2f * verb.ProcessMono(s);
  TrimTail(b, 0.0005f * Peak(b));
  NormalizePeak(b, 0.8f);
  Sound s;
  s.name = "reward_coin";
  s.samples = std::move(b);
  s.description = "reward / coin chime";
  return s;
}

Sound LevelsReward() {
  // The bonus fanfare: two brassy pickup chords and a held tonic chord (D major) with a timpani roll
  // and a bell sparkle; brighter and longer than the level-complete jingle.
  Rng rng(Rng::SeedOf("levels_reward"));
  Buffer st(static_cast<size_t>(3.4 * kRate) * 2, 0.f);
  Buffer send(st.size() / 2, 0.f);
  struct Chord {
    double at, len;
    std::array<double, 4> notes;
  } chords[] = {{0.0, 0.16, {62, 66, 69, 74}}, {0.2, 0.16, {64, 67, 71, 76}}, {0.42, 1.9, {66, 69, 74, 78}}};
  for (const Chord& c : chords) {
    const long at = static_cast<long>(c.at * kRate);
    for (size_t k = 0; k < c.notes.size(); ++k)
      for (double det : {-6.0, 6.0}) {
        // Brass: a saw whose filter opens with the attack.
        Buffer n = SoftSaw(NoteHz(c.notes[k]), c.len + 0.25, 2400, 0.015, 0.25, det);
        AddPanned(st, n, at, 0.13f, static_cast<float>(-0.5 + 0.33 * static_cast<double>(k)) * (det < 0 ? 1.f : 0.6f));
        AddAt(send, n, at, 0.08f);
      }
  }
  for (int k = 0; k < 14; ++k) {  // timpani roll swelling into the last chord
    const long at = static_cast<long>((0.42 + 0.045 * k) * kRate);
    Buffer t = FmTone(NoteHz(38), 0.5, 1.0, 0.5, 0.002, 0.2);
    AddPanned(st, t, at, 0.12f + 0.02f * static_cast<float>(k % 3), 0.f);
  }
  const double sparkle[] = {86, 90, 93, 98, 102};
  for (int k = 0; k < 10; ++k) {
    Buffer n = Bell(sparkle[rng.Int(0, 5)], 0.45, 0.8);
    const long at = static_cast<long>((0.5 + 0.11 * k) * kRate);
    AddPanned(st, n, at, 0.1f, static_cast<float>(rng.Uniform(-0.9, 0.9)));
    AddAt(send, n, at, 0.15f);
  }
  AddReverb(st, send, 0.75, 0.9f);
  return Stereo("levels_reward", std::move(st), 0.9f, false, "bonus fanfare of every fifth level");
}

Sound HealthLoss() {
  // A health point lost: a soft low "bonk" falling a fifth, with a short buzz on it.
  Buffer b(static_cast<size_t>(0.5 * kRate), 0.f);
  double ph = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    ph += (NoteHz(64) * (1.0 - 0.33 * std::min(1.0, t / 0.18))) / kRate;
    const double x = std::sin(2 * M_PI * ph) + 0.3 * std::sin(4 * M_PI * ph) + 0.12 * std::sin(6 * M_PI * ph);
    b[i] = static_cast<float>(AttackDecay(t, 0.004, 0.12) * std::tanh(1.8 * x));
  }
  FadeOut(b, 0.02);
  TrimTail(b, 0.001f * Peak(b));
  NormalizePeak(b, 0.8f);
  Sound s;
  s.name = "health_loss";
  s.samples = std::move(b);
  s.description = "a health point lost";
  return s;
}

Sound Beep(const char* name, double midi, double seconds, const char* description) {
  // Countdown beeps: a clean tone with a soft edge (the square's third for presence).
  Buffer b(static_cast<size_t>(seconds * kRate), 0.f);
  const double hz = NoteHz(midi);
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kRate, p = 2 * M_PI * hz * t;
    double env = std::min(1.0, t / 0.004);
    if (t > seconds - 0.03) env *= std::max(0.0, (seconds - t) / 0.03);
    b[i] = static_cast<float>(env * (std::sin(p) + 0.2 * std::sin(3 * p)));
  }
  NormalizePeak(b, 0.7f);
  b.back() = 0.f;
  Sound s;
  s.name = name;
  s.samples = std::move(b);
  s.description = description;
  return s;
}

Sound CountdownTick() { return Beep("countdown_tick", 81, 0.14, "countdown tick (A5)"); }
Sound CountdownGo() { return Beep("countdown_go", 93, 0.5, "countdown end (A6)"); }

// ---- music ----

Buffer Kick() {
  Buffer b(static_cast<size_t>(0.35 * kRate));
  double ph = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    ph += (48 + 110 * std::exp(-t / 0.03)) / kRate;
    b[i] = static_cast<float>(AttackDecay(t, 0.001, 0.16) * std::sin(2 * M_PI * ph));
  }
  return b;
}

Buffer Snare(Rng& rng) {
  Buffer b(static_cast<size_t>(0.3 * kRate));
  Biquad bp(Biquad::Type::BandPass, 3200, 0.5), hp(Biquad::Type::HighPass, 900, 0.7);
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    b[i] = static_cast<float>(0.8 * AttackDecay(t, 0.001, 0.07)) * hp(bp(rng.Noise())) * 2.f +
           static_cast<float>(0.5 * AttackDecay(t, 0.001, 0.04) * std::sin(2 * M_PI * 190 * t));
  }
  return b;
}

Buffer Hat(Rng& rng, double tau) {
  Buffer b(static_cast<size_t>((tau * 6 + 0.01) * kRate));
  Biquad hp(Biquad::Type::HighPass, 7500, 0.7), pk(Biquad::Type::Peak, 10000, 1.0, 4);
  for (size_t i = 0; i < b.size(); ++i) b[i] = AttackDecay(static_cast<double>(i) / kRate, 0.0005, tau) * pk(hp(rng.Noise()));
  return b;
}

Buffer BassNote(double midi, double seconds) {
  const size_t n = static_cast<size_t>(seconds * kRate);
  Buffer b(n);
  const double hz = NoteHz(midi);
  OnePole lp(900);
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate, p = 2 * M_PI * hz * t;
    double env = std::min(1.0, t / 0.004) * (0.55 + 0.45 * std::exp(-t / 0.08));
    if (t > seconds - 0.03) env *= (seconds - t) / 0.03;
    const double x = std::sin(p) + 0.35 * std::sin(2 * p) + 0.15 * std::sin(3 * p);
    b[i] = lp(static_cast<float>(env * std::tanh(1.3 * x)));
  }
  return b;
}

Sound Music() {
  // 8 bars at 120 bpm in D major (16 s): | D | A | Bm | G | D | A | G | A | (the last bar leads back
  // to the first). Drums, a bouncing bass, a soft pad, a plucked arpeggio throughout and a bell
  // melody in the second half. Every note's tail wraps past the end into the start and the reverb is
  // run until the loop is periodic, so the loop is seamless.
  Rng rng(Rng::SeedOf("music_loop"));
  constexpr double beat = 0.5;
  constexpr int bars = 8;
  const size_t L = static_cast<size_t>(bars * 4 * beat * kRate);
  Buffer st(L * 2, 0.f), send(L, 0.f);
  auto at = [&](double beats) { return static_cast<long>(std::lround(beats * beat * kRate)); };

  struct Chord {
    int root;                  // bass MIDI note
    std::array<int, 3> tones;  // pad voicing
  };
  const Chord D{38, {62, 66, 69}}, A{33, {61, 64, 69}}, Bm{35, {62, 66, 71}}, G{31, {62, 67, 71}};
  const Chord progression[bars] = {D, A, Bm, G, D, A, G, A};

  Buffer kick = Kick(), snare = Snare(rng), closed = Hat(rng, 0.025), open = Hat(rng, 0.18);
  for (int bar = 0; bar < bars; ++bar) {
    const double b0 = bar * 4.0;
    // Drums: kick on 1, the "and" of 2 and 3; snare on 2 and 4; eighth-note hats, open on the last.
    for (double k : {0.0, 1.5, 2.0}) AddPanned(st, kick, at(b0 + k), 0.85f, 0.f, true);
    if (bar % 4 == 3) AddPanned(st, kick, at(b0 + 3.5), 0.5f, 0.f, true);
    for (double s : {1.0, 3.0}) {
      AddPanned(st, snare, at(b0 + s), 0.42f, 0.05f, true);
      AddAt(send, snare, at(b0 + s), 0.15f, true);
    }
    for (int e = 0; e < 8; ++e) {
      const bool isOpen = e == 7 && bar % 2 == 1;
      AddPanned(st, isOpen ? open : closed, at(b0 + 0.5 * e), e % 2 ? 0.16f : 0.11f, 0.35f, true);
    }
    // Bass: eighths on the root with octave jumps.
    const Chord& c = progression[bar];
    const int pattern[8] = {0, 0, 12, 0, 0, 12, 0, 7};
    for (int e = 0; e < 8; ++e) AddPanned(st, BassNote(c.root + pattern[e] + 12, 0.23), at(b0 + 0.5 * e), 0.42f, 0.f, true);
    // Pad: the chord for the whole bar, two detuned voices per note spread left and right.
    for (int tone : c.tones)
      for (double det : {-9.0, 9.0}) {
        Buffer pad = SoftSaw(NoteHz(tone), 2.25, 1400, 0.25, 0.45, det);
        AddPanned(st, pad, at(b0), 0.055f, det < 0 ? -0.7f : 0.7f, true);
        AddAt(send, pad, at(b0), 0.05f, true);
      }
    // Arpeggio: sixteenths over the chord an octave up.
    const int arp[8] = {0, 1, 2, 1, 0, 2, 1, 2};
    for (int s = 0; s < 16; ++s) {
      const int tone = c.tones[static_cast<size_t>(arp[s % 8])] + 12 + (s % 8 == 5 ? 12 : 0);
      Buffer p = Pluck(rng, NoteHz(tone), 0.35, 0.55, 0.994);
      AddPanned(st, p, at(b0 + 0.25 * s), s % 4 == 0 ? 0.16f : 0.11f, -0.35f, true);
      AddAt(send, p, at(b0 + 0.25 * s), 0.12f, true);
    }
  }
  // Melody (bars 5-8): beats from the loop start, MIDI note, length in beats.
  struct Note {
    double beat;
    int midi;
    double len;
  } melody[] = {
      {16, 78, 1}, {17, 81, 1}, {18, 83, 0.5}, {18.5, 81, 0.5}, {19, 78, 1},
      {20, 76, 1}, {21, 73, 1}, {22, 76, 2},
      {24, 74, 1}, {25, 71, 0.5}, {25.5, 74, 0.5}, {26, 79, 1}, {27, 78, 1},
      {28, 76, 1.5}, {29.5, 73, 0.5}, {30, 76, 1}, {31, 69, 1},
  };
  for (const Note& n : melody) {
    Buffer b = Bell(n.midi, n.len * beat + 0.6, 1.3);
    AddPanned(st, b, at(n.beat), 0.2f, 0.2f, true);
    AddAt(send, b, at(n.beat), 0.3f, true);
  }
  // Reverb over the loop until it repeats exactly (see Signal.h).
  Reverb verb(0.72, 0.4);
  Buffer wet = PeriodicStereo(L, 3, [&](size_t i, float& l, float& r) { verb.Process(send[i], l, r); });
  Biquad hpL(Biquad::Type::HighPass, 30, 0.7071), hpR(Biquad::Type::HighPass, 30, 0.7071);
  Buffer out = PeriodicStereo(L, 2, [&](size_t i, float& l, float& r) {
    l = SoftClip(1.1f * hpL(st[2 * i] + 0.8f * wet[2 * i]));
    r = SoftClip(1.1f * hpR(st[2 * i + 1] + 0.8f * wet[2 * i + 1]));
  });
  return Stereo("music_loop", std::move(out), 0.89f, true, "background music, 120 bpm, D major");
}

}  // namespace

std::vector<Recipe> InterfaceRecipes() {
  return {{"ui_click", Click},
          {"level_complete", LevelComplete},
          {"level_fail", LevelFail},
          {"reward_coin", Reward},
          {"levels_reward", LevelsReward},
          {"health_loss", HealthLoss},
          {"countdown_tick", CountdownTick},
          {"countdown_go", CountdownGo},
          {"music_loop", Music}};
}

}  // namespace sfxgen
