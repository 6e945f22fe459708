#pragma once
// A district: a shared place that levels stand in (downtown, a residential street, a car park, an
// industrial yard, a test ground). Its description (tools/levelgen/districts/NAME.json, format in
// docs/LEVELS-FORMAT.md) lays out the ground (streets, areas, blocks), the pieces on it and the props;
// Build() turns it into tiles of merged static geometry (one renderer per tile and kind, culled per
// tile), whole-district collision meshes per layer, lamp lights for the night look and template
// instances for everything that moves.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Desc.h"
#include "Ground.h"
#include "Pieces.h"
#include "Placement.h"

namespace levelgen {

struct Tile {
  Rect rect;
  Layered layers;
};

class District {
 public:
  /// Reads and builds the district of one description file; throws DescError naming file and field.
  static std::unique_ptr<District> Load(const std::string& file);

  const std::string& id() const { return id_; }      ///< the file stem: "downtown"
  const std::string& name() const { return name_; }  ///< the root object's name: "Downtown"
  const Ground& ground() const { return *ground_; }
  const Rect& extent() const { return ground_->extent(); }
  /// Rectangles of water (levels put fail volumes on them).
  const std::vector<Rect>& water() const { return water_; }
  float GroundAt(glm::vec2 p) const { return ground_->HeightAt(p); }

  /// Writes meshes/districts/ID/*.glb and prefabs/districts/ID.json and ID_Night.json below `out`.
  void Write(const std::string& out) const;

  /// The object tree of a set of tiles and colliders as template JSON (shared with levels, which build
  /// their own static pieces the same way). `meshDir` is the asset folder of the meshes ("meshes/...").
  static nlohmann::json TilesJson(const std::vector<Tile>& tiles, const Layered& colliders, const std::string& meshDir,
                                  bool night, bool writeFiles, const std::string& out);
  /// A static ground collider of one surface ("Asphalt", "Grass", "Dirt" or "Bed") with the tyre
  /// sounds and dust of that surface; `effects` is the path of the template's "Ground Effects".
  static nlohmann::json GroundColliderJson(const std::string& name, const std::string& surface, const Geometry& g,
                                           const std::string& meshDir, const std::string& file, const std::string& effects,
                                           bool writeFiles, const std::string& out);
  /// Night lights at the lamp heads.
  static nlohmann::json LightsJson(const std::vector<glm::vec3>& lights);

 private:
  void Read(Desc& d);
  void ReadStreets(Desc& d);
  void ReadBlocks(Desc& d);
  void ReadBackdrop(Desc& d);
  void PaintMarkings();
  Layered& TileAt(glm::vec2 p);
  nlohmann::json TemplateJson(bool night, bool writeFiles, const std::string& out) const;

  struct Street {
    glm::vec2 from, to;
    float width, pavement;
    int lanes;
    float lamps, trees;
    bool markings;
    std::vector<glm::vec2> crossings;
    Rect road() const;
  };

  std::string file_, id_, name_;
  uint32_t seed_ = 1;
  std::string outside_ = "grass";
  std::unique_ptr<Ground> ground_;
  std::vector<Street> streets_;
  std::vector<Rect> water_;
  std::vector<Tile> tiles_;
  float tileSize_ = 64.f;
  int tilesX_ = 0;
  std::vector<PlacedProp> props_;
  Layered flatAll_;  ///< markings, collected before they are cut into tiles
};

}  // namespace levelgen
