// The input system driven by synthetic SDL events on a fixed clock: keys to named buttons and axes,
// edges across frames, gamepads (SDL virtual game controllers), hot-plug, touches and the mouse acting
// as a finger. Each frame is 0.1 s so that ramp values come out round.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/input/SdlInput.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "support/Fixture.h"

namespace {

using engine::GamepadAxis;
using engine::GamepadButton;
using engine::Input;
using engine::KeyCode;
using engine::TouchPhase;
using engine::Vector2;

// Seconds per frame, multiplied by the rates in kBindings: sensitivity 3 climbs 0.3 a frame and
// gravity 2 falls 0.2. Changing it means working out the expected tables again.
constexpr float kFrame = 0.1f;

// Small bindings, so the tests do not depend on the shipped file. Only "Horizontal" snaps, which
// lets the two ramps be compared. RightTrigger feeds both "Vertical" and "Boost", so moving it
// changes an axis and a button together.
constexpr const char* kBindings = R"({
  "axes": [
    { "name": "Horizontal", "positive": { "keys": ["RightArrow"], "gamepadAxes": ["LeftX"] },
      "negative": { "keys": ["LeftArrow"] }, "sensitivity": 3, "gravity": 2, "dead": 0.2, "snap": true },
    { "name": "Vertical", "positive": { "keys": ["UpArrow"], "gamepadAxes": ["RightTrigger"] },
      "negative": { "keys": ["DownArrow"], "gamepadAxes": ["LeftTrigger"] }, "sensitivity": 3, "gravity": 3, "dead": 0.1 },
    { "name": "Lean", "positive": { "keys": ["I"] }, "negative": { "keys": ["K"] }, "invert": true, "sensitivity": 10 }
  ],
  "buttons": [
    { "name": "HandBrake", "keys": ["Space"], "gamepadButtons": ["A"] },
    { "name": "Boost", "gamepadAxes": ["RightTrigger"], "pressPoint": 0.5 }
  ] })";

// Only the scancode is filled in and the keycode stays 0, so keys must be recognised by their
// place on the keyboard. The repeat flag marks the extra key-down events sent while a key is held.
SDL_Event KeyEvent(SDL_Scancode sc, bool down, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.scancode = sc;
  return e;
}

// x and y are window pixels counted from the top left, as SDL reports them. A which of
// SDL_TOUCH_MOUSEID makes the event one that SDL derived from a finger.
SDL_Event MouseButton(Uint8 button, bool down, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.which = which;
  e.button.x = x;
  e.button.y = y;
  return e;
}

