#pragma once
// The asset store of a Runtime: data files below one root folder (assets/). It loads scenes, templates
// (assets/prefabs/**.json, kept in the runtime's template store and never running), settings resources
// by name (assets/resources/NAME.json) and typed assets through loaders that engine modules register
// (meshes, materials, sounds...). Paths are relative to the root and may not leave it.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/Asset.h"
#include "engine/assets/ScriptableObject.h"
#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"

namespace engine {

class GameObject;

class Assets : public System {
 public:
  using Json = nlohmann::json;
  /// Makes an asset from a path string or an inline description. Returns null and fills `error` on failure.
  using Loader = std::function<std::shared_ptr<Asset>(const Json& desc, Assets& assets, std::string& error)>;

  /// `root` holds the authored data; files generated at build time (meshes, sounds) are looked up in
  /// the generated folder after it.
  explicit Assets(std::string root, std::vector<std::string> extraRoots = {DefaultGeneratedRoot()});
  ~Assets() override;

  /// Adds an asset store to the runtime and makes it the runtime's scene source.
  static Assets& Install(Runtime& runtime, std::string root, std::vector<std::string> extraRoots = {DefaultGeneratedRoot()});
  /// The current runtime's store (installed with the default root when there is none).
  static Assets& Get();
  /// $CRUMPLE_ASSETS, else the folder the build was configured with.
  static std::string DefaultRoot();
  /// $CRUMPLE_GENERATED_ASSETS, else the build's generated-assets folder.
  static std::string DefaultGeneratedRoot();

  const std::string& root() const { return root_; }
  /// Path of a file below the first root that has it (the main root when none has it); empty (with
  /// `error`) when the path is unsafe.
  std::string Resolve(std::string_view relative, std::string& error) const;
  /// Reads and parses a JSON file below the root.
  bool ReadJson(std::string_view relative, Json& out, std::string& error) const;

  /// The root object of a template, loading it on first use. Null with `error` on failure.
  GameObject* Template(std::string_view path, std::string& error);
  /// A settings resource by name, loaded on first use and kept; failures are not cached.
  ScriptableObject* Resource(std::string_view name, std::string& error);
  std::shared_ptr<Asset> LoadAsset(std::type_index type, const Json& desc, std::string& error);
  template <class T>
  std::shared_ptr<T> Load(std::string_view path) {
    std::string error;
    auto a = LoadAsset(std::type_index(typeid(T)), Json(std::string(path)), error);
    if (!a) Log::Error("{}", error);
    return std::dynamic_pointer_cast<T>(a);
  }

  static void RegisterLoader(std::type_index type, Loader loader);
  template <class T>
  static void RegisterLoader(Loader loader) {
    RegisterLoader(std::type_index(typeid(T)), std::move(loader));
  }

  /// Builds the objects of a scene or template file into `scene` (not running). Throws LoadError.
  std::vector<std::unique_ptr<GameObject>> BuildObjects(const Json& file, const std::string& fileName, Scene& scene);

  /// Drops cached resources and templates (tests; the next use loads them again).
  void Clear();

 private:
  std::string root_;
  std::vector<std::string> extraRoots_;
  std::unordered_map<std::string, GameObject*> templates_;
  std::vector<std::string> loadingTemplates_;
  std::unordered_map<std::string, std::unique_ptr<ScriptableObject>> resources_;
  std::unordered_set<std::string> loadingResources_;
  std::unordered_map<std::string, std::shared_ptr<Asset>> assetCache_;
};

namespace Resources {
/// The settings resource of that name and type, or null (logged) when it cannot be loaded.
template <class T>
T* Load(std::string_view name) {
  std::string error;
  ScriptableObject* o = Assets::Get().Resource(name, error);
  if (!o) {
    Log::Error("resource \"{}\" could not be loaded: {}", name, error);
    return nullptr;
  }
  T* t = dynamic_cast<T*>(o);
  if (!t) Log::Error("resource \"{}\" is not a {}", name, typeid(T).name());
  return t;
}
}  // namespace Resources

}  // namespace engine
