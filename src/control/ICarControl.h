#pragma once
// What a driver feeds a car: read once per fixed step by the car, never written by it. Implemented by
// the player's input reader and by computer drivers. Implementations answer without side effects.

namespace kit {

class ICarControl {
 public:
  virtual ~ICarControl() = default;
  virtual float Acceleration() const = 0;  ///< throttle, 0..1
  virtual float BrakeReverse() const = 0;  ///< brake, and reverse drive once an automatic gearbox is in reverse, 0..1
  virtual float Horizontal() const = 0;    ///< steering, −1..1, positive to the right
  virtual float Pitch() const = 0;         ///< lean, −1..1 (bikes only)
  virtual bool HandBrake() const = 0;
  virtual bool Boost() const = 0;
};

}  // namespace kit
