// uigen: every sprite of the user interface, drawn at build time (no image file is kept in the
// repository): panels and discs for widgets, the instrument cluster's dials, ticks and needles, the
// damage panel's car, wheel and engine symbols, and the touch controls' icons. All white on
// transparent; widgets tint them. Output is deterministic.
//
//   uigen --out DIR [--font FILE]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Sprite.h"

using namespace uigen;

namespace {

constexpr float kPi = 3.14159265358979f;

// Subtracting the sine turns y up into the image's y down, so angles match Sector's: radius 28 at
// 90° from (64, 64) gives (64, 36).
P Polar(P c, float r, float deg) { return {c.x + r * std::cos(deg * kPi / 180.f), c.y - r * std::sin(deg * kPi / 180.f)}; }

/// The instrument's sweep: from 225° (lower left) clockwise over the top to -45° (lower right).
constexpr float kSweepFrom = 225.f, kSweep = 270.f;

// One sprite to make: name becomes the file name, and w and h have to suit draw, whose coordinates
// are absolute pixels. The font is passed to each function so that they share one signature;
// HandBrake is the one that uses it.
struct Job {
  std::string name;
  int w, h;
  void (*draw)(Sprite&, const std::string& font);
};

// ---- widget shapes -------------------------------------------------------------------------------

void Panel(Sprite& s, const std::string&) { s.Fill(RoundRect({32, 32}, 32, 32, 20)); }          // sliced, border 24
void Pill(Sprite& s, const std::string&) { s.Fill(RoundRect({32, 32}, 32, 32, 31.5f)); }        // sliced, border 31
// Outline straddles the edge, so a half size of 30.5 with a 3 px line covers 29 to 32 and just
// reaches the sprite's border.
void PanelFrame(Sprite& s, const std::string&) { s.Fill(Outline(RoundRect({32, 32}, 30.5f, 30.5f, 19), 3)); }
void Disc(Sprite& s, const std::string&) { s.Fill(Circle({128, 128}, 126)); }
void DiscFrame(Sprite& s, const std::string&) { s.Fill(Ring({128, 128}, 122, 6)); }
// Smoothstep of the distance to the centre: it is flat at both ends, so neither the middle nor the
// rim shows an edge. Halfway out, t is 0.5 and alpha is 0.5.
void SoftDisc(Sprite& s, const std::string&) {
  s.Paint([](P p) {
    float d = std::sqrt((p.x - 128) * (p.x - 128) + (p.y - 128) * (p.y - 128)) / 128.f;
    float t = std::clamp(1.f - d, 0.f, 1.f);
    return t * t * (3.f - 2.f * t);
  });
}
void GaugeRing(Sprite& s, const std::string&) { s.Fill(Ring({256, 256}, 236, 24)); }  // radial-filled arcs
void GaugeRingThin(Sprite& s, const std::string&) { s.Fill(Ring({256, 256}, 243, 8)); }
void GearRing(Sprite& s, const std::string&) { s.Fill(Ring({128, 128}, 116, 12)); }

// 32 steps over 270° put a tick each 8.44° and a major one each 33.75°; i = 16 lands at 90°,
// straight up. Major ticks with their round caps end at radius 218.5, short of GaugeRing's inner
// edge at 224.
void TachTicks(Sprite& s, const std::string&) {
  P c{256, 256};
  const int major = 8, minorPerMajor = 4;
  for (int i = 0; i <= major * minorPerMajor; ++i) {
    float a = kSweepFrom - kSweep * static_cast<float>(i) / static_cast<float>(major * minorPerMajor);
    bool isMajor = i % minorPerMajor == 0;
    bool isHalf = i % (minorPerMajor / 2) == 0;
    // Major ticks are also multiples of two, so isMajor has to be tested before isHalf.
    float r0 = isMajor ? 178.f : isHalf ? 192.f : 200.f;
    s.Fill(Segment(Polar(c, r0, a), Polar(c, 214.f, a), isMajor ? 4.5f : 2.f));
  }
}

void SmallTicks(Sprite& s, const std::string&) {  // the turbo gauge: a half circle over the top
  P c{128, 128};
  for (int i = 0; i <= 8; ++i) {
    // Runs from 180° on the left to 0° on the right in steps of 22.5°; even steps are the long,
    // thick ticks.
    float a = 180.f - 180.f * static_cast<float>(i) / 8.f;
    s.Fill(Segment(Polar(c, i % 2 ? 100.f : 88.f, a), Polar(c, 112.f, a), i % 2 ? 2.5f : 4.f));
  }
  s.Fill(Sector(Ring(c, 120, 6), c, 0.f, 180.f));
}

void Needle(Sprite& s, const std::string&) {  // 24 × 200, pivot 10 px above the bottom
  s.Fill(Polygon({{6.5f, 194}, {17.5f, 194}, {13.2f, 8}, {10.8f, 8}}, 1.5f));
}

// The order matters: the hole is cut from the disc, then the pin is filled back in, leaving a
// clear ring from radius 10 to 16.
void Hub(Sprite& s, const std::string&) {
  s.Fill(Circle({64, 64}, 40));
  s.Cut(Circle({64, 64}, 16));
  s.Fill(Circle({64, 64}, 10));
}

// ---- damage panel ------------------------------------------------------------------------------------

void CarTop(Sprite& s, const std::string&) {  // 128 × 256, seen from above, nose up
  s.Fill(Outline(RoundRect({64, 128}, 50, 118, 40), 7));
  s.Fill(Polygon({{28, 84}, {100, 84}, {90, 112}, {38, 112}}, 4), 0.9f);   // windscreen
  s.Fill(Polygon({{38, 186}, {90, 186}, {98, 206}, {30, 206}}, 4), 0.9f);  // rear window
}

void WheelIcon(Sprite& s, const std::string&) {  // 64 × 96 tyre seen from above
  s.Fill(RoundRect({32, 48}, 26, 44, 10));
  for (int i = 0; i < 5; ++i) s.Cut(RoundRect({32, 16.f + 16.f * static_cast<float>(i)}, 16, 2.2f, 2));
}

void EngineIcon(Sprite& s, const std::string&) {  // the engine warning lamp's outline
  // Keeping the polygon as a shape lets Outline trace it 4 px to each side; the two stems drawn
  // afterwards end on that line and merge with it.
  Shape block = Polygon({{30, 44}, {86, 44}, {96, 54}, {104, 54}, {104, 46}, {116, 46}, {116, 98}, {104, 98}, {104, 88},
                         {92, 88}, {80, 100}, {44, 100}, {36, 90}, {22, 90}, {22, 62}, {30, 62}},
                        2);
  s.Fill(Outline(block, 8));
  s.Fill(Segment({46, 30}, {74, 30}, 5));
  s.Fill(Segment({60, 30}, {60, 44}, 4));
  s.Fill(Segment({10, 62}, {10, 90}, 4));
  s.Fill(Segment({10, 76}, {22, 76}, 4));
}

// ---- touch control icons (128 × 128) -------------------------------------------------------------

void SteerLeft(Sprite& s, const std::string&) { s.Fill(Polygon({{30, 64}, {88, 26}, {88, 102}}, 8)); }
void SteerRight(Sprite& s, const std::string&) { s.Fill(Polygon({{98, 64}, {40, 26}, {40, 102}}, 8)); }
// The two strokes share an end, and their round caps form the tip; as Fill takes the larger alpha,
// the overlap leaves no seam.
void ChevronUp(Sprite& s, const std::string&) {
  s.Fill(Segment({32, 78}, {64, 46}, 9));
  s.Fill(Segment({64, 46}, {96, 78}, 9));
}
void ChevronDown(Sprite& s, const std::string&) {
  s.Fill(Segment({32, 50}, {64, 82}, 9));
  s.Fill(Segment({64, 82}, {96, 50}, 9));
}

void PedalGas(Sprite& s, const std::string&) {  // tall, narrow, ribbed
  s.Fill(RoundRect({64, 64}, 26, 54, 12));
  for (int i = 0; i < 6; ++i) s.Cut(RoundRect({64, 26.f + 15.f * static_cast<float>(i)}, 15, 2.5f, 2.5f));
}

void PedalBrake(Sprite& s, const std::string&) {  // wide, ribbed
  s.Fill(RoundRect({64, 64}, 46, 36, 12));
  for (int i = 0; i < 4; ++i) s.Cut(RoundRect({64, 42.f + 15.f * static_cast<float>(i)}, 32, 2.5f, 2.5f));
}

void Boost(Sprite& s, const std::string&) {  // a lightning bolt
  s.Fill(Polygon({{74, 8}, {30, 72}, {60, 72}, {50, 120}, {98, 52}, {68, 52}}, 3));
}

void HandBrake(Sprite& s, const std::string& font) {  // (P) in a circle with brackets
  P c{64, 64};
  s.Fill(Ring(c, 34, 8));
  // Both brackets span 80°: 140 to 220 on the left, and -40 to 40 on the right, where Sector
  // handles the wrap through 0°. They cover radii 48 to 56, clear of the inner ring's 30 to 38.
  s.Fill(Sector(Ring(c, 52, 8), c, 140.f, 220.f));
  s.Fill(Sector(Ring(c, 52, 8), c, -40.f, 40.f));
  s.Text(font, "P", 44, 64, 64);
}

void Lights(Sprite& s, const std::string&) {  // headlamp with beams
  s.Fill(Sector(Circle({58, 64}, 34), {58, 64}, 90.f, 270.f));
  s.Fill(RoundRect({62, 64}, 8, 34, 4));
  for (int i = 0; i < 5; ++i) {
    float y = 34.f + 15.f * static_cast<float>(i);
    s.Fill(Segment({80, y}, {114, y + 6}, 4.5f));
  }
}

// d mirrors the arrow about x = 64. With left set, the tip is at x 20, the head's base at 60 and
// the shaft runs from 54 to 110, overlapping the head so that no gap shows. Mirroring reverses the
// winding, which Polygon accepts.
void Arrow(Sprite& s, bool left) {
  float d = left ? 1.f : -1.f;
  s.Fill(Polygon({{64 - 44 * d, 64}, {64 - 4 * d, 26}, {64 - 4 * d, 102}}, 4));
  s.Fill(RoundRect({64 + 18 * d, 64}, 28, 14, 4));
}
void IndicatorLeft(Sprite& s, const std::string&) { Arrow(s, true); }
void IndicatorRight(Sprite& s, const std::string&) { Arrow(s, false); }

void Hazard(Sprite& s, const std::string&) {
  s.Fill(Outline(Polygon({{64, 14}, {116, 106}, {12, 106}}, 6), 10));
  s.Fill(Outline(Polygon({{64, 52}, {88, 94}, {40, 94}}, 3), 7));
}

void Trailer(Sprite& s, const std::string&) {
  s.Fill(Outline(RoundRect({76, 56}, 38, 28, 6), 9));
  // The wheel comes after the frame so that it covers the lower line; its hole starts at y 89,
  // just below that line, which ends at 88.5.
  s.Fill(Circle({76, 94}, 14));
  s.Cut(Circle({76, 94}, 5));
  s.Fill(Segment({38, 78}, {12, 78}, 4.5f));
  s.Fill(Circle({12, 78}, 8));
}

void CameraView(Sprite& s, const std::string&) {
  s.Fill(RoundRect({64, 70}, 50, 34, 10));
  s.Fill(RoundRect({52, 34}, 18, 8, 4));
  // Has to come after the body and before the lens: it leaves a clear ring from radius 13 to 22.
  s.Cut(Circle({64, 70}, 22));
  s.Fill(Circle({64, 70}, 13));
}

// Draws the arc and puts the head on the end the arrow turns towards: the to angle for
// counter-clockwise, the from angle for clockwise. dir is the sign of that turn in Sector's
// degrees.
void CircularArrow(Sprite& s, P c, float r, float from, float to, bool clockwise) {
  s.Fill(Sector(Ring(c, r, 10), c, from, to));
  float tip = clockwise ? from : to;
  float dir = clockwise ? -1.f : 1.f;
  // For 20 to 160 counter-clockwise, the barbs lie at 156° on radii 60 and 24, and the tip at
  // 182°. Point a, at 160°, lies ahead of the barbs and notches the back of the head.
  P a = Polar(c, r, tip), out = Polar(c, r + 18, tip - 4 * dir), in = Polar(c, r - 18, tip - 4 * dir);
  P head = Polar(c, r, tip + 22 * dir);
  s.Fill(Polygon({out, head, in, a}, 1));
}

void Reset(Sprite& s, const std::string&) {  // upright again: a turning arrow round a car body
  // 420° is 60° plus a full turn, so the arc runs 300° through the bottom. The head's tip reaches
  // 82°, inside the open gap from 60° to 120°.
  CircularArrow(s, {64, 64}, 42, 120.f, 420.f, false);
  s.Fill(RoundRect({64, 70}, 18, 10, 4));
  s.Fill(Polygon({{52, 60}, {76, 60}, {70, 50}, {58, 50}}, 2));
}

// Two arcs of 140°, half a turn apart; each head's tip stops 18° before the start of the other
// arc.
void Restart(Sprite& s, const std::string&) {
  CircularArrow(s, {64, 64}, 42, 20.f, 160.f, false);
  CircularArrow(s, {64, 64}, 42, 200.f, 340.f, false);
}

void Repair(Sprite& s, const std::string&) {  // a wrench
  s.Fill(Segment({42, 86}, {88, 40}, 10));
  s.Fill(Circle({92, 36}, 22));
  s.Cut(Polygon({{92, 36}, {118, 10}, {126, 26}, {104, 48}}, 0));
  s.Cut(Circle({92, 36}, 8));
  s.Fill(Circle({36, 92}, 20));
  s.Cut(Circle({36, 92}, 7));
}

void NextCar(Sprite& s, const std::string&) {
  s.Fill(RoundRect({54, 74}, 44, 14, 7));
  s.Fill(Polygon({{28, 62}, {40, 42}, {72, 42}, {86, 62}}, 4));
  // The arches are cut at radius 12 and the wheels filled at 8, which leaves a 4 px gap round each
  // wheel.
  s.Cut(Circle({30, 90}, 12));
  s.Cut(Circle({78, 90}, 12));
  s.Fill(Circle({30, 90}, 8));
  s.Fill(Circle({78, 90}, 8));
  s.Fill(Segment({106, 48}, {118, 64}, 4.5f));
  s.Fill(Segment({118, 64}, {106, 80}, 4.5f));
}

void MenuDots(Sprite& s, const std::string&) {
  for (int i = 0; i < 3; ++i) s.Fill(Circle({34.f + 30.f * static_cast<float>(i), 64}, 10));
}

// ---- the in-level interface ----

void Heart(Sprite& s, const std::string&) {
  s.Fill(Circle({44, 48}, 26));
  s.Fill(Circle({84, 48}, 26));
  s.Fill(Polygon({{20, 58}, {108, 58}, {64, 110}}, 4));
}

void HeartOutline(Sprite& s, const std::string&) {
  // The three parts are joined by their smallest distance before outlining; outlining them one by
  // one would draw lines across the inside. The numbers repeat Heart's, so a change to one has to
  // be made in the other to keep the edges matched.
  Shape body = [](P p) {
    return std::min({Circle({44, 48}, 26)(p), Circle({84, 48}, 26)(p), Polygon({{20, 58}, {108, 58}, {64, 110}}, 4)(p)});
  };
  s.Fill(Outline(body, 9));
}

void Pause(Sprite& s, const std::string&) {
  s.Fill(RoundRect({46, 64}, 12, 38, 5));
  s.Fill(RoundRect({82, 64}, 12, 38, 5));
}

void Play(Sprite& s, const std::string&) { s.Fill(Polygon({{40, 24}, {104, 64}, {40, 104}}, 8)); }

void Coin(Sprite& s, const std::string&) {  // a coin with a raised rim and a star in the middle
  s.Fill(Circle({64, 64}, 58));
  // Clears radii 43.5 to 48.5, which sets the rim apart from the face; the star is cut too, so it
  // shows as a hole.
  s.Cut(Ring({64, 64}, 46, 5));
  std::vector<P> star;
  // Ten points 36° apart, alternating between radius 28 and 12; starting at 90° puts the first tip
  // straight up at (64, 36).
  for (int i = 0; i < 10; ++i) star.push_back(Polar({64, 64}, i % 2 ? 12.f : 28.f, 90.f + 36.f * static_cast<float>(i)));
  s.Cut(Polygon(star, 1));
}

void Star(Sprite& s, const std::string&) {
  std::vector<P> star;
  // The centre is at y 68, not 64, because a five-pointed star reaches 58 px up but about 47 px
  // down.
  for (int i = 0; i < 10; ++i) star.push_back(Polar({64, 68}, i % 2 ? 24.f : 58.f, 90.f + 36.f * static_cast<float>(i)));
  s.Fill(Polygon(star, 3));
}

void Home(Sprite& s, const std::string&) {
  s.Fill(Polygon({{64, 14}, {118, 62}, {10, 62}}, 4));
  s.Fill(RoundRect({64, 84}, 38, 30, 4));
  s.Cut(RoundRect({64, 96}, 11, 18, 3));
}

// Shared by SoundOn and SoundOff, so the body is identical in both; without the font parameter it
// does not fit Job's draw.
void Speaker(Sprite& s) {
  s.Fill(RoundRect({28, 64}, 14, 20, 3));
  s.Fill(Polygon({{28, 44}, {66, 18}, {66, 110}, {28, 84}}, 3));
}

void SoundOn(Sprite& s, const std::string&) {
  Speaker(s);
  s.Fill(Sector(Ring({66, 64}, 26, 8), {66, 64}, -50.f, 50.f));
  s.Fill(Sector(Ring({66, 64}, 46, 8), {66, 64}, -50.f, 50.f));
}

void SoundOff(Sprite& s, const std::string&) {
  Speaker(s);
  s.Fill(Segment({84, 46}, {116, 82}, 6));
  s.Fill(Segment({116, 46}, {84, 82}, 6));
}

void Clock(Sprite& s, const std::string&) {
  s.Fill(Ring({64, 66}, 50, 10));
  s.Fill(Segment({64, 66}, {64, 34}, 6));
  s.Fill(Segment({64, 66}, {86, 78}, 6));
  s.Fill(RoundRect({64, 10}, 12, 6, 3));
}

void Flag(Sprite& s, const std::string&) {  // a chequered finish flag on its pole
  s.Fill(RoundRect({24, 66}, 5, 52, 2));
  const float x0 = 30, y0 = 18, cell = 16;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 5; ++c)
      if ((r + c) % 2 == 0)
        s.Fill(RoundRect({x0 + cell * (static_cast<float>(c) + 0.5f), y0 + cell * (static_cast<float>(r) + 0.5f)}, cell / 2, cell / 2, 0));
  // 40 and 32 are half of 5 and 4 cells of 16 px; they have to follow if the grid changes.
  s.Fill(Outline(RoundRect({x0 + 40, y0 + 32}, 40, 32, 1), 3));
}


