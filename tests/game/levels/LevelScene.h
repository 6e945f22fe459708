#pragma once
// A small gameplay scene for the level tests, on a fixed clock: a game manager with its panels and
// texts, a level manager whose level roots the test writes, a car holder with one simple "car" (a box
// body tagged Player, two colliders, a collision counter) and a guide arrow. The car is moved by
// placing it (teleports), so triggers see it enter and leave exactly when a test says.

#include <string>

#include "engine/assets/Instantiate.h"
#include "engine/assets/Serialize.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Text.h"
#include "game/levels/Arrow.h"
#include "game/levels/CarCollider.h"
#include "game/levels/GameManager.h"
#include "game/levels/LevelManager.h"
#include "game/menus/AdService.h"
#include "game/menus/Constants.h"
#include "support/Fixture.h"

namespace crumple_test {

class LevelTest : public RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    Reset();
  }
  /// A new runtime and store (for tables of cases that each need a scene of their own).
  void Fresh() {
    runtime.reset();
    RuntimeTest::SetUp();
    Reset();
  }
  void Reset() {
    engine::PlayerPrefs::Use(engine::PrefsStore::InMemory());
    game::AdService::Get().Reset();
    game::AdService::Get().SetOutcome(game::AdOutcome::None);
    game::Constants::CurrentMode = 1;
    game::Constants::CurrentLevel = 0;
  }
  void TearDown() override {
    RuntimeTest::TearDown();
    engine::PlayerPrefs::Close();
    game::AdService::Get().Reset();
    game::Constants::CurrentMode = 1;
    game::Constants::CurrentLevel = 1;
    game::Constants::SceneToLoad = "Main Menu";
  }

  /// Builds the scene with these level roots (JSON objects, comma separated) and runs its start.
  void Load(const std::string& levels, const std::string& managerFields = "", const std::string& levelManagerFields = "") {
    const std::string text = R"({"objects": [
      {"name": "GameManager", "components": [{"type": "GameManager",
         "InstructionsPanel": {"ref": "UI/Instructions"}, "GamePlay": {"ref": "UI/HUD"}, "PausePanel": {"ref": "UI/Pause"},
         "LevelCompletePanel": {"ref": "UI/Complete"}, "LevelFailPanel": {"ref": "UI/Fail"}, "RewardPanel": {"ref": "UI/Complete/Bonus"},
         "controls": {"ref": "UI/Controls"}, "PanelDelay": 1, "RewardCoinsOnLevelComplete": 50,
         "RewardText": {"ref": "UI/Complete/Reward"}, "PreviousCashText": {"ref": "UI/Complete/Before"},
         "RewardedCashText": {"ref": "UI/Complete/After"}, "CharacterHolder": {"ref": "Holder"},
         "HealthPoints": [{"ref": "UI/HUD/HP1"}, {"ref": "UI/HUD/HP2"}, {"ref": "UI/HUD/HP3"}],
         "CountDownObject": {"ref": "UI/HUD/Countdown"}, "CountDownTimerText": {"ref": "UI/HUD/Countdown/Value"},
         "FailReasonText": {"ref": "UI/Fail/Reason"}, "LevelTimerText": {"ref": "UI/HUD/Timer"})" +
                             managerFields + R"(}]},
      {"name": "UI", "children": [
        {"name": "HUD", "children": [
          {"name": "HP1", "components": [{"type": "Animation", "clips": [{"name": "Health Point", "length": 0.2,
             "tracks": [{"path": "", "property": "localScale", "keys": [[0, [1, 1, 1]], [0.2, [0, 0, 0]]]}]}],
             "playAutomatically": false}]},
          {"name": "HP2", "components": [{"type": "Animation", "clips": [{"name": "Health Point", "length": 0.2,
             "tracks": [{"path": "", "property": "localScale", "keys": [[0, [1, 1, 1]], [0.2, [0, 0, 0]]]}]}],
             "playAutomatically": false}]},
          {"name": "HP3", "components": [{"type": "Animation", "clips": [{"name": "Health Point", "length": 0.2,
             "tracks": [{"path": "", "property": "localScale", "keys": [[0, [1, 1, 1]], [0.2, [0, 0, 0]]]}]}],
             "playAutomatically": false}]},
          {"name": "Timer", "components": [{"type": "Text"}]},
          {"name": "Countdown", "active": false, "children": [{"name": "Value", "components": [{"type": "Text"}]}]}]},
        {"name": "Instructions", "active": false},
        {"name": "Pause", "active": false},
        {"name": "Controls"},
        {"name": "Complete", "active": false, "children": [
          {"name": "Bonus", "active": false},
          {"name": "Reward", "components": [{"type": "Text"}]}, {"name": "Before", "components": [{"type": "Text"}]},
          {"name": "After", "components": [{"type": "Text"}]}]},
        {"name": "Fail", "active": false, "children": [{"name": "Reason", "components": [{"type": "Text"}]}]}]},
      {"name": "Holder", "children": [
        {"name": "Car", "tag": "Player", "active": false, "components": [
           {"type": "Rigidbody", "mass": 1000, "useGravity": false},
           {"type": "CarCollider"}],
         "children": [
           {"name": "HullL", "tag": "Player", "position": [-0.45, 0.7, 0], "components": [{"type": "BoxCollider", "size": [0.9, 1.2, 4]}]},
           {"name": "HullR", "tag": "Player", "position": [0.45, 0.7, 0], "components": [{"type": "BoxCollider", "size": [0.9, 1.2, 4]}]}]}]},
      {"name": "Arrow", "position": [0, 3, 0], "components": [{"type": "Arrow"}]},
      {"name": "LevelManager", "components": [{"type": "LevelManager")" +
                             levelManagerFields + R"(}], "children": [)" + levels + "]}]}";
    auto json = engine::Json::parse(text);
    for (auto& r : assets->BuildObjects(json, "level test", runtime->activeScene()))
      engine::TreeBuilder::Attach(std::move(r), nullptr, runtime->activeScene());
    Step();
    gm = game::GameManager::Instance.get();
    ASSERT_NE(gm, nullptr);
  }

  /// The placed car (also while it is inactive with its level).
  engine::GameObject* Car() {
    if (gm && gm->SelectedCharacter) return &gm->SelectedCharacter->gameObject();
    return Obj("Holder/Car");
  }
  /// An object by its path from an active root, inactive ones included.
  static engine::GameObject* Obj(const std::string& path) {
    const size_t slash = path.find('/');
    engine::GameObject* root = engine::GameObject::Find(path.substr(0, slash));
    if (!root || slash == std::string::npos) return root;
    engine::Transform* t = root->transform().Find(path.substr(slash + 1));
    EXPECT_NE(t, nullptr) << path;
    return t ? &t->gameObject() : nullptr;
  }
  engine::ui::Text* TextOf(const std::string& path) {
    engine::GameObject* g = Obj(path);
    return g ? g->GetComponent<engine::ui::Text>() : nullptr;
  }
  /// Puts the car at a point, at rest (it enters and leaves triggers from one step to the next).
  void Place(engine::Vector3 p) {
    engine::GameObject* car = Car();
    car->transform().setPosition(p);
    car->GetComponent<engine::Rigidbody>()->setVelocity(engine::Vector3(0.f));
  }
  /// Seconds of game time in frames of one fixed step.
  void Seconds(float s) { Steps(static_cast<int>(s / 0.02f + 0.5f)); }
  bool Shown(const std::string& path) {
    engine::GameObject* g = Obj(path);
    return g && g->activeInHierarchy();
  }
  const game::LevelRun& Run() const { return game::GameManager::LastRun; }

  game::GameManager* gm = nullptr;
};

/// A level root: its name, its extra components (JSON, comma separated) and children.
inline std::string LevelJson(const std::string& name, const std::string& components, const std::string& children,
                             const std::string& spawn = "[0, 0, 0]") {
  return R"({"name": ")" + name + R"(", "active": false, "components": [)" + components +
         R"(], "children": [{"name": "Spawn", "position": )" + spawn + R"(, "components": [{"type": "SpawnPoint"}]})" +
         (children.empty() ? "" : "," + children) + "]}";
}

/// A trigger box on layer Trigger carrying `component`.
inline std::string TriggerJson(const std::string& name, const std::string& position, const std::string& component,
                               const std::string& extra = "") {
  return R"({"name": ")" + name + R"(", "layer": "Trigger", "position": )" + position + extra +
         R"(, "components": [{"type": "BoxCollider", "size": [4, 3, 4], "isTrigger": true}, )" + component + "]}";
}

}  // namespace crumple_test
