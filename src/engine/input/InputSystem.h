#pragma once
// Keyboard, mouse, gamepads and touch, sampled once per frame, and the named axes and buttons of
// input.json on top of them. Gameplay code reads it through the static `Input` facade.
//
// Frame bookkeeping: device events (fed one by one through SdlInput, see SdlInput.h) change the live
// device state and collect the edges (pressed, released, touched down, lifted) seen since the last
// sample. BeforeUpdate takes the sample: it first drains SDL's queue itself when `pumpSdlEvents` is set,
// then turns the live state and the collected edges into this frame's state, and steps the axis ramps by
// the frame's real delta (capped like the game delta, not scaled: menus keep working while the game is
// paused). Every query during the frame reads that sample, so events fed before BeforeUpdate (a window
// loop that pumps before Runtime::Frame) and events pumped inside it give the same result, and an event
// fed in the middle of a frame counts for the next one. A press and release between two samples still
// reports pressed this frame and released this frame (the key is not held); a finger that touches and
// lifts between two samples reports Began, then Ended in the next frame.
//
// Players: keyboard and mouse belong to player 0; each player (0 and 1) also reads one gamepad, chosen
// by its index in the list of connected pads (connection order; default: player 0 the first pad, player 1
// the second). The choice is an index, so when a pad is unplugged the ones after it move up.
//
// Screen coordinates (mouse and touches) are pixels with the origin at the bottom-left of the window:
// the bottom-left pixel is (0, 0), the top row is height - 1.

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/input/Gamepad.h"
#include "engine/input/InputBindings.h"
#include "engine/input/KeyCode.h"
#include "engine/input/Touch.h"
#include "engine/math/Math.h"
#include "engine/scene/Runtime.h"

namespace engine {

class SdlInput;

/// Players that can read a gamepad of their own.
inline constexpr int kInputPlayerCount = 2;

struct InputOptions {
  /// BeforeUpdate drains SDL's event queue itself. For runs without a window event loop (tests,
  /// tools); with a window the loop feeds every event instead, and this stays off.
  bool pumpSdlEvents = false;
  /// Starts SDL's game-controller subsystem and opens the pads already connected.
  bool gamepads = true;
};

class InputSystem : public System {
 public:

  explicit InputSystem(InputBindings bindings);
  InputSystem(InputBindings bindings, InputOptions options);
  ~InputSystem() override;
  InputSystem(const InputSystem&) = delete;
  InputSystem& operator=(const InputSystem&) = delete;

  /// Reads `bindingsPath` (a file path) and adds an input system to the runtime. Null with `error`
  /// naming the file and the entry when the bindings cannot be read.
  static InputSystem* Install(Runtime& runtime, const std::string& bindingsPath, std::string& error,
                              InputOptions options = {});
  /// The current runtime's input system, or null.
  static InputSystem* Get();

  void BeforeUpdate() override;

  // ---- named axes and buttons (player 0 reads keyboard, mouse and its pad; player 1 its pad) ----
  /// Smoothed value in -1..1 (keys ramp by sensitivity and fall back by gravity; pad axes direct).
  float GetAxis(std::string_view name, int player = 0) const;
  /// -1, 0 or 1 from keys and buttons, or the pad axis after its dead zone; no smoothing.
  float GetAxisRaw(std::string_view name, int player = 0) const;
  bool GetButton(std::string_view name, int player = 0) const;
  bool GetButtonDown(std::string_view name, int player = 0) const;
  bool GetButtonUp(std::string_view name, int player = 0) const;
  const InputBindings& bindings() const { return bindings_; }
  /// Replaces the bindings; the ramps of every axis start again from 0.
  void SetBindings(InputBindings bindings);

  // ---- keys and mouse ----
  bool GetKey(KeyCode key) const;
  bool GetKeyDown(KeyCode key) const;
  bool GetKeyUp(KeyCode key) const;
  bool anyKey() const;
  bool anyKeyDown() const;
  Vector2 mousePosition() const { return frame_.mousePosition; }
  /// Wheel movement this frame: y up (away from the user) is positive, x right.
  Vector2 mouseScrollDelta() const { return frame_.scroll; }

  // ---- touches ----
  int touchCount() const { return static_cast<int>(frame_.touches.size()); }
  /// Touch i of this frame (0 <= i < touchCount, in the order the fingers touched down).
  const Touch& GetTouch(int index) const;
  const std::vector<Touch>& touches() const { return frame_.touches; }
  /// While on, the left mouse button acts as one finger (touch down, drag, lift). Turning it off while
  /// the button is held cancels that touch.
  bool simulateTouchWithMouse() const { return simulateTouch_; }
  void SetSimulateTouchWithMouse(bool on);
  /// Ends every touch with Canceled (focus lost, app sent to the background).
  void CancelAllTouches();

  // ---- gamepads ----
  /// Names of the connected pads in connection order (the index a player's choice refers to).
  std::vector<std::string> gamepadNames() const;
  int gamepadCount() const { return static_cast<int>(pads_.size()); }
  /// The pad index player `player` reads (may be >= gamepadCount: then that player has no pad), or -1.
  int GetPlayerGamepad(int player) const;
  /// Chooses the pad for a player by index; -1 for none. Out-of-range players are ignored (logged).
  void SetPlayerGamepad(int player, int gamepadIndex);
  bool GetGamepadButton(GamepadButton button, int player = 0) const;
  bool GetGamepadButtonDown(GamepadButton button, int player = 0) const;
  /// Raw value, no dead zone: sticks -1..1 (y up), triggers 0..1.
  float GetGamepadAxis(GamepadAxis axis, int player = 0) const;

