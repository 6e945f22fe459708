/*
 * Turns the text of a feed into game records in two stages. The body as a whole must pass first:
 * its nesting is measured on the raw text, then it is parsed and must be an array, and a failure
 * here sets the error and yields no records. After that the entries are taken one by one, and a
 * bad entry or field only adds a line to the problems and costs that entry or field.
 */
#include "game/promotion/PromotionFeed.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

namespace game {

namespace {

const char* TypeName(const nlohmann::json& j) {
  switch (j.type()) {
    case nlohmann::json::value_t::null: return "null";
    case nlohmann::json::value_t::object: return "an object";
    case nlohmann::json::value_t::array: return "an array";
    case nlohmann::json::value_t::string: return "a string";
    case nlohmann::json::value_t::boolean: return "a boolean";
    case nlohmann::json::value_t::binary: return "binary data";
    case nlohmann::json::value_t::discarded: return "nothing";
    default: return "a number";
  }
}

// A missing key is silent and leaves the field as it was; a key that is present with another type,
// null included, is reported.
void ReadString(const nlohmann::json& record, const char* key, std::string& field, size_t index,
                std::vector<std::string>& problems) {
  auto it = record.find(key);
  if (it == record.end()) return;
  if (it->is_string()) field = it->get<std::string>();
  else problems.push_back(fmt::format("promotion feed: record {}: \"{}\" is {}, not a string; left empty", index, key, TypeName(*it)));
}

}  // namespace

int PromotionFeed::NestingDepth(std::string_view text, int limit) {
  int depth = 0, deepest = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      if (c == '\\') ++i;  // the escaped character cannot end the string
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') inString = true;
    else if (c == '[' || c == '{') {
      // Returns at the first bracket past the limit, so with a limit of 16 the 17th open level
      // gives 17 and the rest is not scanned. Bracket kinds are not matched here; that is left to
      // the parser.
      if (++depth > deepest && (deepest = depth) > limit) return deepest;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

bool PromotionFeed::Parse(std::string_view body, const PromotionFeedLimits& limits, std::vector<GameAttributesServer>& out,
                          std::vector<std::string>& problems, std::string& error) {
  out.clear();
  if (NestingDepth(body, limits.maxDepth) > limits.maxDepth) {
    error = fmt::format("promotion feed: nested deeper than {} levels; refused", limits.maxDepth);
    return false;
  }
  // Without exceptions a syntax error comes back as a discarded value, which the next test
  // catches.
  nlohmann::json feed = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (feed.is_discarded()) {
    error = "promotion feed: not valid JSON";
    return false;
  }
  if (!feed.is_array()) {
    error = fmt::format("promotion feed: is {}, not an array of games", TypeName(feed));
    return false;
  }
  for (size_t i = 0; i < feed.size(); ++i) {
    const nlohmann::json& record = feed[i];
    if (!record.is_object()) {
      problems.push_back(fmt::format("promotion feed: record {} is {}, not an object; skipped", i, TypeName(record)));
      continue;
    }
    // Tested after the object check, so skipped entries do not use up places: with a limit of 24
    // the message appears when a 25th object turns up.
    if (out.size() >= limits.maxGames) {
      problems.push_back(fmt::format("promotion feed: more than {} games; the rest are left out", limits.maxGames));
      break;
    }
    GameAttributesServer g;
    ReadString(record, "name", g.name, i, problems);
    ReadString(record, "bundle_id", g.bundle_id, i, problems);
    if (auto it = record.find("status"); it != record.end()) {
      if (it->is_boolean()) g.status = it->get<bool>();
      else problems.push_back(fmt::format("promotion feed: record {}: \"status\" is {}, not a boolean; taken as false", i, TypeName(*it)));
    }
    ReadString(record, "thumbnail_url", g.thumbnail_url, i, problems);
    ReadString(record, "game_link", g.game_link, i, problems);
    out.push_back(std::move(g));
  }
  return true;
}

}  // namespace game
