#pragma once
// The running game: scenes, time, the frame loop and the engine systems (physics, input, render,
// audio) plugged into it. One Runtime is current at a time; tests make their own.
//
// One frame (Frame(realDelta)):
//   0. pending Starts
//   1. fixed steps while the accumulator holds one (frame delta capped at maximumDeltaTime, then
//      scaled by timeScale): FixedUpdate on each component; systems' FixedStep (the physics step);
//      systems' AfterFixedStep (contact, trigger and joint callbacks); routines waiting for the fixed
//      step; pending Starts.
//   2. systems' BeforeUpdate (input sampled); pending Starts; Update; routines resumed (next frame,
//      timed waits, conditions).
//   3. LateUpdate; systems' Render (cameras, drawing); routines waiting for the end of the frame;
//      deferred destroys; a requested scene load.
// Start runs once per component, before its first FixedUpdate or Update; components activated during
// another Start are started in the same pass, before the first frame of the new objects.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/routines/Routine.h"
#include "engine/core/Ref.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"

namespace engine {

class Component;
class GameObject;
class Object;
class StateHasher;

/// An engine service driven by the frame loop. Hooks run in the order the systems were added.
class System {
 public:
  virtual ~System() = default;
  virtual void FixedStep(float /*dt*/) {}
  virtual void AfterFixedStep() {}
  virtual void BeforeUpdate() {}
  virtual void Render() {}
  virtual void EndOfFrame() {}
  /// Called before a scene's objects are destroyed on unload.
  virtual void SceneUnloading(Scene&) {}
  virtual void HashState(StateHasher&) const {}
};

/// Where scenes come from. Parse may run on a worker thread (it must touch no engine object); Build runs
/// on the main thread and fills `staging` with objects that are not yet running. On failure either
/// returns false with `error` naming the file, object and field, and the staging scene is discarded whole.
class SceneSource {
 public:
  virtual ~SceneSource() = default;
  virtual std::shared_ptr<const void> Parse(const std::string& name, std::string& error) = 0;
  virtual bool Build(const std::string& name, const void* parsed, Scene& staging, std::string& error) = 0;
};

class AsyncOperation {
 public:
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  /// While false the load stops at 0.9 and waits.
  bool allowSceneActivation = true;
  const std::string& error() const { return error_; }

 private:
  friend class Runtime;
  float progress_ = 0.f;
  bool done_ = false;
  std::string error_;
};

class Runtime {
 public:
  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  /// The current runtime; asserts when there is none.
  static Runtime& Current();
  static Runtime* TryCurrent();

  // ---- frame loop ----
  /// Runs one whole frame with the given real delta in seconds.
  void Frame(float realDeltaSeconds);
  /// Runs frames of `frameDelta` until `seconds` of game time have passed.
  void RunFor(float seconds, float frameDelta = 1.f / 60.f);
  TimeState& time() { return time_; }
  /// True while Frame() runs.
  bool inFrame() const { return inFrame_; }
  const TimeState& time() const { return time_; }

  // ---- systems ----
  template <class T>
  T* AddSystem(std::unique_ptr<T> system) {
    T* raw = system.get();
    bool replaced = false;
    for (auto& [type, sys] : systemsByType_)
      if (*type == typeid(T)) {
        sys = raw;
        replaced = true;
      }
    if (!replaced) systemsByType_.emplace_back(&typeid(T), raw);
    systems_.push_back(std::move(system));
    return raw;
  }
  /// A handful of systems, asked for on every query: a short list compared by type, not a hash of the
  /// type's name.
  template <class T>
  T* GetSystem() const {
    for (const auto& [type, sys] : systemsByType_)
      if (*type == typeid(T)) return static_cast<T*>(sys);
    return nullptr;
  }

  // ---- scenes ----
  Scene& activeScene();
  void SetActiveScene(Scene& scene);
  Scene& keptAliveScene() { return *keptAlive_; }
  Scene& templateStore() { return *templates_; }
  /// Loaded normal scenes in load order, then the kept-alive scene.
  std::vector<Scene*> loadedScenes() const;
  /// A new empty running scene, made active when `makeActive`.
  Scene& CreateScene(const std::string& name, bool makeActive = true, int buildIndex = -1);

