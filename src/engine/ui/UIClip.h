#pragma once
// Private to the UI system: cuts user-interface geometry to a mask's rectangle (RectMask).

#include <vector>

#include "engine/math/Math.h"
#include "engine/math/Rect.h"
#include "engine/ui/UIMesh.h"

namespace engine::ui::detail {

/// Cuts the triangles of `mesh` (positions in world space) to `rect`, taken in the mask's local space
/// (`worldToMask`). Triangles inside are kept as they are, triangles outside dropped, the others cut
/// (Sutherland-Hodgman against the four edges, every attribute interpolated) and fanned. `scratch` is
/// reused between calls. False when nothing is left.
bool ClipToRect(UIMesh& mesh, const Matrix4x4& worldToMask, const Rect& rect, UIMesh& scratch);

}  // namespace engine::ui::detail
