/*
 * Turns the JSON description of axes and buttons into a table of definitions that can be found by
 * name. LoadFile reads the text and passes the parsed document to Parse, which walks both
 * sections, checks the field names of each entry, reads its sources and then its tuning values.
 * The helpers report a bad value by throwing BindingError; Parse catches it and puts the file and
 * the entry in front of the message. The table is built in a local object, and the caller's table
 * is replaced only when everything has been accepted.
 */
#include "engine/input/InputBindings.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <limits>

namespace engine {

namespace {

using Json = nlohmann::json;

/// Thrown inside Parse only; turned into the error text at its end.
struct BindingError {
  std::string message;
};

// Counts the insertions, deletions and substitutions that turn a into b, ignoring case. Only two
// rows of the table are kept: prev holds the distances for the first i - 1 characters of a, cur
// those for the first i. "UpArow" against "UpArrow" gives 1, and two swapped letters, as in
// "Spcae", cost 2.
size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<size_t> prev(b.size() + 1), cur(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) prev[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    cur[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) == std::tolower(static_cast<unsigned char>(b[j - 1]));
      cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (same ? 0 : 1)});
    }
    // The finished row becomes prev for the next round, which is why the result is read from prev
    // after the loop. With an empty a the loop never runs and prev still holds the length of b.
    std::swap(prev, cur);
  }
  return prev[b.size()];
}

/// " (did you mean "X"?)" for the closest of `known` within a few edits, else "".
template <class Names>
std::string DidYouMean(std::string_view word, const Names& known) {
  std::string best;
  // Starting at 4 with a strict comparison accepts distances up to 3, and on a tie the earlier
  // name stays. For a gamepad button "Z" both "A" and "B" are one edit away, so "A" is suggested.
  size_t bestD = 4;
  for (std::string_view k : known) {
    size_t d = EditDistance(word, k);
    if (d < bestD) {
      bestD = d;
      best = std::string(k);
    }
  }
  return best.empty() ? std::string() : fmt::format(" (did you mean \"{}\"?)", best);
}

std::vector<std::string_view> AllKeyNames() {
  std::vector<std::string_view> v;
  // Starts at 1, so the code with value 0 is never offered as a suggestion.
  for (int i = 1; i < static_cast<int>(KeyCode::Count); ++i) v.push_back(KeyCodeName(static_cast<KeyCode>(i)));
  return v;
}
std::vector<std::string_view> AllButtonNames() {
  std::vector<std::string_view> v;
  for (int i = 0; i < kGamepadButtonCount; ++i) v.push_back(GamepadButtonName(static_cast<GamepadButton>(i)));
  return v;
}
std::vector<std::string_view> AllAxisNames() {
  std::vector<std::string_view> v;
  for (int i = 0; i < kGamepadAxisCount; ++i) v.push_back(GamepadAxisName(static_cast<GamepadAxis>(i)));
  return v;
}

// Uses at, which throws if the key is absent, so callers test contains first. The returned
// reference points into obj and lasts no longer than it does.
const Json& ListAt(const Json& obj, const char* key, const std::string& where) {
  const Json& list = obj.at(key);
  if (!list.is_array()) throw BindingError{fmt::format("{}{}: must be a list", where, key)};
  return list;
}

std::string NameAt(const Json& item, const std::string& where, const char* key, size_t i) {
  if (!item.is_string()) throw BindingError{fmt::format("{}{}[{}]: must be a name (a string)", where, key, i)};
  return item.get<std::string>();
}

