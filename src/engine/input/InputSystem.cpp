/*
 * Turns raw device events into one stable snapshot per frame and answers input queries from it.
 * The On... handlers change live state at once and record presses and releases as pending edges;
 * Sample, run by BeforeUpdate, copies both into the frame state and clears the edges. SampleAxis
 * then combines keys and pads into one AxisState per binding entry and player, and scripted values
 * overwrite player 0's results last. The axis states and the scripted entries are both indexed by
 * position in the bindings, so these three must change together.
 */
#include "engine/input/InputSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/input/SdlInput.h"
#include "engine/time/Time.h"

namespace engine {

namespace {
// Key codes index the held, down and up arrays directly.
size_t K(KeyCode k) { return static_cast<size_t>(k); }

/// |v| <= dead reads 0; the rest is rescaled so the value still reaches 1 at full travel.
float ApplyDeadZone(float v, float dead) {
  // With dead 0.2, v = -0.6 gives (0.6 - 0.2) / 0.8 = 0.5, and copysign restores the direction:
  // -0.5. Rescaling avoids a jump at the edge of the zone, since a value just past 0.2 starts near
  // 0. The min caps the result at 1 should v overshoot full travel.
  float a = std::fabs(v);
  if (a <= dead) return 0.f;
  return std::copysign(std::min(1.f, (a - dead) / (1.f - dead)), v);
}
}  // namespace

InputSystem::InputSystem(InputBindings bindings) : InputSystem(std::move(bindings), InputOptions{}) {}

InputSystem::InputSystem(InputBindings bindings, InputOptions options)
    : bindings_(std::move(bindings)), options_(options) {
  // axes_[i] belongs to bindings_.entries()[i]; State and Sample index both with the same number.
  axes_.resize(bindings_.entries().size());
  // Created in the body, when the other members are already initialised, because it is handed a
  // reference to this object.
  sdl_ = std::make_unique<SdlInput>(*this, options_.gamepads);
}

// Defined here, where SdlInput is a complete type; the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
InputSystem::~InputSystem() = default;

InputSystem* InputSystem::Install(Runtime& runtime, const std::string& bindingsPath, std::string& error,
                                  InputOptions options) {
  InputBindings bindings;
  // Loading comes first, so a bad file leaves the runtime without a new system.
  if (!InputBindings::LoadFile(bindingsPath, bindings, error)) return nullptr;
  return runtime.AddSystem(std::make_unique<InputSystem>(std::move(bindings), options));
}

InputSystem* InputSystem::Get() {
  Runtime* r = Runtime::TryCurrent();
  return r ? r->GetSystem<InputSystem>() : nullptr;
}

void InputSystem::SetBindings(InputBindings bindings) {
  bindings_ = std::move(bindings);
  // assign, not resize: an index may now mean another name, so no old ramp or edge may survive.
  // Scripted entries are dropped for the same reason, and clearing the reported names lets a name
  // still missing be logged again.
  axes_.assign(bindings_.entries().size(), {});
  scripted_.clear();
  reportedUnknown_.clear();
}

void InputSystem::BeforeUpdate() {
  // Pumping has to come before Sample, or the drained events would count one frame late.
  if (options_.pumpSdlEvents) sdl_->Pump();
  // Real time, capped like the game delta: a hitch does not fling an axis across its range.
  Sample(std::min(Time::unscaledDeltaTime(), Time::maximumDeltaTime()));
}

// ---- sampling ---------------------------------------------------------------------------------

void InputSystem::Sample(float dt) {
  // Held is the state now, while down and up are whatever happened since the last sample. A key
  // pressed and released in between thus gives held false, down true, up true. The pending edges
  // are cleared right after the copy so that each is reported in one frame.
  frame_.held = held_;
  frame_.down = pendingDown_;
  frame_.up = pendingUp_;
  pendingDown_.fill(false);
  pendingUp_.fill(false);
  frame_.mousePosition = mousePosition_;
  frame_.scroll = pendingScroll_;
  pendingScroll_ = {0.f, 0.f};

  for (Pad& p : pads_) {
    p.frameHeld = p.held;
    p.frameDown = p.pendingDown;
    p.frameUp = p.pendingUp;
    p.frameAxes = p.axes;
    p.pendingDown.fill(false);
    p.pendingUp.fill(false);
  }

  // Touches that reported their end last frame are gone now (their ids become free).
  std::erase_if(fingers_, [](const Finger& f) { return f.reportedEnd; });
  frame_.touches.clear();
  for (Finger& f : fingers_) {
    Touch t;
    t.fingerId = f.id;
    t.position = f.position;
    if (!f.reportedBegan) {
      // Reported as begun even when it already lifted: a quick tap is never lost; its end comes next frame.
      t.phase = TouchPhase::Began;
      // Movement before the first report is not given as a delta: sampledPosition is brought up to
      // date below, so the next frame measures from the position reported here.
      f.reportedBegan = true;
    } else {
      t.deltaPosition = f.position - f.sampledPosition;
      // Cancel is tested before lift, so a touch with both flags reports Canceled.
      if (f.canceled) t.phase = TouchPhase::Canceled;
      else if (f.lifted) t.phase = TouchPhase::Ended;
      else t.phase = (t.deltaPosition.x != 0.f || t.deltaPosition.y != 0.f) ? TouchPhase::Moved : TouchPhase::Stationary;
      // The finger stays in the list for this frame and is erased at the start of the next sample.
      f.reportedEnd = f.canceled || f.lifted;
    }
    f.sampledPosition = f.position;
    frame_.touches.push_back(t);
  }

  const auto& entries = bindings_.entries();
  // Scripted entries are sampled from the devices too, which keeps their ramps and analog state
  // current for when the script lets go.
  for (size_t i = 0; i < entries.size(); ++i)
    for (int p = 0; p < kInputPlayerCount; ++p) SampleAxis(entries[i], p, axes_[i][static_cast<size_t>(p)], dt);
  // scripted_ is empty until a script sets something, so its size bounds the loop as well.
  for (size_t i = 0; i < scripted_.size() && i < axes_.size(); ++i) {
    Scripted& sc = scripted_[i];
    if (!sc.active) continue;
    AxisState& st = axes_[i][0];
    // A scripted button derives its edges by comparing two samples: held false then true gives
    // down, true then false gives up. A press has to last through a sample to be seen.
    if (sc.isButton) {
      st.down = sc.held && !sc.prevHeld;
      st.up = !sc.held && sc.prevHeld;
      st.held = sc.held;
      st.value = st.raw = sc.held ? 1.f : 0.f;
      sc.prevHeld = sc.held;
    } else {
      // Just the values are replaced; held, down and up keep what the devices gave.
      st.value = st.raw = sc.value;
    }
  }
}

void InputSystem::SetScriptedAxis(std::string_view name, float value) {
  int i = bindings_.IndexOf(name);
  if (i < 0) {
    Log::Error("input: a script sets \"{}\", but no axis or button has that name", name);
    return;
  }
  // Sized on first use. An entry stays inactive, and leaves the devices in charge, until its own
  // name is set.
  if (scripted_.size() < bindings_.entries().size()) scripted_.resize(bindings_.entries().size());
  Scripted& sc = scripted_[static_cast<size_t>(i)];
  sc.active = true;
  sc.isButton = false;
  sc.value = std::clamp(value, -1.f, 1.f);
}

void InputSystem::SetScriptedButton(std::string_view name, bool held) {
  int i = bindings_.IndexOf(name);
  if (i < 0) {
    Log::Error("input: a script presses \"{}\", but no axis or button has that name", name);
    return;
  }
  if (scripted_.size() < bindings_.entries().size()) scripted_.resize(bindings_.entries().size());
  Scripted& sc = scripted_[static_cast<size_t>(i)];
  // A script taking over a button starts from "not held", so its first held sample reports down. A
  // button already scripted keeps prevHeld, so setting it to held again gives no second press.
  if (!sc.active || !sc.isButton) sc.prevHeld = false;
  sc.active = true;
  sc.isButton = true;
  sc.held = held;
}

void InputSystem::ClearScripted() { scripted_.clear(); }

// Computes one binding for one player from the frame's sample. The positive and negative sources
// are read as digital states, the pad axes as an analog value, and the stronger of the two wins.
void InputSystem::SampleAxis(const InputAxisDefinition& d, int player, AxisState& s, float dt) {
  const Pad* pad = PlayerPad(player);
  const bool keyboard = player == 0;
  struct Digital {
    bool held = false, down = false, up = false;
  };
  // Merges the sources of one side: held if one of them is held, and an edge if one of them has an
  // edge.
  auto read = [&](const InputSources& src) {
    Digital r;
    if (keyboard)
      for (KeyCode k : src.keys) {
        r.held |= frame_.held[K(k)];
        r.down |= frame_.down[K(k)];
        r.up |= frame_.up[K(k)];
      }
    if (pad)
      for (GamepadButton b : src.gamepadButtons) {
        auto i = static_cast<size_t>(b);
        r.held |= pad->frameHeld[i];
        r.down |= pad->frameDown[i];
        r.up |= pad->frameUp[i];
      }
    return r;
  };
  const Digital pos = read(d.positive);
  const Digital neg = read(d.negative);

  float analog = 0.f;
  bool analogHeld = false;
  if (pad) {
    // Among several axes the one with the largest deflection counts. The press point is compared
    // with the raw value, before the dead zone is applied.
    for (GamepadAxis a : d.positive.gamepadAxes) {
      float v = pad->frameAxes[static_cast<size_t>(a)];
      analogHeld |= v >= d.pressPoint;
      float z = ApplyDeadZone(v, d.dead);
      if (std::fabs(z) > std::fabs(analog)) analog = z;
    }
    // Axes on the negative side are sign-flipped and do not affect held: an entry acts as a button
    // through its positive side alone.
    for (GamepadAxis a : d.negative.gamepadAxes) {
      float z = -ApplyDeadZone(pad->frameAxes[static_cast<size_t>(a)], d.dead);
      if (std::fabs(z) > std::fabs(analog)) analog = z;
    }
  }

  // Keys and buttons: ramp toward the target by sensitivity, fall back by gravity.
  const float target = (pos.held ? 1.f : 0.f) - (neg.held ? 1.f : 0.f);
  // Opposite keys held together give a target of 0, so the value falls back by gravity as if both
  // were released.
  if (target != 0.f) {
    // Snap drops a ramp of the opposite sign before moving. With ramp -0.6, target 1, sensitivity
    // 3 and dt 0.1, the result is 0.3 with snap and -0.3 without.
    if (d.snap && s.ramp * target < 0.f) s.ramp = 0.f;
    s.ramp = Mathf::MoveTowards(s.ramp, target, d.sensitivity * dt);
  } else {
    s.ramp = Mathf::MoveTowards(s.ramp, 0.f, d.gravity * dt);
  }
  // On equal magnitude the keys win. With ramp 0.3 and stick -0.5, the value is -0.5.
  s.value = std::fabs(analog) > std::fabs(s.ramp) ? analog : s.ramp;
  s.raw = std::fabs(analog) > std::fabs(target) ? analog : target;
  // Inverting the outputs and not the ramp matters: the ramp carries over to the next frame and
  // must keep the sign of its target.
  if (d.invert) {
    s.value = -s.value;
    s.raw = -s.raw;
  }
  s.held = pos.held || analogHeld;
  // An analog press has no event of its own, so its edges come from comparing with the last
  // sample; s.analogHeld may be overwritten only after both edges are computed.
  s.down = pos.down || (analogHeld && !s.analogHeld);
  s.up = pos.up || (!analogHeld && s.analogHeld);
  s.analogHeld = analogHeld;
}

// ---- queries ----------------------------------------------------------------------------------

const InputSystem::AxisState* InputSystem::State(std::string_view name, int player) const {
  // Common lookup behind the named queries, which read a null result as 0 or false. Each bad
  // player or name is logged once, remembered in reportedUnknown_, because queries tend to repeat
  // every frame; that set is mutable as the queries are const.
  if (player < 0 || player >= kInputPlayerCount) {
    std::string key = "player " + std::to_string(player);
    if (reportedUnknown_.insert(key).second)
      Log::Error("input: there is no player {} (players 0 to {})", player, kInputPlayerCount - 1);
    return nullptr;
  }
  int i = bindings_.IndexOf(name);
  if (i < 0) {
    if (reportedUnknown_.emplace(name).second) Log::Error("input: no axis or button is named \"{}\"", name);
    return nullptr;
  }
  return &axes_[static_cast<size_t>(i)][static_cast<size_t>(player)];
}

float InputSystem::GetAxis(std::string_view name, int player) const {
  const AxisState* s = State(name, player);
  return s ? s->value : 0.f;
}
float InputSystem::GetAxisRaw(std::string_view name, int player) const {
  const AxisState* s = State(name, player);
  return s ? s->raw : 0.f;
}
bool InputSystem::GetButton(std::string_view name, int player) const {
  const AxisState* s = State(name, player);
  return s && s->held;
}
bool InputSystem::GetButtonDown(std::string_view name, int player) const {
  const AxisState* s = State(name, player);
  return s && s->down;
}
bool InputSystem::GetButtonUp(std::string_view name, int player) const {
  const AxisState* s = State(name, player);
  return s && s->up;
}

bool InputSystem::GetKey(KeyCode key) const { return K(key) < frame_.held.size() && frame_.held[K(key)]; }
bool InputSystem::GetKeyDown(KeyCode key) const { return K(key) < frame_.down.size() && frame_.down[K(key)]; }
bool InputSystem::GetKeyUp(KeyCode key) const { return K(key) < frame_.up.size() && frame_.up[K(key)]; }
// Mouse buttons count here as well, since OnMouseButton feeds them through OnKey.
bool InputSystem::anyKey() const { return std::find(frame_.held.begin(), frame_.held.end(), true) != frame_.held.end(); }
bool InputSystem::anyKeyDown() const {
  return std::find(frame_.down.begin(), frame_.down.end(), true) != frame_.down.end();
}

// The reference points into this frame's list, which the next sample rebuilds; copy the touch to
// keep it longer. A bad index gets a shared default touch.
const Touch& InputSystem::GetTouch(int index) const {
  static const Touch none{};
  if (index < 0 || index >= touchCount()) {
    Log::Error("input: touch {} asked for, but there are {} touches", index, touchCount());
    return none;
  }
  return frame_.touches[static_cast<size_t>(index)];
}

std::vector<std::string> InputSystem::gamepadNames() const {
  std::vector<std::string> names;
  for (const Pad& p : pads_) names.push_back(p.name);
  return names;
}

int InputSystem::GetPlayerGamepad(int player) const {
  if (player < 0 || player >= kInputPlayerCount) return -1;
  return playerPad_[static_cast<size_t>(player)];
}

void InputSystem::SetPlayerGamepad(int player, int gamepadIndex) {
  if (player < 0 || player >= kInputPlayerCount) {
    Log::Error("input: cannot choose a gamepad for player {} (players 0 to {})", player, kInputPlayerCount - 1);
    return;
  }
  // The index is not checked against the connected pads, so a player can be given a pad that is
  // plugged in later.
  playerPad_[static_cast<size_t>(player)] = gamepadIndex < 0 ? -1 : gamepadIndex;
}

// The pointer goes into pads_, so it must not be kept across a pad being added or removed.
const InputSystem::Pad* InputSystem::PlayerPad(int player) const {
  int i = GetPlayerGamepad(player);
  return i >= 0 && i < static_cast<int>(pads_.size()) ? &pads_[static_cast<size_t>(i)] : nullptr;
}

bool InputSystem::GetGamepadButton(GamepadButton button, int player) const {
  const Pad* p = PlayerPad(player);
  return p && static_cast<int>(button) < kGamepadButtonCount && p->frameHeld[static_cast<size_t>(button)];
}
bool InputSystem::GetGamepadButtonDown(GamepadButton button, int player) const {
  const Pad* p = PlayerPad(player);
  return p && static_cast<int>(button) < kGamepadButtonCount && p->frameDown[static_cast<size_t>(button)];
}
float InputSystem::GetGamepadAxis(GamepadAxis axis, int player) const {
  const Pad* p = PlayerPad(player);
  return p && static_cast<int>(axis) < kGamepadAxisCount ? p->frameAxes[static_cast<size_t>(axis)] : 0.f;
}

void InputSystem::SetScreenSize(int w, int h) {
  // A size that is zero or negative is ignored and the last good one stays.
  if (w > 0 && h > 0) {
    screenWidth_ = w;
    screenHeight_ = h;
  }
}

// ---- device events ----------------------------------------------------------------------------

void InputSystem::OnKey(KeyCode key, bool down) {
  size_t k = K(key);
  // Code 0 is never recorded. Dropping events that change nothing keeps each edge tied to a real
  // change of state.
  if (k == 0 || k >= held_.size() || held_[k] == down) return;  // key repeat, or a release we never saw pressed
  held_[k] = down;
  (down ? pendingDown_ : pendingUp_)[k] = true;
}

void InputSystem::OnMouseButton(int button, bool down, bool fromTouch) {
  if (button < 0 || button >= kMouseButtonCount) return;
  // The button is recorded as a key in either case; the simulated finger below is extra. Events
  // made from a real finger stop before it, or one contact would be reported as two touches.
  OnKey(static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button), down);
  if (button != 0 || fromTouch || !simulateTouch_) return;
  Finger* f = FindFinger(true, 0, 0);
  // The finger starts at the last known mouse position, so a move has to be fed before the press
  // that follows it.
  if (down && !f) AddFinger(true, 0, 0, mousePosition_);
  else if (!down && f) {
    f->position = mousePosition_;
    f->lifted = true;
  }
}

