/*
 * Turns JSON files into scene objects, templates, settings resources and typed assets, and caches
 * all but the scenes. Scenes and templates both go through BuildObjects, where a FileReader first
 * builds the detached object tree and then fills in component fields; only a tree that passed both
 * steps is attached to its scene. Fields that name templates, resources or assets call back into
 * the same store, so loads nest, and the two loading lists stop files that lead back to
 * themselves. Parsing problems travel as LoadError inside a load and become a null or false result
 * with an error text at the store's entry points.
 */
#include "engine/assets/Assets.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/assets/Instantiate.h"
#include "engine/assets/ProjectSettings.h"
#include "engine/assets/Registry.h"
#include "engine/assets/Serialize.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

#ifndef CRUMPLE_ASSET_DIR
// Used when the build defines no folder. The path is relative, so it then depends on the working
// directory of the process.
#define CRUMPLE_ASSET_DIR "assets"
#endif
#ifndef CRUMPLE_GENERATED_ASSET_DIR
#define CRUMPLE_GENERATED_ASSET_DIR "generated-assets"
#endif

namespace engine {

namespace fs = std::filesystem;

namespace {

// The map is a local static, so it is constructed on first use and a loader may be registered
// during static initialization of another source file. It is shared by every Assets instance in
// the process.
std::unordered_map<std::type_index, Assets::Loader>& Loaders() {
  static std::unordered_map<std::type_index, Assets::Loader> loaders;
  return loaders;
}

/// Reads the objects of one file. Pass 1 builds the tree (objects, components, template instances);
/// pass 2 reads the fields, so that references may point anywhere in the file.
class FileReader final : public RefResolver {
 public:
  // The context keeps a pointer to this reader as its resolver, so a reader must stay where it was
  // constructed and must not be copied or moved.
  FileReader(Assets& assets, std::string file, Scene& scene) : assets_(assets), scene_(scene) { ctx_.file = std::move(file); ctx_.resolver = this; }

  // Returns the finished roots, still detached, and leaves the reader used up. The pending lists
  // point into `file`, so the caller's JSON must stay alive and unchanged until this returns.
  // Checks here and below count on Fail leaving by an exception: the code after them uses the
  // value without testing it again.
  std::vector<std::unique_ptr<GameObject>> Read(const Json& file) {
    if (!file.is_object()) ctx_.Fail("expected an object with an \"objects\" list");
    for (auto it = file.begin(); it != file.end(); ++it)
      if (it.key() != "objects") ctx_.Fail(fmt::format("unknown top-level key \"{}\"", it.key()));
    if (!file.contains("objects") || !file["objects"].is_array()) ctx_.Fail("expected an \"objects\" list");
    const Json& objects = file["objects"];
    for (size_t i = 0; i < objects.size(); ++i) {
      const Json& o = objects[i];
      // The name is only a label for error messages at this point, so a missing or wrong one falls
      // back to the index, such as "objects[2]", and BuildObject does the real check.
      std::string where = o.is_object() && o.contains("name") && o["name"].is_string() ? o["name"].get<std::string>()
                                                                                        : fmt::format("objects[{}]", i);
      auto obj = BuildObject(o, "", where);
      roots_.push_back(std::move(obj));
    }
    // Fields wait until all roots are in roots_, because ResolvePath searches that list. Overrides
    // come second so that they win: if an instance adds a Light under "components" and also names
    // Light under "overrides", the override's values are written last.
    for (auto& p : pendingFields_) ReadComponentFields(p);
    for (auto& o : pendingOverrides_) ReadOverrideFields(o);
    return std::move(roots_);
  }

