/*
 * Reads a level description, checks it against its district and writes it out as JSON for the
 * engine. Load calls Read, which fills the fields that the writing methods then only read.
 * TemplateJson builds the level's full content, which Write stores as a prefab, while RootJson
 * builds a small inactive object that refers to that prefab through templatePath.
 * WriteGameplayScenes drives this for both modes, taking the files in order and gathering the
 * roots into one scene and the titles into one index.
 */
#include "Level.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "Features.h"

namespace levelgen {

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

Json Color4(const Rgba& c) { return {c.x, c.y, c.z, c.w}; }

// Emission is the colour scaled by `glow`, without alpha: 0.92 at a glow of 0.5 emits 0.46.
Json Glow(const Rgba& c, float glow) {
  return {{"color", Color4(c)}, {"emission", {c.x * glow, c.y * glow, c.z * glow}}, {"smoothness", 0.4}};
}

// `at` is relative to the parent and `euler` is in degrees. A zero rotation is left out of the
// JSON.
Json Shape(const std::string& name, const Json& mesh, const Json& material, const glm::vec3& at, const glm::vec3& euler = glm::vec3(0.f),
           bool shadows = true) {
  Json o = {{"name", name},
            {"position", JsonVec(at)},
            {"components", {{{"type", "MeshFilter"}, {"mesh", mesh}}, {{"type", "MeshRenderer"}, {"materials", {material}}, {"castShadows", shadows}}}}};
  if (euler != glm::vec3(0.f)) o["rotation"] = JsonVec(euler);
  return o;
}

Json Box(const glm::vec3& size) { return {{"primitive", "box"}, {"size", JsonVec(size)}}; }

// Works on a copy of `o` and replaces any position it had. Yaw is rounded to hundredths of a
// degree, and one of 0.001 or less is left out.
Json Pose(Json o, const glm::vec3& at, float yaw) {
  o["position"] = JsonVec(at);
  if (std::abs(yaw) > 1e-3f) o["rotation"] = {0, std::round(yaw * 100.f) / 100.f, 0};
  return o;
}

const Rgba kGateColor(1.0f, 0.58f, 0.08f, 1.f);
const Rgba kCurtain(0.25f, 0.8f, 1.0f, 0.3f);
const Rgba kBayColor(0.92f, 0.16f, 0.72f, 1.f);
const Rgba kFinishPost(0.2f, 0.85f, 0.35f, 1.f);

// Takes the number of squares wanted each way. The texture holds 8 squares across, hence the
// division: 16 squares need a tiling of 2.
Json CheckerMaterial(float tilesX, float tilesZ) {
  return {{"color", {1, 1, 1}},
          {"texture", {{"generate", "checker"}, {"size", 64}, {"cells", 8}, {"colors", {{0.06, 0.06, 0.06}, {0.95, 0.95, 0.95}}}}},
          {"tiling", {tilesX / 8.f, tilesZ / 8.f}},
          {"smoothness", 0.2}};
}

}  // namespace

// Mode 1, level 3 gives "levels/gameplay1/03". RootJson and Write both use this path, which keeps
// the reference and the file together.
std::string Level::templatePath() const {
  char n[8];
  std::snprintf(n, sizeof n, "%02d", number_);
  return "levels/gameplay" + std::to_string(mode_) + "/" + n;
}

std::unique_ptr<Level> Level::Load(const std::string& file, int mode, int number,
                                   const std::map<std::string, std::unique_ptr<District>>& districts) {
  auto level = std::unique_ptr<Level>(new Level());
  level->file_ = file;
  level->mode_ = mode;
  level->number_ = number;
  Desc d(Desc::ReadFile(file), file);
  std::vector<std::string> names;
  // The loaded districts' ids are the allowed choices, as `at` below throws for an id that is not
  // in the map.
  for (const auto& [id, district] : districts) names.push_back(id);
  level->district_ = d.Choice("district", names);
  level->Read(d, *districts.at(level->district_));
  return level;
}

