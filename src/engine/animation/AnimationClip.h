#pragma once
// A clip of keyframed tracks played on an object tree by Animation and Animator: local position,
// rotation (Euler degrees) and scale of the root or a child (by path), and on/off switches for an
// object's active flag or a component's enabled flag. Clips are data:
//
//   {"name": "Open Door", "length": 1.0, "wrapMode": "Once"|"Loop"|"PingPong"|"ClampForever",
//    "tracks": [
//      {"path": "Door", "property": "localEulerAngles", "keys": [[0, [0,0,0]], [1, [0,80,0]]],
//       "interpolation": "Linear"|"Smooth"|"Constant"},
//      {"path": "", "property": "localPosition.y", "keys": [[0, 0], [0.5, 0.2]]},
//      {"path": "Icon", "property": "active", "keys": [[0, true], [0.8, false]]},
//      {"path": "Lamp", "property": "enabled", "component": "Light", "keys": [[0, false], [0.2, true]]}],
//    "events": [{"time": 0.5, "name": "three"}]}
//
// Tracks on a single axis (".x", ".y", ".z") leave the other axes as they are. The length defaults
// to the last key's time. Switch tracks hold each key's value until the next key.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/Asset.h"
#include "engine/math/AnimationCurve.h"

namespace engine {

class Assets;
class GameObject;

enum class WrapMode { Once, Loop, PingPong, ClampForever };

class AnimationClip : public Asset {
 public:
  enum class Property { LocalPosition, LocalEulerAngles, LocalScale, Active, Enabled };
  struct Track {
    std::string path;          ///< child path below the animated object; "" is the object itself
    Property property = Property::LocalPosition;
    int axes = 7;              ///< bit 0 x, 1 y, 2 z (vector properties)
    std::string component;     ///< type name (Enabled tracks)
    AnimationCurve curves[3];  ///< vector properties; curves[0] holds 0/1 for switches
    bool stepped = false;      ///< each key holds until the next (switches, "Constant" tracks)
  };
  struct ClipEvent {
    float time = 0.f;
    std::string name;
  };

  std::string name;
  float length = 0.f;
  WrapMode wrapMode = WrapMode::Once;
  std::vector<Track> tracks;
  std::vector<ClipEvent> events;

  /// Clip time for a play time under the clip's wrap mode.
  float WrapTime(float playTime) const;
  /// Applies the clip at `time` (clip time, already wrapped) to `root` and its children.
  void Sample(GameObject& root, float time) const;

  /// Loader: "animations/<name>.json", "<name>" (the same file) or an inline clip object.
  static std::shared_ptr<Asset> Load(const nlohmann::json& desc, Assets& assets, std::string& error);
  /// Builds a clip from its description; throws std::runtime_error naming what is wrong.
  static std::shared_ptr<AnimationClip> FromJson(const nlohmann::json& j);
};

}  // namespace engine
