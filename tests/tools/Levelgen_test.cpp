// levelgen: the ground raster and its meshing, the description reader's errors, the parked-car
// simplifier, and a small district built end to end.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/assets/Assets.h"
#include "engine/render/GltfIO.h"
#include "engine/render/Mesh.h"
#include "levelgen/Desc.h"
#include "levelgen/District.h"
#include "levelgen/Ground.h"
#include "levelgen/ParkedCars.h"

namespace {

namespace fs = std::filesystem;
using levelgen::Geometry;
using levelgen::Ground;
using levelgen::Rect;
using levelgen::Surface;
using Json = nlohmann::json;

fs::path TempDir(const std::string& name) {
  auto dir = fs::temp_directory_path() / ("levelgen_test_" + std::to_string(::getpid())) / name;
  fs::create_directories(dir);
  return dir;
}

std::string Write(const std::string& name, const std::string& text) {
  auto path = TempDir("desc") / name;
  std::ofstream(path) << text;
  return path.string();
}

/// The vertical faces of a mesh: (lowest y, highest y) of each quad whose normal is level.
std::vector<std::pair<float, float>> Walls(const engine::Mesh& m) {
  std::vector<std::pair<float, float>> out;
  auto tris = m.AllTriangles();
  for (size_t t = 0; t + 5 < tris.size(); t += 6) {
    const auto& n = m.normals()[tris[t]];
    if (std::abs(n.y) > 0.01f) continue;
    float lo = 1e9f, hi = -1e9f;
    for (size_t k = 0; k < 6; ++k) {
      lo = std::min(lo, m.vertices()[tris[t + k]].y);
      hi = std::max(hi, m.vertices()[tris[t + k]].y);
    }
    out.push_back({lo, hi});
  }
  return out;
}

TEST(LevelgenGround, MergesEqualCellsAndRaisesKerbsAndCanalWalls) {
  // A 20 × 12 m patch: road along the bottom, a pavement strip, water at the top.
  Ground g({{0, 0}, {20, 12}});
  g.Paint({{0, 0}, {20, 12}}, Surface::Road);
  g.Paint({{0, 6}, {20, 8.5f}}, Surface::Pavement);
  g.Paint({{0, 8.5f}, {20, 12}}, Surface::Water);
  EXPECT_EQ(g.At({3, 7}), Surface::Pavement);
  EXPECT_FLOAT_EQ(g.HeightAt({3, 7}), 0.15f);

  Geometry road;
  g.Collision("Asphalt", road);
  auto mesh = road.ToMesh("road");
  // Each strip is one rectangle however many cells it has: two tops, and the walls.
  size_t tops = 0;
  auto tris = mesh->AllTriangles();
  for (size_t t = 0; t < tris.size(); t += 3)
    if (mesh->normals()[tris[t]].y > 0.99f) ++tops;
  EXPECT_EQ(tops, 4u);  // two quads
  auto walls = Walls(*mesh);
  bool kerb = false, canal = false;
  for (auto [lo, hi] : walls) {
    kerb |= std::abs(lo) < 1e-4f && std::abs(hi - 0.15f) < 1e-4f;
    canal |= std::abs(lo - Ground::kWaterBed) < 1e-4f && std::abs(hi - 0.15f) < 1e-4f;
  }
  EXPECT_TRUE(kerb) << "the pavement's kerb, 0.15 m up from the road";
  EXPECT_TRUE(canal) << "the canal wall under the pavement reaches the bed";

  // The water is no floor at its surface: its collider is the bed.
  Geometry bed;
  g.Collision("Bed", bed);
  auto [mn, mx] = bed.Bounds();
  EXPECT_FLOAT_EQ(mx.y, Ground::kWaterBed);
}

TEST(LevelgenDesc, ErrorsNameTheFileTheFieldAndWhatIsWrong) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {R"({"name": "X", "extent": [[-10, -10], [10, 10]], "stretes": []})", "stretes: unknown field (known here:"},
      {R"({"name": "X", "extent": [[-10, -10], [10, 10]], "streets": [{"from": [-10, 0], "to": [10, 4]}]})",
       "streets[0].to: streets run along x or along z"},
      {R"({"name": "X", "extent": [[-10, -10], [10, 10]], "streets": [{"from": [-10, 0], "to": [10, 0], "lanes": 9}]})",
       "streets[0].lanes: must be from 1 to 4 (got 9)"},
      {R"({"name": "X", "extent": [[-10, -10], [10, 10]], "areas": [{"rect": [[0, 0], [5, 5]], "surface": "lava"}]})",
       "areas[0].surface: unknown surface \"lava\""},
      {R"({"name": "X", "extent": [[-10, -10], [10.3, 10]]})", "extent: corners must lie on the 0.5 m grid"},
      {R"({"name": "X", "extent": [[-10, -10], [10, 10]], "blocks": [{"rect": [[0, 0], [8, 8]], "kind": "houses"}]})",
       "blocks[0].front: missing (one of \"north\""},
      {R"({"name": "X", "extent": [[-10, -10], [10, 10]], "props": [{"prefab": "../x", "at": [0, 0]}]})",
       "props[0].prefab: a template path below prefabs/"},
      {R"({"name": "X", "extent": [[-10, -10], [10, 10]], "features": [{"kind": "tower", "at": [0, 0], "height": 1e9}]})",
       "features[0].height: must be from 20 to 400"},
      {R"({"name": "X", "extent": )", "not valid JSON"},
  };
  for (const Case& c : cases) {
    std::string file = Write("broken.json", c.text);
    try {
      levelgen::District::Load(file);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const levelgen::DescError& e) {
      std::string what = e.what();
      EXPECT_EQ(what.rfind(file + ": ", 0), 0u) << what;
      EXPECT_NE(what.find(c.expected), std::string::npos) << what;
    }
  }
}