void InputSystem::OnMouseMove(Vector2 position, bool fromTouch) {
  mousePosition_ = position;
  if (fromTouch || !simulateTouch_) return;
  if (Finger* f = FindFinger(true, 0, 0)) f->position = position;
}

void InputSystem::OnMouseWheel(Vector2 delta) { pendingScroll_ += delta; }

// Finds a finger that is still down. Lifted and canceled ones are skipped though they may still be
// waiting to report their end, so a new contact with the same ids becomes a new touch. The mouse
// has a single finger, so its ids are not compared.
InputSystem::Finger* InputSystem::FindFinger(bool fromMouse, int64_t device, int64_t finger) {
  for (Finger& f : fingers_)
    if (!f.lifted && !f.canceled && f.fromMouse == fromMouse && (fromMouse || (f.device == device && f.finger == finger)))
      return &f;
  return nullptr;
}

void InputSystem::AddFinger(bool fromMouse, int64_t device, int64_t finger, Vector2 position) {
  // A touch that has reported its end leaves at the next sample, before this one is first reported.
  int id = 0;
  // Picks the lowest free id: with 0 and 2 in use, the new finger gets 1.
  while (std::any_of(fingers_.begin(), fingers_.end(), [id](const Finger& f) { return f.id == id && !f.reportedEnd; }))
    ++id;
  Finger f;
  f.fromMouse = fromMouse;
  f.device = device;
  f.finger = finger;
  f.id = id;
  f.position = f.sampledPosition = position;
  // Growing the list can move its elements, so Finger pointers obtained earlier are no longer
  // valid after this.
  fingers_.push_back(f);
}

