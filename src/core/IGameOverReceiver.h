#pragma once
// Implemented by the level's game manager: the kit tells it that the level is lost (a wheel fell off).
// The kit never includes the game's headers; it finds the receiver among the scene's components.

namespace kit {

class IGameOverReceiver {
 public:
  virtual ~IGameOverReceiver() = default;
  /// Marks the level as lost and runs the game over.
  virtual void SetGameOver() = 0;
};

}  // namespace kit
