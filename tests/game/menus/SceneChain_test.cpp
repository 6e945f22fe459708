// The scene chain on the game's own scenes: the first-run grant, the unlocked levels and their locks,
// the level buttons the gameplay scenes call for, the moves between scenes, the loading screen's text,
// and the keys and pad on every screen.
#include <gmock/gmock.h>

#include "engine/scene/Runtime.h"
#include "engine/ui/Navigator.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "game/menus/LevelGrid.h"
#include "game/menus/Loading.h"
#include "game/menus/LevelsLocksHandler.h"
#include "game/menus/MainMenu.h"
#include "game/menus/Progress.h"
#include "game/menus/TurnPhoneCard.h"
#include "game/menus/MenuFixture.h"

using namespace engine;
using game::Constants;

namespace {

// Walks the menu scenes by pressing buttons and sending Cancel or Submit, then reads back
// preferences, texts, focus and the active scene. Scenes hand over through the static Constants: a
// button writes SceneToLoad, and with a level also CurrentMode and CurrentLevel, and the loading
// scene goes on to the scene named there. Preferences and Constants outlast a scene load, so a
// test writes them before loading the scene that depends on them. Scene changes take effect when a
// frame is stepped, which is why many checks come in pairs, one before and one after a step.
class SceneChainTest : public crumple_test::MenuTest {};

TEST_F(SceneChainTest, TheFirstRunGrantIsGivenOnceAndEveryStartUnlocksEightLevels) {
  // Stored before the first start, so that the 8 expected below proves an overwrite and not just
  // the filling of a missing value.
  SetPref(Constants::Mode1UnlockedLevels, 20);
  EXPECT_EQ(game::Progress::Coins(), 0) << "a fresh install has no coins";
  EXPECT_EQ(game::Progress::Selected(), 0) << "and car 0 selected";
  Load(Constants::MainMenuScene);
  EXPECT_EQ(Pref(Constants::CoinsKey), 1500);
  EXPECT_EQ(Pref(Constants::PurchasedKey(0)), 1);
  EXPECT_EQ(Pref(Constants::PurchasedKey(1)), 0);
  EXPECT_EQ(Pref(Constants::FirstTimeCheckKey), 1);
  EXPECT_EQ(Pref(Constants::Mode1UnlockedLevels), 8) << "whatever was stored";
  EXPECT_EQ(Pref(Constants::Mode2UnlockedLevels), 8);
  EXPECT_EQ(TextOf("Main Menu/Coins/Value"), "1500");

  // Later starts grant nothing, even when the granted keys have changed.
  SetPref(Constants::CoinsKey, 7);
  SetPref(Constants::PurchasedKey(0), 0);
  // The once-only grant and the unlock count are separate: with the first-time key at 1 the coins
  // and car 0 stay as set here, while 11 unlocked levels still go back to 8.
  SetPref(Constants::Mode2UnlockedLevels, 11);
  Load(Constants::MainMenuScene);
  EXPECT_EQ(Pref(Constants::CoinsKey), 7);
  EXPECT_EQ(Pref(Constants::PurchasedKey(0)), 0);
  EXPECT_EQ(Pref(Constants::Mode2UnlockedLevels), 8);
}

TEST_F(SceneChainTest, LevelButtonsMatchTheScenesLevelsAndTheNinthIsLocked) {
  // The main menu runs first because its start stores the count of 8 unlocked levels that the
  // locks below follow.
  Load(Constants::MainMenuScene);
  Load(Constants::LevelSelectionScene);
  EXPECT_TRUE(Active("Level Selection/ModePanel")) << "the mode panel comes first";
  EXPECT_FALSE(Active("Level Selection/LevelPanel"));
  Press("Level Selection/ModePanel/Mode1");
  EXPECT_EQ(Constants::CurrentMode, 1);
  EXPECT_FALSE(Active("Level Selection/ModePanel"));
  auto& locks = Get<game::LevelsLocksHandler>("Level Selection/LevelPanel");
  ASSERT_EQ(locks.LevelButtons.size(), 12u) << "the fixture's mode 1 scene holds 12 levels";
  EXPECT_EQ(locks.LevelScreens.size(), 2u) << "8 to a page";
  // Locks and LevelButtons run in parallel, with entry j for level j + 1: j = 7 is level 8, the
  // last open one, and j = 8 is level 9, the first locked one.
  for (size_t j = 0; j < locks.Locks.size(); ++j) {
    bool open = j < 8;
    EXPECT_EQ(locks.LevelButtons[j]->interactable, open) << "level " << j + 1;
    EXPECT_EQ(locks.Locks[j]->activeSelf(), !open) << "level " << j + 1;
  }
  EXPECT_EQ(TextOf("Level Selection/LevelPanel/View/Content/Page1/Level2/Title"), "Level title 2");
  EXPECT_EQ(TextOf("Level Selection/LevelPanel/View/Content/Page2/Level9/Number"), "9");
  EXPECT_EQ(TextOf("Level Selection/LevelPanel/Pages/Count"), "1 / 2");

  // A level completed beyond the eighth opens the ninth when the panel is shown again.
  SetPref(Constants::Mode1UnlockedLevels, 9);
  // Leaving the panel and choosing the mode again is what refreshes the locks. No scene is loaded
  // in between, so the locks reference stays good.
  Press("Level Selection/LevelPanel/Back");
  Press("Level Selection/ModePanel/Mode1");
  EXPECT_TRUE(locks.LevelButtons[8]->interactable);
  EXPECT_FALSE(locks.LevelButtons[9]->interactable);

  // Mode 2's scene has five levels: five buttons, on one page.
  Press("Level Selection/LevelPanel/Back");
  Press("Level Selection/ModePanel/Mode2");
  // The same handler now holds mode 2's buttons, so its lists have to be replaced on a change of
  // mode, not added to: 5 entries, not 17.
  EXPECT_EQ(locks.LevelButtons.size(), 5u);
  EXPECT_EQ(TextOf("Level Selection/LevelPanel/Pages/Count"), "1 / 1");
  EXPECT_EQ(TextOf("Level Selection/LevelPanel/View/Content/Page1/Level5/Title"), "Finale");
}

TEST_F(SceneChainTest, MovesBetweenScenes) {
  struct Case {
    const char* scene;
    std::vector<const char*> presses;
    const char* sceneToLoad;  // "" when the move does not go through the loading screen
    const char* next;         // scene entered at the end of the frame
    // CurrentLevel counts from 0, so 0 is a real level and -1 has to mean "not checked". The
    // button Level3 gives 2.
    int level = -1;
  } cases[] = {
      {"Main Menu", {"Main Menu/Column/Play"}, "Character Selection", "Loading"},
      {"Main Menu", {"Main Menu/Column/Garage"}, "", "Character Selection"},
      {"Main Menu", {"Main Menu/Column/TestTrack"}, "Sandbox", "Loading"},
      {"Character Selection", {"Character Selection/Top/Back"}, "", "Main Menu"},
      {"Level Selection", {"Level Selection/ModePanel/Back"}, "Character Selection", "Loading"},
      {"Level Selection", {"Level Selection/ModePanel/Mode2", "Level Selection/LevelPanel/View/Content/Page1/Level3"}, "Gameplay2",
       "Loading", 2},
      {"Level Selection", {"Level Selection/ModePanel/Mode1", "Level Selection/LevelPanel/View/Content/Page1/Level1"}, "Gameplay1",
       "Loading", 0},
  };
  for (const Case& c : cases) {
    Load(c.scene);
    // A marker no button would write tells a move that leaves SceneToLoad alone from one that
    // happens to find the previous case's value in it.
    Constants::SceneToLoad = "(unchanged)";
    // Pressed straight on the button, without the fixture's step, so that SceneToLoad can be read
    // before the scene changes. Where there are two presses, the mode press must fill the level
    // panel at once, because the level button is looked up right after it.
    for (const char* p : c.presses) Get<ui::Button>(p).Press();
    EXPECT_EQ(Constants::SceneToLoad, *c.sceneToLoad ? c.sceneToLoad : "(unchanged)") << c.presses.back();
    if (c.level >= 0) {
      EXPECT_EQ(Constants::CurrentLevel, c.level) << c.presses.back();
    }
    Step(1.f / 60.f);
    EXPECT_EQ(ActiveScene(), c.next) << c.presses.back();
  }
}

TEST_F(SceneChainTest, TheLoadingTextRunsFromNoughtToAHundredPerCent) {
  // The text is progress divided by 0.9, rounded and held at 100. 0.45 gives 50; 0.1125 gives 12.5
  // and reads 12, while 0.1215 gives 13.5 and reads 14, so halves go to the even number. A
  // progress of 1 would give 111 and reads 100.
  struct Case {
    float progress;
    const char* text;
  } cases[] = {{0.f, "0%"}, {0.1f, "11%"}, {0.45f, "50%"}, {0.1125f, "12%"}, {0.1215f, "14%"}, {0.9f, "100%"}, {1.f, "100%"}};
  for (const Case& c : cases) EXPECT_EQ(game::Loading::ProgressText(c.progress), c.text) << c.progress;

  // A real background load of the level-selection scene: the text starts at 0% and reads 100% by the
  // time the scene switches; the bar follows it.
  Constants::SceneToLoad = Constants::LevelSelectionScene;
  // Load itself runs three frames before anything is recorded, so 0% must still be on the screen
  // after them.
  Load(Constants::LoadingScene);
  // Holds each text once per change. The last check accepts a subset, because a quick load can
  // pass a stage between two frames without its text being seen.
  std::vector<std::string> seen;
  // The load runs in the background, so the frame it ends in is not fixed. The cap of 6000 frames,
  // 100 s of game time, ends the loop if the scene never switches.
  for (int i = 0; i < 6000 && ActiveScene() == Constants::LoadingScene; ++i) {
    std::string t = TextOf("Loading/Percent");
    if (seen.empty() || seen.back() != t) seen.push_back(t);
    Step(1.f / 60.f);
  }
  EXPECT_EQ(ActiveScene(), Constants::LevelSelectionScene);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front(), "0%");
  // The engine reports 0.1 while parsing and 0.9 once ready; the last frame before the switch shows 100%.
  EXPECT_THAT(seen, ::testing::IsSubsetOf({"0%", "11%", "100%"}));
}