// ---- menu icons (128 × 128 unless said) ----------------------------------------------------------

void Lock(Sprite& s, const std::string&) {
  s.Fill(Sector(Ring({64, 50}, 26, 10), {64, 50}, 0.f, 180.f));
  // The legs stand at 64 ± 26 with a half width of 5, matching the ring's radius and thickness,
  // and run on below the body's top at y 54, so shackle and body join.
  s.Fill(Segment({38, 50}, {38, 62}, 5));
  s.Fill(Segment({90, 50}, {90, 62}, 5));
  s.Fill(RoundRect({64, 84}, 38, 30, 8));
  s.Cut(Circle({64, 80}, 7));
  s.Cut(RoundRect({64, 92}, 3, 9, 2));
}

void ChevronLeft(Sprite& s, const std::string&) {
  s.Fill(Segment({78, 28}, {42, 64}, 10));
  s.Fill(Segment({42, 64}, {78, 100}, 10));
}
void ChevronRight(Sprite& s, const std::string&) {
  s.Fill(Segment({50, 28}, {86, 64}, 10));
  s.Fill(Segment({86, 64}, {50, 100}, 10));
}

void Garage(Sprite& s, const std::string&) {  // a garage with a roll-up door
  s.Fill(Outline(Polygon({{14, 54}, {64, 18}, {114, 54}, {114, 112}, {14, 112}}, 4), 9));
  for (int i = 0; i < 4; ++i) s.Fill(RoundRect({64, 66.f + 12.f * static_cast<float>(i)}, 32, 3.5f, 2));
}

