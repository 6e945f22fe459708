#pragma once
// Writes RIFF WAVE files from float samples, all at once or streamed (the mix capture appends each
// frame's samples). Uses only the standard library, so that build-time tools can compile it too.
// A streamed file's sizes are patched every second of audio and on Close, so a killed process leaves
// a file that plays up to the last patch.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace engine {

class WavWriter {
 public:
  enum class Format { Pcm16, Float32 };

  WavWriter() = default;
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  /// Creates (or truncates) the file. False with `error` naming the file on failure.
  bool Open(const std::string& path, int channels, int sampleRate, Format format, std::string& error);
  /// Appends `frames` interleaved frames. Pcm16 clamps to [-1, 1] and rounds. False once a write failed.
  bool Write(const float* interleaved, size_t frames);
  /// Patches the sizes and closes. False when any write failed.
  bool Close();
  bool isOpen() const { return file_ != nullptr; }
  uint64_t framesWritten() const { return frames_; }
  const std::string& path() const { return path_; }

  /// Writes a whole file in one call.
  static bool WriteFile(const std::string& path, const float* interleaved, size_t frames, int channels, int sampleRate,
                        Format format, std::string& error);

 private:
  void PatchSizes();

  std::FILE* file_ = nullptr;
  std::string path_;
  int channels_ = 1;
  int sampleRate_ = 44100;
  Format format_ = Format::Pcm16;
  uint64_t frames_ = 0;
  uint64_t framesAtLastPatch_ = 0;
  bool failed_ = false;
};

}  // namespace engine
