/*
 * Sends messages through one shared spdlog logger and copies each to every live LogCapture. The
 * formatting helpers in Log end in Write, which logs the line and then walks the list of captures.
 * A capture joins that list when constructed and leaves it when destroyed, both under the list's
 * mutex. Its records have a mutex of their own, so they can be read while other threads log.
 */
#include "engine/core/Log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>

namespace engine {
namespace {

// Built on first use, like the list and logger below, so that logging also works while other
// statics are being initialized.
std::mutex& CaptureMutex() {
  static std::mutex m;
  return m;
}
std::vector<LogCapture*>& Captures() {
  static std::vector<LogCapture*> c;
  return c;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return spdlog::level::debug;
    case LogLevel::Info: return spdlog::level::info;
    case LogLevel::Warning: return spdlog::level::warn;
    case LogLevel::Error: return spdlog::level::err;
  }
  // Reached only by a value outside the enum.
  return spdlog::level::info;
}

std::shared_ptr<spdlog::logger> MakeLogger() {
  auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
  auto logger = std::make_shared<spdlog::logger>("crumple", sink);
  logger->set_pattern("[%l] %v");
  // The logger lets Debug through while the console sink starts at Info, so a file added later can
  // get lines the console hides.
  logger->set_level(spdlog::level::debug);
  sink->set_level(spdlog::level::info);
  return logger;
}

std::shared_ptr<spdlog::logger>& SharedLogger() {
  static std::shared_ptr<spdlog::logger> logger = MakeLogger();
  return logger;
}

}  // namespace

namespace Log {
std::string Printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    // As a signed char, bytes from 0x80 up would be negative and pass for control characters.
    // Unsigned, they are copied as they are, so UTF-8 survives, while a newline becomes \x0a.
    auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7f) out += fmt::format("\\x{:02x}", c);
    else out.push_back(ch);
  }
  return out;
}


spdlog::logger& Logger() { return *SharedLogger(); }

void SetConsoleLevel(LogLevel level) {
  auto& sinks = Logger().sinks();
  // The console sink is at the front: MakeLogger puts it there and SetFile removes only those
  // behind it.
  if (!sinks.empty()) sinks.front()->set_level(ToSpd(level));
}

void SetFile(const std::string& path) {
  // Drops the previous file first, so at most one is written at a time.
  auto& sinks = Logger().sinks();
  while (sinks.size() > 1) sinks.pop_back();
  if (path.empty()) return;
  try {
    // `true` empties an existing file.
    auto file = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, true);
    file->set_pattern("[%H:%M:%S.%e] [%l] %v");
    sinks.push_back(file);
  } catch (const spdlog::spdlog_ex& e) {
    // Only the console sink is left at this point, so the failure shows there and logging goes on
    // without a file.
    Logger().error("cannot write the log file {}: {}", path, e.what());
  }
}

void Write(LogLevel level, std::string_view message) {
  // The message is passed as an argument, not as the format, so braces in it print literally.
  Logger().log(ToSpd(level), "{}", message);
  // Held through the loop so that no capture can be destroyed while it is appended to. The order
  // is this mutex first, then the capture's own; taking them the other way round could deadlock.
  std::lock_guard lock(CaptureMutex());
  for (LogCapture* c : Captures()) c->Append(level, message);
}

}  // namespace Log

LogCapture::LogCapture() {
  std::lock_guard lock(CaptureMutex());
  Captures().push_back(this);
}

LogCapture::~LogCapture() {
  std::lock_guard lock(CaptureMutex());
  auto& c = Captures();
  c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

void LogCapture::Append(LogLevel level, std::string_view message) {
  std::lock_guard lock(mutex_);
  records_.push_back({level, std::string(message)});
}

std::vector<LogRecord> LogCapture::records() const {
  std::lock_guard lock(mutex_);
  // The copy is made under the lock, so the caller's list does not change as logging continues.
  return records_;
}

// An empty `text` matches any record, so it is false only when nothing was captured.
bool LogCapture::Contains(std::string_view text) const {
  std::lock_guard lock(mutex_);
  return std::any_of(records_.begin(), records_.end(),
                     [&](const LogRecord& r) { return r.message.find(text) != std::string::npos; });
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
  std::lock_guard lock(mutex_);
  return std::any_of(records_.begin(), records_.end(), [&](const LogRecord& r) {
    return r.level == level && r.message.find(text) != std::string::npos;
  });
}

size_t LogCapture::Count(LogLevel level) const {
  std::lock_guard lock(mutex_);
  return static_cast<size_t>(
      std::count_if(records_.begin(), records_.end(), [&](const LogRecord& r) { return r.level == level; }));
}

void LogCapture::Clear() {
  std::lock_guard lock(mutex_);
  records_.clear();
}

}  // namespace engine
