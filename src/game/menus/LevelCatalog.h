#pragma once
// What the level-selection screen needs to know of a gameplay scene without loading it: how many
// levels it holds (the level roots are the children of the object that carries the LevelManager)
// and, where a level carries its instructions, a title from them. Read from the scene file and the
// templates it instances (a LevelManager may sit inside a template, and a scene may add children to
// a template instance), once per scene for the life of the process.
//
// A scene that cannot be read, or that holds no LevelManager, has 0 levels and says why in `error`.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace game {

class LevelCatalog {
 public:
  /// The catalogue of `scene` (cached).
  static const LevelCatalog& Get(const std::string& scene);
  /// Reads a scene now, from `file` (a scene file's JSON), resolving templates through the asset store.
  static LevelCatalog Read(const nlohmann::json& file, const std::string& fileName);
  /// Forgets the cached catalogues (tests that change files).
  static void Clear();

  int count() const { return static_cast<int>(titles_.size()); }
  /// Title of level `index` (0-based) when its instructions give one, else "".
  const std::string& title(int index) const;
  const std::string& error() const { return error_; }

 private:
  std::vector<std::string> titles_;
  std::string error_;
};

}  // namespace game