/// Reads the source lists present in `obj` into `out`. `where` prefixes messages ("positive.").
void ReadSources(const Json& obj, const std::string& where, InputSources& out) {
  // Each list is optional, and its entries are appended to out in file order. A name that is not
  // recognized aborts the whole parse rather than being skipped.
  if (obj.contains("keys")) {
    const Json& list = ListAt(obj, "keys", where);
    for (size_t i = 0; i < list.size(); ++i) {
      std::string n = NameAt(list[i], where, "keys", i);
      auto k = KeyCodeFromName(n);
      if (!k) throw BindingError{fmt::format("{}keys: unknown key \"{}\"{}", where, n, DidYouMean(n, AllKeyNames()))};
      out.keys.push_back(*k);
    }
  }
  if (obj.contains("mouseButtons")) {
    const Json& list = ListAt(obj, "mouseButtons", where);
    for (size_t i = 0; i < list.size(); ++i) {
      const Json& b = list[i];
      // The integer test comes first, so get<int> is not reached for a string or a fraction such
      // as 1.5.
      if (!b.is_number_integer() || b.get<int>() < 0 || b.get<int>() >= kMouseButtonCount)
        throw BindingError{fmt::format("{}mouseButtons[{}]: {} is not a mouse button (0 to {})", where, i, b.dump(),
                                       kMouseButtonCount - 1)};
      // Stored as a key code next to the keyboard keys, so whoever reads keys handles both alike.
      // Index 2 becomes the code two after Mouse0.
      out.keys.push_back(static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + b.get<int>()));
    }
  }
  if (obj.contains("gamepadButtons")) {
    const Json& list = ListAt(obj, "gamepadButtons", where);
    for (size_t i = 0; i < list.size(); ++i) {
      std::string n = NameAt(list[i], where, "gamepadButtons", i);
      auto b = GamepadButtonFromName(n);
      if (!b)
        throw BindingError{
            fmt::format("{}gamepadButtons: unknown gamepad button \"{}\"{}", where, n, DidYouMean(n, AllButtonNames()))};
      out.gamepadButtons.push_back(*b);
    }
  }
  if (obj.contains("gamepadAxes")) {
    const Json& list = ListAt(obj, "gamepadAxes", where);
    for (size_t i = 0; i < list.size(); ++i) {
      std::string n = NameAt(list[i], where, "gamepadAxes", i);
      auto a = GamepadAxisFromName(n);
      if (!a)
        throw BindingError{
            fmt::format("{}gamepadAxes: unknown gamepad axis \"{}\"{}", where, n, DidYouMean(n, AllAxisNames()))};
      out.gamepadAxes.push_back(*a);
    }
  }
}

// Both lists are built during static initialization, so Parse must not be called from the
// constructor of a static object in another source file.
const std::vector<std::string_view> kSourceFields = {"keys", "mouseButtons", "gamepadButtons", "gamepadAxes"};
const std::vector<std::string_view> kTuningFields = {"sensitivity", "gravity", "dead", "snap", "invert", "pressPoint"};

// Since the fields are optional, a misspelled one would otherwise pass unnoticed and leave its
// default in force. This turns it into an error with a suggestion taken from known.
void CheckFields(const Json& obj, const std::string& where, const std::vector<std::string_view>& known) {
  for (auto it = obj.begin(); it != obj.end(); ++it)
    if (std::find(known.begin(), known.end(), it.key()) == known.end())
      throw BindingError{fmt::format("{}unknown field \"{}\"{}", where, it.key(), DidYouMean(it.key(), known))};
}

// An absent key returns the fallback without a range check. loOpen and hiOpen exclude the end
// itself: dead is read with 0 to 1 and hiOpen set, so 0 is accepted and 1 is refused. The message
// shows the same distinction, with a round bracket for an excluded end and a square one for an
// included end.
float NumberAt(const Json& obj, const char* key, float fallback, float lo, float hi, bool loOpen, bool hiOpen) {
  if (!obj.contains(key)) return fallback;
  const Json& v = obj[key];
  if (!v.is_number()) throw BindingError{fmt::format("{}: must be a number, not {}", key, v.dump())};
  float f = v.get<float>();
  bool ok = (loOpen ? f > lo : f >= lo) && (hiOpen ? f < hi : f <= hi);
  if (!ok)
    throw BindingError{fmt::format("{}: {} is outside {}{}, {}{}", key, v.dump(), loOpen ? "(" : "[", lo,
                                   hi == std::numeric_limits<float>::max() ? std::string("inf") : fmt::format("{}", hi),
                                   hiOpen ? ")" : "]")};
  return f;
}

bool BoolAt(const Json& obj, const char* key, bool fallback) {
  if (!obj.contains(key)) return fallback;
  const Json& v = obj[key];
  if (!v.is_boolean()) throw BindingError{fmt::format("{}: must be true or false, not {}", key, v.dump())};
  return v.get<bool>();
}

// The values already in d serve as the fallbacks, so any defaults that differ by kind of entry
// must be set before this call.
void ReadTuning(const Json& e, InputAxisDefinition& d) {
  constexpr float kMax = std::numeric_limits<float>::max();
  d.sensitivity = NumberAt(e, "sensitivity", d.sensitivity, 0.f, kMax, true, false);
  d.gravity = NumberAt(e, "gravity", d.gravity, 0.f, kMax, false, false);
  d.dead = NumberAt(e, "dead", d.dead, 0.f, 1.f, false, true);
  d.pressPoint = NumberAt(e, "pressPoint", d.pressPoint, 0.f, 1.f, true, false);
  d.snap = BoolAt(e, "snap", d.snap);
  d.invert = BoolAt(e, "invert", d.invert);
}

}  // namespace