  // RefResolver
  GameObject* ResolvePath(std::string_view path, std::string& error) override {
    if (path.empty()) {
      error = "an empty object path";
      return nullptr;
    }
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    GameObject* found = nullptr;
    // Matches are counted rather than stopping at the first, so that an ambiguous name is reported
    // instead of silently picking whichever object came first.
    int matches = 0;
    for (auto& r : roots_)
      if (r->name() == first) {
        found = r.get();
        ++matches;
      }
    if (matches == 0) {
      error = fmt::format("no object \"{}\" in this file", path);
      return nullptr;
    }
    if (matches > 1) {
      error = fmt::format("the path \"{}\" is ambiguous: {} objects are named \"{}\"", path, matches, first);
      return nullptr;
    }
    std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    while (!rest.empty()) {
      size_t s = rest.find('/');
      std::string_view part = rest.substr(0, s);
      GameObject* next = nullptr;
      int n = 0;
      for (const auto& c : found->children())
        if (c->name() == part) {
          next = c.get();
          ++n;
        }
      if (n == 0) {
        error = fmt::format("no object \"{}\" in this file", path);
        return nullptr;
      }
      if (n > 1) {
        error = fmt::format("the path \"{}\" is ambiguous: {} children are named \"{}\"", path, n, part);
        return nullptr;
      }
      found = next;
      rest = s == std::string_view::npos ? std::string_view() : rest.substr(s + 1);
    }
    return found;
  }
  GameObject* Template(std::string_view path, std::string& error) override { return assets_.Template(path, error); }
  Object* Resource(std::string_view name, std::string& error) override { return assets_.Resource(name, error); }
  std::shared_ptr<Asset> LoadAsset(std::type_index type, const Json& desc, std::string& error) override {
    return assets_.LoadAsset(type, desc, error);
  }

 private:
  // What pass 2 needs to fill one component. `desc` points into the JSON being read and owns
  // nothing; `objectPath` is stored because the context has moved on to other objects by then.
  struct PendingFields {
    Ref<Component> component;
    const TypeInfo* info;
    const Json* desc;
    std::string objectPath;
  };
  struct PendingOverride {
    Ref<GameObject> target;
    const Json* body;
    std::string objectPath;
  };

  // These keys are the ones ApplyHeader handles. The key check in BuildObject and both override
  // steps use this list as well, so a new header setting has to be added here and in ApplyHeader
  // together.
  static bool IsHeaderKey(std::string_view k) {
    return k == "name" || k == "tag" || k == "layer" || k == "active" || k == "position" || k == "rotation" ||
           k == "scale";
  }

  // Changes only the settings present in `desc`. That lets the same code serve new objects,
  // template instances and overrides: whatever is left out keeps the value the object already has.
  void ApplyHeader(GameObject& go, const Json& desc) {
    if (desc.contains("name")) {
      FieldScope s(ctx_, "name");
      if (!desc["name"].is_string() || desc["name"].get<std::string>().empty()) ctx_.Fail("expected a non-empty name");
      go.setName(desc["name"].get<std::string>());
    }
    if (desc.contains("tag")) {
      FieldScope s(ctx_, "tag");
      if (!desc["tag"].is_string()) ctx_.Fail("expected a tag name");
      std::string tag = desc["tag"].get<std::string>();
      if (!ProjectSettings::Get().HasTag(tag)) ctx_.Fail(fmt::format("unknown tag \"{}\" (add it to project.json)", tag));
      go.setTag(tag);
    }
    if (desc.contains("layer")) {
      FieldScope s(ctx_, "layer");
      const Json& l = desc["layer"];
      // Stays -1 when the value is neither an integer nor a string, so 2.5 or true fails the same
      // range check as 32. Valid layers are 0 to 31.
      int layer = -1;
      if (l.is_number_integer()) layer = l.get<int>();
      else if (l.is_string()) layer = LayerMask::NameToLayer(l.get<std::string>());
      if (layer < 0 || layer > 31) ctx_.Fail(fmt::format("unknown layer {}", l.dump()));
      go.setLayer(layer);
    }
    if (desc.contains("active")) {
      FieldScope s(ctx_, "active");
      bool a = true;
      Serializer<bool>::Read(a, desc["active"], ctx_);
      TreeBuilder::SetActiveSilently(go, a);
    }
    Transform& t = go.transform();
    if (desc.contains("position")) {
      FieldScope s(ctx_, "position");
      Vector3 p;
      Serializer<Vector3>::Read(p, desc["position"], ctx_);
      t.setLocalPosition(p);
    }
    if (desc.contains("rotation")) {
      FieldScope s(ctx_, "rotation");
      Quaternion q;
      Serializer<Quaternion>::Read(q, desc["rotation"], ctx_);
      t.setLocalRotation(q);
    }
    if (desc.contains("scale")) {
      FieldScope s(ctx_, "scale");
      const Json& sc = desc["scale"];
      // A single number means uniform scale: 2 gives 2 on all three axes. Anything else must read
      // as a vector.
      Vector3 v(1.f);
      if (sc.is_number()) v = Vector3(sc.get<float>());
      else Serializer<Vector3>::Read(v, sc, ctx_);
      t.setLocalScale(v);
    }
  }

