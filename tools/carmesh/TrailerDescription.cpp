/*
 * Turns a trailer's JSON text into a TrailerDescription and refuses combinations that could not be
 * built. Load reads the file and passes its text to Parse, which reads each field with its own
 * range and then checks the fields against one another. Nested objects get their own readers,
 * finished before the outer one.
 */
#include "carmesh/TrailerDescription.h"

#include "carmesh/ObjectReader.h"

namespace carmesh {

TrailerDescription TrailerDescription::Load(const std::filesystem::path& file) { return Parse(ReadDescriptionText(file), file); }

TrailerDescription TrailerDescription::Parse(const std::string& text, const std::filesystem::path& file) {
  const std::string f = file.string();
  nlohmann::json root = ReadDescriptionJson(text, f);
  TrailerDescription d;
  d.file = file;
  // The file's stem stands as the name unless the reader puts another in its place.
  d.name = file.stem().string();
  ObjectReader r(root, f, "");
  std::string kind;
  r.Choice("kind", kind, {"trailer"}, true);
  r.String("name", d.name, false);
  std::string style = "box";
  r.Choice("style", style, {"box", "flatbed"}, true);
  // Anything but "box" becomes a flatbed, so a style added to the list above needs a case here
  // too.
  d.style = style == "box" ? TrailerStyle::Box : TrailerStyle::Flatbed;
  r.Float("mass", d.mass, 100, 3000, true);
  r.Float("length", d.length, 1.2, 6, true);
  r.Float("width", d.width, 0.9, 2.4, true);
  r.Float("height", d.height, 0.7, 3, true);
  r.Float("deckHeight", d.deckHeight, 0.3, 1.0, true);
  r.Float("drawbar", d.drawbar, 0.6, 2.5, true);
  r.Float("hitchHeight", d.hitchHeight, 0.3, 0.7, false);
  r.Int("axles", d.axles, 1, 2, true);
  r.Float("axleOffset", d.axleOffset, -1.5, 1.5, false);
  {
    ObjectReader w = r.Child("wheels", true);
    w.Float("radius", d.wheels.radius, 0.18, 0.45, true);
    w.Float("width", d.wheels.width, 0.1, 0.3, true);
    w.Float("rimRadius", d.wheels.rimRadius, 0.4, 0.85, false);
    w.Int("spokes", d.wheels.spokes, 3, 10, false);
    w.Finish();
  }
  {
    ObjectReader c = r.Child("colors", true);
    c.Color("paint", d.colors.paint);
    c.Color("frame", d.colors.frame);
    c.Color("trim", d.colors.trim);
    c.Color("chrome", d.colors.chrome);
    c.Color("deck", d.colors.deck);
    c.Color("cargo", d.colors.cargo);
    c.Color("tyre", d.colors.tyre);
    c.Color("rim", d.colors.rim);
    c.Color("lampHead", d.colors.lampHead);
    c.Color("lampBrake", d.colors.lampBrake);
    c.Color("lampReverse", d.colors.lampReverse);
    c.Color("lampIndicator", d.colors.lampIndicator);
    c.Finish();
  }
  r.Finish();

  // Throws, so the first rule broken ends the parse and no description is returned.
  auto fail = [&](const std::string& field, const std::string& message) { throw DescriptionError(f, field, message); };
  // The radius is also the height of the wheel's centre: at 0.28 m a box needs its floor at 0.33 m
  // or higher. Flatbeds are exempt.
  if (d.deckHeight < d.wheels.radius + 0.05f && d.style == TrailerStyle::Box)
    fail("deckHeight", "a box over its wheels needs the floor at least 5 cm above the wheel tops' centre line");
  if (d.height < d.deckHeight + 0.3f) fail("height", "must be at least 0.3 m above deckHeight");
  // How far the axle group may shift from the middle. A 2.4 m body on 0.28 m wheels allows 0.92 m
  // with one axle and 0.42 m with two. On a short tandem this can be negative, and then even an
  // offset of 0 is refused.
  float reach = d.length / 2 - (d.axles == 2 ? 0.5f : 0.f) - d.wheels.radius;
  if (std::abs(d.axleOffset) > reach) fail("axleOffset", "puts a wheel past the end of the body");
  if (d.hitchHeight > d.deckHeight + 0.2f) fail("hitchHeight", "the drawbar would climb more than 0.2 m above the deck");
  return d;
}

}  // namespace carmesh
