/*
 * Streams interleaved float frames into a RIFF WAVE file as 16-bit PCM or 32-bit float. Open
 * writes a header for zero frames, Write appends samples and counts frames, and PatchSizes
 * rewrites the header with the count so far, both during writing and in Close. The header's length
 * depends only on the format, so rewriting it never touches the samples. A failure sets failed_,
 * which lasts until a later Open has created its file and makes Write and Close return false.
 */
#include "engine/audio/WavWriter.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

namespace engine {

namespace {

// Layout: "RIFF" size "WAVE", "fmt " (16 bytes for PCM, 18 for float), "fact" (float only: frame
// count, which non-PCM formats must carry), "data" size, samples. Little-endian throughout.
constexpr uint32_t kPcmHeader = 44;
// 12 bytes of RIFF start, 26 of "fmt ", 12 of "fact" and 8 of "data" head; PCM has 12 + 24 + 8.
// Header must emit exactly this many bytes, since it derives the RIFF size from these constants.
constexpr uint32_t kFloatHeader = 58;

// Low byte first: 0x1234 is stored as 34 12.
void Put16(std::vector<unsigned char>& b, uint16_t v) {
  b.push_back(static_cast<unsigned char>(v & 0xff));
  b.push_back(static_cast<unsigned char>(v >> 8));
}
void Put32(std::vector<unsigned char>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xff));
}
void PutTag(std::vector<unsigned char>& b, const char* tag) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(tag[i]));
}

// For one second of 16-bit stereo at 44100 Hz, blockAlign is 4, the data size and byte rate are
// 176400, and the RIFF size is 36 + 176400 = 176436.
std::vector<unsigned char> Header(int channels, int rate, WavWriter::Format format, uint64_t frames) {
  const bool isFloat = format == WavWriter::Format::Float32;
  const uint32_t bytesPerSample = isFloat ? 4 : 2;
  const uint32_t blockAlign = bytesPerSample * static_cast<uint32_t>(channels);
  // A RIFF file cannot exceed 4 GiB; sizes saturate (the capture stops growing in practice long before).
  const uint64_t dataBytes64 = frames * blockAlign;
  const uint32_t headerSize = isFloat ? kFloatHeader : kPcmHeader;
  // The cap leaves room for the header, so the RIFF size below cannot wrap: PCM data stops at
  // 4294967251, giving 4294967287.
  const uint32_t dataBytes = static_cast<uint32_t>(std::min<uint64_t>(dataBytes64, 0xffffffffull - headerSize));
  std::vector<unsigned char> b;
  PutTag(b, "RIFF");
  Put32(b, headerSize - 8 + dataBytes);
  PutTag(b, "WAVE");
  PutTag(b, "fmt ");
  Put32(b, isFloat ? 18 : 16);
  Put16(b, isFloat ? 3 : 1);  // WAVE_FORMAT_IEEE_FLOAT or WAVE_FORMAT_PCM
  Put16(b, static_cast<uint16_t>(channels));
  Put32(b, static_cast<uint32_t>(rate));
  Put32(b, static_cast<uint32_t>(rate) * blockAlign);
  Put16(b, static_cast<uint16_t>(blockAlign));
  Put16(b, static_cast<uint16_t>(bytesPerSample * 8));
  if (isFloat) {
    Put16(b, 0);  // no extension bytes
    PutTag(b, "fact");
    Put32(b, 4);
    Put32(b, static_cast<uint32_t>(std::min<uint64_t>(frames, 0xffffffffull)));
  }
  PutTag(b, "data");
  Put32(b, dataBytes);
  return b;
}

}  // namespace

// Finishes a file left open, but a failure is lost here; call Close to learn of it.
WavWriter::~WavWriter() { Close(); }

bool WavWriter::Open(const std::string& path, int channels, int sampleRate, Format format, std::string& error) {
  // A file still open is completed before the writer is reused.
  Close();
  // Checked before fopen, so bad arguments don't truncate an existing file.
  if (channels < 1 || channels > 8 || sampleRate < 1) {
    error = path + ": cannot write " + std::to_string(channels) + " channels at " + std::to_string(sampleRate) + " Hz";
    return false;
  }
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) {
    error = path + ": cannot create the file: " + std::strerror(errno);
    return false;
  }
  path_ = path;
  channels_ = channels;
  sampleRate_ = sampleRate;
  format_ = format;
  frames_ = 0;
  framesAtLastPatch_ = 0;
  failed_ = false;
  // Reserves the header's space; PatchSizes fills in the real sizes later.
  auto h = Header(channels_, sampleRate_, format_, 0);
  if (std::fwrite(h.data(), 1, h.size(), file_) != h.size()) failed_ = true;
  return !failed_;
}

bool WavWriter::Write(const float* interleaved, size_t frames) {
  if (!file_ || failed_) return false;
  const size_t n = frames * static_cast<size_t>(channels_);
  if (format_ == Format::Float32) {
    // Little-endian hosts only (every platform we ship on); the bytes are the floats as they are.
    if (std::fwrite(interleaved, sizeof(float), n, file_) != n) failed_ = true;
  } else {
    std::vector<int16_t> pcm(n);
    for (size_t i = 0; i < n; ++i) {
      // 1.0 becomes 32767 and -1.0 becomes -32767, so -32768 does not occur. In the default
      // rounding mode ties go to even: 0.5 gives 16383.5, stored as 16384.
      float v = std::clamp(interleaved[i], -1.f, 1.f);
      pcm[i] = static_cast<int16_t>(std::lrint(v * 32767.f));
    }
    if (std::fwrite(pcm.data(), sizeof(int16_t), n, file_) != n) failed_ = true;
  }
  frames_ += frames;
  // Counted in frames, not calls: at 48000 Hz with 800 frames per call, every 60th call patches.
  if (frames_ - framesAtLastPatch_ >= static_cast<uint64_t>(sampleRate_)) PatchSizes();
  return !failed_;
}

void WavWriter::PatchSizes() {
  if (!file_) return;
  // Remembers the end of the samples, because the next Write continues from wherever the file
  // position is left.
  long end = std::ftell(file_);
  auto h = Header(channels_, sampleRate_, format_, frames_);
  if (std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(h.data(), 1, h.size(), file_) != h.size()) failed_ = true;
  if (end >= 0 && std::fseek(file_, end, SEEK_SET) != 0) failed_ = true;
  // Hands buffered bytes to the system, so they outlive a killed process.
  std::fflush(file_);
  framesAtLastPatch_ = frames_;
}

bool WavWriter::Close() {
  // Closing again is harmless and repeats the earlier result; a writer that was never opened
  // reports true.
  if (!file_) return !failed_;
  PatchSizes();
  // fclose writes out what is still buffered, so its failure counts as a failed write.
  if (std::fclose(file_) != 0) failed_ = true;
  file_ = nullptr;
  return !failed_;
}

bool WavWriter::WriteFile(const std::string& path, const float* interleaved, size_t frames, int channels, int sampleRate,
                          Format format, std::string& error) {
  WavWriter w;
  if (!w.Open(path, channels, sampleRate, format, error)) return false;
  bool ok = w.Write(interleaved, frames);
  // Close stands first so that it runs even when Write failed.
  ok = w.Close() && ok;
  if (!ok) error = path + ": writing the file failed";
  return ok;
}

}  // namespace engine