void Cog(Sprite& s, const std::string&) {
  P c{64, 64};
  s.Fill(Circle(c, 40));
  for (int i = 0; i < 8; ++i) {
    float a = 45.f * static_cast<float>(i);
    // Teeth start at radius 36, inside the disc's 40, so no gap opens at their root.
    s.Fill(Segment(Polar(c, 36, a), Polar(c, 54, a), 11));
  }
  s.Cut(Circle(c, 17));
}

void Check(Sprite& s, const std::string&) {
  s.Fill(Segment({24, 66}, {52, 94}, 10));
  s.Fill(Segment({52, 94}, {104, 36}, 10));
}

void Cross(Sprite& s, const std::string&) {
  s.Fill(Segment({32, 32}, {96, 96}, 10));
  s.Fill(Segment({96, 32}, {32, 96}, 10));
}

void SpeakerIcon(Sprite& s, const std::string&) {
  s.Fill(Polygon({{16, 48}, {38, 48}, {66, 20}, {66, 108}, {38, 80}, {16, 80}}, 4));
  s.Fill(Sector(Ring({66, 64}, 22, 8), {66, 64}, -50.f, 50.f));
  s.Fill(Sector(Ring({66, 64}, 44, 8), {66, 64}, -50.f, 50.f));
}

void Note(Sprite& s, const std::string&) {
  s.Fill(Circle({40, 96}, 16));
  s.Fill(Circle({94, 84}, 16));
  s.Fill(Segment({54, 96}, {54, 28}, 5));
  s.Fill(Segment({108, 84}, {108, 16}, 5));
  s.Fill(Polygon({{50, 24}, {112, 10}, {112, 30}, {50, 44}}, 2));
}

