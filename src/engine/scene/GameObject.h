#pragma once
// A node of the scene graph: a name, a tag, a physics layer, an active flag, a Transform, components
// (owned) and child objects (owned, in sibling order). Everything else refers to it through Ref.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace engine {

class Scene;

class GameObject final : public Object {
 public:
  /// A new object at the root of the active scene (active, at the origin).
  static GameObject* Create(std::string name = "GameObject");
  /// A new object at the root of the given scene.
  static GameObject* Create(Scene& scene, std::string name = "GameObject");
  ~GameObject() override;

  Transform& transform() const { return *transform_; }
  Scene* scene() const { return scene_; }

  const std::string& tag() const { return tag_; }
  void setTag(std::string tag);
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void setLayer(int layer);

  bool activeSelf() const { return activeSelf_; }
  /// This object and all its parents are active.
  bool activeInHierarchy() const;
  void SetActive(bool value);
  /// Active in hierarchy and in a running scene: the object receives lifecycle calls.
  bool isLive() const { return live_; }

  // Components. Lookups use dynamic_cast, so T may be a base class or an interface.
  template <class T, class... Args>
  T* AddComponent(Args&&... args);
  Component* AddComponent(std::unique_ptr<Component> component);
  template <class T>
  T* GetComponent() const;
  template <class T>
  std::vector<T*> GetComponents() const;
  /// Self first, then children depth first in sibling order.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  /// Self first, then each parent up to the root.
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInParent(bool includeInactive = false) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Hierarchy (see also Transform).
  GameObject* parent() const { return parent_; }
  const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
  /// Path of names from the root, separated by '/'.
  std::string Path() const;

  /// Visits this object and its subtree depth first, pre-order. Return false to skip a subtree.
  void Visit(const std::function<bool(GameObject&)>& fn);

  // Scene searches, in scene order (loaded scenes in load order, then the kept-alive scene).
  static GameObject* Find(std::string_view nameOrPath);
  static GameObject* FindWithTag(std::string_view tag);
  static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

  /// Marks this object to survive scene loads (it moves to the kept-alive scene).
  void DontDestroyOnLoad();

  // Engine bookkeeping.
  bool destroying() const { return destroying_; }
  /// Bumped whenever any object changes parent or layer; systems that cache per-object structure
  /// (physics compounds, collision filters) compare it instead of walking the scene every step.
  static uint64_t structureVersion() { return structureVersion_; }

 private:
  friend class Transform;
  friend class Scene;
  friend class Runtime;
  friend class Object;
  friend class Component;
  friend class TreeBuilder;

  GameObject(Scene* scene, std::string name);
  static std::unique_ptr<GameObject> MakeDetached(Scene* scene, std::string name);

  void AttachComponent(std::unique_ptr<Component> c, bool runLifecycle);
  /// Moves this object under `newParent` (or to the root of `scene` when null).
  void Reparent(GameObject* newParent, Scene* scene, int siblingIndex = -1);
  std::unique_ptr<GameObject> DetachFromOwner();
  void SetSceneRecursive(Scene* scene);
  /// Brings live_ in line with hierarchy and scene, running the lifecycle calls that follow.
  void RefreshLive();
  void RefreshLiveFrom(bool parentLive);
  void BecomeLive();
  void BecomeDormant();
  void DestroyComponentNow(Component* c);

  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  GameObject* parent_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> children_;
  Scene* scene_ = nullptr;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool live_ = false;
  bool destroying_ = false;
  static inline uint64_t structureVersion_ = 0;
};

// ---- templates ----------------------------------------------------------------------------------

namespace detail {
template <class T>
T* CastComponent(Component* c) {
  if constexpr (std::is_same_v<T, Component>) return c;
  else return dynamic_cast<T*>(c);
}
}  // namespace detail

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a component type");
  static_assert(!std::is_same_v<T, Transform>, "every object already has a Transform");
  auto c = std::make_unique<T>(std::forward<Args>(args)...);
  T* raw = c.get();
  AttachComponent(std::move(c), true);
  return raw;
}

template <class T>
T* GameObject::GetComponent() const {
  for (const auto& c : components_)
    if (!c->destroying_)
      if (T* t = detail::CastComponent<T>(c.get())) return t;
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
  std::vector<T*> out;
  for (const auto& c : components_)
    if (!c->destroying_)
      if (T* t = detail::CastComponent<T>(c.get())) out.push_back(t);
  return out;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (const auto& child : children_) {
    if (!includeInactive && !child->activeSelf_) continue;
    if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy()) return out;
  std::function<void(const GameObject&)> walk = [&](const GameObject& g) {
    for (const auto& c : g.components_)
      if (!c->destroying_)
        if (T* t = detail::CastComponent<T>(c.get())) out.push_back(t);
    for (const auto& child : g.children_)
      if (includeInactive || child->activeSelf_) walk(*child);
  };
  walk(*this);
  return out;
}

template <class T>
T* GameObject::GetComponentInParent(bool includeInactive) const {
  for (const GameObject* g = this; g; g = g->parent_) {
    if (!includeInactive && !g->activeInHierarchy()) continue;
    if (T* t = g->GetComponent<T>()) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInParent(bool includeInactive) const {
  std::vector<T*> out;
  for (const GameObject* g = this; g; g = g->parent_) {
    if (!includeInactive && !g->activeInHierarchy()) continue;
    for (T* t : g->GetComponents<T>()) out.push_back(t);
  }
  return out;
}

template <class T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
  return gameObject_->GetComponentInParent<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponents() const {
  return gameObject_->GetComponents<T>();
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
  return gameObject_->GetComponentsInChildren<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInParent(bool includeInactive) const {
  return gameObject_->GetComponentsInParent<T>(includeInactive);
}

}  // namespace engine