// The relative fields stay 0, so any movement a test sees must come from comparing positions.
SDL_Event MouseMotion(int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.which = which;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

// x and y are fractions of the window, with y counted from the top. On the 800 by 600 screen of
// these tests, (0.25, 0.75) is pixel (200, 150) from the bottom left.
SDL_Event Finger(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID device = 7) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = device;
  e.tfinger.fingerId = finger;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// Fixture with a runtime, an input system on kBindings and virtual gamepads. A test queues SDL
// events or moves a pad, runs a frame with Step(), then reads the result through Input. Nothing
// reaches Input before that frame has run.
class InputTest : public crumple_test::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    engine::InputBindings bindings;
    std::string error;
    ASSERT_TRUE(engine::InputBindings::Parse(nlohmann::json::parse(kBindings), "test-input.json", bindings, error))
        << error;
    // The runtime takes ownership and the fixture keeps a plain pointer. Pumping is on, so each
    // frame collects what Push() has queued.
    input = runtime->AddSystem(
        std::make_unique<engine::InputSystem>(std::move(bindings), engine::InputOptions{.pumpSdlEvents = true}));
    // A fixed size makes the conversion from fractions and top-left pixels predictable.
    input->SetScreenSize(800, 600);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);  // nothing left over from another test
  }
  void TearDown() override {
    // Counts down because detaching a pad shifts the indexes of those after it. Only virtual
    // devices are touched, so a real gamepad on the machine stays.
    for (int i = SDL_NumJoysticks() - 1; i >= 0; --i)
      if (SDL_JoystickIsVirtual(i)) SDL_JoystickDetachVirtual(i);
    for (SDL_Joystick* j : joysticks) SDL_JoystickClose(j);
    RuntimeTest::TearDown();
  }

  /// Raw value of a virtual pad's trigger axis for a trigger pulled to t (0..1).
  static Sint16 Trigger(float t) { return static_cast<Sint16>(-32768.f + t * 65535.f); }
  // SDL copies the event into its queue, so the address of the parameter is enough. A result of 1
  // means queued; 0 would mean that a filter dropped it.
  static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

  /// Attaches a virtual game controller and returns a handle to move its sticks and press its buttons.
  SDL_Joystick* AttachPad(const char* name) {
    SDL_VirtualJoystickDesc d{};
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    // Giving the pad as many axes and buttons as a controller has lets tests use SDL_CONTROLLER_*
    // values directly as joystick axis and button numbers.
    d.naxes = SDL_CONTROLLER_AXIS_MAX;
    d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    d.name = name;
    int index = SDL_JoystickAttachVirtualEx(&d);
    EXPECT_GE(index, 0) << SDL_GetError();
    // The index is only a place in the current device list, so it is turned into a handle at once.
    // The handle stays good when other pads come and go.
    SDL_Joystick* j = SDL_JoystickOpen(index);
    EXPECT_NE(j, nullptr) << SDL_GetError();
    joysticks.push_back(j);
    // A virtual pad's triggers are joystick axes of -32768..32767 that SDL maps to 0..1: rest them at 0.
    SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_TRIGGERLEFT, Trigger(0.f));
    // The raw range is centred on 0, so a raw 0 would be a trigger pulled half-way. Trigger(0)
    // gives -32768, which is fully released.
    SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, Trigger(0.f));
    return j;
  }
  void DetachPad(SDL_Joystick* j) {
    // The instance id must be read while the handle is still open. It identifies the device for
    // good, whereas its index may have moved since it was attached.
    SDL_JoystickID id = SDL_JoystickInstanceID(j);
    // Dropped from the list so that TearDown() does not close the handle a second time.
    std::erase(joysticks, j);
    SDL_JoystickClose(j);
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
  }

  engine::InputSystem* input = nullptr;
  // Handles that are open and still have to be closed by TearDown().
  std::vector<SDL_Joystick*> joysticks;
};

// ---- keys: edges and ramps ----------------------------------------------------------------------

enum class Delivery { PushedAndPumped, FedBeforeFrame };

// Runs the same table over both ways in: through SDL's queue, emptied inside the frame, and
// straight through SdlInput::FeedEvent() before the frame. Both must give the same edges.
class InputEdges : public InputTest, public testing::WithParamInterface<Delivery> {};

TEST_P(InputEdges, PressedAndReleasedThisFrameAcrossFrames) {
  struct FrameCase {
    std::vector<SDL_Event> events;
    bool held, down, up;
  };
  // One continuous story, not separate cases: each row starts from the state the row before it
  // left. The repeated key-down in the second row must not count as a new press.
  const std::vector<FrameCase> frames = {
      {{KeyEvent(SDL_SCANCODE_SPACE, true)}, true, true, false},
      {{KeyEvent(SDL_SCANCODE_SPACE, true, /*repeat*/ true)}, true, false, false},
      {{}, true, false, false},
      {{KeyEvent(SDL_SCANCODE_SPACE, false)}, false, false, true},
      {{}, false, false, false},
      // a tap between two frames: pressed and released in the same frame, never seen held
      {{KeyEvent(SDL_SCANCODE_SPACE, true), KeyEvent(SDL_SCANCODE_SPACE, false)}, false, true, true},
      {{}, false, false, false},
  };
  for (size_t f = 0; f < frames.size(); ++f) {
    for (const SDL_Event& e : frames[f].events) {
      // FeedEvent() answers whether the event was taken, and a key event must be.
      if (GetParam() == Delivery::PushedAndPumped) Push(e);
      else EXPECT_TRUE(engine::SdlInput::FeedEvent(e));
    }
    Step(kFrame);
    SCOPED_TRACE("frame " + std::to_string(f));
    EXPECT_EQ(Input::GetButton("HandBrake"), frames[f].held);
    EXPECT_EQ(Input::GetButtonDown("HandBrake"), frames[f].down);
    EXPECT_EQ(Input::GetButtonUp("HandBrake"), frames[f].up);
    // The key and the button bound to it must agree in every frame, the tap included.
    EXPECT_EQ(Input::GetKey(KeyCode::Space), frames[f].held);
    EXPECT_EQ(Input::GetKeyDown(KeyCode::Space), frames[f].down);
    EXPECT_EQ(Input::GetKeyUp(KeyCode::Space), frames[f].up);
    EXPECT_FALSE(Input::GetButton("HandBrake", 1)) << "the keyboard belongs to player 0";
  }
}