TEST(LevelgenParkedCars, SimplifierKeepsBothSidesOfAThinPanelApart) {
  // A 1 m square panel 5 mm thick, on a 2 cm grid: far finer than the 7 cm cells.
  std::vector<glm::vec3> p, n;
  std::vector<levelgen::Rgba> c;
  std::vector<uint32_t> idx;
  const int k = 50;
  for (float side : {1.f, -1.f}) {
    uint32_t base = static_cast<uint32_t>(p.size());
    for (int z = 0; z <= k; ++z)
      for (int x = 0; x <= k; ++x) {
        p.push_back({x * 0.02f, side > 0 ? 0.005f : 0.f, z * 0.02f});
        n.push_back({0, side, 0});
        c.push_back(levelgen::Rgba(1.f));
      }
    for (int z = 0; z < k; ++z)
      for (int x = 0; x < k; ++x) {
        uint32_t a = base + static_cast<uint32_t>(z * (k + 1) + x), b = a + 1, d = a + static_cast<uint32_t>(k + 1), e = d + 1;
        idx.insert(idx.end(), {a, b, e, a, e, d});
      }
  }
  size_t before = p.size();
  levelgen::ParkedCars::Simplify(p, n, c, idx, 0.07f);
  EXPECT_LT(p.size(), before / 10);
  ASSERT_FALSE(idx.empty());
  int up = 0, down = 0;
  for (size_t t = 0; t < idx.size(); t += 3) {
    float y0 = n[idx[t]].y, y1 = n[idx[t + 1]].y, y2 = n[idx[t + 2]].y;
    EXPECT_TRUE((y0 > 0.99f && y1 > 0.99f && y2 > 0.99f) || (y0 < -0.99f && y1 < -0.99f && y2 < -0.99f))
        << "a triangle joins the two faces of the panel";
    (y0 > 0 ? up : down)++;
  }
  EXPECT_GT(up, 0);
  EXPECT_GT(down, 0);
}

