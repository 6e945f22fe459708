#pragma once
// Private to the engine (includes SDL): include it only from engine .cpp files.
//
// Translates SDL events into the input system's device state and owns the SDL game controllers it
// opened. The window's event loop calls SdlInput::FeedEvent for every event it pumps, before or inside
// Runtime::Frame; see InputSystem.h for when a fed event counts. Game controllers are opened as they are
// connected (SDL_CONTROLLERDEVICEADDED) and closed when removed; those already connected when the
// input system starts are opened at once.

#include <SDL.h>

#include <unordered_map>

namespace engine {

class InputSystem;

class SdlInput {
 public:
  /// Starts SDL's event subsystem, and its game-controller subsystem when `gamepads` is set (both are
  /// reference-counted by SDL and stopped again by the destructor).
  SdlInput(InputSystem& input, bool gamepads);
  ~SdlInput();
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  /// Feeds one event to the current runtime's input system; false when there is none or the event is
  /// not an input event (the caller handles quit, window and text events itself).
  static bool FeedEvent(const SDL_Event& event);

  /// Applies one event; false when it is not an input event.
  bool Translate(const SDL_Event& event);
  /// Pumps SDL and applies every queued event (the input system's own pump, see
  /// InputOptions::pumpSdlEvents).
  void Pump();

 private:
  void Open(int deviceIndex);
  void Close(SDL_JoystickID id);
  /// Reads the window's size in pixels (and its pixels per window unit) into the input system.
  void UpdateScreenSize(Uint32 windowId);
  InputSystem& input_;
  Uint32 windowId_ = 0;                ///< window the last pointer event came from
  float scaleX_ = 1.f, scaleY_ = 1.f;  ///< pixels per window unit there (high-DPI)
  Uint32 subsystems_ = 0;
  std::unordered_map<SDL_JoystickID, SDL_GameController*> controllers_;
};

}  // namespace engine
