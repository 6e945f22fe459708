/*
 * Turns the fields of a JSON object into checked C++ values. A caller asks for each key through a
 * typed getter, which leaves the output untouched when an optional key is absent, so defaults are
 * set beforehand. Each request is recorded in known_, and Finish, called after all the reads,
 * rejects any key not recorded. Nested objects get a reader of their own with a longer dotted
 * path, and need their own Finish.
 */
#pragma once
// Reads one JSON object of a description, remembering which keys were asked for so that unknown
// (misspelt) keys are errors with a did-you-mean; every failure is a DescriptionError naming the file
// and the dotted field. Shared by the car, bike and trailer descriptions.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <glm/vec4.hpp>
#include <nlohmann/json.hpp>

#include "carmesh/DescriptionError.h"

namespace carmesh {

namespace detail {
// Levenshtein distance held in a single row: diag keeps the value up and to the left before it is
// overwritten. "widht" against "width" gives 2, as a swap of two letters counts as two
// substitutions.
inline size_t EditDistance(const std::string& a, const std::string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diag = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      size_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diag = up;
    }
  }
  return row[b.size()];
}

// Stream formatting keeps messages short: 0.5 prints as "0.5", where std::to_string would give
// "0.500000".
inline std::string Number(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

}  // namespace detail

class ObjectReader {
 public:
  // Keeps a reference to the object, so the JSON must outlive the reader.
  ObjectReader(const nlohmann::json& object, std::string file, std::string path)
      : object_(object), file_(std::move(file)), path_(std::move(path)) {
    if (!object_.is_object()) Fail(path_, "expected an object");
  }

  std::string Field(const std::string& key) const { return path_.empty() ? key : path_ + "." + key; }
  [[noreturn]] void Fail(const std::string& field, const std::string& message) const {
    throw DescriptionError(file_, field, message);
  }

  bool Has(const std::string& key) {
    // Recorded even when the key is absent, so that optional fields can still be suggested for a
    // misspelling.
    known_.insert(key);
    return object_.contains(key);
  }

  void Float(const std::string& key, float& out, double lo, double hi, bool required) {
    if (!Has(key)) {
      if (required) Fail(Field(key), "missing (a number between " + detail::Number(lo) + " and " + detail::Number(hi) + ")");
      return;
    }
    const nlohmann::json& v = object_.at(key);
    if (!v.is_number()) Fail(Field(key), std::string("expected a number, got ") + v.type_name());
    double d = v.get<double>();
    // Checked as a double, before narrowing to float. NaN needs the isfinite test because both
    // comparisons are false for it.
    if (!std::isfinite(d) || d < lo || d > hi)
      Fail(Field(key), "must be between " + detail::Number(lo) + " and " + detail::Number(hi) + " (got " + detail::Number(d) + ")");
    out = static_cast<float>(d);
  }

  void Int(const std::string& key, int& out, int lo, int hi, bool required) {
    if (!Has(key)) {
      if (required) Fail(Field(key), "missing");
      return;
    }
    const nlohmann::json& v = object_.at(key);
    // A value written as 3.0 fails here, since the parser stores it as a floating-point number.
    if (!v.is_number_integer()) Fail(Field(key), std::string("expected a whole number, got ") + v.type_name());
    // Read wider than int so that the range check comes before the narrowing: 3000000000 is
    // reported rather than wrapped.
    long long d = v.get<long long>();
    if (d < lo || d > hi)
      Fail(Field(key), "must be between " + std::to_string(lo) + " and " + std::to_string(hi) + " (got " +
                           std::to_string(d) + ")");
    out = static_cast<int>(d);
  }

  void Bool(const std::string& key, bool& out) {
    if (!Has(key)) return;
    const nlohmann::json& v = object_.at(key);
    if (!v.is_boolean()) Fail(Field(key), std::string("expected true or false, got ") + v.type_name());
    out = v.get<bool>();
  }

