#pragma once
// Drives a state machine (AnimatorController) from parameters that gameplay sets: a lamp's
// "LightIsOn" and "IsBroken", a door's "Open". Each Update checks the transitions, switches state
// (the new state's clip starts at its beginning) and plays the current state's clip on this object
// and its children. Parameters are set by name or by StringToHash id; unknown names are ignored
// with a warning once per name.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/animation/AnimatorController.h"
#include "engine/assets/FieldsFwd.h"
#include "engine/scene/Component.h"

namespace engine {

class Animator : public Component {
 public:
  std::shared_ptr<AnimatorController> controller;
  float speed = 1.f;

  static int StringToHash(std::string_view name);

  void SetBool(std::string_view name, bool v) { SetBool(StringToHash(name), v); }
  void SetBool(int id, bool v);
  bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }
  bool GetBool(int id) const;
  void SetFloat(std::string_view name, float v) { SetFloat(StringToHash(name), v); }
  void SetFloat(int id, float v);
  float GetFloat(std::string_view name) const;
  void SetInteger(std::string_view name, int v) { SetFloat(StringToHash(name), static_cast<float>(v)); }
  int GetInteger(std::string_view name) const { return static_cast<int>(GetFloat(name)); }
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);

  /// Switches to the named state now (its clip from the start). False when there is no such state.
  bool Play(std::string_view stateName);
  /// Name of the current state (empty without a controller).
  std::string currentStateName() const;
  /// Share of the current clip played (may exceed 1 for looping clips).
  float normalizedTime() const;
  /// Replaces the controller (an override set); parameters keep their values where names match.
  void SetController(std::shared_ptr<AnimatorController> c);

  void Awake() override;
  void Update() override;
  static void Reflect(Fields<Animator>& f);

 private:
  void Reset();
  bool Holds(const AnimatorController::Transition& t);
  void Enter(int state);
  bool Known(int id) const;

  const AnimatorController* bound_ = nullptr;
  int state_ = -1;
  float time_ = 0.f;
  std::unordered_map<int, float> values_;
  std::unordered_map<int, AnimatorParameterType> types_;
  std::unordered_set<int> warned_;
};

}  // namespace engine
