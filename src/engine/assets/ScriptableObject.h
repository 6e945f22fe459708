#pragma once
// A data object loaded by name from assets/resources/ (settings assets). Never part of a scene.

#include "engine/core/Object.h"

namespace engine {

class ScriptableObject : public Object {
 public:
  ScriptableObject() = default;
};

}  // namespace engine
