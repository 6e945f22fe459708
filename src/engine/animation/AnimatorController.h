#pragma once
// A small state machine for Animator: named states that each play a clip, parameters (booleans,
// numbers, triggers) and transitions taken when their conditions hold. Data:
//
//   {"parameters": {"LightIsOn": false, "IsBroken": false, "Speed": 0.0, "Open": "trigger"},
//    "defaultState": "Off",
//    "states": [{"name": "Off", "clip": {clip}}, {"name": "On", "clip": "animations/LampOn.json", "speed": 1}],
//    "transitions": [{"from": "Off", "to": "On", "when": {"LightIsOn": true}},
//                    {"from": "Any", "to": "Broken", "when": {"IsBroken": true}},
//                    {"from": "Opening", "to": "Open", "exitTime": 1.0},
//                    {"from": "Closed", "to": "Opening", "when": {"Open": "trigger"}},
//                    {"from": "Idle", "to": "Run", "when": {"Speed": [">", 0.1]}}]}
//
// "when" conditions all hold together: a boolean equals, a trigger is set (and is consumed), a number
// compares with ">" or "<". "exitTime" waits until the state's clip has played that share of its
// length. "Any" transitions are checked first and never re-enter the state they lead to.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/animation/AnimationClip.h"
#include "engine/assets/Asset.h"

namespace engine {

class Assets;

enum class AnimatorParameterType { Bool, Float, Int, Trigger };

class AnimatorController : public Asset {
 public:
  struct Parameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Bool;
    float defaultValue = 0.f;
  };
  struct Condition {
    std::string parameter;
    enum class Mode { Equals, Greater, Less, Trigger } mode = Mode::Equals;
    float threshold = 0.f;
  };
  struct State {
    std::string name;
    std::shared_ptr<AnimationClip> clip;
    float speed = 1.f;
  };
  struct Transition {
    std::string from;  ///< "Any" for every state
    std::string to;
    std::vector<Condition> conditions;
    float exitTime = -1.f;  ///< share of the clip; negative: no wait
  };

  std::vector<Parameter> parameters;
  std::vector<State> states;
  std::vector<Transition> transitions;
  std::string defaultState;

  int StateIndex(const std::string& name) const;

  /// Loader: "animators/<name>.json", "<name>" or an inline object.
  static std::shared_ptr<Asset> Load(const nlohmann::json& desc, Assets& assets, std::string& error);
};

}  // namespace engine
