/*
 * Forwards each static query to the input system that is current at the moment of the call and
 * returns a neutral value when there is none. It keeps no state of its own, so two calls in a row
 * can be answered by different systems if the current one changes between them. Mouse buttons take
 * one extra step: they are turned into key codes and answered by the key queries.
 */
#include "engine/input/Input.h"

#include "engine/input/InputSystem.h"

namespace engine {

namespace {
// Relies on the mouse key codes being consecutive from Mouse0: button 1 becomes the code one after
// Mouse0. A negative number or one from kMouseButtonCount up becomes KeyCode::None, so no
// unrelated key is read.
KeyCode MouseKey(int button) {
  return button >= 0 && button < kMouseButtonCount ? static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button)
                                                   : KeyCode::None;
}
}  // namespace

float Input::GetAxis(std::string_view n, int p) {
  // Fetched anew on every call rather than cached, so no pointer to a system that has gone is kept
  // here.
  auto* s = InputSystem::Get();
  return s ? s->GetAxis(n, p) : 0.f;
}
float Input::GetAxisRaw(std::string_view n, int p) {
  auto* s = InputSystem::Get();
  return s ? s->GetAxisRaw(n, p) : 0.f;
}
bool Input::GetButton(std::string_view n, int p) {
  auto* s = InputSystem::Get();
  return s && s->GetButton(n, p);
}
bool Input::GetButtonDown(std::string_view n, int p) {
  auto* s = InputSystem::Get();
  return s && s->GetButtonDown(n, p);
}
bool Input::GetButtonUp(std::string_view n, int p) {
  auto* s = InputSystem::Get();
  return s && s->GetButtonUp(n, p);
}

bool Input::GetKey(KeyCode k) {
  auto* s = InputSystem::Get();
  return s && s->GetKey(k);
}
bool Input::GetKeyDown(KeyCode k) {
  auto* s = InputSystem::Get();
  return s && s->GetKeyDown(k);
}
bool Input::GetKeyUp(KeyCode k) {
  auto* s = InputSystem::Get();
  return s && s->GetKeyUp(k);
}
bool Input::anyKey() {
  auto* s = InputSystem::Get();
  return s && s->anyKey();
}
bool Input::anyKeyDown() {
  auto* s = InputSystem::Get();
  return s && s->anyKeyDown();
}
bool Input::GetMouseButton(int b) { return GetKey(MouseKey(b)); }
bool Input::GetMouseButtonDown(int b) { return GetKeyDown(MouseKey(b)); }
bool Input::GetMouseButtonUp(int b) { return GetKeyUp(MouseKey(b)); }
Vector2 Input::mousePosition() {
  auto* s = InputSystem::Get();
  return s ? s->mousePosition() : Vector2(0.f, 0.f);
}
Vector2 Input::mouseScrollDelta() {
  auto* s = InputSystem::Get();
  return s ? s->mouseScrollDelta() : Vector2(0.f, 0.f);
}

int Input::touchCount() {
  auto* s = InputSystem::Get();
  return s ? s->touchCount() : 0;
}
Touch Input::GetTouch(int i) {
  auto* s = InputSystem::Get();
  // Without a system this is a value-initialized Touch; touchCount, which is 0 then, is what tells
  // a caller that there is no touch to read.
  return s ? s->GetTouch(i) : Touch{};
}
std::vector<Touch> Input::touches() {
  auto* s = InputSystem::Get();
  return s ? s->touches() : std::vector<Touch>{};
}
bool Input::simulateTouchWithMouse() {
  auto* s = InputSystem::Get();
  return s && s->simulateTouchWithMouse();
}
void Input::setSimulateTouchWithMouse(bool on) {
  // Without a system the setting is dropped, not remembered for one created later.
  if (auto* s = InputSystem::Get()) s->SetSimulateTouchWithMouse(on);
}

std::vector<std::string> Input::GetGamepadNames() {
  auto* s = InputSystem::Get();
  return s ? s->gamepadNames() : std::vector<std::string>{};
}
int Input::gamepadCount() {
  auto* s = InputSystem::Get();
  return s ? s->gamepadCount() : 0;
}
int Input::GetPlayerGamepad(int p) {
  auto* s = InputSystem::Get();
  // The fallback is -1 and not 0, because 0 is a valid index into the gamepad list.
  return s ? s->GetPlayerGamepad(p) : -1;
}
void Input::SetPlayerGamepad(int p, int i) {
  if (auto* s = InputSystem::Get()) s->SetPlayerGamepad(p, i);
}
bool Input::GetGamepadButton(GamepadButton b, int p) {
  auto* s = InputSystem::Get();
  return s && s->GetGamepadButton(b, p);
}
bool Input::GetGamepadButtonDown(GamepadButton b, int p) {
  auto* s = InputSystem::Get();
  return s && s->GetGamepadButtonDown(b, p);
}
float Input::GetGamepadAxis(GamepadAxis a, int p) {
  auto* s = InputSystem::Get();
  return s ? s->GetGamepadAxis(a, p) : 0.f;
}

}  // namespace engine
