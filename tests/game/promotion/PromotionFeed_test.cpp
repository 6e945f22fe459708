// The feed reader: every field checked for its type, nesting bounded before parsing, entries bounded.
#include <gtest/gtest.h>

#include <string>

#include "game/promotion/PromotionFeed.h"

namespace {

using game::GameAttributesServer;
using game::PromotionFeed;

// Matches by substring, so a test can pin the part of a message it cares about, and other lines in
// the list do not matter.
bool Has(const std::vector<std::string>& lines, const std::string& text) {
  for (const auto& l : lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

// The unknown key "rating" must leave no trace, not even a problem line, and an entry with nothing
// but a name still counts as a record.
TEST(PromotionFeed, ReadsTheFiveKeysAndIgnoresOthers) {
  std::vector<GameAttributesServer> out;
  std::vector<std::string> problems;
  std::string error;
  ASSERT_TRUE(PromotionFeed::Parse(R"([{"name": "Drift City", "bundle_id": "com.example.drift", "status": true,
      "thumbnail_url": "https://cdn.example/d.png", "game_link": "https://store.example/d", "rating": 4.5},
      {"name": "Bare"}])",
                                   {}, out, problems, error));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], (GameAttributesServer{"Drift City", "com.example.drift", true, "https://cdn.example/d.png",
                                          "https://store.example/d"}));
  EXPECT_EQ(out[1], (GameAttributesServer{"Bare", "", false, "", ""}));  // missing keys stay empty
  EXPECT_TRUE(problems.empty());
}

// A wrong type costs only its own field: Parse still returns true and the other keys of the record
// are read. A null is reported as a wrong type, unlike a missing key, which passes without a line.
TEST(PromotionFeed, AWrongTypeLeavesTheFieldEmptyAndSaysSo) {
  std::vector<GameAttributesServer> out;
  std::vector<std::string> problems;
  std::string error;
  ASSERT_TRUE(PromotionFeed::Parse(R"([{"name": 5, "bundle_id": ["x"], "status": "yes", "thumbnail_url": {"u": 1},
      "game_link": null}, "text", 42, {"status": 1, "game_link": "https://store.example/ok"}])",
                                   {}, out, problems, error));
  // Skipped entries still use up a number, so out[1] is the entry that the messages call record 3.
  ASSERT_EQ(out.size(), 2u);  // the string and the number are not records
  EXPECT_EQ(out[0], GameAttributesServer{});
  EXPECT_EQ(out[1], (GameAttributesServer{"", "", false, "", "https://store.example/ok"}));
  for (const char* line : {"record 0: \"name\" is a number, not a string", "record 0: \"bundle_id\" is an array",
                           "record 0: \"status\" is a string, not a boolean", "record 0: \"thumbnail_url\" is an object",
                           "record 0: \"game_link\" is null", "record 1 is a string, not an object",
                           "record 2 is a number, not an object", "record 3: \"status\" is a number"})
    EXPECT_TRUE(Has(problems, line)) << line;
}

// Each body must fail for its own reason and leave out empty. Seventeen brackets around an object
// make 18 levels, two over the limit; the truncated feed is shallow and fails as JSON; the quoted
// brackets are valid JSON and fail on the type of the top value.
TEST(PromotionFeed, RefusesWhatIsNotAFeed) {
  struct Case {
    const char* name;
    std::string body;
    const char* reason;
  } cases[] = {
      {"100 000 deep", std::string(100000, '[') + std::string(100000, ']'), "nested deeper than 16 levels"},
      {"17 deep objects", std::string(17, '[') + "{}" + std::string(17, ']'), "nested deeper"},
      {"truncated", R"([{"name": "Crash Derby", "bundle_id": "com.exa)", "not valid JSON"},
      {"empty", "", "not valid JSON"},
      {"an object", R"({"name": "x"})", "is an object, not an array"},
      {"a string", R"("[[[[")", "is a string, not an array"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<GameAttributesServer> out;
    std::vector<std::string> problems;
    std::string error;
    EXPECT_FALSE(PromotionFeed::Parse(c.body, {}, out, problems, error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_TRUE(out.empty());
  }
  // Brackets inside strings are text, not nesting.
  EXPECT_EQ(PromotionFeed::NestingDepth(R"([{"name": "[[[[\"[[[["}])", 16), 2);
}

TEST(PromotionFeed, KeepsAtMostMaxGames) {
  std::string body = "[";
  for (int i = 0; i < 40; ++i) body += std::string(i ? "," : "") + R"({"name": "g)" + std::to_string(i) + "\"}";
  body += "]";
  std::vector<GameAttributesServer> out;
  std::vector<std::string> problems;
  std::string error;
  game::PromotionFeedLimits limits;
  // Entries past the limit are dropped and reported while the call still succeeds: of g0 to g39
  // the first 24 stay, so the last one kept is g23.
  limits.maxGames = 24;
  ASSERT_TRUE(PromotionFeed::Parse(body, limits, out, problems, error));
  EXPECT_EQ(out.size(), 24u);
  EXPECT_EQ(out.back().name, "g23");
  EXPECT_TRUE(Has(problems, "more than 24 games"));
}

}  // namespace

namespace {

// Thousands of corrupted copies of a good feed (bytes flipped, cut, repeated): the reader answers each
// with records or a refusal, never an exception, and keeps its bounds.
TEST(PromotionFeed, CorruptedFeedsAreReadOrRefusedNeverThrown) {
  const std::string good = R"([{"name": "Drift City", "bundle_id": "com.example.drift", "status": true,
      "thumbnail_url": "https://cdn.example/d.png", "game_link": "https://store.example/d"},
      {"name": "Tow", "bundle_id": "com.example.tow", "status": false, "thumbnail_url": "x", "game_link": "y"}])";
  // The seed is fixed, so a failing input comes up again when the same build is rerun.
  uint64_t state = 12345;
  // A linear congruential generator modulo 2^64. The shift keeps the upper 31 bits, because the
  // low bits of such a generator repeat after short periods and the small moduli below would
  // expose that.
  auto next = [&] { return (state = state * 6364136223846793005ull + 1442695040888963407ull) >> 33; };
  // JSON punctuation, digits and the letters of true, false and null, plus a control character and
  // a byte that is never valid in UTF-8. The picks use sizeof minus 1 to leave out the closing
  // NUL.
  const char alphabet[] = "[]{}\":,\\ 0123456789.eE-+truefalsnul\x01\xff";
  for (int i = 0; i < 3000; ++i) {
    std::string s = good;
    int edits = 1 + static_cast<int>(next() % 8);
    // An erase or a cut can empty the string, and the modulo by its size would then divide by
    // zero.
    for (int e = 0; e < edits && !s.empty(); ++e) {
      size_t at = next() % s.size();
      switch (next() % 4) {
        case 0: s[at] = alphabet[next() % (sizeof alphabet - 1)]; break;
        case 1: s.erase(at, 1 + next() % 16); break;
        // substr returns a copy, so the string can be inserted into itself.
        case 2: s.insert(at, s.substr(next() % s.size(), 1 + next() % 32)); break;
        default: s.resize(at); break;
      }
    }
    std::vector<GameAttributesServer> out;
    std::vector<std::string> problems;
    std::string error;
    bool ok = false;
    ASSERT_NO_THROW(ok = PromotionFeed::Parse(s, {}, out, problems, error)) << s;
    // The result and the message must agree: success leaves error empty, and a refusal names a
    // reason.
    EXPECT_EQ(ok, error.empty());
    EXPECT_LE(out.size(), 24u);
  }
}

}  // namespace
