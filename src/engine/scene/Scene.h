#pragma once
// A scene owns its root objects. Running scenes give their objects lifecycle calls; two special scenes
// never unload: the kept-alive scene (objects marked DontDestroyOnLoad) and the template store
// (templates, never running). A staging scene holds a scene while it is built and checked.

#include <memory>
#include <string>
#include <vector>

namespace engine {

class GameObject;

enum class SceneKind { Normal, KeptAlive, Templates, Staging };

class Scene {
 public:
  Scene(std::string name, SceneKind kind, int buildIndex = -1);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }
  SceneKind kind() const { return kind_; }
  /// Objects of a running scene receive lifecycle calls.
  bool running() const { return running_; }
  bool isLoaded() const { return kind_ == SceneKind::Normal || kind_ == SceneKind::KeptAlive; }

  std::vector<GameObject*> GetRootGameObjects() const;
  const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
  int rootCount() const { return static_cast<int>(roots_.size()); }

 private:
  friend class GameObject;
  friend class Runtime;
  friend class TreeBuilder;
  friend class Transform;
  std::string name_;
  SceneKind kind_;
  int buildIndex_;
  bool running_ = false;
  std::vector<std::unique_ptr<GameObject>> roots_;
};

}  // namespace engine
