#pragma once
// The drive timeline's "click": { "time": 2.5, "click": "StartButton" } taps the named button as a
// finger would, through the input system and the UI's hit-testing (never by calling its handler): the
// finger goes down at the centre of the button's rectangle, and lifts in the next frame.
//
// The name is an object name, or a path of names ("LevelFailPanel/Retry") when several objects share
// a name. It is an error, naming the button and the time, when no such object exists, when it is
// inactive, when several active objects match, when it has no button or its button is not
// interactable, when its centre is off screen, or when something else is on top there (named). With
// "wait": seconds the click retries every frame for that long before it fails (for buttons that
// appear after an animation or a delay).

#include <string>

#include "engine/math/Math.h"

namespace engine {
class GameObject;
}

namespace engine::ui {

class ScriptedClick {
 public:
  /// Adds "click" (with its option "wait") to the keys of drive timelines.
  static void Register();
  /// Where a tap on `name` would land now, or false with `why`.
  static bool Locate(const std::string& name, Vector2& point, GameObject*& target, std::string& why);
};

}  // namespace engine::ui