void InputSystem::OnFingerDown(int64_t device, int64_t finger, Vector2 position) {
  if (Finger* f = FindFinger(false, device, finger)) f->position = position;  // a down we already know
  else AddFinger(false, device, finger, position);
}

void InputSystem::OnFingerMove(int64_t device, int64_t finger, Vector2 position) {
  if (Finger* f = FindFinger(false, device, finger)) f->position = position;
}

void InputSystem::OnFingerUp(int64_t device, int64_t finger, Vector2 position) {
  if (Finger* f = FindFinger(false, device, finger)) {
    f->position = position;
    // The finger is only marked here; Sample reports the end and removes it afterwards.
    f->lifted = true;
  }
}

void InputSystem::CancelAllTouches() {
  // Fingers that already lifted still end with Ended.
  for (Finger& f : fingers_)
    if (!f.lifted) f.canceled = true;
}

void InputSystem::SetSimulateTouchWithMouse(bool on) {
  if (simulateTouch_ == on) return;
  simulateTouch_ = on;
  // Once simulation is off, OnMouseButton no longer lifts this finger, so it has to be ended here.
  if (!on)
    if (Finger* f = FindFinger(true, 0, 0)) f->canceled = true;
}

// Releasing through OnKey queues the up edges, so the next sample reports them like ordinary
// releases. Pad state is left alone.
void InputSystem::OnFocusLost() {
  // Whatever is held now will be released where we cannot see it.
  for (size_t k = 1; k < held_.size(); ++k)
    if (held_[k]) OnKey(static_cast<KeyCode>(k), false);
  // Also ends a finger simulated by the mouse, which the loop above does not lift because it calls
  // OnKey directly.
  CancelAllTouches();
}

