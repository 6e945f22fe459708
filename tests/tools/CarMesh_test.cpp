// Generated car meshes: vertex budgets, named parts, facing, collision hull, pivots, anchors.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include <glm/glm.hpp>

#include "carmesh/CarDescription.h"
#include "carmesh/CarGenerator.h"
#include "carmesh/LayoutFile.h"

namespace {

using carmesh::CarModel;
using carmesh::MeshData;
using carmesh::MeshEntry;

std::string CarFile(const std::string& name) { return std::string(CARMESH_CARS_DIR) + "/" + name + ".json"; }

// Generalised winding number of a closed mesh around p (1 inside, 0 outside), for outward-facing triangles.
double Winding(const MeshData& m, const glm::dvec3& p) {
  double sum = 0;
  for (const auto& prim : m.primitives)
    for (size_t t = 0; t + 2 < prim.indices.size(); t += 3) {
      glm::dvec3 a = glm::dvec3(m.positions[prim.indices[t]]) - p, b = glm::dvec3(m.positions[prim.indices[t + 1]]) - p,
                 c = glm::dvec3(m.positions[prim.indices[t + 2]]) - p;
      // The signed solid angle of the triangle seen from p follows from tan(angle / 2) = det /
      // div. atan2 is needed rather than a plain division because div turns negative once a
      // triangle covers more than half of the view.
      double la = glm::length(a), lb = glm::length(b), lc = glm::length(c);
      double det = glm::dot(a, glm::cross(b, c));
      double div = la * lb * lc + glm::dot(a, b) * lc + glm::dot(a, c) * lb + glm::dot(b, c) * la;
      sum += 2 * std::atan2(det, div);
    }
  // Seen from inside, the angles add up to the full sphere, 4π, giving 1; from outside, near and
  // far faces cancel to 0. Inward-facing triangles would give -1, and a hole leaves a fraction.
  return sum / (4 * M_PI);
}

// Mean of dot(normal, v − centre) over the vertices, and the same with face normals from the winding.
void Facing(const MeshData& m, const glm::vec3& centre, double& byNormals, double& byWinding) {
  // The offsets are not normalised, so this mean is in metres and far vertices weigh more. A mesh
  // without vertices gives NaN, which fails the callers' greater-than checks.
  byNormals = 0;
  for (size_t i = 0; i < m.positions.size(); ++i) byNormals += glm::dot(m.normals[i], m.positions[i] - centre);
  byNormals /= static_cast<double>(m.positions.size());
  byWinding = 0;
  size_t n = 0;
  for (const auto& prim : m.primitives)
    for (size_t t = 0; t + 2 < prim.indices.size(); t += 3, ++n) {
      glm::vec3 a = m.positions[prim.indices[t]], b = m.positions[prim.indices[t + 1]], c = m.positions[prim.indices[t + 2]];
      // Uses the triangle's vertex order alone, independent of the stored normals, so either one
      // can be caught pointing the wrong way. A triangle without area normalises to NaN and spoils
      // the whole mean, so it fails the check too.
      byWinding += glm::dot(glm::normalize(glm::cross(b - a, c - a)), (a + b + c) / 3.f - centre);
    }
  byWinding /= static_cast<double>(n);
}

// The offset carries a part's vertices from its own frame into the car's; pass zero for the body.
// An empty mesh returns 1e30, which fails any nearness check.
float DistanceToVertices(const MeshData& m, const glm::vec3& offset, const glm::vec3& p) {
  float best = 1e30f;
  for (const glm::vec3& v : m.positions) best = std::min(best, glm::length(v + offset - p));
  return best;
}

class CarMeshTest : public ::testing::TestWithParam<const char*> {};

// Runs once for each car name. The blocks build on each other: the name check stops the test when
// a mesh is missing, so later blocks use the results of Find without testing for null.
TEST_P(CarMeshTest, MeshesPartsAndLayout) {
  const carmesh::CarDescription desc = carmesh::CarDescription::Load(CarFile(GetParam()));
  const CarModel car = carmesh::CarGenerator::Generate(desc);
  const MeshEntry* body = car.Find("Body");
  ASSERT_NE(body, nullptr);

  {
    SCOPED_TRACE("vertex budget of the dentable shell");
    EXPECT_GE(body->mesh.vertexCount(), 8000u);
    EXPECT_LE(body->mesh.vertexCount(), 20000u);
    // A fine, fairly even grid: no edge of the shell's painted surface is longer than 12 cm.
    const auto* paint = body->mesh.FindPrimitive("paint");
    ASSERT_NE(paint, nullptr);
    // Edges are counted per triangle, so one shared by two triangles counts twice, in both totals
    // alike.
    size_t longEdges = 0, edges = 0;
    for (size_t t = 0; t + 2 < paint->indices.size(); t += 3)
      for (int e = 0; e < 3; ++e, ++edges)
        if (glm::length(body->mesh.positions[paint->indices[t + e]] - body->mesh.positions[paint->indices[t + (e + 1) % 3]]) > 0.12f)
          ++longEdges;
    // Leaves room for a few long edges: fewer than one in 200. With 30000 edges counted, at most
    // 149 may exceed 12 cm.
    EXPECT_LT(longEdges, edges / 200) << longEdges << " long edges of " << edges;
  }

  {
    SCOPED_TRACE("every named part exists, and only the coupé lacks rear doors");
    std::vector<std::string> names = {"Body", "Hood", "Trunk", "Door_FL", "Door_FR", "Bumper_F", "Bumper_R",
                                      "Glass_Windscreen", "Glass_Rear", "Glass_Door_FL", "Glass_Door_FR",
                                      "Lamp_Head_L", "Lamp_Head_R", "Lamp_Brake_L", "Lamp_Brake_R", "Lamp_Reverse_L",
                                      "Lamp_Reverse_R", "Lamp_Indicator_FL", "Lamp_Indicator_FR", "Lamp_Indicator_RL",
                                      "Lamp_Indicator_RR", "Wheel", "SteeringWheel", "Interior", "Collision"};
    if (desc.doors == 4) names.insert(names.end(), {"Door_RL", "Door_RR", "Glass_Door_RL", "Glass_Door_RR"});
    for (const std::string& n : names) {
      const MeshEntry* e = car.Find(n);
      ASSERT_NE(e, nullptr) << n;
      EXPECT_GT(e->mesh.triangleCount(), 0u) << n;
      // One colour for each vertex, since the arrays are indexed together.
      EXPECT_EQ(e->mesh.colors.size(), e->mesh.vertexCount()) << n;
    }
    if (desc.doors == 2) {
      EXPECT_EQ(car.Find("Door_RL"), nullptr);
    }
    // Paint and black trim are separate primitives of the body.
    EXPECT_NE(body->mesh.FindPrimitive("paint"), nullptr);
    EXPECT_NE(body->mesh.FindPrimitive("trim"), nullptr);
  }

  {
    SCOPED_TRACE("the shell has the described size");
    carmesh::Box3 b;
    for (const auto& p : body->mesh.positions) b.Add(p);
    EXPECT_NEAR(b.size().z, desc.length, 0.01);
    EXPECT_NEAR(b.size().x, desc.width, 0.01);
    // Compares the top rather than the extent, because y is measured from the ground and the
    // shell's underside need not reach down to 0.
    EXPECT_NEAR(b.max.y, desc.height, 0.01);
    EXPECT_NEAR(b.center().x, 0, 1e-3);
    EXPECT_NEAR(b.center().z, 0, 1e-3);
  }

  {
    SCOPED_TRACE("normals and winding face outwards");
    double byNormals, byWinding;
    Facing(body->mesh, body->mesh.Bounds().center(), byNormals, byWinding);
    EXPECT_GT(byNormals, 0.2);
    EXPECT_GT(byWinding, 0.2);
    for (const MeshEntry& e : car.meshes) {
      // Kinds outside this list are not required to face away from their own centre. The body was
      // held to the stricter limit above.
      if (e.kind != "part" && e.kind != "glass" && e.kind != "lamp" && e.kind != "wheel" && e.kind != "collision") continue;
      Facing(e.mesh, e.mesh.Bounds().center(), byNormals, byWinding);
      EXPECT_GT(byNormals, 0) << e.mesh.name;
      EXPECT_GT(byWinding, 0) << e.mesh.name;
    }
  }

  const MeshEntry* collision = car.Find("Collision");
  {
    SCOPED_TRACE("the collision hull is small and encloses the shell");
    // Both limits matter: the upper keeps the hull cheap, the lower rejects one too crude to
    // follow the car.
    EXPECT_LT(collision->mesh.vertexCount(), 600u);
    EXPECT_GT(collision->mesh.vertexCount(), 100u);
    size_t inside = 0, tested = 0;
    std::string outside;
    // Every seventh vertex is enough, as each test walks all the hull's triangles. A shell of
    // 10000 vertices gives 1429 samples.
    for (size_t i = 0; i < body->mesh.positions.size(); i += 7, ++tested) {
      const glm::vec3& p = body->mesh.positions[i];
      // Halfway between the 0 of outside and the 1 of inside, so rounding near the hull's surface
      // does not matter much.
      if (Winding(collision->mesh, p) > 0.5)
        ++inside;
      else if (outside.size() < 400)
        outside += " (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
    }
    // Allows 3% of the samples to poke out: of 1429, at least 1387 must be inside.
    EXPECT_GE(static_cast<double>(inside), 0.97 * static_cast<double>(tested))
        << inside << " of " << tested << "; outside e.g." << outside;
    // A point in the middle of the cabin must give exactly one turn, which also proves that the
    // hull is closed and faces outwards; 1 m above the roof it must give none.
    EXPECT_NEAR(Winding(collision->mesh, {0, desc.height * 0.6, 0}), 1.0, 1e-3);
    EXPECT_NEAR(Winding(collision->mesh, {0, desc.height + 1, 0}), 0.0, 1e-3);
  }

  {
    SCOPED_TRACE("pivots sit on the outline, on their hinge edge");
    for (const MeshEntry& e : car.meshes) {
      if (e.kind != "part") continue;
      // Part vertices are stored relative to the pivot. With the pivot as both offset and target,
      // this asks for a vertex within 1 cm of the part's own origin.
      EXPECT_LT(DistanceToVertices(e.mesh, e.pivot, e.pivot), 0.01f) << e.mesh.name << " pivot is off the part";
      EXPECT_LT(DistanceToVertices(body->mesh, glm::vec3(0.f), e.pivot), 0.05f) << e.mesh.name << " pivot is off the body";
      ASSERT_FALSE(e.joints.empty()) << e.mesh.name;
      for (const auto& j : e.joints) {
        EXPECT_NEAR(glm::length(j.axis), 1.f, 1e-5f) << e.mesh.name;
        // Strict, so that each joint has some travel.
        EXPECT_LT(j.minLimit, j.maxLimit) << e.mesh.name;
      }
      EXPECT_GT(e.mass / car.mass, 0.f);
      // No single part may reach 5% of the car's mass; for a car of 1000 kg that is 50 kg.
      EXPECT_LT(e.mass / car.mass, 0.05f) << e.mesh.name;
      // These bounds are measured from the pivot, so a side lying at 0 is the hinge edge. Forward
      // is +z: a door with max.z at 0 stretches backwards from its hinge, and a hood with min.z at
      // 0 stretches forwards.
      carmesh::Box3 local = e.mesh.Bounds();
      if (e.mesh.name.rfind("Door_", 0) == 0) {
        EXPECT_NEAR(local.max.z, 0, 0.02) << "doors hinge at their front edge";
      }
      if (e.mesh.name == "Hood") {
        EXPECT_NEAR(local.min.z, 0, 0.02) << "the hood hinges at its rear edge";
      }
      if (e.mesh.name == "Trunk") {
        if (desc.boot.shape == carmesh::BootShape::Bed)
          EXPECT_NEAR(local.min.y, 0, 0.03) << "the tailgate hinges at its bottom edge";
        else
          EXPECT_NEAR(local.max.z, 0, 0.03) << "the boot lid hinges at its front edge";
      }
    }
    // Door glass moves with its door, in the door's frame.
    const MeshEntry* glass = car.Find("Glass_Door_FL");
    EXPECT_EQ(glass->parent, "Door_FL");
    // Sharing the pivot makes the pane turn about the same point as its door, without an offset
    // between the two.
    EXPECT_EQ(glass->pivot, car.Find("Door_FL")->pivot);
  }

  {
    SCOPED_TRACE("wheel, anchors and layout");
    const MeshEntry* wheel = car.Find("Wheel");
    carmesh::Box3 w = wheel->mesh.Bounds();
    // Centred on its own origin, so that it spins without wobbling and can be placed by the wheel
    // centres alone.
    EXPECT_NEAR(glm::length(w.center()), 0, 0.01);
    EXPECT_NEAR(w.size().y, 2 * desc.wheels.radius, 0.01);
    EXPECT_NEAR(w.size().z, 2 * desc.wheels.radius, 0.01);
    EXPECT_NEAR(w.size().x, desc.wheels.width, 0.02);
    // Left is -x, so with a track of 1.5 m the front left wheel sits at x = -0.75.
    EXPECT_NEAR(car.wheelCenters.at("FL").x, -desc.wheels.track / 2, 1e-5);
    // Rear minus front is negative because the front axle lies towards +z.
    EXPECT_NEAR(car.wheelCenters.at("RR").z - car.wheelCenters.at("FR").z, -desc.wheelbase, 1e-4);
    // The driver's eye and the steering wheel are inside the cabin, the wheel in front of the eye.
    EXPECT_NEAR(Winding(collision->mesh, car.firstPersonAnchor), 1.0, 1e-3);
    EXPECT_NEAR(Winding(collision->mesh, car.steeringWheelPivot), 1.0, 1e-3);
    // Positive only if the steering wheel is ahead of the eye; the limits keep it 25 to 70 cm
    // away.
    float reach = car.steeringWheelPivot.z - car.firstPersonAnchor.z;
    EXPECT_GT(reach, 0.25f);
    EXPECT_LT(reach, 0.7f);
    EXPECT_GT(car.firstPersonAnchor.y, desc.groundClearance + 0.5f);

    nlohmann::ordered_json j = carmesh::LayoutFile::ToJson(car, "meshes/cars/x.glb");
    std::set<std::string> listed;
    for (const auto& m : j["meshes"]) listed.insert(m["name"].get<std::string>());
    for (const MeshEntry& e : car.meshes) EXPECT_TRUE(listed.count(e.mesh.name)) << e.mesh.name;
    // Two each of head, brake and reverse lamps, plus four indicators.
    EXPECT_EQ(j["lamps"].size(), 10u);
    // Hood, trunk, two bumpers and two front doors make six; rear doors add two.
    EXPECT_EQ(j["parts"].size(), desc.doors == 4 ? 8u : 6u);
    for (const auto& m : j["meshes"]) EXPECT_FALSE(m["primitives"].empty()) << m["name"];
  }
}

// Each value names a description file and also becomes the test's suffix, where GoogleTest accepts
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cars, CarMeshTest, ::testing::Values("hatchback", "coupe", "pickup", "muscle"),
                         [](const auto& info) { return std::string(info.param); });

