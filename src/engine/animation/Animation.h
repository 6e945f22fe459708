#pragma once
// Plays named clips on this object and its children (legacy-style animation: doors, health icons,
// countdowns). Play(name) stops the other clips and starts that one from its beginning unless it is
// already playing. A Once clip applies its last frame and stops; Loop and PingPong run until stopped;
// ClampForever holds its last frame and counts as playing. Clips advance by game time in Update and
// raise `onEvent` with an event's name as play passes its time.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/assets/FieldsFwd.h"
#include "engine/core/Event.h"
#include "engine/scene/Component.h"

namespace engine {

class Animation : public Component {
 public:
  /// The clips, played by their names (AnimationClip::name).
  std::vector<std::shared_ptr<AnimationClip>> clips;
  /// The default clip (Play() without a name, playAutomatically).
  std::shared_ptr<AnimationClip> clip;
  bool playAutomatically = true;
  float speed = 1.f;

  /// Plays the default clip. False when there is none.
  bool Play();
  /// Plays the named clip. False (logged) when there is no clip of that name.
  bool Play(std::string_view name);
  void Stop();
  void Stop(std::string_view name);
  bool isPlaying() const { return playing_ != nullptr; }
  bool IsPlaying(std::string_view name) const;
  /// The playing clip's time in seconds (0 when none plays).
  float time() const { return time_; }
  const AnimationClip* GetClip(std::string_view name) const;
  void AddClip(std::shared_ptr<AnimationClip> c, std::string name);
  /// Applies the playing clip at its current time without advancing it.
  void Sample();

  Event<const std::string&> onEvent;

  void Start() override;
  void Update() override;
  static void Reflect(Fields<Animation>& f);

 private:
  const AnimationClip* playing_ = nullptr;
  float time_ = 0.f;
};

}  // namespace engine
