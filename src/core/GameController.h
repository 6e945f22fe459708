#pragma once
// The driving scene's controller: at start it finds every vehicle, picks the player's car from the
// stored selection (spawning one from the settings when the scene has none) and binds a player object
// (input, camera, display) to it. During play it repairs the car (a fresh copy of its template),
// switches to the next car, restarts the scene and changes the time scale, from keys and from the
// mobile panel's buttons.

#include <vector>

#include "core/Singleton.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace engine {
class Transform;
namespace ui {
class Text;
}
}  // namespace engine

namespace kit {

class CarController;
class InitializePlayer;
class VehicleController;

class GameController : public Singleton<GameController> {
 public:
  /// The controller of the current scene (set at wake-up).
  static engine::Ref<GameController> instance;

  engine::Ref<engine::ui::Text> TimeScaleText;          ///< shows the time scale while it is not 1
  std::vector<engine::Ref<engine::Transform>> StartPositions;  ///< spawn and repair points
  std::vector<engine::Ref<CarController>> AllCars;      ///< the cars the player switches between
  std::vector<engine::Ref<VehicleController>> AllVehicles;    ///< every vehicle of the scene
  std::vector<engine::Ref<VehicleController>> VehiclePrefabs; ///< the template of each of AllVehicles
  engine::Ref<InitializePlayer> Player1;
  engine::Ref<CarController> PlayerCar1;

  static bool IsMobilePlatform();

  void TryResetCar();
  void SetNextCar();
  void RestartScene();
  void ChangeTimeScale(float delta);
  void UpdateSelectedCars();
  InitializePlayer* UpdateSelectedCar(InitializePlayer* player, CarController* car);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  static void Reflect(engine::Fields<GameController>& f);

 private:
  void BindMobilePanel(bool bind);
  engine::ListenerId nextCarListener_, repairListener_, restartListener_;
};

}  // namespace kit
