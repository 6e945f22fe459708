// The .glb convention: x negated and triangles reversed on write, undone on read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <glm/glm.hpp>

#include <tiny_gltf.h>

#include "carmesh/CarDescription.h"
#include "carmesh/CarGenerator.h"
#include "carmesh/GlbFile.h"

namespace {

using carmesh::CarModel;
using carmesh::MeshData;

// The process id keeps test programs running at the same time from overwriting each other's files.
std::filesystem::path TempFile(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("carmesh_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir / name;
}

// Small enough to check by hand, yet it covers what the format must carry: two materials sharing
// one vertex list, a translucent colour, and a part with a pivot of its own.
CarModel TinyModel() {
  CarModel car;
  car.name = "tiny";
  carmesh::MeshEntry body;
  body.kind = "body";
  MeshData& m = body.mesh;
  m.name = "Body";
  // Two triangles of different materials; positions not symmetric in x so that a lost negation shows.
  m.positions = {{1, 0, 0}, {2, 1, 0}, {1, 2, 3}, {-3, 0.5f, 1}};
  // The last normal is of unit length with a negative x, so a normal left unmirrored shows up as
  // well.
  m.normals = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-0.6f, 0.8f, 0}};
  m.colors = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 0.5f}, {0.2f, 0.3f, 0.4f, 1}};
  m.AddTriangle("paint", 0, 1, 2);
  m.AddTriangle("trim", 0, 2, 3);
  car.meshes.push_back(body);
  carmesh::MeshEntry door;
  door.kind = "part";
  door.pivot = {0.8f, 0.5f, 1.2f};
  door.mesh.name = "Door_FR";
  // Relative to the pivot: the first vertex stands at (0.8, 0.5, 1.2) in the car.
  door.mesh.positions = {{0, 0, 0}, {0, 1, 0}, {0, 0, -1}};
  door.mesh.normals = {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
  door.mesh.colors = {glm::vec4(1.f), glm::vec4(1.f), glm::vec4(1.f)};
  door.mesh.AddTriangle("paint", 0, 1, 2);
  car.meshes.push_back(door);
  return car;
}

TEST(GlbFile, StoresMirroredAndReadsBack) {
  const CarModel car = TinyModel();
  const auto file = TempFile("tiny.glb");
  carmesh::GlbFile::Write(car, file);

  // What is on disk follows glTF: x negated, each triangle (a, b, c) stored as (c, b, a).
  tinygltf::Model raw;
  tinygltf::TinyGLTF loader;
  std::string err, warn;
  ASSERT_TRUE(loader.LoadBinaryFromFile(&raw, &err, &warn, file.string())) << err;
  // Fatal, because the lines below index into the meshes directly.
  ASSERT_EQ(raw.meshes.size(), 2u);
  const tinygltf::Primitive& p0 = raw.meshes[0].primitives[0];
  const auto& posAcc = raw.accessors[static_cast<size_t>(p0.attributes.at("POSITION"))];
  const auto& posView = raw.bufferViews[static_cast<size_t>(posAcc.bufferView)];
  // An accessor's data begins at the view's offset plus its own. Reading on from there assumes
  // tightly packed floats, three to a vertex, so pos[9] is the x of vertex 3.
  const float* pos = reinterpret_cast<const float*>(raw.buffers[0].data.data() + posView.byteOffset + posAcc.byteOffset);
  EXPECT_FLOAT_EQ(pos[0], -1.f);
  EXPECT_FLOAT_EQ(pos[9], 3.f);
  // Negation swaps the ends of the range: x ran from -3 to 2 and must now run from -2 to 3.
  // Negating the limits without swapping them would store 3 as the minimum.
  EXPECT_EQ(posAcc.minValues[0], -2.0);
  EXPECT_EQ(posAcc.maxValues[0], 3.0);
  const auto& idxAcc = raw.accessors[static_cast<size_t>(p0.indices)];
  const auto& idxView = raw.bufferViews[static_cast<size_t>(idxAcc.bufferView)];
  // Relies on the writer storing 32-bit indices; a narrower type would be misread here.
  const uint32_t* idx = reinterpret_cast<const uint32_t*>(raw.buffers[0].data.data() + idxView.byteOffset + idxAcc.byteOffset);
  EXPECT_EQ(idx[0], 2u);
  EXPECT_EQ(idx[1], 1u);
  EXPECT_EQ(idx[2], 0u);
  // Both primitives share one set of attributes; materials carry the names.
  EXPECT_EQ(raw.meshes[0].primitives[1].attributes.at("POSITION"), p0.attributes.at("POSITION"));
  EXPECT_EQ(raw.materials[static_cast<size_t>(raw.meshes[0].primitives[1].material)].name, "trim");
  // A right-handed viewer sees the same faces: the stored winding is counter-clockwise from outside.
  glm::vec3 a(pos[6], pos[7], pos[8]), b(pos[3], pos[4], pos[5]), c(pos[0], pos[1], pos[2]);
  // In our coordinates this is (3, -3, 2), and the stored triangle must give (-3, -3, 2), the same
  // normal mirrored. Negating x without reversing the order would give (3, 3, -2), a face turned
  // inside out.
  glm::vec3 ourNormal = glm::cross(car.meshes[0].mesh.positions[1] - car.meshes[0].mesh.positions[0],
                                   car.meshes[0].mesh.positions[2] - car.meshes[0].mesh.positions[0]);
  glm::vec3 stored = glm::cross(b - a, c - a);
  EXPECT_FLOAT_EQ(stored.x, -ourNormal.x);
  EXPECT_FLOAT_EQ(stored.y, ourNormal.y);
  EXPECT_FLOAT_EQ(stored.z, ourNormal.z);
  // The door's node sits at its pivot, under the body.
  ASSERT_EQ(raw.nodes.size(), 2u);
  // Compared exactly: the expected floats are widened to double, so the pivot must be written with
  // its full float value, not rounded to fewer digits.
  EXPECT_EQ(raw.nodes[1].translation, (std::vector<double>{-0.8f, 0.5f, 1.2f}));
  EXPECT_EQ(raw.nodes[0].children, std::vector<int>{1});

  // Reading undoes it all.
  carmesh::GlbScene scene = carmesh::GlbFile::Read(file);
  const MeshData* back = scene.FindMesh("Body");
  ASSERT_NE(back, nullptr);
  const MeshData& orig = car.meshes[0].mesh;
  // No tolerance is needed, since flipping a sign twice loses nothing, and -0 equals 0.
  EXPECT_EQ(back->positions, orig.positions);
  EXPECT_EQ(back->normals, orig.normals);
  // Exact equality also rules out 8-bit colours: 0.5 would be 127.5 of 255 and could not come back
  // unchanged.
  EXPECT_EQ(back->colors, orig.colors);
  ASSERT_EQ(back->primitives.size(), 2u);
  EXPECT_EQ(back->primitives[0].material, "paint");
  EXPECT_EQ(back->primitives[0].indices, (std::vector<uint32_t>{0, 1, 2}));
  EXPECT_EQ(back->primitives[1].indices, (std::vector<uint32_t>{0, 2, 3}));
  const carmesh::GlbNode* node = scene.FindNode("Door_FR");
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->parent, "Body");
  // Stored as -0.8, so the reader must mirror node translations as well as vertices.
  EXPECT_NEAR(node->translation.x, 0.8f, 1e-6f);
}

