// The showroom: buying with and without enough coins, videos that unlock a car, the caption of the
// selected car, paging round both ends, the coin flight, the stats worked out from a car's tuning, and
// the rider who gets into the shown car.
#include <gmock/gmock.h>

#include <cstdio>
#include <set>

#include "engine/animation/Animation.h"
#include "engine/assets/Assets.h"
#include "engine/scene/Transform.h"
#include "game/levels/Rider.h"
#include "game/menus/CarStats.h"
#include "game/menus/CharacterSelection.h"
#include "game/menus/CoinsEffect.h"
#include "game/menus/GetInSequence.h"
#include "game/menus/LevelCatalog.h"
#include "game/menus/Progress.h"
#include "game/menus/RewardCharacters.h"
#include "game/menus/ShowroomCar.h"
#include "game/menus/MenuFixture.h"

using namespace engine;
using game::Constants;

namespace {

// Operates the showroom by button presses and direct calls and checks stored coins, owned cars,
// captions and the shown model. The screen keeps the car on show apart from the stored selection:
// paging changes the first, while buying or selecting writes the second. Videos and coin flights
// finish over several frames, so those tests step time before reading the balance. Driving off
// hands over to the loading scene through Constants, and a final test reads the level catalogue on
// a runtime of its own.
const std::string kRoot = "Character Selection";

// Each test starts in the loaded showroom with car 0 owned and no coins, since the main menu and
// its first-run grant are not run here.
class ShowroomTest : public crumple_test::MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    // Written before the scene loads, so that the showroom already finds car 0 owned when it
    // starts.
    SetPref(Constants::PurchasedKey(0), 1);
    Load(kRoot);
  }
  // Looked up afresh at each call, and the lookup throws if the showroom is no longer loaded, so
  // it must not be used after a move to another scene.
  game::CharacterSelection& screen() { return Get<game::CharacterSelection>(kRoot); }
  std::string Caption() { return TextOf(kRoot + "/Card/Actions/Select/Caption"); }
};

TEST_F(ShowroomTest, BuyingNeedsTheCoinsAndThenOwnsAndSelectsTheCar) {
  // The price is changed before paging to car 1, so that the card drawn for that car already shows
  // 600.
  screen().CharacterCoinsPrice[1] = 600;
  SetPref(Constants::CoinsKey, 500);
  Press(kRoot + "/Arrows/Next");
  ASSERT_EQ(screen().CharacterIndex, 1);
  EXPECT_TRUE(Active(kRoot + "/Card/Lock")) << "a locked car shows its lock";
  EXPECT_EQ(TextOf(kRoot + "/Card/Lock/Price"), "600");
  EXPECT_TRUE(Active(kRoot + "/Card/Actions/Buy"));
  EXPECT_TRUE(Active(kRoot + "/Card/Actions/Video1")) << "and the video button of car 1 only";
  EXPECT_FALSE(Active(kRoot + "/Card/Actions/Video2"));

  // 500 coins are 100 short: the press opens the coins panel and leaves balance, ownership and
  // selection untouched.
  Press(kRoot + "/Card/Actions/Buy");
  EXPECT_TRUE(Active(kRoot + "/CoinsPanel"));
  EXPECT_EQ(Pref(Constants::CoinsKey), 500);
  EXPECT_EQ(Pref(Constants::PurchasedKey(1)), 0);
  EXPECT_EQ(Pref(Constants::SelectedCharacterKey), 0);

  Press(kRoot + "/CoinsPanel/Card/Close");
  // Exactly the price, so the check has to accept equality; 600 - 600 leaves 0.
  SetPref(Constants::CoinsKey, 600);
  Press(kRoot + "/Card/Actions/Buy");
  EXPECT_EQ(Pref(Constants::PurchasedKey(1)), 1);
  EXPECT_EQ(Pref(Constants::CoinsKey), 0);
  EXPECT_EQ(Pref(Constants::SelectedCharacterKey), 1);
  EXPECT_EQ(Caption(), "Selected");
  EXPECT_FALSE(Active(kRoot + "/Card/Lock"));
  EXPECT_FALSE(Active(kRoot + "/Card/Actions/Buy"));
  EXPECT_FALSE(Active(kRoot + "/Card/Actions/Video1"));
  // A second purchase of an owned car (a script, a stale button) never pays again.
  screen().btnPurchaseCharacter();
  EXPECT_EQ(Pref(Constants::CoinsKey), 0);
}