INSTANTIATE_TEST_SUITE_P(BothPaths, InputEdges, testing::Values(Delivery::PushedAndPumped, Delivery::FedBeforeFrame),
                         [](const testing::TestParamInfo<Delivery>& p) {
                           return p.param == Delivery::PushedAndPumped ? "PumpedInsideTheFrame" : "FedBeforeTheFrame";
                         });

/// Reads a key in Update and feeds a press in the middle of the frame.
class MidFrameFeeder : public engine::Component {
 public:
  // Answers of GetKeyDown() in the order they were asked for: one per Update(), and a second one
  // in the frame that feeds the press.
  std::vector<bool> seen;
  bool feed = false;
  void Update() override {
    seen.push_back(Input::GetKeyDown(KeyCode::Return));
    if (feed) {
      // Cleared first, so the press is fed in a single frame only.
      feed = false;
      engine::SdlInput::FeedEvent(KeyEvent(SDL_SCANCODE_RETURN, true));
      // Asked again straight after feeding. The answer must not change within a frame, or
      // components updated early and late would see different input.
      seen.push_back(Input::GetKeyDown(KeyCode::Return));
    }
  }
};

// The first frame gives two falses, before and after feeding. The second gives true, and the third
// false because the key is then merely held.
TEST_F(InputTest, EventFedDuringTheFrameCountsForTheNextOne) {
  auto* feeder = engine::GameObject::Create("Feeder")->AddComponent<MidFrameFeeder>();
  feeder->feed = true;
  Steps(3, kFrame);
  EXPECT_EQ(feeder->seen, (std::vector<bool>{false, false, true, false}));
}

TEST_F(InputTest, KeyAxesRampBySensitivityAndFallByGravity) {
  struct FrameCase {
    std::vector<SDL_Event> events;
    // The raw value is where the keys point, -1, 0 or 1, with no ramp. The other two are the
    // ramped values after the frame.
    float horizontal, horizontalRaw, vertical;
  };
  // Horizontal: sensitivity 3, gravity 2, snap. Vertical: sensitivity 3, gravity 3, no snap.
  const std::vector<FrameCase> frames = {
      {{KeyEvent(SDL_SCANCODE_RIGHT, true), KeyEvent(SDL_SCANCODE_UP, true)}, 0.3f, 1.f, 0.3f},
      {{}, 0.6f, 1.f, 0.6f},
      {{KeyEvent(SDL_SCANCODE_LEFT, true)}, 0.4f, 0.f, 0.9f},  // both ways held: falls by gravity
      {{KeyEvent(SDL_SCANCODE_RIGHT, false), KeyEvent(SDL_SCANCODE_UP, false), KeyEvent(SDL_SCANCODE_DOWN, true)},
       -0.3f, -1.f, 0.6f},  // snap jumps to 0 first; without snap the ramp runs back through
      {{KeyEvent(SDL_SCANCODE_LEFT, false)}, -0.1f, 0.f, 0.3f},
      {{}, 0.f, 0.f, 0.f},
      {{}, 0.f, 0.f, -0.3f},
      {{}, 0.f, 0.f, -0.6f},
      {{}, 0.f, 0.f, -0.9f},
      {{}, 0.f, 0.f, -1.f},
      {{KeyEvent(SDL_SCANCODE_DOWN, false)}, 0.f, 0.f, -0.7f},
  };
  // Ramps stop at their target and do not overshoot. Horizontal falls from -0.1 to 0, not to 0.1,
  // and Vertical goes from -0.9 to -1, not to -1.2. With no snap, Vertical needs three frames to
  // get from 0.9 back to 0 after the direction is reversed.
  for (size_t f = 0; f < frames.size(); ++f) {
    for (const SDL_Event& e : frames[f].events) Push(e);
    Step(kFrame);
    SCOPED_TRACE("frame " + std::to_string(f));
    // The ramp is a running sum of floats, so its tolerance is wider than that of the raw value.
    EXPECT_NEAR(Input::GetAxis("Horizontal"), frames[f].horizontal, 1e-5f);
    EXPECT_NEAR(Input::GetAxisRaw("Horizontal"), frames[f].horizontalRaw, 1e-6f);
    EXPECT_NEAR(Input::GetAxis("Vertical"), frames[f].vertical, 1e-5f);
  }

  // Inverted axis; and the ramp runs on real time capped like the game delta, not on scaled time.
  Push(KeyEvent(SDL_SCANCODE_I, true));
  engine::Time::setTimeScale(0.f);
  // Half a frame keeps the ramp short of its end. A full 0.1 s at sensitivity 10 would reach -1,
  // and the ramped value could not be told from the raw one.
  Step(0.05f);
  EXPECT_NEAR(Input::GetAxis("Lean"), -0.5f, 1e-5f) << "sensitivity 10 over 0.05 s, inverted, while paused";
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Lean"), -1.f);
}

