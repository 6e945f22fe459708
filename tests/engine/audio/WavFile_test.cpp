// WAV files: written and read back in both encodings we write, loaded as assets and from a scene, and
// refused with an error that names the file when they are broken.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/audio/AudioSource.h"
#include "engine/audio/WavFile.h"
#include "engine/audio/WavWriter.h"
#include "engine/scene/GameObject.h"
#include "support/Fixture.h"

namespace {

namespace fs = std::filesystem;
using engine::AudioClip;
using engine::WavWriter;

// Fixture that gives a test an asset root of its own in the system's temporary folder. AssetRoot()
// hands that folder to the base fixture, so a path such as "sounds/tone.wav" means the same file
// to Path(), WriteBytes() and the asset loader.
class WavTest : public crumple_test::RuntimeTest {
 protected:
  std::string AssetRoot() const override { return root_.string(); }
  // The folders come first, so the asset root exists before the base set-up runs. WriteBytes() and
  // WavFile::Save() also count on them.
  void SetUp() override {
    fs::create_directories(root_ / "sounds");
    fs::create_directories(root_ / "scenes");
    RuntimeTest::SetUp();
  }
  // The reverse order of SetUp(): the files go only after the base has finished with them.
  void TearDown() override {
    RuntimeTest::TearDown();
    fs::remove_all(root_);
  }
  // Binary mode keeps the bytes as given. The temporary stream closes at the end of the statement,
  // so the file is complete before a test loads it.
  void WriteBytes(const std::string& rel, const std::string& bytes) {
    std::ofstream(root_ / rel, std::ios::binary) << bytes;
  }
  std::string Path(const std::string& rel) const { return (root_ / rel).string(); }

