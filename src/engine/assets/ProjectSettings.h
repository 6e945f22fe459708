#pragma once
// Project-wide data read once at start-up from assets/project.json: tags, the 32 named physics layers
// and which pairs of them collide, the build list of scenes and the time settings. Without a file the
// built-in defaults below apply.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ProjectSettings {
 public:
  static ProjectSettings& Get();

  /// Loads a project file; on failure returns false with `error` naming the file and the field, and
  /// the settings stay as they were.
  bool Load(const std::string& path, std::string& error);
  /// Back to the built-in defaults.
  void Reset();

  std::vector<std::string> tags;
  std::array<std::string, 32> layerNames;
  /// Bit j of collisionMatrix[i]: layers i and j collide (kept symmetric).
  std::array<uint32_t, 32> collisionMatrix{};
  std::vector<std::string> buildScenes;
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 0.3333333f;

  bool HasTag(std::string_view tag) const;
  int LayerIndex(std::string_view name) const;
  bool LayersCollide(int a, int b) const;
  void SetLayersCollide(int a, int b, bool collide);

 private:
  ProjectSettings();
};

}  // namespace engine
