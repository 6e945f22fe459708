/*
 * Drives the engine: Frame runs fixed steps, Update, routines, LateUpdate and rendering, then
 * carries out queued destroys and scene loads. Components enter frameList_ and pendingStarts_ when
 * they become active and enabled, and CallFrame and RunPendingStarts work from those lists. Game
 * code may add, remove or destroy things during any callback, so passes go by index or Ref,
 * removals leave holes, and cleanup waits for the end of the frame. Routines are kept as records
 * that own their coroutine frames and are resumed by phase. The Time functions read the clock that
 * Frame advances.
 */
#include "engine/scene/Runtime.h"

#include <algorithm>
#include <cassert>
#include <future>

#include "engine/core/Log.h"
#include "engine/core/StateHasher.h"
#include "engine/scene/GameObject.h"

namespace engine {

namespace {
Runtime* g_current = nullptr;
}

// One requested load. For an asynchronous one the worker writes parseError before its future
// becomes ready, so the main thread reads it only after get().
struct Runtime::SceneRequest {
  std::string name;
  std::shared_ptr<AsyncOperation> op;  // null for a plain LoadScene
  std::future<std::shared_ptr<const void>> parsing;
  std::string parseError;
  std::shared_ptr<const void> parsed;
  bool parsedReady = false;
};

Runtime::Runtime() {
  // The Runtime that was current is remembered and becomes current again when this one is
  // destroyed.
  previous_ = g_current;
  g_current = this;
  keptAlive_ = std::make_unique<Scene>("DontDestroyOnLoad", SceneKind::KeptAlive);
  // Objects become live only in a running scene, so this flag must be set before anything is moved
  // here.
  keptAlive_->running_ = true;
  templates_ = std::make_unique<Scene>("Templates", SceneKind::Templates);
  CreateScene("Untitled", true);
}

Runtime::~Runtime() {
  // The workers use raw pointers to the scene source and to their request, so both must outlive
  // the parsing.
  for (auto& req : asyncLoads_)
    if (req->parsing.valid()) req->parsing.wait();
  // Scenes go first (their components may talk to systems while they shut down), then templates,
  // then the systems themselves.
  for (auto it = scenes_.rbegin(); it != scenes_.rend(); ++it) UnloadScene(**it);
  scenes_.clear();
  UnloadScene(*keptAlive_);
  keptAlive_.reset();
  templates_.reset();
  // Routines whose owners are gone may still hold a suspended frame, which is freed here.
  for (auto& r : routines_)
    if (r->handle) r->handle.destroy();
  routines_.clear();
  while (!systems_.empty()) systems_.pop_back();
  // Runtimes nest like scopes; one destroyed out of order leaves the current one alone.
  if (g_current == this) g_current = previous_;
}

Runtime& Runtime::Current() {
  assert(g_current && "no engine::Runtime exists");
  return *g_current;
}
Runtime* Runtime::TryCurrent() { return g_current; }

// ---- scenes -----------------------------------------------------------------------------------

Scene& Runtime::activeScene() {
  // Unloading the active scene clears active_, so the next caller that needs one gets a fresh
  // empty scene.
  if (!active_) active_ = &CreateScene("Untitled", true);
  return *active_;
}

void Runtime::SetActiveScene(Scene& scene) { active_ = &scene; }

std::vector<Scene*> Runtime::loadedScenes() const {
  std::vector<Scene*> out;
  for (const auto& s : scenes_) out.push_back(s.get());
  // The template scene is left out, so searches, Quit and StateHash do not see its objects.
  out.push_back(keptAlive_.get());
  return out;
}

Scene& Runtime::CreateScene(const std::string& name, bool makeActive, int buildIndex) {
  scenes_.push_back(std::make_unique<Scene>(name, SceneKind::Normal, buildIndex));
  Scene& s = *scenes_.back();
  s.running_ = true;
  if (makeActive) active_ = &s;
  return s;
}

int Runtime::BuildIndexOf(const std::string& name) const {
  for (size_t i = 0; i < buildList_.size(); ++i)
    if (buildList_[i] == name) return static_cast<int>(i);
  return -1;
}

void Runtime::LoadScene(const std::string& name) {
  auto req = std::make_unique<SceneRequest>();
  req->name = name;
  // Only stores the request, and ProcessSceneLoad acts on it at the end of the frame. A second
  // call before then replaces the first.
  sceneRequest_ = std::move(req);
}

void Runtime::LoadScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
    Log::Error("cannot load scene {}: the build list has {} scenes", buildIndex, buildList_.size());
    return;
  }
  LoadScene(buildList_[static_cast<size_t>(buildIndex)]);
}

