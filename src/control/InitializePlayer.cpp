/*
 * Binds a component to its authored vehicle at start, or to whichever one a caller passes in.
 */
#include "control/InitializePlayer.h"

#include "engine/assets/Serialize.h"
#include "engine/core/Log.h"
#include "vehicles/CarController.h"

namespace kit {

void InitializePlayer::Reflect(engine::Fields<InitializePlayer>& f) { f("TargetVehicle", &InitializePlayer::TargetVehicle); }

void InitializePlayer::Start() {
  if (VehicleController* v = TargetVehicle.get()) Initialize(v);
}

bool InitializePlayer::Initialize(VehicleController* vehicle) {
  vehicle_ = vehicle;
  // Another kind of vehicle leaves car_ null though binding succeeds, so check Car() separately
  // from IsInitialized().
  car_ = dynamic_cast<CarController*>(vehicle);
  isInitialized_ = vehicle != nullptr;
  if (!isInitialized_) engine::Log::Error("Error initialize player: Car is null");
  return isInitialized_;
}

}  // namespace kit