TEST_F(ShowroomTest, SelectingALockedCarShowsThePopUpAndTheCaptionFollowsTheStoredCar) {
  EXPECT_EQ(Caption(), "Selected") << "car 0 is the stored one";
  // Paging alone leaves the stored selection at 0; the caption compares the car on show with it
  // and so changes to "Select".
  Press(kRoot + "/Arrows/Next");
  EXPECT_EQ(Caption(), "Select");
  Press(kRoot + "/Card/Actions/Select");
  EXPECT_TRUE(Active(kRoot + "/LockedPanel"));
  EXPECT_EQ(Pref(Constants::SelectedCharacterKey), 0);
  Press(kRoot + "/LockedPanel/Card/Ok");
  Press(kRoot + "/Arrows/Previous");
  EXPECT_EQ(Caption(), "Selected");
}

TEST_F(ShowroomTest, PagingWrapsRoundBothEnds) {
  const int last = screen().carCount() - 1;
  ASSERT_EQ(last, 3);
  std::vector<int> seen;
  for (int i = 0; i < 5; ++i) {
    Press(kRoot + "/Arrows/Previous");
    seen.push_back(screen().CharacterIndex);
  }
  // There are four cars. Going back from 0 wraps to 3, the fifth press arrives at 3 again, and
  // Next from there wraps to 0.
  EXPECT_EQ(seen, (std::vector<int>{3, 2, 1, 0, 3}));
  Press(kRoot + "/Arrows/Next");
  EXPECT_EQ(screen().CharacterIndex, 0);
  // Exactly the shown model is active.
  for (int i = 0; i <= last; ++i) EXPECT_EQ(screen().CharacterModels[static_cast<size_t>(i)]->activeSelf(), i == 0) << i;
}

TEST_F(ShowroomTest, VideosUnlockOnTheLastCompletedOneAndIncompleteOnesCountNothing) {
  Press(kRoot + "/Arrows/Next");
  Press(kRoot + "/Arrows/Next");  // car 2
  // Video2 is hidden while car 1 is on show, so car 2 has to be reached before its button is used.
  auto& video = Get<game::RewardCharacters>(kRoot + "/Card/Actions/Video2");
  video.VideoCount = 3;
  const std::string count = kRoot + "/Card/Actions/Video2/Count";
  // Calls the closing callback directly, so that counting is tested without an ad or its
  // countdown.
  video.OnVideoClosed(false, "House");
  Step();
  EXPECT_EQ(TextOf(count), "0/3") << "an incomplete video counts nothing";
  std::vector<std::string> texts;
  for (int i = 0; i < 3; ++i) {
    // Read before each completed video, hence 0/3, 1/3 and 2/3. The third one unlocks the car and
    // hides the button, so 3/3 never gets into the list.
    texts.push_back(TextOf(count));
    video.OnVideoClosed(true, "House");
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"0/3", "1/3", "2/3"}));
  EXPECT_EQ(Pref(Constants::PurchasedKey(2)), 1);
  EXPECT_FALSE(Active(kRoot + "/Card/Actions/Video2"));
  EXPECT_FALSE(Active(kRoot + "/Card/Lock"));
  EXPECT_EQ(Pref(Constants::CoinsKey), 0) << "no coins change hands";

  // Through the ad service: a skipped video grants nothing, a watched one counts.
  Press(kRoot + "/Arrows/Next");  // car 3, five videos
  auto& video3 = Get<game::RewardCharacters>(kRoot + "/Card/Actions/Video3");
  // The fixture's Skip outcome still holds, so this request and the free-coins one both come back
  // as not completed.
  Press(kRoot + "/Card/Actions/Video3");
  Press(kRoot + "/Top/FreeCoins");
  Seconds(2.f);
  EXPECT_EQ(video3.Counter, 0);
  EXPECT_EQ(Pref(Constants::CoinsKey), 0) << "a skipped free-coins video pays nothing";
  game::AdService::Get().SetOutcome(game::AdOutcome::Complete);
  Press(kRoot + "/Card/Actions/Video3");
  // The countdown plus a second lets the ad close itself and deliver its callback; the counter
  // moves only then.
  Seconds(game::AdService::Get().settings().RewardedSeconds + 1.f);
  EXPECT_EQ(video3.Counter, 1);
  EXPECT_EQ(TextOf(kRoot + "/Card/Actions/Video3/Count"), "1/5");
  Press(kRoot + "/Top/FreeCoins");
  // The flight begins after the video has closed, so two spare seconds are left here instead of
  // one; the coin test below shows a flight over within 1.2 s.
  Seconds(game::AdService::Get().settings().RewardedSeconds + 2.f);
  EXPECT_EQ(Pref(Constants::CoinsKey), 1000) << "a watched one flies its coins in";
}