void InputBindings::Add(InputAxisDefinition definition) {
  auto it = index_.find(definition.name);
  if (it != index_.end()) {
    // A replaced definition keeps its position, so an index obtained earlier from IndexOf now
    // leads to the new definition.
    entries_[static_cast<size_t>(it->second)] = std::move(definition);
    return;
  }
  // Must come before the push_back: the size is still the index the new entry will get, and the
  // name has not yet been moved away. With two entries present, the third is recorded as 2.
  index_.emplace(definition.name, static_cast<int>(entries_.size()));
  entries_.push_back(std::move(definition));
}

int InputBindings::IndexOf(std::string_view name) const {
  auto it = index_.find(name);
  return it == index_.end() ? -1 : it->second;
}

bool InputBindings::Parse(const Json& file, const std::string& fileName, InputBindings& out, std::string& error) {
  InputBindings result;
  std::string entry;  // names the entry being read, for messages
  try {
    if (!file.is_object()) throw BindingError{"the file must hold an object with \"axes\" and \"buttons\""};
    CheckFields(file, "", {"axes", "buttons"});
    for (const char* section : {"axes", "buttons"}) {
      if (!file.contains(section)) continue;
      const bool buttons = section[0] == 'b';
      const Json& list = file[section];
      if (!list.is_array()) throw BindingError{fmt::format("\"{}\" must be a list", section)};
      for (size_t i = 0; i < list.size(); ++i) {
        const Json& e = list[i];
        // Identifies the entry by its position, counted from 0, until its name is known to be
        // usable; the line further down then switches to the name.
        entry = fmt::format("{}[{}]: ", section, i);
        if (!e.is_object()) throw BindingError{"an entry must be an object"};
        if (!e.contains("name") || !e["name"].is_string() || e["name"].get<std::string>().empty())
          throw BindingError{"an entry needs a \"name\" (a non-empty string)"};
        InputAxisDefinition d;
        d.name = e["name"].get<std::string>();
        d.isButton = buttons;
        entry = fmt::format("{} \"{}\": ", buttons ? "button" : "axis", d.name);
        // One result collects both sections, so an axis and a button cannot share a name either.
        // Without this test Add would silently replace the first definition.
        if (result.IndexOf(d.name) >= 0) throw BindingError{"defined twice"};
        if (buttons) {
          // Set before ReadTuning, which keeps them unless the file gives its own values. At 1000
          // units per second a full move from 0 to 1 takes a millisecond, so a button practically
          // switches at once.
          d.sensitivity = 1000.f;
          d.gravity = 1000.f;
          std::vector<std::string_view> known = kSourceFields;
          known.insert(known.end(), kTuningFields.begin(), kTuningFields.end());
          known.push_back("name");
          CheckFields(e, "", known);
          // A button lists its sources directly in the entry, without a "positive" object, and its
          // negative side stays empty.
          ReadSources(e, "", d.positive);
        } else {
          std::vector<std::string_view> known = kTuningFields;
          known.insert(known.end(), {"name", "positive", "negative"});
          CheckFields(e, "", known);
          for (const char* side : {"positive", "negative"}) {
            if (!e.contains(side)) continue;
            // Becomes the prefix of messages about this side, so an error reads "positive.keys"
            // and not just "keys".
            const std::string where = std::string(side) + ".";
            if (!e[side].is_object())
              throw BindingError{fmt::format("{}: must be an object of source lists", side)};
            CheckFields(e[side], where, kSourceFields);
            ReadSources(e[side], where, side[0] == 'p' ? d.positive : d.negative);
          }
        }
        ReadTuning(e, d);
        result.Add(std::move(d));
      }
    }
  } catch (const BindingError& b) {
    error = fmt::format("{}: {}{}", fileName, entry, b.message);
    return false;
  } catch (const Json::exception& j) {
    error = fmt::format("{}: {}{}", fileName, entry, j.what());
    return false;
  }
  out = std::move(result);
  return true;
}

bool InputBindings::LoadFile(const std::string& path, InputBindings& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = fmt::format("{}: cannot be read", path);
    return false;
  }
  Json j;
  // Handles malformed text only. Errors in the content of well-formed JSON are reported by Parse,
  // which has its own handlers.
  try {
    j = Json::parse(in);
  } catch (const Json::exception& e) {
    error = fmt::format("{}: not valid JSON: {}", path, e.what());
    return false;
  }
  return Parse(j, path, out, error);
}

}  // namespace engine
