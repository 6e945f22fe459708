#pragma once
// The persistent store: 32-bit integers by text key, in an SQLite file in the user's data folder.
// Every write is its own committed transaction (WAL, synchronous=FULL), so a killed process loses at
// most the write under way. A file that cannot be opened or fails its integrity check is reported,
// moved aside (never deleted) and replaced by a fresh store, and the game goes on.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class PrefsStore {
 public:
  /// Opens (or creates) dir/prefs.db. When the file is unusable it is moved aside and a new one made;
  /// `movedAside` then names where the old file went. Null only when no store can be made at all.
  static std::unique_ptr<PrefsStore> Open(const std::string& dir, std::string* movedAside = nullptr,
                                          std::string* error = nullptr);
  /// A store that lives in memory only (used when the data folder cannot be written).
  static std::unique_ptr<PrefsStore> InMemory();
  ~PrefsStore();
  PrefsStore(const PrefsStore&) = delete;
  PrefsStore& operator=(const PrefsStore&) = delete;

  /// The stored value, or `defaultValue` when the key is absent. A stored value that is not a 32-bit
  /// integer is reported (naming the key and the value) and reads as the default.
  int32_t GetInt(std::string_view key, int32_t defaultValue) const;
  /// Writes and commits. False (logged) when the write failed.
  bool SetInt(std::string_view key, int32_t value);
  bool HasKey(std::string_view key) const;
  bool DeleteKey(std::string_view key);
  const std::string& path() const { return path_; }

 private:
  PrefsStore() = default;
  bool Prepare(std::string& error);
  sqlite3* db_ = nullptr;
  sqlite3_stmt* get_ = nullptr;
  sqlite3_stmt* set_ = nullptr;
  sqlite3_stmt* del_ = nullptr;
  std::string path_;
};

/// The process's store (Unity-style static access). Without an opened store an in-memory one is used.
class PlayerPrefs {
 public:
  /// Opens the store in `dir` and makes it current.
  static bool Open(const std::string& dir);
  static void Use(std::unique_ptr<PrefsStore> store);
  static void Close();
  static PrefsStore& store();

  static int32_t GetInt(std::string_view key, int32_t defaultValue = 0) { return store().GetInt(key, defaultValue); }
  static void SetInt(std::string_view key, int32_t value) { store().SetInt(key, value); }
  static bool HasKey(std::string_view key) { return store().HasKey(key); }
  static void DeleteKey(std::string_view key) { store().DeleteKey(key); }
};

/// The user's data folder: --data-dir, else $CRUMPLE_DATA_DIR, else $XDG_DATA_HOME/crumple, else
/// ~/.local/share/crumple. Created when missing.
std::string UserDataDir(const std::string& overrideDir = {});

}  // namespace engine
