#pragma once
// Holds the mesh an object draws. `sharedMesh` may be shared by many objects (a template's body);
// mesh() gives this object its own copy on first use, so that changing it (a dent) touches no other.

#include <memory>

#include "engine/assets/FieldsFwd.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"

namespace engine {

class MeshFilter : public Component {
 public:
  std::shared_ptr<Mesh> sharedMesh;

  /// This object's own mesh (copied from sharedMesh on first use, which then points at the copy).
  Mesh* mesh();
  bool ReceivesFrameCalls() const override { return false; }

  static void Reflect(Fields<MeshFilter>& f);

 private:
  bool ownsMesh_ = false;
};

}  // namespace engine
