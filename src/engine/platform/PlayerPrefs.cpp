/*
 * Stores integers by text key in an SQLite database, on disk or in memory. Opening runs in stages:
 * OpenChecked tests the file and its table, MoveAside renames an unusable one so that a second try
 * starts fresh, and Prepare compiles the three statements that later reads, writes and deletes
 * reuse. PlayerPrefs holds the process's current store and falls back to an in-memory one.
 */
#include "engine/platform/PlayerPrefs.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <limits>

#include "engine/core/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// INTEGER is a column affinity, not a strict type: text that doesn't convert to a number can still
// be stored, which is why GetInt checks the type it reads.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT ROWID";

// On failure the message is copied into error before SQLite's own buffer is freed; error is left
// alone on success.
bool Exec(sqlite3* db, const char* sql, std::string& error) {
  char* msg = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
    error = msg ? msg : sqlite3_errmsg(db);
    sqlite3_free(msg);
    return false;
  }
  return true;
}

/// Opens the file and checks that it is an intact store of ours.
sqlite3* OpenChecked(const std::string& path, std::string& error) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite usually returns a handle even when opening fails. It carries the message and still
    // has to be closed; a null one means it could not be allocated.
    error = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    return nullptr;
  }
  // Waits up to 2000 ms for a lock held by another connection before a statement fails as busy.
  sqlite3_busy_timeout(db, 2000);
  // quick_check reads every page: it catches a file that is not a database and most corruption.
  sqlite3_stmt* st = nullptr;
  // The && order matters: the column is read only once a row is there. An intact database answers
  // with the single row "ok".
  bool ok = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW &&
            std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "ok";
  sqlite3_finalize(st);
  if (!ok) {
    error = std::string("integrity check failed: ") + sqlite3_errmsg(db);
    sqlite3_close(db);
    return nullptr;
  }
  // WAL mode stays with the file, but synchronous belongs to the connection and so is set on each
  // open. These come after the check, so a damaged file isn't changed first.
  if (!Exec(db, "PRAGMA journal_mode=WAL", error) || !Exec(db, "PRAGMA synchronous=FULL", error) ||
      !Exec(db, kSchema, error)) {
    sqlite3_close(db);
    return nullptr;
  }
  // The table must have our two columns (a foreign file with a "prefs" table is not ours).
  st = nullptr;
  // CREATE TABLE IF NOT EXISTS leaves an existing prefs table as it is, so its shape is checked
  // here. table_info gives one row per column with the name at index 1; a third column fails the
  // test even when key and value are both present.
  int columns = 0;
  bool shapeOk = false;
  if (sqlite3_prepare_v2(db, "PRAGMA table_info(prefs)", -1, &st, nullptr) == SQLITE_OK) {
    bool hasKey = false, hasValue = false;
    while (sqlite3_step(st) == SQLITE_ROW) {
      ++columns;
      std::string name = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
      hasKey |= name == "key";
      hasValue |= name == "value";
    }
    shapeOk = hasKey && hasValue && columns == 2;
  }
  sqlite3_finalize(st);
  if (!shapeOk) {
    error = "the prefs table does not have the expected columns";
    sqlite3_close(db);
    return nullptr;
  }
  return db;
}

// Renames the database to a name with a UTC time stamp and returns that name, or an empty string
// when the main file could not be renamed.
std::string MoveAside(const std::string& path) {
  auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&now, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  std::string target = path + ".broken-" + stamp;
  // A second file moved within the same second gets "-1" after the stamp, the next "-2", so an
  // earlier one is not overwritten.
  for (int n = 1; fs::exists(target); ++n) target = path + ".broken-" + stamp + "-" + std::to_string(n);
  std::error_code ec;
  fs::rename(path, target, ec);
  if (ec) return {};
  // The write-ahead log and shared-memory files belong to the old database. They move with it
  // under matching names, so the new prefs.db doesn't start beside a stale log.
  for (const char* suffix : {"-wal", "-shm"}) {
    std::error_code e2;
    if (fs::exists(path + suffix)) fs::rename(path + suffix, target + suffix, e2);
  }
  return target;
}

}  // namespace

std::unique_ptr<PrefsStore> PrefsStore::Open(const std::string& dir, std::string* movedAside, std::string* errorOut) {
  std::error_code ec;
  // An error here is not reported on its own; a missing folder shows up when SQLite fails to open
  // the file.
  fs::create_directories(dir, ec);
  std::string path = (fs::path(dir) / "prefs.db").string();
  std::string error;
  sqlite3* db = OpenChecked(path, error);
  // Moving aside makes sense only if a file exists. When the folder can't be written and there is
  // none, control goes straight to the error below.
  if (!db && fs::exists(path)) {
    std::string aside = MoveAside(path);
    if (aside.empty()) {
      Log::Error("the saved game {} is unusable ({}) and could not be moved aside", path, error);
      if (errorOut) *errorOut = error;
      return nullptr;
    }
    Log::Error("the saved game {} is unusable ({}); it was moved to {} and a new one started", path, error, aside);
    if (movedAside) *movedAside = aside;
    db = OpenChecked(path, error);
  }
  if (!db) {
    Log::Error("the saved game {} cannot be opened: {}", path, error);
    if (errorOut) *errorOut = error;
    return nullptr;
  }
  std::unique_ptr<PrefsStore> store(new PrefsStore());
  // The store owns the connection from here on, so if Prepare fails its destructor closes it.
  store->db_ = db;
  store->path_ = path;
  if (!store->Prepare(error)) {
    Log::Error("the saved game {} cannot be used: {}", path, error);
    if (errorOut) *errorOut = error;
    return nullptr;
  }
  return store;
}

