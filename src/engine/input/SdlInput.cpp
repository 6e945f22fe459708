/*
 * Turns SDL events into device calls on the InputSystem. Events come in through FeedEvent or
 * through Pump, and both end in Translate, which converts key codes, axis ranges and coordinates
 * before passing them on. Pointer positions depend on a cached window id and scale, refreshed when
 * events come from another window or the window changes size. Game controllers are kept in a map
 * by SDL instance id, filled by Open from the constructor or a device-added event and emptied by
 * Close or the destructor.
 */
#include "engine/input/SdlInput.h"

#include <algorithm>
#include <array>

#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"

namespace engine {

namespace {

/// SDL scancode -> our key (physical position). Built once.
const std::array<KeyCode, SDL_NUM_SCANCODES>& ScancodeTable() {
  // Built on the first call. Scancodes that get no entry below stay KeyCode::None.
  static const auto table = [] {
    std::array<KeyCode, SDL_NUM_SCANCODES> t{};
    t.fill(KeyCode::None);
    // Relies on both enums listing A to Z without gaps: i = 2 maps SDL_SCANCODE_C to KeyCode::C.
    for (int i = 0; i < 26; ++i) t[SDL_SCANCODE_A + i] = static_cast<KeyCode>(static_cast<int>(KeyCode::A) + i);
    // SDL puts 0 after 9, while our enum starts with Alpha0, so 1 to 9 are mapped in a run and 0
    // on its own. The keypad digits below follow the same pattern.
    for (int i = 1; i <= 9; ++i)
      t[SDL_SCANCODE_1 + i - 1] = static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + i);
    t[SDL_SCANCODE_0] = KeyCode::Alpha0;
    for (int i = 0; i < 12; ++i) t[SDL_SCANCODE_F1 + i] = static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + i);
    for (int i = 1; i <= 9; ++i)
      t[SDL_SCANCODE_KP_1 + i - 1] = static_cast<KeyCode>(static_cast<int>(KeyCode::Keypad0) + i);
    t[SDL_SCANCODE_KP_0] = KeyCode::Keypad0;
    const std::pair<SDL_Scancode, KeyCode> named[] = {
        {SDL_SCANCODE_UP, KeyCode::UpArrow}, {SDL_SCANCODE_DOWN, KeyCode::DownArrow},
        {SDL_SCANCODE_LEFT, KeyCode::LeftArrow}, {SDL_SCANCODE_RIGHT, KeyCode::RightArrow},
        {SDL_SCANCODE_ESCAPE, KeyCode::Escape}, {SDL_SCANCODE_SPACE, KeyCode::Space},
        {SDL_SCANCODE_RETURN, KeyCode::Return}, {SDL_SCANCODE_TAB, KeyCode::Tab},
        {SDL_SCANCODE_BACKSPACE, KeyCode::Backspace}, {SDL_SCANCODE_DELETE, KeyCode::Delete},
        {SDL_SCANCODE_INSERT, KeyCode::Insert}, {SDL_SCANCODE_HOME, KeyCode::Home}, {SDL_SCANCODE_END, KeyCode::End},
        {SDL_SCANCODE_PAGEUP, KeyCode::PageUp}, {SDL_SCANCODE_PAGEDOWN, KeyCode::PageDown},
        {SDL_SCANCODE_CAPSLOCK, KeyCode::CapsLock}, {SDL_SCANCODE_LSHIFT, KeyCode::LeftShift},
        {SDL_SCANCODE_RSHIFT, KeyCode::RightShift}, {SDL_SCANCODE_LCTRL, KeyCode::LeftControl},
        {SDL_SCANCODE_RCTRL, KeyCode::RightControl}, {SDL_SCANCODE_LALT, KeyCode::LeftAlt},
        {SDL_SCANCODE_RALT, KeyCode::RightAlt}, {SDL_SCANCODE_MINUS, KeyCode::Minus},
        {SDL_SCANCODE_EQUALS, KeyCode::Equals}, {SDL_SCANCODE_LEFTBRACKET, KeyCode::LeftBracket},
        {SDL_SCANCODE_RIGHTBRACKET, KeyCode::RightBracket}, {SDL_SCANCODE_BACKSLASH, KeyCode::Backslash},
        {SDL_SCANCODE_SEMICOLON, KeyCode::Semicolon}, {SDL_SCANCODE_APOSTROPHE, KeyCode::Quote},
        {SDL_SCANCODE_GRAVE, KeyCode::BackQuote}, {SDL_SCANCODE_COMMA, KeyCode::Comma},
        {SDL_SCANCODE_PERIOD, KeyCode::Period}, {SDL_SCANCODE_SLASH, KeyCode::Slash},
        {SDL_SCANCODE_KP_PLUS, KeyCode::KeypadPlus}, {SDL_SCANCODE_KP_MINUS, KeyCode::KeypadMinus},
        {SDL_SCANCODE_KP_MULTIPLY, KeyCode::KeypadMultiply}, {SDL_SCANCODE_KP_DIVIDE, KeyCode::KeypadDivide},
        {SDL_SCANCODE_KP_PERIOD, KeyCode::KeypadPeriod}, {SDL_SCANCODE_KP_ENTER, KeyCode::KeypadEnter},
    };
    for (auto [sc, key] : named) t[sc] = key;
    return t;
  }();
  return table;
}