InputSystem::Pad* InputSystem::FindPad(int id) {
  for (Pad& p : pads_)
    if (p.id == id) return &p;
  return nullptr;
}

void InputSystem::OnPadAdded(int id, std::string name) {
  // A pad may be announced more than once; a second entry would shift the indices players choose
  // by.
  if (FindPad(id)) return;
  Pad p;
  p.id = id;
  p.name = std::move(name);
  pads_.push_back(std::move(p));
  Log::Info("input: gamepad {} connected: {}", pads_.size() - 1, pads_.back().name);
}

void InputSystem::OnPadRemoved(int id) {
  auto it = std::find_if(pads_.begin(), pads_.end(), [id](const Pad& p) { return p.id == id; });
  if (it == pads_.end()) return;
  Log::Info("input: gamepad {} disconnected: {}", it - pads_.begin(), it->name);
  pads_.erase(it);
}

void InputSystem::OnPadButton(int id, GamepadButton button, bool down) {
  Pad* p = FindPad(id);
  auto b = static_cast<size_t>(button);
  // The same rule as for keys: an unknown pad, an out-of-range button or an unchanged state leaves
  // no edge.
  if (!p || b >= p->held.size() || p->held[b] == down) return;
  p->held[b] = down;
  (down ? p->pendingDown : p->pendingUp)[b] = true;
}

void InputSystem::OnPadAxis(int id, GamepadAxis axis, float value) {
  Pad* p = FindPad(id);
  auto a = static_cast<size_t>(axis);
  // Stored raw; SampleAxis applies each binding's own dead zone, and GetGamepadAxis returns the
  // value without one.
  if (p && a < p->axes.size()) p->axes[a] = value;
}

}  // namespace engine
