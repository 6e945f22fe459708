/*
 * Loads WAV files into clips and writes clips back out. LoadAsset resolves an asset name to a path
 * and calls Load, which lets SDL decode the file, checks channels and rate, converts the samples
 * to native floats and copies them into a new clip. Each check that fails in Load sets `error` and
 * returns null. Save passes the clip's samples to WavWriter.
 */
#include "engine/audio/WavFile.h"

#include <SDL.h>

#include <cmath>
#include <cstring>
#include <fstream>

#include <fmt/format.h>

#include "engine/assets/Assets.h"

namespace engine {

std::shared_ptr<AudioClip> WavFile::Load(const std::string& path, const std::string& displayName, std::string& error) {
  // SDL's default decodes a truncated data chunk up to the first incomplete block; a cut-off asset is
  // a build fault we want to hear about. The RIFF size itself may be stale (a capture that was killed).
  SDL_SetHint(SDL_HINT_WAVE_TRUNCATION, "strict");
  {
    // Tried first so that a file that won't open is reported with its full path; the scope closes
    // it before SDL opens it again.
    std::ifstream probe(path, std::ios::binary);
    if (!probe) {
      error = fmt::format("{}: sound file not found ({})", displayName, path);
      return nullptr;
    }
  }
  SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
  if (!rw) {
    error = fmt::format("{}: cannot open the sound file: {}", displayName, SDL_GetError());
    return nullptr;
  }
  SDL_AudioSpec wav{};
  Uint8* data = nullptr;
  Uint32 length = 0;
  // The 1 makes SDL close `rw` whether or not loading succeeds, so it must not be closed here.
  if (!SDL_LoadWAV_RW(rw, 1, &wav, &data, &length)) {
    error = fmt::format("{}: not a usable WAV file: {}", displayName, SDL_GetError());
    return nullptr;
  }
  // Frees SDL's samples on every return below.
  struct Freer {
    Uint8* p;
    ~Freer() { SDL_FreeWAV(p); }
  } freeWav{data};

  if (wav.channels != 1 && wav.channels != 2) {
    error = fmt::format("{}: has {} channels; sounds must be mono or stereo", displayName, wav.channels);
    return nullptr;
  }
  if (wav.freq < 1000 || wav.freq > 384000) {
    error = fmt::format("{}: a sample rate of {} Hz is out of range", displayName, wav.freq);
    return nullptr;
  }

  SDL_AudioCVT cvt;
  // Channels and rate are the same on both sides, so only the sample type changes. The result is 0
  // when the data is already native float and negative on error.
  int need = SDL_BuildAudioCVT(&cvt, wav.format, wav.channels, wav.freq, AUDIO_F32SYS, wav.channels, wav.freq);
  if (need < 0) {
    error = fmt::format("{}: cannot convert its samples: {}", displayName, SDL_GetError());
    return nullptr;
  }
  // SDL converts in place, so the buffer must hold the largest stage: 16-bit input doubles in
  // size, and 1000 bytes need 2000.
  std::vector<Uint8> buffer(static_cast<size_t>(length) * static_cast<size_t>(need ? cvt.len_mult : 1));
  if (length) std::memcpy(buffer.data(), data, length);
  size_t bytes = length;
  if (need) {
    cvt.buf = buffer.data();
    cvt.len = static_cast<int>(length);
    if (SDL_ConvertAudio(&cvt) != 0) {
      error = fmt::format("{}: cannot convert its samples: {}", displayName, SDL_GetError());
      return nullptr;
    }
    bytes = static_cast<size_t>(cvt.len_cvt);
  }

  auto clip = std::make_shared<AudioClip>();
  clip->channels = wav.channels;
  clip->frequency = wav.freq;
  size_t count = bytes / sizeof(float);
  // Drops an incomplete last frame: 7 floats of stereo become 6.
  count -= count % static_cast<size_t>(wav.channels);
  clip->samples.resize(count);
  if (count) std::memcpy(clip->samples.data(), buffer.data(), count * sizeof(float));
  // Float files can carry NaN or infinity, and one such value rejects the clip. The reported index
  // counts floats, not frames: in stereo, 5 is the right channel of frame 2.
  for (size_t i = 0; i < count; ++i)
    if (!std::isfinite(clip->samples[i])) {
      error = fmt::format("{}: sample {} is not a finite number", displayName, i);
      return nullptr;
    }
  clip->setAssetPath(displayName);
  return clip;
}

std::shared_ptr<Asset> WavFile::LoadAsset(const nlohmann::json& name, Assets& assets, std::string& error) {
  if (!name.is_string()) {
    error = fmt::format("a sound is named by its file, e.g. \"sounds/click.wav\", not {}", name.dump());
    return nullptr;
  }
  const std::string file = name.get<std::string>();
  std::string path = assets.Resolve(file, error);
  if (path.empty()) return nullptr;
  // The asset name doubles as the display name, so messages start with what the caller asked for.
  return Load(path, file, error);
}

bool WavFile::Save(const AudioClip& clip, const std::string& path, WavWriter::Format format, std::string& error) {
  return WavWriter::WriteFile(path, clip.samples.data(), clip.frames(), clip.channels, clip.frequency, format, error);
}

}  // namespace engine
