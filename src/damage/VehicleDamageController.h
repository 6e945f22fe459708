#pragma once
// Turns a vehicle's contacts into damage: on the vehicle's root (the object with its rigid body), it
// dents the vertex meshes below it around each contact point, pushes movable parts (wheels) out of
// place, loosens detachable parts and gathers damage for the damageable objects. After the contacts of
// one collision it uploads the dented meshes once, rebuilds the collision meshes that changed and
// applies the gathered damage once per object.
//
// Work per hit is bounded: at most MaxContactPoints contacts per collision and one processed collision
// per MinTimeBetweenCollisions for the whole vehicle; a box test against each mesh's bounds rejects
// whole meshes and boxes round runs of vertices reject most of the rest before a vertex is visited;
// only moved vertices are written back, only the triangles round them get new normals, and the hulls
// of small collision meshes are rebuilt without reducing them (see MeshCollider).
//
// Known limits: dents are permanent (a reset keeps them); the noise is sampled in each mesh's own frame,
// so two panels that meet dent by slightly different amounts at their seam; each vertex's noise factor
// is sampled once, where it lay undented (see DamageMeshData::NoiseFactors).

#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "damage/DamageData.h"
#include "damage/DamageMeshData.h"
#include "damage/DamageableObjectData.h"
#include "damage/GizmoData.h"
#include "engine/assets/FieldsFwd.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/math/AnimationCurve.h"
#include "engine/scene/Component.h"

namespace engine {
class MeshCollider;
class MeshFilter;
class Rigidbody;
class Transform;
struct Collision;
}  // namespace engine

namespace kit {

class DetachableObject;
class MoveableDO;

class VehicleDamageController : public engine::Component {
 public:
  // ---- authored ----
  float DamageFactor = 1.f;              ///< global scale of damage and of the hit threshold
  float MaxCollisionMagnitude = 50.f;    ///< m/s: longest force vector used for damage
  float MaxImpulseMagnitude = 35.f;      ///< upper limit of the scaled impulse (N·s × 0.001)
  float MaxDeformRadiusInMaxMag = 3.f;   ///< m: deformation radius at the maximum force
  float DeformMultiplier = 0.3f;         ///< scale of vertex and part displacement
  int MaxContactPoints = 2;              ///< contacts of one collision processed, at most
  float MinTimeBetweenCollisions = 0.1f;  ///< s of game time between two processed collisions
  /// Weight by the squared distance ratio d²/R² in [0, 1); authored per vehicle (an empty curve is an
  /// authoring error: it weighs everything 0 and is reported at start).
  engine::AnimationCurve DamageDistanceCurve;
  bool UseNoise = true;    ///< modulate vertex displacement with 2-D Perlin noise (factor 0.5..1.5)
  int NoiseSize = 10;      ///< noise frequency: vertex coordinates (m) are multiplied by it
  bool CalculateNormals = true;
  std::vector<engine::Ref<engine::MeshFilter>> IgnoreDeformMeshes;
  std::vector<engine::Ref<engine::MeshCollider>> IgnoreDeformColliders;
  /// Meshes and colliders anywhere below one of these nodes are skipped (the node itself is not).
  std::vector<engine::Ref<engine::Transform>> IgnoreFindInChildsMeshesAndColliders;
  bool EnableLogAndGizmo = false;  ///< log each processed collision and keep its contacts for drawing

  // ---- run time ----
  engine::Ref<engine::Transform> TR;
  engine::Ref<engine::Rigidbody> RB;
  std::vector<DamageMeshData> DamageableMeshes;  ///< filter-based meshes first, then collider-only ones
  std::vector<engine::Ref<DetachableObject>> DetachableObjects;
  std::vector<DamageableObjectData> DamageableObjects;
  std::vector<engine::Ref<MoveableDO>> MoveObjects;  ///< inactive ones included
  float LastHitTime = 0.f;                          ///< game time of the last processed collision
  engine::Vector3 LocalCenterPoint{0.f};            ///< centre of the body in this node's frame
  /// Raised for each contact that passed its angle test, with the data as given (force not limited).
  engine::Event<const DamageData&> OnDamageAction;
  int ProcessedCollisions = 0;  ///< collisions that passed the time and threshold tests (for reports)
  static constexpr int GizmoCount = 20;
  int CurrentGizmoIndex = 0;
  GizmoData GizmosData[GizmoCount];

  /// LocalCenterPoint in world space.
  engine::Vector3 CenterPoint() const;

  void Start() override;
  void LateUpdate() override;
  void OnCollisionEnter(const engine::Collision& collision) override { OnCollision(collision, false); }
  void OnCollisionStay(const engine::Collision& collision) override { OnCollision(collision, true); }
  void HashState(engine::StateHasher& h) const override;

  /// Turns the contacts of one collision into SetDamage calls, then FinalizeDamage. Loose detachable
  /// parts forward their own beginning contacts here.
  void OnCollision(const engine::Collision& collision, bool fromStayCollistion);
  /// Applies one contact: dents, pushes, loosens and gathers damage.
  void SetDamage(const DamageData& data);
  /// Uploads the dented meshes, rebuilds their colliders and applies the gathered damage once.
  void FinalizeDamage();
  /// Copies the tuning (not the ignore lists or EnableLogAndGizmo) from another controller.
  void CopySettings(const VehicleDamageController& other);

  /// What the vehicle has taken so far: processed collisions, mass lost, each detachable part's state
  /// and the strength it took, each damageable part's damage and health; parts lost in a list.
  nlohmann::json Report() const;

  /// 2-D Perlin noise mapped to about [0, 1] (0.5 at whole coordinates).
  static float PerlinNoise(float x, float y);

  static void Reflect(engine::Fields<VehicleDamageController>& f);

 private:
  void CollectMeshes();
  /// DamageDistanceCurve with each segment turned into a cubic polynomial (the same values as
  /// Evaluate, to rounding, without its key search): the dent weighs thousands of vertices per contact.
  struct CurvePolynomial {
    struct Segment {
      float start, end, invLength, c0, c1, c2, c3;
    };
    std::vector<engine::Keyframe> keys;  ///< the keys it was made from
    std::vector<Segment> segments;
    float operator()(float x) const;
    /// A copy by value for a hot loop: a curve of one segment (the usual falloff) is evaluated from
    /// it alone; others go back to the curve.
    struct Local {
      const CurvePolynomial* curve = nullptr;
      bool single = true;
      float first = 0.f, firstValue = 0.f, last = 0.f, lastValue = 0.f;
      Segment segment{0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 0.f};
      float operator()(float x) const {
        if (!single) return (*curve)(x);
        if (x <= first) return firstValue;
        if (x >= last) return lastValue;
        const float u = (x - segment.start) * segment.invLength;
        return segment.c0 + u * (segment.c1 + u * (segment.c2 + u * segment.c3));
      }
    };
    Local Hold() const;
  };
  const CurvePolynomial& DistanceCurve();  ///< remade when the curve's keys change
  CurvePolynomial curve_;
  bool started_ = false;
  float startMass_ = 0.f;
};

}  // namespace kit