void Film(Sprite& s, const std::string&) {  // a clapperboard-like play screen
  s.Fill(Outline(RoundRect({64, 68}, 52, 40, 10), 9));
  s.Fill(Polygon({{52, 48}, {52, 88}, {84, 68}}, 4));
}

void Cart(Sprite& s, const std::string&) {
  s.Fill(Segment({10, 24}, {28, 24}, 5));
  s.Fill(Polygon({{26, 34}, {118, 34}, {104, 80}, {38, 80}}, 4));
  s.Fill(Circle({46, 102}, 10));
  s.Fill(Circle({96, 102}, 10));
}

void Shield(Sprite& s, const std::string&) {
  s.Fill(Outline(Polygon({{64, 12}, {108, 28}, {104, 72}, {64, 116}, {24, 72}, {20, 28}}, 6), 9));
  s.Fill(Segment({44, 64}, {58, 78}, 6));
  s.Fill(Segment({58, 78}, {86, 48}, 6));
}

void Exit(Sprite& s, const std::string&) {  // a door with an arrow leaving it
  s.Fill(Outline(RoundRect({44, 64}, 28, 48, 6), 8));
  s.Fill(Segment({62, 64}, {108, 64}, 6));
  s.Fill(Polygon({{96, 46}, {120, 64}, {96, 82}}, 3));
}

