/*
 * Turns intact glass into broken glass in two steps. Initialisation hides the shards and caches
 * the renderer with its material list; death edits that list and hands it back to the renderer.
 * Death relies on initialisation having run: without a cached renderer only the shards and the
 * sound appear.
 */
#include "damage/GlassDO.h"

#include "engine/assets/Serialize.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"

namespace kit {

void GlassDO::Reflect(engine::Fields<GlassDO>& f) {
  f.Inherit<DamageableObject>()("BrokenGlassMaterial", &GlassDO::BrokenGlassMaterial)(
      "ShardsParticles", &GlassDO::ShardsParticles)("GlassMaterialIndex", &GlassDO::GlassMaterialIndex)(
      "DestroyClip", &GlassDO::DestroyClip);
}

void GlassDO::InitDamageObject() {
  // A second pass after a break would hide the shards again and record the broken material as the
  // default one.
  if (IsInited) return;
  DamageableObject::InitDamageObject();
  if (engine::ParticleSystem* shards = ShardsParticles.get()) shards->gameObject().SetActive(false);
  Renderer = GetComponent<engine::Renderer>();
  if (engine::Renderer* r = Renderer.get()) {
    Materials = r->materials();
    if (GlassMaterialIndex >= 0 && GlassMaterialIndex < static_cast<int>(Materials.size()))
      DefaultGlassMaterial = Materials[static_cast<size_t>(GlassMaterialIndex)];
  }
}

void GlassDO::DoDeath() {
  DamageableObject::DoDeath();
  if (engine::Renderer* r = Renderer.get()) {
    // The index is authored by hand and may not fit the list; the glass is then hidden instead of
    // swapped.
    bool indexOk = GlassMaterialIndex >= 0 && GlassMaterialIndex < static_cast<int>(Materials.size());
    if (BrokenGlassMaterial && indexOk) {
      Materials[static_cast<size_t>(GlassMaterialIndex)] = BrokenGlassMaterial;
      r->setMaterials(Materials);
    } else {
      r->setEnabled(false);  // the glass is no longer drawn
    }
  }
  if (engine::ParticleSystem* shards = ShardsParticles.get()) {
    shards->gameObject().SetActive(true);
    shards->Play();
  }
  if (DestroyClip) engine::AudioSource::PlayClipAtPoint(DestroyClip, transform().position(), 1.f);
}

}  // namespace kit
