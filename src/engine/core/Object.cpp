/*
 * Gives each Object a slot in the shared handle table when it is constructed and puts the slot on
 * the free list when it is destroyed.
 */
#include "engine/core/Object.h"


namespace engine {
namespace {
uint64_t NextInstanceId() {
  static uint64_t next = 1;
  return next++;
}
}  // namespace

std::vector<Handles::Slot>& Handles::Slots() {
  // Slot 0 is the null handle.
  static std::vector<Slot> slots(1);
  return slots;
}

std::vector<uint32_t>& Handles::FreeList() {
  static std::vector<uint32_t> free;
  return free;
}

size_t Handles::LiveCount() {
  return Slots().size() - 1 - FreeList().size();
}

Object::Object() : instanceId_(NextInstanceId()) {
  auto& slots = Handles::Slots();
  auto& free = Handles::FreeList();
  if (!free.empty()) {
    handleIndex_ = free.back();
    free.pop_back();
  } else {
    handleIndex_ = static_cast<uint32_t>(slots.size());
    slots.push_back({});
  }
  // Looked up only after the push_back above, which may move the whole table and leave earlier
  // references dangling.
  auto& slot = slots[handleIndex_];
  slot.object = this;
  handleGeneration_ = slot.generation;
}

Object::~Object() {
  auto& slot = Handles::Slots()[handleIndex_];
  slot.object = nullptr;
  // Refs to the old object hold the earlier generation, so they stay dead after the slot is
  // reused.
  ++slot.generation;
  Handles::FreeList().push_back(handleIndex_);
}

}  // namespace engine
