#pragma once
// Game time of the running Runtime. Game time advances by the frame delta (capped, then scaled by
// timeScale); fixed steps consume it in fixedDeltaTime slices. Inside FixedUpdate and the physics
// callbacks, deltaTime reads fixedDeltaTime and time reads the fixed-step clock.

#include <cstdint>

namespace engine {

struct TimeState {
  double time = 0.0;            ///< game seconds at the start of this frame
  double fixedTime = 0.0;       ///< game seconds at the start of the current fixed step
  float deltaTime = 0.f;        ///< game seconds this frame (capped and scaled)
  float fixedDeltaTime = 0.02f; ///< seconds per fixed step
  float timeScale = 1.f;        ///< 0 pauses fixed steps and game-time waits
  float maximumDeltaTime = 0.3333333f;  ///< cap on one frame's real delta before scaling
  double unscaledTime = 0.0;    ///< real seconds fed to the loop since start
  float unscaledDeltaTime = 0.f;
  double accumulator = 0.0;     ///< game time not yet consumed by fixed steps
  uint64_t frameCount = 0;
  uint64_t fixedStepCount = 0;
  bool inFixedTimeStep = false;
};

class Time {
 public:
  static float time();
  static float deltaTime();
  static float fixedDeltaTime();
  static void setFixedDeltaTime(float seconds);
  static float fixedTime();
  static float timeScale();
  /// Clamped to [0, 100]; negative values count as 0.
  static void setTimeScale(float scale);
  static float unscaledTime();
  static float unscaledDeltaTime();
  /// Real seconds fed to the loop (the headless runner feeds fixed deltas, so this is repeatable).
  static float realtimeSinceStartup();
  static float maximumDeltaTime();
  static void setMaximumDeltaTime(float seconds);
  static uint64_t frameCount();
  static bool inFixedTimeStep();
  static TimeState& state();
};

}  // namespace engine