// The order of reading matters: gates and the finish aim themselves from the point before them,
// and the spawn's yaw may depend on the route, the gates and the goal.
void Level::Read(Desc& d, const District& district) {
  title_ = d.String("name");
  if (title_.empty() || title_.size() > 40) d.Fail("name", "a title of 1 to 40 characters");
  instructions_ = d.String("instructions");
  if (instructions_.size() < 8 || instructions_.size() > 90)
    d.Fail("instructions", "one line of 8 to 90 characters that says the goal (got " + std::to_string(instructions_.size()) + ")");
  night_ = d.Bool("night", false);
  // 0 stands for no timer; RootJson then adds no TimeManager.
  timer_ = d.Has("timer") ? d.Float("timer", 5.f, 900.f) : 0.f;
  countdown_ = d.Bool("countdown", false);
  cruise_ = d.Float("cruise", 5.f, 200.f, 0.f);
  auto ground = [&](glm::vec2 p) { return district.GroundAt(p); };
  // Takes the description that holds the key, so the error is raised on that entry and not on the
  // whole level.
  auto inside = [&](Desc& where, const std::string& key, glm::vec2 p) {
    if (!district.extent().Contains(p)) where.Fail(key, "lies outside the district " + district.id());
  };

  Desc spawn = d.Object("spawn");
  glm::vec2 spawnAt = spawn.Vec2("at", kLimit);
  inside(spawn, "at", spawnAt);
  // A ground point's second coordinate is world z. The start is lifted 5 cm off the ground
  // surface.
  spawn_ = {spawnAt.x, ground(spawnAt) + 0.05f, spawnAt.y};
  // Kept optional because the fallback yaw needs the first target, which has not been read yet.
  std::optional<float> spawnYaw;
  if (spawn.Has("yaw")) spawnYaw = spawn.Float("yaw", -360.f, 360.f);
  spawn.Done();

  // Route hints first: they also aim the car at the start.
  Desc::Json route = d.Raw("route");
  if (!route.is_null()) {
    if (!route.is_array()) d.Fail("route", "expected a list of [x, z] or {\"at\": [x, z], \"radius\": m, \"kmh\": v}");
    for (size_t i = 0; i < route.size(); ++i) {
      Waypoint w{{0, 0}, 5.f, 0.f};
      std::string key = "route[" + std::to_string(i) + "]";
      if (route[i].is_array()) {
        // A bare [x, z] is wrapped as {"at": ...} so both spellings go through the same Vec2
        // reading. It keeps the defaults set above: radius 5, speed 0.
        Desc one(Json{{"at", route[i]}}, file_, d.Field(key));
        w.at = one.Vec2("at", kLimit);
      } else {
        Desc one(route[i], file_, d.Field(key));
        w.at = one.Vec2("at", kLimit);
        w.radius = one.Float("radius", 0.5f, 50.f, 5.f);
        w.kmh = one.Float("kmh", 0.f, 250.f, 0.f);
        one.Done();
      }
      route_.push_back(w);
    }
  }

  // The last point passed, starting at the spawn. With the spawn at (0, 0) and gates at (0, 20)
  // and (20, 20), the first gate faces along (0, 20) and the second along (20, 0).
  glm::vec2 previous = spawnAt;
  std::vector<Desc> gates = d.Objects("checkpoints", true);
  for (Desc& g : gates) {
    Gate gate;
    gate.at = g.Vec2("at", kLimit);
    inside(g, "at", gate.at);
    gate.y = ground(gate.at);
    gate.width = g.Float("width", 3.f, 30.f, 7.f);
    gate.yaw = g.Has("yaw") ? g.Float("yaw", -360.f, 360.f) : YawOf(gate.at - previous);
    g.Done();
    // Moves on even when the gate has a yaw of its own, so the next one still aims from here.
    previous = gate.at;
    checkpoints_.push_back(gate);
  }
  if (d.Has("bay")) {
    Desc b = d.Object("bay");
    glm::vec2 at = b.Vec2("at", kLimit);
    inside(b, "at", at);
    bay_ = {at.x, ground(at), at.y};
    bayYaw_ = b.Float("yaw", -360.f, 360.f);
    // x is the width and y the length of the bay.
    baySize_ = b.Vec2("size", 20.f, glm::vec2(3.f, 5.6f));
    if (baySize_.x < 2.4f || baySize_.y < 5.f) b.Fail("size", "a bay must hold the widest car: at least [2.4, 5] metres");
    b.Done();
    hasBay_ = true;
  }
  if (d.Has("finish")) {
    Desc f = d.Object("finish");
    glm::vec2 at = f.Vec2("at", kLimit);
    inside(f, "at", at);
    finish_ = {at.x, ground(at), at.y};
    // After the loop `previous` is the last checkpoint, or the spawn if there are none, so by
    // default the finish faces the way the car arrives.
    finishYaw_ = f.Has("yaw") ? f.Float("yaw", -360.f, 360.f) : YawOf(at - previous);
    finishSize_ = {f.Float("width", 3.f, 40.f, 10.f), f.Float("depth", 1.f, 20.f, 3.f)};
    f.Done();
    hasFinish_ = true;
  }
  // Equal flags mean both goals or neither, and either case is refused.
  if (hasBay_ == hasFinish_) d.Fail("", "a level ends in exactly one goal: a \"bay\" to park in or a \"finish\" to reach");
  if (spawnYaw) {
    spawnYaw_ = *spawnYaw;
  } else {
    // The camera starts facing the way to go.
    glm::vec2 first = !route_.empty()         ? route_.front().at
                      : !checkpoints_.empty() ? checkpoints_.front().at
                      : hasBay_                ? glm::vec2(bay_.x, bay_.z)
                                               : glm::vec2(finish_.x, finish_.z);
    // The first target is the first route point, else the first checkpoint, else the goal. Falling
    // through to the finish relies on the check above: without a bay there must be one.
    spawnYaw_ = YawOf(first - spawnAt);
  }

  // Without bounds of its own the level may use the whole district.
  bounds_ = d.Has("bounds") ? ReadRect(d, "bounds") : district.extent();
  if (!bounds_.Contains(spawnAt)) d.Fail("bounds", "the car would start outside the level's area");
  // Water fails at once; so do the level's own no-go volumes.
  for (const Rect& w : district.water()) {
    glm::vec2 c = w.center();
    // Centre −1.9 and height 2.8 span −3.3 to −0.5 m. The volume thus reaches below the canal bed
    // at −3 and above the water at −1.2, but stays half a metre under the road.
    fails_.push_back({{c.x, -1.9f, c.y}, {w.width(), 2.8f, w.depth()}});
  }
  for (Desc& f : d.Objects("fail", true)) {
    Rect r = ReadRect(f, "rect");
    float bottom = f.Float("bottom", -50.f, 50.f, -1.f), top = f.Float("top", -50.f, 100.f, 3.f);
    if (top <= bottom) f.Fail("top", "must lie above \"bottom\"");
    // Bottom and top become a centre and a height: the defaults −1 and 3 give a centre at 1 and a
    // height of 4.
    fails_.push_back({{r.center().x, (bottom + top) * 0.5f, r.center().y}, {r.width(), top - bottom, r.depth()}});
    f.Done();
  }

  // The sink ignores the position it is given, so all pieces gather in pieces_. The number depends
  // only on mode and level, which makes it the same on every run: mode 1, level 3 passes 103 here
  // and 1030 to the placement below.
  FeatureSink sink{[this](glm::vec2) -> Layered& { return pieces_; }, ground, static_cast<uint32_t>(mode_ * 100 + number_)};
  for (Desc& p : d.Objects("pieces", true)) ReadFeature(p, sink);
  Placement placement(ground, static_cast<uint32_t>(mode_ * 1000 + number_ * 10));
  for (Desc& p : d.Objects("props", true)) placement.Read(p, props_);
  for (Desc& m : d.Objects("movers", true)) {
    Mover mv;
    mv.kind = m.Choice("kind", {"barrier", "container", "block", "gate"});
    glm::vec2 a = m.Vec2("from", kLimit), b = m.Vec2("to", kLimit);
    mv.from = {a.x, ground(a) + 0.02f, a.y};
    // Both ends use the ground height under `from`, so the mover travels level whatever the ground
    // does at `to`.
    mv.to = {b.x, ground(a) + 0.02f, b.y};
    mv.speed = m.Float("speed", 0.2f, 40.f, 3.f);
    // The added quarter turn lays the mover's local x along its path. By default a barrier, 4 m in
    // x, slides lengthways, while a container, 6.06 m in z, moves sideways.
    mv.yaw = m.Float("yaw", -360.f, 360.f, YawOf(b - a) + 90.f);
    glm::vec3 size = mv.kind == "barrier" ? glm::vec3(4.f, 1.1f, 0.5f)
                     : mv.kind == "container" ? glm::vec3(2.44f, 2.59f, 6.06f)
                     : mv.kind == "gate"      ? glm::vec3(6.f, 2.f, 0.3f)
                                              : glm::vec3(2.f, 1.2f, 2.f);
    mv.size = m.Vec3("size", 30.f, size);
    // The index is the count of movers already read, of any kind. The remainder makes the
    // container colours repeat when there are more movers than colours.
    mv.color = ColorOf(m, "color", mv.kind == "container" ? kContainers[static_cast<size_t>(movers_.size() % kContainers.size())]
                                   : mv.kind == "barrier" ? Rgba(0.85f, 0.1f, 0.08f, 1.f)
                                                          : Rgba(0.62f, 0.62f, 0.6f, 1.f));
    m.Done();
    movers_.push_back(mv);
  }
  // These entries are only checked to be objects; TemplateJson copies them into the level
  // unchanged.
  Desc::Json objects = d.Raw("objects");
  if (!objects.is_null()) {
    if (!objects.is_array()) d.Fail("objects", "expected a list of object entries");
    for (size_t i = 0; i < objects.size(); ++i)
      if (!objects[i].is_object()) d.Fail("objects[" + std::to_string(i) + "]", "expected an object entry");
    objects_ = objects;
  }
  d.Done();
}

