#pragma once
// Scene searches by type, in scene order: loaded scenes in load order, then the kept-alive scene;
// within a scene, roots in order, each subtree depth first. Without includeInactive only objects that
// are live (active in a running scene) count.

#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"

namespace engine {

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
  std::vector<T*> out;
  for (Scene* s : Runtime::Current().loadedScenes())
    for (const auto& r : s->roots())
      r->Visit([&](GameObject& g) {
        if (!includeInactive && !g.isLive()) return false;
        if (g.destroying()) return false;
        for (T* t : g.GetComponents<T>()) out.push_back(t);
        return true;
      });
  return out;
}

template <class T>
T* FindObjectOfType(bool includeInactive = false) {
  for (Scene* s : Runtime::Current().loadedScenes())
    for (const auto& r : s->roots()) {
      T* found = nullptr;
      r->Visit([&](GameObject& g) {
        if (found || g.destroying() || (!includeInactive && !g.isLive())) return false;
        found = g.GetComponent<T>();
        return !found;
      });
      if (found) return found;
    }
  return nullptr;
}

}  // namespace engine