  // The process id keeps test processes that run side by side apart. Tests within one process
  // share the path, which is why TearDown() removes it.
  fs::path root_ = fs::temp_directory_path() / ("crumple_wav_test_" + std::to_string(::getpid()));
};

// Samples rise evenly from -1 to 1 over the whole array: four of them would be -1, -1/3, 1/3 and
// 1. No two neighbours are equal, so a shifted or swapped sample shows. Needs at least two
// samples, because the step divides by the size minus one.
std::shared_ptr<AudioClip> Ramp(int channels, int rate, size_t frames) {
  auto c = AudioClip::Create("ramp", frames, channels, rate);
  for (size_t i = 0; i < c->samples.size(); ++i) c->samples[i] = -1.f + 2.f * static_cast<float>(i) / (c->samples.size() - 1);
  return c;
}

TEST_F(WavTest, RoundTripThroughTheAssetLoader) {
  struct Case {
    const char* file;
    int channels, rate;
    WavWriter::Format format;
    // Largest difference allowed per sample. In 16 bits, 1.0 is stored as 32767 and read as
    // 32767/32768, one step short; turning a value into an integer can cost up to one step more.
    // Floats must come back exactly.
    float tolerance;
  } cases[] = {
      {"sounds/mono16.wav", 1, 44100, WavWriter::Format::Pcm16, 2.f / 32768.f},  // written ×32767, read ÷32768,
      {"sounds/stereo_float.wav", 2, 22050, WavWriter::Format::Float32, 0.f},
  };
  for (const Case& c : cases) {
    auto original = Ramp(c.channels, c.rate, 1234);
    std::string error;
    ASSERT_TRUE(engine::WavFile::Save(*original, Path(c.file), c.format, error)) << error;
    auto loaded = assets->Load<AudioClip>(c.file);
    ASSERT_TRUE(loaded) << c.file;
    EXPECT_EQ(loaded->channels, c.channels);
    EXPECT_EQ(loaded->frequency, c.rate);
    EXPECT_EQ(loaded->frames(), 1234u);
    // The name comes from the file, "mono16", not from the "ramp" given to Create().
    EXPECT_EQ(loaded->name(), fs::path(c.file).stem().string());
    ASSERT_EQ(loaded->samples.size(), original->samples.size());
    float worst = 0;
    for (size_t i = 0; i < loaded->samples.size(); ++i)
      worst = std::max(worst, std::fabs(loaded->samples[i] - original->samples[i]));
    // The 1% is room for float rounding; it leaves a tolerance of 0 at 0.
    EXPECT_LE(worst, c.tolerance * 1.01f) << c.file;
    EXPECT_EQ(assets->Load<AudioClip>(c.file), loaded) << "loaded once, then shared";
  }
}

TEST_F(WavTest, BrokenFilesAreRefusedByName) {
  std::string header;
  {
    // A 16-bit mono file whose data chunk claims 1000 bytes but holds 10.
    auto clip = Ramp(1, 44100, 500);
    std::string error;
    ASSERT_TRUE(engine::WavFile::Save(*clip, Path("sounds/full.wav"), WavWriter::Format::Pcm16, error));
    std::ifstream in(Path("sounds/full.wav"), std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), {});
    // 500 frames of 2 bytes make the 1000 bytes claimed. Keeping 54 bytes leaves a 44-byte header
    // and 10 bytes of samples.
    WriteBytes("sounds/truncated.wav", all.substr(0, 54));
    // 100 frames of six channels. The writer accepts them, so the refusal below comes from
    // loading.
    std::vector<float> six(6 * 100, 0.f);
    ASSERT_TRUE(WavWriter::WriteFile(Path("sounds/six.wav"), six.data(), 100, 6, 44100, WavWriter::Format::Pcm16, error));
  }
  WriteBytes("sounds/garbage.wav", "this is not a sound file at all, but it is long enough to be read");
  WriteBytes("sounds/empty.wav", "");
  struct Case {
    const char* asset;
    const char* says;
  } cases[] = {
      {"sounds/garbage.wav", "not a usable WAV file"},
      {"sounds/empty.wav", "not a usable WAV file"},
      {"sounds/truncated.wav", "not a usable WAV file"},
      {"sounds/six.wav", "has 6 channels"},
      {"sounds/missing.wav", "not found"},
      {"../outside.wav", "not a safe path"},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so an earlier message cannot satisfy the checks.
    std::string error;
    auto a = assets->LoadAsset(typeid(AudioClip), engine::Assets::Json(c.asset), error);
    EXPECT_FALSE(a) << c.asset;
    EXPECT_NE(error.find(c.asset), std::string::npos) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

TEST_F(WavTest, SceneSourcesLoadTheirClipAndSettings) {
  auto clip = Ramp(1, 44100, 4410);
  std::string error;
  ASSERT_TRUE(engine::WavFile::Save(*clip, Path("sounds/tone.wav"), WavWriter::Format::Pcm16, error));
  // The RIFF and WAVE tags are where they belong, but no usable chunk follows, so looking at the
  // tags alone would not reveal the fault.
  WriteBytes("sounds/bad.wav", "RIFF....WAVEjunk");
  WriteBytes("scenes/Sound.json", R"({ "objects": [ { "name": "Car", "children": [ { "name": "Engine", "components": [
      { "type": "AudioSource", "clip": "sounds/tone.wav", "loop": true, "playOnAwake": false, "volume": 0.8,
        "spatialBlend": 1, "minDistance": 2, "maxDistance": 80, "rolloffMode": "Linear", "ignoreTimeScale": true } ] } ] },
    { "name": "Camera", "components": [ { "type": "AudioListener" } ] } ] })");
  WriteBytes("scenes/BadSound.json", R"({ "objects": [ { "name": "Glass", "components": [
      { "type": "AudioSource", "clip": "sounds/bad.wav" } ] } ] })");

  ASSERT_TRUE(runtime->LoadSceneNow("Sound", &error)) << error;
  auto* s = engine::GameObject::Find("Car/Engine")->GetComponent<engine::AudioSource>();
  ASSERT_TRUE(s && s->clip());
  EXPECT_EQ(s->clip()->frames(), 4410u);
  EXPECT_TRUE(s->loop);
  EXPECT_FALSE(s->playOnAwake);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_FLOAT_EQ(s->volume, 0.8f);
  EXPECT_EQ(s->rolloffMode, engine::AudioRolloffMode::Linear);
  EXPECT_FLOAT_EQ(s->maxDistance, 80.f);
  EXPECT_TRUE(s->ignoreTimeScale);

  // The message has to lead from the scene file through the object and the field to the sound
  // file.
  EXPECT_FALSE(runtime->LoadSceneNow("BadSound", &error));
  for (const char* part : {"scenes/BadSound.json", "Glass", "AudioSource.clip", "sounds/bad.wav"})
    EXPECT_NE(error.find(part), std::string::npos) << error;
}

}  // namespace
