#pragma once

namespace kit {
/// Registers the kit's component and settings types (and the engine's) with the registry. Idempotent.
void RegisterKitTypes();
}  // namespace kit
