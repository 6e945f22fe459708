/*
 * Supplies the JSON building blocks and lookups that the rig builders share. Need and MeshOf treat
 * a gap in the layout as fatal and end the program through Fail, while FindChild and FindPath
 * return nullptr and leave the decision to the caller. The Rig lookups read its maps, so `meshes`
 * must be filled before a builder runs. Pointers and references handed back point into the
 * caller's JSON, not at copies.
 */
#include "Rig.h"

#include <cstdio>
#include <cstdlib>

namespace carrig {

void Fail(const std::string& msg) {
  std::fprintf(stderr, "carrig: %s\n", msg.c_str());
  std::exit(2);
}

// Elements past the third are dropped; fewer than three make at() throw.
json Vec(const json& v) { return json::array({v.at(0), v.at(1), v.at(2)}); }

json Sub(const json& a, const json& b) {
  return json::array({a.at(0).get<double>() - b.at(0).get<double>(), a.at(1).get<double>() - b.at(1).get<double>(),
                      a.at(2).get<double>() - b.at(2).get<double>()});
}

json Ref(const std::string& path) { return json{{"ref", path}}; }

json Materials(const json& primitives) {
  json list = json::array();
  for (const auto& p : primitives) list.push_back("materials/car/" + p.get<std::string>() + ".json");
  return list;
}

json MeshComponents(const std::string& meshAsset, const json& primitives, bool castShadows) {
  json comps = json::array();
  comps.push_back({{"type", "MeshFilter"}, {"mesh", meshAsset}});
  comps.push_back({{"type", "MeshRenderer"}, {"materials", Materials(primitives)}, {"castShadows", castShadows}});
  return comps;
}

const json& Rig::Need(const json& j, const char* key) const {
  if (!j.is_object() || !j.contains(key)) Fail(where + ": missing \"" + key + "\"");
  return j.at(key);
}

const json& Rig::MeshOf(const std::string& name) const {
  auto it = meshes.find(name);
  if (it == meshes.end()) Fail(where + ": no mesh \"" + name + "\" in the layout");
  return it->second;
}

// A mesh "Glass" whose parent is "Door_FL" gives "Body/Door_FL/Glass"; a null or absent parent
// gives "Body/Glass".
std::string Rig::NodePath(const std::string& mesh) const {
  auto it = nodePaths.find(mesh);
  if (it != nodePaths.end()) return it->second;
  auto m = meshes.find(mesh);
  if (m != meshes.end() && m->second.contains("parent") && m->second.at("parent").is_string())
    return "Body/" + m->second.at("parent").get<std::string>() + "/" + mesh;
  return "Body/" + mesh;
}

json MeshOfLayout(const Rig& rig, const std::string& name, bool castShadows) {
  return MeshComponents(rig.M(name), rig.MeshOf(name).at("primitives"), castShadows);
}

json* FindChild(json& node, const std::string& name) {
  if (!node.contains("children")) return nullptr;
  for (auto& c : node["children"])
    if (c.value("name", "") == name) return &c;
  return nullptr;
}

// For "Body/Door_FL" the first pass takes "Body" and moves start to 5; the second finds no slash,
// looks up "Door_FL" and stops.
json* FindPath(json& node, const std::string& path) {
  json* cur = &node;
  size_t start = 0;
  while (cur && start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    cur = FindChild(*cur, part);
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return cur;
}

json& ComponentOf(json& node, const std::string& type) {
  if (!node.contains("components")) node["components"] = json::array();
  for (auto& c : node["components"])
    if (c.value("type", "") == type) return c;
  // Growing the array can move its elements, so references to this node's components obtained
  // earlier may dangle afterwards.
  node["components"].push_back({{"type", type}});
  return node["components"].back();
}

}  // namespace carrig