/// SDL mouse button (1 left, 2 middle, 3 right, 4, 5) -> ours (0 left, 1 right, 2 middle, 3, 4).
int MouseButtonIndex(Uint8 b) {
  // SDL numbers middle before right and we do the reverse. An unknown button gives -1, which
  // Translate passes on unchanged.
  switch (b) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    case SDL_BUTTON_X2: return 4;
    default: return -1;
  }
}

/// SDL axis value to ours: sticks -1..1 with y up, triggers 0..1.
float AxisValue(Uint8 axis, Sint16 v) {
  // Sint16 reaches -32768, which divided by 32767 falls just below -1, so the clamp is needed at
  // that end.
  float f = std::clamp(static_cast<float>(v) / 32767.f, -1.f, 1.f);
  // SDL's stick y grows downwards. Triggers are not flipped and keep their 0..1 range.
  if (axis == SDL_CONTROLLER_AXIS_LEFTY || axis == SDL_CONTROLLER_AXIS_RIGHTY) f = -f;
  return f;
}

// Open and Translate cast SDL's button and axis numbers straight to our enums, so the numbering
// has to agree.
static_assert(SDL_CONTROLLER_BUTTON_DPAD_RIGHT == static_cast<int>(GamepadButton::DPadRight) &&
                  SDL_CONTROLLER_BUTTON_LEFTSHOULDER == static_cast<int>(GamepadButton::LeftShoulder),
              "our gamepad buttons follow SDL's order");
static_assert(SDL_CONTROLLER_AXIS_TRIGGERRIGHT == static_cast<int>(GamepadAxis::RightTrigger) &&
                  SDL_CONTROLLER_AXIS_RIGHTY == static_cast<int>(GamepadAxis::RightY),
              "our gamepad axes follow SDL's order");

}  // namespace

SdlInput::SdlInput(InputSystem& input, bool gamepads) : input_(input) {
  // Only subsystems that really started are recorded, so the destructor stops exactly those. A
  // failure here does not prevent gamepads from being tried.
  if (SDL_InitSubSystem(SDL_INIT_EVENTS) == 0) subsystems_ |= SDL_INIT_EVENTS;
  else Log::Warning("input: SDL events could not start: {}", SDL_GetError());
  // Leaving the game-controller flag clear also makes Translate ignore device-added events.
  if (!gamepads) return;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    Log::Warning("input: gamepads are unavailable: {}", SDL_GetError());
    return;
  }
  subsystems_ |= SDL_INIT_GAMECONTROLLER;
  for (int i = 0; i < SDL_NumJoysticks(); ++i) Open(i);
}

SdlInput::~SdlInput() {
  // The input system is being destroyed: close what we opened without telling it.
  for (auto& [id, gc] : controllers_) SDL_GameControllerClose(gc);
  controllers_.clear();
  // Comes after the controllers are closed, since their handles belong to the subsystem being
  // stopped.
  if (subsystems_) SDL_QuitSubSystem(subsystems_);
}

