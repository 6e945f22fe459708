#pragma once
// Spins a marker: RotationSpeedY degrees per second about the object's own z axis (z, despite the
// field's name), every rendered frame.

#include "engine/assets/FieldsFwd.h"
#include "engine/scene/Component.h"

namespace game {

class checkpointrotator : public engine::Component {
 public:
  float RotationSpeedY = 0.f;  ///< degrees per second

  void Update() override;
  static void Reflect(engine::Fields<checkpointrotator>& f);
};

}  // namespace game
