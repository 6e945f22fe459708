#pragma once
// Runs one play of a level in a gameplay scene: activates the chosen level, shows its instructions,
// starts the level timer when the player presses start, costs health points on collisions in mode 1,
// runs the parking countdown, ends the level as completed or failed, pays the coin reward, unlocks the
// next level of the mode, shows the end panel after PanelDelay, and serves the in-level buttons. The
// mission objects and the wheels reach it through Instance (the wheels through the kit's
// IGameOverReceiver: a lost wheel fails the level five seconds later).
//
// Pausing does not stop the engine's clock: it deactivates the whole level (the car with it) and
// stops the level timer; the level starts at time scale 1.
//
// The two flags are the only guard between the outcomes: game_complete (set by the finish trigger)
// makes later failures do nothing, game_0ver (set by the wheel loss) makes later completions do
// nothing. Nothing else stops a second call: each LevelComplete() pays again, each GameOver() pushes
// the end panel back by PanelDelay.
//
// Beyond the design: the run records its outcome for --report (LevelRun: the first completion or
// failure, why it failed, the time driven, the coins paid, the unlocked counts); the failed panel
// names the reason (FailReasonText); the level number, the mode and the timer's visibility are shown
// (LevelNumberText, TimerPanel); the touch controls are shown again only on a mobile platform (on a
// desktop the touch panel hides itself at start and must stay hidden after a pause).

#include <string>
#include <vector>

#include "core/IGameOverReceiver.h"
#include "engine/assets/FieldsFwd.h"
#include "engine/assets/Methods.h"
#include "engine/core/Ref.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"

namespace engine {
class Animation;
class GameObject;
class Transform;
namespace ui {
class Text;
}
}  // namespace engine

namespace game {

class LevelManager;

/// Why a level failed.
enum class FailReason { None, Timer, Health, Wheel, Trigger, OutOfBounds };
const char* FailReasonName(FailReason r);  ///< "timer", "health", "wheel", "trigger", "out of bounds"
const char* FailReasonMessage(FailReason r);  ///< one line for the failed panel

/// The outcome of the level being played, kept for the report after the scene is gone.
struct LevelRun {
  int mode = 0;
  int level = 0;          ///< the number the player sees
  std::string result;     ///< "", "completed" or "failed"
  FailReason reason = FailReason::None;
  float timeTaken = 0.f;  ///< seconds driven from start to the end (pauses excluded)
  int coinsPaid = 0;      ///< every payment of this run (each completion call pays)
  int coinsBefore = 0, coinsAfter = 0;
  int unlockedMode1 = 0, unlockedMode2 = 0;
  bool started = false;
};

class GameManager : public engine::Component, public kit::IGameOverReceiver {
 public:
  /// The game manager of the current gameplay scene.
  static engine::Ref<GameManager> Instance;
  /// The last level run of this process (the report's "level" record).
  static LevelRun LastRun;

  engine::Ref<engine::GameObject> InstructionsPanel;
  engine::Ref<engine::GameObject> racemeter;  ///< replaced at level start by the first object tagged "Race"
  engine::Ref<engine::GameObject> RewardPanel;
  engine::Ref<engine::GameObject> GamePlay;
  engine::Ref<engine::GameObject> PausePanel;
  engine::Ref<engine::GameObject> LevelCompletePanel;
  engine::Ref<engine::GameObject> LevelFailPanel;
  engine::Ref<engine::GameObject> controls;
  float PanelDelay = 0.f;  ///< seconds of game time between the end of the level and its panel
  int RewardCoinsOnLevelComplete = 0;
  engine::Ref<engine::ui::Text> RewardText;
  engine::Ref<engine::ui::Text> PreviousCashText;
  engine::Ref<engine::ui::Text> RewardedCashText;
  engine::Ref<LevelManager> LevelManagerObject;  ///< found in the scene when not authored
  engine::Ref<engine::Transform> CharacterHolder;  ///< child N is car N
  engine::Ref<engine::Transform> SelectedCharacter;
  std::vector<engine::Ref<engine::Animation>> HealthPoints;  ///< icon N stands for point N + 1
  bool game_0ver = false;
  bool game_complete = false;
  engine::Ref<engine::GameObject> CountDownObject;
  engine::Ref<engine::ui::Text> CountDownTimerText;
  float CountDownTimer = 5.f;
  engine::Ref<engine::GameObject> MuteButton;
  engine::Ref<engine::GameObject> UnMuteButton;

  // Beyond the design (see above); each may be left empty.
  engine::Ref<engine::ui::Text> FailReasonText;
  engine::Ref<engine::ui::Text> LevelNumberText;
  engine::Ref<engine::ui::Text> ModeText;        ///< "MODE 1 · PRECISION" / "MODE 2 · STUNTS"
  engine::Ref<engine::GameObject> TimerPanel;    ///< shown only when the level has a timer
  engine::Ref<engine::ui::Text> LevelTimerText;  ///< given to a level timer that has no display of its own
  engine::Ref<engine::ui::Text> FailBalanceText; ///< the balance, on the failed panel
  engine::Ref<engine::GameObject> HealthPanel;   ///< shown only in mode 1

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void SpawnCharacter(engine::Transform* Location);
  void StartGame();
  int HealthManager(int CurrentHealth);
  bool CountDown();
  void LevelComplete();
  void GameOver();
  /// GameOver() recording why (the first accepted reason stays).
  void GameOver(FailReason reason);
  void SetGameOver() override;  ///< the wheel loss: sets game_0ver, then fails the level

  void btnPause();
  void btnResume();
  void NextLevel();
  void Retry();
  void ClearRecords();
  void btnMainMenu();
  void MoreGames();
  void Quit();
  void ShowPanel(engine::GameObject* panel);
  void HidePanel(engine::GameObject* panel);
  void BtnMutesound();
  void BtnUnMutesound();

  bool paused() const { return paused_; }
  bool ended() const { return ended_; }
  /// True from the start button until the level ends.
  bool driving() const { return started_ && !ended_; }

  static void Reflect(engine::Fields<GameManager>& f);
  /// The button operations, for the interface's "onClick" calls ("GameManager.btnPause").
  static void ReflectMethods(engine::Methods<GameManager>& m);

 private:
  engine::Routine EndPanelDelay(engine::Ref<engine::GameObject> panel);
  void PayReward();
  void HideDrivingHud();
  void ShowDrivingHud();
  void RecordEnd(const char* result, FailReason reason);
  void RefreshMuteButtons();
  static void Click();
  static void LoadThroughLoadingScene();

  bool started_ = false, paused_ = false, ended_ = false;
  FailReason failReason_ = FailReason::None;
};

}  // namespace game
