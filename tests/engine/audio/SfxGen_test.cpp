// The sound generator: every clip gameplay names exists, is audible and in range; loops are seamless
// and engine loops hold whole engine cycles at their base rpm; output repeats exactly; the files it
// writes (and the build wrote) load as clips.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include "Catalogue.h"
#include "engine/assets/Assets.h"
#include "engine/audio/WavFile.h"

namespace {

// The names gameplay data refers to ("sounds/NAME.wav").
const std::set<std::string> kExpected = {
    "engine_hatchback", "engine_coupe", "engine_pickup", "engine_muscle", "engine_sportbike", "engine_vtwin",
    "turbo_whistle", "turbo_blowoff", "boost_loop", "backfire_1", "backfire_2", "backfire_3",
    "tyre_roll_asphalt", "tyre_roll_grass", "tyre_roll_dirt", "tyre_roll_gravel", "tyre_roll_sand",
    "tyre_skid_asphalt", "tyre_slip_grass", "tyre_slip_dirt", "tyre_slip_gravel", "tyre_slip_sand",
    "impact_light_1", "impact_light_2", "impact_light_3", "impact_heavy_1", "impact_heavy_2", "impact_heavy_3",
    "crash_metal_1", "crash_metal_2", "scrape_loop", "glass_break", "wind_loop",
    "ui_click", "level_complete", "level_fail", "reward_coin", "music_loop",
    "levels_reward", "health_loss", "countdown_tick", "countdown_go",
    "bomb", "pin", "pin_clink", "beam", "rock_hit", "gems",
};
// The clips that must be flagged as loops; any other name must be a one-shot. These names also
// appear in kExpected, so a new loop has to be added to both sets.
const std::set<std::string> kLoops = {
    "engine_hatchback", "engine_coupe", "engine_pickup", "engine_muscle", "engine_sportbike", "engine_vtwin",
    "turbo_whistle", "boost_loop",
    "tyre_roll_asphalt", "tyre_roll_grass", "tyre_roll_dirt", "tyre_roll_gravel", "tyre_roll_sand",
    "tyre_skid_asphalt", "tyre_slip_grass", "tyre_slip_dirt", "tyre_slip_gravel", "tyre_slip_sand",
    "scrape_loop", "wind_loop", "music_loop",
};

// Generates the whole catalogue once for the suite and shares it through a static pointer, since
// gtest builds a new fixture object for each test. The tests only read it, so their order does not
// matter; one that changed a sound would affect those after it.
class SfxGenTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { sounds_ = new std::vector<sfxgen::Sound>(sfxgen::Catalogue::Generate({}, 2)); }
  static void TearDownTestSuite() {
    delete sounds_;
    sounds_ = nullptr;
  }
  static std::vector<sfxgen::Sound>* sounds_;
};
std::vector<sfxgen::Sound>* SfxGenTest::sounds_ = nullptr;

TEST_F(SfxGenTest, EveryClipIsThereAudibleAndInRange) {
  std::set<std::string> names;
  for (const auto& s : *sounds_) {
    SCOPED_TRACE(s.name);
    // Checked here because the set comparison at the end cannot see a duplicate.
    EXPECT_TRUE(names.insert(s.name).second) << "made twice";
    EXPECT_EQ(s.loop, kLoops.count(s.name) == 1);
    // An assertion, because the channel count is used as a divisor and an index step from here on.
    ASSERT_TRUE(s.channels == 1 || s.channels == 2);
    EXPECT_EQ(s.samples.size() % static_cast<size_t>(s.channels), 0u);
    EXPECT_GT(s.seconds(), 0.03);
    EXPECT_LT(s.seconds(), 20.0);
    double sum = 0, peak = 0;
    for (float v : s.samples) {
      // The peak check would miss a NaN, as std::max keeps its first argument when the comparison
      // is false.
      ASSERT_TRUE(std::isfinite(v));
      sum += double(v) * v;
      peak = std::max(peak, double(std::fabs(v)));
    }
    EXPECT_GT(std::sqrt(sum / s.samples.size()), 0.02) << "too quiet";
    EXPECT_GT(peak, 0.3);
    EXPECT_LE(peak, 1.0);
    // One-shots end in silence (no click when they stop).
    if (!s.loop) {
      // Looks at the last frame, one sample per channel: with 10 stereo samples these are 8 and 9.
      for (int c = 0; c < s.channels; ++c) EXPECT_LT(std::fabs(s.samples[s.samples.size() - s.channels + c]), 1e-3);
    }
  }
  // Equality catches both a missing clip and an extra one that the list does not know.
  EXPECT_EQ(names, kExpected);
}