  // Creates the components with their default values and queues their descriptions; no field is
  // read here, since a field may refer to an object that does not exist yet.
  void AddComponents(GameObject& go, const Json& list, const std::string& path) {
    FieldScope s(ctx_, "components");
    if (!list.is_array()) ctx_.Fail("expected a list of components");
    for (size_t i = 0; i < list.size(); ++i) {
      const Json& desc = list[i];
      FieldScope item(ctx_, fmt::format("[{}]", i));
      if (!desc.is_object() || !desc.contains("type") || !desc["type"].is_string())
        ctx_.Fail("a component is an object with a \"type\"");
      std::string type = desc["type"].get<std::string>();
      const TypeInfo* info = Registry::Get().Find(type);
      // The kind test is what makes the cast to Component below valid, because the registry also
      // holds resource types.
      if (!info || info->kind != TypeKind::Component) ctx_.Fail(fmt::format("unknown component type \"{}\"", type));
      std::unique_ptr<Object> made = info->create();
      auto* comp = static_cast<Component*>(made.release());
      TreeBuilder::AddSilently(go, std::unique_ptr<Component>(comp));
      pendingFields_.push_back({Ref<Component>(comp), info, &desc, path});
    }
  }

  // Builds one object and, by recursion, everything below it. The order matters: header first,
  // because the path uses the final name; then added components; then overrides; then children.
  // Overrides therefore see the template's own objects and the components just added to the root,
  // but not the children listed in this file.
  std::unique_ptr<GameObject> BuildObject(const Json& desc, const std::string& parentPath, const std::string& where) {
    ctx_.objectPath = parentPath.empty() ? where : parentPath + "/" + where;
    if (!desc.is_object()) ctx_.Fail("an object entry must be a JSON object");
    std::unique_ptr<GameObject> go;
    bool isInstance = desc.contains("prefab");
    for (auto it = desc.begin(); it != desc.end(); ++it) {
      const std::string& k = it.key();
      // "overrides" is accepted only next to "prefab"; on a plain object it is reported as an
      // unknown key.
      bool ok = IsHeaderKey(k) || k == "components" || k == "children" || (isInstance && (k == "prefab" || k == "overrides"));
      if (!ok) ctx_.Fail(fmt::format("unknown key \"{}\" in an object", k));
    }
    if (isInstance) {
      if (!desc["prefab"].is_string()) ctx_.Fail("\"prefab\" names a template by path");
      std::string error;
      GameObject* tmpl = assets_.Template(desc["prefab"].get<std::string>(), error);
      if (!tmpl) ctx_.Fail(error);
      CloneContext cc;
      go = TreeBuilder::CloneTree(*tmpl, &scene_, cc);
    } else {
      if (!desc.contains("name")) ctx_.Fail("an object needs a \"name\"");
      go = TreeBuilder::NewDetached(&scene_, "");
    }
    ApplyHeader(*go, desc);
    // The path is computed again because `where` was provisional. An instance without a "name"
    // takes the template root's name, so under "Room" the label "Room/children[0]" becomes
    // "Room/Lamp" for a template whose root is called Lamp.
    std::string path = parentPath.empty() ? go->name() : parentPath + "/" + go->name();
    ctx_.objectPath = path;
    if (desc.contains("components")) AddComponents(*go, desc["components"], path);
    if (isInstance && desc.contains("overrides")) ApplyOverrideStructure(*go, desc["overrides"], path);
    if (desc.contains("children")) {
      const Json& children = desc["children"];
      if (!children.is_array()) ctx_.Fail("\"children\" must be a list");
      for (size_t i = 0; i < children.size(); ++i) {
        std::string childName = children[i].is_object() && children[i].contains("name") && children[i]["name"].is_string()
                                    ? children[i]["name"].get<std::string>()
                                    : fmt::format("children[{}]", i);
        TreeBuilder::AddChild(*go, BuildObject(children[i], path, childName));
        ctx_.objectPath = path;
      }
    }
    return go;
  }

