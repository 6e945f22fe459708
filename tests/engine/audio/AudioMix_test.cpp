// What the loopback device hears: pitch, gain, panning, spatial blend and distance, Doppler, one-shots,
// loops, positional one-shots, pause and seek, lifecycle, the active listener, and the frame-driven mix
// with its capture file and the time scale.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/audio/WavFile.h"
#include "engine/core/Log.h"
#include "engine/time/Time.h"
#include "AudioFixture.h"

namespace {

using audio_test::AudioTest;
using audio_test::Frequency;
using audio_test::Peak;
using audio_test::Rms;
using audio_test::Sine;
using engine::Vector3;

// Plays synthetic tones through the loopback device and measures the rendered samples for level,
// pitch and balance. A typical test makes a source, starts it, renders a stretch of sound and
// hands the interleaved stereo to Rms, Peak or Frequency. The first 0.02 s is often rendered and
// thrown away, so that gain ramps do not disturb the measurement. The listener and the master
// settings are shared by the cases within a test, and sources are destroyed between cases because
// leftovers would be mixed into the next result. The last test mixes from frame steps instead and
// checks the captured file.
constexpr double kFullRms = 0.5 / 1.41421356;  // RMS of the test sine at amplitude 0.5

TEST_F(AudioTest, PitchScalesTheFrequency) {
  for (float pitch : {0.5f, 1.f, 2.f, 1.37f}) {
    // Blend 0 makes the sound 2D, so distance and panning play no part in the result.
    auto* s = MakeSource(Vector3(0.f), Sine(441.f, 1.f), 0.f);
    s->pitch = pitch;
    s->Play();
    auto out = Render(0.25);
    EXPECT_NEAR(Frequency(out, 0), 441.0 * pitch, 441.0 * pitch * 0.003) << "pitch " << pitch;
    // The playhead moves through the clip at the pitch rate: 0.25 s of output at pitch 2 uses up
    // 0.5 s of clip.
    EXPECT_NEAR(s->time(), 0.25 * pitch, 1e-3) << "pitch " << pitch;
    // A second tone in the mix would add zero crossings of its own and spoil the next frequency
    // reading.
    engine::Object::DestroyImmediate(&s->gameObject());
  }
}

TEST_F(AudioTest, VolumesScaleTheLevel) {
  struct Case {
    float volume;
    bool mute;
    float master;
    bool masterMute;
    double expected;  // RMS of each channel
  } cases[] = {
      {1.f, false, 1.f, false, kFullRms},  // a 2D mono sound reaches both channels at its own level
      {0.5f, false, 1.f, false, kFullRms * 0.5},
      {0.25f, false, 0.5f, false, kFullRms * 0.125},
      {1.f, true, 1.f, false, 0.0},
      {1.f, false, 1.f, true, 0.0},
      {3.f, false, 1.f, false, kFullRms},  // volume is limited to 1
  };
  for (const Case& c : cases) {
    auto* s = MakeSource(Vector3(0.f), Sine(441.f, 1.f), 0.f);
    s->volume = c.volume;
    s->mute = c.mute;
    // The master volume and mute outlive the source, so they are written for each case, even when
    // they are back at their defaults.
    audio->volume = c.master;
    audio->mute = c.masterMute;
    s->Play();
    Render(0.02);  // gain changes ramp in over a few milliseconds
    auto out = Render(0.1);
    // The tolerance is a fixed share of the full level, not of the expected one, so it also works
    // for the silent cases. Source and master volume multiply: 0.25 × 0.5 = 0.125.
    EXPECT_NEAR(Rms(out, 0), c.expected, 0.01 * kFullRms) << "volume " << c.volume;
    EXPECT_NEAR(Rms(out, 1), c.expected, 0.01 * kFullRms) << "volume " << c.volume;
    EXPECT_TRUE(s->isPlaying()) << "muted sources keep playing";
    engine::Object::DestroyImmediate(&s->gameObject());
  }
}

TEST_F(AudioTest, PanningFollowsTheListenersFrame) {
  struct Case {
    float listenerYaw;  // degrees; positive turns from +z toward +x
    Vector3 source;
    int louder;  // 0 left, 1 right, -1 balanced
  } cases[] = {
      {0.f, {3, 0, 0}, 1},   {0.f, {-3, 0, 0}, 0},  {0.f, {0, 0, 3}, -1}, {0.f, {0, 0, -3}, -1},
      {180.f, {3, 0, 0}, 0}, {90.f, {3, 0, 0}, -1}, {90.f, {0, 0, 3}, 0},
  };
  // Yaw 90 turns the listener to face +x: a source at +x is then straight ahead and balanced,
  // while one at +z lies to the left. A source directly behind is balanced as well.
  for (const Case& c : cases) {
    listener->transform().setEulerAngles({0.f, c.listenerYaw, 0.f});
    auto* s = MakeSource(c.source, Sine(441.f, 1.f), 1.f);
    s->Play();
    Render(0.02);
    auto out = Render(0.1);
    const double l = Rms(out, 0), r = Rms(out, 1);
    SCOPED_TRACE(testing::Message() << "yaw " << c.listenerYaw << " source " << c.source.x << "," << c.source.z
                                    << ": L " << l << " R " << r);
    if (c.louder == 1) {
      // A factor of 4 is about 12 dB, so a slight lean to the correct side is not enough.
      EXPECT_GT(r, 4 * l);
    } else if (c.louder == 0) {
      EXPECT_GT(l, 4 * r);
    } else {
      EXPECT_NEAR(l, r, 0.02 * (l + r));
    }
    engine::Object::DestroyImmediate(&s->gameObject());
  }
}

TEST_F(AudioTest, SpatialBlendFadesFrom2DTo3D) {
  // 20 m to the right, full level within 1 m: 3D is panned right and 20 times quieter, 2D ignores both.
  auto measure = [&](float blend) {
    // A new source for each blend, so that every measurement starts from the same state.
    auto* s = MakeSource({20.f, 0.f, 0.f}, Sine(441.f, 1.f), blend);
    s->Play();
    Render(0.02);
    auto out = Render(0.1);
    engine::Object::DestroyImmediate(&s->gameObject());
    return std::pair{Rms(out, 0), Rms(out, 1)};
  };
  auto [l0, r0] = measure(0.f);
  EXPECT_NEAR(l0, kFullRms, 0.01 * kFullRms);
  EXPECT_NEAR(r0, kFullRms, 0.01 * kFullRms);
  auto [l1, r1] = measure(1.f);
  EXPECT_LT(l1, 1e-3);
  // Full level falls off as 1 m / 20 m, giving 0.3536 / 20 ≈ 0.0177 in the right channel.
  EXPECT_NEAR(r1, kFullRms / 20.0, 0.02 * kFullRms / 20.0);
  auto [lh, rh] = measure(0.5f);
  EXPECT_GT(rh, 1.3 * lh);
  EXPECT_GT(lh, l1);
  // With the next line, this puts the total level at half blend strictly between the pure 2D and
  // pure 3D totals.
  EXPECT_LT(rh + lh, r0 + l0);
  EXPECT_GT(rh + lh, r1 + l1);
}

TEST_F(AudioTest, DistanceAttenuation) {
  struct Case {
    engine::AudioRolloffMode mode;
    float minDistance, maxDistance, distance;
    double gain;  // relative to the same sound within minDistance
  } cases[] = {
      {engine::AudioRolloffMode::Logarithmic, 1.f, 500.f, 2.f, 0.5},
      {engine::AudioRolloffMode::Logarithmic, 2.f, 500.f, 8.f, 0.25},
      {engine::AudioRolloffMode::Logarithmic, 1.f, 10.f, 40.f, 0.1},  // held at its maxDistance value
      {engine::AudioRolloffMode::Linear, 1.f, 11.f, 6.f, 0.5},
      {engine::AudioRolloffMode::Linear, 1.f, 11.f, 12.f, 0.0},
  };
  // Sources are placed straight ahead on +z, where both channels are equal, so reading the left
  // one is enough.
  auto level = [&](const Case& c, float distance) {
    auto* s = MakeSource({0.f, 0.f, distance}, Sine(441.f, 1.f), 1.f);
    s->rolloffMode = c.mode;
    s->minDistance = c.minDistance;
    s->maxDistance = c.maxDistance;
    s->Play();
    Render(0.02);
    auto out = Render(0.1);
    engine::Object::DestroyImmediate(&s->gameObject());
    return Rms(out, 0);
  };
  for (const Case& c : cases) {
    // Half of minDistance lies in the full-level zone. Dividing by this reading cancels the clip's
    // amplitude and the panning gain, leaving distance alone.
    const double reference = level(c, c.minDistance * 0.5f);
    // Logarithmic gain is minDistance / distance, so 2 / 8 = 0.25, and beyond maxDistance it stays
    // at 1 / 10. Linear gain is (11 − 6) / (11 − 1) = 0.5 and reaches 0 at maxDistance.
    EXPECT_NEAR(level(c, c.distance) / reference, c.gain, 0.01) << "distance " << c.distance;
  }
}

TEST_F(AudioTest, ApproachingSourceSoundsHigher) {
  // 20 m/s toward the listener: 441 Hz × 343.3 / (343.3 − 20). Velocities come from how far the
  // transform moved over the frame's game time; a jump of 100 m in a frame is a teleport, not motion.
  auto* s = MakeSource({0.f, 0.f, 50.f}, Sine(441.f, 1.f), 1.f);
  s->Play();
  for (int i = 0; i < 3; ++i) {
    // 0.4 m closer per frame of 0.02 s is 20 m/s. The move comes before the Step, because the
    // velocity is worked out during the frame.
    s->transform().setPosition(s->transform().position() + Vector3(0.f, 0.f, -20.f * 0.02f));
    Step(0.02f);
  }
  Render(0.02);
  // About 468.3 Hz. Rendering does not advance game time, so the last frame's velocity holds for
  // the whole stretch. At almost 49 m the tone is faint, but zero crossings do not depend on
  // level.
  EXPECT_NEAR(Frequency(Render(0.2), 0), 441.0 * 343.3 / 323.3, 1.5);
  // Taken as motion this would be 5000 m/s, so the pitch has to fall back to the plain 441 Hz.
  s->transform().setPosition(s->transform().position() + Vector3(0.f, 0.f, -100.f));
  Step(0.02f);
  Render(0.02);
  EXPECT_NEAR(Frequency(Render(0.2), 0), 441.0, 1.0);
}

TEST_F(AudioTest, OneShotsPlayOverTheClipAndEnd) {
  // No clip is assigned: one-shots bring their own, and they alone make the source count as
  // playing.
  auto* s = MakeSource(Vector3(0.f), nullptr, 0.f);
  s->PlayOneShot(Sine(441.f, 0.1f), 0.5f);
  s->PlayOneShot(Sine(882.f, 0.05f), 0.5f);
  EXPECT_TRUE(s->isPlaying());
  auto first = Render(0.04);
  EXPECT_GT(Rms(first, 0), 0.1);
  // At 0.04 s the shorter sound, 0.05 s long, has not ended yet, so both voices are alive.
  EXPECT_EQ(audio->activeVoiceCount(), 2);
  auto rest = Render(0.1);
  EXPECT_FALSE(s->isPlaying());
  // 0.06 s of the longer one remained; after it, silence.
  EXPECT_GT(Rms(rest, 0), 0.0);
  // Measuring starts 1 ms after the expected end at 0.06 s.
  EXPECT_LT(Peak(rest, static_cast<size_t>(0.061 * audio_test::kRate)), 1e-6);
  EXPECT_EQ(audio->activeVoiceCount(), 0);
}

TEST_F(AudioTest, LoopedClipWrapsAndUnloopedClipStops) {
  for (bool loop : {true, false}) {
    auto* s = MakeSource(Vector3(0.f), Sine(450.f, 0.1f), 0.f, loop);  // 45 whole cycles
    s->Play();
    auto out = Render(0.35);
    // Three passes of the 0.1 s clip end here, so the tail is made entirely of the fourth.
    const size_t tail = static_cast<size_t>(0.3 * audio_test::kRate);
    if (loop) {
      EXPECT_TRUE(s->isPlaying());
      // 0.35 s is three passes and half of another, so the playhead reads 0.05 and not the total
      // time played.
      EXPECT_NEAR(s->time(), 0.05, 1e-3);
      EXPECT_NEAR(Rms(out, 0, tail), kFullRms, 0.01 * kFullRms);
      // The wrap is seamless: no sample jumps further than the sine ever does.
      double maxStep = 0;
      for (size_t i = 2; i < out.size(); i += 2) maxStep = std::max(maxStep, double(std::fabs(out[i] - out[i - 2])));
      // The limit is about 0.046 per sample. The steepest step of a sine of amplitude 0.5 at 450
      // Hz is about 0.032, so the tone passes with some room.
      EXPECT_LT(maxStep, 2 * M_PI * 450.0 / audio_test::kRate * 0.71 * 1.01);
    } else {
      EXPECT_FALSE(s->isPlaying());
      // Running off the end rewinds the playhead instead of leaving it at the clip's length.
      EXPECT_EQ(s->time(), 0.f);
      EXPECT_LT(Peak(out, static_cast<size_t>(0.101 * audio_test::kRate)), 1e-6);
    }
    engine::Object::DestroyImmediate(&s->gameObject());
  }
}

TEST_F(AudioTest, PlayClipAtPointIsPlacedAndOutlivesItsCaller) {
  auto caller = MakeSource(Vector3(0.f), nullptr, 0.f);
  engine::AudioSource::PlayClipAtPoint(Sine(441.f, 0.2f), {4.f, 0.f, 0.f}, 1.f);
  // Destroyed before anything has been rendered, so the whole sound is played without the caller.
  engine::Object::DestroyImmediate(&caller->gameObject());
  auto out = Render(0.15);
  EXPECT_GT(Rms(out, 1), 4 * Rms(out, 0));
  // Skipping 2000 frames, about 45 ms, keeps the start of the sound out of the level. The expected
  // value is 0.3536 / 4 ≈ 0.088.
  EXPECT_NEAR(Rms(out, 1, 2000), kFullRms / 4.0, 0.03 * kFullRms / 4.0);  // 4 m, full level within 1 m
  EXPECT_EQ(audio->activeVoiceCount(), 1);
  auto rest = Render(0.1);
  // 0.15 s of the 0.2 s clip has been heard, so 0.05 s remains, and its voice must be released
  // afterwards.
  EXPECT_LT(Peak(rest, static_cast<size_t>(0.051 * audio_test::kRate)), 1e-6);
  EXPECT_EQ(audio->activeVoiceCount(), 0);
}

TEST_F(AudioTest, PauseHoldsAndSeekMoves) {
  auto* s = MakeSource(Vector3(0.f), Sine(441.f, 1.f), 0.f, false);
  s->Play();
  Render(0.1);
  s->Pause();
  EXPECT_FALSE(s->isPlaying());
  auto paused = Render(0.1);
  // The first 256 frames, nearly 6 ms, are left out to allow for a short fade after the pause.
  EXPECT_LT(Peak(paused, 256), 1e-6);
  EXPECT_NEAR(s->time(), 0.1, 1e-3);
  s->Play();  // resumes a paused clip
  EXPECT_TRUE(s->isPlaying());
  Render(0.1);
  EXPECT_NEAR(s->time(), 0.2, 1e-3);
  // A seek during play takes effect at once and playback goes on from there.
  s->setTime(0.9f);
  Render(0.05);
  EXPECT_NEAR(s->time(), 0.95, 1e-3);
  // Only 0.05 s of the clip is left, so this runs past its end and the unlooped source stops by
  // itself.
  Render(0.1);
  EXPECT_FALSE(s->isPlaying());
  s->Stop();
  s->setTime(0.5f);  // where the next Play starts
  s->Play();
  Render(0.1);
  EXPECT_NEAR(s->time(), 0.6, 1e-3);
}

TEST_F(AudioTest, DisablingStopsAndPlayOnAwakeRestarts) {
  auto* go = engine::GameObject::Create("Engine");
  // Inactive while it is being set up, so that the clip and loop flag are in place when activation
  // starts the source.
  go->SetActive(false);
  auto* s = go->AddComponent<engine::AudioSource>();
  s->setClip(Sine(441.f, 1.f));
  s->loop = true;
  go->SetActive(true);  // playOnAwake
  EXPECT_TRUE(s->isPlaying());
  Render(0.3);
  go->SetActive(false);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_LT(Peak(Render(0.05), 256), 1e-6);
  go->SetActive(true);
  EXPECT_TRUE(s->isPlaying());
  // Coming back starts from the beginning; the 0.3 s played before is not resumed.
  EXPECT_NEAR(s->time(), 0.0, 1e-6);

  engine::LogCapture log;
  // Only the component is disabled and its object stays active. Play must then refuse with a
  // warning that names the object.
  s->setEnabled(false);
  s->Play();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Engine: cannot play a disabled audio source"));
}

TEST_F(AudioTest, ChangingTheClipStopsThePlayingOne) {
  auto* s = MakeSource(Vector3(0.f), Sine(441.f, 1.f), 0.f);
  s->Play();
  s->setClip(Sine(882.f, 1.f));
  // The new clip does not take over the running voice; it needs a Play of its own.
  EXPECT_FALSE(s->isPlaying());
  s->Play();
  Render(0.02);
  EXPECT_NEAR(Frequency(Render(0.1), 0), 882.0, 3.0);
}

TEST_F(AudioTest, TheLastEnabledListenerIsHeard) {
  listener->transform().setPosition({-10.f, 0.f, 0.f});  // source on its right
  auto* other = engine::GameObject::Create("Camera2");
  other->transform().setPosition({10.f, 0.f, 0.f});  // source on its left
  // Added after the fixture's listener, so this one takes over and hears the source on its left.
  other->AddComponent<engine::AudioListener>();
  auto* s = MakeSource(Vector3(0.f), Sine(441.f, 1.f), 1.f);
  s->Play();
  Render(0.02);
  auto out = Render(0.05);
  EXPECT_GT(Rms(out, 0), 4 * Rms(out, 1));
  other->SetActive(false);  // back to the first
  Render(0.02);
  out = Render(0.05);
  EXPECT_GT(Rms(out, 1), 4 * Rms(out, 0));
}

// Turns on mixing from frames: AudioTest::SetUp calls this virtual while filling in the settings,
// so the choice is made before the audio system is installed and Steps then produce the sound.
class FrameAudioTest : public AudioTest {
 protected:
  bool RenderWithFrames() const override { return true; }
};

TEST_F(FrameAudioTest, FramesMixTheirRealDeltaIntoTheCaptureAndFollowTheTimeScale) {
  const auto file = (std::filesystem::temp_directory_path() / "crumple_audio_capture_test.wav").string();
  std::string error;
  ASSERT_TRUE(audio->StartCapture(file, error)) << error;
  auto* game = MakeSource(Vector3(0.f), Sine(441.f, 2.f), 0.f);
  game->Play();
  runtime->time().timeScale = 0.5f;
  // One second of real time at scale 0.5 moves the clip by 0.5 s, yet a full second of sound goes
  // into the capture.
  Steps(60, 1.f / 60.f);
  EXPECT_NEAR(game->time(), 0.5, 1e-4);
  // Stopped before the next source starts, so the capture falls into separate stretches: 0 to 1 s,
  // 1 to 1.5 s and 1.5 to 2 s.
  game->Stop();

  auto* music = MakeSource(Vector3(0.f), Sine(441.f, 2.f), 0.f);
  // The time scale is still 0.5 here, so only this flag lets 30 frames of 1/60 s advance the clip
  // by the full 0.5 s.
  music->ignoreTimeScale = true;
  music->Play();
  Steps(30, 1.f / 60.f);
  EXPECT_NEAR(music->time(), 0.5, 1e-4);
  music->Stop();

  auto* held = MakeSource(Vector3(0.f), Sine(441.f, 2.f), 0.f);
  held->Play();
  runtime->time().timeScale = 0.f;
  // Frames at scale 0 still add 0.5 s to the capture, as silence, and the source waits at 0
  // without stopping.
  Steps(30, 1.f / 60.f);
  EXPECT_EQ(held->time(), 0.f);
  EXPECT_TRUE(held->isPlaying());
  // The capture has to be closed before the file is read back.
  audio->StopCapture();

  auto clip = engine::WavFile::Load(file, "capture", error);
  ASSERT_TRUE(clip) << error;
  ASSERT_EQ(clip->channels, 2);
  EXPECT_EQ(clip->frames(), 44100u * 2);  // 120 frames of 1/60 s at 44.1 kHz, no sample lost
  // Times are turned into whole frames first and doubled afterwards, so a cut always begins on a
  // left sample. The ranges used below stay clear of the joins between stretches.
  auto part = [&](double from, double to) {
    return std::vector<float>(clip->samples.begin() + static_cast<long>(from * 44100) * 2,
                              clip->samples.begin() + static_cast<long>(to * 44100) * 2);
  };
  EXPECT_NEAR(Frequency(part(0.1, 0.9), 0), 220.5, 1.0);   // game sound at half speed
  EXPECT_NEAR(Frequency(part(1.1, 1.45), 0), 441.0, 1.5);  // music ignores the time scale
  EXPECT_LT(Peak(part(1.55, 2.0)), 1e-6);                  // held at time scale 0
  std::filesystem::remove(file);
}

}  // namespace
