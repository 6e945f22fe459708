#pragma once
// Event<Args...>: a multicast callback. Listeners are added and removed by handle; raising copies the
// list first, so a listener may add or remove listeners (its own included) while it runs. A listener
// bound to an owner object is skipped and dropped once that owner is destroyed. A listener that throws
// is logged and removed: nothing throws through the raiser.

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Object.h"

namespace engine {

struct ListenerId {
  uint64_t value = 0;
  explicit operator bool() const { return value != 0; }
  friend bool operator==(ListenerId, ListenerId) = default;
};

namespace detail {
uint64_t NextListenerId();
}

template <class... Args>
class Event {
 public:
  using Function = std::function<void(Args...)>;

  Event() = default;
  // Copies start without listeners: a listener belongs to the event it was added to.
  Event(const Event&) {}
  Event& operator=(const Event&) { return *this; }
  Event(Event&&) noexcept = default;
  Event& operator=(Event&&) noexcept = default;

  ListenerId Add(Function fn) {
    ListenerId id{detail::NextListenerId()};
    listeners_.push_back({id, 0, 0, std::move(fn)});
    return id;
  }
  /// A listener that lives only as long as `owner`.
  ListenerId Add(const Object& owner, Function fn) {
    ListenerId id{detail::NextListenerId()};
    listeners_.push_back({id, owner.handleIndex(), owner.handleGeneration() + 1, std::move(fn)});
    return id;
  }
  /// Removes the listener; false when it was not (or no longer) there.
  bool Remove(ListenerId id) {
    for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
      if (it->id == id) {
        listeners_.erase(it);
        return true;
      }
    }
    return false;
  }
  void RemoveAll() { listeners_.clear(); }

  bool HasListeners() const {
    for (const auto& l : listeners_)
      if (l.Alive()) return true;
    return false;
  }
  size_t ListenerCount() const { return listeners_.size(); }

  /// Raises the event when it has listeners; does nothing otherwise.
  void SafeInvoke(Args... args) {
    if (listeners_.empty()) return;
    std::vector<Listener> snapshot = listeners_;
    for (auto& l : snapshot) {
      if (!l.Alive()) {
        Remove(l.id);
        continue;
      }
      if (!StillListed(l.id)) continue;  // removed by an earlier listener of this raise
      try {
        l.fn(args...);
      } catch (const std::exception& e) {
        Log::Error("event listener threw and was removed: {}", e.what());
        Remove(l.id);
      } catch (...) {
        Log::Error("event listener threw and was removed");
        Remove(l.id);
      }
    }
  }
  void operator()(Args... args) { SafeInvoke(std::forward<Args>(args)...); }

 private:
  struct Listener {
    ListenerId id;
    uint32_t ownerIndex;       // 0: not bound to an owner
    uint32_t ownerGeneration;  // generation + 1, so that 0 means "unbound"
    Function fn;
    bool Alive() const {
      return ownerGeneration == 0 || Handles::Resolve(ownerIndex, ownerGeneration - 1) != nullptr;
    }
  };
  bool StillListed(ListenerId id) const {
    for (const auto& l : listeners_)
      if (l.id == id) return true;
    return false;
  }
  std::vector<Listener> listeners_;
};

}  // namespace engine