bool Runtime::BuildScene(const std::string& name, const void* parsed, std::string& error) {
  if (!sceneSource_) {
    error = "no scene source is set";
    return false;
  }
  // The new scene is built aside while the old ones keep running, so a failed build leaves the
  // loaded scenes untouched.
  auto staging = std::make_unique<Scene>(name, SceneKind::Staging, BuildIndexOf(name));
  if (!sceneSource_->Build(name, parsed, *staging, error)) {
    staging.reset();  // never running: no lifecycle calls
    return false;
  }
  // Replace every loaded normal scene.
  std::vector<std::unique_ptr<Scene>> old = std::move(scenes_);
  // With the list emptied before the teardown, searches made from OnDisable or OnDestroy no longer
  // find the old scenes.
  scenes_.clear();
  active_ = nullptr;
  for (auto it = old.rbegin(); it != old.rend(); ++it) UnloadScene(**it);
  old.clear();
  // Routines and destroys that named the old scenes' objects are simply dead now.
  CollectFinishedRoutines();

  staging->kind_ = SceneKind::Normal;
  staging->running_ = true;
  Scene& s = *staging;
  scenes_.push_back(std::move(staging));
  active_ = &s;
  // Awake and OnEnable run inside RefreshLive and may destroy roots or add new ones, so the loop
  // goes over Refs and not over roots_ itself.
  std::vector<Ref<GameObject>> roots;
  for (const auto& r : s.roots_) roots.emplace_back(r.get());
  for (auto& r : roots)
    if (GameObject* g = r.get()) g->RefreshLive();
  for (auto& cb : sceneLoadedCallbacks) cb(s);
  return true;
}

bool Runtime::LoadSceneNow(const std::string& name, std::string* errorOut) {
  std::string error;
  std::shared_ptr<const void> parsed;
  if (!sceneSource_) error = "no scene source is set";
  else parsed = sceneSource_->Parse(name, error);
  bool ok = error.empty() && BuildScene(name, parsed.get(), error);
  if (!ok) {
    Log::Error("scene \"{}\" was not loaded: {}", name, error);
    if (errorOut) *errorOut = error;
  }
  return ok;
}

std::shared_ptr<AsyncOperation> Runtime::LoadSceneAsync(const std::string& name) {
  auto req = std::make_unique<SceneRequest>();
  req->name = name;
  req->op = std::make_shared<AsyncOperation>();
  if (sceneSource_) {
    SceneSource* src = sceneSource_.get();
    // The request lives on the heap, so this pointer stays good when its unique_ptr moves into
    // asyncLoads_ and when that vector grows.
    auto* raw = req.get();
    req->parsing = std::async(std::launch::async, [src, name, raw] {
      std::string err;
      auto p = src->Parse(name, err);
      raw->parseError = err;
      return p;
    });
  } else {
    req->parseError = "no scene source is set";
    // Marked as parsed so that the next poll reports the error through the operation, the same way
    // as a failed parse.
    req->parsedReady = true;
  }
  auto op = req->op;
  asyncLoads_.push_back(std::move(req));
  return op;
}

