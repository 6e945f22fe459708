/*
 * Plays a timed list of input events from a JSON file into the input system, as if a player had
 * made them. Load checks the whole file against the bindings and the registered directives, so
 * directives have to be registered before a script that uses them is loaded. Install connects the
 * script to an input system and notes the start time. From then on each BeforeUpdate ends the
 * previous frame's presses, fires the events that are due, steps the running directives and
 * finally moves the axis ramps. Directives are kept in one table shared by all scripts.
 */
#include "engine/input/InputScript.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/time/Time.h"

namespace engine {

namespace {
using Json = nlohmann::json;

// A function-local static is built on first use, so directives can be registered even from static
// initializers in other source files.
std::vector<std::pair<std::string, InputScriptDirective>>& Directives() {
  static std::vector<std::pair<std::string, InputScriptDirective>> d;
  return d;
}

// The pointer leads into the vector and may dangle after the next new registration, so look it up
// when needed and do not store it.
const InputScriptDirective* DirectiveOf(const std::string& key) {
  for (const auto& [k, d] : Directives())
    if (k == key) return &d;
  return nullptr;
}

bool IsDirectiveOption(const std::string& key) {
  for (const auto& [k, d] : Directives())
    for (const auto& o : d.options)
      if (o == key) return true;
  return false;
}

std::string Seconds(double t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f s", t);
  return buf;
}

// Adds a missing name with 0, so an axis that no event has set yet starts its first ramp from
// rest. The reference is valid only until the next name is added to the list.
float& ValueOf(std::vector<std::pair<std::string, float>>& list, const std::string& name) {
  for (auto& [n, v] : list)
    if (n == name) return v;
  list.emplace_back(name, 0.f);
  return list.back().second;
}
}  // namespace

// Registering a key again replaces its directive in place, so the key stays unique and repeated
// setup does no harm.
void InputScript::RegisterDirective(const std::string& key, InputScriptDirective directive) {
  for (auto& [k, d] : Directives())
    if (k == key) {
      d = std::move(directive);
      return;
    }
  Directives().emplace_back(key, std::move(directive));
}

InputScript* InputScript::Current() {
  Runtime* rt = Runtime::TryCurrent();
  return rt ? rt->GetSystem<InputScript>() : nullptr;
}

std::unique_ptr<InputScript> InputScript::Load(const std::string& path, const InputSystem& input, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = path + ": cannot be read";
    return nullptr;
  }
  Json j;
  try {
    j = Json::parse(in);
  } catch (const Json::parse_error& e) {
    error = path + ": not valid JSON: " + e.what();
    return nullptr;
  }
  // Returning nullptr lets each check report and leave Load in a single statement, since it
  // converts to the empty unique_ptr that signals failure.
  auto fail = [&](const std::string& where, const std::string& what) {
    error = path + ": " + where + ": " + what;
    return nullptr;
  };
  if (!j.is_object() || !j.contains("events") || !j["events"].is_array())
    return fail("(top)", "expected an object with an \"events\" list");
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "events" && it.key() != "description") return fail(it.key(), "unknown key");
  auto script = std::unique_ptr<InputScript>(new InputScript());
  script->path_ = path;
  double last = 0.0;
  // Axes and buttons share one table, so this accepts a button name under "axes" and an axis name
  // under "hold", "release" or "press".
  auto known = [&](const std::string& name) { return input.bindings().IndexOf(name) >= 0; };
  for (size_t i = 0; i < j["events"].size(); ++i) {
    const Json& e = j["events"][i];
    std::string where = "events[" + std::to_string(i) + "]";
    if (!e.is_object()) return fail(where, "an event is an object");
    InputScriptEvent ev;
    for (auto it = e.begin(); it != e.end(); ++it) {
      const std::string& k = it.key();
      const Json& v = it.value();
      if (k == "time") {
        if (!v.is_number() || v.get<double>() < 0.0) return fail(where + ".time", "expected seconds (0 or more)");
        ev.time = v.get<double>();
      } else if (k == "axes") {
        if (!v.is_object()) return fail(where + ".axes", "expected an object from axis name to value");
        for (auto a = v.begin(); a != v.end(); ++a) {
          if (!known(a.key())) return fail(where + ".axes." + a.key(), "no axis or button has this name in input.json");
          if (!a.value().is_number() || std::fabs(a.value().get<double>()) > 1.0)
            return fail(where + ".axes." + a.key(), "expected a value from -1 to 1");
          ev.axes.emplace_back(a.key(), a.value().get<float>());
        }
      } else if (k == "ramp") {
        if (!v.is_number() || v.get<double>() < 0.0) return fail(where + ".ramp", "expected seconds (0 or more)");
        ev.ramp = v.get<float>();
      } else if (k == "hold" || k == "release" || k == "press") {
        if (!v.is_array()) return fail(where + "." + k, "expected a list of button names");
        auto& list = k == "hold" ? ev.hold : (k == "release" ? ev.release : ev.press);
        for (const auto& b : v) {
          if (!b.is_string() || !known(b.get<std::string>()))
            return fail(where + "." + k, "no button is named " + b.dump() + " in input.json");
          list.push_back(b.get<std::string>());
        }
      } else if (k == "keys") {
        if (!v.is_array()) return fail(where + ".keys", "expected a list of key names");
        for (const auto& name : v) {
          auto key = name.is_string() ? KeyCodeFromName(name.get<std::string>()) : std::nullopt;
          if (!key) return fail(where + ".keys", "no key is named " + name.dump());
          ev.keys.push_back(*key);
        }
      } else if (k == "end") {
        if (!v.is_boolean()) return fail(where + ".end", "expected true or false");
        ev.end = v.get<bool>();
      } else if (const InputScriptDirective* d = DirectiveOf(k)) {
        if (d->check) {
          // The check receives the whole event, not just the directive's own value, so it can look
          // at the options beside it.
          std::string problem = d->check(e);
          if (!problem.empty()) return fail(where + "." + k, problem);
        }
      } else if (!IsDirectiveOption(k)) {
        std::string known = "time, axes, ramp, hold, release, press, keys, end";
        for (const auto& [name, d] : Directives()) known += ", " + name;
        return fail(where + "." + k, "unknown key (expected " + known + ")");
      }
    }
    // An option belongs to a directive of the same event.
    for (auto it = e.begin(); it != e.end(); ++it) {
      // A key that is both an option and a directive in its own right needs no owner.
      if (!IsDirectiveOption(it.key()) || DirectiveOf(it.key())) continue;
      bool owned = false;
      for (auto d = e.begin(); d != e.end(); ++d)
        if (const InputScriptDirective* dir = DirectiveOf(d.key()))
          for (const auto& o : dir->options) owned = owned || o == it.key();
      if (!owned) return fail(where + "." + it.key(), "belongs to a directive that this event does not have");
    }
    // The full JSON is kept because directives read their values from it when the event fires.
    ev.source = e;
    if (!e.contains("time")) return fail(where, "an event needs a \"time\"");
    // BeforeUpdate walks the list once from front to back, so it depends on this order. Equal
    // times are allowed: 1.0, 1.0, 2.0 passes, while 1.0, 0.5 fails.
    if (ev.time < last) return fail(where + ".time", "events must be in time order");
    last = ev.time;
    script->events_.push_back(std::move(ev));
  }
  return script;
}