void Gamepad(Sprite& s, const std::string&) {
  s.Fill(RoundRect({64, 68}, 54, 30, 26));
  // Two crossing bars make the direction pad; Cut takes the smaller alpha, so their overlap looks
  // no different.
  s.Cut(RoundRect({38, 68}, 14, 4, 2));
  s.Cut(RoundRect({38, 68}, 4, 14, 2));
  s.Cut(Circle({88, 60}, 6));
  s.Cut(Circle({100, 74}, 6));
}

void Trophy(Sprite& s, const std::string&) {
  s.Fill(Polygon({{32, 16}, {96, 16}, {90, 58}, {64, 78}, {38, 58}}, 6));
  s.Fill(Sector(Ring({32, 38}, 18, 6), {32, 38}, 90.f, 270.f));
  s.Fill(Sector(Ring({96, 38}, 18, 6), {96, 38}, -90.f, 90.f));
  s.Fill(RoundRect({64, 92}, 8, 14, 2));
  s.Fill(RoundRect({64, 110}, 30, 8, 4));
}

void Road(Sprite& s, const std::string&) {  // a road running into the distance (test track)
  s.Fill(Polygon({{50, 14}, {78, 14}, {120, 114}, {8, 114}}, 2));
  for (int i = 0; i < 3; ++i) {
    // Dashes grow towards the viewer: y 24 to 38, 56 to 74 and 88 to 110, with lower edges 6, 9
    // and 12 px wide.
    float y0 = 24.f + 32.f * static_cast<float>(i), y1 = y0 + 14.f + 4.f * static_cast<float>(i);
    s.Cut(Polygon({{62, y0}, {66, y0}, {67.f + 1.5f * static_cast<float>(i), y1}, {61.f - 1.5f * static_cast<float>(i), y1}}, 0));
  }
}

