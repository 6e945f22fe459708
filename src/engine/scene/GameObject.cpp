/*
 * Keeps the object tree and derives from it which objects are live, meaning active up to the root
 * and in a running scene. Changes that can affect this, such as SetActive, Create and Reparent,
 * end in RefreshLive, which walks down from the changed object and wakes or silences components
 * through the Runtime. Callbacks run in the middle of these walks and may destroy, move or
 * deactivate objects, so the walks hold Refs and check state again after each call. Ownership runs
 * from scene to roots to children through unique_ptr.
 */
#include "engine/scene/GameObject.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"

namespace engine {

GameObject::GameObject(Scene* scene, std::string name) : scene_(scene) {
  name_ = std::move(name);
  auto t = std::make_unique<Transform>();
  transform_ = t.get();
  t->gameObject_ = this;
  // The Transform counts as awoken and started from the beginning, so BecomeLive does not call
  // Awake on it and RunPendingStarts does not call Start.
  t->awoken_ = true;
  t->started_ = true;
  components_.push_back(std::move(t));
}

GameObject::~GameObject() {
  // Children go while this object's components still exist. The components then go from the back,
  // so the Transform, added first, is the last to be freed.
  children_.clear();
  while (!components_.empty()) components_.pop_back();
}

std::unique_ptr<GameObject> GameObject::MakeDetached(Scene* scene, std::string name) {
  return std::unique_ptr<GameObject>(new GameObject(scene, std::move(name)));
}

GameObject* GameObject::Create(std::string name) { return Create(Runtime::Current().activeScene(), std::move(name)); }

GameObject* GameObject::Create(Scene& scene, std::string name) {
  auto go = MakeDetached(&scene, std::move(name));
  GameObject* raw = go.get();
  scene.roots_.push_back(std::move(go));
  raw->RefreshLive();
  return raw;
}

void GameObject::setTag(std::string tag) { tag_ = std::move(tag); }

void GameObject::setLayer(int layer) {
  if (layer < 0 || layer > 31) {
    Log::Error("[{}] layer {} is outside 0..31; kept {}", name_, layer, layer_);
    return;
  }
  // Only a real change bumps the version, since each bump makes the systems that compare it
  // rebuild their cached structure.
  if (layer_ != layer) ++structureVersion_;
  layer_ = layer;
}

bool GameObject::activeInHierarchy() const {
  for (const GameObject* g = this; g; g = g->parent_)
    if (!g->activeSelf_) return false;
  return true;
}

void GameObject::SetActive(bool value) {
  if (activeSelf_ == value) return;
  activeSelf_ = value;
  RefreshLive();
}

// A root has no parent to ask, so it passes true and the active flag and the scene's running state
// decide.
void GameObject::RefreshLive() { RefreshLiveFrom(parent_ ? parent_->live_ : true); }

void GameObject::RefreshLiveFrom(bool parentLive) {
  bool shouldLive = parentLive && activeSelf_ && !destroying_ && scene_ && scene_->running_;
  if (shouldLive == live_) return;  // children see the same parent state as before
  if (shouldLive) BecomeLive();
  else BecomeDormant();
  // The callbacks just run may have changed children_, so the walk uses a snapshot of Refs and
  // skips children that are gone or have moved to another parent. It passes on the current live_,
  // not shouldLive, because a callback may have switched this object off again.
  std::vector<Ref<GameObject>> kids;
  kids.reserve(children_.size());
  for (const auto& c : children_) kids.emplace_back(c.get());
  for (auto& k : kids)
    if (GameObject* child = k.get(); child && child->parent_ == this) child->RefreshLiveFrom(live_);
}

void GameObject::BecomeLive() {
  live_ = true;
  Runtime& rt = Runtime::Current();
  std::vector<Ref<Component>> comps;
  comps.reserve(components_.size());
  for (const auto& c : components_) comps.emplace_back(c.get());
  for (auto& ref : comps) {
    if (!live_) break;  // a callback deactivated us
    Component* c = ref.get();
    if (!c || c->gameObject_ != this || c->destroying_) continue;
    if (!c->awoken_) {
      c->awoken_ = true;
      c->Awake();
      // Awake may have destroyed the component or deactivated the object, so the Ref is resolved
      // again before the pointer is used.
      c = ref.get();
      if (!c || !live_ || c->destroying_) continue;
    }
    // If Awake switched the component off and on again, setEnabled has already run OnEnable;
    // enabledCalled_ prevents a second call.
    if (c->enabled_ && !c->enabledCalled_) rt.OnBecameActiveAndEnabled(c);
  }
}

void GameObject::BecomeDormant() {
  live_ = false;
  Runtime& rt = Runtime::Current();
  std::vector<Ref<Component>> comps;
  comps.reserve(components_.size());
  for (const auto& c : components_) comps.emplace_back(c.get());
  for (auto& ref : comps)
    if (Component* c = ref.get(); c && c->enabledCalled_) rt.OnNoLongerActiveAndEnabled(c);
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
  Component* raw = component.get();
  AttachComponent(std::move(component), true);
  return raw;
}

void GameObject::AttachComponent(std::unique_ptr<Component> c, bool runLifecycle) {
  assert(c && !c->gameObject_);
  Component* raw = c.get();
  raw->gameObject_ = this;
  components_.push_back(std::move(c));
  // On a dormant object awoken_ stays false, and BecomeLive calls Awake when the object first
  // becomes live.
  if (!runLifecycle || !live_) return;
  Ref<Component> ref(raw);
  raw->awoken_ = true;
  raw->Awake();
  if (ref && live_ && raw->enabled_ && !raw->enabledCalled_ && !raw->destroying_)
    Runtime::Current().OnBecameActiveAndEnabled(raw);
}

// Hands ownership to the caller: dropping the result frees the whole subtree. scene_ is left as it
// was, so Reparent updates it separately.
std::unique_ptr<GameObject> GameObject::DetachFromOwner() {
  auto& list = parent_ ? parent_->children_ : scene_->roots_;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->get() == this) {
      std::unique_ptr<GameObject> self = std::move(*it);
      list.erase(it);
      parent_ = nullptr;
      return self;
    }
  }
  assert(false && "object not found in its owner");
  return nullptr;
}

