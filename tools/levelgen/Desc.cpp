/*
 * Reads typed, range-checked fields out of a JSON object and turns a bad value into a DescError.
 * Each getter first calls Has, which notes the key as known and treats null like a missing key; it
 * then returns the fallback, fails, or checks type and range before narrowing the value. Nested
 * objects and list elements become Descs of their own, with a longer path and a separate set of
 * known keys. Done compares the object's keys with that set, so it must run after the last getter.
 */
#include "Desc.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace levelgen {

namespace {

// Stream formatting keeps messages short: 0.5 prints as "0.5", where std::to_string would give
// "0.500000".
std::string Number(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

std::string TypeOf(const nlohmann::json& v) { return v.type_name(); }

}  // namespace

Desc::Json Desc::ReadFile(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw DescError(path, "", "cannot be read");
  try {
    return Json::parse(in);
  } catch (const Json::parse_error& e) {
    throw DescError(path, "", std::string("not valid JSON: ") + e.what());
  }
}

// The JSON is copied into object_, so a nested Desc stays valid after its parent is gone.
Desc::Desc(const Json& object, std::string file, std::string path)
    : object_(object), file_(std::move(file)), path_(std::move(path)) {
  if (!object_.is_object()) throw DescError(file_, path_, "expected an object, got " + TypeOf(object_));
}

// An empty key blames the object itself. Because this does not return, getters can use the value
// right after a failed check without an else branch.
void Desc::Fail(const std::string& key, const std::string& message) const {
  throw DescError(file_, key.empty() ? path_ : Field(key), message);
}

// The key is recorded even when absent, so an optional field still shows up in the list of known
// keys that Done prints.
bool Desc::Has(const std::string& key) {
  known_.insert(key);
  return object_.contains(key) && !object_.at(key).is_null();
}

// The reference points into object_, so it lasts only as long as this Desc. Callers check Has
// first, because at() throws a JSON exception, not a DescError, for a missing key.
const Desc::Json& Desc::At(const std::string& key) {
  known_.insert(key);
  return object_.at(key);
}

float Desc::Float(const std::string& key, float lo, float hi, std::optional<float> fallback) {
  if (!Has(key)) {
    // The fallback is returned as it is, without the range check.
    if (fallback) return *fallback;
    Fail(key, "missing (a number from " + Number(lo) + " to " + Number(hi) + ")");
  }
  const Json& v = At(key);
  if (!v.is_number()) Fail(key, "expected a number, got " + TypeOf(v));
  double d = v.get<double>();
  if (!std::isfinite(d) || d < lo || d > hi)
    Fail(key, "must be from " + Number(lo) + " to " + Number(hi) + " (got " + Number(d) + ")");
  return static_cast<float>(d);
}

int Desc::Int(const std::string& key, int lo, int hi, std::optional<int> fallback) {
  if (!Has(key)) {
    if (fallback) return *fallback;
    Fail(key, "missing (a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) + ")");
  }
  const Json& v = At(key);
  // A number written with a decimal point is stored as floating point, so 2.5 is refused, not
  // rounded, and 2.0 is refused too.
  if (!v.is_number_integer()) Fail(key, "expected a whole number, got " + (v.is_number() ? Number(v.get<double>()) : TypeOf(v)));
  // Reading into long long lets 3000000000 reach the range check intact; narrowing to int first
  // would change it.
  long long d = v.get<long long>();
  if (d < lo || d > hi)
    Fail(key, "must be from " + std::to_string(lo) + " to " + std::to_string(hi) + " (got " + std::to_string(d) + ")");
  return static_cast<int>(d);
}

bool Desc::Bool(const std::string& key, std::optional<bool> fallback) {
  if (!Has(key)) {
    if (fallback) return *fallback;
    Fail(key, "missing (true or false)");
  }
  const Json& v = At(key);
  if (!v.is_boolean()) Fail(key, "expected true or false, got " + TypeOf(v));
  return v.get<bool>();
}

std::string Desc::String(const std::string& key, std::optional<std::string> fallback) {
  if (!Has(key)) {
    if (fallback) return *fallback;
    Fail(key, "missing (a text)");
  }
  const Json& v = At(key);
  if (!v.is_string()) Fail(key, "expected a text, got " + TypeOf(v));
  return v.get<std::string>();
}

std::string Desc::Choice(const std::string& key, const std::vector<std::string>& choices, std::optional<std::string> fallback) {
  std::string list;
  // Builds the quoted list for both error messages; full and low become "full", "low".
  for (const auto& c : choices) list += (list.empty() ? "\"" : ", \"") + c + "\"";
  if (!Has(key)) {
    if (fallback) return *fallback;
    Fail(key, "missing (one of " + list + ")");
  }
  // The key is known to be present here, so String can only fail on the type.
  std::string s = String(key);
  for (const auto& c : choices)
    if (c == s) return s;
  Fail(key, "\"" + s + "\" is not one of " + list);
}

// Takes a finished path instead of a key, so Vec2 and Points share it and a bad list entry is
// reported as, say, "crossings[2]".
glm::vec2 Desc::ReadVec2(const Desc& d, const std::string& field, const Json& v, float limit) {
  auto fail = [&](const std::string& m) { throw DescError(d.file_, field, m); };
  if (!v.is_array() || v.size() != 2) fail("expected [x, z], got " + v.dump());
  glm::vec2 out;
  for (int i = 0; i < 2; ++i) {
    const Json& e = v[static_cast<size_t>(i)];
    if (!e.is_number()) fail("expected [x, z] numbers, got " + v.dump());
    double n = e.get<double>();
    if (!std::isfinite(n) || std::abs(n) > limit) fail("coordinates must lie within ±" + Number(limit) + " (got " + v.dump() + ")");
    out[i] = static_cast<float>(n);
  }
  return out;
}

glm::vec2 Desc::Vec2(const std::string& key, float limit, std::optional<glm::vec2> fallback) {
  if (!Has(key)) {
    if (fallback) return *fallback;
    Fail(key, "missing ([x, z] in metres)");
  }
  return ReadVec2(*this, Field(key), At(key), limit);
}

glm::vec3 Desc::Vec3(const std::string& key, float limit, std::optional<glm::vec3> fallback) {
  if (!Has(key)) {
    if (fallback) return *fallback;
    Fail(key, "missing ([x, y, z] in metres)");
  }
  const Json& v = At(key);
  if (!v.is_array() || v.size() != 3) Fail(key, "expected [x, y, z], got " + v.dump());
  glm::vec3 out;
  for (int i = 0; i < 3; ++i) {
    const Json& e = v[static_cast<size_t>(i)];
    if (!e.is_number()) Fail(key, "expected [x, y, z] numbers, got " + v.dump());
    double n = e.get<double>();
    if (!std::isfinite(n) || std::abs(n) > limit) Fail(key, "coordinates must lie within ±" + Number(limit) + " (got " + v.dump() + ")");
    out[i] = static_cast<float>(n);
  }
  return out;
}

glm::vec2 Desc::Range(const std::string& key, float min, float max, std::optional<glm::vec2> fallback) {
  if (!Has(key)) {
    if (fallback) return *fallback;
    Fail(key, "missing ([low, high])");
  }
  const Json& v = At(key);
  if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) Fail(key, "expected [low, high], got " + v.dump());
  double a = v[0].get<double>(), b = v[1].get<double>();
  // Equal ends are allowed, which pins the value: [5, 5] passes.
  if (!std::isfinite(a) || !std::isfinite(b) || a > b || a < min || b > max)
    Fail(key, "expected low <= high, both from " + Number(min) + " to " + Number(max) + " (got " + v.dump() + ")");
  return {static_cast<float>(a), static_cast<float>(b)};
}

