/*
 * Hands out listener ids from 1, since 0 means none.
 */
#include "engine/core/Event.h"

namespace engine::detail {
uint64_t NextListenerId() {
  static uint64_t next = 1;
  return next++;
}
}  // namespace engine::detail
