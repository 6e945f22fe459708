#pragma once
// FNV-1a over the bit patterns of simulation state: two runs with the same inputs and seed give the same
// hash, and any difference in a position, velocity or flag shows.

#include <cstdint>
#include <cstring>
#include <string_view>

#include "engine/math/Math.h"

namespace engine {

class StateHasher {
 public:
  void AddBytes(const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) {
      hash_ ^= p[i];
      hash_ *= 0x100000001b3ull;
    }
  }
  void Add(float v) {
    if (v == 0.f) v = 0.f;  // +0 and −0 hash alike
    AddBytes(&v, sizeof v);
  }
  void Add(double v) {
    if (v == 0.0) v = 0.0;
    AddBytes(&v, sizeof v);
  }
  void Add(int32_t v) { AddBytes(&v, sizeof v); }
  void Add(uint32_t v) { AddBytes(&v, sizeof v); }
  void Add(int64_t v) { AddBytes(&v, sizeof v); }
  void Add(uint64_t v) { AddBytes(&v, sizeof v); }
  void Add(bool v) { Add(static_cast<uint32_t>(v)); }
  void Add(std::string_view s) {
    AddBytes(s.data(), s.size());
    Add(static_cast<uint64_t>(s.size()));
  }
  void Add(const Vector3& v) {
    Add(v.x);
    Add(v.y);
    Add(v.z);
  }
  void Add(const Quaternion& q) {
    Add(q.x);
    Add(q.y);
    Add(q.z);
    Add(q.w);
  }
  uint64_t value() const { return hash_; }

 private:
  uint64_t hash_ = 0xcbf29ce484222325ull;
};

}  // namespace engine