  /// Window size in pixels, for flipping y and scaling touch positions. SdlInput keeps it up to date
  /// from window events; a window loop may also set it. Default 1280 x 720.
  void SetScreenSize(int widthPixels, int heightPixels);

  // ---- scripted input (headless drives and tests) ----
  /// From the next sample on, the named axis of player 0 reads `value` (smoothed and raw alike),
  /// whatever the devices say, until cleared.
  void SetScriptedAxis(std::string_view name, float value);
  /// From the next sample on, the named button of player 0 is held (or not), with its pressed and
  /// released edges, whatever the devices say, until cleared.
  void SetScriptedButton(std::string_view name, bool held);
  /// Back to the devices for every name.
  void ClearScripted();
  /// A scripted key press or release, as if it came from the keyboard (counted at the next sample).
  void InjectKey(KeyCode key, bool down) { OnKey(key, down); }
  /// A scripted finger on the touch screen (pixels from the bottom-left): `down` touches or moves it,
  /// otherwise it lifts (counted at the next sample).
  void InjectFinger(int64_t finger, Vector2 position, bool down) {
    if (!down) OnFingerUp(kScriptedTouchDevice, finger, position);
    else if (FindFinger(false, kScriptedTouchDevice, finger)) OnFingerMove(kScriptedTouchDevice, finger, position);
    else OnFingerDown(kScriptedTouchDevice, finger, position);
  }
  int screenWidth() const { return screenWidth_; }
  int screenHeight() const { return screenHeight_; }

 private:
  friend class SdlInput;

  static constexpr int kKeyCount = static_cast<int>(KeyCode::Count);
  static constexpr int64_t kScriptedTouchDevice = -100;  ///< no real device has this id

  struct Pad {
    int id = -1;  ///< the back end's id of this device
    std::string name;
    std::array<bool, kGamepadButtonCount> held{}, pendingDown{}, pendingUp{};
    std::array<float, kGamepadAxisCount> axes{};
    // sampled at BeforeUpdate
    std::array<bool, kGamepadButtonCount> frameHeld{}, frameDown{}, frameUp{};
    std::array<float, kGamepadAxisCount> frameAxes{};
  };

  struct Finger {
    bool fromMouse = false;
    int64_t device = 0, finger = 0;  ///< the back end's ids of a real finger
    int id = 0;
    Vector2 position{0.f, 0.f};
    Vector2 sampledPosition{0.f, 0.f};  ///< position at the last sample
    bool reportedBegan = false, lifted = false, canceled = false, reportedEnd = false;
  };

  struct AxisState {
    float ramp = 0.f;  ///< digital value moving toward its target (before invert)
    float value = 0.f, raw = 0.f;
    bool held = false, down = false, up = false, analogHeld = false;
  };

  struct Scripted {
    bool active = false, isButton = false;
    float value = 0.f;
    bool held = false, prevHeld = false;
  };

  struct FrameState {
    std::array<bool, kKeyCount> held{}, down{}, up{};
    Vector2 mousePosition{0.f, 0.f};
    Vector2 scroll{0.f, 0.f};
    std::vector<Touch> touches;
  };

  // ---- device events (SdlInput translates SDL's events into these) ----
  void OnKey(KeyCode key, bool down);
  /// `fromTouch`: the back end made this mouse event from a real finger, which is a touch already.
  void OnMouseButton(int button, bool down, bool fromTouch);
  void OnMouseMove(Vector2 position, bool fromTouch);
  void OnMouseWheel(Vector2 delta);
  void OnFingerDown(int64_t device, int64_t finger, Vector2 position);
  void OnFingerMove(int64_t device, int64_t finger, Vector2 position);
  void OnFingerUp(int64_t device, int64_t finger, Vector2 position);
  void OnPadAdded(int id, std::string name);
  void OnPadRemoved(int id);
  void OnPadButton(int id, GamepadButton button, bool down);
  void OnPadAxis(int id, GamepadAxis axis, float value);
  void OnFocusLost();

  void Sample(float dt);
  void SampleAxis(const InputAxisDefinition& d, int player, AxisState& s, float dt);
  Finger* FindFinger(bool fromMouse, int64_t device, int64_t finger);
  void AddFinger(bool fromMouse, int64_t device, int64_t finger, Vector2 position);
  Pad* FindPad(int id);
  const Pad* PlayerPad(int player) const;
  const AxisState* State(std::string_view name, int player) const;

  InputBindings bindings_;
  InputOptions options_;
  std::unique_ptr<SdlInput> sdl_;

  // live state, changed by device events
  std::array<bool, kKeyCount> held_{}, pendingDown_{}, pendingUp_{};
  Vector2 mousePosition_{0.f, 0.f};
  Vector2 pendingScroll_{0.f, 0.f};
  std::vector<Finger> fingers_;
  std::vector<Pad> pads_;
  std::array<int, kInputPlayerCount> playerPad_{0, 1};
  bool simulateTouch_ = false;
  int screenWidth_ = 1280, screenHeight_ = 720;

  // this frame's sample
  FrameState frame_;
  std::vector<std::array<AxisState, kInputPlayerCount>> axes_;
  std::vector<Scripted> scripted_;  // by binding index, player 0
  mutable std::unordered_set<std::string> reportedUnknown_;
};

}  // namespace engine