void Runtime::PollAsyncLoads() {
  for (size_t i = 0; i < asyncLoads_.size();) {
    SceneRequest& req = *asyncLoads_[i];
    // Repeatable runs wait for the worker at the first poll: the load then takes the same number of
    // frames however fast the machine is.
    if (!req.parsedReady && req.parsing.valid() &&
        (waitForBackgroundLoads || req.parsing.wait_for(std::chrono::seconds(0)) == std::future_status::ready)) {
      req.parsed = req.parsing.get();
      req.parsedReady = true;
    }
    if (!req.parsedReady) {
      // Progress goes in steps: 0.1 while parsing, 0.9 once parsed and 1 when finished, whether it
      // succeeded or failed.
      req.op->progress_ = std::max(req.op->progress_, 0.1f);
      ++i;
      continue;
    }
    if (!req.parseError.empty()) {
      req.op->error_ = req.parseError;
      req.op->done_ = true;
      req.op->progress_ = 1.f;
      Log::Error("scene \"{}\" was not loaded: {}", req.name, req.parseError);
      asyncLoads_.erase(asyncLoads_.begin() + static_cast<long>(i));
      continue;
    }
    req.op->progress_ = 0.9f;
    // A load held back stays in the list at 0.9 and is looked at again every frame; loads behind
    // it still get their turn.
    if (!req.op->allowSceneActivation) {
      ++i;
      continue;
    }
    // Taken out of the list first, because BuildScene runs callbacks that may start further loads
    // and change asyncLoads_.
    std::unique_ptr<SceneRequest> owned = std::move(asyncLoads_[i]);
    asyncLoads_.erase(asyncLoads_.begin() + static_cast<long>(i));
    std::string error;
    if (!BuildScene(owned->name, owned->parsed.get(), error)) {
      Log::Error("scene \"{}\" was not loaded: {}", owned->name, error);
      owned->op->error_ = error;
    }
    owned->op->progress_ = 1.f;
    owned->op->done_ = true;
    return;  // one switch per frame
  }
}

void Runtime::ProcessSceneLoad() {
  if (sceneRequest_) {
    // The request is moved out before loading, so a LoadScene call made by a callback of the new
    // scene is kept for the next frame.
    std::unique_ptr<SceneRequest> req = std::move(sceneRequest_);
    LoadSceneNow(req->name);
  }
  PollAsyncLoads();
}

void Runtime::UnloadScene(Scene& scene) {
  // Systems are told while the scene's objects still exist, so they can still look at them.
  for (auto& sys : systems_) sys->SceneUnloading(scene);
  // Tear down from the last root to the first, each subtree whole.
  while (!scene.roots_.empty()) DestroyGameObjectNow(scene.roots_.back().get());
  if (active_ == &scene) active_ = nullptr;
}

// ---- lifecycle -------------------------------------------------------------------------------

void Runtime::OnBecameActiveAndEnabled(Component* c) {
  // Set before OnEnable runs, so that a component which disables itself there gets its OnDisable
  // and is not queued for Start below.
  c->enabledCalled_ = true;
  if (c->ReceivesFrameCalls() && c->frameListIndex_ < 0) {
    // The component remembers its slot, so leaving the list needs no search.
    c->frameListIndex_ = static_cast<int32_t>(frameList_.size());
    frameList_.push_back(c);
  }
  Ref<Component> ref(c);
  c->OnEnable();
  if (ref && c->enabledCalled_ && !c->started_ && !c->startQueued_) {
    c->startQueued_ = true;
    pendingStarts_.push_back(ref);
  }
}

void Runtime::OnNoLongerActiveAndEnabled(Component* c) {
  if (c->frameListIndex_ >= 0) {
    // CallFrame may be walking this list right now, so the slot is emptied and not erased.
    // CompactFrameList closes the gap at the end of the frame.
    frameList_[static_cast<size_t>(c->frameListIndex_)] = nullptr;
    c->frameListIndex_ = -1;
    frameListHoles_ = true;
  }
  if (c->enabledCalled_) {
    c->enabledCalled_ = false;
    c->OnDisable();
  }
}

