/*
 * Holds the project's tags, layers, collision pairs, scene list and time settings in one shared
 * instance, and answers the LayerMask name lookups from it. Load builds a complete second set of
 * settings, starting from the defaults, and replaces the shared one when the whole file has been
 * accepted. Layer names must therefore be loaded before code asks for a mask by name; a mask
 * computed earlier does not change with them.
 */
#include "engine/assets/ProjectSettings.h"

#include <fstream>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>

#include "engine/assets/LayerMask.h"
#include "engine/core/Log.h"

namespace engine {

ProjectSettings& ProjectSettings::Get() {
  static ProjectSettings settings;
  return settings;
}

ProjectSettings::ProjectSettings() { Reset(); }

// Layer 3 and layers 6 to 31 are left with empty names, and all bits of the matrix are set, so
// each layer collides with all layers until pairs are switched off.
void ProjectSettings::Reset() {
  tags = {"Untagged", "Respawn", "Finish", "EditorOnly", "MainCamera", "Player", "GameController"};
  layerNames = {};
  layerNames[0] = "Default";
  layerNames[1] = "TransparentFX";
  layerNames[2] = "Ignore Raycast";
  layerNames[4] = "Water";
  layerNames[5] = "UI";
  collisionMatrix.fill(0xFFFFFFFFu);
  buildScenes.clear();
  fixedDeltaTime = 0.02f;
  maximumDeltaTime = 0.3333333f;
}

bool ProjectSettings::HasTag(std::string_view tag) const {
  for (const auto& t : tags)
    if (t == tag) return true;
  return false;
}

int ProjectSettings::LayerIndex(std::string_view name) const {
  // Unnamed layers are stored as empty strings; without this check an empty name would match the
  // first of them, layer 3 by default.
  if (name.empty()) return -1;
  for (int i = 0; i < 32; ++i)
    if (layerNames[static_cast<size_t>(i)] == name) return i;
  return -1;
}

bool ProjectSettings::LayersCollide(int a, int b) const {
  // Shifting a 32-bit value by a negative count or by 32 and more is undefined, so the range is
  // checked first.
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return (collisionMatrix[static_cast<size_t>(a)] >> b) & 1u;
}

void ProjectSettings::SetLayersCollide(int a, int b, bool collide) {
  if (a < 0 || a > 31 || b < 0 || b > 31) return;
  // LayersCollide reads a single row, so both directions must be stored. For layers 4 and 5 this
  // changes bit 5 of row 4 and bit 4 of row 5.
  auto set = [&](int i, int j) {
    if (collide) collisionMatrix[static_cast<size_t>(i)] |= (1u << j);
    else collisionMatrix[static_cast<size_t>(i)] &= ~(1u << j);
  };
  set(a, b);
  set(b, a);
}

bool ProjectSettings::Load(const std::string& path, std::string& error) {
  using nlohmann::json;
  std::ifstream in(path);
  if (!in) {
    error = path + ": cannot be opened";
    return false;
  }
  json j;
  try {
    j = json::parse(in);
  } catch (const json::parse_error& e) {
    error = path + ": not valid JSON: " + e.what();
    return false;
  }
  // The reset drops what an earlier Load added, so loading twice does not pile up tags or scenes.
  // Failures below return without touching the live settings.
  ProjectSettings next = *this;
  next.Reset();
  auto fail = [&](const std::string& field, const std::string& msg) {
    error = path + ": " + field + ": " + msg;
    return false;
  };
  if (!j.is_object()) return fail("(top)", "expected an object");
  // Layer names first: the collision pairs name layers, and a JSON object's keys come in no set order.
  std::vector<std::string> keys;
  if (j.contains("layers")) keys.push_back("layers");
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "layers") keys.push_back(it.key());
  for (const std::string& k : keys) {
    const json& v = j.at(k);
    if (k == "tags") {
      if (!v.is_array()) return fail(k, "expected a list of tag names");
      for (const auto& t : v) {
        if (!t.is_string()) return fail(k, "tags are strings");
        // Tags from the file extend the built-in ones; duplicates are dropped.
        if (!next.HasTag(t.get<std::string>())) next.tags.push_back(t.get<std::string>());
      }
    } else if (k == "layers") {
      if (!v.is_object()) return fail(k, "expected an object from layer index to name");
      for (auto l = v.begin(); l != v.end(); ++l) {
        // JSON keys are strings, so the index is parsed from text such as "8". When std::stoi
        // throws, idx stays -1 and the range check reports the key.
        int idx = -1;
        try {
          idx = std::stoi(l.key());
        } catch (...) {
        }
        if (idx < 0 || idx > 31) return fail(k + "." + l.key(), "layer indices are 0 to 31");
        if (!l.value().is_string()) return fail(k + "." + l.key(), "a layer name is a string");
        next.layerNames[static_cast<size_t>(idx)] = l.value().get<std::string>();
      }
    } else if (k == "ignoreCollisions") {
      if (!v.is_array()) return fail(k, "expected a list of [layer, layer] pairs");
      for (const auto& pair : v) {
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
          return fail(k, "each entry is a pair of layer names");
        // Looks in the new settings, not the live ones, so that names defined in this same file
        // are found.
        int a = next.LayerIndex(pair[0].get<std::string>()), b = next.LayerIndex(pair[1].get<std::string>());
        if (a < 0) return fail(k, "unknown layer \"" + pair[0].get<std::string>() + "\"");
        if (b < 0) return fail(k, "unknown layer \"" + pair[1].get<std::string>() + "\"");
        next.SetLayersCollide(a, b, false);
      }
    } else if (k == "scenes") {
      if (!v.is_array()) return fail(k, "expected the list of scene names in build order");
      for (const auto& s : v) {
        if (!s.is_string()) return fail(k, "scene names are strings");
        next.buildScenes.push_back(s.get<std::string>());
      }
    } else if (k == "fixedDeltaTime" || k == "maximumDeltaTime") {
      // Zero is refused and exactly 1 is accepted.
      if (!v.is_number() || v.get<double>() <= 0.0 || v.get<double>() > 1.0)
        return fail(k, "expected seconds in (0, 1]");
      (k == "fixedDeltaTime" ? next.fixedDeltaTime : next.maximumDeltaTime) = v.get<float>();
    } else {
      return fail(k, "unknown setting");
    }
  }
  *this = next;
  return true;
}

int LayerMask::NameToLayer(std::string_view name) { return ProjectSettings::Get().LayerIndex(name); }

std::string LayerMask::LayerToName(int layer) {
  if (layer < 0 || layer > 31) return {};
  return ProjectSettings::Get().layerNames[static_cast<size_t>(layer)];
}

// With the default names, {"Default", "UI"} gives bits 0 and 5, a value of 33. If no name is known
// the mask is 0.
LayerMask LayerMask::GetMask(std::initializer_list<std::string_view> names) {
  int32_t v = 0;
  for (auto n : names) {
    int l = NameToLayer(n);
    if (l < 0) {
      Log::Warning("LayerMask::GetMask: no layer is named \"{}\"", n);
      continue;
    }
    v |= static_cast<int32_t>(1u << l);
  }
  return LayerMask(v);
}

}  // namespace engine
