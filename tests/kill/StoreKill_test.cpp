// The saved game survives a hard kill: the game runs the garage headless and buys and selects cars by
// script, and is killed with SIGKILL right after its n-th logged change (n = 1..8, one run each, so
// the kills land inside and between purchases). Every change the game logged had been written, so
// afterwards the store must hold every logged ownership and an owned car as the selection, must never
// show more coins than
// the last logged balance (no coins are created), and must never have taken coins for a car it does
// not own (no purchase is lost). The store opens cleanly after every kill.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/platform/PlayerPrefs.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const int kSeed = 10000;
const std::map<int, int> kPrices = {{1, 1200}, {2, 2500}, {3, 5000}};  // as the garage scene authors them

struct Logged {
  std::vector<int> owned, selected;
  int lastCoins = kSeed;
  int changes = 0;
};

/// Runs the game until its n-th "progress:" line, then kills it. Returns what it logged by then.
Logged RunAndKill(const fs::path& dir, int killAfter) {
  std::string drive = (dir / "buy.json").string();
  std::ofstream(drive) << R"({ "events": [
    { "time": 0.1, "click": "Next", "wait": 2 },  { "time": 0.2, "click": "Buy", "wait": 2 },
    { "time": 0.3, "click": "Next", "wait": 2 },  { "time": 0.4, "click": "Buy", "wait": 2 },
    { "time": 0.5, "click": "Next", "wait": 2 },  { "time": 0.6, "click": "Buy", "wait": 2 },
    { "time": 0.7, "click": "Previous", "wait": 2 }, { "time": 0.8, "click": "Select", "wait": 2 },
    { "time": 0.9, "click": "Previous", "wait": 2 }, { "time": 1.0, "click": "Select", "wait": 2 },
    { "time": 3.0, "end": true } ] })";
  int out[2];
  EXPECT_EQ(pipe(out), 0);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_adddup2(&fa, out[1], 2);
  posix_spawn_file_actions_addclose(&fa, out[0]);
  std::vector<std::string> args = {CRUMPLE_EXE, "--headless", "--scene", "Character Selection", "--ads", "skip",
                                   "--drive", drive, "--data-dir", (dir / "data").string()};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  EXPECT_EQ(posix_spawn(&pid, CRUMPLE_EXE, &fa, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&fa);
  close(out[1]);

  Logged log;
  std::string line;
  char c;
  bool killed = false;
  while (read(out[0], &c, 1) == 1) {
    if (c != '\n') {
      line += c;
      continue;
    }
    bool change = true;
    int car = 0, from = 0, to = 0;
    size_t at = line.find("progress: ");
    const char* p = at == std::string::npos ? "" : line.c_str() + at;
    if (std::sscanf(p, "progress: car %d owned", &car) == 1 && line.find(" owned") != std::string::npos) log.owned.push_back(car);
    else if (std::sscanf(p, "progress: car %d selected", &car) == 1 && line.find(" selected") != std::string::npos) log.selected.push_back(car);
    else if (std::sscanf(p, "progress: coins %d -> %d", &from, &to) == 2) log.lastCoins = to;
    else change = false;
    line.clear();
    if (change && ++log.changes == killAfter) {
      kill(pid, SIGKILL);  // at once: the game is inside its next change or between two
      killed = true;
      break;
    }
  }
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(killed) << "the run logged only " << log.changes << " changes";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  return log;
}

TEST(StoreKill, AKilledGameKeepsEveryLoggedPurchaseAndCreatesNoCoins) {
  fs::path root = fs::temp_directory_path() / ("crumple-kill-" + std::to_string(getpid()));
  for (int n = 1; n <= 8; ++n) {
    SCOPED_TRACE("killed after change " + std::to_string(n));
    fs::path dir = root / std::to_string(n);
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    {
      auto store = engine::PrefsStore::Open((dir / "data").string());
      ASSERT_TRUE(store);
      store->SetInt("Coins", kSeed);
      store->SetInt("Purchased Character0", 1);
      store->SetInt("First Time", 1);
    }
    Logged log = RunAndKill(dir, n);

    std::string movedAside;
    auto store = engine::PrefsStore::Open((dir / "data").string(), &movedAside);
    ASSERT_TRUE(store);
    EXPECT_TRUE(movedAside.empty()) << "the store was damaged: " << movedAside;
    int coins = store->GetInt("Coins", -1);
    int paidFor = 0;
    for (auto [car, price] : kPrices)
      if (store->GetInt("Purchased Character" + std::to_string(car), 0) == 1) paidFor += price;
    for (int car : log.owned) {
      EXPECT_EQ(store->GetInt("Purchased Character" + std::to_string(car), 0), 1) << "car " << car;
    }
    EXPECT_LE(coins, log.lastCoins) << "coins created";
    EXPECT_GE(coins, kSeed - paidFor) << "coins taken for a car that is not owned";
    int selected = store->GetInt("Selected Character", 0);
    EXPECT_EQ(store->GetInt("Purchased Character" + std::to_string(selected), 0), 1) << "the selected car is owned";
  }
  fs::remove_all(root);
}

}  // namespace
