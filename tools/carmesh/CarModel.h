#pragma once
// What the generator makes for one car: named meshes, each in its own frame, and the layout data the
// car templates are built from (written as NAME.layout.json; the format is in docs/ARCHITECTURE.md).

#include <map>
#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json.hpp>

#include "carmesh/MeshData.h"

namespace carmesh {

/// One candidate hinge of a detachable part, in the part's own frame. The axis is chosen so that a
/// positive angle opens the part (turning by the engine's rule: positive about +y turns +z toward +x).
struct Joint {
  glm::vec3 anchor{0.f};
  glm::vec3 axis{0, 1, 0};
  float minLimit = 0, maxLimit = 0;  ///< degrees
};

struct MeshEntry {
  MeshData mesh;                ///< vertices relative to `pivot`
  std::string kind;             ///< body, part, glass, lamp, wheel, steeringWheel, interior, collision
  std::string parent;           ///< mesh it moves with ("" = the car body)
  glm::vec3 pivot{0.f};         ///< car-space position of the mesh's origin
  // Detachable parts.
  std::vector<Joint> joints;
  float mass = 0;               ///< kg
  std::vector<glm::vec3> checkPoints;  ///< suggested damage check points, part frame
  // Lamps.
  std::string lightType;        ///< Main, Brake, TurnLeft, TurnRight, Reverse
};

struct CarModel {
  std::string name;
  std::string kind = "car";  ///< car, bike or trailer (the folder of the files and the rig that reads them)
  std::vector<MeshEntry> meshes;  ///< "Body" first
  std::map<std::string, glm::vec4> materials;  ///< material name → linear RGBA
  std::map<std::string, glm::vec3> wheelCenters;  ///< FL, FR, RL, RR
  float wheelRadius = 0, wheelWidth = 0;
  glm::vec3 firstPersonAnchor{0.f};
  glm::vec3 steeringWheelPivot{0.f};
  float steeringWheelTilt = 0;  ///< degrees about x; positive tips the rim top forward (face looks back-up)
  glm::vec3 centerOfMass{0.f};
  float mass = 0;
  Box3 bounds;                  ///< body, parts, bumpers and wheels in car space
  /// What a bike or trailer adds to its layout file (steering axis, swing-arm, hitch...), written as is.
  nlohmann::ordered_json extra = nlohmann::ordered_json::object();

  const MeshEntry* Find(const std::string& name) const {
    for (const MeshEntry& m : meshes)
      if (m.mesh.name == name) return &m;
    return nullptr;
  }
};

}  // namespace carmesh
