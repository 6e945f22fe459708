/*
 * Drives the interface through each frame. BeforeUpdate lays out the canvases, lets the event
 * system and then the navigator act on that layout, and refreshes the selectables left enabled.
 * Later the two overlay hooks draw through one lazily made renderer: world-space canvases for each
 * camera, then screen-space ones with the focus frame on top. Both hooks take their canvases from
 * RootCanvases, and frame stamps let them share one layout and one set of statistics.
 */
#include "engine/ui/UISystem.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Find.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIClip.h"
#include "engine/ui/UIRenderer.h"

namespace engine::ui {

namespace {
/// Depth first over the live part of a subtree; `fn` returns false to skip an object's children.
template <class F>
void VisitLive(GameObject& go, F& fn) {
  // An object that is not live or is being destroyed cuts off its whole subtree, so `fn` never
  // sees anything below it.
  if (!go.isLive() || go.destroying()) return;
  if (!fn(go)) return;
  for (const auto& c : go.children()) VisitLive(*c, fn);
}
}  // namespace

UISystem::UISystem() : events_(*this), navigator_(*this) {}
UISystem::~UISystem() = default;

UISystem& UISystem::Install(Runtime& runtime) {
  UISystem* ui = runtime.AddSystem(std::make_unique<UISystem>());
  if (!runtime.GetSystem<TweenSystem>()) TweenSystem::Install(runtime);
  ui->AttachRenderer();
  // Canvases already live (a scene loaded before the system) register now.
  Runtime* previous = Runtime::TryCurrent();
  // The search takes no runtime argument, so it runs only when the given runtime is the current
  // one.
  if (previous == &runtime)
    for (Canvas* c : FindObjectsOfType<Canvas>()) ui->Register(*c);
  return *ui;
}

UISystem* UISystem::Get() {
  Runtime* rt = Runtime::TryCurrent();
  return rt ? rt->GetSystem<UISystem>() : nullptr;
}

void UISystem::AttachRenderer() {
  if (RenderSystem* r = RenderSystem::Get()) r->AddOverlay(*this);
}

void UISystem::Register(Canvas& canvas) {
  // Registering twice is harmless. References whose canvas is gone stay in the list until
  // UpdateLayout erases them, so readers must expect null.
  for (const auto& c : canvases_)
    if (c.get() == &canvas) return;
  canvases_.emplace_back(&canvas);
}

std::vector<Canvas*> UISystem::RootCanvases() const {
  std::vector<Canvas*> roots;
  for (const auto& ref : canvases_) {
    Canvas* c = ref.get();
    if (c && c->isActiveAndEnabled() && c->isRootCanvas()) roots.push_back(c);
  }
  // Scene order: the loaded scene, then the path of sibling indices from its root.
  auto scenes = Runtime::Current().loadedScenes();
  // The key is gathered from the canvas upwards and then reversed. A canvas that is child 2 of
  // root object 1 in the first scene pushes 2, 1, 0 and gets {0, 1, 2}. A parent's key is a prefix
  // of its child's, so the parent sorts first.
  auto key = [&](const Canvas* c) {
    std::vector<int> k;
    for (const Transform* t = &c->transform(); t; t = t->parent()) k.push_back(t->GetSiblingIndex());
    Scene* sc = c->gameObject().scene();
    k.push_back(static_cast<int>(std::find(scenes.begin(), scenes.end(), sc) - scenes.begin()));
    std::reverse(k.begin(), k.end());
    return k;
  };
  std::vector<std::pair<Canvas*, std::vector<int>>> keyed;
  // Keys are built once per canvas, so the sort does not walk the hierarchy in each comparison.
  for (Canvas* c : roots) keyed.emplace_back(c, key(c));
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    bool sa = a.first->isScreenSpace(), sb = b.first->isScreenSpace();
    // sortingOrder is compared only between two screen-space canvases; equal orders, and all
    // world-space pairs, fall back to the scene path.
    if (sa != sb) return sa;
    if (sa && a.first->sortingOrder != b.first->sortingOrder) return a.first->sortingOrder < b.first->sortingOrder;
    return a.second < b.second;
  });
  for (size_t i = 0; i < keyed.size(); ++i) roots[i] = keyed[i].first;
  return roots;
}

