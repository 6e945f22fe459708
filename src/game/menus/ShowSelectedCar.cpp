/*
 * Start activates one model by the stored selection and deactivates the rest; a later selection
 * does not change it.
 */
#include "game/menus/ShowSelectedCar.h"

#include "engine/assets/Serialize.h"
#include "engine/scene/GameObject.h"
#include "game/menus/Progress.h"

namespace game {

void ShowSelectedCar::Reflect(engine::Fields<ShowSelectedCar>& f) { f("Models", &ShowSelectedCar::Models); }

void ShowSelectedCar::Start() {
  int shown = Progress::Selected();
  // With three models, 2 stays 2, while 3 or -1 becomes 0.
  if (shown < 0 || shown >= static_cast<int>(Models.size())) shown = 0;
  for (size_t i = 0; i < Models.size(); ++i)
    if (auto* m = Models[i].get()) m->SetActive(static_cast<int>(i) == shown);
}

}  // namespace game
