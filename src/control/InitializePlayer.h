#pragma once
// Base of every per-player component that must be pointed at one vehicle: the input reader, the player
// camera and the car display.

#include "engine/assets/FieldsFwd.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace kit {

class VehicleController;
class CarController;

class InitializePlayer : public engine::Component {
 public:
  engine::Ref<VehicleController> TargetVehicle;  ///< authored: bind to this vehicle at start

  VehicleController* Vehicle() const { return vehicle_.get(); }
  CarController* Car() const { return car_.get(); }
  bool IsInitialized() const { return isInitialized_; }

  /// Binds to `vehicle`; true when a vehicle was given. Subclasses extend it and call the base first.
  virtual bool Initialize(VehicleController* vehicle);

  void Start() override;

  static void Reflect(engine::Fields<InitializePlayer>& f);

 protected:
  engine::Ref<VehicleController> vehicle_;
  engine::Ref<CarController> car_;
  bool isInitialized_ = false;
};

}  // namespace kit
