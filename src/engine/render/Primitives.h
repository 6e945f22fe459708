#pragma once
// Meshes made from a few numbers: box, sphere, cylinder, capsule, plane and cone, centred on the origin
// (the plane lies in y = 0 and faces +y; cylinder, capsule and cone stand along y). Triangles face
// outward as the winding convention in docs/ARCHITECTURE.md says; normals are the exact surface
// normals (flat per face on boxes and caps), UVs run 0..1 across each face or around each body.

#include <memory>
#include <string>

#include "engine/math/Math.h"
#include "engine/render/Mesh.h"

namespace engine {

class Primitives {
 public:
  /// Edge lengths along x, y, z (metres).
  static std::shared_ptr<Mesh> Box(const Vector3& size = Vector3(1.f));
  /// `segments` around y (>= 3), `rings` from pole to pole (>= 2).
  static std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int segments = 24, int rings = 16);
  /// Total height along y; caps included.
  static std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 2.f, int segments = 24);
  /// Total height along y including both hemispheres (at least 2 × radius).
  static std::shared_ptr<Mesh> Capsule(float radius = 0.5f, float height = 2.f, int segments = 24);
  /// Size along x and z; `segments` subdivisions per side (>= 1).
  static std::shared_ptr<Mesh> Plane(const Vector2& size = Vector2(10.f), int segments = 1);
  /// Base disc at y = −height/2, tip at +height/2.
  static std::shared_ptr<Mesh> Cone(float radius = 0.5f, float height = 1.f, int segments = 24);
};

}  // namespace engine
