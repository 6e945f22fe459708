/*
 * Walks a scene's JSON object tree depth first until it meets an object that carries a
 * LevelManager, then takes one title from each child of that object. Before an object is looked
 * at, any template it names is expanded into plain lists of components and children, so a manager
 * inside a template is found like any other. Results are kept by scene name, failed reads
 * included, until the cache is cleared.
 */
#include "game/menus/LevelCatalog.h"

#include <fmt/format.h>

#include <map>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"

namespace game {

using nlohmann::json;

namespace {

constexpr int kMaxTemplateDepth = 8;  // templates inside templates; deeper is a loop or a mistake

/// The first sentence of an instruction, cut at a word to at most `max` characters ("…" when cut).
std::string Headline(const std::string& message, size_t max) {
  // Without any of these marks the search gives npos, and substr then keeps the whole message.
  std::string s = message.substr(0, message.find_first_of(".:;!?\n"));
  if (s.size() <= max) return s;
  // Searching back from index max - 1 keeps at most max - 1 characters and leaves room for the
  // ellipsis: with max 24, a last space at index 20 keeps the first 20. With no space, or only a
  // leading one, the text is cut at max - 1 instead, so the result is not a bare ellipsis.
  size_t cut = s.rfind(' ', max - 1);
  return s.substr(0, cut == std::string::npos || cut == 0 ? max - 1 : cut) + "\u2026";
}

/// The level's title from its LevelInstructions: "Title" or "LevelName" when authored, else the first
/// words of its "InstructionsMessage".
std::string TitleOf(const json& components) {
  if (!components.is_array()) return {};
  for (const json& c : components) {
    // json::value() throws on anything but an object, so the is_object test has to come first.
    if (!c.is_object() || c.value("type", "") != "LevelInstructions") continue;
    for (const char* key : {"Title", "LevelName"})
      if (c.contains(key) && c[key].is_string()) return c[key].get<std::string>();
    if (c.contains("InstructionsMessage") && c["InstructionsMessage"].is_string())
      return Headline(c["InstructionsMessage"].get<std::string>(), 24);
  }
  return {};
}

bool HasLevelManager(const json& components) {
  if (!components.is_array()) return false;
  for (const json& c : components)
    if (c.is_object() && c.value("type", "") == "LevelManager") return true;
  return false;
}

/// An object entry with a template instance merged in: its components and children (the template's
/// root's, then the instance's own additions).
struct Merged {
  json components = json::array();
  json children = json::array();
};

// Appends to `out` in a fixed order: the template's content (its own template first, by
// recursion), then the instance's overrides, then the entry's own lists. On false, `error` says
// why and `out` may be partly filled.
bool Merge(const json& entry, Merged& out, int depth, std::string& error) {
  if (entry.contains("prefab")) {
    // Checked only where a template is about to be read. A template that names itself, met at
    // depth 0, is read at depths 0 to 8 and refused at 9, which ends the recursion.
    if (depth > kMaxTemplateDepth) {
      error = "templates nest too deep";
      return false;
    }
    if (!entry["prefab"].is_string()) {
      error = "a \"prefab\" that is not a string";
      return false;
    }
    std::string path = "prefabs/" + entry["prefab"].get<std::string>() + ".json";
    json tpl;
    if (!engine::Assets::Get().ReadJson(path, tpl, error)) return false;
    if (!tpl.is_object() || !tpl.contains("objects") || !tpl["objects"].is_array() || tpl["objects"].empty()) {
      error = path + ": no objects";
      return false;
    }
    // Only the first object of a template file is used; it is the template's root.
    if (!Merge(tpl["objects"][0], out, depth + 1, error)) return false;
    // The key "." addresses the template's root. Its components are added after the template's own
    // and replace none of them.
    if (entry.contains("overrides") && entry["overrides"].is_object() && entry["overrides"].contains(".")) {
      const json& root = entry["overrides"]["."];
      if (root.is_object() && root.contains("components") && root["components"].is_array())
        for (const json& c : root["components"]) out.components.push_back(c);
    }
  }
  if (entry.contains("components") && entry["components"].is_array())
    for (const json& c : entry["components"]) out.components.push_back(c);
  if (entry.contains("children") && entry["children"].is_array())
    for (const json& c : entry["children"]) out.children.push_back(c);
  return true;
}

/// Depth first: the first object with a LevelManager gives the titles of its children.
bool Find(const json& entry, std::vector<std::string>& titles, int depth, std::string& error) {
  if (!entry.is_object()) return false;
  Merged m;
  // A template that fails here ends only this branch: the caller goes on with the siblings, and
  // `error` matters only if no manager turns up at all.
  if (!Merge(entry, m, depth, error)) return false;
  if (HasLevelManager(m.components)) {
    for (const json& child : m.children) {
      Merged level;
      std::string ignored;
      // The result is ignored on purpose: a level whose template cannot be read still counts and
      // may simply lack a title. One push per child keeps title index and level index equal.
      Merge(child, level, depth + 1, ignored);
      titles.push_back(TitleOf(level.components));
    }
    return true;
  }
  for (const json& child : m.children)
    if (Find(child, titles, depth + 1, error)) return true;
  return false;
}

// A std::map keeps its elements in place when others are inserted, so references handed out by Get
// stay valid until Clear.
std::map<std::string, LevelCatalog>& Cache() {
  static std::map<std::string, LevelCatalog> cache;
  return cache;
}

}  // namespace

LevelCatalog LevelCatalog::Read(const json& file, const std::string& fileName) {
  LevelCatalog cat;
  std::string error;
  bool found = false;
  if (file.is_object() && file.contains("objects") && file["objects"].is_array())
    for (const json& root : file["objects"])
      if (Find(root, cat.titles_, 0, error)) {
        found = true;
        break;
      }
  if (!found) {
    cat.titles_.clear();
    // A template error met on the way is reported in preference to the missing manager, since the
    // manager may have been in that template.
    cat.error_ = error.empty() ? fmt::format("{}: no object carries a LevelManager", fileName) : fmt::format("{}: {}", fileName, error);
  }
  return cat;
}

const LevelCatalog& LevelCatalog::Get(const std::string& scene) {
  auto it = Cache().find(scene);
  if (it != Cache().end()) return it->second;
  std::string path = "scenes/" + scene + ".json", error;
  json file;
  LevelCatalog cat;
  if (!engine::Assets::Get().ReadJson(path, file, error)) cat.error_ = error;
  else cat = Read(file, path);
  // The failed catalogue is cached below like a good one, so this is logged once per scene and not
  // at every query.
  if (!cat.error_.empty()) engine::Log::Error("levels of \"{}\": {}", scene, cat.error_);
  return Cache().emplace(scene, std::move(cat)).first->second;
}

void LevelCatalog::Clear() { Cache().clear(); }

const std::string& LevelCatalog::title(int index) const {
  // The function returns a reference, so the empty title needs an object that outlives the call.
  static const std::string none;
  return index >= 0 && index < count() ? titles_[static_cast<size_t>(index)] : none;
}

}  // namespace game
