// The persistent store: defaults, durability across a writer killed mid-write, a corrupt file moved
// aside, values out of range.
#include <gtest/gtest.h>

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/Log.h"
#include "engine/platform/PlayerPrefs.h"

namespace {

namespace fs = std::filesystem;

// Exercises the preference store against real files in a temporary directory that belongs to one
// test. The usual pattern is to write through one store, let it go out of scope, and open a second
// on the same directory, so that what is read back has come from disk. Other tests damage the
// file, edit it directly through SQLite, or kill a process that is writing to it. The last test
// covers how the data directory is chosen and needs no fixture.
class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep concurrent runs and neighbouring tests out of each
    // other's files.
    dir = fs::temp_directory_path() / ("crumple-prefs-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears leftovers from an earlier run with the same id. The directory is not created here, so
    // Open has to cope with its absence.
    fs::remove_all(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(PrefsTest, AbsentKeysReadTheirDefaultAndWritesPersist) {
  {
    auto store = engine::PrefsStore::Open(dir.string());
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetInt("Coins", 0), 0);
    EXPECT_EQ(store->GetInt("Sound", 1), 1);
    EXPECT_FALSE(store->HasKey("Coins"));
    EXPECT_TRUE(store->SetInt("Coins", 250));
    EXPECT_TRUE(store->SetInt("Coins", 300));
    // The lowest 32-bit value must survive the round trip unchanged.
    EXPECT_TRUE(store->SetInt("Min", INT32_MIN));
  }
  auto store = engine::PrefsStore::Open(dir.string());
  EXPECT_EQ(store->GetInt("Coins", 0), 300);
  EXPECT_EQ(store->GetInt("Min", 0), INT32_MIN);
  EXPECT_TRUE(store->HasKey("Coins"));
}

TEST_F(PrefsTest, AWriterKilledMidWriteLosesAtMostTheWriteUnderWay) {
  { ASSERT_TRUE(engine::PrefsStore::Open(dir.string())); }
  // The store opened above is already gone, so no open SQLite connection is carried across the
  // fork; parent and child each open their own.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto store = engine::PrefsStore::Open(dir.string());
    // Has no exit: the child leaves this loop only by the signal, and so never runs on into the
    // test framework's code.
    for (int i = 1;; ++i) {
      store->SetInt("Counter", i);
      store->SetInt("Echo", i);  // always written right after Counter
    }
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  kill(child, SIGKILL);
  int status = 0;
  // Waits until the child is really gone before the file is reopened, and reaps it. WIFSIGNALED
  // then confirms that it died from a signal and did not exit early.
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));

  std::string movedAside;
  auto store = engine::PrefsStore::Open(dir.string(), &movedAside);
  ASSERT_TRUE(store);
  EXPECT_TRUE(movedAside.empty()) << "the file survived intact";
  int counter = store->GetInt("Counter", -1);
  int echo = store->GetInt("Echo", -1);
  EXPECT_GT(counter, 0) << "committed writes are there";
  // A kill between the two writes leaves, say, counter 7 and echo 6; a kill after both leaves 7
  // and 7. A wider gap would mean that a committed write was lost.
  EXPECT_TRUE(echo == counter || echo == counter - 1) << "counter " << counter << ", echo " << echo;
}

TEST_F(PrefsTest, ACorruptFileIsMovedAsideAndAFreshStoreStarts) {
  fs::create_directories(dir);
  // The temporary stream closes at the end of this statement, so the text is on disk before Open
  // reads it.
  std::ofstream(dir / "prefs.db") << "this is not a database, but it is somebody's file";
  engine::LogCapture capture;
  std::string movedAside;
  auto store = engine::PrefsStore::Open(dir.string(), &movedAside);
  ASSERT_TRUE(store);
  ASSERT_FALSE(movedAside.empty());
  EXPECT_TRUE(fs::exists(movedAside)) << "never deleted";
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, movedAside));
  EXPECT_EQ(store->GetInt("Coins", 0), 0);
  EXPECT_TRUE(store->SetInt("Coins", 5));
}

TEST_F(PrefsTest, StoredValuesOutsideTheIntegerRangeAreReportedAndReadAsDefault) {
  {
    auto store = engine::PrefsStore::Open(dir.string());
    store->SetInt("Coins", 1);
  }
  // Another program (or an old version) left values we cannot use.
  sqlite3* db = nullptr;
  // Goes around SetInt, whose int argument could hold neither 9999999999 (the limit is 2147483647)
  // nor text.
  ASSERT_EQ(sqlite3_open((dir / "prefs.db").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "UPDATE prefs SET value = 9999999999 WHERE key = 'Coins';"
                             "INSERT INTO prefs VALUES('Sound', 'loud');", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  auto store = engine::PrefsStore::Open(dir.string());
  // Starts after Open, so the messages found below come from the reads.
  engine::LogCapture capture;
  EXPECT_EQ(store->GetInt("Coins", 0), 0);
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "\"Coins\" = 9999999999"));
  EXPECT_EQ(store->GetInt("Sound", 1), 1);
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "\"Sound\" is not a whole number (loud)"));
}

TEST(PrefsDataDir, OverrideThenEnvironment) {
  auto base = fs::temp_directory_path() / ("crumple-dd-" + std::to_string(::getpid()));
  EXPECT_EQ(engine::UserDataDir((base / "a").string()), (base / "a").string());
  setenv("CRUMPLE_DATA_DIR", (base / "b").c_str(), 1);
  EXPECT_EQ(engine::UserDataDir(), (base / "b").string());
  // Removed so that the setting does not leak into later tests of this process.
  unsetenv("CRUMPLE_DATA_DIR");
  // Nothing in the test creates this directory, so UserDataDir must have done it.
  EXPECT_TRUE(fs::is_directory(base / "b"));
  fs::remove_all(base);
}

}  // namespace
