#pragma once
// Routines: C++20 coroutines started on a behaviour. A routine runs synchronously up to its first
// co_await, then resumes on the main thread when its wait is over:
//
//   engine::Routine Blink() {
//     for (;;) { Toggle(); co_await engine::WaitForSeconds(0.5f); }
//   }
//   handle_ = StartRoutine(Blink());
//
// Waits: NextFrame (after the next Update), WaitForEndOfFrame (after rendering), WaitForFixedUpdate
// (after the next physics step), WaitForSeconds (game time, scaled), WaitForSecondsRealtime,
// WaitUntil / WaitWhile (tested every frame after Update) and another routine's handle (until it ends).
// A routine is suspended while its object is inactive (timed waits freeze) and ends with its behaviour.
// Write routines as member functions or free functions: a lambda's captures do not live in the frame.

#include <coroutine>
#include <cstdint>
#include <functional>

namespace engine {

class Component;
struct RoutineRecord;

class Routine {
 public:
  struct promise_type {
    RoutineRecord* record = nullptr;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  /// Hands the coroutine over (the scheduler owns it from then on).
  Handle Release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }

 private:
  Handle handle_{};
};

/// Names a started routine; empty when the start was refused. Stays valid (but not running) after the
/// routine ends.
struct RoutineHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool running() const;
  friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

enum class WaitKind { None, NextFrame, EndOfFrame, FixedUpdate, Seconds, SecondsRealtime, Until, Routine };

struct RoutineRecord {
  uint64_t id = 0;
  Routine::Handle handle{};
  uint32_t ownerIndex = 0, ownerGeneration = 0;
  Component* owner = nullptr;
  WaitKind wait = WaitKind::None;
  double remaining = 0.0;
  std::function<bool()> until;  // resume when it returns true
  uint64_t waitFor = 0;         // routine id waited for
  uint64_t waitFrame = 0;       // frame in which the wait began
  bool running = false;         // inside resume()
  bool stopped = false;
  bool done = false;
};

namespace detail {
void SetWait(Routine::Handle h, WaitKind kind, double seconds = 0.0, std::function<bool()> until = {},
             uint64_t waitFor = 0);
}

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::SetWait(h, WaitKind::NextFrame); }
  void await_resume() const noexcept {}
};

struct WaitForEndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::SetWait(h, WaitKind::EndOfFrame); }
  void await_resume() const noexcept {}
};

struct WaitForFixedUpdate {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::SetWait(h, WaitKind::FixedUpdate); }
  void await_resume() const noexcept {}
};

struct WaitForSeconds {
  explicit WaitForSeconds(float s) : seconds(s) {}
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::SetWait(h, WaitKind::Seconds, seconds); }
  void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
  explicit WaitForSecondsRealtime(float s) : seconds(s) {}
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { detail::SetWait(h, WaitKind::SecondsRealtime, seconds); }
  void await_resume() const noexcept {}
};

struct WaitUntil {
  explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
  std::function<bool()> predicate;
  bool await_ready() const { return predicate(); }
  void await_suspend(Routine::Handle h) { detail::SetWait(h, WaitKind::Until, 0.0, std::move(predicate)); }
  void await_resume() const noexcept {}
};

struct WaitWhile {
  explicit WaitWhile(std::function<bool()> p) : predicate(std::move(p)) {}
  std::function<bool()> predicate;
  bool await_ready() const { return !predicate(); }
  void await_suspend(Routine::Handle h) {
    auto p = std::move(predicate);
    detail::SetWait(h, WaitKind::Until, 0.0, [p] { return !p(); });
  }
  void await_resume() const noexcept {}
};

/// co_await handle: resumes once that routine has ended (at once if it already has).
inline auto operator co_await(RoutineHandle other) {
  struct Awaiter {
    RoutineHandle other;
    bool await_ready() const { return !other.running(); }
    void await_suspend(Routine::Handle h) const { detail::SetWait(h, WaitKind::Routine, 0.0, {}, other.id); }
    void await_resume() const noexcept {}
  };
  return Awaiter{other};
}

}  // namespace engine
