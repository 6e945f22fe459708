/*
 * Copies object trees and puts them into scenes, and supplies the low-level steps the file loader
 * uses to build trees. Trees are assembled detached, with AddSilently and AddChild, and go live
 * only when Attach links the root and refreshes it. Each Instantiate overload clones into the
 * active scene and then attaches; they differ in how the copy is placed.
 */
#include "engine/assets/Instantiate.h"

#include "engine/assets/Registry.h"
#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"

namespace engine {

std::unique_ptr<GameObject> TreeBuilder::NewDetached(Scene* scene, std::string name) {
  return GameObject::MakeDetached(scene, std::move(name));
}

void TreeBuilder::AddSilently(GameObject& go, std::unique_ptr<Component> c) { go.AttachComponent(std::move(c), false); }

// Unlike Attach, this does not refresh the live state, so children can be added while the tree is
// still being built.
void TreeBuilder::AddChild(GameObject& parent, std::unique_ptr<GameObject> child) {
  child->parent_ = &parent;
  if (child->scene_ != parent.scene_) child->SetSceneRecursive(parent.scene_);
  child->transform_->MarkDirty();
  parent.children_.push_back(std::move(child));
}

GameObject* TreeBuilder::Attach(std::unique_ptr<GameObject> tree, GameObject* parent, Scene& scene) {
  GameObject* raw = tree.get();
  // The parent's scene takes precedence over `scene`, so a child never ends up in a different
  // scene from its parent.
  Scene* target = parent ? parent->scene_ : &scene;
  if (raw->scene_ != target) raw->SetSceneRecursive(target);
  raw->parent_ = parent;
  if (parent) parent->children_.push_back(std::move(tree));
  else target->roots_.push_back(std::move(tree));
  raw->transform_->MarkDirty();
  // Must come last: the object needs its scene, its parent and its place in the owning list before
  // it can go live.
  raw->RefreshLive();
  return raw;
}

namespace {
struct PendingCopy {
  const Component* src;
  Component* dst;
  const TypeInfo* info;
};

std::unique_ptr<GameObject> CloneNode(const GameObject& src, Scene* scene, CloneContext& ctx,
                                      std::vector<PendingCopy>& pending) {
  auto dst = TreeBuilder::NewDetached(scene, src.name());
  dst->setTag(src.tag());
  dst->setLayer(src.layer());
  TreeBuilder::SetActiveSilently(*dst, src.activeSelf());
  dst->transform().SetLocalPose(src.transform().localPosition(), src.transform().localRotation());
  dst->transform().setLocalScale(src.transform().localScale());
  // Records original and copy for objects, transforms and components, so the field pass can look
  // up the counterpart of anything inside the tree.
  ctx.map[&src] = dst.get();
  ctx.map[&src.transform()] = &dst->transform();
  for (const auto& c : src.components()) {
    // NewDetached has already given the copy a transform, and its pose was set above.
    if (c.get() == &src.transform()) continue;
    const TypeInfo* info = Registry::Get().Of(*c);
    if (!info) {
      Log::Error("[{}] a component of an unregistered type ({}) was not copied", src.name(), typeid(*c).name());
      continue;
    }
    std::unique_ptr<Object> made = info->create();
    auto* comp = static_cast<Component*>(made.release());
    comp->setEnabled(c->enabled());
    ctx.map[c.get()] = comp;
    TreeBuilder::AddSilently(*dst, std::unique_ptr<Component>(comp));
    pending.push_back({c.get(), comp, info});
  }
  for (const auto& child : src.children()) TreeBuilder::AddChild(*dst, CloneNode(*child, scene, ctx, pending));
  return dst;
}
}  // namespace

std::unique_ptr<GameObject> TreeBuilder::CloneTree(const GameObject& original, Scene* scene, CloneContext& ctx) {
  std::vector<PendingCopy> pending;
  auto tree = CloneNode(original, scene, ctx, pending);
  // Fields are copied only once the map is complete. A component on the root may refer to the last
  // child, which has no copy yet while the root is being cloned.
  for (const auto& p : pending)
    for (const auto& f : p.info->fields.entries()) f.copy(*p.src, *p.dst, ctx);
  return tree;
}

GameObject* Instantiate(const GameObject& original) {
  CloneContext ctx;
  Scene& scene = Runtime::Current().activeScene();
  return TreeBuilder::Attach(TreeBuilder::CloneTree(original, &scene, ctx), nullptr, scene);
}

GameObject* Instantiate(const GameObject& original, Transform* parent, bool worldPositionStays) {
  if (!parent) return Instantiate(original);
  CloneContext ctx;
  Scene& scene = Runtime::Current().activeScene();
  auto tree = TreeBuilder::CloneTree(original, &scene, ctx);
  // Without this flag the copy keeps the original's local pose and so sits relative to its new
  // parent. With it, the world position and rotation are restored; the scale is still the local
  // one, so it combines with the parent's.
  if (worldPositionStays) {
    Vector3 p = original.transform().position();
    Quaternion q = original.transform().rotation();
    GameObject* g = TreeBuilder::Attach(std::move(tree), &parent->gameObject(), scene);
    g->transform().SetPositionAndRotation(p, q);
    return g;
  }
  return TreeBuilder::Attach(std::move(tree), &parent->gameObject(), scene);
}

GameObject* Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
  CloneContext ctx;
  Scene& scene = Runtime::Current().activeScene();
  auto tree = TreeBuilder::CloneTree(original, &scene, ctx);
  // Place before attaching, so that Awake and OnEnable see the final pose.
  GameObject* parentObj = parent ? &parent->gameObject() : nullptr;
  // Converts the wanted world pose to the parent's space. With an unrotated, unscaled parent at
  // (10, 0, 0), position (12, 0, 0) becomes local (2, 0, 0); a parent turned 90 degrees and a
  // wanted 120 about the same axis leave 30.
  if (parentObj) {
    Quaternion pr = parent->rotation();
    tree->transform().SetLocalPose(parent->InverseTransformPoint(position), Quat::Inverse(pr) * rotation);
  } else {
    tree->transform().SetLocalPose(position, rotation);
  }
  return TreeBuilder::Attach(std::move(tree), parentObj, scene);
}

}  // namespace engine