Desc Desc::Object(const std::string& key, bool optional) {
  if (!Has(key)) {
    // The empty object keeps its path, so the caller's fallbacks apply and a required field inside
    // is still reported by its full name.
    if (optional) return Desc(Json::object(), file_, Field(key));
    Fail(key, "missing (an object)");
  }
  return Desc(At(key), file_, Field(key));
}

std::vector<Desc> Desc::Objects(const std::string& key, bool optional) {
  std::vector<Desc> out;
  if (!Has(key)) {
    if (optional) return out;
    Fail(key, "missing (a list)");
  }
  const Json& v = At(key);
  if (!v.is_array()) Fail(key, "expected a list, got " + TypeOf(v));
  // The Desc constructor rejects an element that is not an object. Each element needs its own Done
  // call, since the parent's Done looks only at the parent's keys.
  for (size_t i = 0; i < v.size(); ++i) out.emplace_back(v[i], file_, Field(key) + "[" + std::to_string(i) + "]");
  return out;
}

std::vector<glm::vec2> Desc::Points(const std::string& key, float limit, bool optional) {
  std::vector<glm::vec2> out;
  if (!Has(key)) {
    if (optional) return out;
    Fail(key, "missing (a list of [x, z])");
  }
  const Json& v = At(key);
  if (!v.is_array()) Fail(key, "expected a list of [x, z], got " + TypeOf(v));
  for (size_t i = 0; i < v.size(); ++i) out.push_back(ReadVec2(*this, Field(key) + "[" + std::to_string(i) + "]", v[i], limit));
  return out;
}

Desc::Json Desc::Raw(const std::string& key) {
  if (!Has(key)) return Json();
  return At(key);
}

// Stops at the first unknown key. A getter called later than this would have its key reported as
// unknown if the file contains it.
void Desc::Done() const {
  for (auto it = object_.begin(); it != object_.end(); ++it) {
    if (known_.count(it.key())) continue;
    std::string list;
    for (const auto& k : known_) list += (list.empty() ? "" : ", ") + k;
    throw DescError(file_, Field(it.key()), "unknown field (known here: " + list + ")");
  }
}

}  // namespace levelgen
