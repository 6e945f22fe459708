#pragma once
// The settings card of the main menu: sound effects, music, graphics quality, frame-rate cap and the
// speed unit, one button each that steps to the next choice and a caption that says what is set.
// The choices are kept in the store ("Sound" and "Music" through the sound manager, "Quality" as the
// kit's quality switch keeps it, "TargetFrameRate" and "MeasurementSystem") and applied at every
// start of the game (ApplyStored, from the splash and the main menu).

#include "engine/assets/FieldsFwd.h"
#include "engine/assets/Methods.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace engine::ui {
class Text;
}

namespace game {

class GameSettingsPanel : public engine::Component {
 public:
  engine::Ref<engine::ui::Text> SoundText, MusicText, QualityText, FrameRateText, UnitsText;

  static constexpr const char* kFrameRateKey = "TargetFrameRate";
  static constexpr const char* kUnitsKey = "MeasurementSystem";
  /// The frame-rate caps offered, in order (−1: none beyond the display's refresh).
  static constexpr int kFrameRates[3] = {30, 60, -1};

  /// Applies the stored quality, frame-rate cap and unit (values out of range are logged and skipped).
  static void ApplyStored();

  void OnEnable() override;
  void Btn_Sound();
  void Btn_Music();
  void Btn_Quality();
  void Btn_FrameRate();
  void Btn_Units();

  static void Reflect(engine::Fields<GameSettingsPanel>& f);
  static void ReflectMethods(engine::Methods<GameSettingsPanel>& m);

 private:
  void Refresh();
};

}  // namespace game
