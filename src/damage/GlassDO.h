#pragma once
// Breakable glass (windows, lamp lenses): when its health runs out it swaps to a broken material (or
// stops drawing), throws shards and plays the break sound where it broke.

#include <memory>
#include <vector>

#include "damage/DamageableObject.h"
#include "engine/core/Ref.h"

namespace engine {
class AudioClip;
class Material;
class ParticleSystem;
class Renderer;
}  // namespace engine

namespace kit {

class GlassDO : public DamageableObject {
 public:
  std::shared_ptr<engine::Material> BrokenGlassMaterial;  ///< replaces the glass material when it breaks
  engine::Ref<engine::ParticleSystem> ShardsParticles;     ///< hidden until the glass breaks
  int GlassMaterialIndex = 0;                             ///< index of the glass in the material list
  std::shared_ptr<engine::AudioClip> DestroyClip;         ///< played where the glass breaks

  engine::Ref<engine::Renderer> Renderer;                   ///< this object's renderer (found at init)
  std::vector<std::shared_ptr<engine::Material>> Materials;  ///< its own material list (found at init)
  std::shared_ptr<engine::Material> DefaultGlassMaterial;    ///< the intact glass

  void InitDamageObject() override;
  void DoDeath() override;

  static void Reflect(engine::Fields<GlassDO>& f);
};

}  // namespace kit
