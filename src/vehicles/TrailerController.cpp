#include "vehicles/TrailerController.h"

#include "engine/assets/Serialize.h"
#include "vehicles/CarController.h"

namespace kit {

void TrailerController::Reflect(engine::Fields<TrailerController>& f) { f.Inherit<VehicleController>(); }

void TrailerController::ConnectVehicle(CarController* car) { connectedToCar_ = car; }

}  // namespace kit
