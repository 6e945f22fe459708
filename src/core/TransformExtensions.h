#pragma once
// Single-coordinate setters; each changes one coordinate and keeps the others. (The screen-rectangle
// setters live with the UI layer.)

namespace engine {
class Transform;
}

namespace kit::TransformExtensions {

void SetGlobalX(engine::Transform& t, float x);
void SetGlobalY(engine::Transform& t, float y);
void SetGlobalZ(engine::Transform& t, float z);
void SetLocalX(engine::Transform& t, float x);
void SetLocalY(engine::Transform& t, float y);
void SetLocalZ(engine::Transform& t, float z);
/// True when `parent` is the parent of `tr` or any ancestor above it (`tr` itself does not count).
bool CheckParent(const engine::Transform& tr, const engine::Transform* parent);

}  // namespace kit::TransformExtensions