// The root carries the rules (instructions, timer, playable area), and its Content child names the
// prefab with everything else. It starts inactive.
Json Level::RootJson() const {
  Json components = {{{"type", "LevelInstructions"}, {"InstructionsMessage", instructions_}}};
  if (timer_ > 0.f) components.push_back({{"type", "TimeManager"}, {"TotalSeconds", timer_}});
  glm::vec2 c = bounds_.center();
  // A centre at 100 and a height of 240 span −20 to 220 m. MinY at −6 lies 3 m below the canal
  // bed.
  components.push_back({{"type", "PlayableArea"},
                        {"Center", {c.x, 100.0, c.y}},
                        {"Size", {bounds_.width(), 240.0, bounds_.depth()}},
                        {"MinY", -6.0}});
  return {{"name", "Level " + std::to_string(number_)},
          {"active", false},
          {"components", components},
          {"children", {{{"name", "Content"}, {"components", {{{"type", "InstatantiateLevels"}, {"LevelPrefab", {{"prefab", templatePath()}}}}}}}}}};
}

// Builds the content as one list of children. Optional groups are added only when they hold
// something, so a plain level has no empty nodes. `out` is handed on to the calls that deal with
// meshes.
Json Level::TemplateJson(const std::string& out) const {
  // Must match the name RootJson gives the level, as the ramps below refer to an object by a path
  // that starts with it.
  const std::string root = "Level " + std::to_string(number_);
  Json children = Json::array();
  children.push_back({{"prefab", night_ ? "lighting/Night" : "lighting/Day"}, {"name", "Look"}});
  children.push_back({{"prefab", "districts/" + district_ + (night_ ? "_Night" : "")}, {"name", "District"}});

  // Static pieces of this level (ramps, walls, containers...), drawn and solid like a district's.
  if (!pieces_.visual.empty() || !pieces_.flat.empty() || !pieces_.Collider(Group::Drivable).empty()) {
    // A level's pieces are not split up, so a single tile holds all that is drawn. The colliders
    // come from pieces_, passed separately.
    std::vector<Tile> tiles(1);
    tiles[0].layers.visual = pieces_.visual;
    tiles[0].layers.flat = pieces_.flat;
    Json parts = District::TilesJson(tiles, pieces_, "meshes/" + templatePath(), night_, true, out);
    // With collider pieces only, the tile list can come back empty; there is then no first entry
    // to index, and the list starts empty.
    Json items = parts["tiles"].empty() ? Json::array() : parts["tiles"][0]["children"];
    for (auto& c : parts["colliders"]) items.push_back(c);
    const Geometry& drivable = pieces_.Collider(Group::Drivable);
    if (!drivable.empty())
      items.push_back(District::GroundColliderJson("Ramps", "Asphalt", drivable, "meshes/" + templatePath(), "ramps",
                                                   root + "/District/Ground Effects", true, out));
    children.push_back({{"name", "Pieces"}, {"children", items}});
    // Lights of the pieces are written for night levels only.
    if (night_ && !pieces_.lights.empty()) children.push_back(District::LightsJson(pieces_.lights));
  }
  if (!props_.empty()) {
    Json props = Json::array();
    for (const PlacedProp& p : props_) props.push_back(Placement::ToJson(p));
    children.push_back({{"name", "Props"}, {"children", props}});
  }
  if (!movers_.empty()) {
    Json movers = Json::array();
    int i = 0;
    for (const Mover& m : movers_) {
      // Lifts the box by half its height, so the mover's origin is at its base: a barrier 1.1 m
      // tall has its centre at 0.55.
      glm::vec3 h(0, m.size.y * 0.5f, 0);
      Json mat = {{"color", Color4(m.color)}, {"smoothness", 0.4}, {"metallic", m.kind == "container" ? 0.3 : 0.0}};
      // The body is kinematic and MoveRB takes it between the two positions. Collider and drawn
      // box share one size and centre and must change together.
      Json o = {{"name", "Mover " + std::to_string(++i)},
                {"layer", "Obstacle"},
                {"components",
                 {{{"type", "Rigidbody"}, {"mass", 800}, {"isKinematic", true}},
                  {{"type", "BoxCollider"}, {"center", JsonVec(h)}, {"size", JsonVec(m.size)}},
                  {{"type", "MeshFilter"}, {"mesh", {{"primitive", "box"}, {"size", JsonVec(m.size)}, {"center", JsonVec(h)}}}},
                  {{"type", "MeshRenderer"}, {"materials", {mat}}},
                  {{"type", "MoveRB"}, {"StartPosition", JsonVec(m.from)}, {"EndPosition", JsonVec(m.to)}, {"Speed", m.speed},
                   {"UseRBMovePosition", true}}}}};
      if (m.kind == "barrier" || m.kind == "gate") {
        // White bands so it reads as a barrier from afar.
        Json bands = Json::array();
        // Runs for −1 and 1 only. On a 4 m barrier the bands are 0.8 m wide at x = −1 and 1. The
        // extra 2 cm of depth makes them stand out 1 cm on each side, so they don't share a plane
        // with the box.
        for (int b = -1; b <= 1; b += 2)
          bands.push_back(Shape("Band", Box({m.size.x * 0.2f, m.size.y * 0.4f, m.size.z + 0.02f}), Glow({0.95f, 0.95f, 0.93f, 1.f}, 0.1f),
                                {static_cast<float>(b) * m.size.x * 0.25f, m.size.y * 0.55f, 0.f}));
        o["children"] = bands;
      }
      // Starts the mover at `from`, the same point as its StartPosition.
      movers.push_back(Pose(o, m.from, m.yaw));
    }
    children.push_back({{"name", "Movers"}, {"children", movers}});
  }
  children.push_back(Pose({{"name", "Spawn"}, {"components", {{{"type", "SpawnPoint"}}}}}, spawn_, spawnYaw_));

  if (!checkpoints_.empty()) {
    Json gates = Json::array();
    for (size_t i = 0; i < checkpoints_.size(); ++i) {
      const Gate& g = checkpoints_[i];
      float w = g.width, h = 3.6f;
      Json post = Glow(kGateColor, 0.35f);
      // The curtain is a flat plane stood up by the 90 degree turn. It is 3.2 m tall around 1.7
      // and so spans 0.1 to 3.3 m, just under the banner, whose lower edge is at 3.325.
      Json parts = {
          Shape("PostL", {{"primitive", "cylinder"}, {"radius", 0.17}, {"height", h}, {"segments", 10}}, post, {-w * 0.5f, h * 0.5f, 0.f}),
          Shape("PostR", {{"primitive", "cylinder"}, {"radius", 0.17}, {"height", h}, {"segments", 10}}, post, {w * 0.5f, h * 0.5f, 0.f}),
          Shape("Banner", Box({w + 0.4f, 0.55f, 0.14f}), post, {0.f, h, 0.f}),
          Shape("Curtain", {{"primitive", "plane"}, {"size", {w - 0.3f, h - 0.4f}}},
                {{"color", Color4(kCurtain)}, {"renderMode", "Additive"}, {"doubleSided", true}, {"unlit", true}},
                {0.f, h * 0.5f - 0.1f, 0.f}, {90.f, 0.f, 0.f}, false),
          {{"name", "Marker"},
           {"position", {0, h + 1.3, 0}},
           {"rotation", {-90, 0, 0}},
           {"components", {{{"type", "checkpointrotator"}, {"RotationSpeedY", 120}}}},
           {"children",
            {Shape("Up", {{"primitive", "cone"}, {"radius", 0.45}, {"height", 0.6}, {"segments", 4}}, Glow(kGateColor, 0.6f), {0, 0, 0.3f},
                   {-90.f, 0.f, 0.f}, false),
             Shape("Down", {{"primitive", "cone"}, {"radius", 0.45}, {"height", 0.6}, {"segments", 4}}, Glow(kGateColor, 0.6f), {0, 0, -0.3f},
                   {90.f, 0.f, 0.f}, false)}}}};
      // Only the first checkpoint starts active. The trigger fills the opening between the posts
      // to their full height and is 1.6 m deep.
      Json gate = {{"name", "Checkpoint " + std::to_string(i + 1)},
                   {"layer", "Trigger"},
                   {"active", i == 0},
                   {"components",
                    {{{"type", "BoxCollider"}, {"size", {w, h, 1.6}}, {"center", {0, h * 0.5f, 0}}, {"isTrigger", true}},
                     {{"type", "CheckPoint"}}}},
                   {"children", parts}};
      gates.push_back(Pose(gate, {g.at.x, g.y, g.at.y}, g.yaw));
    }
    children.push_back({{"name", "Checkpoints"}, {"children", gates}});
  }
  if (hasBay_) {
    float w = baySize_.x, l = baySize_.y, t = 0.12f;
    Json paint = {{"color", {0.95, 0.95, 0.92}}, {"smoothness", 0.2}};
    Json lines = Json::array();
    // Lines lie 4 mm above the bay's plane so the two don't flicker. They are centred on the bay's
    // edges, half their width outside.
    lines.push_back(Shape("LineL", {{"primitive", "plane"}, {"size", {t, l}}}, paint, {-w * 0.5f, 0.004f, 0.f}, glm::vec3(0.f), false));
    lines.push_back(Shape("LineR", {{"primitive", "plane"}, {"size", {t, l}}}, paint, {w * 0.5f, 0.004f, 0.f}, glm::vec3(0.f), false));
    // Only the +z end is closed, which leaves the −z end open to drive in. The extra `t` fills the
    // corners: a 3 m bay gets a line of 3.12 m.
    lines.push_back(Shape("LineEnd", {{"primitive", "plane"}, {"size", {w + t, t}}}, paint, {0.f, 0.004f, l * 0.5f}, glm::vec3(0.f), false));
    Json bay = {{"name", "Bay"},
                {"tag", "Target"},
                {"components",
                 {{{"type", "MeshFilter"}, {"mesh", {{"primitive", "plane"}, {"size", {w, l}}}}},
                  {{"type", "MeshRenderer"}, {"materials", {"materials/district/BayGoal.json"}}, {"castShadows", false}}}},
                {"children",
                 {// The car is in the bay when it covers the bay's middle (a small box): being in but
                  // crooked, or half out, leaves it uncovered.
                  {{"name", "Trigger"},
                   {"layer", "Trigger"},
                   {"position", {0, 0.7, 0}},
                   {"components",
                    {{{"type", "BoxCollider"}, {"size", {0.3, 0.8, 0.6}}, {"isTrigger", true}}, {{"type", "ParkingPoint"}, {"IsParked", true}}}}},
                  {{"name", "Lines"}, {"children", lines}},
                  {{"name", "Marker"},
                   {"position", {0, 3.4, 0}},
                   {"rotation", {-90, 0, 0}},
                   {"components", {{{"type", "checkpointrotator"}, {"RotationSpeedY", 90}}}},
                   {"children",
                    {Shape("Arrow", {{"primitive", "cone"}, {"radius", 0.55}, {"height", 1.1}, {"segments", 4}}, Glow(kBayColor, 0.5f),
                           glm::vec3(0.f), {90.f, 0.f, 0.f}, false)}}}}}};
    // The bay's plane is raised 18 mm over the ground for the same reason as its lines.
    children.push_back(Pose(bay, bay_ + glm::vec3(0, 0.018f, 0), bayYaw_));
  }
  if (hasFinish_) {
    float w = finishSize_.x, d = finishSize_.y, h = 4.2f;
    Json post = Glow(kFinishPost, 0.3f);
    // Squares stay square because the counts follow the sizes: the 1.2 m line has 2 rows of 0.6 m,
    // the 0.9 m banner 2 rows of 0.45 m. Posts 0.4 m wide centred 0.3 m outside the trigger leave
    // 0.1 m beside it, and their outer faces meet the ends of the banner, w + 1 long.
    Json finish = {{"name", "Finish"},
                   {"tag", "Target"},
                   {"layer", "Trigger"},
                   {"components",
                    {{{"type", "BoxCollider"}, {"size", {w, h, d}}, {"center", {0, h * 0.5f, 0}}, {"isTrigger", true}}, {{"type", "levelcomplete"}}}},
                   {"children",
                    {Shape("Line", {{"primitive", "plane"}, {"size", {w, 1.2}}}, CheckerMaterial(w / 0.6f, 2.f), {0.f, 0.015f, 0.f},
                           glm::vec3(0.f), false),
                     Shape("PostL", Box({0.4f, h + 0.6f, 0.4f}), post, {-w * 0.5f - 0.3f, (h + 0.6f) * 0.5f, 0.f}),
                     Shape("PostR", Box({0.4f, h + 0.6f, 0.4f}), post, {w * 0.5f + 0.3f, (h + 0.6f) * 0.5f, 0.f}),
                     Shape("Banner", Box({w + 1.f, 0.9f, 0.2f}), CheckerMaterial((w + 1.f) / 0.45f, 2.f), {0.f, h + 0.3f, 0.f})}}};
    children.push_back(Pose(finish, finish_, finishYaw_));
  }
  if (!fails_.empty()) {
    Json vols = Json::array();
    int i = 0;
    // The position is the volume's centre, so its collider needs no offset.
    for (const Volume& v : fails_)
      vols.push_back({{"name", "Fail " + std::to_string(++i)},
                      {"layer", "Trigger"},
                      {"position", JsonVec(v.center)},
                      {"components",
                       {{{"type", "BoxCollider"}, {"size", JsonVec(v.size)}, {"isTrigger", true}},
                        {{"type", "LevelStateHandler"}, {"ActionToPerform", "LevelFail"}}}}});
    children.push_back({{"name", "Fail"}, {"children", vols}});
  }
  // A cruise speed alone is enough to write the node, then with no points.
  if (!route_.empty() || cruise_ > 0.f) {
    Json pts = Json::array();
    int i = 0;
    for (const Waypoint& w : route_) {
      Json p = {{"name", "P" + std::to_string(++i)}, {"position", {w.at.x, 0.0, w.at.y}}};
      // A point with the default radius and no speed is written as a bare position. The exact
      // comparison works because an omitted radius is the same literal 5.
      if (w.radius != 5.f || w.kmh > 0.f) p["components"] = {{{"type", "RoutePoint"}, {"Radius", w.radius}, {"MaxKmh", w.kmh}}};
      pts.push_back(p);
    }
    children.push_back({{"name", "Route"}, {"components", {{{"type", "LevelRoute"}, {"CruiseKmh", cruise_}}}}, {"children", pts}});
  }
  for (const Json& o : objects_) children.push_back(o);
  return {{"objects", {{{"name", root}, {"children", children}}}}};
}