void UISystem::ForEachGraphic(const Canvas& canvas, const std::function<void(Graphic&, int, const MaskStack&)>& fn) const {
  int depth = 0;
  MaskStack masks;
  std::function<void(GameObject&)> visit = [&](GameObject& g) {
    if (!g.isLive() || g.destroying()) return;
    const RectMask* mask = g.GetComponent<RectMask>();
    if (mask && !mask->enabled()) mask = nullptr;
    // Pushed before the object's own graphics are reported, so a mask also clips graphics on its
    // own object. `fn` receives this live stack by reference and must copy it to keep it past the
    // call.
    if (mask) masks.push_back(mask);
    for (Graphic* gr : g.GetComponents<Graphic>())
      if (gr->enabled()) fn(*gr, depth++, masks);
    for (const auto& c : g.children()) visit(*c);
    // Popped once the children are done, so siblings that follow are not clipped by this mask.
    if (mask) masks.pop_back();
  };
  visit(canvas.gameObject());
}

void UISystem::UpdateLayout() {
  // The stamp lets the drawing hooks skip a second layout in the same frame.
  layoutFrame_ = Runtime::Current().time().frameCount;
  canvases_.erase(std::remove_if(canvases_.begin(), canvases_.end(), [](const Ref<Canvas>& c) { return !c; }), canvases_.end());
  for (Canvas* canvas : RootCanvases()) {
    canvas->ApplyRootPose();
    auto sync = [](GameObject& g) {
      if (const RectTransform* r = g.GetComponent<RectTransform>()) r->Refresh();
      for (const LayoutGroup* l : g.GetComponents<LayoutGroup>())
        if (l->enabled()) l->Arrange();  // before the children are laid out
      return true;
    };
    // Parents are visited before children, so each element refreshes after everything above it has
    // been placed.
    VisitLive(canvas->gameObject(), sync);
  }
}

// The list holds raw pointers, so it is rebuilt from scratch whenever handlers may have changed
// the scene.
void UISystem::CollectSelectables() {
  selectables_.clear();
  for (Canvas* canvas : RootCanvases()) {
    auto collect = [this](GameObject& g) {
      for (Selectable* s : g.GetComponents<Selectable>())
        if (s->isActiveAndEnabled()) selectables_.push_back(s);
      return true;
    };
    VisitLive(canvas->gameObject(), collect);
  }
}

void UISystem::BeforeUpdate() {
  // Layout comes first so that pointers are routed against this frame's positions.
  UpdateLayout();
  events_.Process();
  // Pointer handlers may have shown, hidden or destroyed elements: collect after them.
  CollectSelectables();
  navigator_.Process();
  // Collected again in case the navigator's actions changed what is live or enabled.
  CollectSelectables();
  // Checked again here because refreshing one selectable may disable a later one.
  for (Selectable* s : selectables_)
    if (s->isActiveAndEnabled()) s->RefreshTransition();
}

