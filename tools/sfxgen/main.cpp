// sfxgen: synthesises every sound the game needs into a folder (run by the build into
// generated-assets/sounds). Usage: sfxgen --out DIR [--only PREFIX] [--threads N]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Catalogue.h"

// The exit status tells the caller what went wrong: 2 for bad or missing arguments, 1 when the
// sounds cannot be written, 0 on success.
int main(int argc, char** argv) {
  std::string out, only;
  int threads = 2;
  for (int i = 1; i < argc; ++i) {
    // A flag given last has no value, so it matches none of the branches below and ends in the
    // usage message.
    const bool hasValue = i + 1 < argc;
    if (!std::strcmp(argv[i], "--out") && hasValue) out = argv[++i];
    else if (!std::strcmp(argv[i], "--only") && hasValue) only = argv[++i];
    else if (!std::strcmp(argv[i], "--threads") && hasValue) threads = std::max(1, std::atoi(argv[++i]));
    else {
      std::fprintf(stderr, "usage: sfxgen --out DIR [--only PREFIX] [--threads N]\n");
      return 2;
    }
  }
  if (out.empty()) {
    std::fprintf(stderr, "sfxgen: --out DIR is required\n");
    return 2;
  }
  // The clock starts before generation and is read after the write, so the printed time covers
  // both; steady_clock is not shifted by changes of the system time.
  const auto t0 = std::chrono::steady_clock::now();
  auto sounds = sfxgen::Catalogue::Generate(only, threads);
  std::string error;
  if (!sfxgen::Catalogue::Write(sounds, out, error)) {
    std::fprintf(stderr, "sfxgen: %s\n", error.c_str());
    return 1;
  }
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  double seconds = 0;
  for (const auto& s : sounds) seconds += s.seconds();
  std::printf("sfxgen: %zu sounds, %.1f s of audio, in %.0f ms\n", sounds.size(), seconds, ms);
  return 0;
}