void HeartCracked(Sprite& s, const std::string&) {  // mode 1: crashes cost health
  s.Fill(Circle({44, 50}, 28));
  s.Fill(Circle({84, 50}, 28));
  s.Fill(Polygon({{18, 60}, {110, 60}, {64, 112}}, 4));
  // Comes last, because it has to cut through the circles and the triangle alike; rounding 0 keeps
  // the crack's corners sharp.
  s.Cut(Polygon({{66, 24}, {56, 52}, {70, 62}, {58, 92}, {62, 92}, {76, 60}, {62, 50}, {72, 24}}, 0));
}

void Vignette(Sprite& s, const std::string&) {  // 256 × 256: dark at the edges, clear in the middle
  s.Paint([](P p) {
    float dx = (p.x - 128.f) / 128.f, dy = (p.y - 128.f) / 128.f;
    // Dividing by √2 makes the corners 1. Alpha stays 0 up to 0.35; the middle of an edge, at
    // 0.707, gives t 0.55 and alpha 0.30.
    float d = std::sqrt(dx * dx + dy * dy) / 1.41421f;
    float t = std::clamp((d - 0.35f) / 0.65f, 0.f, 1.f);
    return t * t;
  });
}

void Gradient(Sprite& s, const std::string&) {  // 8 × 256: opaque at the bottom, clear at the top
  // Pixel centres give 0.002 for the first row and 0.998 for the last, which Save rounds to 0 and
  // 255.
  s.Paint([](P p) { return std::clamp(p.y / 256.f, 0.f, 1.f); });
}
}  // namespace

