#pragma once

namespace game {
/// Registers the game's component types (and the kit's and engine's) with the registry. Idempotent.
void RegisterGameTypes();
}  // namespace game
