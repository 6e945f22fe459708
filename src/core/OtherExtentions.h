#pragma once

namespace engine {
class Component;
class GameObject;
}  // namespace engine

namespace kit::OtherExtentions {

/// Activates or deactivates the object that carries the component (and its subtree).
void SetActive(engine::Component& component, bool value);
/// Sets the layer of the object, then of each child in child order, depth first.
void SetLayerRecursively(engine::GameObject& object, int layer);

}  // namespace kit::OtherExtentions
