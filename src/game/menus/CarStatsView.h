#pragma once
// The showroom's bars and figures for the shown car (CarStats): each bar's fill runs to its new value
// in FillTime seconds of real time; the figures follow the player's unit choice (km/h or mph).

#include "engine/assets/FieldsFwd.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "game/menus/CarStats.h"

namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui

namespace game {

class CarStatsView : public engine::Component {
 public:
  engine::Ref<engine::ui::Image> TopSpeedBar, AccelerationBar, HandlingBar, MassBar;
  engine::Ref<engine::ui::Text> TopSpeedText, AccelerationText, HandlingText, MassText;
  float FillTime = 0.35f;  ///< seconds to a new value

  /// Shows a car's stats (null: empty bars).
  void Show(const CarStats* stats);
  void Update() override;

  static void Reflect(engine::Fields<CarStatsView>& f);

 private:
  float target_[4] = {0.f, 0.f, 0.f, 0.f};
};

}  // namespace game
