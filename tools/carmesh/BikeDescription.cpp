/*
 * Turns the JSON text of a bike into a checked BikeDescription. Load reads the file and hands the
 * text to Parse, which does the rest. Parse goes through the root object and one nested reader per
 * section, giving each number its allowed range, and closes each reader with Finish. Rules that
 * tie several fields together come last, when the single values are known to be in range, and a
 * broken one throws a DescriptionError naming the field.
 */
#include "carmesh/BikeDescription.h"

#include "carmesh/ObjectReader.h"

namespace carmesh {

BikeDescription BikeDescription::Load(const std::filesystem::path& file) { return Parse(ReadDescriptionText(file), file); }

BikeDescription BikeDescription::Parse(const std::string& text, const std::filesystem::path& file) {
  const std::string f = file.string();
  nlohmann::json root = ReadDescriptionJson(text, f);
  BikeDescription d;
  d.file = file;
  // Set before the "name" field is read, so street.json gives a bike called "street" unless the
  // text names it otherwise.
  d.name = file.stem().string();
  ObjectReader r(root, f, "");
  std::string kind;
  r.Choice("kind", kind, {"bike"}, true);
  r.String("name", d.name, false);
  std::string style = "sport";
  r.Choice("style", style, {"sport", "cruiser"}, true);
  // Choice admits two words, so whatever is not "sport" is "cruiser" here; a new style needs a
  // change in both places.
  d.style = style == "sport" ? BikeStyle::Sport : BikeStyle::Cruiser;
  r.Float("mass", d.mass, 80, 800, true);
  r.Float("weightFront", d.weightFront, 0.3, 0.7, false);
  r.Float("wheelbase", d.wheelbase, 1.1, 1.9, true);
  r.Float("rake", d.rake, 18, 40, true);
  {
    ObjectReader w = r.Child("wheels", true);
    w.Float("radius", d.wheels.radius, 0.22, 0.42, true);
    w.Float("frontWidth", d.wheels.frontWidth, 0.07, 0.25, true);
    w.Float("rearWidth", d.wheels.rearWidth, 0.07, 0.3, true);
    // A share of the wheel radius, not metres: 0.7 of a 0.31 m wheel is a rim of 0.217 m.
    w.Float("rimRadius", d.wheels.rimRadius, 0.5, 0.85, false);
    w.Int("spokes", d.wheels.spokes, 3, 12, false);
    w.Finish();
  }
  r.Float("seatHeight", d.seatHeight, 0.55, 1.0, true);
  {
    ObjectReader t = r.Child("tank", true);
    t.Float("length", d.tank.length, 0.25, 0.8, true);
    t.Float("height", d.tank.height, 0.7, 1.3, true);
    t.Float("width", d.tank.width, 0.2, 0.6, true);
    t.Finish();
  }
  {
    ObjectReader h = r.Child("handlebar", true);
    h.Float("width", d.handlebar.width, 0.4, 1.1, true);
    h.Float("height", d.handlebar.height, 0.7, 1.4, true);
    h.Float("reach", d.handlebar.reach, -0.4, 0.2, false);
    h.Finish();
  }
  {
    ObjectReader s = r.Child("swingArm", true);
    s.Float("length", d.swingArm.length, 0.35, 0.8, true);
    s.Float("pivotHeight", d.swingArm.pivotHeight, 0.25, 0.6, true);
    s.Finish();
  }
  {
    ObjectReader e = r.Child("engine", false);
    e.Float("width", d.engine.width, 0.2, 0.7, false);
    e.Float("height", d.engine.height, 0.2, 0.6, false);
    e.Float("length", d.engine.length, 0.2, 0.7, false);
    e.Finish();
  }
  {
    ObjectReader c = r.Child("colors", true);
    c.Color("paint", d.colors.paint);
    c.Color("frame", d.colors.frame);
    c.Color("trim", d.colors.trim);
    c.Color("chrome", d.colors.chrome);
    c.Color("engine", d.colors.engine);
    c.Color("seat", d.colors.seat);
    c.Color("tyre", d.colors.tyre);
    c.Color("rim", d.colors.rim);
    c.Color("glass", d.colors.glass);
    c.Color("lampHead", d.colors.lampHead);
    c.Color("lampBrake", d.colors.lampBrake);
    c.Color("lampIndicator", d.colors.lampIndicator);
    c.Color("rider", d.colors.rider);
    c.Color("helmet", d.colors.helmet);
    c.Color("visor", d.colors.visor);
    c.Finish();
  }
  r.Finish();

  // Throws at once, so the first broken rule is the one reported and the order of the checks
  // decides which that is.
  auto fail = [&](const std::string& field, const std::string& message) { throw DescriptionError(f, field, message); };
  const float half = d.wheelbase / 2;
  // An arm can be within its own range and still fail here: with a wheelbase of 1.1 m the limit is
  // 0.65 m, although the field allows 0.8.
  if (d.swingArm.length > d.wheelbase - 0.45f) fail("swingArm.length", "leaves less than 0.45 m for the engine and the front wheel");
  if (d.seatHeight < d.wheels.radius + 0.3f) fail("seatHeight", "the seat would sit on the rear tyre");
  if (d.tank.height < d.seatHeight + 0.05f) fail("tank.height", "must be at least 5 cm above the seat");
  if (d.handlebar.height < d.tank.height - 0.15f) fail("handlebar.height", "the grips would be buried in the tank");
  // On a 1.42 m wheelbase the limit is 0.81 m, above the field's maximum of 0.8, so this rule
  // bites on wheelbases under 1.4 m.
  if (d.tank.length > half + 0.1f) fail("tank.length", "the tank would reach past the seat");
  return d;
}

}  // namespace carmesh
