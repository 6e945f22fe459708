/*
 * Keeps colour and float overrides in two maps keyed by property id. The name overloads look the
 * id up on each call and forward to the id overloads; getters return the fallback for an unset id.
 */
#include "engine/render/MaterialPropertyBlock.h"

#include "engine/render/Shader.h"

namespace engine {

void MaterialPropertyBlock::SetColor(std::string_view name, const Color& c) { SetColor(Shader::PropertyToID(name), c); }
void MaterialPropertyBlock::SetFloat(std::string_view name, float v) { SetFloat(Shader::PropertyToID(name), v); }
Color MaterialPropertyBlock::GetColor(int id, const Color& fallback) const {
  auto it = colors_.find(id);
  return it == colors_.end() ? fallback : it->second;
}
float MaterialPropertyBlock::GetFloat(int id, float fallback) const {
  auto it = floats_.find(id);
  return it == floats_.end() ? fallback : it->second;
}

}  // namespace engine