  // The pass 1 half of overrides: finds the targets, checks the component names, applies header
  // settings and adds components. The field values wait in pendingOverrides_ for
  // ReadOverrideFields.
  void ApplyOverrideStructure(GameObject& instance, const Json& overrides, const std::string& path) {
    FieldScope s(ctx_, "overrides");
    if (!overrides.is_object()) ctx_.Fail("\"overrides\" maps object paths inside the template (\".\" for its root) to changes");
    for (auto it = overrides.begin(); it != overrides.end(); ++it) {
      FieldScope key(ctx_, "\"" + it.key() + "\"");
      GameObject* target = &instance;
      if (it.key() != ".") {
        Transform* t = instance.transform().Find(it.key());
        if (!t) ctx_.Fail(fmt::format("the template has no object \"{}\"", it.key()));
        target = &t->gameObject();
      }
      const Json& body = it.value();
      if (!body.is_object()) ctx_.Fail("an override is an object");
      for (auto b = body.begin(); b != body.end(); ++b) {
        if (IsHeaderKey(b.key()) || b.key() == "components") continue;
        const TypeInfo* info = Registry::Get().Find(b.key());
        if (!info || info->kind != TypeKind::Component)
          ctx_.Fail(fmt::format("\"{}\" is neither an object setting nor a component type", b.key()));
        // This test runs before the body's own "components" are added, so an override cannot name
        // a type that the same body is only now adding. ReadOverrideFields relies on the test: it
        // uses the component it finds without a null check.
        bool has = false;
        for (const auto& c : target->components())
          if (Registry::Get().Of(*c) == info) has = true;
        if (!has) ctx_.Fail(fmt::format("\"{}\" has no {} component to override", target->name(), b.key()));
      }
      ApplyHeader(*target, body);
      std::string targetPath = path + (it.key() == "." ? "" : "/" + it.key());
      if (body.contains("components")) AddComponents(*target, body["components"], targetPath);
      pendingOverrides_.push_back({Ref<GameObject>(target), &body, targetPath});
    }
  }

  void ReadComponentFields(PendingFields& p) {
    ctx_.objectPath = p.objectPath;
    Component* c = p.component.get();
    FieldScope s(ctx_, p.info->name);
    const Json& desc = *p.desc;
    if (desc.contains("enabled")) {
      bool e = true;
      FieldScope f(ctx_, "enabled");
      Serializer<bool>::Read(e, desc["enabled"], ctx_);
      c->setEnabled(e);
    }
    ReadFields<Object>(*c, p.info->fields, desc, ctx_, p.info->name, {"type", "enabled"});
  }

