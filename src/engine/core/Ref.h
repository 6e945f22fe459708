#pragma once
// Ref<T>: a weak handle to an Object (or to an interface implemented by one). It turns false once the
// object is destroyed; that is the test for a live object. Copying a Ref never extends a lifetime.

#include <cassert>
#include <concepts>
#include <cstddef>
#include <functional>
#include <type_traits>

#include "engine/core/Object.h"

namespace engine {

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}

  /// From a pointer to an object that is (or implements) T.
  template <class U>
    requires std::derived_from<U, Object> && std::convertible_to<U*, T*>
  Ref(U* p) {
    if (p) {
      index_ = p->handleIndex();
      generation_ = p->handleGeneration();
      ptr_ = p;
    }
  }
  template <class U>
    requires std::derived_from<U, Object> && std::convertible_to<U*, T*>
  Ref(U& p) : Ref(&p) {}

  template <class U>
    requires std::convertible_to<U*, T*>
  Ref(const Ref<U>& other) : index_(other.index_), generation_(other.generation_), ptr_(other.ptr_) {}

  /// Builds a Ref from an object and a pointer to the T it implements (used by dynamic lookups).
  static Ref FromParts(const Object* owner, T* ptr) {
    Ref r;
    if (owner && ptr) {
      r.index_ = owner->handleIndex();
      r.generation_ = owner->handleGeneration();
      r.ptr_ = ptr;
    }
    return r;
  }

  /// The object, or nullptr once it has been destroyed.
  T* get() const { return Handles::Resolve(index_, generation_) ? ptr_ : nullptr; }
  explicit operator bool() const { return get() != nullptr; }
  T* operator->() const {
    T* p = get();
    assert(p && "dereferenced a dead or empty Ref");
    return p;
  }
  T& operator*() const { return *operator->(); }

  /// The Object the handle names (whatever T is), or nullptr.
  Object* object() const { return Handles::Resolve(index_, generation_); }
  /// True when the Ref was set to an object (alive or not).
  bool assigned() const { return index_ != 0; }
  void reset() { *this = Ref(); }

  friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

 private:
  template <class U>
  friend class Ref;
  uint32_t index_ = 0;
  uint32_t generation_ = 0;
  T* ptr_ = nullptr;
};

/// Ref<Derived> from Ref<Base> with a checked cast; empty when the object is not a Derived.
template <class To, class From>
Ref<To> RefCast(const Ref<From>& from) {
  From* p = from.get();
  if (!p) return {};
  To* to = dynamic_cast<To*>(p);
  return Ref<To>::FromParts(from.object(), to);
}

}  // namespace engine

template <class T>
struct std::hash<engine::Ref<T>> {
  size_t operator()(const engine::Ref<T>& r) const noexcept { return std::hash<const void*>()(r.get()); }
};
