#pragma once
// Global access to the kit's settings. The root asset is loaded on first use and kept; while it cannot
// be loaded every access tries again (and logs why).

#include "core/GameSettings.h"
#include "core/ResourcesSettings.h"
#include "core/Settings.h"

namespace kit {

class B {
 public:
  B() = delete;
  static kit::Settings* Settings();
  /// Null when the root asset is missing or names no GameSettings.
  static kit::GameSettings* GameSettings();
  static kit::ResourcesSettings* ResourcesSettings();

 private:
  static engine::Ref<kit::Settings> _Settings;
};

}  // namespace kit