int main(int argc, char** argv) {
  std::string out, font = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
  // Reads flags in pairs; an unknown flag is skipped with its value, and a last argument without a
  // partner is ignored.
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string a = argv[i];
    if (a == "--out") out = argv[i + 1];
    else if (a == "--font") font = argv[i + 1];
  }
  if (out.empty()) {
    std::fprintf(stderr, "usage: uigen --out DIR [--font FILE]\n");
    return 2;
  }
  // Save opens files but makes no folders, so this comes first; an existing folder is fine.
  std::filesystem::create_directories(out);
  // Names have to differ, or a later sprite would overwrite an earlier file.
  const Job jobs[] = {
      {"panel", 64, 64, Panel},           {"pill", 64, 64, Pill},
      {"panel_frame", 64, 64, PanelFrame}, {"disc", 256, 256, Disc},
      {"disc_frame", 256, 256, DiscFrame}, {"soft_disc", 256, 256, SoftDisc},
      {"gauge_ring", 512, 512, GaugeRing}, {"gauge_ring_thin", 512, 512, GaugeRingThin},
      {"gear_ring", 256, 256, GearRing},   {"tach_ticks", 512, 512, TachTicks},
      {"small_ticks", 256, 256, SmallTicks}, {"needle", 24, 200, Needle},
      {"hub", 128, 128, Hub},              {"car_top", 128, 256, CarTop},
      {"wheel", 64, 96, WheelIcon},        {"engine", 128, 128, EngineIcon},
      {"steer_left", 128, 128, SteerLeft}, {"steer_right", 128, 128, SteerRight},
      {"chevron_up", 128, 128, ChevronUp}, {"chevron_down", 128, 128, ChevronDown},
      {"pedal_gas", 128, 128, PedalGas},   {"pedal_brake", 128, 128, PedalBrake},
      {"boost", 128, 128, Boost},          {"handbrake", 128, 128, HandBrake},
      {"lights", 128, 128, Lights},        {"indicator_left", 128, 128, IndicatorLeft},
      {"indicator_right", 128, 128, IndicatorRight}, {"hazard", 128, 128, Hazard},
      {"trailer", 128, 128, Trailer},      {"camera", 128, 128, CameraView},
      {"reset", 128, 128, Reset},          {"restart", 128, 128, Restart},
      {"repair", 128, 128, Repair},        {"next_car", 128, 128, NextCar},
      {"menu_dots", 128, 128, MenuDots},
      {"heart", 128, 128, Heart},          {"heart_outline", 128, 128, HeartOutline},
      {"pause", 128, 128, Pause},          {"play", 128, 128, Play},
      {"coin", 128, 128, Coin},            {"star", 128, 128, Star},
      {"home", 128, 128, Home},            {"sound_on", 128, 128, SoundOn},
      {"sound_off", 128, 128, SoundOff},   {"clock", 128, 128, Clock},
      {"flag", 128, 128, Flag},
      {"lock", 128, 128, Lock},
      {"chevron_left", 128, 128, ChevronLeft},
      {"chevron_right", 128, 128, ChevronRight},
      {"garage", 128, 128, Garage},
      {"cog", 128, 128, Cog},
      {"check", 128, 128, Check},
      {"cross", 128, 128, Cross},
      {"speaker", 128, 128, SpeakerIcon},
      {"note", 128, 128, Note},
      {"film", 128, 128, Film},
      {"cart", 128, 128, Cart},
      {"shield", 128, 128, Shield},
      {"exit", 128, 128, Exit},
      {"gamepad", 128, 128, Gamepad},
      {"trophy", 128, 128, Trophy},
      {"road", 128, 128, Road},
      {"heart_cracked", 128, 128, HeartCracked},
      {"vignette", 256, 256, Vignette},
      {"gradient", 8, 256, Gradient},
  };
  int failed = 0;
  for (const Job& j : jobs) {
    Sprite s(j.w, j.h);
    j.draw(s, font);
    std::string path = out + "/" + j.name + ".png";
    // A failed write is counted and the run goes on, so one pass reports each bad path; the exit
    // status is then 1.
    if (!s.Save(path)) {
      std::fprintf(stderr, "uigen: cannot write %s\n", path.c_str());
      ++failed;
    }
  }
  std::printf("uigen: %zu sprites in %s\n", std::size(jobs) - static_cast<size_t>(failed), out.c_str());
  return failed ? 1 : 0;
}
