#pragma once
// One level: a few dozen lines (tools/levelgen/levels/modeM/NN-name.json, format in
// docs/LEVELS-FORMAT.md) saying where it stands (a district, day or night), where the car starts,
// the goal (a parking bay or a finish, with a chain of checkpoints before it), what fails it (water,
// no-go zones, the edge of its area, a timer), what stands in the way (pieces, props, moving
// obstacles) and how the test driver should go. Build() makes the level's root (what the gameplay
// scene holds: instructions, timer, playable area and the placer of its template) and its template
// (what is built when the level is first played).

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "District.h"

namespace levelgen {

class Level {
 public:
  /// Reads the description; `districts` are the places it may name. Throws DescError.
  static std::unique_ptr<Level> Load(const std::string& file, int mode, int number,
                                     const std::map<std::string, std::unique_ptr<District>>& districts);

  int mode() const { return mode_; }
  int number() const { return number_; }
  const std::string& title() const { return title_; }
  const std::string& district() const { return district_; }
  const std::string& instructions() const { return instructions_; }
  /// "levels/gameplayM/NN": the template's asset path below prefabs/.
  std::string templatePath() const;

  /// The level root for the gameplay scene (inactive, as every root is authored).
  nlohmann::json RootJson() const;
  /// Writes the level template and its meshes below `out`.
  void Write(const std::string& out) const;

 private:
  void Read(Desc& d, const District& district);
  nlohmann::json TemplateJson(const std::string& out) const;

  struct Gate {
    glm::vec2 at;
    float y, yaw, width;
  };
  struct Mover {
    std::string kind;  ///< "barrier", "container", "block", "gate"
    glm::vec3 from, to, size;
    float yaw, speed;
    Rgba color;
  };
  struct Waypoint {
    glm::vec2 at;
    float radius, kmh;
  };
  struct Volume {
    glm::vec3 center, size;
  };

  std::string file_, title_, district_, instructions_;
  int mode_ = 1, number_ = 1;
  bool night_ = false;
  glm::vec3 spawn_{0.f};
  float spawnYaw_ = 0.f;
  float timer_ = 0.f;  ///< seconds, 0 = none
  std::vector<Gate> checkpoints_;
  bool hasBay_ = false, hasFinish_ = false;
  glm::vec3 bay_{0.f}, finish_{0.f};
  float bayYaw_ = 0.f, finishYaw_ = 0.f;
  glm::vec2 baySize_{2.5f, 5.f}, finishSize_{10.f, 3.f};
  std::vector<Volume> fails_;
  Rect bounds_;
  Layered pieces_;
  std::vector<PlacedProp> props_;
  std::vector<Mover> movers_;
  std::vector<Waypoint> route_;
  float cruise_ = 0.f;
  bool countdown_ = false;
  nlohmann::json objects_ = nlohmann::json::array();
};

/// Reads every level of every mode below `levelsDir` (levels/mode1/NN-*.json ...), checks their
/// numbering and writes the level templates and the scenes "GameplayM" below `out`.
void WriteGameplayScenes(const std::string& levelsDir, const std::map<std::string, std::unique_ptr<District>>& districts,
                         const std::string& out);

}  // namespace levelgen
