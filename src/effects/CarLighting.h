#pragma once
// The lamps of a car, gathered into five groups and driven: headlights by the player's switch, brake
// lamps from the brake pedal, reversing lamps from the gear, and indicators and hazard lights that
// blink. A second CarLighting (a hitched trailer's) can be chained behind it as AdditionalLighting;
// every command that affects a group is repeated down the chain with the same argument.
//
// Indicator states: Off -> Left, Right or Alarm by TurnsEnable with that state; any state -> another
// by TurnsEnable with a different one (the old blinking stops first); back to Off by the same state
// again or by SwithOffAllLights.

#include <vector>

#include "effects/CarLightType.h"
#include "effects/LightObject.h"
#include "effects/TurnsStates.h"
#include "engine/assets/FieldsFwd.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace kit {

class CarController;

class CarLighting : public engine::Component {
 public:
  // ---- authored ----
  float TurnsSwitchHalfRepeatTime = 0.5f;  ///< seconds on, and seconds off, of one blink
  std::vector<engine::Ref<LightObject>> MainLights;
  std::vector<engine::Ref<LightObject>> LeftTurnLights;
  std::vector<engine::Ref<LightObject>> RightTurnLights;
  std::vector<engine::Ref<LightObject>> BrakeLights;
  std::vector<engine::Ref<LightObject>> ReverseLights;

  // ---- run time ----
  bool InBrake = false;         ///< brake lamps commanded on
  bool MainLightsIsOn = false;  ///< the headlight switch
  std::vector<engine::Ref<LightObject>> ActiveTurns;  ///< the lamps the indicator routine blinks
  TurnsStates CurrentTurnsState = TurnsStates::Off;
  /// Raised when a group is commanded on or off (nothing in the kit listens).
  engine::Event<CarLightType, bool> OnSetActiveLight;

  CarController* Car() const { return car_.get(); }
  /// Moves the reversing-lamp listener to `car` (the old car's reversing lamps are switched off).
  void SetCar(CarController* car);
  CarLighting* AdditionalLighting() const { return additional_.get(); }
  /// Chains another lighting (a trailer's) behind this one; a chain that would lead back here is refused.
  void SetAdditionalLighting(CarLighting* lighting);

  void InitSoftSwitches(const std::vector<engine::Ref<LightObject>>& lights);
  /// Listener of the car's OnChangeGearAction.
  void OnChangeGear(int gear);
  /// Headlights, brake and reversing lamps off and indicators off; MainLightsIsOn is kept.
  void SwithOffAllLights();
  /// Toggles the headlights (nothing without headlights).
  void SwitchMainLights();
  void SetActiveMainLights(bool value);
  void SetActiveBrake(bool value);
  void SetActiveReverse(bool value);
  /// The indicator buttons: a new state starts blinking it; the current state again turns it off.
  void TurnsEnable(TurnsStates state);
  void TurnsDisable();
  engine::Routine DoTurnsEnable(TurnsStates state);
  bool IsBlinking() const { return static_cast<bool>(blink_) && blink_.running(); }

  void Start() override;
  void Update() override;

  static void Reflect(engine::Fields<CarLighting>& f);

 private:
  void SetGroup(const std::vector<engine::Ref<LightObject>>& group, bool value);
  std::vector<engine::Ref<LightObject>>* GroupOf(CarLightType type);

  engine::Ref<CarController> car_;
  engine::ListenerId gearListener_;
  engine::Ref<CarLighting> additional_;
  engine::RoutineHandle blink_;
};

}  // namespace kit
