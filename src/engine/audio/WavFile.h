#pragma once
// WAV files as audio clips. Reading goes through SDL, which decodes every common WAV encoding (8, 16,
// 24 and 32-bit PCM, 32 and 64-bit float, IMA and MS ADPCM, A-law, mu-law); the samples become floats.

#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/audio/WavWriter.h"

namespace engine {

class Assets;

class WavFile {
 public:
  /// The asset loader of clips: a path below the assets folders, "sounds/NAME.wav".
  static std::shared_ptr<Asset> LoadAsset(const nlohmann::json& name, Assets& assets, std::string& error);
  /// Decodes the WAV file at `path` (mono or stereo, any rate). Null on failure, with `error` starting
  /// with `displayName` (the asset name, e.g. "sounds/click.wav") and saying what is wrong. Truncated
  /// files are refused rather than played in part.
  static std::shared_ptr<AudioClip> Load(const std::string& path, const std::string& displayName, std::string& error);
  /// Writes a clip as a WAV file.
  static bool Save(const AudioClip& clip, const std::string& path, WavWriter::Format format, std::string& error);
};

}  // namespace engine
