#pragma once
// Logging through spdlog. Gameplay code logs through these helpers; tests read what was logged with
// LogCapture. Nothing here throws: a bad format string is logged as such.

#include <fmt/format.h>

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace spdlog {
class logger;
}

namespace engine {

enum class LogLevel { Debug, Info, Warning, Error };

namespace Log {
void Write(LogLevel level, std::string_view message);

template <class... Args>
void Debug(fmt::format_string<Args...> f, Args&&... args) {
  Write(LogLevel::Debug, fmt::format(f, std::forward<Args>(args)...));
}
template <class... Args>
void Info(fmt::format_string<Args...> f, Args&&... args) {
  Write(LogLevel::Info, fmt::format(f, std::forward<Args>(args)...));
}
template <class... Args>
void Warning(fmt::format_string<Args...> f, Args&&... args) {
  Write(LogLevel::Warning, fmt::format(f, std::forward<Args>(args)...));
}
template <class... Args>
void Error(fmt::format_string<Args...> f, Args&&... args) {
  Write(LogLevel::Error, fmt::format(f, std::forward<Args>(args)...));
}

/// `text` with control characters written as \xNN, so that outside text (a URL from a download) can
/// neither break a log line nor forge one.
std::string Printable(std::string_view text);

/// The shared logger (created on first use, writes to stderr).
spdlog::logger& Logger();
/// Lowest level written to stderr (captures always see everything).
void SetConsoleLevel(LogLevel level);
/// Also write everything to this file (empty path: stop).
void SetFile(const std::string& path);
}  // namespace Log

struct LogRecord {
  LogLevel level;
  std::string message;
};

/// Collects every log line written while it lives. Captures nest; each sees all lines.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogRecord> records() const;
  /// True when some line contains `text` (at `level` or any level when omitted).
  bool Contains(std::string_view text) const;
  bool Contains(LogLevel level, std::string_view text) const;
  size_t Count(LogLevel level) const;
  void Clear();

  void Append(LogLevel level, std::string_view message);

 private:
  mutable std::mutex mutex_;
  std::vector<LogRecord> records_;
};

}  // namespace engine
