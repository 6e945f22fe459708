#pragma once
// Runs the recipes and writes the clips: sounds/NAME.wav (16-bit PCM, 44.1 kHz) plus sounds.json, the
// catalogue gameplay and tests read (name, seconds, loop, channels, baseRpm).

#include <string>
#include <vector>

#include "Recipes.h"
#include "Sound.h"

namespace sfxgen {

class Catalogue {
 public:
  /// Synthesises the recipes whose name starts with `only` (all when empty) on up to `threads` threads.
  static std::vector<Sound> Generate(const std::string& only = {}, int threads = 2);
  /// Writes each sound and the catalogue into `folder` (created if needed). False with `error`.
  static bool Write(const std::vector<Sound>& sounds, const std::string& folder, std::string& error);
};

}  // namespace sfxgen
