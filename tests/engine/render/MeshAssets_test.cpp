// Mesh assets: primitives face outward, .glb files round-trip through our writer and reader with the
// glTF handedness and winding converted both ways, and broken files give errors naming the file.
#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/assets/Assets.h"
#include "engine/assets/Serialize.h"
#include "engine/render/GltfIO.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Primitives.h"
#include "engine/render/Texture.h"
#include "support/Fixture.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Runs the runtime on a temporary asset directory, so the tests can write files there and load
// them back by relative path through the asset store.
class MeshAssetsTest : public crumple_test::RuntimeTest {
 protected:
  std::string AssetRoot() const override {
    // The static initialiser makes the directories on the first call and later calls return the
    // same path. The tests therefore share one directory, and each uses file names of its own.
    static const std::string root = [] {
      fs::path p = fs::temp_directory_path() / ("crumple-mesh-assets-" + std::to_string(::getpid()));
      fs::create_directories(p / "meshes");
      fs::create_directories(p / "materials");
      fs::create_directories(p / "textures");
      return p.string();
    }();
    return root;
  }
  std::string Path(const std::string& rel) const { return AssetRoot() + "/" + rel; }
  // Binary mode stops newline translation from changing the bytes. The temporary stream closes at
  // the end of the statement, so the file is complete before anything loads it.
  void WriteFile(const std::string& rel, const std::string& bytes) { std::ofstream(Path(rel), std::ios::binary) << bytes; }
  // The type index picks the kind of asset to load. The result is an Asset pointer that callers
  // cast to Mesh; on failure it is null and `error` holds the reason.
  std::shared_ptr<Asset> LoadMesh(const Json& desc, std::string& error) {
    return assets->LoadAsset(std::type_index(typeid(Mesh)), desc, error);
  }
};

/// An asymmetric mesh with two sub-meshes, UVs and colours.
std::shared_ptr<Mesh> Sample(const char* name) {
  auto m = std::make_shared<Mesh>();
  m->name = name;
  // No axis mirrors the shape onto itself, so a flipped coordinate or a reordered vertex cannot go
  // unnoticed.
  m->SetVertices({{0, 0, 0}, {0, 1, 0}, {2, 0, 0.5f}, {1, 1, 3}});
  m->SetUVs({{0, 0}, {0, 1}, {1, 0}, {1, 1}});
  // The last colour matters most: 0 and 1 stay the same under a display-to-linear conversion,
  // while 0.5, 0.25 and 0.125 do not.
  m->SetColors({Color::red(), Color::green(), Color::blue(), Color(0.5f, 0.25f, 0.125f, 0.75f)});
  m->SetTriangles({0, 1, 2}, 0);
  // Shares the edge between vertices 1 and 2 with the first triangle but runs along it the other
  // way, which keeps the winding of both consistent.
  m->SetTriangles({2, 1, 3}, 1);
  // Must follow SetTriangles, because the normals are derived from the triangles.
  m->RecalculateNormals();
  return m;
}

