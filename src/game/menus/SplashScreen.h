#pragma once
// The first scene: shows the studio card for DelayForMainMenu seconds of game time, then goes to the
// main menu through the loading screen.

#include "engine/assets/FieldsFwd.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"

namespace game {

class SplashScreen : public engine::Component {
 public:
  float DelayForMainMenu = 2.5f;  ///< seconds

  void Start() override;
  static void Reflect(engine::Fields<SplashScreen>& f);

 private:
  engine::Routine LoadMainMenu();
};

}  // namespace game
