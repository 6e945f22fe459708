/*
 * Sets up the player's car and keeps the lists around it consistent while cars are repaired or
 * switched. Start fills the lists in a fixed order; afterwards keys and panel buttons call the
 * same methods, and a repair or a switch ends in UpdateSelectedCar, which ties the player object
 * to the current car. AllVehicles and VehiclePrefabs run in parallel: index i in one is the
 * template of index i in the other, and repair depends on that.
 */
#include "core/GameController.h"

#include <algorithm>

#include "control/InitializePlayer.h"
#include "control/MobileUI.h"
#include "control/PlayerController.h"
#include "core/B.h"
#include "core/MathExtentions.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/Serialize.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/Screen.h"
#include "engine/scene/Find.h"
#include "engine/scene/Runtime.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "vehicles/CarController.h"

namespace kit {

engine::Ref<GameController> GameController::instance;

namespace {
/// The stored selection's key (shared with the game's car selection).
constexpr const char* kSelectedCharacterKey = "Selected Character";
}  // namespace

// Only these four fields are described to the engine; the vehicle and template lists are rebuilt
// in Start.
void GameController::Reflect(engine::Fields<GameController>& f) {
  f("dontDestroyOnLoad", &GameController::dontDestroyOnLoad)("TimeScaleText", &GameController::TimeScaleText)(
      "StartPositions", &GameController::StartPositions)("AllCars", &GameController::AllCars);
}

bool GameController::IsMobilePlatform() { return engine::Application::isMobilePlatform(); }

void GameController::Awake() { instance = this; }

void GameController::Start() {
  // 1. The stored selection addresses the authored car list.
  int selected = engine::PlayerPrefs::GetInt(kSelectedCharacterKey, 0);
  // Resolved before the empty entries are erased below, since erasing would shift the indices that
  // the stored number refers to. With 3 cars the valid values are 0 to 2.
  if (selected >= 0 && selected < static_cast<int>(AllCars.size())) {
    PlayerCar1 = AllCars[static_cast<size_t>(selected)];
  } else if (!AllCars.empty()) {
    // Only reports the problem; PlayerCar1 stays as it is, and step 7 takes the first car if none
    // is set.
    engine::Log::Error("GameController: the stored \"{}\" = {} is outside the {} cars of this scene; using the first",
                       kSelectedCharacterKey, selected, AllCars.size());
  }
  // 2. The time-scale read-out starts hidden.
  if (engine::ui::Text* t = TimeScaleText.get()) t->gameObject().SetActive(false);
  // 3. The mobile panel's buttons.
  if (IsMobilePlatform()) BindMobilePanel(true);
  // 4. Spawn points from the scene when none are authored.
  if (StartPositions.empty())
    for (engine::GameObject* g : engine::GameObject::FindGameObjectsWithTag("Respawn")) StartPositions.emplace_back(&g->transform());
  // 5-6. Every vehicle, and every car not yet listed.
  std::erase_if(AllCars, [](const engine::Ref<CarController>& c) { return !c; });
  AllVehicles.clear();
  for (VehicleController* v : engine::FindObjectsOfType<VehicleController>()) AllVehicles.emplace_back(v);
  // Cars found in the scene go behind the authored ones, so the authored switching order stays in
  // front and no car is listed twice.
  for (CarController* c : engine::FindObjectsOfType<CarController>())
    if (std::none_of(AllCars.begin(), AllCars.end(), [c](const auto& r) { return r.get() == c; })) AllCars.emplace_back(c);
  // 7. Without any car, one from the settings.
  GameSettings* settings = B::GameSettings();
  if (PlayerCar1 || !AllCars.empty()) {
    if (!PlayerCar1) PlayerCar1 = AllCars.front();
  } else if (settings) {
    for (const auto& t : settings->AvailableVehicles) {
      // The list holds vehicles of any type; the cast skips those that are not cars, and the first
      // real car is used.
      auto* carTemplate = dynamic_cast<CarController*>(t.get());
      if (!carTemplate) continue;
      engine::Transform* start = StartPositions.empty() ? nullptr : StartPositions.front().get();
      CarController* car = start ? engine::Instantiate(*carTemplate, start->position(), start->rotation())
                                 : engine::Instantiate(*carTemplate);
      PlayerCar1 = car;
      // Added by hand because the scene search above ran before this car existed; step 8 needs it
      // in the list to give it a template.
      AllVehicles.emplace_back(car);
      break;
    }
  }
  // 8. The template of each vehicle, by name.
  VehiclePrefabs.clear();
  // Pushes exactly one entry per vehicle. One without a matching name gets the first vehicle as
  // its entry, which keeps the two lists aligned.
  for (const auto& v : AllVehicles) {
    engine::Ref<VehicleController> match;
    if (settings)
      for (const auto& t : settings->AvailableVehicles)
        if (t && v && t->VehicleName == v->VehicleName) {
          match = t;
          break;
        }
    VehiclePrefabs.push_back(match ? match : AllVehicles.front());
  }
  // 9. The player.
  Player1 = UpdateSelectedCar(Player1.get(), PlayerCar1.get());
  // 10. Keep the screen awake.
  engine::Screen::setSleepTimeout(engine::SleepTimeout::NeverSleep);
}

void GameController::OnDestroy() {
  if (IsMobilePlatform()) BindMobilePanel(false);
  // A controller that woke up later may already have taken the slot, so only its current holder
  // clears it.
  if (instance.get() == this) instance.reset();
}

void GameController::BindMobilePanel(bool bind) {
  MobileUI* panel = MobileUI::Instance();
  if (!panel) return;
  // One helper both adds and removes, so the two directions cover the same buttons. Each listener
  // id is kept in a member because removal needs the id that Add returned.
  auto wire = [&](engine::ui::Button* button, engine::ListenerId& id, void (GameController::*action)()) {
    if (!button) return;
    if (bind)
      id = button->onClick.Add(*this, [this, action] { (this->*action)(); });
    else
      button->onClick.Remove(id);
  };
  wire(panel->SelectNextCarButton.get(), nextCarListener_, &GameController::SetNextCar);
  wire(panel->RepairButton.get(), repairListener_, &GameController::TryResetCar);
  wire(panel->RestartSceneButton.get(), restartListener_, &GameController::RestartScene);
}

// Returns the player bound to the car, which may be a new object, so callers must store the
// result: the one passed in may have been destroyed. A player already on this car is kept and
// initialized again.
InitializePlayer* GameController::UpdateSelectedCar(InitializePlayer* player, CarController* car) {
  ResourcesSettings* resources = B::ResourcesSettings();
  PlayerController* tmpl = nullptr;
  if (resources)
    tmpl = (IsMobilePlatform() ? resources->PlayerControllerPrefab_ForMobile : resources->PlayerControllerPrefab).get();
  if (player && player->Vehicle() != car) {
    engine::Object::Destroy(&player->gameObject());
    player = nullptr;
  }
  if (!player) {
    if (!tmpl) {
      // By now a player of another car has been destroyed, so without a template the result is
      // null and no player remains.
      engine::Log::Error("GameController: the settings name no player template for this platform");
      return nullptr;
    }
    player = engine::Instantiate(*tmpl);
  }
  if (player && player->Initialize(car)) player->gameObject().setName("PlayerController_" + car->objectName());
  if (car) {
    auto* listener = car->GetComponent<engine::AudioListener>();
    // Reuses the car's own listener if it has one and enables it again, since SetNextCar switches
    // it off when leaving a car.
    if (!listener) listener = car->gameObject().AddComponent<engine::AudioListener>();
    listener->setEnabled(true);
  }
  return player;
}

void GameController::UpdateSelectedCars() { Player1 = UpdateSelectedCar(Player1.get(), PlayerCar1.get()); }

// Replaces the current car with a fresh copy of its template at the same place. The start position
// is used only when there is no current car.
void GameController::TryResetCar() {
  engine::Vector3 position(0.f);
  engine::Quaternion rotation = engine::Quat::identity;
  if (!StartPositions.empty() && StartPositions.front()) {
    position = StartPositions.front()->position();
    rotation = StartPositions.front()->rotation();
  }
  if (CarController* old = PlayerCar1.get()) {
    position = old->transform().position();
    rotation = old->transform().rotation();
    auto it = std::find_if(AllVehicles.begin(), AllVehicles.end(), [old](const auto& v) { return v.get() == old; });
    CarController* carTemplate = nullptr;
    if (it != AllVehicles.end())
      carTemplate = dynamic_cast<CarController*>(VehiclePrefabs[static_cast<size_t>(it - AllVehicles.begin())].get());
    if (!carTemplate) {
      // Leaves before anything has changed, so the old car stays drivable. Past this point the
      // iterator is known to be valid, because a template was found through it.
      engine::Log::Error("GameController: the car \"{}\" has no car template to repair it from", old->objectName());
      return;
    }
    CarController* fresh = engine::Instantiate(*carTemplate);
    *it = fresh;
    // The copy takes the old car's slot in both lists, so SetNextCar still finds the current car
    // and a later repair finds the same template index.
    for (auto& c : AllCars)
      if (c.get() == old) c = fresh;
    engine::Object::Destroy(&old->gameObject());
    PlayerCar1 = fresh;
  } else {
    for (const auto& t : VehiclePrefabs)
      if (auto* carTemplate = dynamic_cast<CarController*>(t.get())) {
        PlayerCar1 = engine::Instantiate(*carTemplate);
        break;
      }
  }
  // Sets the copy down 2 units above the chosen position, so a height of 0.5 becomes 2.5 and there
  // is clearance below it.
  if (CarController* car = PlayerCar1.get())
    car->transform().SetPositionAndRotation(position + engine::Vec3::up * 2.f, rotation);
  // The old player belongs to the replaced car, so this call discards it and builds a new one.
  Player1 = UpdateSelectedCar(Player1.get(), PlayerCar1.get());
}

void GameController::SetNextCar() {
  if (AllCars.empty()) {
    engine::Log::Warning("GameController: there is no other car to switch to");
    return;
  }
  // Switched off before the change; with a single car in the list, UpdateSelectedCar turns the
  // same listener on again.
  if (CarController* current = PlayerCar1.get())
    if (auto* listener = current->GetComponent<engine::AudioListener>()) listener->setEnabled(false);
  int i = 1;
  if (CarController* current = PlayerCar1.get()) {
    auto it = std::find_if(AllCars.begin(), AllCars.end(), [current](const auto& c) { return c.get() == current; });
    i = static_cast<int>(it - AllCars.begin()) + 1;  // not in the list: the first car
  }
  // The index may lie past the end: with three cars, leaving the last one gives 2 + 1 = 3, while
  // the highest valid index is 2.
  i = MathExtentions::Repeat(i, 0, static_cast<int>(AllCars.size()) - 1);
  PlayerCar1 = AllCars[static_cast<size_t>(i)];
  Player1 = UpdateSelectedCar(Player1.get(), PlayerCar1.get());
}

void GameController::RestartScene() {
  engine::Runtime& rt = engine::Runtime::Current();
  int index = rt.activeScene().buildIndex();
  // A negative build index means the scene has no number to load it by, so its name is used.
  if (index >= 0) rt.LoadScene(index);
  else rt.LoadScene(rt.activeScene().name());
}

void GameController::ChangeTimeScale(float delta) {
  // The lower bound keeps the scale above zero, so these steps can slow the game but not stop it;
  // 2 plus 0.1 stays 2.
  float scale = std::clamp(engine::Time::timeScale() + delta, 0.1f, 2.f);
  engine::Time::setTimeScale(scale);
  if (engine::ui::Text* t = TimeScaleText.get()) {
    // Compared with a tolerance because repeated steps of 0.1 in floating point rarely land
    // exactly on 1, and the read-out would then stay visible at normal speed.
    bool show = !engine::Mathf::Approximately(scale, 1.f);
    t->gameObject().SetActive(show);
    if (show) t->text = fmt::format("Time scale: {}", scale);
  }
}

void GameController::Update() {
  using engine::Input;
  using engine::KeyCode;
  // GetKeyDown reports only the frame of the press, so holding a key repairs, switches or steps
  // the time scale once.
  if (Input::GetKeyDown(KeyCode::F2)) TryResetCar();
  if (Input::GetKeyDown(KeyCode::F3)) RestartScene();
  if (Input::GetKeyDown(KeyCode::N)) SetNextCar();
  if (Input::GetKeyDown(KeyCode::KeypadPlus)) ChangeTimeScale(0.1f);
  if (Input::GetKeyDown(KeyCode::KeypadMinus)) ChangeTimeScale(-0.1f);
}

}  // namespace kit