TEST(Primitives, EveryTriangleFacesOutwardAndAgreesWithItsNormals) {
  struct Case {
    const char* name;
    std::shared_ptr<Mesh> mesh;
    // Expected extent of the bounds. A radius of 0.5 gives 1 across, the capsule's height of 2
    // includes its round ends, and the plane's second size runs along z.
    Vector3 size;
  };
  const Case cases[] = {
      {"box", Primitives::Box({1, 2, 3}), {1, 2, 3}},
      {"sphere", Primitives::Sphere(0.5f, 16, 8), {1, 1, 1}},
      {"cylinder", Primitives::Cylinder(0.5f, 2.f, 12), {1, 2, 1}},
      {"capsule", Primitives::Capsule(0.5f, 2.f, 12), {1, 2, 1}},
      {"cone", Primitives::Cone(0.5f, 1.f, 12), {1, 1, 1}},
      {"plane", Primitives::Plane({4, 2}, 3), {4, 0, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Mesh& m = *c.mesh;
    // Without triangles the loop below would check nothing and still pass.
    ASSERT_GT(m.GetTriangles(0).size(), 0u);
    EXPECT_LT(glm::length(m.bounds().size() - c.size), 1e-4f);
    const auto& v = m.vertices();
    const auto& n = m.normals();
    const auto& t = m.GetTriangles(0);
    for (size_t i = 0; i < t.size(); i += 3) {
      Vector3 a = v[t[i]], b = v[t[i + 1]], cc = v[t[i + 2]];
      // The direction of this cross product depends on the vertex order, so a triangle wound the
      // wrong way gives a vector pointing into the body.
      Vector3 face = glm::cross(b - a, cc - a);
      Vector3 centroid = (a + b + cc) / 3.f;
      // Out of the body: away from the nearest point of the y axis segment (up for the plane).
      float half = std::max(0.f, c.size.y * 0.5f - 0.5f);
      // On the capsule, a centroid at y = 0.9 is measured from (0, 0.5, 0), and one at y = 0.2
      // from its own height on the axis.
      Vector3 axis(0, std::clamp(centroid.y, -half, half), 0);
      Vector3 out = std::string(c.name) == "plane" ? Vec3::up : centroid - axis;
      // These shapes have flat ends, so side triangles are compared with the horizontal direction
      // away from the axis and end triangles with straight up or down.
      if (std::string(c.name) == "cylinder" || std::string(c.name) == "cone") {
        // An end triangle is horizontal, so its face vector has no x or z part beyond rounding.
        bool cap = std::abs(face.x) + std::abs(face.z) < 1e-6f;
        // The sign of y tells a top cap from a bottom one, which relies on the shape being centred
        // on the origin.
        out = cap ? Vector3(0, centroid.y, 0) : Vector3(centroid.x, 0, centroid.z);
      }
      ASSERT_GT(glm::dot(face, out), 0.f) << "triangle " << i / 3;
      // Sums the three vertex normals, so smooth shading may tilt each of them as long as together
      // they lean to the face's side.
      ASSERT_GT(glm::dot(face, n[t[i]] + n[t[i + 1]] + n[t[i + 2]]), 0.f) << "triangle " << i / 3;
    }
  }
}

TEST_F(MeshAssetsTest, GlbRoundTripKeepsOurConventionAndStoresGltfs) {
  auto a = Sample("Body"), b = Sample("Door");
  // Moving the second mesh makes its vertices differ from the first, so loading the wrong one is
  // caught. A shift leaves normals as they are, so they need no recalculation.
  for (auto& p : b->EditVertices()) p += Vector3(5, 0, 0);
  // The vertices were edited in place through a reference, so the mesh has to be told that they
  // changed.
  b->MarkChanged();
  std::string error;
  ASSERT_TRUE(GltfIO::WriteMeshes(Path("meshes/car.glb"), {a.get(), b.get()}, error)) << error;

  // Through the asset store: "#name" picks a mesh, no name the first one.
  auto door = std::dynamic_pointer_cast<Mesh>(LoadMesh("meshes/car.glb#Door", error));
  ASSERT_TRUE(door) << error;
  auto first = std::dynamic_pointer_cast<Mesh>(LoadMesh("meshes/car.glb", error));
  ASSERT_TRUE(first) << error;
  EXPECT_EQ(first->name, "Body");
  ASSERT_EQ(door->vertexCount(), b->vertexCount());
  for (int i = 0; i < b->vertexCount(); ++i) {
    // Compared index by index, so the vertex order has to survive the trip as well as the
    // positions.
    EXPECT_LT(glm::length(door->vertices()[static_cast<size_t>(i)] - b->vertices()[static_cast<size_t>(i)]), 1e-6f);
    EXPECT_LT(glm::length(door->normals()[static_cast<size_t>(i)] - b->normals()[static_cast<size_t>(i)]), 1e-5f);
    // Colours go through the file as linear light and come back as display values.
    const engine::Color& got = door->colors()[static_cast<size_t>(i)];
    const engine::Color& want = b->colors()[static_cast<size_t>(i)];
    EXPECT_NEAR(got.r, want.r, 1e-5f);
    EXPECT_NEAR(got.g, want.g, 1e-5f);
    EXPECT_NEAR(got.b, want.b, 1e-5f);
    // Alpha is not a light value and skips the conversion, so it must come back exactly.
    EXPECT_EQ(got.a, want.a);
    EXPECT_EQ(door->uv()[static_cast<size_t>(i)], b->uv()[static_cast<size_t>(i)]);
  }
  ASSERT_EQ(door->subMeshCount(), 2);
  // Each triangle is reversed once on writing and once on reading: 0, 1, 2 becomes 0, 2, 1 and
  // then 0, 1, 2 again, with the same starting vertex.
  EXPECT_EQ(door->GetTriangles(0), b->GetTriangles(0));
  EXPECT_EQ(door->GetTriangles(1), b->GetTriangles(1));

  // The stored file is plain glTF: x negated, each triangle's order reversed.
  tinygltf::Model model;
  tinygltf::TinyGLTF loader;
  std::string err, warn;
  ASSERT_TRUE(loader.LoadBinaryFromFile(&model, &err, &warn, Path("meshes/car.glb"))) << err;
  // Meshes are stored in the order they were passed, so index 1 is "Door"; its first primitive
  // holds sub-mesh 0.
  const auto& prim = model.meshes[1].primitives[0];
  // Follows accessor to buffer view to buffer and adds both byte offsets. It ignores any stride,
  // so it suits tightly packed data such as the three floats per vertex read below.
  auto floats = [&](int accessor) {
    const auto& acc = model.accessors[static_cast<size_t>(accessor)];
    const auto& view = model.bufferViews[static_cast<size_t>(acc.bufferView)];
    return reinterpret_cast<const float*>(model.buffers[0].data.data() + view.byteOffset + acc.byteOffset);
  };
  const float* pos = floats(prim.attributes.at("POSITION"));
  // Vertex 2 starts at float 2 * 3 = 6. Its x is 2 + 5 = 7 in our mesh, so the file must hold -7.
  EXPECT_FLOAT_EQ(pos[2 * 3 + 0], -b->vertices()[2].x);
  EXPECT_FLOAT_EQ(pos[2 * 3 + 1], b->vertices()[2].y);
  EXPECT_FLOAT_EQ(pos[2 * 3 + 2], b->vertices()[2].z);
  // The helper serves here just to find the address; the indices are read as 32-bit integers.
  const auto* idx = reinterpret_cast<const uint32_t*>(floats(prim.indices));
  EXPECT_EQ((std::vector<uint32_t>{idx[0], idx[1], idx[2]}), (std::vector<uint32_t>{0, 2, 1}));
}

TEST_F(MeshAssetsTest, GltfTriangleFacingItsFrontStillFacesItInOurs) {
  // Written as any glTF tool writes it: right-handed, counter-clockwise, facing +Z (toward the
  // asset's front).
  tinygltf::Model model;
  model.asset.version = "2.0";
  // Here (b - a) × (c - a) is (1, 0, 0) × (0, 1, 0) = (0, 0, 1), so the triangle faces +Z in
  // glTF's own axes.
  const float p[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  const uint16_t i[3] = {0, 1, 2};
  model.buffers.emplace_back();
  auto& data = model.buffers[0].data;
  // 36 bytes of positions and 6 of indices make 42; the 2 extra bytes pad the buffer to 44, a
  // multiple of four, as binary glTF chunks need.
  data.resize(sizeof p + sizeof i + 2);
  std::memcpy(data.data(), p, sizeof p);
  std::memcpy(data.data() + sizeof p, i, sizeof i);
  model.bufferViews.push_back({});
  model.bufferViews[0].buffer = 0;
  model.bufferViews[0].byteLength = sizeof p;
  model.bufferViews.push_back({});
  model.bufferViews[1].buffer = 0;
  // The indices begin right after the positions, at byte 36.
  model.bufferViews[1].byteOffset = sizeof p;
  model.bufferViews[1].byteLength = sizeof i;
  tinygltf::Accessor pa;
  pa.bufferView = 0;
  pa.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
  pa.type = TINYGLTF_TYPE_VEC3;
  pa.count = 3;
  // glTF requires the minimum and maximum on a position accessor.
  pa.minValues = {0, 0, 0};
  pa.maxValues = {1, 1, 0};
  tinygltf::Accessor ia;
  ia.bufferView = 1;
  ia.componentType = TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT;
  ia.type = TINYGLTF_TYPE_SCALAR;
  ia.count = 3;
  // The order matters: the primitive below refers to positions as accessor 0 and indices as
  // accessor 1.
  model.accessors = {pa, ia};
  tinygltf::Mesh mesh;
  mesh.name = "Tri";
  tinygltf::Primitive prim;
  prim.attributes["POSITION"] = 0;
  prim.indices = 1;
  prim.mode = TINYGLTF_MODE_TRIANGLES;
  mesh.primitives.push_back(prim);
  model.meshes.push_back(mesh);
  tinygltf::TinyGLTF writer;
  // The flags embed images and buffers, turn pretty printing off and choose the binary container,
  // so the one .glb holds everything.
  ASSERT_TRUE(writer.WriteGltfSceneToFile(&model, Path("meshes/tri.glb"), true, true, false, true));

  std::string error;
  auto m = GltfIO::ReadMesh(Path("meshes/tri.glb"), "Tri", error);
  ASSERT_TRUE(m) << error;
  const auto& v = m->vertices();
  const auto& t = m->GetTriangles(0);
  EXPECT_FLOAT_EQ(v[1].x, -1.f) << "glTF's +X is our left";
  // With x negated and the order reversed to 0, 2, 1 this is (0, 1, 0) × (-1, 0, 0) = (0, 0, 1).
  // Doing just one of the two conversions would give -Z.
  Vector3 face = glm::cross(v[t[1]] - v[t[0]], v[t[2]] - v[t[0]]);
  EXPECT_GT(face.z, 0.f) << "the front still faces +Z";
  EXPECT_GT(m->normals()[0].z, 0.f) << "normals made from the converted triangles";
}

TEST_F(MeshAssetsTest, BrokenMeshFilesAndDescriptionsNameWhatIsWrong) {
  auto ok = Sample("Body");
  std::string error;
  // A valid file has to exist for the "#Wheel" case, so that the mesh name is what fails and not
  // the file lookup.
  ASSERT_TRUE(GltfIO::WriteMeshes(Path("meshes/good.glb"), {ok.get()}, error)) << error;
  WriteFile("meshes/garbage.glb", "this is not a binary glTF file");
  struct Case {
    // A string is a path with an optional "#name"; an object describes a primitive and its
    // settings.
    Json desc;
    // Every one of these pieces must appear somewhere in the error message.
    std::vector<std::string> expect;
  };
  const Case cases[] = {
      {"meshes/missing.glb", {"meshes/missing.glb", "not found"}},
      {"meshes/garbage.glb", {"meshes/garbage.glb", "glTF"}},
      {"meshes/good.glb#Wheel", {"meshes/good.glb#Wheel", "no mesh \"Wheel\"", "Body"}},
      {"meshes/good.obj", {"meshes/good.obj", ".glb"}},
      {"../outside.glb", {"../outside.glb", "not a safe path"}},
      {Json{{"primitive", "torus"}}, {"unknown primitive", "torus"}},
      {Json{{"primitive", "box"}, {"sise", 2}}, {"unknown key \"sise\""}},
      {Json{{"primitive", "sphere"}, {"radius", "big"}}, {"\"radius\" must be a number"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.desc.dump());
    // Cleared for each case so that a message left by an earlier one cannot satisfy the search.
    error.clear();
    EXPECT_FALSE(LoadMesh(c.desc, error));
    for (const auto& e : c.expect) EXPECT_NE(error.find(e), std::string::npos) << error;
  }
}

TEST_F(MeshAssetsTest, InlineVertexDataStillLoads) {
  std::string error;
  auto m = std::dynamic_pointer_cast<Mesh>(
      LoadMesh(Json::parse(R"({"vertices": [[0,0,0],[0,1,0],[1,0,0]], "triangles": [0,1,2]})"), error));
  ASSERT_TRUE(m) << error;
  EXPECT_EQ(m->vertexCount(), 3);
  // The data gives no normals, so they are made on loading: (0, 1, 0) × (1, 0, 0) = (0, 0, -1).
  EXPECT_LT(m->normals()[0].z, 0.f) << "(b − a) × (c − a) of this triangle points to −z";
}

TEST_F(MeshAssetsTest, MaterialsAndTexturesLoadFromFilesAndReportBadOnes) {
  WriteFile("materials/Paint.json", R"({"color": "#ff8000", "metallic": 0.5, "renderMode": "Transparent",
                                        "texture": {"generate": "checker", "size": 8, "cells": 2}})");
  // Valid JSON with a misspelt key, so the error must come from checking the keys and not from
  // parsing.
  WriteFile("materials/Typo.json", R"({"colour": [1, 0, 0]})");
  WriteFile("textures/fake.png", "not an image");
  std::string error;
  // A bare name is looked up as materials/<name>.json, so "Paint" finds the file written above.
  auto paint = std::dynamic_pointer_cast<Material>(assets->LoadAsset(std::type_index(typeid(Material)), "Paint", error));
  ASSERT_TRUE(paint) << error;
  // The green part of "#ff8000" is hex 80, which is 128 of 255, about 0.502.
  EXPECT_NEAR(paint->color.g, 128.f / 255.f, 1e-3f);
  EXPECT_TRUE(paint->transparent());
  ASSERT_TRUE(paint->mainTexture);
  EXPECT_EQ(paint->mainTexture->width(), 8);
  // Two cells across 8 pixels are 4 pixels each, so x = 0 and x = 7 fall in neighbouring cells of
  // different colour.
  EXPECT_NE(paint->mainTexture->GetPixel(0, 0), paint->mainTexture->GetPixel(7, 0));

  EXPECT_FALSE(assets->LoadAsset(std::type_index(typeid(Material)), "materials/Typo.json", error));
  EXPECT_NE(error.find("materials/Typo.json"), std::string::npos) << error;
  EXPECT_NE(error.find("colour"), std::string::npos) << error;
  // The file exists and has an image extension, so it is the decoding of its content that has to
  // fail.
  EXPECT_FALSE(assets->LoadAsset(std::type_index(typeid(Texture)), "textures/fake.png", error));
  EXPECT_NE(error.find("textures/fake.png"), std::string::npos) << error;
  EXPECT_FALSE(assets->LoadAsset(std::type_index(typeid(Material)), "Nothing", error));
  // For a bare name the message gives the full relative path that was tried, not just "Nothing".
  EXPECT_NE(error.find("materials/Nothing.json"), std::string::npos) << error;
}

}  // namespace
