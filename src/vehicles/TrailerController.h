#pragma once
// A vehicle a car tows. The car's side of the hitch (trigger, connect and release) is in CarController;
// the hitch joint, the support leg and the linked lights belong here.

#include "engine/core/Ref.h"
#include "vehicles/VehicleController.h"

namespace kit {

class CarController;

class TrailerController : public VehicleController {
 public:
  /// Hitch to `car`, or release with no car. Called by the car's TryConnectDisconnectTrailer().
  virtual void ConnectVehicle(CarController* car);
  CarController* ConnectedToCar() const { return connectedToCar_.get(); }

  static void Reflect(engine::Fields<TrailerController>& f);

 protected:
  engine::Ref<CarController> connectedToCar_;
};

}  // namespace kit