TEST_F(ShowroomTest, CoinsFlyInAndArePaidAsTheyArrive) {
  // Larger amounts use coins of greater value to limit their number, and the cases sit on both
  // sides of each change: 1000 uses coins of 1 and 1001 coins of 100, 90000 still 100 and 90001
  // coins of 1000, 1000000 still 1000 and 1000001 coins of 100000. The count is a whole division,
  // so 1050 / 100 gives 10. Zero and negative amounts give no coins.
  struct Case {
    int amount, value, count;
  } cases[] = {{0, 0, 0},        {-5, 0, 0},          {1, 1, 1},          {1000, 1, 1000},       {1001, 100, 10},
               {1050, 100, 10},  {90000, 100, 900},   {90001, 1000, 90},  {250000, 1000, 250},   {1000000, 1000, 1000},
               {1000001, 100000, 10}};
  for (const Case& c : cases) {
    auto s = game::CoinsEffect::SplitAmount(c.amount);
    EXPECT_EQ(s.value, c.value) << c.amount;
    EXPECT_EQ(s.count, c.count) << c.amount;
  }
  // Instance is dereferenced unchecked, which relies on the showroom that SetUp has loaded.
  auto& fx = *game::CoinsEffect::Instance;
  // 250000 is split into 250 coins of 1000. Some have landed after 0.6 s and all of them after 1.2
  // s.
  fx.GiveCoins(250000);
  EXPECT_EQ(fx.coinsInFlight(), 250);
  EXPECT_EQ(Pref(Constants::CoinsKey), 0) << "nothing is paid before a coin arrives";
  Seconds(0.6f);
  int midway = Pref(Constants::CoinsKey);
  EXPECT_GT(midway, 0);
  EXPECT_LT(midway, 250000) << "the balance rises coin by coin";
  Seconds(0.6f);
  EXPECT_EQ(fx.coinsInFlight(), 0);
  EXPECT_EQ(Pref(Constants::CoinsKey), 250000);
  EXPECT_EQ(TextOf(kRoot + "/Coins/Value"), "250000");
}

TEST_F(ShowroomTest, StatsComeFromTheCarsTuning) {
  std::string error;
  GameObject* tpl = Assets::Get().Template("test/StatCar", error);
  ASSERT_NE(tpl, nullptr) << error;
  game::CarStats s = game::CarStats::Of(*tpl);
  // 6000 rpm in the top gear (1.0 × 4.0): 1500 wheel rpm on 0.3 m tyres = 47.12 m/s.
  EXPECT_NEAR(s.topSpeedKmh, 169.65f, 0.2f) << "no drag: the top gear's cut-off";
  // First gear (8:1) pulls 5333 N but the two driven tyres hold 0.5 × 1000 kg × 9.81 = 4905 N: 4.758 m/s²
  // (less 1.5 % rolling) to 23.56 m/s in 4.952 s; a 0.3 s shift; second gear pulls 2667 N: 2.519 m/s²
  // for the last 4.22 m/s, 1.675 s. Together 6.93 s.
  EXPECT_NEAR(s.zeroTo100, 6.93f, 0.03f);
  EXPECT_FLOAT_EQ(s.grip, 1.2f);
  EXPECT_FLOAT_EQ(s.massKg, 1000.f);
  EXPECT_EQ(s.name, "Stat Car");
  // The bar is empty at 100 km/h and full at 340: (169.65 - 100) / 240 is about 0.29.
  EXPECT_NEAR(s.topSpeedBar, (169.65f - 100.f) / 240.f, 1e-3f);
  // Two parts weighted 0.7 and 0.3, each at 0.5 for this car, so the bar stands at 0.5.
  EXPECT_NEAR(s.handlingBar, 0.7f * 0.5f + 0.3f * 0.5f, 1e-4f);

  // The showroom's cars: every bar inside 0..1 and the four cars told apart.
  std::set<float> tops;  // and the printout says what the bars show
  for (auto& m : screen().CharacterModels) {
    game::CarStats c = game::CarStats::Of(*m->GetComponent<game::ShowroomCar>()->Car);
    std::printf("%-10s top %5.1f km/h  0-100 %4.1f s  grip %.2f  lock %2.0f  %4.0f kg   bars %.2f %.2f %.2f %.2f\n", c.name.c_str(),
                c.topSpeedKmh, c.zeroTo100, c.grip, c.steerLock, c.massKg, c.topSpeedBar, c.accelerationBar, c.handlingBar, c.massBar);
  }
  for (auto& m : screen().CharacterModels) {
    game::CarStats c = game::CarStats::Of(*m->GetComponent<game::ShowroomCar>()->Car);
    for (float bar : {c.topSpeedBar, c.accelerationBar, c.handlingBar, c.massBar}) {
      EXPECT_GE(bar, 0.f) << c.name;
      EXPECT_LE(bar, 1.f) << c.name;
    }
    EXPECT_GT(c.zeroTo100, 0.f) << c.name;
    // A set keeps equal values once, so the size of 4 expected below means that no two cars share
    // a top speed.
    tops.insert(c.topSpeedKmh);
  }
  EXPECT_EQ(tops.size(), 4u);
}