// Graphics are merged only with their direct neighbours in draw order, which keeps the overlap
// right: textures A, A, B, A give three batches, not two. EnsureRenderer must have succeeded
// before this is called.
void UISystem::DrawCanvas(const Canvas& canvas, const Matrix4x4& toClip, bool depthTest) {
  std::vector<UIMesh::Vertex> verts;
  std::vector<uint32_t> indices;
  std::shared_ptr<Texture> batchTexture;
  bool batchStarted = false, batchGlyphs = false;
  UIMesh mesh;
  renderer_->Begin(toClip, depthTest);
  auto flush = [&] {
    renderer_->Draw(verts, indices, batchTexture, batchGlyphs);
    verts.clear();
    indices.clear();
  };
  ForEachGraphic(canvas, [&](Graphic& g, int, const MaskStack& masks) {
    float alpha = CanvasGroup::AlphaOf(g.gameObject());
    if (alpha <= 0.f) return;
    g.BuildMesh(mesh, alpha);
    if (mesh.empty()) return;
    const Matrix4x4& m = g.transform().localToWorldMatrix();
    if (!masks.empty()) {
      // Cut in world space against each mask's rect in its own plane.
      for (auto& v : mesh.vertices) v.position = Vector3(m * Vector4(v.position, 1.f));
      // The masks cut the mesh one after another, so what remains lies inside all of them. A false
      // result drops this graphic only, since the return leaves the callback and not DrawCanvas.
      for (const RectMask* mask : masks)
        if (!detail::ClipToRect(mesh, mask->transform().worldToLocalMatrix(), mask->clipRect(), clipScratch_)) return;
    }
    std::shared_ptr<Texture> tex = g.mainTexture();
    bool glyphs = g.usesDistanceField();
    // One draw has one texture and one program, so a change of either sends the pending batch
    // first. batchStarted keeps the first graphic from flushing an empty batch.
    if (batchStarted && (tex != batchTexture || glyphs != batchGlyphs)) flush();
    batchTexture = std::move(tex);
    batchGlyphs = glyphs;
    batchStarted = true;
    // Mesh indices count from zero. With 8 vertices already in the batch, a quad's indices 0 to 3
    // become 8 to 11.
    auto base = static_cast<uint32_t>(verts.size());
    if (masks.empty()) {
      for (const auto& v : mesh.vertices) {
        UIMesh::Vertex w = v;
        w.position = Vector3(m * Vector4(v.position, 1.f));
        verts.push_back(w);
      }
    } else {
      // Masked vertices were already moved to world space for clipping; applying the matrix again
      // would displace them.
      verts.insert(verts.end(), mesh.vertices.begin(), mesh.vertices.end());
    }
    for (uint32_t i : mesh.indices) indices.push_back(base + i);
    ++stats_.graphics;
    stats_.vertices += static_cast<int>(mesh.vertices.size());
  });
  // The last batch has no following graphic to flush it.
  if (!indices.empty()) flush();
  renderer_->End();
}

void UISystem::BeginStats(uint64_t frame) {
  // The first pass of a new frame clears the counts; later passes of that frame add to them.
  if (statsFrame_ == frame) return;
  stats_ = {};
  statsFrame_ = frame;
}

bool UISystem::EnsureRenderer() {
  if (!renderer_ && !rendererFailed_) {
    renderer_ = std::make_unique<UIRenderer>();
    std::string error;
    if (!renderer_->Init(error)) {
      Log::Error("UI: {}", error);  // once: the UI stays undrawn, layout and pointers still work
      renderer_.reset();
      rendererFailed_ = true;
    }
  }
  return renderer_ != nullptr;
}

void UISystem::DrawInCamera(const Camera& camera, const Matrix4x4& viewProj) {
  uint64_t frame = Runtime::Current().time().frameCount;
  BeginStats(frame);
  std::vector<Canvas*> world;
  for (Canvas* c : RootCanvases())
    if (!c->isScreenSpace() && camera.cullingMask.Contains(c->gameObject().layer())) world.push_back(c);
  if (world.empty()) return;
  // Covers a draw in a frame where BeforeUpdate has not run the layout.
  if (layoutFrame_ != frame) UpdateLayout();
  if (!EnsureRenderer()) return;
  // Far canvases first, so nearer labels blend over them.
  Vector3 eye = camera.transform().position();
  // The stable sort keeps scene order between canvases at equal distance.
  std::stable_sort(world.begin(), world.end(), [&](Canvas* a, Canvas* b) {
    return Vec3::Distance(a->transform().position(), eye) > Vec3::Distance(b->transform().position(), eye);
  });
  // The renderer's counter restarts for each pass and is then added to the frame's total, so
  // several cameras sum correctly.
  renderer_->drawCalls = 0;
  for (Canvas* c : world) DrawCanvas(*c, viewProj, true);
  stats_.drawCalls += renderer_->drawCalls;
}