TEST_F(InputTest, UnknownNameReadsZeroAndIsLoggedOnce) {
  // Has to exist before the first read of the unknown name, since that read is the one that logs.
  engine::LogCapture log;
  Step(kFrame);
  EXPECT_EQ(Input::GetAxis("Throttle"), 0.f);
  EXPECT_FALSE(Input::GetButtonDown("Throttle"));
  // Two reads through different functions give one message, so a name read every frame does not
  // flood the log.
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1u);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "\"Throttle\""));
}

// ---- gamepads -----------------------------------------------------------------------------------

TEST_F(InputTest, VirtualGamepadDrivesAxesAndButtons) {
  SDL_Joystick* pad = AttachPad("Crumple Test Pad");
  // The pad is found when SDL's events are handled, so it takes a frame before it can be counted.
  Step(kFrame);
  ASSERT_EQ(Input::gamepadCount(), 1);
  EXPECT_EQ(Input::GetGamepadNames(), std::vector<std::string>{"Crumple Test Pad"});

  struct AxisCase {
    SDL_GameControllerAxis axis;
    // Raw joystick value as SDL delivers it; expected is what the named axis makes of it.
    Sint16 value;
    const char* name;
    float expected;
  };
  // What lies beyond the dead zone is stretched to fill 0..1. A stick at 16384 is about 0.5 and
  // gives (0.5 - 0.2) / 0.8 = 0.375, and a trigger at 0.55 gives (0.55 - 0.1) / 0.9 = 0.5. An axis
  // keeps its value until it is set again, so the right trigger returns to rest before the left
  // one is pulled; otherwise the two sides of "Vertical" would mix.
  const AxisCase cases[] = {
      {SDL_CONTROLLER_AXIS_LEFTX, 16384, "Horizontal", (16384.f / 32767.f - 0.2f) / 0.8f},  // dead zone rescaled
      {SDL_CONTROLLER_AXIS_LEFTX, -32768, "Horizontal", -1.f},
      {SDL_CONTROLLER_AXIS_LEFTX, 6000, "Horizontal", 0.f},  // inside the dead zone
      {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, Trigger(1.f), "Vertical", 1.f},
      {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, Trigger(0.55f), "Vertical", 0.5f},
      {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, Trigger(0.f), "Vertical", 0.f},
      {SDL_CONTROLLER_AXIS_TRIGGERLEFT, Trigger(1.f), "Vertical", -1.f},  // a trigger on the negative side
      {SDL_CONTROLLER_AXIS_TRIGGERLEFT, Trigger(0.f), "Vertical", 0.f},
  };
  for (const AxisCase& c : cases) {
    SDL_JoystickSetVirtualAxis(pad, c.axis, c.value);
    Step(kFrame);
    SCOPED_TRACE(std::string(c.name) + " from " + std::to_string(c.value));
    EXPECT_NEAR(Input::GetAxis(c.name), c.expected, 1e-4f) << "pad axes are read directly, without a ramp";
    EXPECT_NEAR(Input::GetAxisRaw(c.name), c.expected, 1e-4f);
  }

  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, -32768);  // SDL's y points down
  Step(kFrame);
  EXPECT_FLOAT_EQ(Input::GetGamepadAxis(GamepadAxis::LeftY), 1.f) << "stick pushed forward reads +y";

  // A button, and a trigger used as a button beyond its press point.
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
  // 0.6 is above the press point of 0.5. The table left both triggers at rest, so this frame is a
  // true press edge.
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, Trigger(0.6f));
  Step(kFrame);
  EXPECT_TRUE(Input::GetButtonDown("HandBrake"));
  EXPECT_TRUE(Input::GetButton("HandBrake"));
  EXPECT_TRUE(Input::GetButtonDown("Boost"));
  // Nothing changes on the pad, so both buttons stay held but their down edge is gone.
  Step(kFrame);
  EXPECT_TRUE(Input::GetButton("HandBrake"));
  EXPECT_FALSE(Input::GetButtonDown("HandBrake"));
  EXPECT_FALSE(Input::GetButtonDown("Boost"));
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 0);
  // 0.4 is still a pulled trigger, but below the press point, so "Boost" counts as released.
  SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, Trigger(0.4f));
  Step(kFrame);
  EXPECT_TRUE(Input::GetButtonUp("HandBrake"));
  EXPECT_TRUE(Input::GetButtonUp("Boost"));
  EXPECT_FALSE(Input::GetButton("Boost"));

  // Unplugged while held: the button reads released and the pad leaves the list.
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1);
  Step(kFrame);
  // Makes sure that the button is held before the pad goes. Otherwise the last check would pass
  // without proving anything.
  ASSERT_TRUE(Input::GetButton("HandBrake"));
  DetachPad(pad);
  Step(kFrame);
  EXPECT_EQ(Input::gamepadCount(), 0);
  EXPECT_FALSE(Input::GetButton("HandBrake"));
}