TEST_F(SceneChainTest, AMissingSceneLeadsBackToTheMainMenu) {
  runtime->waitForBackgroundLoads = true;
  Constants::SceneToLoad = "Gameplay9";
  Load(Constants::LoadingScene);
  Seconds(0.5f);
  EXPECT_EQ(TextOf("Loading/Percent"), "\"Gameplay9\" could not be loaded");
  // Long enough for the message to stay up for a while and for the main menu to be loaded after
  // it.
  Seconds(5.f);
  EXPECT_EQ(ActiveScene(), Constants::MainMenuScene) << "back through the loading screen";
}

TEST_F(SceneChainTest, EveryScreenTakesKeysAndCancelGoesBack) {
  struct Case {
    const char* scene;
    const char* first;   // focused at start
    const char* cancel;  // what Cancel leads to: a scene, or an object that shows
  } cases[] = {
      {"Main Menu", "Play", "Main Menu/QuitPanel"},
      {"Character Selection", "Drive", "Main Menu"},
      {"Level Selection", "Mode1", "Loading"},
  };
  for (const Case& c : cases) {
    Load(c.scene);
    auto& nav = ui::UISystem::Get()->navigator();
    ASSERT_NE(nav.focused(), nullptr) << c.scene;
    EXPECT_EQ(nav.focused()->objectName(), c.first) << c.scene;
    EXPECT_TRUE(nav.Cancel()) << c.scene;
    Step(1.f / 60.f);
    // The root object of a scene bears the scene's name, as in "Main Menu/QuitPanel" and
    // "Loading/Percent". A completed move is therefore found here too and passes as an active
    // root; if the move did not happen, the other branch reports the scene that is still active.
    if (FindAny(c.cancel)) {
      EXPECT_TRUE(Active(c.cancel)) << c.scene;
    } else {
      EXPECT_EQ(ActiveScene(), c.cancel) << c.scene;
    }
  }
  // The quit question: the focus moves into it, and Cancel answers "stay".
  Load(Constants::MainMenuScene);
  auto& nav = ui::UISystem::Get()->navigator();
  nav.Cancel();
  // The focus is read only after a frame, once the quit panel has opened and taken it.
  Step(1.f / 60.f);
  EXPECT_EQ(nav.focused()->objectName(), "No");
  nav.Cancel();
  Step(1.f / 60.f);
  EXPECT_FALSE(Active("Main Menu/QuitPanel"));
  EXPECT_EQ(nav.focused()->objectName(), "Play");
}

