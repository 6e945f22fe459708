/*
 * Carries one level from its instructions through driving to a completed or failed end, and serves
 * the buttons on the way. Start enables the level and fills the HUD, StartGame starts the timer
 * and the driving clock, and LevelComplete or GameOver leads through RecordEnd to the delayed end
 * panel. The flags started_, paused_ and ended_ decide whether driving time counts, while
 * game_0ver and game_complete decide which outcome is still accepted. LastRun is static, so it
 * outlives the scene until the next Start clears it; coins and unlocked levels go to PlayerPrefs.
 */
#include "game/levels/GameManager.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

#include <fmt/format.h>

#include "core/DriveReport.h"
#include "core/GameController.h"
#include "engine/animation/Animation.h"
#include "engine/assets/Assets.h"
#include "engine/assets/Serialize.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/scene/Find.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "engine/time/Time.h"
#include "engine/ui/Text.h"
#include "game/levels/LevelManager.h"
#include "game/levels/LevelReport.h"
#include "game/levels/TimeManager.h"
#include "game/menus/AdService.h"
#include "game/menus/Constants.h"
#include "game/menus/SoundManager.h"
#include "vehicles/CarController.h"

namespace game {

engine::Ref<GameManager> GameManager::Instance;
LevelRun GameManager::LastRun;

// The switch has no default, so a compiler that checks enum switches can point out a new
// FailReason left unhandled.
const char* FailReasonName(FailReason r) {
  switch (r) {
    case FailReason::None: return "";
    case FailReason::Timer: return "timer";
    case FailReason::Health: return "health";
    case FailReason::Wheel: return "wheel";
    case FailReason::Trigger: return "trigger";
    case FailReason::OutOfBounds: return "out of bounds";
  }
  return "";
}

const char* FailReasonMessage(FailReason r) {
  switch (r) {
    case FailReason::Timer: return "Time is up!";
    case FailReason::Health: return "Too many hits: no health left.";
    case FailReason::Wheel: return "You lost a wheel.";
    case FailReason::Trigger: return "You drove into a no-go zone.";
    case FailReason::OutOfBounds: return "You left the playing area.";
    case FailReason::None: break;
  }
  return "Level failed.";
}

void GameManager::Reflect(engine::Fields<GameManager>& f) {
  f("InstructionsPanel", &GameManager::InstructionsPanel)("racemeter", &GameManager::racemeter)(
      "RewardPanel", &GameManager::RewardPanel)("GamePlay", &GameManager::GamePlay)("PausePanel", &GameManager::PausePanel)(
      "LevelCompletePanel", &GameManager::LevelCompletePanel)("LevelFailPanel", &GameManager::LevelFailPanel)(
      "controls", &GameManager::controls)("PanelDelay", &GameManager::PanelDelay)(
      "RewardCoinsOnLevelComplete", &GameManager::RewardCoinsOnLevelComplete)("RewardText", &GameManager::RewardText)(
      "PreviousCashText", &GameManager::PreviousCashText)("RewardedCashText", &GameManager::RewardedCashText)(
      "LevelManagerObject", &GameManager::LevelManagerObject)("CharacterHolder", &GameManager::CharacterHolder)(
      "SelectedCharacter", &GameManager::SelectedCharacter)("HealthPoints", &GameManager::HealthPoints)(
      "game_0ver", &GameManager::game_0ver)("game_complete", &GameManager::game_complete)(
      "CountDownObject", &GameManager::CountDownObject)("CountDownTimerText", &GameManager::CountDownTimerText)(
      "CountDownTimer", &GameManager::CountDownTimer)("MuteButton", &GameManager::MuteButton)(
      "UnMuteButton", &GameManager::UnMuteButton)("FailReasonText", &GameManager::FailReasonText)(
      "LevelNumberText", &GameManager::LevelNumberText)("TimerPanel", &GameManager::TimerPanel)(
      "HealthPanel", &GameManager::HealthPanel)("LevelTimerText", &GameManager::LevelTimerText)(
      "FailBalanceText", &GameManager::FailBalanceText)("ModeText", &GameManager::ModeText);
}

// Button data calls these operations by string, so changing a string here leaves buttons that use
// the old one without a target.
void GameManager::ReflectMethods(engine::Methods<GameManager>& m) {
  m("StartGame", &GameManager::StartGame)("btnPause", &GameManager::btnPause)("btnResume", &GameManager::btnResume)(
      "NextLevel", &GameManager::NextLevel)("Retry", &GameManager::Retry)("ClearRecords", &GameManager::ClearRecords)(
      "btnMainMenu", &GameManager::btnMainMenu)("MoreGames", &GameManager::MoreGames)("Quit", &GameManager::Quit)(
      "ShowPanel", &GameManager::ShowPanel)("HidePanel", &GameManager::HidePanel)("BtnMutesound", &GameManager::BtnMutesound)(
      "BtnUnMutesound", &GameManager::BtnUnMutesound);
}

namespace {
// An empty reference is skipped, which lets a scene leave out panels it does not need.
void SetActive(const engine::Ref<engine::GameObject>& g, bool on) {
  if (engine::GameObject* o = g.get()) o->SetActive(on);
}
void SetText(const engine::Ref<engine::ui::Text>& t, const std::string& s) {
  if (engine::ui::Text* text = t.get()) text->text = s;
}
}  // namespace

void GameManager::Awake() {}

// Clears Instance only while it still refers to this object: a newer manager may already have put
// itself there, and wiping that would cut off its level.
void GameManager::OnDestroy() {
  if (Instance.get() == this) Instance.reset();
}

void GameManager::Click() {
  if (SoundManager* s = SoundManager::Instance.get()) s->PlayButtonSound();
}

// Resets the run, enables the chosen level, then sets up the panels and HUD. The level is enabled
// before CurrentTimer() is asked for, and Instance is set before this method returns, so the
// level's components find it when they start.
void GameManager::Start() {
  // 1-2. A fresh run; the level's own components start after this start returns, and its spawn point
  // then places the car through SpawnCharacter.
  game_0ver = false;
  game_complete = false;
  LastRun = LevelRun{};
  LastRun.mode = Constants::CurrentMode;
  LastRun.level = Constants::CurrentLevel + 1;
  LevelReport::Register();
  // Objects after this one in the scene wake after it, so the level manager is looked for here.
  if (!LevelManagerObject) LevelManagerObject = engine::FindObjectOfType<LevelManager>();
  if (!LevelManagerObject) engine::Log::Error("[{}] GameManager without a LevelManager in the scene", objectName());
  if (LevelManager* lm = LevelManagerObject.get()) lm->EnableSpecificLevel();
  // 3-5.
  Instance = this;
  engine::Time::setTimeScale(1.f);
  SetActive(InstructionsPanel, true);
  AdService::Get().ShowInterstitial();

  SetText(LevelNumberText, "LEVEL " + std::to_string(Constants::CurrentLevel + 1));
  SetText(ModeText, Constants::CurrentMode == 1   ? "MODE 1 \u00b7 PRECISION"
                    : Constants::CurrentMode == 2 ? "MODE 2 \u00b7 STUNTS"
                                                  : "MODE " + std::to_string(Constants::CurrentMode));
  LevelManager* lm = LevelManagerObject.get();
  TimeManager* timer = lm ? lm->CurrentTimer() : nullptr;
  SetActive(TimerPanel, timer != nullptr);
  // A timer with a display of its own keeps it; otherwise it gets the shared text. This must come
  // before the initial time is written through timer->Timer below.
  if (timer && !timer->Timer) timer->Timer = LevelTimerText;
  if (timer) {
    // The fraction is dropped and the rest split into minutes and seconds: 95.7 becomes 95, shown
    // as "01 : 35".
    const int left = static_cast<int>(std::floor(timer->TotalSeconds));
    if (engine::ui::Text* t = timer->Timer.get()) t->text = fmt::format("{:02d} : {:02d}", left / 60, left % 60);
  }
  SetActive(HealthPanel, Constants::CurrentMode == 1);
  SetActive(CountDownObject, false);
  RefreshMuteButtons();
}

// Adds frame time between StartGame and RecordEnd. The paused_ test is needed because pausing
// leaves the engine's clock running.
void GameManager::Update() {
  if (driving() && !paused_) LastRun.timeTaken += engine::Time::deltaTime();
}

void GameManager::SpawnCharacter(engine::Transform* Location) {
  engine::Transform* holder = CharacterHolder.get();
  if (!holder || !Location) {
    engine::Log::Error("[{}] GameManager: {} to place the car", objectName(), holder ? "no spawn point" : "no CharacterHolder");
    return;
  }
  // A missing entry reads as 0, the first car. With 4 cars the valid values are 0 to 3; a stored 4
  // or -1 is logged and replaced by 0.
  int n = engine::PlayerPrefs::GetInt(Constants::SelectedCharacterKey, 0);
  if (n < 0 || n >= holder->childCount()) {
    engine::Log::Error("[{}] GameManager: the stored \"{}\" = {} names no car of the {} in {}; the first is used", objectName(),
                       Constants::SelectedCharacterKey, n, holder->childCount(), holder->objectName());
    n = 0;
    if (holder->childCount() == 0) return;
  }
  engine::Transform* car = holder->GetChild(n);
  SelectedCharacter = car;
  if (auto* controller = car->GetComponent<kit::CarController>())
    if (kit::GameController* gc = kit::GameController::instance.get()) gc->AllCars.emplace_back(controller);
  car->SetPositionAndRotation(Location->position(), Location->rotation());
  car->SetParent(Location, true);
  car->gameObject().SetActive(true);
}

void GameManager::StartGame() {
  Click();
  if (LevelManager* lm = LevelManagerObject.get()) lm->SetTimer(true);
  SetActive(InstructionsPanel, false);
  started_ = true;
  LastRun.started = true;
}

// Takes one point and returns what is left; the new value is not stored here. With 3, the icon at
// index 2 plays and 2 is returned; with 1, index 0 plays and 0 is returned. The level fails on a
// call that passes 0 or less. A missing icon is logged, and the point is still taken.
int GameManager::HealthManager(int CurrentHealth) {
  if (CurrentHealth < 1) {
    GameOver(FailReason::Health);
    return 0;
  }
  const size_t i = static_cast<size_t>(CurrentHealth - 1);
  engine::Animation* icon = i < HealthPoints.size() ? HealthPoints[i].get() : nullptr;
  if (icon) {
    icon->Play(Constants::HealthPointAnimation);
    SoundManager::PlayEffect(icon->GetComponent<engine::AudioSource>());
  } else {
    engine::Log::Error("[{}] GameManager: no health icon for point {} ({} icons)", objectName(), CurrentHealth, HealthPoints.size());
  }
  return CurrentHealth - 1;
}

// Advances the countdown by one frame. The zero test comes first, so the level completes on the
// call after the one that takes the timer to zero or below. The caller must stop at false, since
// another call would complete the level again.
bool GameManager::CountDown() {
  if (CountDownTimer <= 0.f) {
    LevelComplete();
    return false;
  }
  const int before = static_cast<int>(std::floor(CountDownTimer));
  CountDownTimer -= engine::Time::deltaTime();
  const int shown = static_cast<int>(std::floor(CountDownTimer));
  SetText(CountDownTimerText, std::to_string(shown));
  // Sounds when the whole number changes. From 5.0, a frame of 0.02 s leaves 4.98: the number goes
  // from 5 to 4 and the sound plays. The final step below zero is silent.
  if (shown != before && shown >= 0)
    if (engine::GameObject* g = CountDownObject.get()) SoundManager::PlayEffect(g->GetComponent<engine::AudioSource>());
  return true;
}

void GameManager::HideDrivingHud() {
  SetActive(controls, false);
  SetActive(racemeter, false);
}

void GameManager::ShowDrivingHud() {
  // The touch panel hides itself on desktops; showing it again would put touch buttons on a desktop.
  if (engine::Application::isMobilePlatform()) SetActive(controls, true);
  SetActive(racemeter, true);
}

// Setting ended_ makes driving() false, which stops the clock in Update and makes btnPause do
// nothing.
void GameManager::RecordEnd(const char* result, FailReason reason) {
  ended_ = true;
  LastRun.result = result;
  LastRun.reason = std::string(result) == "completed" ? FailReason::None : reason;
}

// Pays at once but shows the panel later, so the reward texts are ready when it opens. Stopping
// the routines first drops an end panel that is still waiting, and the latest accepted outcome is
// the one shown.
void GameManager::LevelComplete() {
  if (game_0ver) return;
  HideDrivingHud();
  if (LevelManager* lm = LevelManagerObject.get()) lm->SetTimer(false);
  if (SoundManager* s = SoundManager::Instance.get()) s->PlayLevelCompleteSound();
  PayReward();
  RecordEnd("completed", FailReason::None);
  StopAllRoutines();
  StartRoutine(EndPanelDelay(LevelCompletePanel));
}

void GameManager::PayReward() {
  const int reward = RewardCoinsOnLevelComplete;
  SetText(RewardText, std::to_string(reward));
  const int before = engine::PlayerPrefs::GetInt(Constants::CoinsKey, 0);
  SetText(PreviousCashText, std::to_string(before));
  // A balance that would pass the 32-bit range stays at its end instead of wrapping round.
  const int64_t sum = std::clamp<int64_t>(int64_t{before} + reward, std::numeric_limits<int32_t>::min(),
                                          std::numeric_limits<int32_t>::max());
  const int after = static_cast<int>(sum);
  engine::PlayerPrefs::SetInt(Constants::CoinsKey, after);
  SetText(RewardedCashText, std::to_string(after));
  LastRun.coinsPaid += reward;
  // Keeps the balance from before the first payment: with a reward of 50, coinsPaid is 50 after
  // the first call and 100 after the second, so the second leaves coinsBefore alone.
  if (LastRun.coinsPaid == reward) LastRun.coinsBefore = before;
  LastRun.coinsAfter = after;

  const int level = Constants::CurrentLevel + 1;
  // Other modes have no key: a level there still pays but unlocks nothing.
  const std::string* key = Constants::CurrentMode == 1   ? &Constants::Mode1UnlockedLevels
                           : Constants::CurrentMode == 2 ? &Constants::Mode2UnlockedLevels
                                                         : nullptr;
  if (key) {
    const int unlocked = engine::PlayerPrefs::GetInt(*key, 1);
    if (level <= unlocked) engine::PlayerPrefs::SetInt(*key, unlocked + 1);
  }
  if (level % 5 == 0) {
    SetActive(RewardPanel, true);
    if (SoundManager* s = SoundManager::Instance.get()) s->PlayLevelsRewardSound();
  } else {
    SetActive(RewardPanel, false);
  }
}

// Several failures can arrive before the end panel shows; a later one repeats the ending but keeps
// the first reason.
void GameManager::GameOver(FailReason reason) {
  if (game_complete) return;
  if (failReason_ == FailReason::None) failReason_ = reason;
  GameOver();
}

void GameManager::GameOver() {
  if (game_complete) return;
  HideDrivingHud();
  if (LevelManager* lm = LevelManagerObject.get()) lm->SetTimer(false);
  if (SoundManager* s = SoundManager::Instance.get()) s->PlayLevelFailSound();
  // A call that gives no reason, with none stored earlier, is recorded as the trigger.
  RecordEnd("failed", failReason_ == FailReason::None ? FailReason::Trigger : failReason_);
  StopAllRoutines();
  StartRoutine(EndPanelDelay(LevelFailPanel));
}

// The flag goes up before the ending runs, so LevelComplete refuses a finish reached while the
// failed panel is still waiting. GameOver does not test this flag and goes on.
void GameManager::SetGameOver() {
  game_0ver = true;
  GameOver(FailReason::Wheel);
}

// The panel reference is taken by value because the coroutine outlives the call; a reference
// parameter could dangle across the wait. The failed panel's texts are filled before it is
// activated, so it opens with current ones.
engine::Routine GameManager::EndPanelDelay(engine::Ref<engine::GameObject> panel) {
  co_await engine::WaitForSeconds(PanelDelay);
  SetActive(GamePlay, false);
  if (panel.get() == LevelFailPanel.get()) {
    SetText(FailReasonText, FailReasonMessage(LastRun.reason));
    SetText(FailBalanceText, std::to_string(engine::PlayerPrefs::GetInt(Constants::CoinsKey, 0)));
  }
  SetActive(panel, true);
  AdService::Get().ShowInterstitial();
  if (LevelManager* lm = LevelManagerObject.get()) lm->DisableSpecificLevel();
}

void GameManager::btnPause() {
  if (ended_) return;  // the end panel is on its way; nothing is left to pause
  HideDrivingHud();
  Click();
  if (LevelManager* lm = LevelManagerObject.get()) lm->DisableSpecificLevel();
  SetActive(PausePanel, true);
  if (LevelManager* lm = LevelManagerObject.get()) lm->SetTimer(false);
  SetActive(GamePlay, true);
  paused_ = true;
}

// Undoes btnPause: the level is enabled again before its timer is started, and clearing paused_
// lets Update count driving time again.
void GameManager::btnResume() {
  ShowDrivingHud();
  Click();
  if (LevelManager* lm = LevelManagerObject.get()) lm->EnableSpecificLevel();
  SetActive(PausePanel, false);
  SetActive(GamePlay, true);
  if (LevelManager* lm = LevelManagerObject.get()) lm->SetTimer(true);
  paused_ = false;
}

void GameManager::LoadThroughLoadingScene() {
  engine::Runtime& rt = engine::Runtime::Current();
  // Until the menus' loading scene exists, the scene to load is loaded directly.
  std::string error;
  std::string path = engine::Assets::Get().Resolve("scenes/" + Constants::LoadingScene + ".json", error);
  if (!path.empty() && std::filesystem::exists(path)) {
    rt.LoadScene(Constants::LoadingScene);
  } else {
    engine::Log::Warning("GameManager: there is no \"{}\" scene; loading \"{}\" directly", Constants::LoadingScene,
                         Constants::SceneToLoad);
    rt.LoadScene(Constants::SceneToLoad);
  }
}

// Puts the target in Constants, then loads. With 10 levels, index 8 moves to 9 and the active
// scene is loaded again; at index 9 the test 10 < 10 fails and the level selection becomes the
// target. A missing LevelManager also leads there.
void GameManager::NextLevel() {
  Click();
  LevelManager* lm = LevelManagerObject.get();
  if (lm && lm->TestLevel) {
    // Test mode: CurrentLevel and SceneToLoad stay as they are.
  } else if (lm && Constants::CurrentLevel + 1 < lm->LevelCount()) {
    Constants::CurrentLevel += 1;
    Constants::SceneToLoad = engine::Runtime::Current().activeScene().name();
  } else {
    Constants::SceneToLoad = Constants::LevelSelectionScene;
  }
  LoadThroughLoadingScene();
}

void GameManager::Retry() {
  Click();
  engine::Runtime& rt = engine::Runtime::Current();
  rt.LoadScene(rt.activeScene().name());
}

void GameManager::ClearRecords() {
  engine::PlayerPrefs::SetInt(Constants::LevelNumberKey, 0);
  Retry();
}

void GameManager::btnMainMenu() {
  Click();
  engine::Runtime::Current().LoadScene(Constants::MainMenuScene);
}

void GameManager::MoreGames() {
  Click();
  engine::Application::OpenURL(Constants::AccountLink);
}

void GameManager::Quit() { engine::Application::Quit(); }

void GameManager::ShowPanel(engine::GameObject* panel) {
  Click();
  if (panel) panel->SetActive(true);
}

void GameManager::HidePanel(engine::GameObject* panel) {
  Click();
  if (panel) panel->SetActive(false);
}

// Shows the button for the action that is possible: mute while sound can play, unmute otherwise.
void GameManager::RefreshMuteButtons() {
  const bool on = SoundManager::CanPlaySound();
  SetActive(MuteButton, on);
  SetActive(UnMuteButton, !on);
}

void GameManager::BtnMutesound() {
  if (SoundManager* s = SoundManager::Instance.get()) s->Btn_MuteSound();
  SetActive(UnMuteButton, true);
  SetActive(MuteButton, false);
}

void GameManager::BtnUnMutesound() {
  if (SoundManager* s = SoundManager::Instance.get()) s->Btn_UnMuteSound();
  SetActive(UnMuteButton, false);
  SetActive(MuteButton, true);
}

}  // namespace game