TEST_F(InputTest, HotPlugAndChoosingEachPlayersPad) {
  SDL_Joystick* first = AttachPad("Pad One");
  // A frame after each pad makes the order of the list certain.
  Step(kFrame);
  SDL_Joystick* second = AttachPad("Pad Two");
  Step(kFrame);
  EXPECT_EQ(Input::GetGamepadNames(), (std::vector<std::string>{"Pad One", "Pad Two"}));
  // By default each player uses the pad whose index equals the player's number.
  EXPECT_EQ(Input::GetPlayerGamepad(0), 0);
  EXPECT_EQ(Input::GetPlayerGamepad(1), 1);

  // Button A on the second pad stays down for the rest of the test. The checks that follow differ
  // only in who reads which pad.
  SDL_JoystickSetVirtualButton(second, SDL_CONTROLLER_BUTTON_A, 1);
  Step(kFrame);
  EXPECT_FALSE(Input::GetButton("HandBrake", 0));
  EXPECT_TRUE(Input::GetButton("HandBrake", 1));
  EXPECT_TRUE(Input::GetGamepadButton(GamepadButton::A, 1));

  Input::SetPlayerGamepad(0, 1);  // both players on the second pad
  Step(kFrame);
  EXPECT_TRUE(Input::GetButton("HandBrake", 0));
  // -1 takes the pad away from the player. Nothing else presses "HandBrake" here, so it reads
  // released.
  Input::SetPlayerGamepad(0, -1);
  Step(kFrame);
  EXPECT_FALSE(Input::GetButton("HandBrake", 0)) << "no pad";
  // Back to index 0 before the first pad goes, so that the next step shows what this index then
  // refers to.
  Input::SetPlayerGamepad(0, 0);

  // Unplugging the first pad moves the second up to index 0.
  DetachPad(first);
  // A player is tied to an index, not to a device. Player 0 keeps index 0, now "Pad Two" with A
  // still down, while index 1 is empty.
  Step(kFrame);
  EXPECT_EQ(Input::GetGamepadNames(), std::vector<std::string>{"Pad Two"});
  EXPECT_TRUE(Input::GetButton("HandBrake", 0));
  EXPECT_FALSE(Input::GetButton("HandBrake", 1)) << "player 1's index now names no pad";

  // Plugged in again, it comes last.
  AttachPad("Pad One");
  // A returning pad is treated as a new one: it is added at the end and does not get its old place
  // back.
  Step(kFrame);
  EXPECT_EQ(Input::GetGamepadNames(), (std::vector<std::string>{"Pad Two", "Pad One"}));
}