void Runtime::RunPendingStarts() {
  if (runningStarts_) return;  // objects activated during a Start join the running pass
  runningStarts_ = true;
  while (!pendingStarts_.empty()) {
    Ref<Component> ref = pendingStarts_.front();
    pendingStarts_.pop_front();
    Component* c = ref.get();
    if (!c) continue;
    c->startQueued_ = false;
    // A component disabled while it waited is dropped without Start. With startQueued_ cleared,
    // enabling it again puts it back in the queue.
    if (c->started_ || c->destroying_ || !c->enabledCalled_) continue;
    c->started_ = true;
    c->Start();
  }
  runningStarts_ = false;
}

void Runtime::CallFrame(void (Component::*fn)()) {
  // The count is fixed at the beginning, so components added by a callback wait for the next pass.
  // The list is indexed anew each time because adding may move its storage.
  size_t n = frameList_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = frameList_[i];
    if (!c || !c->started_ || c->destroying_) continue;
    (c->*fn)();
  }
}

void Runtime::CompactFrameList() {
  if (!frameListHoles_) return;
  // Closes the gaps and keeps the order: with A, empty, B in the list, B moves to slot 1, its
  // stored index becomes 1 and the size becomes 2.
  size_t w = 0;
  for (size_t r = 0; r < frameList_.size(); ++r) {
    if (Component* c = frameList_[r]) {
      c->frameListIndex_ = static_cast<int32_t>(w);
      frameList_[w++] = c;
    }
  }
  frameList_.resize(w);
  frameListHoles_ = false;
}

// ---- frame loop ----------------------------------------------------------------------------------

void Runtime::RunFixedStep() {
  // While this is set, Time::time and Time::deltaTime return the fixed-step values, so FixedUpdate
  // code can use the same calls as Update code.
  time_.inFixedTimeStep = true;
  RunPendingStarts();
  CallFrame(&Component::FixedUpdate);
  for (auto& s : systems_) s->FixedStep(time_.fixedDeltaTime);
  // A second loop, so that every system has finished its step before the first one does its
  // follow-up work.
  for (auto& s : systems_) s->AfterFixedStep();
  ResumeRoutines(WaitKind::FixedUpdate, time_.fixedDeltaTime);
  time_.inFixedTimeStep = false;
  RunPendingStarts();
}

void Runtime::Frame(float realDelta) {
  if (realDelta < 0.f) realDelta = 0.f;
  inFrame_ = true;
  time_.unscaledDeltaTime = realDelta;
  time_.unscaledTime += realDelta;
  float capped = std::min(realDelta, time_.maximumDeltaTime);
  // The cap limits game time only. With a maximum of 0.1 and a timeScale of 0.5, a frame of 0.3
  // seconds gives a deltaTime of 0.05, while unscaledTime still grows by 0.3.
  time_.deltaTime = capped * time_.timeScale;

  RunPendingStarts();

  // 1. Fixed steps.
  double frameStart = time_.time;
  time_.accumulator += time_.deltaTime;
  const double fixedDt = time_.fixedDeltaTime;
  // With a step of 0.02, an empty accumulator and a deltaTime of 0.05, two steps run and 0.01 is
  // carried into the next frame. The small tolerance keeps a rounding error from delaying a step
  // that is due, and the check for a positive step prevents an endless loop.
  while (fixedDt > 0.0 && time_.accumulator >= fixedDt - 1e-9) {
    time_.accumulator -= fixedDt;
    RunFixedStep();
    // Advanced after the step, so FixedUpdate sees the time at which its step begins.
    time_.fixedTime += fixedDt;
    ++time_.fixedStepCount;
  }
  // Game time moves on only after the fixed steps, so a delayed Destroy queued during one of them
  // counts from the previous frame's time.
  time_.time = frameStart + time_.deltaTime;

  // 2. Input, Update, routines.
  for (auto& s : systems_) s->BeforeUpdate();
  // BeforeUpdate may have activated objects, and CallFrame skips components that have not started.
  RunPendingStarts();
  CallFrame(&Component::Update);
  ResumeRoutines(WaitKind::NextFrame, time_.deltaTime);

  // 3. LateUpdate, render, end of frame.
  CallFrame(&Component::LateUpdate);
  for (auto& s : systems_) s->Render();
  ResumeRoutines(WaitKind::EndOfFrame, 0.f);
  for (auto& s : systems_) s->EndOfFrame();
  // The order matters: destroys leave dead routines and holes in the frame list, which the next
  // two calls clear. Scene loading comes last, when no pass is walking the lists.
  ProcessDestroys();
  CollectFinishedRoutines();
  CompactFrameList();
  ProcessSceneLoad();
  ++time_.frameCount;
  inFrame_ = false;
}