  // The pass 2 half of overrides. When the target has several components of one type, only the
  // first in its component list is changed.
  void ReadOverrideFields(PendingOverride& o) {
    ctx_.objectPath = o.objectPath;
    GameObject* target = o.target.get();
    const Json& body = *o.body;
    for (auto b = body.begin(); b != body.end(); ++b) {
      if (IsHeaderKey(b.key()) || b.key() == "components") continue;
      const TypeInfo* info = Registry::Get().Find(b.key());
      Component* comp = nullptr;
      for (const auto& c : target->components())
        if (Registry::Get().Of(*c) == info) {
          comp = c.get();
          break;
        }
      FieldScope s(ctx_, b.key());
      if (b.value().contains("enabled")) {
        bool e = true;
        FieldScope f(ctx_, "enabled");
        Serializer<bool>::Read(e, b.value()["enabled"], ctx_);
        comp->setEnabled(e);
      }
      ReadFields<Object>(*comp, info->fields, b.value(), ctx_, info->name, {"enabled"});
    }
  }

  Assets& assets_;
  Scene& scene_;
  ReadContext ctx_;
  std::vector<std::unique_ptr<GameObject>> roots_;
  std::vector<PendingFields> pendingFields_;
  std::vector<PendingOverride> pendingOverrides_;
};

/// References inside a resource file: templates, other resources and assets; no objects.
class ResourceResolver final : public RefResolver {
 public:
  explicit ResourceResolver(Assets& a) : assets_(a) {}
  GameObject* ResolvePath(std::string_view path, std::string& error) override {
    error = fmt::format("a settings resource cannot refer to the object \"{}\"", path);
    return nullptr;
  }
  GameObject* Template(std::string_view path, std::string& error) override { return assets_.Template(path, error); }
  Object* Resource(std::string_view name, std::string& error) override { return assets_.Resource(name, error); }
  std::shared_ptr<Asset> LoadAsset(std::type_index type, const Json& desc, std::string& error) override {
    return assets_.LoadAsset(type, desc, error);
  }

 private:
  Assets& assets_;
};

// Connects the runtime's scene loading to the store in two steps: Parse only reads the JSON, and
// Build turns that result into objects. Build casts its `parsed` argument back to Json, so it must
// be given a pointer that came from Parse.
class AssetSceneSource final : public SceneSource {
 public:
  explicit AssetSceneSource(Assets& a) : assets_(a) {}
  std::shared_ptr<const void> Parse(const std::string& name, std::string& error) override {
    auto j = std::make_shared<Json>();
    if (!assets_.ReadJson("scenes/" + name + ".json", *j, error)) return nullptr;
    return j;
  }
  bool Build(const std::string& name, const void* parsed, Scene& staging, std::string& error) override {
    const Json& j = *static_cast<const Json*>(parsed);
    try {
      auto roots = assets_.BuildObjects(j, "scenes/" + name + ".json", staging);
      // Roots are attached only after the whole file has been built, so a LoadError leaves none of
      // this scene's objects in `staging`.
      for (auto& r : roots) TreeBuilder::Attach(std::move(r), nullptr, staging);
      return true;
    } catch (const LoadError& e) {
      error = e.what();
      return false;
    }
  }