  void SetSceneSource(std::unique_ptr<SceneSource> source) { sceneSource_ = std::move(source); }
  SceneSource* sceneSource() const { return sceneSource_.get(); }
  void SetBuildList(std::vector<std::string> sceneNames) { buildList_ = std::move(sceneNames); }
  const std::vector<std::string>& buildList() const { return buildList_; }
  int BuildIndexOf(const std::string& name) const;

  /// Replaces every loaded normal scene with the named one at the end of this frame.
  void LoadScene(const std::string& name);
  void LoadScene(int buildIndex);
  /// Loads now (outside the frame loop: start-up and tests). False, with the error logged, on failure;
  /// the scenes loaded before stay as they were.
  bool LoadSceneNow(const std::string& name, std::string* error = nullptr);
  /// Builds the scene in the background; progress reaches 0.9 when ready, then it replaces the loaded
  /// scenes at the end of a frame once allowSceneActivation is true.
  std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
  /// Background loads finish their parse by the first end of frame after they start (the frame waits
  /// for the worker), so that a headless run takes the same frames on every machine. The app sets it
  /// for headless runs; windowed runs keep the frame loop going while the worker parses.
  bool waitForBackgroundLoads = false;

  // ---- lifecycle bookkeeping (used by GameObject, Component, Object) ----
  void QueueDestroy(Object* object, float delaySeconds);
  void DestroyNow(Object* object);
  void OnBecameActiveAndEnabled(Component* c);
  void OnNoLongerActiveAndEnabled(Component* c);
  void RunPendingStarts();
  /// Raised after a new scene has been loaded and its objects woken (before their Start).
  std::vector<std::function<void(Scene&)>> sceneLoadedCallbacks;

  // ---- routines ----
  RoutineHandle StartRoutine(Component& owner, Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines(Component& owner);
  bool RoutineRunning(RoutineHandle handle) const;
  RoutineRecord* RecordOf(Routine::Handle h) const;

  // ---- quitting ----
  /// Calls OnApplicationQuit on every live component (once) and marks the runtime as quitting.
  void Quit();
  bool quitRequested() const { return quitRequested_; }
  bool isQuitting() const { return quitting_; }
  std::vector<std::function<void()>> quitCallbacks;

  /// Hash of the simulation state of the running scenes (transforms, components, systems).
  uint64_t StateHash() const;

 private:
  void RunFixedStep();
  void CallFrame(void (Component::*fn)());
  void CompactFrameList();
  void ResumeRoutines(WaitKind kind, float dt);
  void CollectFinishedRoutines();
  void ProcessDestroys();
  void ProcessSceneLoad();
  bool BuildScene(const std::string& name, const void* parsed, std::string& error);
  void PollAsyncLoads();
  void UnloadScene(Scene& scene);
  void DestroyGameObjectNow(GameObject* go);
  void DestroyComponentNow(Component* c);

  TimeState time_;
  std::vector<std::unique_ptr<System>> systems_;
  std::vector<std::pair<const std::type_info*, System*>> systemsByType_;

  std::vector<std::unique_ptr<Scene>> scenes_;  // normal scenes in load order
  std::unique_ptr<Scene> keptAlive_;
  std::unique_ptr<Scene> templates_;
  Scene* active_ = nullptr;

  std::vector<Component*> frameList_;
  bool frameListHoles_ = false;
  std::deque<Ref<Component>> pendingStarts_;
  bool runningStarts_ = false;

  struct PendingDestroy {
    uint32_t index, generation;
    double dueTime;
  };
  std::vector<PendingDestroy> destroyQueue_;

  std::vector<std::unique_ptr<RoutineRecord>> routines_;
  uint64_t nextRoutineId_ = 1;

  std::unique_ptr<SceneSource> sceneSource_;
  std::vector<std::string> buildList_;
  struct SceneRequest;
  std::unique_ptr<SceneRequest> sceneRequest_;
  std::vector<std::unique_ptr<SceneRequest>> asyncLoads_;

  bool inFrame_ = false;
  bool quitRequested_ = false;
  bool quitting_ = false;
  Runtime* previous_ = nullptr;
};

}  // namespace engine