void Runtime::RunFor(float seconds, float frameDelta) {
  // The margin keeps rounding from adding a frame: at normal speed and without capping, 1 second
  // in frames of 0.25 takes four frames.
  double end = time_.time + seconds - 1e-6;
  while (time_.time < end && !quitRequested_) Frame(frameDelta);
}

// ---- destruction ------------------------------------------------------------------------------

void Object::Destroy(Object* object, float delaySeconds) {
  if (!object) return;
  // With a Runtime the object lives on until ProcessDestroys, even with no delay, so callers
  // further up the stack can still use it this frame.
  if (Runtime* rt = Runtime::TryCurrent()) rt->QueueDestroy(object, delaySeconds);
  else delete object;
}

void Object::DestroyImmediate(Object* object) {
  if (!object) return;
  if (Runtime* rt = Runtime::TryCurrent()) rt->DestroyNow(object);
}

void Runtime::QueueDestroy(Object* object, float delaySeconds) {
  // The handle is stored, not the pointer, so an object that is destroyed earlier by other means
  // simply fails to resolve when its time comes. A negative delay counts as zero.
  destroyQueue_.push_back({object->handleIndex(), object->handleGeneration(),
                           time_.time + std::max(0.f, delaySeconds)});
}

void Runtime::ProcessDestroys() {
  if (destroyQueue_.empty()) return;
  std::vector<PendingDestroy> due;
  std::vector<PendingDestroy> later;
  for (const auto& d : destroyQueue_) (d.dueTime <= time_.time + 1e-9 ? due : later).push_back(d);
  // The queue is replaced before anything is destroyed, so a Destroy call made from OnDestroy
  // lands in the new queue and is handled in the next frame.
  destroyQueue_ = std::move(later);
  for (const auto& d : due)
    if (Object* o = Handles::Resolve(d.index, d.generation)) DestroyNow(o);
}

void Runtime::DestroyNow(Object* object) {
  if (auto* go = dynamic_cast<GameObject*>(object)) {
    DestroyGameObjectNow(go);
  } else if (auto* c = dynamic_cast<Component*>(object)) {
    if (dynamic_cast<Transform*>(c)) {
      Log::Error("[{}] a Transform cannot be destroyed; destroy the object instead", c->objectName());
      return;
    }
    DestroyComponentNow(c);
  } else {
    Log::Error("Destroy: \"{}\" is not a scene object or component", object->name());
  }
}

void Runtime::DestroyComponentNow(Component* c) {
  if (c->destroying_) return;
  // Set before any callback: it makes a nested destroy of the same component return at once and
  // hides it from GetComponent.
  c->destroying_ = true;
  if (c->enabledCalled_ || c->frameListIndex_ >= 0) OnNoLongerActiveAndEnabled(c);
  // A component that never woke gets no OnDestroy.
  if (c->awoken_ && c != c->gameObject_->transform_) c->OnDestroy();
  StopAllRoutines(*c);
  GameObject* go = c->gameObject_;
  auto& list = go->components_;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->get() == c) {
      // Moved out of the list before it is freed, so its destructor runs with the object's
      // component list already consistent.
      std::unique_ptr<Component> doomed = std::move(*it);
      list.erase(it);
      doomed.reset();
      return;
    }
  }
}