 private:
  Assets& assets_;
};

// Checks the path text alone, without touching the disk. It refuses an empty path, a leading slash
// or backslash, and any part that equals ".." or contains a backslash or a null character. Parts
// are compared whole: "a/../b" is refused, while "a..b" passes.
bool SafeRelative(std::string_view p) {
  if (p.empty() || p.front() == '/' || p.front() == '\\') return false;
  size_t start = 0;
  // `start` may equal the size: after "a/" the last part is empty, which substr allows, and the
  // loop then ends because no further slash is found.
  while (start <= p.size()) {
    size_t end = p.find('/', start);
    std::string_view part = p.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (part == ".." || part.find('\\') != std::string_view::npos || part.find('\0') != std::string_view::npos)
      return false;
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return true;
}

}  // namespace

Assets::Assets(std::string root, std::vector<std::string> extraRoots)
    : root_(std::move(root)), extraRoots_(std::move(extraRoots)) {}

Assets::~Assets() = default;

// The runtime owns the store, and the scene source keeps a reference to it, so the store has to be
// added first. The build list is copied from the project settings at this moment.
Assets& Assets::Install(Runtime& runtime, std::string root, std::vector<std::string> extraRoots) {
  Assets* a = runtime.AddSystem(std::make_unique<Assets>(std::move(root), std::move(extraRoots)));
  runtime.SetSceneSource(std::make_unique<AssetSceneSource>(*a));
  runtime.SetBuildList(ProjectSettings::Get().buildScenes);
  return *a;
}

Assets& Assets::Get() {
  Runtime& rt = Runtime::Current();
  if (Assets* a = rt.GetSystem<Assets>()) return *a;
  return Install(rt, DefaultRoot());
}

std::string Assets::DefaultRoot() {
  // A variable that is set but empty counts as not set.
  if (const char* env = std::getenv("CRUMPLE_ASSETS"); env && *env) return env;
  return CRUMPLE_ASSET_DIR;
}

std::string Assets::DefaultGeneratedRoot() {
  if (const char* env = std::getenv("CRUMPLE_GENERATED_ASSETS"); env && *env) return env;
  return CRUMPLE_GENERATED_ASSET_DIR;
}

// The main root wins over the extra roots, which are tried in order. When no root has the file,
// the main root's path is still returned, so a result is no proof that the file exists. An empty
// result means a refused path, and ReadJson depends on that meaning.
std::string Assets::Resolve(std::string_view relative, std::string& error) const {
  if (!SafeRelative(relative)) {
    error = fmt::format("\"{}\" is not a safe path below the assets folder", relative);
    return {};
  }
  fs::path rel{std::string(relative)};
  fs::path main = fs::path(root_) / rel;
  if (fs::exists(main)) return main.string();
  for (const auto& r : extraRoots_) {
    fs::path p = fs::path(r) / rel;
    if (fs::exists(p)) return p.string();
  }
  return main.string();
}

bool Assets::ReadJson(std::string_view relative, Json& out, std::string& error) const {
  std::string path = Resolve(relative, error);
  if (path.empty()) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = fmt::format("{}: file not found (below {})", relative, root_);
    return false;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  try {
    // parse throws before the assignment, so `out` keeps its old value when the text is not valid
    // JSON.
    out = Json::parse(buffer.str());
  } catch (const Json::parse_error& e) {
    error = fmt::format("{}: not valid JSON: {}", relative, e.what());
    return false;
  }
  return true;
}

// Each file gets its own reader. A template loaded in the middle of a scene thus has separate
// roots, pending lists and error context, and its object paths resolve only within its own file.
std::vector<std::unique_ptr<GameObject>> Assets::BuildObjects(const Json& file, const std::string& fileName, Scene& scene) {
  FileReader reader(*this, fileName, scene);
  return reader.Read(file);
}

GameObject* Assets::Template(std::string_view pathIn, std::string& error) {
  std::string path(pathIn);
  if (auto it = templates_.find(path); it != templates_.end()) {
    if (it->second) return it->second;
  }
  // Catches cycles through other files too. If A holds an instance of B and B one of A, the inner
  // request for A finds it in the list and fails; B and then A fail in turn, each removing its own
  // entry. The path stays listed through both passes, so a field asking for its own template gets
  // this error as well.
  for (const auto& l : loadingTemplates_)
    if (l == path) {
      error = fmt::format("template \"{}\" contains itself", path);
      return nullptr;
    }
  std::string file = "prefabs/" + path + ".json";
  Json j;
  if (!ReadJson(file, j, error)) return nullptr;
  loadingTemplates_.push_back(path);
  Scene& store = Runtime::Current().templateStore();
  std::vector<std::unique_ptr<GameObject>> roots;
  try {
    roots = BuildObjects(j, file, store);
  } catch (const LoadError& e) {
    loadingTemplates_.pop_back();
    error = e.what();
    return nullptr;
  }
  loadingTemplates_.pop_back();
  // Checked before attaching and caching, so a file with no root or several leaves nothing in the
  // template store and is read again at the next request.
  if (roots.size() != 1) {
    error = fmt::format("{}: a template holds exactly one root object, this file has {}", file, roots.size());
    return nullptr;
  }
  GameObject* root = TreeBuilder::Attach(std::move(roots.front()), nullptr, store);
  templates_[path] = root;
  return root;
}

// The returned pointer belongs to resources_ and stays valid until Clear or the end of the store.
// Fields may load further resources through the resolver, which is why the name is marked as
// loading before any field is read and unmarked on failure too.
ScriptableObject* Assets::Resource(std::string_view nameIn, std::string& error) {
  std::string name(nameIn);
  if (auto it = resources_.find(name); it != resources_.end()) return it->second.get();
  if (loadingResources_.count(name)) {
    error = fmt::format("resource \"{}\" refers back to itself", name);
    return nullptr;
  }
  std::string file = "resources/" + name + ".json";
  Json j;
  if (!ReadJson(file, j, error)) return nullptr;
  ReadContext ctx;
  ctx.file = file;
  ResourceResolver resolver(*this);
  ctx.resolver = &resolver;
  loadingResources_.insert(name);
  std::unique_ptr<ScriptableObject> obj;
  try {
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) ctx.Fail("a resource names its \"type\"");
    std::string type = j["type"].get<std::string>();
    const TypeInfo* info = Registry::Get().Find(type);
    // Guards the cast to ScriptableObject below, as the registry also holds component types.
    if (!info || info->kind != TypeKind::Resource) ctx.Fail(fmt::format("unknown resource type \"{}\"", type));
    obj.reset(static_cast<ScriptableObject*>(info->create().release()));
    obj->setName(name);
    ReadFields<Object>(*obj, info->fields, j, ctx, info->name, {"type"});
  } catch (const LoadError& e) {
    loadingResources_.erase(name);
    error = e.what();
    return nullptr;
  }
  loadingResources_.erase(name);
  ScriptableObject* raw = obj.get();
  resources_[name] = std::move(obj);
  return raw;
}

std::shared_ptr<Asset> Assets::LoadAsset(std::type_index type, const Json& desc, std::string& error) {
  auto it = Loaders().find(type);
  if (it == Loaders().end()) {
    error = fmt::format("no loader for assets of type {}", detail::ShortTypeName(type.name()));
    return nullptr;
  }
  // The key joins the type with the JSON text, so one path can be loaded as two asset types
  // without a clash. nlohmann::json keeps object keys sorted, so two inline descriptions that
  // differ only in key order share one asset.
  std::string key = std::string(type.name()) + "|" + desc.dump();
  if (auto c = assetCache_.find(key); c != assetCache_.end()) return c->second;
  // The loader receives this store and may load other assets before it returns. A null result is
  // not cached, so the next request tries again.
  std::shared_ptr<Asset> a = it->second(desc, *this, error);
  if (!a) return nullptr;
  if (a->assetPath().empty()) a->setAssetPath(desc.is_string() ? desc.get<std::string>() : desc.dump());
  assetCache_[key] = a;
  return a;
}

// A second registration for a type replaces the first; assets already cached are kept.
void Assets::RegisterLoader(std::type_index type, Loader loader) { Loaders()[type] = std::move(loader); }

// Resource and template pointers handed out earlier must not be used after this. Assets live on
// while someone still holds a shared_ptr to them. Templates are destroyed explicitly because
// templates_ does not own them; the template store does.
void Assets::Clear() {
  resources_.clear();
  assetCache_.clear();
  for (auto& [path, root] : templates_)
    if (root) Object::DestroyImmediate(root);
  templates_.clear();
}

}  // namespace engine
