#pragma once
// The scene chain's types (menus, showroom, progress screens), registered for data files.

namespace game {

void RegisterMenuTypes();

}  // namespace game
