/*
 * Turns the JSON text of a car into a CarDescription whose fields agree with each other. Load only
 * fetches the text; Parse does the rest in three stages: read the fields through nested
 * ObjectReaders with a range for each number, fill in heights and pillar positions that were left
 * out, and compare fields with one another. The last two stages are interleaved, because a derived
 * value needs fields that were checked before it and is then checked itself. Failures found here
 * leave as a DescriptionError, and the first one ends the parse. Body geometry such as the roof
 * start and the rear window base is computed here just for the checks and is not stored.
 */
#include "carmesh/CarDescription.h"

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "carmesh/DescriptionError.h"
#include "carmesh/ObjectReader.h"

namespace carmesh {

namespace {

using nlohmann::json;
using detail::Number;

void ReadLamp(ObjectReader r, LampBox& lamp) {
  r.Float("width", lamp.width, 0.03, 1.2, true);
  r.Float("height", lamp.height, 0.02, 0.6, true);
  r.Float("centerHeight", lamp.centerHeight, 0.1, 2.0, true);
  r.Float("inset", lamp.inset, -0.2, 0.8, false);
  r.Finish();
}

}  // namespace

// Returns the same words that Parse accepts for boot.shape, so a new shape has to be added in both
// places.
const char* ToString(BootShape shape) {
  switch (shape) {
    case BootShape::Hatch: return "hatch";
    case BootShape::Notch: return "notch";
    case BootShape::Fastback: return "fastback";
    case BootShape::Bed: return "bed";
  }
  // Reached only by a value outside the four enumerators. With no default case, a compiler can
  // still warn when a new enumerator is not handled.
  return "?";
}

CarDescription CarDescription::Load(const std::filesystem::path& file) {
  // Binary mode keeps line endings untouched, so byte positions in JSON error messages match the
  // file on disk.
  std::ifstream in(file, std::ios::binary);
  if (!in) throw DescriptionError(file.string(), "", "cannot open the file");
  std::stringstream text;
  text << in.rdbuf();
  return Parse(text.str(), file);
}

// Works on a local description that starts with the header's defaults. A negative default marks a
// value to derive; the ranges for those fields exclude negatives, so a file cannot supply the
// marker itself.
CarDescription CarDescription::Parse(const std::string& text, const std::filesystem::path& file) {
  const std::string f = file.string();
  json root;
  try {
    root = json::parse(text);
  } catch (const json::parse_error& e) {
    // The library's exception is translated so that callers handle bad syntax and bad values the
    // same way. The field is empty because no field has been reached yet.
    throw DescriptionError(f, "", std::string("not valid JSON: ") + e.what());
  }

  CarDescription d;
  d.file = file;
  d.name = file.stem().string();
  ObjectReader r(root, f, "");
  std::string kind = "car";
  r.Choice("kind", kind, {"car"}, false);
  r.String("name", d.name, false);
  r.Float("mass", d.mass, 100, 20000, true);
  r.Float("weightFront", d.weightFront, 0.2, 0.8, false);
  r.Int("doors", d.doors, 2, 4, true);
  // The range 2 to 4 still lets 3 through, hence this second test.
  if (d.doors != 2 && d.doors != 4) r.Fail("doors", "must be 2 or 4 (got " + std::to_string(d.doors) + ")");
  std::string side = "left";
  r.Choice("driverSide", side, {"left", "right"}, false);
  d.driverSide = side == "left" ? DriverSide::Left : DriverSide::Right;
  r.Float("length", d.length, 2.5, 7.0, true);
  r.Float("width", d.width, 1.2, 2.6, true);
  r.Float("height", d.height, 0.9, 2.6, true);
  r.Float("wheelbase", d.wheelbase, 1.5, 4.5, true);
  r.Float("frontOverhang", d.frontOverhang, 0.3, 1.6, true);
  r.Float("groundClearance", d.groundClearance, 0.05, 0.5, true);

  {
    ObjectReader w = r.Child("wheels", true);
    w.Float("radius", d.wheels.radius, 0.18, 0.6, true);
    w.Float("width", d.wheels.width, 0.1, 0.45, true);
    w.Float("track", d.wheels.track, 0.9, 2.4, true);
    w.Float("archRadius", d.wheels.archRadius, 0.2, 0.75, true);
    w.Float("rimRadius", d.wheels.rimRadius, 0.4, 0.85, false);
    w.Int("spokes", d.wheels.spokes, 3, 12, false);
    w.Finish();
  }
  {
    ObjectReader b = r.Child("bonnet", true);
    b.Float("length", d.bonnet.length, 0.4, 3.0, true);
    b.Float("height", d.bonnet.height, 0.4, 2.0, true);
    b.Float("noseHeight", d.bonnet.noseHeight, 0.3, 2.0, true);
    b.Float("bulge", d.bonnet.bulge, 0, 0.15, false);
    b.Float("noseLength", d.bonnet.noseLength, 0.03, 0.4, false);
    b.Float("noseRoundness", d.bonnet.noseRoundness, 1.5, 8, false);
    b.Finish();
  }
  {
    ObjectReader c = r.Child("cabin", true);
    c.Float("windscreenRake", d.cabin.windscreenRake, 0, 75, true);
    c.Float("roofEnd", d.cabin.roofEnd, 1.0, 6.5, true);
    c.Float("roofCurvature", d.cabin.roofCurvature, 0, 0.2, false);
    c.Float("rearRake", d.cabin.rearRake, 0, 80, true);
    c.Float("bPillar", d.cabin.bPillar, 0.5, 6.0, false);
    c.Float("cPillar", d.cabin.cPillar, 0.5, 6.5, false);
    c.Float("pillarWidth", d.cabin.pillarWidth, 0.03, 0.3, false);
    c.Float("shoulder", d.cabin.shoulder, 0.02, 0.25, false);
    c.Float("tumblehome", d.cabin.tumblehome, 0, 0.35, false);
    c.Float("beltHeight", d.cabin.beltHeight, 0.4, 2.0, false);
    c.Finish();
  }
  {
    ObjectReader b = r.Child("boot", true);
    std::string shape;
    b.Choice("shape", shape, {"hatch", "notch", "fastback", "bed"}, true);
    // The last branch takes whatever is left, which is right only while Choice limits the word to
    // these four. A fifth word added to the list alone would silently become a Bed.
    d.boot.shape = shape == "hatch" ? BootShape::Hatch
                   : shape == "notch" ? BootShape::Notch
                   : shape == "fastback" ? BootShape::Fastback
                                         : BootShape::Bed;
    b.Float("height", d.boot.height, 0.4, 2.0, true);
    b.Float("tailHeight", d.boot.tailHeight, 0.3, 2.0, false);
    b.Float("tailLength", d.boot.tailLength, 0.03, 0.4, false);
    b.Float("tailRoundness", d.boot.tailRoundness, 1.5, 8, false);
    // Other shapes keep bedStart at -1, which is harmless here because the bed checks below run
    // under the same condition.
    if (d.boot.shape == BootShape::Bed) {
      b.Float("bedStart", d.boot.bedStart, 1.0, 6.0, true);
      b.Float("bedFloor", d.boot.bedFloor, 0.2, 1.5, true);
    }
    b.Finish();
  }
  {
    ObjectReader b = r.Child("body", false);
    b.Float("flankBulge", d.body.flankBulge, 0, 0.1, false);
    b.Float("haunch", d.body.haunch, 0, 0.15, false);
    b.Float("frontFlare", d.body.frontFlare, 0, 0.15, false);
    b.Float("waist", d.body.waist, 0, 0.1, false);
    b.Float("noseWidth", d.body.noseWidth, 0.5, 1.0, false);
    b.Float("tailWidth", d.body.tailWidth, 0.5, 1.0, false);
    b.Bool("sillTrim", d.body.sillTrim);
    b.Bool("stripes", d.body.stripes);
    b.Choice("windowSurround", d.body.windowSurround, {"trim", "chrome"}, false);
    b.Choice("grille", d.body.grille, {"trim", "chrome"}, false);
    b.Finish();
  }
  {
    ObjectReader b = r.Child("bumpers", true);
    b.Float("depth", d.bumpers.depth, 0.02, 0.25, true);
    b.Float("height", d.bumpers.height, 0.05, 0.4, true);
    b.Float("centerHeight", d.bumpers.centerHeight, 0.1, 1.2, true);
    b.Choice("material", d.bumpers.material, {"trim", "paint", "chrome"}, false);
    b.Finish();
  }
  {
    ObjectReader l = r.Child("lamps", true);
    ReadLamp(l.Child("head", true), d.lamps.head);
    ReadLamp(l.Child("tail", true), d.lamps.tail);
    l.Finish();
  }
  {
    ObjectReader c = r.Child("colors", true);
    c.Color("paint", d.colors.paint);
    c.Color("trim", d.colors.trim);
    c.Color("chrome", d.colors.chrome);
    c.Color("glass", d.colors.glass);
    c.Color("interior", d.colors.interior);
    c.Color("seat", d.colors.seat);
    c.Color("tyre", d.colors.tyre);
    c.Color("rim", d.colors.rim);
    c.Color("lampHead", d.colors.lampHead);
    c.Color("lampBrake", d.colors.lampBrake);
    c.Color("lampReverse", d.colors.lampReverse);
    c.Color("lampIndicator", d.colors.lampIndicator);
    if (!c.Has("paint")) c.Fail("colors.paint", "missing (the body colour)");
    c.Finish();
  }
  r.Finish();

  // Consistency between fields: each message names the field that has to change.
  auto fail = [&](const std::string& field, const std::string& message) { throw DescriptionError(f, field, message); };
  // What remains behind the rear axle. With the defaults: 4.2 - 2.6 - 0.85 = 0.75 m.
  const float rearOverhang = d.length - d.wheelbase - d.frontOverhang;
  if (rearOverhang < 0.3f)
    fail("wheelbase", "wheelbase plus front overhang leaves " + Number(rearOverhang) +
                          " m behind the rear axle; at least 0.3 m is needed");
  if (d.wheels.archRadius < d.wheels.radius + 0.02f)
    fail("wheels.archRadius", "must be at least 2 cm larger than wheels.radius");
  // Track runs between wheel centres, so adding one wheel width gives the span over the outer tyre
  // faces: 1.52 + 0.2 = 1.72 m against 1.78 m by default. The 2 cm tolerance is 1 cm per side.
  if (d.wheels.track + d.wheels.width > d.width + 0.02f)
    fail("wheels.track", "the wheels stick out of the body (track + wheel width > width)");
  // Subtracting one wheel width gives the clear space between the inner tyre faces.
  if (d.wheels.track - d.wheels.width < 0.4f * d.width) fail("wheels.track", "too narrow for the body");
  if (d.groundClearance >= d.wheels.radius * 1.3f)
    fail("groundClearance", "must stay below 1.3 × wheels.radius");
  if (d.bonnet.height >= d.height - 0.2f) fail("bonnet.height", "must be at least 0.2 m below the roof (height)");
  if (d.bonnet.noseHeight > d.bonnet.height + 0.05f) fail("bonnet.noseHeight", "must not be above bonnet.height");
  if (d.bonnet.noseHeight < d.groundClearance + 0.25f)
    fail("bonnet.noseHeight", "must be at least 0.25 m above groundClearance");
  if (d.bonnet.length + 0.3f > d.length * 0.6f) fail("bonnet.length", "longer than 60% of the car");
  if (d.boot.height >= d.height - 0.15f) fail("boot.height", "must be at least 0.15 m below the roof (height)");
  if (d.boot.height < d.groundClearance + 0.3f) fail("boot.height", "must be at least 0.3 m above groundClearance");
  // Must come before the next check, which would otherwise accept the -1 marker as a low tail.
  if (d.boot.tailHeight < 0) d.boot.tailHeight = d.boot.height - 0.02f;
  if (d.boot.tailHeight > d.boot.height + 0.05f) fail("boot.tailHeight", "must not be above boot.height");
  if (d.cabin.beltHeight < 0) d.cabin.beltHeight = d.bonnet.height + 0.03f;
  if (d.cabin.beltHeight >= d.height - 0.15f) fail("cabin.beltHeight", "must be at least 0.15 m below the roof");
  const double rake = d.cabin.windscreenRake * M_PI / 180;
  // The rake is measured from the vertical, so the glass runs back by its rise times the tangent.
  // Defaults: 1.0 + 0.5 × tan 60° = 1.87 m. The 75° limit keeps the tangent finite.
  const float roofStart = d.bonnet.length + static_cast<float>((d.height - d.bonnet.height) * std::tan(rake));
  if (d.cabin.roofEnd < roofStart + 0.3f)
    fail("cabin.roofEnd", "the roof must be at least 0.3 m long: the windscreen reaches the roof " + Number(roofStart) +
                              " m behind the nose");
  const double rearRake = d.cabin.rearRake * M_PI / 180;
  // The same construction behind the roof, down to boot height: 3.4 + 0.45 × tan 30° = 3.66 m by
  // default.
  const float rearBase = d.cabin.roofEnd + static_cast<float>((d.height - d.boot.height) * std::tan(rearRake));
  if (rearBase > d.length - d.boot.tailLength - 0.04f)
    fail("cabin.rearRake", "the rear window would end " + Number(rearBase) + " m behind the nose, past the tail");
  if (d.boot.shape == BootShape::Notch && rearBase > d.length - d.boot.tailLength - 0.3f)
    fail("cabin.rearRake", "a notchback needs at least 0.3 m of boot deck behind the rear window");
  if (d.boot.shape == BootShape::Bed) {
    if (d.boot.bedStart < rearBase + 0.02f) fail("boot.bedStart", "the bed must start behind the cab");
    if (d.boot.bedStart > d.length - 0.8f) fail("boot.bedStart", "leaves a bed shorter than 0.8 m");
    if (d.boot.bedFloor > d.boot.height - 0.2f) fail("boot.bedFloor", "must be at least 0.2 m below boot.height");
    if (d.boot.bedFloor < d.groundClearance + 0.1f) fail("boot.bedFloor", "must be above groundClearance + 0.1");
  }
  // A share of the roof's length, further back with two doors because the single door is longer.
  // From a roof of 1.87 to 3.4 m, four doors give about 2.56 m and two give 3.02 m.
  if (d.cabin.bPillar < 0) d.cabin.bPillar = roofStart + (d.cabin.roofEnd - roofStart) * (d.doors == 2 ? 0.75f : 0.45f);
  // Derived values are tested too, so a short roof can be reported as a bPillar error even if the
  // file never set that field.
  if (d.cabin.bPillar < d.bonnet.length + 0.6f || d.cabin.bPillar > d.cabin.roofEnd + 0.2f)
    fail("cabin.bPillar", "must lie between the windscreen base + 0.6 m and the end of the roof");
  if (d.doors == 4) {
    // Aims for a 0.95 m rear door, but stops 5 cm ahead of the rear window base. If that leaves
    // under 0.5 m, the next line rejects it.
    if (d.cabin.cPillar < 0) d.cabin.cPillar = std::min(d.cabin.bPillar + 0.95f, rearBase - 0.05f);
    if (d.cabin.cPillar < d.cabin.bPillar + 0.5f) fail("cabin.cPillar", "the rear door would be shorter than 0.5 m");
    if (d.cabin.cPillar > rearBase) fail("cabin.cPillar", "must lie in front of the rear window's base");
  } else if (d.cabin.cPillar < 0) {
    // There is no rear door, so the B-pillar position replaces the marker and no negative distance
    // is passed on.
    d.cabin.cPillar = d.cabin.bPillar;
  }
  if (d.bumpers.centerHeight - d.bumpers.height / 2 < d.groundClearance * 0.5f)
    fail("bumpers.centerHeight", "the bumper would reach below half the ground clearance");
  return d;
}

}  // namespace carmesh
