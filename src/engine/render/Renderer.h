#pragma once
// Base of everything that draws with materials (MeshRenderer, TrailRenderer). Holds the material list,
// a property block, the shadow switches and the visibility flag the renderer fills in: isVisible() is
// true when some camera's view frustum held the renderer's bounds in the last rendered frame (a
// disabled renderer or one on an inactive object is never visible).
//
// Materials: `sharedMaterials` may be shared with other objects; materials() turns them into this
// renderer's own copies on first use (and again for any shared entry set later), so editing them
// touches no other object. setMaterials() gives a whole list back (GlassDO swaps one entry).

#include <memory>
#include <vector>

#include "engine/assets/FieldsFwd.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"

namespace engine {

class Renderer : public Component {
 public:
  std::vector<std::shared_ptr<Material>> sharedMaterials;
  bool castShadows = true;
  bool receiveShadows = true;

  /// The first shared material (null when the list is empty).
  std::shared_ptr<Material> sharedMaterial() const { return sharedMaterials.empty() ? nullptr : sharedMaterials.front(); }
  void setSharedMaterial(std::shared_ptr<Material> m);
  /// This renderer's own copies of its materials (copied from the shared ones on first use).
  std::vector<std::shared_ptr<Material>> materials();
  void setMaterials(std::vector<std::shared_ptr<Material>> list) { sharedMaterials = std::move(list); }
  /// The first material as this renderer's own copy (null when there is none).
  Material* material();

  void SetPropertyBlock(const MaterialPropertyBlock& block) { propertyBlock_ = block; }
  void GetPropertyBlock(MaterialPropertyBlock& out) const { out = propertyBlock_; }
  const MaterialPropertyBlock& propertyBlock() const { return propertyBlock_; }

  bool isVisible() const { return visible_ && isActiveAndEnabled(); }
  /// World-space bounding box (used for culling and by gameplay to size vehicles).
  virtual Bounds bounds() const = 0;

  bool ReceivesFrameCalls() const override { return false; }
  void OnDisable() override { visible_ = false; }

  static void Reflect(Fields<Renderer>& f);

  // Set by the render system's culling pass.
  void SetVisibleFromCulling(bool v) { visible_ = v; }

 private:
  std::vector<const Material*> owned_;
  MaterialPropertyBlock propertyBlock_;
  bool visible_ = false;
};

/// The 8 corners of a local box transformed by `m`, enclosed in a world box.
Bounds TransformBounds(const Bounds& local, const Matrix4x4& m);

}  // namespace engine
