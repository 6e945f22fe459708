#pragma once
// Base of everything the scene graph and the asset store hand out: game objects, components and
// settings resources. Each object owns a slot in a process-wide handle table; a Ref<T> names the slot
// and its generation, so it turns false the moment the object is gone.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }

  /// Unique for the life of the process (never reused).
  uint64_t instanceId() const { return instanceId_; }

  uint32_t handleIndex() const { return handleIndex_; }
  uint32_t handleGeneration() const { return handleGeneration_; }

  /// Deferred destruction at the end of the frame (objects and components; no effect on assets).
  static void Destroy(Object* object, float delaySeconds = 0.f);
  /// Destroys at once. For tools and tests; never during a physics callback.
  static void DestroyImmediate(Object* object);

 protected:
  std::string name_;

 private:
  uint64_t instanceId_;
  uint32_t handleIndex_;
  uint32_t handleGeneration_;
};

/// The process-wide handle table (Box2D-style ids: index plus generation).
class Handles {
 public:
  static Object* Resolve(uint32_t index, uint32_t generation) {
    auto& s = Slots();
    if (index == 0 || index >= s.size()) return nullptr;
    const Slot& slot = s[index];
    return slot.generation == generation ? slot.object : nullptr;
  }
  static size_t LiveCount();

 private:
  friend class Object;
  struct Slot {
    Object* object = nullptr;
    uint32_t generation = 0;
  };
  static std::vector<Slot>& Slots();
  static std::vector<uint32_t>& FreeList();
};

}  // namespace engine
