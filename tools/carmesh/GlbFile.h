#pragma once
// Binary glTF (.glb) files of car meshes, written and read with tinygltf.
//
// glTF is right-handed (front toward +Z, right toward −X, counter-clockwise front faces); our space has
// x to the right and triangles (a, b, c) facing (b − a) × (c − a). So the writer negates x of every
// position, normal and node translation (a rotation (x, y, z, w) becomes (x, −y, −z, w)) and stores each
// triangle as (c, b, a); the reader undoes both. A mesh's primitives share one set of attribute
// accessors (POSITION, NORMAL, COLOR_0 as float RGBA), one primitive per material, each with a glTF
// material of that name. The scene holds the assembled car: every mesh but "Collision" on a node at its
// pivot (glass under its door or lid), and four "Wheel_XX" nodes using the "Wheel" mesh.

#include <filesystem>
#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "carmesh/CarModel.h"
#include "carmesh/MeshData.h"

namespace carmesh {

struct GlbNode {
  std::string name;
  int mesh = -1;
  std::string parent;               ///< name of the parent node ("" at the root)
  glm::vec3 translation{0.f};       ///< relative to the parent, our space
  glm::vec4 rotation{0, 0, 0, 1};   ///< quaternion (x, y, z, w), our space
};

struct GlbScene {
  std::vector<MeshData> meshes;
  std::vector<GlbNode> nodes;
  const MeshData* FindMesh(const std::string& name) const;
  const GlbNode* FindNode(const std::string& name) const;
};

class GlbFile {
 public:
  /// Writes the model; throws std::runtime_error naming the file when it cannot.
  static void Write(const CarModel& model, const std::filesystem::path& file);
  /// Reads a file written by Write (or any triangle-list glb); throws std::runtime_error naming the file.
  static GlbScene Read(const std::filesystem::path& file);
};

}  // namespace carmesh
