#pragma once
// The instrument panel of one player: speed with its unit, the gear, a tachometer (needle and fill)
// whose gear ring, gear letter and needle take the colour of the engine-speed band, an optional turbo
// needle and boost bar, and a damage panel with one icon per wheel and one for the engine, each
// coloured by that part's health. The player controller binds it to the player's vehicle through
// Initialize; unbound, it shows its authored content and does nothing.
//
// Bands: High above CutOffRPM − 300 rpm, Medium above CutOffRPM − 1500, Low otherwise; a band change
// fades the three colours over 1/ChangeColorSpeed seconds (a new change restarts the fade from the
// colour reached). Part icons: FullHPPartColor at full health, DeadPartColor at none, in between the
// blend from LowHPPartColor (0) to HightHPPartColor (1). Wheel icons are copies of WheelImageRef made
// in its parent (named "<template>_<i>", in wheel order) and placed by that parent's layout group;
// the template is hidden.

#include <cstdint>
#include <utility>
#include <vector>

#include "control/InitializePlayer.h"
#include "engine/core/Event.h"
#include "engine/math/Math.h"
#include "engine/routines/Routine.h"

namespace engine {
class GameObject;
class Transform;
namespace ui {
class Image;
class Text;
}  // namespace ui
}  // namespace engine

namespace kit {

class DamageableObject;

enum class RpmState : int32_t { Low = 0, Medium = 1, High = 2 };

class CarStateUI : public InitializePlayer {
 public:
  static constexpr const char* NeutralGear = "N";
  static constexpr const char* RearGear = "R";

  // ---- authored ----
  float UpdateSpeedTime = 0.f;  ///< seconds between speed refreshes (0: every frame)
  engine::Ref<engine::ui::Text> CurrentSpeedText;
  engine::Ref<engine::ui::Text> CurrentGearText;
  engine::Ref<engine::ui::Text> MeasurementUnits;
  engine::Ref<engine::ui::Image> GearCircleImage;
  engine::Ref<engine::ui::Image> ArrowImage;
  engine::Ref<engine::Transform> ArrowRotateTransform;
  float ZeroRpmArrowAngle = 0.f;  ///< degrees about the view axis at 0 rpm
  float MaxRpmArrowAnle = 0.f;    ///< degrees at the engine's MaxRPM
  engine::Ref<engine::ui::Image> FillTachometrImage;
  float ZeroRpmFill = 0.f;
  float MaxRpmFill = 0.f;
  engine::Color LowRpmColor{0.f, 0.f, 0.f, 0.f};
  engine::Color MediumRpmColor{0.f, 0.f, 0.f, 0.f};
  engine::Color HighRpmColor{0.f, 0.f, 0.f, 0.f};
  float ChangeColorSpeed = 10.f;  ///< 1/s
  engine::Ref<engine::GameObject> TurboStateGO;
  engine::Ref<engine::Transform> TurboArrowTransform;
  float ZeroTurboAngle = 0.f;
  float MaxTurboAngle = -90.f;
  engine::Ref<engine::GameObject> BoostStateGO;
  engine::Ref<engine::ui::Image> BoostFillImage;
  float ZeroBoostFillAmount = 0.f;
  float MaxBoostFillAmount = 1.f;
  engine::Color FullHPPartColor{0.f, 0.f, 0.f, 0.f};
  engine::Color HightHPPartColor{0.f, 0.f, 0.f, 0.f};
  engine::Color LowHPPartColor{0.f, 0.f, 0.f, 0.f};
  engine::Color DeadPartColor{0.f, 0.f, 0.f, 0.f};
  float MaxLocalDistanceBetweenWheels = 20.f;  ///< declared for the layout; nothing reads it
  engine::Ref<engine::ui::Image> WheelImageRef;
  engine::Ref<engine::ui::Image> EngineImage;

  // ---- run time ----
  int CurrentGear = 0;  ///< last gear shown
  float UpdateSpeedTimer = 0.f;
  RpmState CurrentRpmState = RpmState::Low;
  std::vector<engine::Ref<engine::ui::Image>> WheelImages;  ///< one per wheel, in wheel order
  /// The health listeners this display added, by part.
  std::vector<std::pair<engine::Ref<DamageableObject>, engine::ListenerId>> ActionsDict;
  /// Death listeners, by part: Kill() raises the health event before the health reads 0, so an icon is
  /// coloured again when its part dies.
  std::vector<std::pair<engine::Ref<DamageableObject>, engine::ListenerId>> DeathActions;

  bool Initialize(VehicleController* vehicle) override;
  /// Colours one icon from one part's current health.
  void OnChangeHealthPart(DamageableObject* part, engine::ui::Image* image);

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  static void Reflect(engine::Fields<CarStateUI>& f);

 protected:
  engine::Routine DoSetColor(engine::Color targetColor);

 private:
  void Unbind();
  void Listen(DamageableObject& part, engine::ui::Image& image);
  engine::RoutineHandle setColorRoutine_;
};

}  // namespace kit
