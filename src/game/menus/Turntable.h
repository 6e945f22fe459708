#pragma once
// The showroom's turntable: turns about its up axis at DegreesPerSecond (real time) while it is
// free, and ParkAt turns it to a heading and holds it there (for the rider to walk to the door).

#include "engine/assets/FieldsFwd.h"
#include "engine/scene/Component.h"

namespace game {

class Turntable : public engine::Component {
 public:
  float DegreesPerSecond = 12.f;
  float StartHeading = 60.f;  ///< degrees about up, at start

  void Start() override;
  void Update() override;
  /// Turns the short way to `heading` (degrees) in `seconds` and stops there.
  void ParkAt(float heading, float seconds);
  bool parked() const { return parking_ && elapsed_ >= duration_; }
  float heading() const { return heading_; }

  static void Reflect(engine::Fields<Turntable>& f);

 private:
  void Apply();
  float heading_ = 0.f;
  bool parking_ = false;
  float from_ = 0.f, to_ = 0.f, duration_ = 0.f, elapsed_ = 0.f;
};

}  // namespace game
