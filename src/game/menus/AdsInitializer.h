#pragma once
// The start-up component of a scene that uses ads: initialises the advertising service when its scene
// starts (each scene may hold one; initialising twice is harmless).

#include "engine/assets/FieldsFwd.h"
#include "engine/scene/Component.h"

namespace game {

class AdsInitializer : public engine::Component {
 public:
  void Start() override;
  static void Reflect(engine::Fields<AdsInitializer>& f);
};

}  // namespace game
