// The names the game's scripts share, and what a fresh install reads.
#include <gtest/gtest.h>

#include "engine/platform/PlayerPrefs.h"
#include "game/menus/Constants.h"

namespace {

using game::Constants;

// Pins the starting mode, level and scene name, the strings built for preference keys, and what an
// empty store reads; the first test reads process-wide values, so it passes only if earlier tests
// put them back.
TEST(ConstantsTest, ProcessValuesStartAtOneOneAndTheMainMenu) {
  EXPECT_EQ(Constants::CurrentMode, 1);
  EXPECT_EQ(Constants::CurrentLevel, 1) << "so a gameplay scene entered before any level button opens the second level";
  EXPECT_EQ(Constants::SceneToLoad, "Main Menu");
}

TEST(ConstantsTest, KeysAndSceneNamesAreSpelledOnce) {
  EXPECT_EQ(Constants::PurchasedKey(0), "Purchased Character0");
  EXPECT_EQ(Constants::PurchasedKey(1), "Purchased Character1");
  EXPECT_EQ(Constants::PurchasedKey(10), "Purchased Character10");
  // "Purchased Character1" is a prefix of the key for 10, so only the full string keeps the two
  // apart.
  EXPECT_NE(Constants::PurchasedKey(1), Constants::PurchasedKey(10));
  EXPECT_EQ(Constants::GameSceneOf(2), "Gameplay2");
}

TEST(ConstantsTest, AFreshInstallReadsZeroCoinsAndTheFirstCar) {
  // A new in-memory store holds no keys, so the reads below return the default passed in.
  engine::PlayerPrefs::Use(engine::PrefsStore::InMemory());
  EXPECT_EQ(engine::PlayerPrefs::GetInt(Constants::CoinsKey, 0), 0);
  EXPECT_EQ(engine::PlayerPrefs::GetInt(Constants::SelectedCharacterKey, 0), 0);
  EXPECT_EQ(engine::PlayerPrefs::GetInt(Constants::Mode1UnlockedLevels, 1), 1);
  engine::PlayerPrefs::Close();
}

}  // namespace
