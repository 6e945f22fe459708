#pragma once
// Instantiate: copies an object tree (a template or a live object) with all its components. Serialised
// fields are copied through the registry; references that point inside the copied tree are remapped to
// the copy, references outside keep their target. Run-time state is not copied. An active original
// gives an active copy whose Awake and OnEnable have run when Instantiate returns.

#include <memory>

#include "engine/math/Math.h"
#include "engine/scene/GameObject.h"

namespace engine {

class CloneContext;
class Scene;

/// Low-level tree building for loaders and Instantiate (objects are not running until attached).
class TreeBuilder {
 public:
  static std::unique_ptr<GameObject> NewDetached(Scene* scene, std::string name);
  /// Adds a component without lifecycle calls.
  static void AddSilently(GameObject& go, std::unique_ptr<Component> c);
  static void AddChild(GameObject& parent, std::unique_ptr<GameObject> child);
  /// Puts a detached tree under `parent` (or at the root of `scene`) and runs the lifecycle calls.
  static GameObject* Attach(std::unique_ptr<GameObject> tree, GameObject* parent, Scene& scene);
  /// Copies a tree without running anything; fills `ctx` with original→copy for every object and component.
  static std::unique_ptr<GameObject> CloneTree(const GameObject& original, Scene* scene, CloneContext& ctx);
  static void SetActiveSilently(GameObject& go, bool active) { go.activeSelf_ = active; }
};

/// A copy at the root of the active scene with the original's local pose.
GameObject* Instantiate(const GameObject& original);
/// A copy under `parent`; with worldPositionStays the original's world pose is kept, otherwise its
/// local pose is used relative to the parent.
GameObject* Instantiate(const GameObject& original, Transform* parent, bool worldPositionStays = false);
/// A copy placed at a world pose (under `parent` when given).
GameObject* Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);

/// The copy's component that corresponds to `original` (same type, same place).
template <class T>
T* Instantiate(const T& original, Transform* parent = nullptr) {
  static_assert(std::is_base_of_v<Component, T>);
  const GameObject& src = original.gameObject();
  const auto& comps = src.components();
  size_t index = 0;
  for (; index < comps.size(); ++index)
    if (comps[index].get() == &original) break;
  GameObject* copy = parent ? Instantiate(src, parent, false) : Instantiate(src);
  if (!copy || index >= copy->components().size()) return nullptr;
  return dynamic_cast<T*>(copy->components()[index].get());
}
template <class T>
T* Instantiate(const T& original, const Vector3& position, const Quaternion& rotation, Transform* parent = nullptr) {
  static_assert(std::is_base_of_v<Component, T>);
  const GameObject& src = original.gameObject();
  const auto& comps = src.components();
  size_t index = 0;
  for (; index < comps.size(); ++index)
    if (comps[index].get() == &original) break;
  GameObject* copy = Instantiate(src, position, rotation, parent);
  if (!copy || index >= copy->components().size()) return nullptr;
  return dynamic_cast<T*>(copy->components()[index].get());
}

}  // namespace engine
