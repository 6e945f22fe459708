#pragma once

namespace engine {
/// Registers the engine's component types and asset loaders with the registry (idempotent).
void RegisterEngineTypes();
}  // namespace engine