std::unique_ptr<PrefsStore> PrefsStore::InMemory() {
  std::unique_ptr<PrefsStore> store(new PrefsStore());
  std::string error;
  if (sqlite3_open(":memory:", &store->db_) != SQLITE_OK || !Exec(store->db_, kSchema, error) || !store->Prepare(error))
    return nullptr;
  store->path_ = ":memory:";
  return store;
}

bool PrefsStore::Prepare(std::string& error) {
  if (sqlite3_prepare_v2(db_, "SELECT value FROM prefs WHERE key = ?1", -1, &get_, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(db_, "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = ?2",
                         -1, &set_, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(db_, "DELETE FROM prefs WHERE key = ?1", -1, &del_, nullptr) != SQLITE_OK) {
    error = sqlite3_errmsg(db_);
    return false;
  }
  return true;
}

PrefsStore::~PrefsStore() {
  // Statements go before the connection, since sqlite3_close refuses to close while any are
  // unfinalized. Null handles, left by a partly failed Prepare, are harmless to both calls.
  sqlite3_finalize(get_);
  sqlite3_finalize(set_);
  sqlite3_finalize(del_);
  sqlite3_close(db_);
}

int32_t PrefsStore::GetInt(std::string_view key, int32_t defaultValue) const {
  sqlite3_reset(get_);
  // The length is passed explicitly, so the key needs no terminating NUL, and SQLITE_TRANSIENT
  // makes SQLite keep its own copy.
  sqlite3_bind_text(get_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  int32_t result = defaultValue;
  int rc = sqlite3_step(get_);
  if (rc == SQLITE_ROW) {
    if (sqlite3_column_type(get_, 0) != SQLITE_INTEGER) {
      Log::Error("saved value \"{}\" is not a whole number ({}); using {}", key,
                 reinterpret_cast<const char*>(sqlite3_column_text(get_, 0)), defaultValue);
    } else {
      int64_t v = sqlite3_column_int64(get_, 0);
      // Compared in 64 bits before narrowing: a stored 3000000000 exceeds 2147483647, so it is
      // logged and the default returned instead of a wrapped number.
      if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        Log::Error("saved value \"{}\" = {} is outside the 32-bit range; using {}", key, v, defaultValue);
      else result = static_cast<int32_t>(v);
    }
  } else if (rc != SQLITE_DONE) {
    Log::Error("reading saved value \"{}\" failed: {}", key, sqlite3_errmsg(db_));
  }
  // Ends the read. A statement left on its row would keep its read transaction open and hold back
  // WAL checkpoints.
  sqlite3_reset(get_);
  return result;
}

bool PrefsStore::SetInt(std::string_view key, int32_t value) {
  sqlite3_reset(set_);
  sqlite3_bind_text(set_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int64(set_, 2, value);
  int rc = sqlite3_step(set_);
  sqlite3_reset(set_);
  if (rc != SQLITE_DONE) {
    Log::Error("saving \"{}\" = {} failed: {}", key, value, sqlite3_errmsg(db_));
    return false;
  }
  return true;
}

// Shares get_ with GetInt and tests just for a row, so a key whose value GetInt rejects still
// counts as present.
bool PrefsStore::HasKey(std::string_view key) const {
  sqlite3_reset(get_);
  sqlite3_bind_text(get_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  bool has = sqlite3_step(get_) == SQLITE_ROW;
  sqlite3_reset(get_);
  return has;
}

bool PrefsStore::DeleteKey(std::string_view key) {
  sqlite3_reset(del_);
  sqlite3_bind_text(del_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  int rc = sqlite3_step(del_);
  sqlite3_reset(del_);
  // Deleting an absent key also ends in SQLITE_DONE, so true doesn't mean that a row was removed.
  return rc == SQLITE_DONE;
}

// ---- process-wide access ----

namespace {
std::unique_ptr<PrefsStore>& Current() {
  static std::unique_ptr<PrefsStore> store;
  return store;
}
}  // namespace

bool PlayerPrefs::Open(const std::string& dir) {
  auto s = PrefsStore::Open(dir);
  if (!s) {
    Log::Error("progress will not be saved this session");
    // False still leaves a working store: values can be set and read, but they vanish with the
    // process.
    Current() = PrefsStore::InMemory();
    return false;
  }
  Current() = std::move(s);
  return true;
}

void PlayerPrefs::Use(std::unique_ptr<PrefsStore> store) { Current() = std::move(store); }
void PlayerPrefs::Close() { Current().reset(); }

// The reference is good until Open, Use or Close replaces the current store.
PrefsStore& PlayerPrefs::store() {
  auto& s = Current();
  if (!s) s = PrefsStore::InMemory();
  return *s;
}

std::string UserDataDir(const std::string& overrideDir) {
  std::string dir;
  // A variable that is set but empty counts as unset. With XDG_DATA_HOME=/data and nothing ahead
  // of it, the result is /data/crumple; the last resort is relative to the working directory.
  if (!overrideDir.empty()) dir = overrideDir;
  else if (const char* env = std::getenv("CRUMPLE_DATA_DIR"); env && *env) dir = env;
  else if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) dir = (fs::path(xdg) / "crumple").string();
  else if (const char* home = std::getenv("HOME"); home && *home)
    dir = (fs::path(home) / ".local" / "share" / "crumple").string();
  else dir = "crumple-data";
  std::error_code ec;
  fs::create_directories(dir, ec);
  return dir;
}

}  // namespace engine