/// The screen rectangles of the buttons a player can reach, in pixels.
std::vector<std::pair<std::string, Rect>> ReachableButtons() {
  std::vector<std::pair<std::string, Rect>> out;
  auto& nav = ui::UISystem::Get()->navigator();
  for (ui::Selectable* s : ui::UISystem::Get()->selectables()) {
    // Asks the navigator and not just whether the object is active, so buttons covered by a panel
    // or card are left out.
    if (!nav.IsReachable(*s)) continue;
    // Corners 0 and 2 lie diagonally opposite, which is enough to span the rectangle.
    auto c = s->GetComponent<ui::RectTransform>()->GetWorldCorners();
    out.emplace_back(s->gameObject().name(), Rect::MinMax(Vector2(c[0]), Vector2(c[2])));
  }
  return out;
}

TEST_F(SceneChainTest, ButtonsStayOnScreenAndApartAtBothScreenSizes) {
  // The second name is what to open once the scene is loaded; an empty one checks the scene as it
  // starts.
  const char* panels[][2] = {{"Main Menu", ""},
                             {"Main Menu", "Main Menu/SettingsPanel"},
                             {"Main Menu", "Main Menu/ControlsPanel"},
                             {"Main Menu", "Main Menu/QuitPanel"},
                             {"Character Selection", ""},
                             {"Character Selection", "Character Selection/CoinsPanel"},
                             {"Level Selection", ""},
                             {"Level Selection", "Level Selection/ModePanel/Mode1"}};
  for (auto [w, h] : {std::pair{1280, 720}, std::pair{2400, 1080}}) {
    // Set before the scene loads, so that its first frames are already laid out for this size.
    Screen::SetSize(w, h);
    for (auto [scene, open] : panels) {
      Load(scene);
      if (*open) {
        engine::GameObject* panel = FindAny(open);
        ASSERT_NE(panel, nullptr) << open;
        // Mode1 is a button, and its press opens the level panel; the other entries are panels
        // that only need to be made active.
        if (auto* b = panel->GetComponent<ui::Button>()) b->Press();
        else panel->SetActive(true);
        Seconds(0.6f);  // past the pop-up's grow-in
      }
      auto buttons = ReachableButtons();
      EXPECT_GE(buttons.size(), 1u) << scene << " " << open;
      for (size_t i = 0; i < buttons.size(); ++i) {
        const Rect& a = buttons[i].second;
        EXPECT_TRUE(a.xMin() >= 0 && a.yMin() >= 0 && a.xMax() <= w && a.yMax() <= h)
            << buttons[i].first << " off screen in " << scene << " " << open << " at " << w << "x" << h;
        // Starting at i + 1 compares each pair once and no button with itself.
        for (size_t j = i + 1; j < buttons.size(); ++j) {
          const Rect& b = buttons[j].second;
          // Two rectangles overlap only if they do so on both axes, with one pixel allowed for
          // rounding. If a ends at x = 100, a b starting at 99 still counts as apart and one
          // starting at 98 does not.
          bool overlap = a.xMin() < b.xMax() - 1 && b.xMin() < a.xMax() - 1 && a.yMin() < b.yMax() - 1 && b.yMin() < a.yMax() - 1;
          EXPECT_FALSE(overlap) << buttons[i].first << " and " << buttons[j].first << " overlap in " << scene << " " << open
                                << " at " << w << "x" << h;
        }
      }
    }
  }
}

