/*
 * Holds a scene's owned root objects and lends them out as raw pointers.
 */
#include "engine/scene/Scene.h"

#include "engine/scene/GameObject.h"

namespace engine {

Scene::Scene(std::string name, SceneKind kind, int buildIndex)
    : name_(std::move(name)), kind_(kind), buildIndex_(buildIndex) {}

// Defined here because destroying roots needs GameObject's full type.
Scene::~Scene() { roots_.clear(); }

// A non-owning snapshot; pointers dangle once their objects are destroyed.
std::vector<GameObject*> Scene::GetRootGameObjects() const {
  std::vector<GameObject*> out;
  out.reserve(roots_.size());
  for (const auto& r : roots_) out.push_back(r.get());
  return out;
}

}  // namespace engine
