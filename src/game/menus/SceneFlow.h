#pragma once
// Moves along the scene chain: straight to a scene, or through the loading screen (which loads
// Constants::SceneToLoad in the background). Every menu uses these, so the chain has one place that
// knows how a move is made.

#include <string>

namespace engine {
class GameObject;
}

namespace game {

class SceneFlow {
 public:
  /// Loads `scene` at the end of this frame.
  static void LoadDirectly(const std::string& scene);
  /// Sets SceneToLoad to `scene` and loads the loading scene.
  static void LoadThroughLoading(const std::string& scene);
  /// The click of the current scene's sound manager (nothing when there is none). Every menu and
  /// panel button calls it before it acts.
  static void Click();
  /// The screens' ShowPanel and HidePanel: click, then show or hide `panel` (nothing for null).
  static void SetPanel(engine::GameObject* panel, bool shown);
};

}  // namespace game
