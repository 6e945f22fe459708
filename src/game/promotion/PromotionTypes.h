#pragma once

namespace game {
/// Registers the promotion folder's types (components and the "Promotion" settings type).
void RegisterPromotionTypes();
}  // namespace game
