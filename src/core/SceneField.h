#pragma once
// A scene named by a menu button. SceneAsset is the editor's reference to the scene file (kept as a
// path for tools); SceneName is what the game loads.

#include <string>

#include "engine/assets/FieldsFwd.h"

namespace kit {
struct SceneField {
  std::string SceneAsset;
  std::string SceneName;
  operator const std::string&() const { return SceneName; }
  static void Reflect(engine::Fields<SceneField>& f);
};
}  // namespace kit
