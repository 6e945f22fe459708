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
//
// Other parts of the game add keys of their own (directives): the UI's "click" taps a button by its
// object name, the level driver's "autopilot" drives for the level's goals. A directive starts at its
// event's time and runs once per frame until it is done, alongside the timeline; when it fails the run
// ends and failed() says why, naming the file, the event and its time.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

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
  nlohmann::json source;  ///< the event as written (directives read their keys from it)
};

/// One running directive of a timeline (made when its event is due).
class InputScriptDirectiveRun {
 public:
  enum class Step { Again, Done, Failed };
  virtual ~InputScriptDirectiveRun() = default;
  /// Called in the frame the event is due and in every frame after until it returns Done or Failed
  /// (with `error`). `secondsSinceDue` is game time since the event's time.
  virtual Step Frame(double secondsSinceDue, std::string& error) = 0;
};

struct InputScriptDirective {
  /// Further keys the directive reads from its event (besides its own).
  std::vector<std::string> options;
  /// Checks the event at load: empty when fine, otherwise what is wrong with it.
  std::function<std::string(const nlohmann::json& event)> check;
  /// Starts the directive when its event is due.
  std::function<std::unique_ptr<InputScriptDirectiveRun>(const nlohmann::json& event)> start;
};

class InputScript : public System {
 public:
  /// Reads a timeline; on failure returns null with `error` naming the file, the event and the field.
  static std::unique_ptr<InputScript> Load(const std::string& path, const InputSystem& input, std::string& error);
  /// Adds the script to the runtime; it starts at the current game time.
  static InputScript& Install(Runtime& runtime, std::unique_ptr<InputScript> script, InputSystem& input);

  /// Adds (or replaces) a key that timelines may use. Register before loading a timeline.
  static void RegisterDirective(const std::string& key, InputScriptDirective directive);
  /// The current runtime's script, or null.
  static InputScript* Current();

  void BeforeUpdate() override;
  /// True once an "end" event has been reached or the run was ended (the app then stops).
  bool finished() const { return finished_; }
  /// Ends the run (a directive that is done with the level, for example).
  void Finish() { finished_ = true; }
  /// True when a directive failed; `error()` says which, when and why.
  bool failed() const { return !error_.empty(); }
  const std::string& error() const { return error_; }
  /// True while timeline events are still to come (directives aside).
  bool eventsLeft() const { return next_ < events_.size(); }
  /// True while events or directives are still to come.
  bool pending() const { return next_ < events_.size() || !running_.empty(); }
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
  struct Running {
    size_t event;
    std::string key;
    std::unique_ptr<InputScriptDirectiveRun> run;
  };
  std::vector<Running> running_;
  std::string path_;
  std::string error_;
  bool finished_ = false;
};

}  // namespace engine
