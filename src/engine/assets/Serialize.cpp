/*
 * Converts JSON to and from the engine's basic value types and builds the error texts for bad
 * data. The readers check the JSON type first and end through ReadContext::Fail, which throws a
 * LoadError carrying the file, object and field path. Lists of numbers go through shared helpers,
 * and the curve reader builds its result aside before assigning it.
 */
#include "engine/assets/Serialize.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>

namespace engine {

// Index parts join without a dot: "keys" and "[2]" give "keys[2]", while two names give "a.b".
// Empty file, object or field parts are replaced or left out.
std::string ReadContext::Where() const {
  std::string w = file.empty() ? std::string("<data>") : file;
  if (!objectPath.empty()) w += ": " + objectPath;
  if (!fieldPath_.empty()) {
    std::string f;
    for (const auto& p : fieldPath_) {
      if (!f.empty() && p.front() != '[') f += '.';
      f += p;
    }
    w += ": " + f;
  }
  return w;
}

void ReadContext::Fail(const std::string& message) const { throw LoadError(Where() + ": " + message); }

namespace detail {

const char* JsonTypeName(const Json& j) {
  switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::object: return "an object";
    case Json::value_t::array: return "an array";
    case Json::value_t::string: return "a string";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return "a number";
    default: return "an unsupported value";
  }
}

float ReadFloat(const Json& j, ReadContext& ctx) {
  if (j.is_number()) return j.get<float>();
  // JSON has no infinity; accept the words.
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    if (s == "Infinity" || s == "inf") return Mathf::Infinity;
    if (s == "-Infinity" || s == "-inf") return -Mathf::Infinity;
  }
  ctx.Fail(fmt::format("expected a number, got {}", JsonTypeName(j)));
}

// Returns either the kind or an error sentence, so the caller must compare the result with the
// three kinds. A value that is not an object contains no keys and gets the first message.
std::string RefKind(const Json& j) {
  int n = 0;
  std::string kind;
  for (const char* k : {"ref", "prefab", "resource"})
    if (j.contains(k)) {
      ++n;
      kind = k;
    }
  if (n != 1) return "a reference needs exactly one of \"ref\", \"prefab\" or \"resource\"";
  if (!j[kind].is_string()) return "\"" + kind + "\" must be a string";
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != kind && it.key() != "index") return "unknown key \"" + it.key() + "\" in a reference";
  return kind;
}

namespace {
// Counts the insertions, deletions and substitutions that turn one text into the other, ignoring
// case: "sped" and "speed" are 1 apart. Two rows are enough, as each cell needs the row above and
// its left neighbour. The swap leaves the finished row in prev.
size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<size_t> prev(b.size() + 1), cur(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) prev[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    cur[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t sub = prev[j - 1] + (std::tolower(a[i - 1]) == std::tolower(b[j - 1]) ? 0 : 1);
      cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, sub});
    }
    std::swap(prev, cur);
  }
  return prev[b.size()];
}
}  // namespace

void UnknownField(ReadContext& ctx, std::string_view typeName, std::string_view key,
                  const std::vector<std::string>& known) {
  std::string best;
  // Starting at 4 with a strict comparison means that a suggestion is at most 3 edits away; on a
  // tie the earlier field is kept.
  size_t bestD = 4;
  for (const auto& k : known) {
    size_t d = EditDistance(key, k);
    if (d < bestD) {
      bestD = d;
      best = k;
    }
  }
  std::string msg = fmt::format("unknown field \"{}\" in {}", key, typeName);
  if (!best.empty()) msg += fmt::format(" (did you mean \"{}\"?)", best);
  ctx.Fail(msg);
}

std::string ShortTypeName(const char* mangled) {
  int status = 0;
  char* d = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string s = (status == 0 && d) ? d : mangled;
  // __cxa_demangle allocates its result with malloc, so it is released with free, which also
  // accepts null.
  std::free(d);
  size_t colon = s.rfind("::");
  return colon == std::string::npos ? s : s.substr(colon + 2);
}

}  // namespace detail

void Serializer<bool>::Read(bool& v, const Json& j, ReadContext& ctx) {
  if (!j.is_boolean()) ctx.Fail(fmt::format("expected true or false, got {}", detail::JsonTypeName(j)));
  v = j.get<bool>();
}

void Serializer<std::string>::Read(std::string& v, const Json& j, ReadContext& ctx) {
  if (!j.is_string()) ctx.Fail(fmt::format("expected a string, got {}", detail::JsonTypeName(j)));
  v = j.get<std::string>();
}