void UISystem::DrawOverScreen(int width, int height) {
  uint64_t frame = Runtime::Current().time().frameCount;
  BeginStats(frame);
  if (layoutFrame_ != frame) UpdateLayout();
  std::vector<Canvas*> screen;
  for (Canvas* c : RootCanvases())
    if (c->isScreenSpace()) screen.push_back(c);
  if (screen.empty()) return;
  if (!EnsureRenderer()) return;
  // Dropping stale textures is spread out to every 300th frame, about five seconds at 60 frames
  // per second.
  if (frame % 300 == 0) renderer_->Sweep();
  // Screen pixels (origin bottom-left) to clip space; depth is not used.
  Matrix4x4 toClip = glm::ortho(0.f, static_cast<float>(width), 0.f, static_cast<float>(height), -1e5f, 1e5f);
  renderer_->drawCalls = 0;
  for (Canvas* c : screen) DrawCanvas(*c, toClip, false);
  // Drawn last, without depth testing, so the frame lies over every screen-space canvas.
  DrawFocus(width, height);
  stats_.drawCalls += renderer_->drawCalls;
}

void UISystem::DrawFocus(int width, int height) {
  std::array<Vector2, 4> corners;
  if (!navigator_.FocusFrame(corners)) return;
  // A frame just outside the element: a dark hairline outside a bright band, readable on light and
  // dark panels alike; it breathes gently so that it reads as the focus, not as a border.
  float scale = std::max(1.f, static_cast<float>(height) / 720.f);
  // Sizes grow with the screen but never shrink: a height of 1440 gives scale 2, band 6 and gap 8,
  // while 720 or less gives 3 and 4.
  float band = 3.f * scale, gap = 4.f * scale;
  // Swings between 0.6 and 1.0 about every 1.26 seconds. Unscaled time keeps it moving while game
  // time is paused.
  float pulse = 0.8f + 0.2f * std::sin(static_cast<float>(Time::unscaledTime()) * 5.f);
  // Taking the minimum and maximum of all four corners needs no corner order and gives an upright
  // box even for a rotated element.
  Vector2 lo = glm::min(glm::min(corners[0], corners[1]), glm::min(corners[2], corners[3])) - Vector2(gap);
  Vector2 hi = glm::max(glm::max(corners[0], corners[1]), glm::max(corners[2], corners[3])) + Vector2(gap);
  Color c = navigator_.focusColor;
  c.a *= pulse;
  scratch_.Clear();
  // Draws a border of width `w` outside the box from `a` to `b`. Bottom and top include the
  // corners and the sides stop short of them, so no translucent quads overlap and darken.
  auto frame = [&](Vector2 a, Vector2 b, float w, Color col) {
    auto quad = [&](Vector2 p0, Vector2 p1) {
      UIMesh::Vertex v;
      v.color = col;
      UIMesh::Vertex bl = v, tl = v, tr = v, br = v;
      bl.position = Vector3(p0.x, p0.y, 0.f);
      tl.position = Vector3(p0.x, p1.y, 0.f);
      tr.position = Vector3(p1.x, p1.y, 0.f);
      br.position = Vector3(p1.x, p0.y, 0.f);
      scratch_.AddQuad(bl, tl, tr, br);
    };
    quad({a.x - w, a.y - w}, {b.x + w, a.y});  // bottom
    quad({a.x - w, b.y}, {b.x + w, b.y + w});  // top
    quad({a.x - w, a.y}, {a.x, b.y});          // left
    quad({b.x, a.y}, {b.x + w, b.y});          // right
  };
  // Starts where the bright band ends, so the two borders touch without overlapping.
  frame(lo - Vector2(band), hi + Vector2(band), scale, Color(0.f, 0.f, 0.f, 0.55f * pulse));
  frame(lo, hi, band, c);
  Matrix4x4 toClip = glm::ortho(0.f, static_cast<float>(width), 0.f, static_cast<float>(height), -1e5f, 1e5f);
  renderer_->Begin(toClip, false);
  renderer_->Draw(scratch_.vertices, scratch_.indices, nullptr, false);
  renderer_->End();
}

}  // namespace engine::ui
