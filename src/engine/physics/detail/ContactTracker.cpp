/*
 * Turns the manifolds Bullet holds after a step into Enter, Stay and Exit calls on components.
 * Collect advances a step counter, stamps the record of each touching pair with it and then fills
 * the pending queues; a record whose stamp lags behind the counter has ended. Solid contacts are
 * keyed by the two physics objects, trigger overlaps by the two colliders, and both kinds sit in
 * dense vectors with a hash index from key to slot. Deliver swaps the pending queues out before it
 * calls anything, so it belongs after Collect.
 */
#include "engine/physics/detail/ContactTracker.h"

#include <algorithm>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/detail/WorldImpl.h"

namespace engine::detail {

namespace {

// Manifold points further apart than this do not count as touching (m). Bullet keeps points until
// they separate by its breaking threshold; a resting contact sits slightly below 0.
constexpr float kContactSlop = 0.01f;

// The user pointer comes back as void*, so it has to have been stored as a PhysObject*.
PhysObject* Obj(const btCollisionObject* o) { return o ? static_cast<PhysObject*>(o->getUserPointer()) : nullptr; }

// The smaller id goes into the high half, so (7, 3) and (3, 7) both give 3 << 32 | 7. Sorting keys
// therefore orders pairs by lower id, then by higher id.
uint64_t PairKey(uint32_t a, uint32_t b) {
  if (a > b) std::swap(a, b);
  return (static_cast<uint64_t>(a) << 32) | b;
}

/// Only scripts (components with frame calls) handle physics callbacks; objects without any (props,
/// debris) have their pairs tracked but no records built.
bool Listens(const PhysObject* p) {
  // The kind decides the downcast: Body means a BodyState, while Static and Trigger are both
  // ColliderStates.
  const GameObject& g = p->kind == PhysObject::Kind::Body ? static_cast<const BodyState*>(p)->rb->gameObject()
                                                          : static_cast<const ColliderState*>(p)->collider->gameObject();
  for (const auto& c : g.components())
    if (c->ReceivesFrameCalls()) return true;
  return false;
}

// A kinematic body counts as awake even when Bullet has put it to sleep, so a pair with one keeps
// getting Stay.
bool Awake(const PhysObject* p, const btCollisionObject* o) {
  return p->kind == PhysObject::Kind::Body && (o->isActive() || static_cast<const BodyState*>(p)->rb->isKinematic());
}

// By the time the manifolds are read the solver has already changed the velocities, so the saved
// one gives the speed of the impact. Non-bodies count as standing still.
Vector3 VelocityOf(const PhysObject* p) {
  return p->kind == PhysObject::Kind::Body ? static_cast<const BodyState*>(p)->preStepVelocity : Vector3(0.f);
}

}  // namespace

// ---- pair index -------------------------------------------------------------------------------------

size_t PairIndex::Home(uint64_t key) const {
  // Fibonacci hashing of the 64-bit key onto the table.
  return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & (entries_.size() - 1);
}

// The probe ends at the first empty entry. That works because the table is at most half full and
// Erase leaves no gap inside a run.
uint32_t PairIndex::Find(uint64_t key) const {
  // With no entries the mask in Home would wrap round to all ones.
  if (entries_.empty()) return kNone;
  for (size_t i = Home(key);; i = (i + 1) & (entries_.size() - 1)) {
    const Entry& e = entries_[i];
    if (e.slot == kNone) return kNone;
    if (e.key == key) return e.slot;
  }
}

// Homes depend on the table size, so the entries are inserted afresh rather than copied. The
// doubled table is at most a quarter full, so these inserts can't trigger another Grow.
void PairIndex::Grow() {
  std::vector<Entry> old = std::move(entries_);
  entries_.assign(old.empty() ? 64 : old.size() * 2, Entry{});
  count_ = 0;
  for (const Entry& e : old)
    if (e.slot != kNone) Insert(e.key, e.slot);
}

void PairIndex::Insert(uint64_t key, uint32_t slot) {
  // Growing comes before Home, whose mask it changes. A table of 64 takes 32 keys; the 33rd makes
  // 66 > 64 and doubles it to 128.
  if (2 * (count_ + 1) > entries_.size()) Grow();
  size_t i = Home(key);
  while (entries_[i].slot != kNone) i = (i + 1) & (entries_.size() - 1);
  entries_[i] = {key, slot};
  ++count_;
}

// Nothing stops the probe for an absent key, so it would loop forever. The slot is tested too
// because an empty entry holds key 0.
void PairIndex::Update(uint64_t key, uint32_t slot) {
  for (size_t i = Home(key);; i = (i + 1) & (entries_.size() - 1))
    if (entries_[i].key == key && entries_[i].slot != kNone) {
      entries_[i].slot = slot;
      return;
    }
}

// Like Update, this needs the key to be present, or the first search never ends.
void PairIndex::Erase(uint64_t key) {
  const size_t mask = entries_.size() - 1;
  size_t i = Home(key);
  while (entries_[i].key != key || entries_[i].slot == kNone) i = (i + 1) & mask;
  // Backward shift: move later entries of the run into the hole when their home allows it.
  for (size_t j = (i + 1) & mask;; j = (j + 1) & mask) {
    if (entries_[j].slot == kNone) break;
    const size_t home = Home(entries_[j].key);
    // Entry j may fill hole i when its home is not in (i, j] (cyclically).
    const bool between = i <= j ? (home > i && home <= j) : (home > i || home <= j);
    // With 64 entries, a hole at 62 and j = 1, an entry whose home is 63 stays, since a probe from
    // 63 still reaches it. One whose home is 60 moves to 62, as its probe would stop at the hole.
    // The move opens a new hole at j, and the scan goes on from there.
    if (!between) {
      entries_[i] = entries_[j];
      i = j;
    }
  }
  entries_[i] = Entry{};
  --count_;
}

// ---- collecting ---------------------------------------------------------------------------------------

void ContactTracker::Collect(btCollisionDispatcher& dispatcher) {
  // The first step is 1, so a fresh record, with seen at 0, can't pass for one already seen.
  ++step_;
  seenOrder_.clear();
  triggerOrder_.clear();
  const int nm = dispatcher.getNumManifolds();
  for (int i = 0; i < nm; ++i) {
    const btPersistentManifold& m = *dispatcher.getManifoldByIndexInternal(i);
    // Bullet can keep a manifold for objects that are merely near each other. Skipping it leaves
    // the pair unstamped, which is how it comes to Exit.
    if (m.getNumContacts() == 0) continue;
    PhysObject* p0 = Obj(m.getBody0());
    PhysObject* p1 = Obj(m.getBody1());
    if (!p0 || !p1) continue;
    if (p0->kind == PhysObject::Kind::Trigger || p1->kind == PhysObject::Kind::Trigger) CollectTrigger(m, p0, p1);
    else CollectContact(m, p0, p1);
  }
  // Queuing waits for the whole pass, since one pair of objects can own several manifolds and an
  // Exit is certain only after the last.
  QueueCollisions();
  QueueTriggers();
}

void ContactTracker::CollectTrigger(const btPersistentManifold& m, PhysObject*, PhysObject*) {
  const btCollisionObject* o0 = m.getBody0();
  const btCollisionObject* o1 = m.getBody1();
  for (int k = 0; k < m.getNumContacts(); ++k) {
    const btManifoldPoint& pt = m.getContactPoint(k);
    // Triggers need real overlap or exact touch; the slop for solid contacts doesn't apply here.
    if (pt.getDistance() > 0.f) continue;
    ColliderState* c0 = WorldImpl::ColliderStateOf(o0, pt.m_index0);
    ColliderState* c1 = WorldImpl::ColliderStateOf(o1, pt.m_index1);
    if (!c0 || !c1) continue;
    // The key uses collider ids, so two colliders of one body inside a trigger make two separate
    // records.
    const uint64_t key = PairKey(c0->id, c1->id);
    uint32_t slot = triggerIndex_.Find(key);
    // Further points of a pair already stamped add nothing, and the slot must enter triggerOrder_
    // once or Stay would be sent twice.
    if (slot != PairIndex::kNone && triggers_[slot].seen == step_) continue;
    if (c0->id > c1->id) std::swap(c0, c1);
    if (slot == PairIndex::kNone) {
      slot = static_cast<uint32_t>(triggers_.size());
      triggers_.emplace_back();
      triggers_.back().key = key;
      triggerIndex_.Insert(key, slot);
    }
    // Taken after emplace_back, which may move the records.
    Trigger& t = triggers_[slot];
    t.seen = step_;
    t.a = c0->collider;
    t.b = c1->collider;
    t.aObject = &c0->collider->gameObject();
    t.bObject = &c1->collider->gameObject();
    // The record is reused from step to step, so a body the collider has since left must not
    // linger in it.
    t.aBody = Ref<GameObject>();
    t.bBody = Ref<GameObject>();
    if (Rigidbody* rb = c0->collider->attachedRigidbody()) t.aBody = &rb->gameObject();
    if (Rigidbody* rb = c1->collider->attachedRigidbody()) t.bBody = &rb->gameObject();
    triggerOrder_.push_back(slot);
  }
}

void ContactTracker::CollectContact(const btPersistentManifold& m, PhysObject* p0, PhysObject* p1) {
  const btCollisionObject* o0 = m.getBody0();
  const btCollisionObject* o1 = m.getBody1();
  // Returning before the stamp means a pair that was touching gets its Exit if either object stops
  // responding to contacts.
  if (!o0->hasContactResponse() || !o1->hasContactResponse()) return;
  // Side a is the lower id, whichever order Bullet uses. With ids 9 and 4, swap is true and body 1
  // becomes side a; colliders, normal and impulse below are flipped to match.
  const bool swap = p0->id > p1->id;
  const uint64_t key = PairKey(p0->id, p1->id);
  Pair* pair = nullptr;
  for (int k = 0; k < m.getNumContacts(); ++k) {
    const btManifoldPoint& pt = m.getContactPoint(k);
    // A point still apart counts once it pushed: at speed, Bullet stops a body on a point found just
    // before it touches, and the next step would report the hit at the speed left after it.
    if (pt.getDistance() > kContactSlop && pt.getAppliedImpulse() <= 0.f) continue;
    // The record is made at the first point that counts, so a manifold whose points all hover
    // apart causes no Enter.
    if (!pair) {
      uint32_t slot = pairIndex_.Find(key);
      if (slot == PairIndex::kNone) {
        slot = static_cast<uint32_t>(pairs_.size());
        pairs_.emplace_back();
        pairIndex_.Insert(key, slot);
        pairs_[slot].key = key;
      }
      // The pointer stays good for the loop, because pairs_ grows only in the branch above and
      // that runs at most once per call.
      pair = &pairs_[slot];
      if (pair->seen != step_) {
        // First manifold of this pair in the step: start its accumulation.
        pair->seen = step_;
        pair->a = swap ? p1 : p0;
        pair->b = swap ? p0 : p1;
        // Asked again each step, so a script added during a contact starts to receive Stay.
        pair->listensA = Listens(pair->a);
        pair->listensB = Listens(pair->b);
        pair->awake = false;
        pair->firstA = pair->firstB = nullptr;
        pair->impulseA = Vector3(0.f);
        pair->ca.clear();
        pair->cb.clear();
        seenOrder_.push_back(slot);
      }
      pair->awake = pair->awake || Awake(p0, o0) || Awake(p1, o1);
    }
    Collider* c0 = WorldImpl::ColliderOf(o0, pt.m_index0);
    Collider* c1 = WorldImpl::ColliderOf(o1, pt.m_index1);
    Vector3 nOn0 = FromBt(pt.m_normalWorldOnB);  // out of body 1 into body 0
    Vector3 point = FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
    // The impulse on body 0: the normal push plus friction along two tangents. Body 1 gets the
    // opposite.
    Vector3 imp0 = nOn0 * pt.getAppliedImpulse() + FromBt(pt.m_lateralFrictionDir1) * pt.m_appliedImpulseLateral1 +
                   FromBt(pt.m_lateralFrictionDir2) * pt.m_appliedImpulseLateral2;
    float sep = pt.getDistance();
    Collider* ta = swap ? c1 : c0;
    Collider* tb = swap ? c0 : c1;
    Vector3 nA = swap ? -nOn0 : nOn0;
    if (!pair->firstA) {
      pair->firstA = ta;
      pair->firstB = tb;
    }
    if (pair->listensA) pair->ca.push_back({point, nA, sep, ta, tb});
    if (pair->listensB) pair->cb.push_back({point, -nA, sep, tb, ta});
    pair->impulseA += swap ? -imp0 : imp0;
    if (!pair->listensA && !pair->listensB) break;  // nobody reads the points: knowing they touch is enough
  }
}

// The reference holds only until the next call, which may grow the pool. Every field is reset
// because a pooled record still has its old contents, and Exit fills in neither contacts nor
// impulse.
ContactTracker::PendingCollision& ContactTracker::NextCollision(const Ref<GameObject>& receiver, Phase phase) {
  if (collisionCount_ == collisions_.size()) collisions_.emplace_back();
  PendingCollision& p = collisions_[collisionCount_++];
  p.receiver = receiver;
  p.phase = phase;
  Collision& c = p.collision;
  c.contacts.clear();
  c.relativeVelocity = Vector3(0.f);
  c.impulse = Vector3(0.f);
  c.collider = Ref<Collider>();
  c.rigidbody = Ref<Rigidbody>();
  c.gameObject = Ref<GameObject>();
  return p;
}

void ContactTracker::QueueCollisions() {
  // A body receives calls on the rigidbody's object, whichever of its colliders was hit; a lone
  // collider receives them on its own object and leaves rigidbody null.
  auto sideOf = [](const PhysObject* p, Collider* first) {
    SideInfo s;
    if (p->kind == PhysObject::Kind::Body) {
      Rigidbody* rb = static_cast<const BodyState*>(p)->rb;
      s.rigidbody = rb;
      s.receiver = &rb->gameObject();
      s.gameObject = &rb->gameObject();
    } else {
      Collider* c = static_cast<const ColliderState*>(p)->collider;
      s.receiver = &c->gameObject();
      s.gameObject = &c->gameObject();
    }
    s.collider = first;
    return s;
  };
  for (uint32_t slot : seenOrder_) {
    Pair& pair = pairs_[slot];
    // Refreshed even for sleeping pairs, since a later Exit is built from these sides.
    pair.sideA = sideOf(pair.a, pair.firstA);
    pair.sideB = sideOf(pair.b, pair.firstB);
    const bool existed = pair.touching;
    pair.touching = true;
    if (existed && !pair.awake) continue;  // resting and asleep: no Stay calls
    const Phase phase = existed ? Phase::Stay : Phase::Enter;
    const Vector3 va = VelocityOf(pair.a), vb = VelocityOf(pair.b);
    if (pair.listensA) {
      Collision& ca = NextCollision(pair.sideA.receiver, phase).collision;
      ca.contacts.swap(pair.ca);  // the pair's list goes with the record, the record's old one stays for next time
      // Velocity of the other side as seen from this one: if A moves at +3 along x into a static
      // B, A is told -3 and B +3.
      ca.relativeVelocity = vb - va;
      ca.impulse = pair.impulseA;
      ca.collider = pair.sideB.collider;
      ca.rigidbody = pair.sideB.rigidbody;
      ca.gameObject = pair.sideB.gameObject;
    }
    if (pair.listensB) {
      Collision& cb = NextCollision(pair.sideB.receiver, phase).collision;
      cb.contacts.swap(pair.cb);
      cb.relativeVelocity = va - vb;
      cb.impulse = -pair.impulseA;
      cb.collider = pair.sideA.collider;
      cb.rigidbody = pair.sideA.rigidbody;
      cb.gameObject = pair.sideA.gameObject;
    }
  }
  // Pairs not seen this step stopped touching: an Exit to both sides, by pair key, and out of the table.
  exits_.clear();
  for (const Pair& pair : pairs_)
    if (pair.seen != step_) exits_.push_back(pair.key);
  if (exits_.empty()) return;
  // Removal by swapping leaves pairs_ in no useful order, so sorting makes the order of exits
  // repeatable. Keys are kept rather than slots because each removal may move another record.
  std::sort(exits_.begin(), exits_.end());
  for (uint64_t key : exits_) {
    const uint32_t slot = pairIndex_.Find(key);
    const Pair& pair = pairs_[slot];
    // Works from the stored sides rather than the raw pointers a and b, which date from an earlier
    // step. The velocities are the current ones, not those saved before the step.
    auto exitFor = [&](const SideInfo& self, const SideInfo& other) {
      Collision& c = NextCollision(self.receiver, Phase::Exit).collision;
      c.collider = other.collider;
      c.rigidbody = other.rigidbody;
      c.gameObject = other.gameObject;
      Vector3 vs = self.rigidbody ? self.rigidbody->velocity() : Vector3(0.f);
      Vector3 vo = other.rigidbody ? other.rigidbody->velocity() : Vector3(0.f);
      c.relativeVelocity = vo - vs;
    };
    exitFor(pair.sideA, pair.sideB);
    exitFor(pair.sideB, pair.sideA);
    // Out of the table: the last record takes the slot.
    pairIndex_.Erase(key);
    const uint32_t last = static_cast<uint32_t>(pairs_.size() - 1);
    // With five records and slot 1 leaving, record 4 moves to slot 1 and its index entry follows.
    // If the leaving record is the last, Update must be skipped: its key is already erased and the
    // probe would never end. `pair` names another record after the swap, so the exits are queued
    // first.
    if (slot != last) {
      std::swap(pairs_[slot], pairs_[last]);
      pairIndex_.Update(pairs_[slot].key, slot);
    }
    pairs_.pop_back();
  }
}

void ContactTracker::PushTrigger(const Trigger& t, Phase phase) {
  // Both sides, each to the collider's object and to its body's object.
  pendingTriggers_.push_back({t.aObject, phase, t.b});
  // A collider on the body's own object would otherwise get the same call twice.
  if (t.aBody && t.aBody != t.aObject) pendingTriggers_.push_back({t.aBody, phase, t.b});
  pendingTriggers_.push_back({t.bObject, phase, t.a});
  if (t.bBody && t.bBody != t.bObject) pendingTriggers_.push_back({t.bBody, phase, t.a});
}

void ContactTracker::QueueTriggers() {
  for (uint32_t slot : triggerOrder_) {
    Trigger& t = triggers_[slot];
    // The phase is read before the flag is set. Unlike collisions, Stay has no check for sleeping
    // bodies here.
    PushTrigger(t, t.overlapping ? Phase::Stay : Phase::Enter);
    t.overlapping = true;
  }
  exits_.clear();
  for (const Trigger& t : triggers_)
    if (t.seen != step_) exits_.push_back(t.key);
  std::sort(exits_.begin(), exits_.end());
  for (uint64_t key : exits_) {
    const uint32_t slot = triggerIndex_.Find(key);
    // The references are copied into the queue before the record is removed.
    PushTrigger(triggers_[slot], Phase::Exit);
    triggerIndex_.Erase(key);
    const uint32_t last = static_cast<uint32_t>(triggers_.size() - 1);
    if (slot != last) {
      std::swap(triggers_[slot], triggers_[last]);
      triggerIndex_.Update(triggers_[slot].key, slot);
    }
    triggers_.pop_back();
  }
}

// ---- delivering ---------------------------------------------------------------------------------------

void ContactTracker::Deliver() {
  // What the calls themselves cause waits for the next step.
  deliveringCollisions_.swap(collisions_);
  // The count, not the vector's size, says how many records are valid; the rest are leftovers kept
  // for their capacity. Resetting collisionCount_ lets the swapped-in pool be filled from its
  // start.
  deliveringCount_ = collisionCount_;
  collisionCount_ = 0;
  deliveringTriggers_.swap(pendingTriggers_);
  for (size_t i = 0; i < deliveringCount_; ++i) {
    const PendingCollision& pc = deliveringCollisions_[i];
    ForEachLiveComponent(pc.receiver.get(), scratch_, [&](Component& c) {
      switch (pc.phase) {
        case Phase::Enter: c.OnCollisionEnter(pc.collision); break;
        case Phase::Stay: c.OnCollisionStay(pc.collision); break;
        case Phase::Exit: c.OnCollisionExit(pc.collision); break;
      }
    });
  }
  for (const PendingTrigger& pt : deliveringTriggers_) {
    ForEachLiveComponent(pt.receiver.get(), scratch_, [&](Component& c) {
      // Looked up for each component, because an earlier callback may have destroyed the collider
      // and the calls take a reference, which can't be null.
      Collider* other = pt.other.get();
      if (!other) return;
      switch (pt.phase) {
        case Phase::Enter: c.OnTriggerEnter(*other); break;
        case Phase::Stay: c.OnTriggerStay(*other); break;
        case Phase::Exit: c.OnTriggerExit(*other); break;
      }
    });
  }
  // This vector becomes the pending queue at the next swap, so entries left in it would be
  // delivered again.
  deliveringTriggers_.clear();
}

}  // namespace engine::detail