TEST_F(SceneChainTest, AnUprightPhoneIsAskedToTurn) {
  Load(Constants::MainMenuScene);
  EXPECT_FALSE(Active("Main Menu/Orientation/TurnPhone"));
  // Taller than wide. The card has to follow a change of size in the running scene, within one
  // frame and without a reload.
  Screen::SetSize(1080, 2400);
  Step(1.f / 60.f);
  EXPECT_TRUE(Active("Main Menu/Orientation/TurnPhone"));
  EXPECT_EQ(ReachableButtons().size(), 0u) << "the card covers the menu";
  Screen::SetSize(2400, 1080);
  Step(1.f / 60.f);
  EXPECT_FALSE(Active("Main Menu/Orientation/TurnPhone"));
}

}  // namespace

namespace {

TEST_F(SceneChainTest, TheLevelsPanelsAndTheAdsTakeKeysButDrivingKeepsTheArrows) {
  Constants::CurrentMode = 1;
  // Level 0 is the first one, and SetUp leaves CurrentLevel at 1, so it is set before the scene
  // starts.
  Constants::CurrentLevel = 0;
  Load("LevelsFixture");
  auto& nav = ui::UISystem::Get()->navigator();
  ASSERT_NE(nav.focused(), nullptr);
  EXPECT_EQ(nav.focused()->objectName(), "StartButton") << "Enter starts the level";
  EXPECT_TRUE(nav.Submit());
  Step(1.f / 60.f);
  EXPECT_FALSE(Active("Gameplay/LevelUI/InstructionsPanel"));
  EXPECT_EQ(nav.focused(), nullptr) << "while driving the arrows are the car's";
  // Nothing has the focus at this point, so Cancel must be handled even without a focused control.
  EXPECT_TRUE(nav.Cancel()) << "Escape pauses";
  Step(1.f / 60.f);
  EXPECT_TRUE(Active("Gameplay/LevelUI/PausePanel"));
  EXPECT_EQ(nav.focused()->objectName(), "ResumeButton");
  EXPECT_TRUE(nav.Cancel()) << "and resumes";
  Step(1.f / 60.f);
  EXPECT_FALSE(Active("Gameplay/LevelUI/PausePanel"));

  // An interstitial over the screen takes the focus and Cancel closes it.
  game::AdService::Get().SetOutcome(game::AdOutcome::Player);
  game::AdService::Get().ShowInterstitial();
  // Player has replaced the fixture's Skip, so the ad stays up. It can be closed only after its
  // countdown, hence the wait for the configured time plus half a second.
  Seconds(game::AdService::Get().settings().InterstitialSeconds + 0.5f);
  ASSERT_NE(nav.focused(), nullptr);
  EXPECT_EQ(nav.focused()->objectName(), "Close");
  EXPECT_TRUE(nav.Cancel());
  Step(1.f / 60.f);
  EXPECT_EQ(game::AdService::Get().showing(), game::AdService::Showing::Nothing);
}

}  // namespace
