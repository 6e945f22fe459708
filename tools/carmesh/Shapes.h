#pragma once
// Building blocks for the parts that are not cut from the body shell: boxes, solids of revolution,
// tori, tubes swept along a path, and the thickening that turns a cut-out panel into a solid part.
// Every closed shape is wound to face outwards.

#include <functional>
#include <string>
#include <vector>

#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "carmesh/MeshData.h"

namespace carmesh {

/// Axis-aligned box (then rotated by `rotation` about its centre), hard edges.
void AddBox(MeshData& mesh, const std::string& material, const glm::vec3& center, const glm::vec3& halfSize,
            const glm::mat3& rotation = glm::mat3(1.f));

/// Surface of revolution about the x axis. `profile` is a polyline of (x, r) points, revolved in
/// `segments` steps. The surface faces the right of the profile's direction of travel in the (x, r)
/// plane (x to the right, r up): walk a solid's outline counter-clockwise.
void AddRevolved(MeshData& mesh, const std::string& material, const std::vector<glm::vec2>& profile, int segments,
                 bool closed);

/// Torus in the xy plane around the z axis.
void AddTorus(MeshData& mesh, const std::string& material, float majorRadius, float minorRadius, int major, int minor,
              const glm::mat3& rotation = glm::mat3(1.f), const glm::vec3& offset = glm::vec3(0.f));

/// Cylinder along z from z0 to z1 with caps.
void AddCylinderZ(MeshData& mesh, const std::string& material, float radius, float z0, float z1, int segments,
                  const glm::mat3& rotation = glm::mat3(1.f), const glm::vec3& offset = glm::vec3(0.f));

/// Sweeps a closed 2-D outline along a path. At path point i the outline point (a, b) lands at
/// path[i] + a · side[i] + b · up[i]; `scale(i)` multiplies (a, b) there (tapered ends). Ends are capped.
/// The result is turned to face outwards whichever way the outline runs.
void AddSweep(MeshData& mesh, const std::string& material, const std::vector<glm::vec3>& path,
              const std::vector<glm::vec3>& side, const std::vector<glm::vec3>& up,
              const std::vector<glm::vec2>& outline, const std::function<glm::vec2(size_t)>& scale);

/// Round tube of `radius` along a polyline (at least two points), `sides` around, capped. The frames
/// are carried along the path without twist; `radii`, when given, sets the radius at each point.
void AddTube(MeshData& mesh, const std::string& material, const std::vector<glm::vec3>& path, float radius, int sides,
             const std::vector<float>& radii = {});

/// Ellipsoid with semi-axes `radii` along the axes of `rotation`, centred at `center`.
void AddEllipsoid(MeshData& mesh, const std::string& material, const glm::vec3& center, const glm::vec3& radii,
                  const glm::mat3& rotation = glm::mat3(1.f), int segments = 16);

/// Turns an open surface patch (outer skin, normals set) into a solid panel: an inner skin `thickness`
/// behind it (material `innerMaterial`, facing the other way) and a rim along its open border
/// (material `rimMaterial`). The three surfaces keep separate normals (hard edges).
MeshData Thicken(const MeshData& skin, float thickness, const std::string& innerMaterial,
                 const std::string& rimMaterial);

}  // namespace carmesh