// Repeats the round trip on a full generated car, where the meshes are many and the parts hang
// from one another.
TEST(GlbFile, GeneratedCarRoundTrips) {
  const CarModel car = carmesh::CarGenerator::Generate(
      carmesh::CarDescription::Load(std::string(CARMESH_CARS_DIR) + "/hatchback.json"));
  const auto file = TempFile("hatchback.glb");
  carmesh::GlbFile::Write(car, file);
  carmesh::GlbScene scene = carmesh::GlbFile::Read(file);
  EXPECT_EQ(scene.meshes.front().name, "Body");  // the file's first mesh is the body
  for (const carmesh::MeshEntry& e : car.meshes) {
    const MeshData* m = scene.FindMesh(e.mesh.name);
    ASSERT_NE(m, nullptr) << e.mesh.name;
    EXPECT_EQ(m->positions, e.mesh.positions) << e.mesh.name;
    // Fatal, so the loop below cannot index past the shorter list.
    ASSERT_EQ(m->primitives.size(), e.mesh.primitives.size()) << e.mesh.name;
    for (size_t i = 0; i < m->primitives.size(); ++i) {
      EXPECT_EQ(m->primitives[i].indices, e.mesh.primitives[i].indices) << e.mesh.name;
      EXPECT_EQ(m->primitives[i].material, e.mesh.primitives[i].material) << e.mesh.name;
    }
    // Only these are checked against their pivot; the generator's single wheel mesh, for one, is
    // placed through nodes such as Wheel_RL.
    if (e.kind == "part") {
      const carmesh::GlbNode* n = scene.FindNode(e.mesh.name);
      ASSERT_NE(n, nullptr);
      EXPECT_NEAR(glm::length(n->translation - e.pivot), 0, 1e-5) << e.mesh.name;
    }
  }
  EXPECT_EQ(scene.FindNode("Collision"), nullptr);  // in the file, but not part of the visible car
  ASSERT_NE(scene.FindNode("Wheel_RL"), nullptr);
  // A quaternion with y = 1 is a half turn about the vertical axis, as sin(180° / 2) = 1. It lets
  // one wheel mesh serve both sides with its outer face outwards.
  EXPECT_NEAR(scene.FindNode("Wheel_RL")->rotation.y, 1.f, 1e-6f);  // left wheels turned round
  EXPECT_EQ(scene.FindNode("Glass_Door_FL")->parent, "Door_FL");
}

TEST(GlbFile, UnreadableFileNamesIt) {
  const auto file = TempFile("broken.glb");
  { std::ofstream(file) << "not a glb"; }
  try {
    carmesh::GlbFile::Read(file);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    // Only the file name is required, not the wording. An exception not derived from
    // std::runtime_error would escape the handler and fail the test.
    EXPECT_NE(std::string(e.what()).find("broken.glb"), std::string::npos) << e.what();
  }
}

}  // namespace