// The JSON is built before the file is opened, so an error while building leaves an earlier prefab
// file as it was.
void Level::Write(const std::string& out) const {
  Json t = TemplateJson(out);
  fs::path path = fs::path(out) / "prefabs" / (templatePath() + ".json");
  fs::create_directories(path.parent_path());
  std::ofstream f(path);
  if (!f) throw std::runtime_error("cannot write " + path.string());
  f << t.dump(1) << "\n";
}

// Stops with an exception at the first bad file. Levels before it have been written by then, but
// the scene and index of that mode have not.
void WriteGameplayScenes(const std::string& levelsDir, const std::map<std::string, std::unique_ptr<District>>& districts,
                         const std::string& out) {
  // "NN-words.json": two digits, then lower-case words joined by "-".
  auto levelNumber = [](const std::string& f) {
    // The shortest valid name, "01-a.json", has 9 characters; testing the size first also keeps
    // the indexing and substr in range. The casts matter because isdigit is undefined for negative
    // char values.
    bool ok = f.size() > 8 && std::isdigit(static_cast<unsigned char>(f[0])) && std::isdigit(static_cast<unsigned char>(f[1])) &&
              f[2] == '-' && f.substr(f.size() - 5) == ".json";
    // Checks what lies between the first dash and ".json". Digits pass as well as lower-case
    // letters, so "07-park2.json" is level 7.
    for (size_t i = 3; ok && i + 5 < f.size(); ++i) ok = std::islower(static_cast<unsigned char>(f[i])) || std::isdigit(static_cast<unsigned char>(f[i])) || f[i] == '-';
    return ok ? std::stoi(f.substr(0, 2)) : -1;
  };
  for (int mode : {1, 2}) {
    fs::path dir = fs::path(levelsDir) / ("mode" + std::to_string(mode));
    std::vector<fs::path> files;
    if (fs::exists(dir))
      for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".json") files.push_back(e.path());
    // Directory order is unspecified. Two leading digits make the order of names the order of
    // numbers, which the check below needs.
    std::sort(files.begin(), files.end());
    Json roots = Json::array();
    Json index = Json::array();
    for (size_t i = 0; i < files.size(); ++i) {
      int n = levelNumber(files[i].filename().string());
      if (n < 0) throw DescError(files[i].string(), "", "a level file is named NN-words.json (two digits, lower-case words joined by -)");
      // Position and number must agree: after 01 and 02 the third file must be 03, so both a
      // second 02 and a 04 fail here.
      if (n != static_cast<int>(i) + 1)
        throw DescError(files[i].string(), "", "levels are numbered 01, 02... without gaps or repeats; expected " +
                                                   std::to_string(i + 1) + " here");
      auto level = Level::Load(files[i].string(), mode, n, districts);
      level->Write(out);
      // Roots and index entries are added in the same step, so entry i of both is level i + 1.
      roots.push_back(level->RootJson());
      index.push_back({{"level", n}, {"name", level->title()}, {"district", level->district()}, {"instructions", level->instructions()}});
    }
    // A mode without level files, or without its folder, gets neither scene nor index.
    if (files.empty()) continue;
    std::string scene = "Gameplay" + std::to_string(mode);
    Json sceneJson = {{"objects",
                       {{{"prefab", "game/Gameplay"}, {"name", "Gameplay"}},
                        {{"name", "LevelManager"}, {"components", {{{"type", "LevelManager"}}}}, {"children", roots}}}}};
    fs::path sp = fs::path(out) / "scenes" / (scene + ".json");
    fs::create_directories(sp.parent_path());
    std::ofstream(sp) << sceneJson.dump(1) << "\n";
    fs::path ip = fs::path(out) / "levels" / ("gameplay" + std::to_string(mode) + ".json");
    fs::create_directories(ip.parent_path());
    std::ofstream(ip) << index.dump(1) << "\n";
  }
}

}  // namespace levelgen