// Uses no fixture, because the pad has to be attached before a runtime or an input system exists.
TEST(InputStartup, PadConnectedBeforeTheInputSystemStartsIsOpenedOnce) {
  // Virtual pads need SDL's controller part running. SDL counts these calls, so this one keeps it
  // running after the runtime below has gone, until the matching quit at the end.
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  SDL_VirtualJoystickDesc d{};
  d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  d.naxes = SDL_CONTROLLER_AXIS_MAX;
  d.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  d.name = "Early Pad";
  // The pad is attached but not opened here; opening it is left to the input system.
  int index = SDL_JoystickAttachVirtualEx(&d);
  ASSERT_GE(index, 0) << SDL_GetError();
  {
    // The block ends the life of the runtime, and of its input system, before the pad is detached.
    engine::Runtime runtime;
    runtime.AddSystem(std::make_unique<engine::InputSystem>(engine::InputBindings{},
                                                            engine::InputOptions{.pumpSdlEvents = true}));
    // Read before any frame has run, so the pad must have been found while the system was being
    // added.
    EXPECT_EQ(Input::GetGamepadNames(), std::vector<std::string>{"Early Pad"});
    // The first frame empties SDL's queue, which can still hold the added event for a pad that is
    // already open.
    runtime.Frame(kFrame);
    EXPECT_EQ(Input::gamepadCount(), 1) << "SDL's own added event for it does not make a second pad";
  }
  SDL_JoystickDetachVirtual(index);
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// ---- touches and the mouse ----------------------------------------------------------------------

TEST_F(InputTest, TouchesReportPhasesFingerIdsAndPixels) {
  // Position and delta are in pixels from the bottom left. The delta is the movement since the
  // frame before.
  struct Expected {
    int id;
    TouchPhase phase;
    Vector2 position, delta;
  };
  struct FrameCase {
    std::vector<SDL_Event> events;
    std::vector<Expected> touches;
  };
  // Each row continues from the last. Touches are listed in order of arrival, while a new one
  // takes the lowest free id: finger 3000 gets id 0 but stands after id 1. An ending touch holds
  // its id for that frame, so finger 4000 gets 2. Lifting a finger can also move it: finger 1000
  // ends 150 pixels higher than it was. A touch has one phase per frame, which is why a quick tap
  // needs two.
  const std::vector<FrameCase> frames = {
      {{Finger(SDL_FINGERDOWN, 1000, 0.25f, 0.75f)}, {{0, TouchPhase::Began, {200, 150}, {0, 0}}}},
      {{Finger(SDL_FINGERDOWN, 2000, 0.5f, 0.5f), Finger(SDL_FINGERMOTION, 1000, 0.3f, 0.75f)},
       {{0, TouchPhase::Moved, {240, 150}, {40, 0}}, {1, TouchPhase::Began, {400, 300}, {0, 0}}}},
      {{}, {{0, TouchPhase::Stationary, {240, 150}, {0, 0}}, {1, TouchPhase::Stationary, {400, 300}, {0, 0}}}},
      {{Finger(SDL_FINGERUP, 1000, 0.3f, 0.5f)},
       {{0, TouchPhase::Ended, {240, 300}, {0, 150}}, {1, TouchPhase::Stationary, {400, 300}, {0, 0}}}},
      // the ended touch is gone and its id is free again
      {{Finger(SDL_FINGERDOWN, 3000, 0.f, 1.f)},
       {{1, TouchPhase::Stationary, {400, 300}, {0, 0}}, {0, TouchPhase::Began, {0, 0}, {0, 0}}}},
      // a tap between two frames still begins, and ends in the next frame
      {{Finger(SDL_FINGERUP, 2000, 0.5f, 0.5f), Finger(SDL_FINGERDOWN, 4000, 0.1f, 0.1f),
        Finger(SDL_FINGERUP, 4000, 0.1f, 0.1f)},
       {{1, TouchPhase::Ended, {400, 300}, {0, 0}}, {0, TouchPhase::Stationary, {0, 0}, {0, 0}},
        {2, TouchPhase::Began, {80, 540}, {0, 0}}}},
      {{}, {{0, TouchPhase::Stationary, {0, 0}, {0, 0}}, {2, TouchPhase::Ended, {80, 540}, {0, 0}}}},
      {{}, {{0, TouchPhase::Stationary, {0, 0}, {0, 0}}}},
  };
  for (size_t f = 0; f < frames.size(); ++f) {
    for (const SDL_Event& e : frames[f].events) Push(e);
    Step(kFrame);
    SCOPED_TRACE("frame " + std::to_string(f));
    // Must hold before the loop, which asks for touches by index.
    ASSERT_EQ(Input::touchCount(), static_cast<int>(frames[f].touches.size()));
    for (size_t i = 0; i < frames[f].touches.size(); ++i) {
      const auto& want = frames[f].touches[i];
      engine::Touch t = Input::GetTouch(static_cast<int>(i));
      EXPECT_EQ(t.fingerId, want.id) << "touch " << i;
      EXPECT_EQ(t.phase, want.phase) << "touch " << i;
      EXPECT_NEAR(t.position.x, want.position.x, 1e-3f) << "touch " << i;
      EXPECT_NEAR(t.position.y, want.position.y, 1e-3f) << "touch " << i;
      EXPECT_NEAR(t.deltaPosition.x, want.delta.x, 1e-3f) << "touch " << i;
      EXPECT_NEAR(t.deltaPosition.y, want.delta.y, 1e-3f) << "touch " << i;
    }
  }

  // Losing focus cancels the touches that are down.
  SDL_Event focus{};
  // The finger that began as 3000 is still down at this point and never sends an up event.
  focus.type = SDL_WINDOWEVENT;
  focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  Push(focus);
  Step(kFrame);
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
  // As with an ended touch, the cancelled one is reported for one frame and then dropped.
  Step(kFrame);
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, MouseButtonsPositionAndScroll) {
  // SDL numbers the right button 3 and the middle one 2, while Input counts left 0 and right 1.
  Push(MouseButton(SDL_BUTTON_RIGHT, true, 100, 50));
  Step(kFrame);
  EXPECT_TRUE(Input::GetMouseButtonDown(1));
  EXPECT_TRUE(Input::GetMouseButton(1));
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_TRUE(Input::GetKey(KeyCode::Mouse1));
  // Row 50 from the top becomes 599 - 50 = 549.
  EXPECT_EQ(Input::mousePosition(), Vector2(100, 549)) << "bottom-left origin: the top row of 600 is 599";
  EXPECT_EQ(Input::touchCount(), 0) << "the mouse is not a finger unless asked";

  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = 1;
  wheel.wheel.preciseY = 1.f;
  Push(wheel);
  // The whole-number field stays at 1 through all three events, so only reading the precise one
  // gives the expected sum.
  wheel.wheel.preciseY = 2.f;
  Push(wheel);
  // Flipped means that both directions are reported reversed and have to be negated. The frame
  // then adds up to 1 + 2 - 0.5 = 2.5 vertically and -0.5 sideways.
  wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  wheel.wheel.preciseX = 0.5f;
  wheel.wheel.preciseY = 0.5f;
  Push(wheel);
  Push(MouseButton(SDL_BUTTON_RIGHT, false, 100, 50));
  Step(kFrame);
  EXPECT_EQ(Input::mouseScrollDelta(), Vector2(-0.5f, 2.5f));
  EXPECT_TRUE(Input::GetMouseButtonUp(1));
  Step(kFrame);
  EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0, 0)) << "scroll is per frame";
  EXPECT_FALSE(Input::GetMouseButtonUp(1));
}

