#pragma once
// The game's own menu scenes (from assets/) on a fixed clock, with an in-memory store, the UI system and
// the house ads closing at once; the gameplay scenes are fixtures of tests/data/menus (12 levels in
// mode 1, 5 in mode 2), found first.

#include <gtest/gtest.h>

#include <string>

#include "engine/assets/Assets.h"
#include "engine/platform/Application.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "game/menus/AdService.h"
#include "game/menus/Constants.h"
#include "game/menus/LevelCatalog.h"
#include "support/Fixture.h"

namespace crumple_test {

class MenuTest : public RuntimeTest {
 public:
  template <class T>
  static T& Get(const std::string& path) {
    engine::GameObject* g = engine::GameObject::Find(path);
    EXPECT_NE(g, nullptr) << path;
    if (!g) throw std::runtime_error("no object " + path);
    T* t = g->GetComponent<T>();
    EXPECT_NE(t, nullptr) << path;
    if (!t) throw std::runtime_error("no component on " + path);
    return *t;
  }
  /// An object by its path, active or not (the first name is a root).
  static engine::GameObject* FindAny(const std::string& path) {
    auto slash = path.find('/');
    engine::GameObject* root = engine::GameObject::Find(path.substr(0, slash));
    if (!root || slash == std::string::npos) return root;
    engine::Transform* t = root->transform().Find(path.substr(slash + 1));
    return t ? &t->gameObject() : nullptr;
  }
  static bool Active(const std::string& path) {
    engine::GameObject* g = engine::GameObject::Find(path);
    return g && g->activeInHierarchy();
  }
  static std::string TextOf(const std::string& path) { return Get<engine::ui::Text>(path).text; }
  static int Pref(const std::string& key, int def = 0) { return engine::PlayerPrefs::GetInt(key, def); }
  static void SetPref(const std::string& key, int value) { engine::PlayerPrefs::SetInt(key, value); }

 protected:
  void SetUp() override {
    runtime = std::make_unique<engine::Runtime>();
    assets = &engine::Assets::Install(*runtime, TestData("menus"),
                                      {CRUMPLE_SOURCE_ASSETS, engine::Assets::DefaultGeneratedRoot()});
    engine::PlayerPrefs::Use(engine::PrefsStore::InMemory());
    engine::Screen::SetSize(1280, 720);
    engine::ui::UISystem::Install(*runtime);
    engine::Application::SetHeadless(false);
    game::AdService::Get().Reset();
    game::AdService::Get().SetOutcome(game::AdOutcome::Skip);
    game::LevelCatalog::Clear();
    game::Constants::CurrentMode = 1;
    game::Constants::CurrentLevel = 1;
    game::Constants::SceneToLoad = game::Constants::MainMenuScene;
  }
  void TearDown() override {
    game::AdService::Get().Reset();
    RuntimeTest::TearDown();
    engine::PlayerPrefs::Close();
    game::LevelCatalog::Clear();
    engine::Screen::SetSize(1280, 720);
  }

  /// Loads a scene now and runs its first frames (an interstitial shown at its start is closed by then).
  void Load(const std::string& scene) {
    std::string error;
    ASSERT_TRUE(runtime->LoadSceneNow(scene, &error)) << error;
    for (int i = 0; i < 3; ++i) Step(1.f / 60.f);
  }
  std::string ActiveScene() { return runtime->activeScene().name(); }
  void Press(const std::string& path) {
    Get<engine::ui::Button>(path).Press();
    Step(1.f / 60.f);
  }
  void Seconds(float s) {
    for (int i = 0, n = static_cast<int>(s * 60.f + 0.5f); i < n; ++i) Step(1.f / 60.f);
  }
};

}  // namespace crumple_test