// Static entry point for an outside event loop: it looks up the current InputSystem and hands the
// event to that system's own SdlInput.
bool SdlInput::FeedEvent(const SDL_Event& event) {
  InputSystem* input = InputSystem::Get();
  return input && input->sdl_->Translate(event);
}

void SdlInput::Pump() {
  if (!(subsystems_ & SDL_INIT_EVENTS)) return;
  // Polling removes events from SDL's queue, so the ones Translate answers with false are dropped
  // here and no other loop will see them.
  SDL_Event e;
  while (SDL_PollEvent(&e)) Translate(e);
}

void SdlInput::Open(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  // A device index can shift as devices come and go. The instance id stays the same while the pad
  // is connected and is what later events carry, so it is the map key.
  SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  if (id < 0 || controllers_.count(id)) return;  // already open (SDL also reports pads present at start)
  SDL_GameController* gc = SDL_GameControllerOpen(deviceIndex);
  if (!gc) {
    Log::Warning("input: gamepad {} could not be opened: {}", deviceIndex, SDL_GetError());
    return;
  }
  controllers_[id] = gc;
  const char* name = SDL_GameControllerName(gc);
  // The pad is announced before its buttons and axes are sent. SDL may have no name for it, in
  // which case "Gamepad" is used.
  input_.OnPadAdded(id, name && *name ? name : "Gamepad");
  // A pad may arrive with a stick pushed or a button held.
  for (int b = 0; b < kGamepadButtonCount; ++b)
    input_.OnPadButton(id, static_cast<GamepadButton>(b),
                       SDL_GameControllerGetButton(gc, static_cast<SDL_GameControllerButton>(b)) != 0);
  // AxisValue gives these first readings the same range and y direction as later motion events.
  for (int a = 0; a < kGamepadAxisCount; ++a)
    input_.OnPadAxis(id, static_cast<GamepadAxis>(a),
                     AxisValue(static_cast<Uint8>(a), SDL_GameControllerGetAxis(gc, static_cast<SDL_GameControllerAxis>(a))));
}

void SdlInput::Close(SDL_JoystickID id) {
  auto it = controllers_.find(id);
  // Removal may be reported for a device that was never opened here; the input system is told only
  // about pads it was given.
  if (it == controllers_.end()) return;
  SDL_GameControllerClose(it->second);
  controllers_.erase(it);
  input_.OnPadRemoved(id);
}

void SdlInput::UpdateScreenSize(Uint32 windowId) {
  SDL_Window* w = windowId ? SDL_GetWindowFromID(windowId) : nullptr;
  if (!w) {  // no window (tests feeding events): keep the size the input system was given
    scaleX_ = scaleY_ = 1.f;
    return;
  }
  int ww = 0, wh = 0, pw = 0, ph = 0;
  SDL_GetWindowSize(w, &ww, &wh);
  SDL_GetWindowSizeInPixels(w, &pw, &ph);
  // A size of zero would break the divisions below, so the previous screen size and scale are
  // kept.
  if (ww <= 0 || wh <= 0 || pw <= 0 || ph <= 0) return;
  input_.SetScreenSize(pw, ph);
  // A window 1280 units wide that covers 2560 pixels gives a scale of 2.
  scaleX_ = static_cast<float>(pw) / static_cast<float>(ww);
  scaleY_ = static_cast<float>(ph) / static_cast<float>(wh);
}

