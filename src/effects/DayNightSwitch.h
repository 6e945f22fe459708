#pragma once
// The time of day of a scene: two objects, each holding a RenderSettings (and whatever else belongs
// to that time: street lamps, a moon), of which exactly one is active. The "DayNight" button (F4)
// switches between them. With HeadlightsFollow every car's headlight switch follows (on at night, off
// by day) so that the lamps can be seen at once; the player's own switch (L) still toggles them after.
// A trailer's lighting chained behind a car follows its car, never on its own.

#include <string>

#include "engine/assets/FieldsFwd.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace engine {
class GameObject;
}

namespace kit {

class DayNightSwitch : public engine::Component {
 public:
  // ---- authored ----
  engine::Ref<engine::GameObject> Day;    ///< shown by day
  engine::Ref<engine::GameObject> Night;  ///< shown at night
  bool StartAtNight = false;
  bool HeadlightsFollow = true;
  std::string ToggleButton = "DayNight";  ///< the input button that switches

  bool IsNight() const { return night_; }
  void SetNight(bool night);
  void Toggle() { SetNight(!night_); }

  void Start() override;
  void Update() override;

  static void Reflect(engine::Fields<DayNightSwitch>& f);

 private:
  void SwitchHeadlights();

  bool night_ = false;
  bool headlightsPending_ = false;  ///< the cars' lamps are gathered in their own Start: wait a frame
};

}  // namespace kit
