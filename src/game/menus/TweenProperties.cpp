/*
 * Gives the tween kinds their text names and lists the fields of a menu animation for
 * serialization.
 */
#include "game/menus/TweenProperties.h"

#include "engine/assets/Serialize.h"

// Stands above Reflect because a template specialization must be declared before the first use
// that would instantiate it.
template <>
struct engine::EnumNames<game::TweenType> {
  static constexpr std::pair<game::TweenType, const char*> values[] = {
      {game::TweenType::position, "position"}, {game::TweenType::rotation, "rotation"}, {game::TweenType::scale, "scale"}};
};

namespace game {

void TweenProperties::Reflect(engine::Fields<TweenProperties>& f) {
  f("tweenType", &TweenProperties::tweenType)("initialVector", &TweenProperties::initialVector)(
      "finalVector", &TweenProperties::finalVector)("waitInStart", &TweenProperties::waitInStart)("time", &TweenProperties::time)(
      "animationType", &TweenProperties::animationType)("OnStartPlay", &TweenProperties::OnStartPlay)(
      "SuddenMove", &TweenProperties::SuddenMove);
}

}  // namespace game