void Runtime::DestroyGameObjectNow(GameObject* go) {
  if (go->destroying_) return;
  Ref<GameObject> keep(go);
  // Mark the subtree first, so that lookups made by OnDisable/OnDestroy skip it.
  go->Visit([](GameObject& g) {
    g.destroying_ = true;
    for (auto& c : g.components_) c->destroying_ = true;
    return true;
  });
  // OnDisable for everything that was enabled, then OnDestroy for everything that woke.
  go->Visit([this](GameObject& g) {
    // No longer live, so setEnabled in a callback triggers nothing and StartRoutine is refused.
    g.live_ = false;
    // Indexed with a fresh size each time, because a callback may add components while the loop
    // runs.
    for (size_t i = 0; i < g.components_.size(); ++i) {
      Component* c = g.components_[i].get();
      if (c->enabledCalled_ || c->frameListIndex_ >= 0) OnNoLongerActiveAndEnabled(c);
    }
    return true;
  });
  go->Visit([this](GameObject& g) {
    for (size_t i = 0; i < g.components_.size(); ++i) {
      Component* c = g.components_[i].get();
      if (c->awoken_ && c != g.transform_) c->OnDestroy();
      StopAllRoutines(*c);
    }
    return true;
  });
  if (!keep) return;
  // Taking the root of the subtree out of its owner leaves one pointer that frees all of it.
  std::unique_ptr<GameObject> owned = go->DetachFromOwner();
  owned.reset();
}

// ---- routines -------------------------------------------------------------------------------------

void Routine::promise_type::unhandled_exception() noexcept {
  try {
    // Throwing again is how the type of the current exception is found. Once this returns, the
    // coroutine goes to its final suspend point and is cleaned up like one that ended normally.
    throw;
  } catch (const std::exception& e) {
    Log::Error("a routine ended with an error: {}", e.what());
  } catch (...) {
    Log::Error("a routine ended with an unknown error");
  }
}

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (handle_) handle_.destroy();
    handle_ = o.handle_;
    o.handle_ = {};
  }
  return *this;
}

Routine::~Routine() {
  // Frees a coroutine that was never handed over; after Release the handle is empty.
  if (handle_) handle_.destroy();
}

bool RoutineHandle::running() const {
  Runtime* rt = Runtime::TryCurrent();
  return rt && rt->RoutineRunning(*this);
}

namespace detail {
void SetWait(Routine::Handle h, WaitKind kind, double seconds, std::function<bool()> until, uint64_t waitFor) {
  RoutineRecord* r = h.promise().record;
  assert(r && "co_await inside a routine that was not started with StartRoutine");
  r->wait = kind;
  r->remaining = seconds;
  r->until = std::move(until);
  r->waitFor = waitFor;
  // A wait begun during frame F counts from frame F + 1; one begun between frames from the next frame.
  Runtime& rt = Runtime::Current();
  // With frameCount 10, a wait begun inside the frame stores 11, and ResumeRoutines skips it while
  // frameCount + 1 is 11. It first counts when frameCount is 11. Between frames the counter has
  // already moved on, so nothing is added.
  r->waitFrame = rt.time().frameCount + (rt.inFrame() ? 1 : 0);
}
}  // namespace detail

RoutineHandle Runtime::StartRoutine(Component& owner, Routine routine) {
  Routine::Handle h = routine.Release();
  if (!h) return {};
  auto rec = std::make_unique<RoutineRecord>();
  rec->id = nextRoutineId_++;
  rec->handle = h;
  rec->owner = &owner;
  rec->ownerIndex = owner.handleIndex();
  rec->ownerGeneration = owner.handleGeneration();
  // Must be set before the first resume, since SetWait finds the record through the promise.
  h.promise().record = rec.get();
  // The routine may start others and make routines_ grow; the record itself is on the heap and
  // does not move.
  RoutineRecord* r = rec.get();
  routines_.push_back(std::move(rec));
  RoutineHandle handle{r->id};
  // Run synchronously up to the first wait.
  r->running = true;
  h.resume();
  r->running = false;
  if (h.done()) r->done = true;
  // A routine that stopped itself while running was only marked, because a coroutine must be
  // suspended before its frame can be destroyed. That happens here, once resume has returned.
  if (r->stopped || r->done) {
    r->done = true;
    if (r->handle) {
      r->handle.destroy();
      r->handle = {};
    }
  }
  return handle;
}

