#pragma once
// How keys and a gamepad's d-pad move the focus away from a selectable (see Navigator.h): None takes
// it out of navigation; Horizontal and Vertical move only along that axis; Automatic goes to the
// nearest reachable selectable in the pressed direction; Explicit goes to the named neighbours only.

#include "engine/assets/FieldsFwd.h"
#include "engine/core/Ref.h"

namespace engine::ui {

class Selectable;

enum class NavigationMode { None, Horizontal, Vertical, Automatic, Explicit };

struct Navigation {
  NavigationMode mode = NavigationMode::Automatic;
  Ref<Selectable> selectOnUp;  ///< Explicit: the neighbours (unset: nothing that way)
  Ref<Selectable> selectOnDown;
  Ref<Selectable> selectOnLeft;
  Ref<Selectable> selectOnRight;

  static void Reflect(Fields<Navigation>& f);
};

}  // namespace engine::ui