  void String(const std::string& key, std::string& out, bool required) {
    if (!Has(key)) {
      if (required) Fail(Field(key), "missing");
      return;
    }
    const nlohmann::json& v = object_.at(key);
    if (!v.is_string()) Fail(Field(key), std::string("expected a string, got ") + v.type_name());
    out = v.get<std::string>();
  }

  void Choice(const std::string& key, std::string& out, std::initializer_list<const char*> choices, bool required) {
    // Starts from the caller's default. When an optional key is absent that default is checked
    // too, so it must be one of the choices.
    std::string value = out;
    String(key, value, required);
    std::string list;
    for (const char* c : choices) {
      if (value == c) {
        out = value;
        return;
      }
      list += std::string(list.empty() ? "" : ", ") + c;
    }
    Fail(Field(key), "must be one of " + list + " (got \"" + value + "\")");
  }

  void Color(const std::string& key, glm::vec4& out) {
    if (!Has(key)) return;
    const nlohmann::json& v = object_.at(key);
    auto bad = [&] { Fail(Field(key), "expected \"#rrggbb\" or \"#rrggbbaa\""); };
    if (!v.is_string()) bad();
    std::string s = v.get<std::string>();
    // Only 7 or 9 characters pass, so the two-digit reads at 1, 3, 5 and 7 stay inside the string.
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') bad();
    for (size_t i = 1; i < s.size(); ++i)
      if (!std::isxdigit(static_cast<unsigned char>(s[i]))) bad();
    auto channel = [&](size_t i) { return std::stoi(s.substr(i, 2), nullptr, 16) / 255.f; };
    // sRGB to linear (glTF vertex colours are linear); alpha stays as written.
    auto linear = [](float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); };
    // "#ff8000" gives red 1, green about 0.216 (128 / 255 = 0.502 before the conversion) and blue
    // 0. Without alpha digits the caller's alpha is kept.
    out = {linear(channel(1)), linear(channel(3)), linear(channel(5)), s.size() == 9 ? channel(7) : out.w};
  }

  ObjectReader Child(const std::string& key, bool required) {
    // Static because the reader returned for an absent key keeps a reference to it. Its getters
    // then find nothing and leave the defaults, but required fields inside still fail.
    static const nlohmann::json kEmpty = nlohmann::json::object();
    if (!Has(key)) {
      if (required) Fail(Field(key), "missing");
      return ObjectReader(kEmpty, file_, Field(key));
    }
    return ObjectReader(object_.at(key), file_, Field(key));
  }

  /// Every key of the object must have been asked for.
  void Finish() const {
    for (auto it = object_.begin(); it != object_.end(); ++it) {
      if (known_.count(it.key())) continue;
      std::string best;
      // Only distances of 0 to 2 count as a likely typo. On a tie the alphabetically first key
      // wins, as the set is sorted and the comparison strict.
      size_t bestDistance = 3;
      for (const std::string& k : known_) {
        size_t d = detail::EditDistance(it.key(), k);
        if (d < bestDistance) bestDistance = d, best = k;
      }
      Fail(Field(it.key()), "unknown field" + (best.empty() ? std::string() : " (did you mean \"" + best + "\"?)"));
    }
  }

 private:
  const nlohmann::json& object_;
  std::string file_;
  std::string path_;
  std::set<std::string> known_;
};


/// The JSON of a description file; DescriptionError naming the file when it cannot be read or parsed.
inline nlohmann::json ReadDescriptionJson(const std::string& text, const std::string& file) {
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    // The field is empty because a syntax error concerns the text as a whole.
    throw DescriptionError(file, "", std::string("not valid JSON: ") + e.what());
  }
}
inline std::string ReadDescriptionText(const std::filesystem::path& file) {
  // Binary mode keeps the bytes as they are, without line-ending translation.
  std::ifstream in(file, std::ios::binary);
  if (!in) throw DescriptionError(file.string(), "", "cannot open the file");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace carmesh
