/*
 * Gives a renderer its own material copies on demand and computes world boxes for transformed
 * local ones. The raw addresses in owned_ tell a private copy from a shared entry, so asking again
 * copies only entries set since. Copies replace the entries of sharedMaterials itself, so
 * sharedMaterial() returns the copy from then on.
 */
#include "engine/render/Renderer.h"

#include <algorithm>

#include "engine/assets/Serialize.h"

namespace engine {

void Renderer::setSharedMaterial(std::shared_ptr<Material> m) {
  if (sharedMaterials.empty()) sharedMaterials.push_back(std::move(m));
  else sharedMaterials.front() = std::move(m);
}

std::vector<std::shared_ptr<Material>> Renderer::materials() {
  for (auto& m : sharedMaterials) {
    if (!m) continue;
    if (std::find(owned_.begin(), owned_.end(), m.get()) != owned_.end()) continue;
    auto copy = std::make_shared<Material>(*m);
    copy->setAssetPath(m->assetPath() + " (instance)");
    m = std::move(copy);
    owned_.push_back(m.get());
  }
  // Forget copies that are no longer in the list (their addresses may be reused).
  owned_.erase(std::remove_if(owned_.begin(), owned_.end(),
                              [&](const Material* p) {
                                return std::none_of(sharedMaterials.begin(), sharedMaterials.end(),
                                                    [p](const std::shared_ptr<Material>& s) { return s.get() == p; });
                              }),
               owned_.end());
  return sharedMaterials;
}

// The empty check comes first because front() on an empty list is undefined. Going through
// materials() copies the whole list, not just its first entry.
Material* Renderer::material() {
  if (sharedMaterials.empty()) return nullptr;
  return materials().front().get();
}

void Renderer::Reflect(Fields<Renderer>& f) {
  f("materials", &Renderer::sharedMaterials)("castShadows", &Renderer::castShadows)("receiveShadows", &Renderer::receiveShadows);
}

Bounds TransformBounds(const Bounds& local, const Matrix4x4& m) {
  Vector3 c = Vector3(m * Vector4(local.center, 1.f));
  // Extents of a transformed box: sum of |column| × extent per axis.
  Vector3 e(0.f);
  // m[i] is column i. Extents (2, 1, 1) turned 90 degrees about y become (1, 1, 2).
  for (int i = 0; i < 3; ++i) {
    Vector3 col = Vector3(m[i]);
    e += glm::abs(col) * local.extents[i];
  }
  return {c, e};
}

}  // namespace engine