TEST(LevelgenParkedCars, GeneratedCarsStandOnTheGroundAtTheirOwnSize) {
  // The build made them from carmesh's cars: every part at its pivot, the wheels on the ground.
  const fs::path gen = engine::Assets::DefaultGeneratedRoot();
  for (const char* car : {"hatchback", "coupe", "pickup", "muscle"}) {
    std::string error;
    auto mesh = engine::GltfIO::ReadMesh((gen / "meshes/parked" / (std::string(car) + ".glb")).string(), "", error);
    ASSERT_TRUE(mesh) << error;
    Json layout = Json::parse(std::ifstream(gen / "meshes/cars" / (std::string(car) + ".layout.json")));
    const auto& b = mesh->bounds();
    EXPECT_LT(mesh->vertexCount(), 16000) << car;
    EXPECT_NEAR(b.min().y, 0.f, 0.03f) << car << ": tyres on the ground";
    for (int axis = 0; axis < 3; ++axis)
      EXPECT_NEAR(b.size()[axis], layout["bounds"]["size"][axis].get<float>(), 0.08f) << car << " axis " << axis;
  }
}

TEST(LevelgenDistrict, SmallDistrictWritesItsMeshesAndBothLooks) {
  auto d = levelgen::District::Load(std::string(CRUMPLE_TEST_DATA) + "/levelgen/districts/small.json");
  ASSERT_EQ(d->water().size(), 1u);
  EXPECT_FLOAT_EQ(d->GroundAt({20, 4.5f}), 0.15f);  // pavement beside the street
  auto out = TempDir("small");
  d->Write(out.string());
  Json day = Json::parse(std::ifstream(out / "prefabs/districts/small.json"));
  Json night = Json::parse(std::ifstream(out / "prefabs/districts/small_Night.json"));
  const Json& root = day["objects"][0];
  EXPECT_EQ(root["name"], "Small");
  auto child = [](const Json& o, const std::string& name) -> const Json& {
    for (const Json& c : o["children"])
      if (c["name"] == name) return c;
    static Json none;
    return none;
  };
  // Colliders on the layers the damage and camera rules read.
  std::map<std::string, std::string> layers;
  for (const Json& c : child(root, "Colliders")["children"]) layers[c["name"]] = c.value("layer", "Default");
  EXPECT_EQ(layers["Asphalt"], "Default");
  EXPECT_EQ(layers["Grass"], "Terrain");
  EXPECT_EQ(layers["Buildings"], "Building");
  EXPECT_EQ(layers["Scenery"], "Scenery");
  EXPECT_EQ(layers["Obstacles"], "Obstacle");
  EXPECT_EQ(layers.count("Bed"), 1u) << "the canal has a floor";
  // Every mesh named is on disk and reads back.
  for (const Json& tile : child(root, "Tiles")["children"])
    for (const Json& part : tile["children"]) {
      std::string mesh = part["components"][0]["mesh"];
      std::string error;
      EXPECT_TRUE(engine::GltfIO::ReadMesh((out / mesh).string(), "", error)) << error;
    }
  // By night the lit windows glow and each street lamp has its light; by day neither.
  std::string dayText = day.dump(), nightText = night.dump();
  EXPECT_EQ(dayText.find("WindowLit"), std::string::npos);
  EXPECT_NE(nightText.find("materials/district/WindowLit.json"), std::string::npos);
  EXPECT_TRUE(child(root, "Lights").is_null());
  EXPECT_EQ(child(night["objects"][0], "Lights")["children"].size(), 4u) << "a lamp every 20 m along the 80 m street";
  // Props stand on the ground under them: a cone on the pavement, lifted by half its height.
  const Json& props = child(root, "Props")["children"];
  int cones = 0;
  for (const Json& p : props)
    if (p["prefab"] == "props/Cone") {
      ++cones;
      EXPECT_NEAR(p["position"][1].get<float>(), 0.15f + 0.36f, 0.02f);
    }
  EXPECT_EQ(cones, 3);
}

}  // namespace
