#pragma once
// Private: which physics objects touch and which colliders overlap triggers, kept from step to step in
// tables (as Box2D keeps its contacts): each pair has a record with a touching flag and the step it was
// last seen in. After a step the manifolds mark what touches (Enter for a new record, Stay for one that
// was touching); records not seen turn into Exit and leave the table. The collision records handed to
// scripts are pooled and their contact lists keep their capacity, so a step of a steady scene allocates
// nothing. Delivery order: collisions and triggers in the order their pairs first appear among the
// manifolds, exits after them by pair key.

#include <cstdint>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/physics/Collision.h"
#include "engine/physics/detail/BulletTypes.h"
#include "engine/scene/GameObject.h"

namespace engine::detail {

/// An open-addressing table from pair keys to record slots (linear probing, deletion by backward
/// shift, so no tombstones): lookups and inserts allocate nothing until the table grows.
class PairIndex {
 public:
  static constexpr uint32_t kNone = 0xFFFFFFFFu;
  uint32_t Find(uint64_t key) const;
  void Insert(uint64_t key, uint32_t slot);  ///< key must be absent
  void Erase(uint64_t key);
  void Update(uint64_t key, uint32_t slot);  ///< key must be present
  size_t size() const { return count_; }

 private:
  struct Entry {
    uint64_t key = 0;
    uint32_t slot = kNone;  // kNone: empty
  };
  size_t Home(uint64_t key) const;
  void Grow();
  std::vector<Entry> entries_;  // size a power of two, at most half full
  size_t count_ = 0;
};

/// Calls `fn(component)` on each component of a live object, skipping those destroyed or moved by an
/// earlier call and stopping when the object stops being live; `scratch` holds the list during the
/// calls (its capacity is reused; the calls must not come back here with the same scratch).
template <class Fn>
void ForEachLiveComponent(GameObject* g, std::vector<Ref<Component>>& scratch, Fn&& fn) {
  if (!g || !g->isLive()) return;
  scratch.clear();
  for (const auto& c : g->components()) scratch.emplace_back(c.get());
  for (size_t i = 0; i < scratch.size(); ++i) {
    Component* c = scratch[i].get();
    if (!c || &c->gameObject() != g || !g->isLive()) continue;
    fn(*c);
  }
}

class ContactTracker {
 public:
  /// Reads the manifolds after a step and queues the collision and trigger calls.
  void Collect(btCollisionDispatcher& dispatcher);
  /// Delivers what Collect queued: collisions, then triggers.
  void Deliver();

  size_t touchingPairs() const { return pairs_.size(); }

 private:
  struct SideInfo {
    Ref<GameObject> receiver;   ///< gets the callbacks
    Ref<Rigidbody> rigidbody;
    Ref<Collider> collider;     ///< first collider of this side touched
    Ref<GameObject> gameObject; ///< what the other side sees as collision.gameObject
  };
  /// A pair of physics objects that touch (a has the lower id).
  struct Pair {
    uint64_t key = 0;
    PhysObject* a = nullptr;
    PhysObject* b = nullptr;
    SideInfo sideA, sideB;       ///< as last seen (what an Exit reports)
    bool touching = false;       ///< touched in the last step it was seen
    uint64_t seen = 0;           ///< step it was last seen in
    // This step's accumulation.
    bool listensA = false, listensB = false;  ///< the receiving objects have a script to call at all
    bool awake = false;
    Collider* firstA = nullptr;
    Collider* firstB = nullptr;
    Vector3 impulseA{0.f};
    std::vector<ContactPoint> ca, cb;
  };
  struct Trigger {
    uint64_t key = 0;
    Ref<Collider> a, b;
    Ref<GameObject> aObject, aBody, bObject, bBody;
    uint64_t seen = 0;         ///< step it was last seen in
    bool overlapping = false;  ///< overlapped in the last step it was seen
  };
  enum class Phase : uint8_t { Enter, Stay, Exit };
  struct PendingCollision {
    Ref<GameObject> receiver;
    Phase phase = Phase::Enter;
    Collision collision;
  };
  struct PendingTrigger {
    Ref<GameObject> receiver;
    Phase phase = Phase::Enter;
    Ref<Collider> other;
  };

  void CollectTrigger(const btPersistentManifold& m, PhysObject* p0, PhysObject* p1);
  void CollectContact(const btPersistentManifold& m, PhysObject* p0, PhysObject* p1);
  void QueueCollisions();
  void QueueTriggers();
  /// The next pooled record (its contact list emptied, capacity kept).
  PendingCollision& NextCollision(const Ref<GameObject>& receiver, Phase phase);
  void PushTrigger(const Trigger& t, Phase phase);

  uint64_t step_ = 0;
  std::vector<Pair> pairs_;
  PairIndex pairIndex_;
  std::vector<uint32_t> seenOrder_;   ///< this step's pairs, in the order they first appeared
  std::vector<Trigger> triggers_;
  PairIndex triggerIndex_;
  std::vector<uint32_t> triggerOrder_;
  std::vector<uint64_t> exits_;       ///< keys of pairs that stopped touching, sorted for delivery
  std::vector<PendingCollision> collisions_, deliveringCollisions_;
  size_t collisionCount_ = 0, deliveringCount_ = 0;
  std::vector<PendingTrigger> pendingTriggers_, deliveringTriggers_;
  std::vector<Ref<Component>> scratch_;
};

}  // namespace engine::detail
