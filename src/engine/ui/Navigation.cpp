/*
 * Gives the navigation modes their text names and registers the fields of Navigation for
 * serialisation.
 */
#include "engine/ui/Navigation.h"

#include "engine/assets/Serialize.h"
#include "engine/ui/Selectable.h"

// Must stay ahead of Reflect, because a specialisation has to be declared before anything
// instantiates the template for this enum.
template <>
struct engine::EnumNames<engine::ui::NavigationMode> {
  using M = engine::ui::NavigationMode;
  static constexpr std::pair<M, const char*> values[] = {
      {M::None, "None"}, {M::Horizontal, "Horizontal"}, {M::Vertical, "Vertical"}, {M::Automatic, "Automatic"}, {M::Explicit, "Explicit"}};
};

namespace engine::ui {

void Navigation::Reflect(Fields<Navigation>& f) {
  f("mode", &Navigation::mode)("selectOnUp", &Navigation::selectOnUp)("selectOnDown", &Navigation::selectOnDown)(
      "selectOnLeft", &Navigation::selectOnLeft)("selectOnRight", &Navigation::selectOnRight);
}

}  // namespace engine::ui