void GameObject::SetSceneRecursive(Scene* scene) {
  scene_ = scene;
  for (auto& c : children_) c->SetSceneRecursive(scene);
}

void GameObject::Reparent(GameObject* newParent, Scene* scene, int siblingIndex) {
  std::unique_ptr<GameObject> self = DetachFromOwner();
  if (scene_ != scene) SetSceneRecursive(scene);
  auto& list = newParent ? newParent->children_ : scene->roots_;
  parent_ = newParent;
  // The index applies to the list after this object was taken out. With siblings A, B, C, moving A
  // to index 1 first leaves B, C and then gives B, A, C. A negative index or one at or past the
  // end appends.
  if (siblingIndex < 0 || siblingIndex >= static_cast<int>(list.size())) list.push_back(std::move(self));
  else list.insert(list.begin() + siblingIndex, std::move(self));
  transform_->MarkDirty();
  ++structureVersion_;
  // Moving between two live parents changes nothing here and runs no callbacks; only a change of
  // the live state does.
  RefreshLive();
}

std::string GameObject::Path() const {
  std::string path = name_;
  for (const GameObject* p = parent_; p; p = p->parent_) path = p->name_ + "/" + path;
  return path;
}

void GameObject::Visit(const std::function<bool(GameObject&)>& fn) {
  if (!fn(*this)) return;
  // The size is read again on each turn, so children that fn appends to this object are visited
  // too.
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->Visit(fn);
}

namespace {
GameObject* FindInTree(GameObject& g, std::string_view name) {
  // A child of a dormant object cannot be live, so the whole subtree is skipped.
  if (!g.isLive()) return nullptr;
  if (g.name() == name) return &g;
  for (const auto& c : g.children())
    if (GameObject* f = FindInTree(*c, name)) return f;
  return nullptr;
}
}  // namespace

GameObject* GameObject::Find(std::string_view nameOrPath) {
  Runtime& rt = Runtime::Current();
  if (nameOrPath.find('/') != std::string_view::npos) {
    bool rooted = nameOrPath.front() == '/';
    if (rooted) nameOrPath.remove_prefix(1);
    size_t slash = nameOrPath.find('/');
    // For "/World/Door/Handle" the leading slash is dropped, first is "World" and rest is
    // "Door/Handle". Several roots may share the first name, so the search goes on until one of
    // them has the rest of the path.
    std::string_view first = nameOrPath.substr(0, slash), rest = nameOrPath.substr(slash + 1);
    for (Scene* s : rt.loadedScenes())
      for (const auto& r : s->roots())
        if (r->isLive() && r->name() == first)
          if (Transform* t = r->transform().Find(rest); t && t->gameObject().isLive()) return &t->gameObject();
    return nullptr;
  }
  for (Scene* s : rt.loadedScenes())
    for (const auto& r : s->roots())
      if (GameObject* f = FindInTree(*r, nameOrPath)) return f;
  return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
  for (Scene* s : Runtime::Current().loadedScenes())
    for (const auto& r : s->roots()) {
      GameObject* found = nullptr;
      r->Visit([&](GameObject& g) {
        // Returning false only skips a subtree and does not end the walk, so after a hit the
        // remaining calls return at once.
        if (found || !g.isLive()) return false;
        if (g.tag_ == tag) found = &g;
        return !found;
      });
      if (found) return found;
    }
  return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
  std::vector<GameObject*> out;
  for (Scene* s : Runtime::Current().loadedScenes())
    for (const auto& r : s->roots())
      r->Visit([&](GameObject& g) {
        if (!g.isLive()) return false;
        if (g.tag_ == tag) out.push_back(&g);
        return true;
      });
  return out;
}

void GameObject::DontDestroyOnLoad() {
  // The whole tree moves, because a child cannot stay under a parent that belongs to another
  // scene.
  GameObject* rootObj = &transform().root()->gameObject();
  Scene& kept = Runtime::Current().keptAliveScene();
  if (rootObj->scene_ == &kept) return;
  rootObj->Reparent(nullptr, &kept);
}

}  // namespace engine
