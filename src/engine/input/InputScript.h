#pragma once
// A timeline of inputs replayed through the named axes and buttons (crumple --drive FILE): the game
// reads it exactly as it reads a player, so a headless run drives the same code. Times are seconds of
// game time since the script started; a value holds until the next event changes it.
//
//   { "events": [
//       { "time": 0,   "axes": { "Vertical": 1 } },
//       { "time": 4,   "axes": { "Horizontal": 0.6 }, "ramp": 0.5 },   // steer over half a second
//       { "time": 6,   "hold": ["HandBrake"] },
//       { "time": 6.5, "release": ["HandBrake"], "press": ["ChangeView"] },
//       { "time": 8,   "keys": ["N"] },                                    // a raw key, pressed and let go
//       { "time": 12,  "end": true } ] }                                // the run ends here

#include <memory>
#include <string>
#include <vector>

#include "engine/input/KeyCode.h"
#include "engine/scene/Runtime.h"

namespace engine {

class InputSystem;

struct InputScriptEvent {
  double time = 0.0;
  std::vector<std::pair<std::string, float>> axes;
  float ramp = 0.f;  ///< seconds over which the axes move to their new values
  std::vector<std::string> hold, release, press;
  std::vector<KeyCode> keys;
  bool end = false;
};

class InputScript : public System {
 public:
  /// Reads a timeline; on failure returns null with `error` naming the file, the event and the field.
  static std::unique_ptr<InputScript> Load(const std::string& path, const InputSystem& input, std::string& error);
  /// Adds the script to the runtime; it starts at the current game time.
  static InputScript& Install(Runtime& runtime, std::unique_ptr<InputScript> script, InputSystem& input);

  void BeforeUpdate() override;
  /// True once an "end" event has been reached (the app then stops).
  bool finished() const { return finished_; }
  const std::vector<InputScriptEvent>& events() const { return events_; }

 private:
  struct Ramp {
    std::string name;
    float from = 0.f, to = 0.f;
    double start = 0.0, duration = 0.0;
  };
  std::vector<InputScriptEvent> events_;
  size_t next_ = 0;
  double startTime_ = 0.0;
  InputSystem* input_ = nullptr;
  std::vector<Ramp> ramps_;
  std::vector<std::pair<std::string, float>> current_;  // last value set per axis
  std::vector<std::string> releaseNextFrame_;
  std::vector<KeyCode> keysUpNextFrame_;
  bool finished_ = false;
};

}  // namespace engine
