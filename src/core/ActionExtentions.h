#pragma once
// Raising an event that may have no listeners.

#include <utility>

#include "engine/core/Event.h"

namespace kit::ActionExtentions {

template <class... Args, class... Values>
void SafeInvoke(engine::Event<Args...>& callback, Values&&... values) {
  callback.SafeInvoke(std::forward<Values>(values)...);
}

}  // namespace kit::ActionExtentions