TEST_F(ShowroomTest, TheRiderGetsIntoTheShownCarAndTheGameMovesOn) {
  auto& rider = *Get<game::GetInSequence>(kRoot + "/GetIn").TheRider;
  // No car shown: the door operations do nothing.
  for (auto& m : screen().CharacterModels) m->SetActive(false);
  EXPECT_EQ(rider.ActiveDoor(), nullptr);
  // There is no active door at this point, so the call has to cope with a null door and start no
  // animation on any car.
  rider.OpenDoor();
  for (auto& d : rider.Door) EXPECT_FALSE(d->isPlaying());
  screen().DisplayCharacters(0);
  // The door follows whichever model is active, so Door has to keep the same order as the
  // showroom's models.
  ASSERT_EQ(rider.ActiveDoor(), rider.Door[0].get()) << "the shown car's door";

  Press(kRoot + "/Drive");
  auto& seq = Get<game::GetInSequence>(kRoot + "/GetIn");
  EXPECT_TRUE(seq.playing());
  EXPECT_FALSE(Active(kRoot + "/Card")) << "the showroom's buttons go away";
  EXPECT_TRUE(Active(kRoot + "/Skip"));
  bool opened = false, seated = false;
  // The scene is checked before each pass, because the rider belongs to the showroom and must not
  // be read once the game has moved on. The cap is 900 frames, or 15 s.
  for (int i = 0; i < 60 * 15 && ActiveScene() == kRoot; ++i) {
    // The open-door animation and the seated pose may last only some frames, so both flags stay
    // true once set.
    opened = opened || rider.Door[0]->IsPlaying(Constants::OpenDoorAnimation);
    // A scale of exactly 0.8 is taken as seated, so the sequence has to assign that very value and
    // not merely come close to it.
    seated = seated || rider.transform().localScale().x == 0.8f;
    Step(1.f / 60.f);
  }
  EXPECT_TRUE(opened);
  EXPECT_TRUE(seated);
  EXPECT_EQ(ActiveScene(), Constants::LoadingScene);
  EXPECT_EQ(Constants::SceneToLoad, Constants::LevelSelectionScene);
}

TEST_F(ShowroomTest, TheGetInCanBeSkipped) {
  Press(kRoot + "/Drive");
  Seconds(0.5f);
  // Half a second in, the press and its one frame lead to the same place as the full sequence: the
  // loading scene, bound for level selection.
  Press(kRoot + "/Skip");
  EXPECT_EQ(ActiveScene(), Constants::LoadingScene);
  EXPECT_EQ(Constants::SceneToLoad, Constants::LevelSelectionScene);
}

// Uses no fixture: it installs just the menu test data on its own runtime and clears the static
// catalogue at both ends, so counts from one set of assets are not carried into another test.
TEST(LevelCatalog, CountsTheLevelRootsUnderTheLevelManager) {
  engine::Runtime rt;
  engine::Assets::Install(rt, crumple_test::TestData("menus"));
  game::LevelCatalog::Clear();
  EXPECT_EQ(game::LevelCatalog::Get("Gameplay1").count(), 12);
  const auto& two = game::LevelCatalog::Get("Gameplay2");
  EXPECT_EQ(two.count(), 5) << "two in the template, three added by the scene";
  EXPECT_EQ(two.title(0), "Warm-up");
  // Titles count from 0, so title(4) is the fifth level. A level can come back with an empty
  // title, which callers have to expect.
  EXPECT_EQ(two.title(1), "");
  EXPECT_EQ(two.title(2), "Pass every checkpoint\u2026") << "the first words of the instructions";
  EXPECT_EQ(two.title(4), "Finale");
  // A scene without a level manager and one that cannot be found both give a count of 0, with the
  // reason in error(), instead of throwing.
  EXPECT_EQ(game::LevelCatalog::Get("NoLevels").count(), 0);
  EXPECT_THAT(game::LevelCatalog::Get("NoLevels").error(), ::testing::HasSubstr("no object carries a LevelManager"));
  EXPECT_EQ(game::LevelCatalog::Get("Gameplay7").count(), 0);
  EXPECT_THAT(game::LevelCatalog::Get("Gameplay7").error(), ::testing::HasSubstr("Gameplay7"));
  game::LevelCatalog::Clear();
}

}  // namespace