TEST_F(InputTest, MouseActsAsOneFinger) {
  // Set before the press, because this finger begins when the left button goes down.
  Input::setSimulateTouchWithMouse(true);
  Push(MouseButton(SDL_BUTTON_LEFT, true, 100, 50));
  Step(kFrame);
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(Input::GetTouch(0).position, Vector2(100, 549));
  EXPECT_TRUE(Input::GetMouseButtonDown(0)) << "the mouse still works as a mouse";

  // SDL's y grows downwards, so moving from row 50 to row 60 is a step of -10 for the touch.
  Push(MouseMotion(110, 60));
  Step(kFrame);
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(10, -10));

  Push(MouseButton(SDL_BUTTON_LEFT, false, 110, 60));
  Step(kFrame);
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  Step(kFrame);
  EXPECT_EQ(Input::touchCount(), 0);

  // Other buttons, and mouse events SDL made from a real finger, make no finger.
  Push(MouseButton(SDL_BUTTON_RIGHT, true, 10, 10));
  // SDL sends such mouse events besides the finger events themselves, so making a touch from them
  // would count one finger twice. They still work as mouse input.
  Push(MouseButton(SDL_BUTTON_LEFT, true, 10, 10, SDL_TOUCH_MOUSEID));
  Step(kFrame);
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_TRUE(Input::GetMouseButton(0));
  // The releases are handled in the same frame as the next press, in the order they were pushed,
  // so no button is left down when it arrives.
  Push(MouseButton(SDL_BUTTON_LEFT, false, 10, 10, SDL_TOUCH_MOUSEID));
  Push(MouseButton(SDL_BUTTON_RIGHT, false, 10, 10));

  // Turning the option off while the button is held cancels that finger.
  Push(MouseButton(SDL_BUTTON_LEFT, true, 20, 20));
  Step(kFrame);
  ASSERT_EQ(Input::touchCount(), 1);
  // The button is still down here. The change shows in the next frame, as a cancelled touch and
  // not an ended one.
  Input::setSimulateTouchWithMouse(false);
  Step(kFrame);
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
  // The touch is already gone, so this late release must not bring it back as an ended one.
  Push(MouseButton(SDL_BUTTON_LEFT, false, 20, 20));
  Step(kFrame);
  EXPECT_EQ(Input::touchCount(), 0);
}

}  // namespace