RoutineRecord* Runtime::RecordOf(Routine::Handle h) const { return h.promise().record; }

bool Runtime::RoutineRunning(RoutineHandle handle) const {
  if (!handle) return false;
  for (const auto& r : routines_)
    if (r->id == handle.id) return !r->done && !r->stopped;
  // An id that is not found belongs to a routine that was already collected, so it counts as
  // ended.
  return false;
}

void Runtime::StopRoutine(RoutineHandle handle) {
  if (!handle) return;
  for (auto& r : routines_) {
    if (r->id != handle.id || r->done) continue;
    r->stopped = true;
    if (!r->running && r->handle) {
      r->handle.destroy();
      r->handle = {};
      r->done = true;
    }
    return;
  }
}

void Runtime::StopAllRoutines(Component& owner) {
  for (auto& r : routines_) {
    // The address alone is not enough: a new component may be created where a freed one was, and
    // the handle index and generation tell them apart.
    if (r->owner != &owner || r->ownerIndex != owner.handleIndex() || r->ownerGeneration != owner.handleGeneration())
      continue;
    if (r->done) continue;
    r->stopped = true;
    if (!r->running && r->handle) {
      r->handle.destroy();
      r->handle = {};
      r->done = true;
    }
  }
}

void Runtime::ResumeRoutines(WaitKind phase, float) {
  // Timed waits and conditions are checked in the frame phase (after Update).
  size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    RoutineRecord* r = routines_[i].get();
    if (r->done || r->stopped || !r->handle || r->running) continue;
    // The handle is checked before the raw owner pointer is used, which would dangle if the
    // component were gone. The frame is freed later by CollectFinishedRoutines.
    Object* ownerObj = Handles::Resolve(r->ownerIndex, r->ownerGeneration);
    if (!ownerObj) {
      r->stopped = true;
      continue;
    }
    Component* owner = r->owner;
    if (!owner->gameObject().isLive()) continue;  // suspended; timed waits freeze
    // Frame-phase waits begun during this frame count from the next one.
    bool begunThisFrame = r->waitFrame == time_.frameCount + 1;
    bool resume = false;
    switch (r->wait) {
      // This wait and the next may end in the frame in which they began: WaitForEndOfFrame awaited
      // in Update resumes after this frame's rendering.
      case WaitKind::FixedUpdate: resume = phase == WaitKind::FixedUpdate; break;
      case WaitKind::EndOfFrame: resume = phase == WaitKind::EndOfFrame; break;
      case WaitKind::NextFrame:
      case WaitKind::None: resume = phase == WaitKind::NextFrame && !begunThisFrame; break;
      case WaitKind::Seconds:
        if (phase == WaitKind::NextFrame && !begunThisFrame) {
          // A wait of 0.5 with a deltaTime of 0.25 drops to 0.25 in the first frame after it began
          // and to 0 in the second, where it resumes. The tolerance absorbs rounding.
          r->remaining -= time_.deltaTime;
          resume = r->remaining <= 1e-7;
        }
        break;
      case WaitKind::SecondsRealtime:
        if (phase == WaitKind::NextFrame && !begunThisFrame) {
          r->remaining -= time_.unscaledDeltaTime;
          resume = r->remaining <= 1e-7;
        }
        break;
      case WaitKind::Until:
        if (phase == WaitKind::NextFrame && !begunThisFrame) resume = !r->until || r->until();
        break;
      case WaitKind::Routine:
        if (phase == WaitKind::NextFrame && !begunThisFrame) resume = !RoutineRunning(RoutineHandle{r->waitFor});
        break;
    }
    if (!resume) continue;
    // Cleared before resuming, because the routine records its next wait during resume and
    // clearing afterwards would wipe it.
    r->wait = WaitKind::None;
    r->until = nullptr;
    // While this is set, StopRoutine and StopAllRoutines only mark the record and leave the frame
    // to the code below.
    r->running = true;
    r->handle.resume();
    r->running = false;
    if (r->handle && r->handle.done()) r->done = true;
    if ((r->done || r->stopped) && r->handle) {
      r->handle.destroy();
      r->handle = {};
      r->done = true;
    }
  }
}

