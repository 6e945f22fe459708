/*
 * Builds an animator's state machine from JSON and finds its states by name. Load reads or takes
 * the description and passes it to Build, which goes through parameters, states and transitions in
 * that order, because each transition is checked against the names already collected. List order
 * matters later: Animator takes the first transition that holds. A bad description ends in an
 * exception inside Build, which Load turns into an error text and a null result.
 */
#include "engine/animation/AnimatorController.h"

#include <fmt/format.h>
#include <stdexcept>

#include "engine/assets/Assets.h"

namespace engine {

// Returns -1 for an unknown name; with duplicate names the first state is found.
int AnimatorController::StateIndex(const std::string& name) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

namespace {

std::shared_ptr<AnimatorController> Build(const nlohmann::json& j, Assets& assets) {
  if (!j.is_object()) throw std::runtime_error("an animator controller is an object with \"states\"");
  auto c = std::make_shared<AnimatorController>();
  if (j.contains("parameters")) {
    // The type of each parameter follows from the JSON type of its default. All values are kept as
    // floats, with true as 1 and false as 0.
    for (auto it = j["parameters"].begin(); it != j["parameters"].end(); ++it) {
      AnimatorController::Parameter p;
      p.name = it.key();
      const auto& v = it.value();
      if (v.is_boolean()) {
        p.type = AnimatorParameterType::Bool;
        p.defaultValue = v.get<bool>() ? 1.f : 0.f;
      } else if (v.is_number_integer()) {
        // Tested before the general number case, which integers would match too: 3 makes an Int,
        // 3.0 a Float.
        p.type = AnimatorParameterType::Int;
        p.defaultValue = v.get<float>();
      } else if (v.is_number()) {
        p.type = AnimatorParameterType::Float;
        p.defaultValue = v.get<float>();
      } else if (v == "trigger") {
        p.type = AnimatorParameterType::Trigger;
      } else {
        throw std::runtime_error(fmt::format("parameter \"{}\": a default of true/false, a number or \"trigger\"", p.name));
      }
      c->parameters.push_back(p);
    }
  }
  if (!j.contains("states") || !j["states"].is_array() || j["states"].empty())
    throw std::runtime_error("\"states\" is a non-empty list");
  for (const auto& s : j["states"]) {
    AnimatorController::State st;
    st.name = s.at("name").get<std::string>();
    if (s.contains("clip") && !s["clip"].is_null()) {
      std::string error;
      // Clips go through the asset loader, so a state can name a file or hold an inline clip. A
      // state without a clip is allowed; a clip that fails to load rejects the whole controller.
      auto a = assets.LoadAsset(std::type_index(typeid(AnimationClip)), s["clip"], error);
      if (!a) throw std::runtime_error(fmt::format("state \"{}\": {}", st.name, error));
      st.clip = std::dynamic_pointer_cast<AnimationClip>(a);
    }
    st.speed = s.value("speed", 1.f);
    c->states.push_back(std::move(st));
  }
  c->defaultState = j.value("defaultState", c->states.front().name);
  // Checked here so that an animator bound to this controller has a valid state to start in.
  if (c->StateIndex(c->defaultState) < 0) throw std::runtime_error(fmt::format("no state \"{}\" to start in", c->defaultState));
  // The returned pointer refers into c->parameters, which is complete by now and no longer grows,
  // so it stays valid.
  auto param = [&](const std::string& n) -> const AnimatorController::Parameter* {
    for (const auto& p : c->parameters)
      if (p.name == n) return &p;
    return nullptr;
  };
  if (j.contains("transitions")) {
    for (const auto& t : j["transitions"]) {
      AnimatorController::Transition tr;
      tr.from = t.at("from").get<std::string>();
      tr.to = t.at("to").get<std::string>();
      // "Any" is accepted without a state of that name; Animator reads it as a transition from
      // whichever state is current.
      if (tr.from != "Any" && c->StateIndex(tr.from) < 0) throw std::runtime_error(fmt::format("a transition from unknown state \"{}\"", tr.from));
      if (c->StateIndex(tr.to) < 0) throw std::runtime_error(fmt::format("a transition to unknown state \"{}\"", tr.to));
      // The default of -1 is below zero, which Animator::Holds takes as no waiting time.
      tr.exitTime = t.value("exitTime", -1.f);
      if (t.contains("when")) {
        // Each entry adds one condition and all of them must hold. As the parameter name is the
        // key, a transition has at most one condition per parameter.
        for (auto it = t["when"].begin(); it != t["when"].end(); ++it) {
          const auto* p = param(it.key());
          if (!p) throw std::runtime_error(fmt::format("a condition on unknown parameter \"{}\"", it.key()));
          AnimatorController::Condition cond;
          cond.parameter = it.key();
          const auto& v = it.value();
          using Mode = AnimatorController::Condition::Mode;
          // The declared type decides here, so the value written beside a trigger is not looked
          // at.
          if (p->type == AnimatorParameterType::Trigger) {
            cond.mode = Mode::Trigger;
          } else if (v.is_boolean()) {
            cond.mode = Mode::Equals;
            cond.threshold = v.get<bool>() ? 1.f : 0.f;
          } else if (v.is_number()) {
            // A plain number asks for equality: 2 holds when the parameter is 2, within the small
            // tolerance in Animator::Holds.
            cond.mode = Mode::Equals;
            cond.threshold = v.get<float>();
          } else if (v.is_array() && v.size() == 2 && v[0].is_string() && v[1].is_number()) {
            // [">", 0.5] holds above 0.5 but not at 0.5 itself, as both comparisons are strict.
            std::string op = v[0].get<std::string>();
            if (op == ">") cond.mode = Mode::Greater;
            else if (op == "<") cond.mode = Mode::Less;
            else throw std::runtime_error(fmt::format("condition \"{}\": the comparison is \">\" or \"<\"", it.key()));
            cond.threshold = v[1].get<float>();
          } else {
            throw std::runtime_error(fmt::format("condition \"{}\": true/false, a number or [\">\"|\"<\", number]", it.key()));
          }
          tr.conditions.push_back(cond);
        }
      }
      c->transitions.push_back(std::move(tr));
    }
  }
  return c;
}

}  // namespace

// A bare name such as "Lamp" reads "animators/Lamp.json"; a string with a slash or ".json" is used
// as the path, and anything that is not a string is taken as the description itself.
std::shared_ptr<Asset> AnimatorController::Load(const nlohmann::json& desc, Assets& assets, std::string& error) {
  nlohmann::json body;
  std::string where = "inline animator controller";
  if (desc.is_string()) {
    std::string ref = desc.get<std::string>();
    where = ref.find('/') == std::string::npos && ref.find(".json") == std::string::npos ? "animators/" + ref + ".json" : ref;
    if (!assets.ReadJson(where, body, error)) return nullptr;
  } else {
    body = desc;
  }
  try {
    // The JSON library's own exceptions, such as a state without "name", are caught here too and
    // reported with the source in front.
    return Build(body, assets);
  } catch (const std::exception& e) {
    error = fmt::format("{}: {}", where, e.what());
    return nullptr;
  }
}

}  // namespace engine
