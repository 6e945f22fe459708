#pragma once
// The ears of the scene, usually on the camera. One listener is heard at a time: the one enabled most
// recently among those still enabled (so a camera that takes over, or a new scene's camera, wins, and
// the previous one is heard again when it goes). With none, the listener sits at the world origin
// facing +z.

#include "engine/assets/FieldsFwd.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"

namespace engine {

class AudioListener : public Component {
 public:
  AudioListener();
  ~AudioListener() override;

  /// The listener that is heard: the most recently enabled one still enabled, or null.
  static AudioListener* active();

  void OnEnable() override;
  void OnDisable() override;
  bool ReceivesFrameCalls() const override { return false; }

  static void Reflect(Fields<AudioListener>& f);

 private:
  friend class AudioSystem;
  Vector3 lastPosition_{0.f};
  bool hasLastPosition_ = false;
};

}  // namespace engine
