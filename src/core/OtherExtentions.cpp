/*
 * Forwards activation to the component's own object and pushes one layer down a whole object
 * subtree, parent before children.
 */
#include "core/OtherExtentions.h"

#include "engine/scene/GameObject.h"

namespace kit::OtherExtentions {

void SetActive(engine::Component& component, bool value) { component.gameObject().SetActive(value); }

void SetLayerRecursively(engine::GameObject& object, int layer) {
  object.setLayer(layer);
  for (const auto& child : object.children()) SetLayerRecursively(*child, layer);
}

}  // namespace kit::OtherExtentions
