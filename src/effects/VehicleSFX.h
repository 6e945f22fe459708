#pragma once
// The sounds of any vehicle: tyre sounds by the ground under each wheel and its slip, one-shot impact
// sounds chosen by what was hit and how hard, and scraping while the body rubs along something. It sits
// at or below the vehicle, finds it at start and only listens: it changes nothing in the simulation.
//
// Tyre sources are made lazily on the object of WheelsEffectSourceRef, one per ground surface met,
// and kept; scrape sources likewise, one per scrape clip, on the object of FrictionEffectSourceRef.
// Both copy their template's 3D settings (spatial blend, distances, roll-off, Doppler, loop,
// play-on-awake), so the template alone says how a tyre or a scrape carries.

#include <memory>
#include <utility>
#include <vector>

#include "effects/ColissionEvent.h"
#include "effects/FrictionSoundData.h"
#include "effects/WheelSoundData.h"
#include "engine/assets/FieldsFwd.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "vehicles/GroundConfig.h"

namespace engine {
struct Collision;
}

namespace kit {

class VehicleController;

class VehicleSFX : public engine::Component {
 public:
  // ---- authored ----
  engine::Ref<engine::AudioSource> WheelsEffectSourceRef;  ///< template of the tyre sources; silenced at start
  float MinTimeBetweenCollisions = 0.1f;  ///< game seconds between two impact sounds
  float DefaultMagnitudeDivider = 20.f;   ///< volume divider when no rule with a finite upper bound matched
  std::shared_ptr<engine::AudioClip> DefaultCollisionClip;
  std::vector<ColissionEvent> CollisionEvents;  ///< impact rules, searched in order
  engine::Ref<engine::AudioSource> FrictionEffectSourceRef;  ///< the first scrape source (for its own clip)
  float PlayFrictionTime = 0.5f;  ///< seconds a scrape sounds on after the last scraping contact
  std::shared_ptr<engine::AudioClip> DefaultFrictionClip;
  std::vector<ColissionEvent> FrictionEvents;  ///< scrape rules, searched in order

  // ---- run time ----
  /// One record per ground surface met (by identity), in the order they were met.
  std::vector<std::pair<GroundConfigPtr, WheelSoundData>> WheelSounds;
  /// One record per scrape clip, in the order they were first used.
  std::vector<std::pair<std::shared_ptr<engine::AudioClip>, FrictionSoundData>> FrictionSounds;
  std::shared_ptr<engine::AudioClip> CurrentFrictionClip;  ///< the last scrape clip chosen
  float LastCollisionTime = 0.f;                           ///< game seconds of the last impact sound

  VehicleController* Vehicle() const { return vehicle_.get(); }

  /// Listener of the vehicle's CollisionAction.
  void PlayCollisionSound(VehicleController* vehicle, const engine::Collision& collision);
  /// Listener of the vehicle's CollisionStayAction: a scrape at the length of the relative velocity.
  void PlayCollisionStayAction(VehicleController* vehicle, const engine::Collision& collision);
  void PlayFrictionSound(const engine::Collision& collision, float magnitude);
  /// The impact clip for a hit; `magnitudeDivider` gets the rule's finite upper bound, or
  /// DefaultMagnitudeDivider.
  std::shared_ptr<engine::AudioClip> GetClipForCollision(int layer, float collisionMagnitude, float& magnitudeDivider) const;
  std::shared_ptr<engine::AudioClip> GetClipForFriction(int layer, float collisionMagnitude) const;

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  static void Reflect(engine::Fields<VehicleSFX>& f);

 protected:
  /// The start of any vehicle's sounds; false (component disabled) without a vehicle above.
  bool StartVehicleSFX();
  void UpdateWheels(float speedFactor);
  void UpdateFriction(float speedFactor);
  /// CurrentSpeed / 30 limited to [0, 1].
  float SpeedFactor() const;
  /// A new source on `host`'s object with `templ`'s 3D and looping settings (default settings without one).
  engine::AudioSource* NewSourceLike(engine::AudioSource* host);

  engine::Ref<VehicleController> vehicle_;
};

}  // namespace kit
