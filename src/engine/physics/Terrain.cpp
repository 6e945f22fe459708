/*
 * Answers ground-height queries by turning a world point into the data's normalised grid
 * coordinates and adding the terrain's own y.
 */
#include "engine/physics/Terrain.h"

#include "engine/assets/Serialize.h"
#include "engine/scene/GameObject.h"

namespace engine {

Vector3 Terrain::GetPosition() const { return transform().position(); }

float Terrain::SampleHeight(const Vector3& worldPosition) const {
  Vector3 origin = GetPosition();
  if (!terrainData) return origin.y;
  const Vector3& size = terrainData->size();
  float u = (worldPosition.x - origin.x) / size.x;
  float v = (worldPosition.z - origin.z) / size.z;
  // Needed because GetInterpolatedHeight clamps u and v, which would extend the border heights
  // outwards.
  if (u < 0.f || v < 0.f || u > 1.f || v > 1.f) return origin.y;
  return origin.y + terrainData->GetInterpolatedHeight(u, v);
}

void Terrain::Reflect(Fields<Terrain>& f) { f("terrainData", &Terrain::terrainData); }

}  // namespace engine