// The four cars must read as four different cars: compare their proportions.
TEST(CarMeshDescriptions, SilhouettesDiffer) {
  auto load = [](const char* n) { return carmesh::CarDescription::Load(CarFile(n)); };
  auto hatch = load("hatchback"), coupe = load("coupe"), pickup = load("pickup"), muscle = load("muscle");
  EXPECT_EQ(hatch.boot.shape, carmesh::BootShape::Hatch);
  EXPECT_EQ(coupe.boot.shape, carmesh::BootShape::Fastback);
  EXPECT_EQ(pickup.boot.shape, carmesh::BootShape::Bed);
  EXPECT_EQ(muscle.boot.shape, carmesh::BootShape::Notch);
  EXPECT_EQ(coupe.doors, 2);
  EXPECT_LT(coupe.height, hatch.height);
  EXPECT_GT(pickup.height, hatch.height + 0.3f);
  EXPECT_GT(muscle.length, hatch.length + 0.8f);
  // Compares the bonnet's share of the length, not metres, so a longer car does not pass by size
  // alone. If the hatchback's share were 0.20, this one would need more than 0.30.
  EXPECT_GT(muscle.bonnet.length / muscle.length, hatch.bonnet.length / hatch.length + 0.1f);
  EXPECT_GT(coupe.bonnet.length / coupe.length, hatch.bonnet.length / hatch.length + 0.1f);
}

}  // namespace