// Both fields are set before ownership passes to the runtime. Event times count from this moment:
// installed at 3.0, an event with time 2.0 fires at 5.0. The script must not be null.
InputScript& InputScript::Install(Runtime& runtime, std::unique_ptr<InputScript> script, InputSystem& input) {
  script->input_ = &input;
  script->startTime_ = runtime.time().time;
  return *runtime.AddSystem(std::move(script));
}

void InputScript::BeforeUpdate() {
  if (!input_) return;
  double now = Time::state().time - startTime_;
  // Last frame's presses end before new events fire, so a button or key that is due again in this
  // frame ends up down and not released.
  for (const auto& name : releaseNextFrame_) input_->SetScriptedButton(name, false);
  releaseNextFrame_.clear();
  for (KeyCode k : keysUpNextFrame_) input_->InjectKey(k, false);
  keysUpNextFrame_.clear();
  // A long frame catches up: going from 0.9 to 1.2 fires the events at 1.0 and 1.1 in this one
  // call, in order. The small tolerance keeps rounding in the subtraction from delaying an event
  // by a frame.
  while (next_ < events_.size() && events_[next_].time <= now + 1e-9) {
    const InputScriptEvent& e = events_[next_++];
    for (const auto& [name, value] : e.axes) {
      float& cur = ValueOf(current_, name);
      // Leaves at most one ramp per axis; an older one would go on overwriting the value set by
      // this event.
      std::erase_if(ramps_, [&](const Ramp& r) { return r.name == name; });
      // The ramp starts at the event's own time and not at now, so a late frame does not stretch
      // it.
      if (e.ramp > 0.f) ramps_.push_back({name, cur, value, e.time, e.ramp});
      else input_->SetScriptedAxis(name, value);
      cur = value;
    }
    for (const auto& b : e.hold) input_->SetScriptedButton(b, true);
    for (const auto& b : e.release) input_->SetScriptedButton(b, false);
    for (const auto& b : e.press) {
      input_->SetScriptedButton(b, true);
      releaseNextFrame_.push_back(b);
    }
    for (KeyCode k : e.keys) {
      input_->InjectKey(k, true);
      keysUpNextFrame_.push_back(k);
    }
    // Only sets the flag; other events due in this frame, the directives and the ramps are still
    // processed.
    if (e.end) finished_ = true;
    for (auto it = e.source.begin(); it != e.source.end(); ++it)
      if (const InputScriptDirective* d = DirectiveOf(it.key()); d && d->start)
        if (auto run = d->start(e.source)) running_.push_back({next_ - 1, it.key(), std::move(run)});
  }
  // Runs started just above get their first step in the same frame. Once error_ is set, this loop
  // is not entered again on later frames.
  for (auto it = running_.begin(); it != running_.end() && error_.empty();) {
    const InputScriptEvent& e = events_[it->event];
    std::string problem;
    auto step = it->run->Frame(now - e.time, problem);
    if (step == InputScriptDirectiveRun::Step::Failed) {
      error_ = path_ + ": events[" + std::to_string(it->event) + "] (" + Seconds(e.time) + ", now " + Seconds(now) +
               "): " + it->key + ": " + problem;
      Log::Error("{}", error_);
      finished_ = true;
      // Clearing invalidates the iterator, so the loop has to be left at once.
      running_.clear();
      break;
    }
    it = step == InputScriptDirectiveRun::Step::Done ? running_.erase(it) : std::next(it);
  }
  for (auto it = ramps_.begin(); it != ramps_.end();) {
    // The fraction of the ramp that has passed: from 0 to 1 starting at 2.0 over 0.5 s, a frame at
    // 2.25 gives 0.5 and sets the axis to 0.5.
    double k = it->duration > 0.0 ? (now - it->start) / it->duration : 1.0;
    if (k >= 1.0) {
      // Writes the exact target before dropping the ramp, since a frame seldom falls precisely on
      // its end.
      input_->SetScriptedAxis(it->name, it->to);
      it = ramps_.erase(it);
    } else {
      // The tolerance used when firing events can put now slightly before the start, so a negative
      // fraction is raised to 0.
      input_->SetScriptedAxis(it->name, it->from + (it->to - it->from) * static_cast<float>(std::max(0.0, k)));
      ++it;
    }
  }
}

}  // namespace engine