namespace {

// Scripted input replaces the devices for the names it sets, with proper edges, until cleared.
TEST(ScriptedInputTest, AxesAndButtonsReadTheScriptWithEdges) {
  engine::Runtime runtime;
  std::string error;
  engine::InputSystem* input =
      engine::InputSystem::Install(runtime, std::string(CRUMPLE_SOURCE_ASSETS) + "/input.json", error, {false, false});
  ASSERT_NE(input, nullptr) << error;
  // Scripted values are set between frames and read after the next one. Setting one stays in force
  // until it is changed or cleared.
  input->SetScriptedAxis("Vertical", 0.6f);
  input->SetScriptedButton("HandBrake", true);
  runtime.Frame(1.f / 60.f);
  EXPECT_FLOAT_EQ(engine::Input::GetAxis("Vertical"), 0.6f) << "no ramp: the script is the input";
  EXPECT_TRUE(engine::Input::GetButton("HandBrake"));
  EXPECT_TRUE(engine::Input::GetButtonDown("HandBrake"));
  // Nothing is set again, so the button is held but no longer newly pressed.
  runtime.Frame(1.f / 60.f);
  EXPECT_TRUE(engine::Input::GetButton("HandBrake"));
  EXPECT_FALSE(engine::Input::GetButtonDown("HandBrake"));
  // Scripting false is not the same as clearing: the name stays under the script, and the change
  // gives a proper release edge.
  input->SetScriptedButton("HandBrake", false);
  runtime.Frame(1.f / 60.f);
  EXPECT_FALSE(engine::Input::GetButton("HandBrake"));
  EXPECT_TRUE(engine::Input::GetButtonUp("HandBrake"));
  // Hands all names back to the devices. Nothing is pressed there, so "Vertical" reads 0 at once
  // and does not fall slowly from 0.6.
  input->ClearScripted();
  runtime.Frame(1.f / 60.f);
  EXPECT_FLOAT_EQ(engine::Input::GetAxis("Vertical"), 0.f);
}

}  // namespace