void Runtime::CollectFinishedRoutines() {
  for (auto& r : routines_) {
    if (r->stopped && !r->running && r->handle) {
      r->handle.destroy();
      r->handle = {};
      r->done = true;
    }
    // Covers routines whose owner has gone without their being stopped.
    if (!r->done && !Handles::Resolve(r->ownerIndex, r->ownerGeneration)) {
      if (r->handle) r->handle.destroy();
      r->handle = {};
      r->done = true;
    }
  }
  // A record whose routine is still executing is kept, since the code that resumed it reads the
  // record again afterwards.
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                 [](const std::unique_ptr<RoutineRecord>& r) { return r->done && !r->running; }),
                  routines_.end());
}

// ---- quitting and hashing ----------------------------------------------------------------------------

void Runtime::Quit() {
  if (quitting_) return;
  quitting_ = true;
  quitRequested_ = true;
  // Gathered first as Refs, because an OnApplicationQuit handler may destroy objects or change the
  // tree.
  std::vector<Ref<Component>> all;
  for (Scene* s : loadedScenes())
    for (const auto& r : s->roots())
      r->Visit([&](GameObject& g) {
        for (const auto& c : g.components()) all.emplace_back(c.get());
        return true;
      });
  for (auto& ref : all)
    if (Component* c = ref.get(); c && c->awoken() && c->gameObject().isLive()) c->OnApplicationQuit();
  for (auto& cb : quitCallbacks) cb();
}

uint64_t Runtime::StateHash() const {
  StateHasher h;
  for (Scene* s : loadedScenes())
    for (const auto& r : s->roots())
      r->Visit([&](GameObject& g) {
        h.Add(std::string_view(g.name()));
        h.Add(g.activeSelf());
        for (const auto& c : g.components()) c->HashState(h);
        return true;
      });
  for (const auto& sys : systems_) sys->HashState(h);
  return h.value();
}

// ---- time -----------------------------------------------------------------------------------------

TimeState& Time::state() { return Runtime::Current().time(); }
float Time::time() {
  const auto& t = state();
  return static_cast<float>(t.inFixedTimeStep ? t.fixedTime : t.time);
}
float Time::deltaTime() {
  const auto& t = state();
  return t.inFixedTimeStep ? t.fixedDeltaTime : t.deltaTime;
}
float Time::fixedDeltaTime() { return state().fixedDeltaTime; }
// The lower limit keeps the step positive, so Frame's loop goes on running steps: a value of 0 is
// stored as 0.0001.
void Time::setFixedDeltaTime(float s) { state().fixedDeltaTime = std::max(1e-4f, s); }
float Time::fixedTime() { return static_cast<float>(state().fixedTime); }
float Time::timeScale() { return state().timeScale; }
// A scale of 0 pauses game time, fixed steps and WaitForSeconds, while unscaled time and
// WaitForSecondsRealtime go on.
void Time::setTimeScale(float s) { state().timeScale = std::clamp(s, 0.f, 100.f); }
float Time::unscaledTime() { return static_cast<float>(state().unscaledTime); }
float Time::unscaledDeltaTime() { return state().unscaledDeltaTime; }
// The sum of the deltas given to Frame, not a reading of the system clock, so it stands still
// between frames.
float Time::realtimeSinceStartup() { return static_cast<float>(state().unscaledTime); }
float Time::maximumDeltaTime() { return state().maximumDeltaTime; }
void Time::setMaximumDeltaTime(float s) { state().maximumDeltaTime = std::max(1e-4f, s); }
uint64_t Time::frameCount() { return state().frameCount; }
bool Time::inFixedTimeStep() { return state().inFixedTimeStep; }

}  // namespace engine