void Serializer<Quaternion>::Read(Quaternion& q, const Json& j, ReadContext& ctx) {
  if (!j.is_array() || (j.size() != 3 && j.size() != 4))
    ctx.Fail("expected a rotation: [x, y, z] Euler degrees or [x, y, z, w]");
  if (j.size() == 3) {
    auto a = detail::ReadFloats<3>(j, ctx);
    q = Quat::Euler(a[0], a[1], a[2]);
  } else {
    auto a = detail::ReadFloats<4>(j, ctx);
    // The file's order is x, y, z, w, but this constructor takes w first. The length is checked
    // before normalising, since a zero quaternion has no direction to keep.
    Quaternion r(a[3], a[0], a[1], a[2]);
    if (glm::length(r) < 1e-6f) ctx.Fail("a rotation quaternion must not be zero");
    q = Quat::Normalize(r);
  }
}

// Writes the three-number Euler form, which Read tells from a quaternion by its length.
void Serializer<Quaternion>::Write(const Quaternion& q, Json& j, const WriteContext&) {
  Vector3 e = Quat::EulerAngles(q);
  j = Json::array({e.x, e.y, e.z});
}

void Serializer<Color>::Read(Color& c, const Json& j, ReadContext& ctx) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    if (s.size() == 7 || s.size() == 9) {
      if (s[0] == '#' && std::all_of(s.begin() + 1, s.end(), [](char ch) { return std::isxdigit(static_cast<unsigned char>(ch)); })) {
        // Each pair of hex digits becomes 0 to 1: "#ff8000" gives 1, about 0.502 and 0, with alpha
        // 1 as there is no fourth pair.
        auto byte = [&](size_t i) { return static_cast<float>(std::stoi(s.substr(i, 2), nullptr, 16)) / 255.f; };
        c = Color(byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.f);
        return;
      }
    }
    ctx.Fail(fmt::format("\"{}\" is not a colour (#rrggbb or #rrggbbaa)", s));
  }
  auto a = detail::ReadFloats<4>(j, ctx, 3);
  c = Color(a[0], a[1], a[2], j.size() == 4 ? a[3] : 1.f);
}

void Serializer<AnimationCurve>::Read(AnimationCurve& c, const Json& jIn, ReadContext& ctx) {
  const Json* j = &jIn;
  // Accepts both a bare list and {"keys": [...]}; Write produces the bare list.
  if (jIn.is_object()) {
    if (!jIn.contains("keys") || jIn.size() != 1) ctx.Fail("a curve object holds exactly one field, \"keys\"");
    j = &jIn["keys"];
  }
  if (!j->is_array()) ctx.Fail("expected a curve: [[time, value(, inTangent, outTangent)], ...]");
  std::vector<Keyframe> keys;
  for (size_t i = 0; i < j->size(); ++i) {
    FieldScope scope(ctx, fmt::format("[{}]", i));
    const Json& k = (*j)[i];
    if (!k.is_array() || (k.size() != 2 && k.size() != 4))
      ctx.Fail("a key is [time, value] or [time, value, inTangent, outTangent]");
    Keyframe key;
    key.time = detail::ReadFloat(k[0], ctx);
    key.value = detail::ReadFloat(k[1], ctx);
    if (k.size() == 4) {
      key.inTangent = detail::ReadFloat(k[2], ctx);
      key.outTangent = detail::ReadFloat(k[3], ctx);
    }
    keys.push_back(key);
  }
  // Checked, not sorted, so a misplaced key is an error. Equal times pass: 0, 1, 1 is accepted and
  // 0, 2, 1 is not.
  if (!std::is_sorted(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; }))
    ctx.Fail("curve keys must be in increasing time order");
  c = AnimationCurve(std::move(keys));
}

void Serializer<AnimationCurve>::Write(const AnimationCurve& c, Json& j, const WriteContext&) {
  j = Json::array();
  for (const auto& k : c.keys()) j.push_back(Json::array({k.time, k.value, k.inTangent, k.outTangent}));
}

void Serializer<LayerMask>::Read(LayerMask& m, const Json& j, ReadContext& ctx) {
  if (j.is_number_integer()) {
    // A bare number is the bit mask itself. Reading 64 bits first lets the unsigned form
    // 4294967295 become -1, the same as "Everything".
    m.value = static_cast<int32_t>(j.get<int64_t>());
    return;
  }
  if (j.is_string() && j.get<std::string>() == "Everything") {
    m = LayerMask::Everything();
    return;
  }
  if (!j.is_array()) ctx.Fail("expected a layer mask: a number, \"Everything\" or a list of layer names");
  int32_t v = 0;
  for (const auto& e : j) {
    int layer = -1;
    // Inside a list a number is a layer index, not a mask: 5 alone means layers 0 and 2, but [5]
    // means layer 5, a value of 32.
    if (e.is_number_integer()) layer = e.get<int>();
    else if (e.is_string()) layer = LayerMask::NameToLayer(e.get<std::string>());
    // Unlike GetMask, an unknown name stops the load here. An empty list is valid and gives 0.
    if (layer < 0 || layer > 31)
      ctx.Fail(fmt::format("unknown layer {} in a layer mask", e.dump()));
    v |= static_cast<int32_t>(1u << layer);
  }
  m.value = v;
}

}  // namespace engine