TEST_F(SfxGenTest, LoopsJoinWithoutAStep) {
  for (const auto& s : *sounds_) {
    if (!s.loop) continue;
    SCOPED_TRACE(s.name);
    const size_t ch = static_cast<size_t>(s.channels), frames = s.samples.size() / ch;
    for (size_t c = 0; c < ch; ++c) {
      // The step from the last sample back to the first must look like any other step of the clip.
      double stepSum = 0, maxStep = 0;
      // Samples are interleaved, so neighbours within a channel are ch apart.
      for (size_t i = 1; i < frames; ++i) {
        const double d = std::fabs(s.samples[i * ch + c] - s.samples[(i - 1) * ch + c]);
        stepSum += d * d;
        maxStep = std::max(maxStep, d);
      }
      const double rmsStep = std::sqrt(stepSum / (frames - 1));
      const double wrap = std::fabs(s.samples[c] - s.samples[(frames - 1) * ch + c]);
      // The join may not exceed the largest step, nor about three times the typical one, so a
      // single sharp spike in the clip cannot excuse a click. With an RMS step of 0.01 and a
      // largest step of 0.05 the limit is 0.0301.
      EXPECT_LE(wrap, std::min(maxStep, 3.0 * rmsStep + 1e-4)) << "channel " << c;
    }
  }
}

TEST_F(SfxGenTest, EngineLoopsHoldWholeCyclesAtTheirBaseRpm) {
  const std::map<std::string, double> rpm = {
      {"engine_hatchback", 3000}, {"engine_coupe", 2800}, {"engine_pickup", 2100}, {"engine_muscle", 1800},
      {"engine_sportbike", 6000}, {"engine_vtwin", 2100}};
  for (const auto& s : *sounds_) {
    // rfind at position 0 tests for a prefix, so only engine sounds go on.
    if (s.name.rfind("engine_", 0) != 0) continue;
    SCOPED_TRACE(s.name);
    // Stops at an engine that is not in the table, before at() would throw.
    ASSERT_TRUE(rpm.count(s.name));
    EXPECT_EQ(s.baseRpm, rpm.at(s.name));
    // One cycle is two revolutions and lasts 120 / rpm seconds. At 3000 rpm that is 0.04 s, so a
    // loop of 2 s would hold 50 cycles. A fractional count would make the engine stumble at the
    // join.
    const double cycles = static_cast<double>(s.samples.size()) * s.baseRpm / (120.0 * sfxgen::kRate);
    EXPECT_NEAR(cycles, std::round(cycles), 1e-9);
    EXPECT_GE(s.seconds(), 1.5);
  }
}

TEST_F(SfxGenTest, OutputRepeatsExactly) {
  // Made on their own and with a different second argument than the shared catalogue, so a sound
  // may not depend on what else is generated in the run.
  auto again = sfxgen::Catalogue::Generate("engine_muscle", 1);
  auto skid = sfxgen::Catalogue::Generate("tyre_skid", 1);
  ASSERT_EQ(again.size(), 1u);
  // A partial name selects by match, and this one must find a single clip, as element 0 is read
  // below.
  ASSERT_EQ(skid.size(), 1u);
  for (const auto& s : *sounds_) {
    if (s.name == "engine_muscle") {
      // Exact comparison of floats, with no tolerance.
      EXPECT_EQ(s.samples, again[0].samples);
    } else if (s.name == "tyre_skid_asphalt") {
      EXPECT_EQ(s.samples, skid[0].samples);
    }
  }
}

TEST_F(SfxGenTest, WrittenFilesLoadAsClips) {
  namespace fs = std::filesystem;
  // The process id keeps test runs going on at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("crumple_sfxgen_test_" + std::to_string(::getpid()));
  std::string error;
  ASSERT_TRUE(sfxgen::Catalogue::Write(*sounds_, dir.string(), error)) << error;
  nlohmann::json catalogue;
  std::ifstream(dir / "sounds.json") >> catalogue;
  // The JSON index written beside the clips must have one entry per sound.
  ASSERT_EQ(catalogue["sounds"].size(), sounds_->size());
  // The build ran the same generator into the generated-assets folder.
  const fs::path built = fs::path(engine::Assets::DefaultGeneratedRoot()) / "sounds";
  for (const auto& s : *sounds_) {
    SCOPED_TRACE(s.name);
    auto clip = engine::WavFile::Load((dir / (s.name + ".wav")).string(), "sounds/" + s.name + ".wav", error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->channels, s.channels);
    EXPECT_EQ(clip->frequency, sfxgen::kRate);
    // Counts samples over all channels, so a file cut short would show up here.
    EXPECT_EQ(clip->samples.size(), s.samples.size());
    // Only presence is checked for the build's own files, which must exist before this test runs.
    EXPECT_TRUE(fs::exists(built / (s.name + ".wav"))) << built;
  }
  fs::remove_all(dir);
}

}  // namespace