bool SdlInput::Translate(const SDL_Event& e) {
  // Window-relative point in window units -> pixels from the bottom-left.
  auto toScreen = [this](Uint32 windowId, float x, float y) {
    // The window is queried only when the id changes, not on each motion event. Resizing the same
    // window is picked up by the SIZE_CHANGED case below.
    if (windowId != windowId_) {
      windowId_ = windowId;
      UpdateScreenSize(windowId);
    }
    // Flips y within the pixel rows: with a screen height of 1080 and a scale of 1, y = 0 becomes
    // 1079 and y = 1079 becomes 0.
    return Vector2(x * scaleX_, static_cast<float>(input_.screenHeight() - 1) - y * scaleY_);
  };
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Auto-repeat is swallowed, so a held key is passed on as one press, yet the event still
      // counts as input.
      if (e.key.repeat) return true;
      SDL_Scancode sc = e.key.keysym.scancode;
      // The range check protects the table index. Keys without a mapping reach OnKey as
      // KeyCode::None.
      if (sc >= 0 && sc < SDL_NUM_SCANCODES) input_.OnKey(ScancodeTable()[sc], e.type == SDL_KEYDOWN);
      return true;
    }
    case SDL_MOUSEMOTION:
      // SDL also makes mouse events from touches; the flag lets the input system tell them from a
      // real mouse.
      input_.OnMouseMove(toScreen(e.motion.windowID, static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)),
                         e.motion.which == SDL_TOUCH_MOUSEID);
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      bool fromTouch = e.button.which == SDL_TOUCH_MOUSEID;
      // The position is updated first, so that the press or release takes place where the click
      // happened.
      input_.OnMouseMove(toScreen(e.button.windowID, static_cast<float>(e.button.x), static_cast<float>(e.button.y)),
                         fromTouch);
      input_.OnMouseButton(MouseButtonIndex(e.button.button), e.type == SDL_MOUSEBUTTONDOWN, fromTouch);
      return true;
    }
    case SDL_MOUSEWHEEL: {
      // A flipped wheel reports reversed values; multiplying by -1 restores the usual direction.
      float sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f;
      input_.OnMouseWheel(Vector2(e.wheel.preciseX, e.wheel.preciseY) * sign);
      return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // SDL can also make touches from the mouse; when we do that ourselves, its copies would double them.
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID && input_.simulateTouchWithMouse()) return true;
      // Finger positions need no pixel scale, but a new window must refresh the screen size used
      // just below.
      if (e.tfinger.windowID != windowId_) {
        windowId_ = e.tfinger.windowID;
        UpdateScreenSize(windowId_);
      }
      // Finger coordinates are fractions of the window with y downwards: y = 0.25 on a screen 1000
      // pixels high becomes 750 from the bottom.
      Vector2 p(e.tfinger.x * static_cast<float>(input_.screenWidth()),
                (1.f - e.tfinger.y) * static_cast<float>(input_.screenHeight()));
      if (e.type == SDL_FINGERDOWN) input_.OnFingerDown(e.tfinger.touchId, e.tfinger.fingerId, p);
      else if (e.type == SDL_FINGERMOTION) input_.OnFingerMove(e.tfinger.touchId, e.tfinger.fingerId, p);
      else input_.OnFingerUp(e.tfinger.touchId, e.tfinger.fingerId, p);
      return true;
    }
    case SDL_CONTROLLERDEVICEADDED:
      // For this event `which` is a device index, as Open expects; in the removal event below it
      // is the instance id, as Close expects.
      if (subsystems_ & SDL_INIT_GAMECONTROLLER) Open(e.cdevice.which);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      Close(e.cdevice.which);
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      // Buttons and axes beyond our enums are consumed without being passed on.
      if (e.cbutton.button < kGamepadButtonCount)
        input_.OnPadButton(e.cbutton.which, static_cast<GamepadButton>(e.cbutton.button),
                           e.type == SDL_CONTROLLERBUTTONDOWN);
      return true;
    case SDL_CONTROLLERAXISMOTION:
      if (e.caxis.axis < kGamepadAxisCount)
        input_.OnPadAxis(e.caxis.which, static_cast<GamepadAxis>(e.caxis.axis), AxisValue(e.caxis.axis, e.caxis.value));
      return true;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        // Refreshes even if the id is unchanged, which the check in toScreen would skip.
        windowId_ = e.window.windowID;
        UpdateScreenSize(windowId_);
      } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        input_.OnFocusLost();
      }
      // The input system has reacted, but false leaves the window event to the caller as well. The
      // background event below does the same.
      return false;
    case SDL_APP_WILLENTERBACKGROUND:
      input_.CancelAllTouches();
      return false;
    default:
      return false;
  }
}

}  // namespace engine
