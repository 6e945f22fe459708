#include "vehicles/VehicleController.h"

#include "engine/assets/Serialize.h"

namespace kit {

void VehicleController::Reflect(engine::Fields<VehicleController>& f) { f("VehicleName", &VehicleController::VehicleName); }

}  // namespace kit
