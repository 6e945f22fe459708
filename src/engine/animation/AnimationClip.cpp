/*
 * Turns a JSON description into a clip and applies that clip to an object tree. Load fetches the
 * JSON or takes it inline, and FromJson checks it and builds one curve per keyed axis through
 * BuildCurve. At run time the caller first maps its play time with WrapTime, then hands the result
 * to Sample, which writes each track's value to its target. A clip holds no play position, so
 * several players can share one.
 */
#include "engine/animation/AnimationClip.h"

#include <cmath>
#include <fmt/format.h>
#include <stdexcept>

#include "engine/assets/Assets.h"
#include "engine/assets/Registry.h"
#include "engine/scene/GameObject.h"

namespace engine {

namespace {

enum class Interp { Linear, Smooth, Constant };

/// Sets tangents for the chosen interpolation; Constant is handled as steps by the caller.
AnimationCurve BuildCurve(std::vector<Keyframe> keys, Interp interp) {
  for (size_t i = 0; i < keys.size(); ++i) {
    if (interp == Interp::Smooth || interp == Interp::Constant) {
      // Flat tangents at each key give the Smooth shape. Constant can share this branch because
      // Step reads key times and values, not tangents.
      keys[i].inTangent = keys[i].outTangent = 0.f;
      continue;
    }
    if (i + 1 < keys.size()) {
      float dt = keys[i + 1].time - keys[i].time;
      // Both ends of a segment get its slope, which makes it straight: keys (0, 0) and (0.5, 0.2)
      // give 0.4. Keys at practically the same time get 0 instead of a division by nearly zero.
      float slope = dt > 1e-6f ? (keys[i + 1].value - keys[i].value) / dt : 0.f;
      keys[i].outTangent = slope;
      keys[i + 1].inTangent = slope;
    }
  }
  return AnimationCurve(std::move(keys));
}

// Value of the last key at or before t. Before the first key it is the first key's value, and an
// empty curve gives 0.
float Step(const AnimationCurve& c, float t) {
  const auto& k = c.keys();
  if (k.empty()) return 0.f;
  float v = k.front().value;
  // The small tolerance lets a key count as reached when rounding leaves t just short of its time.
  for (const auto& key : k)
    if (key.time <= t + 1e-6f) v = key.value;
  return v;
}

}  // namespace

float AnimationClip::WrapTime(float t) const {
  // A clip without length has the single time 0; returning here also keeps fmod from dividing by
  // zero.
  if (length <= 0.f) return 0.f;
  switch (wrapMode) {
    // With length 1, a play time of 2.25 becomes 0.25. Exactly 1 becomes 0, so a loop goes
    // straight to its first frame.
    case WrapMode::Loop: return std::fmod(std::max(0.f, t), length);
    case WrapMode::PingPong: {
      // One full period is there and back, twice the length. With length 1, a play time of 1.25
      // lies on the way back and gives 0.75.
      float c = std::fmod(std::max(0.f, t), 2.f * length);
      return c <= length ? c : 2.f * length - c;
    }
    case WrapMode::Once:
    case WrapMode::ClampForever: return Mathf::Clamp(t, 0.f, length);
  }
  return t;
}

// Tracks are applied in list order, so when two write the same value the later one wins.
void AnimationClip::Sample(GameObject& root, float time) const {
  for (const Track& tr : tracks) {
    GameObject* target = &root;
    if (!tr.path.empty()) {
      Transform* t = root.transform().Find(tr.path);
      if (!t) continue;  // a missing child is skipped, as a missing binding is
      target = &t->gameObject();
    }
    Transform& t = target->transform();
    auto value = [&](int axis) { return tr.stepped ? Step(tr.curves[axis], time) : tr.curves[axis].Evaluate(time); };
    // Starts from the current vector and replaces the axes in the track's mask, which is how a
    // single-axis track leaves the others alone.
    auto apply = [&](Vector3 current) {
      for (int a = 0; a < 3; ++a)
        if (tr.axes & (1 << a)) current[a] = value(a);
      return current;
    };
    switch (tr.property) {
      case Property::LocalPosition: t.setLocalPosition(apply(t.localPosition())); break;
      case Property::LocalScale: t.setLocalScale(apply(t.localScale())); break;
      case Property::LocalEulerAngles: {
        // A whole-vector track overwrites all three angles, so the current ones need not be read.
        // A single-axis track needs them to keep the other two.
        Vector3 e = tr.axes == 7 ? Vector3(0.f) : t.localEulerAngles();
        t.setLocalRotation(Quat::Euler(apply(e)));
        break;
      }
      case Property::Active: {
        // Switch curves hold 0 or 1, so 0.5 separates off from on.
        bool on = value(0) > 0.5f;
        // Sample runs every frame while a clip plays; SetActive is called just when the state
        // really changes.
        if (target->activeSelf() != on) target->SetActive(on);
        break;
      }
      case Property::Enabled: {
        const TypeInfo* info = Registry::Get().Find(tr.component);
        bool on = value(0) > 0.5f;
        // Switches each component on the target whose registry entry is the named type, not just
        // the first. An unknown type switches none.
        for (const auto& c : target->components())
          if (info && Registry::Get().Of(*c) == info && c->enabled() != on) c->setEnabled(on);
        break;
      }
    }
  }
}

std::shared_ptr<AnimationClip> AnimationClip::FromJson(const nlohmann::json& j) {
  if (!j.is_object()) throw std::runtime_error("a clip is an object with \"tracks\"");
  auto clip = std::make_shared<AnimationClip>();
  // Unknown keys are errors, so a misspelt "lenght" is reported instead of being silently ignored.
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "name" && it.key() != "length" && it.key() != "wrapMode" && it.key() != "tracks" && it.key() != "events")
      throw std::runtime_error(fmt::format("unknown key \"{}\" in a clip", it.key()));
  if (j.contains("name")) clip->name = j["name"].get<std::string>();
  if (j.contains("wrapMode")) {
    std::string w = j["wrapMode"].get<std::string>();
    if (w == "Once") clip->wrapMode = WrapMode::Once;
    else if (w == "Loop") clip->wrapMode = WrapMode::Loop;
    else if (w == "PingPong") clip->wrapMode = WrapMode::PingPong;
    else if (w == "ClampForever") clip->wrapMode = WrapMode::ClampForever;
    else throw std::runtime_error(fmt::format("unknown wrapMode \"{}\" (Once, Loop, PingPong, ClampForever)", w));
  }
  // Latest time seen over all tracks and events; it becomes the length when the description gives
  // none.
  float lastKey = 0.f;
  if (j.contains("tracks")) {
    const auto& tracks = j["tracks"];
    if (!tracks.is_array()) throw std::runtime_error("\"tracks\" must be a list");
    for (size_t ti = 0; ti < tracks.size(); ++ti) {
      const auto& tj = tracks[ti];
      // Builds the exception with the track's index in front; the caller still has to throw it.
      auto fail = [&](const std::string& m) { return std::runtime_error(fmt::format("tracks[{}]: {}", ti, m)); };
      if (!tj.is_object() || !tj.contains("property") || !tj.contains("keys")) throw fail("a track has \"property\" and \"keys\"");
      Track tr;
      tr.path = tj.value("path", "");
      std::string prop = tj["property"].get<std::string>();
      std::string base = prop, axis;
      // "localPosition.y" splits into base "localPosition" and axis "y". Without a dot the axis
      // stays empty and the mask keeps all three bits.
      if (size_t dot = prop.find('.'); dot != std::string::npos) {
        base = prop.substr(0, dot);
        axis = prop.substr(dot + 1);
      }
      if (base == "localPosition") tr.property = Property::LocalPosition;
      else if (base == "localEulerAngles" || base == "localRotation") tr.property = Property::LocalEulerAngles;
      else if (base == "localScale") tr.property = Property::LocalScale;
      else if (base == "active") tr.property = Property::Active;
      else if (base == "enabled") tr.property = Property::Enabled;
      else throw fail(fmt::format("unknown property \"{}\" (localPosition, localEulerAngles, localScale, active, enabled)", prop));
      bool vector = tr.property != Property::Active && tr.property != Property::Enabled;
      if (!axis.empty()) {
        if (!vector || axis.size() != 1 || axis[0] < 'x' || axis[0] > 'z') throw fail(fmt::format("bad axis in \"{}\"", prop));
        // 'x', 'y' and 'z' give the masks 1, 2 and 4.
        tr.axes = 1 << (axis[0] - 'x');
      }
      if (tr.property == Property::Enabled) {
        if (!tj.contains("component") || !tj["component"].is_string()) throw fail("an \"enabled\" track names its \"component\" type");
        tr.component = tj["component"].get<std::string>();
        // Checked at load time, because Sample passes over an unknown type without a message.
        if (!Registry::Get().Find(tr.component)) throw fail(fmt::format("unknown component type \"{}\"", tr.component));
      }
      Interp interp = Interp::Linear;
      if (tj.contains("interpolation")) {
        std::string i = tj["interpolation"].get<std::string>();
        if (i == "Linear") interp = Interp::Linear;
        else if (i == "Smooth") interp = Interp::Smooth;
        else if (i == "Constant") interp = Interp::Constant;
        else throw fail(fmt::format("unknown interpolation \"{}\" (Linear, Smooth, Constant)", i));
      }
      // A switch has nothing between on and off, so its keys are steps whatever interpolation the
      // track names.
      if (!vector) interp = Interp::Constant;
      tr.stepped = interp == Interp::Constant;
      std::vector<Keyframe> keys[3];
      const auto& kj = tj["keys"];
      if (!kj.is_array() || kj.empty()) throw fail("\"keys\" is a non-empty list of [time, value]");
      for (const auto& k : kj) {
        if (!k.is_array() || k.size() != 2 || !k[0].is_number()) throw fail("a key is [time, value]");
        float time = k[0].get<float>();
        lastKey = std::max(lastKey, time);
        const auto& v = k[1];
        if (!vector) {
          if (!v.is_boolean()) throw fail("switch keys hold true or false");
          keys[0].push_back({time, v.get<bool>() ? 1.f : 0.f});
        } else if (tr.axes == 7) {
          // Mask 7 means no axis was named, so each key carries three numbers, one for each curve.
          if (!v.is_array() || v.size() != 3) throw fail("keys of a whole vector hold [x, y, z]");
          for (int a = 0; a < 3; ++a) keys[a].push_back({time, v[static_cast<size_t>(a)].get<float>()});
        } else {
          if (!v.is_number()) throw fail("keys of one axis hold a number");
          for (int a = 0; a < 3; ++a)
            if (tr.axes & (1 << a)) keys[a].push_back({time, v.get<float>()});
        }
      }
      // Axes outside the mask get an empty curve; Sample checks the mask first and does not
      // evaluate them.
      for (int a = 0; a < 3; ++a) tr.curves[a] = BuildCurve(keys[a], interp);
      clip->tracks.push_back(std::move(tr));
    }
  }
  if (j.contains("events")) {
    for (const auto& e : j["events"]) {
      if (!e.is_object() || !e.contains("time") || !e.contains("name")) throw std::runtime_error("an event is {\"time\", \"name\"}");
      clip->events.push_back({e["time"].get<float>(), e["name"].get<std::string>()});
      lastKey = std::max(lastKey, clip->events.back().time);
    }
  }
  // With the last key at 1 and an event at 1.5, the default length is 1.5, so the event still lies
  // within the clip.
  clip->length = j.contains("length") ? j["length"].get<float>() : lastKey;
  if (clip->length < 0.f) throw std::runtime_error("\"length\" cannot be negative");
  return clip;
}

// A bare name such as "Door" reads "animations/Door.json", while a string with a slash or ".json"
// is used as the path itself. Failures return null with the reason in `error`.
std::shared_ptr<Asset> AnimationClip::Load(const nlohmann::json& desc, Assets& assets, std::string& error) {
  nlohmann::json body;
  std::string where = "inline clip";
  if (desc.is_string()) {
    std::string ref = desc.get<std::string>();
    where = ref.find('/') == std::string::npos && ref.find(".json") == std::string::npos ? "animations/" + ref + ".json" : ref;
    if (!assets.ReadJson(where, body, error)) return nullptr;
  } else {
    body = desc;
  }
  try {
    auto clip = FromJson(body);
    // A clip from a file without a "name" takes the reference string, so one loaded as "Door" can
    // be played as "Door". An inline clip without a name stays unnamed.
    if (clip->name.empty() && desc.is_string()) clip->name = desc.get<std::string>();
    return clip;
  } catch (const std::exception& e) {
    error = fmt::format("{}: {}", where, e.what());
    return nullptr;
  }
}

}  // namespace engine
