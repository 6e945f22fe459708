#pragma once
// The per-player root object: binds the player's input reader, camera and display to one vehicle.

#include <vector>

#include "control/InitializePlayer.h"

namespace kit {

class PlayerController : public InitializePlayer {
 public:
  /// The player's components to bind, in order (authored in the player template).
  std::vector<engine::Ref<InitializePlayer>> InitializeObjects;

  /// Binds the root and every listed component; without a vehicle the whole player object goes.
  bool Initialize(VehicleController* vehicle) override;

  static void Reflect(engine::Fields<PlayerController>& f);
};

}  // namespace kit
