/*
 * Hands out process-wide integers for property names from one table, which a mutex guards so
 * threads may ask at once. Entries are never removed, so an identifier keeps its meaning.
 */
#include "engine/render/Shader.h"

#include <mutex>
#include <unordered_map>
#include <vector>

namespace engine {

namespace {
struct Table {
  std::mutex mutex;
  std::unordered_map<std::string, int> ids;
  std::vector<std::string> names;
};
Table& table() {
  static Table t;
  return t;
}
}  // namespace

int Shader::PropertyToID(std::string_view name) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  auto it = t.ids.find(std::string(name));
  if (it != t.ids.end()) return it->second;
  // An identifier is the name's index plus one: with five names stored, the next gets 6 and
  // PropertyName reads names[5]. Zero is never given out.
  int id = static_cast<int>(t.names.size()) + 1;
  t.names.emplace_back(name);
  t.ids.emplace(std::string(name), id);
  return id;
}

std::string Shader::PropertyName(int id) {
  Table& t = table();
  std::lock_guard lock(t.mutex);
  if (id < 1 || id > static_cast<int>(t.names.size())) return {};
  return t.names[static_cast<size_t>(id - 1)];
}

// The static runs the locked lookup on the first call; later calls only read the integer.
int Shader::ColorID() {
  static const int id = PropertyToID("_Color");
  return id;
}
int Shader::EmissionColorID() {
  static const int id = PropertyToID("_EmissionColor");
  return id;
}
int Shader::MainTexID() {
  static const int id = PropertyToID("_MainTex");
  return id;
}
int Shader::MetallicID() {
  static const int id = PropertyToID("_Metallic");
  return id;
}
int Shader::GlossinessID() {
  static const int id = PropertyToID("_Glossiness");
  return id;
}

}  // namespace engine
