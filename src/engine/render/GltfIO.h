#pragma once
// Reads and writes meshes as binary glTF (.glb). glTF is right-handed with the front toward +Z, the
// right toward −X and counter-clockwise front faces; ours is x right, y up, z forward with the winding
// of docs/ARCHITECTURE.md. So both directions negate x (positions and normals) and reverse each
// triangle's index order. The primitives of one glTF mesh are the sub-meshes of one Mesh, in order;
// colours go in COLOR_0 as float RGBA, UVs in TEXCOORD_0 unchanged. Node transforms are not applied:
// a mesh asset is the mesh as stored.

#include <memory>
#include <string>
#include <vector>

#include "engine/render/Mesh.h"

namespace engine {

class GltfIO {
 public:
  /// The mesh named `meshName` (the file's first mesh when empty) of the .glb at `path`. Null with
  /// `error` (naming the file) when the file is missing, not glTF, or lacks the mesh.
  static std::shared_ptr<Mesh> ReadMesh(const std::string& path, const std::string& meshName, std::string& error);
  /// Names of the meshes in the file, in order (empty with `error` on failure).
  static std::vector<std::string> MeshNames(const std::string& path, std::string& error);
  /// Writes the meshes (named by Mesh::name) into one .glb file. False with `error` on failure.
  static bool WriteMeshes(const std::string& path, const std::vector<const Mesh*>& meshes, std::string& error);
};

}  // namespace engine
