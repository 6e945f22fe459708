// Ref<T> after destroy, interface refs, and the event listeners built on the same handles.
#include <gtest/gtest.h>

#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/scene/GameObject.h"
#include "support/Fixture.h"

namespace {

// Checks that handles to engine objects turn false once the object is freed, whether held by
// concrete type, base class or a plain interface. The event tests build on this: a listener may be
// tied to an owner and is dropped once that owner is destroyed. Objects are freed with
// DestroyImmediate, so the checks need no frame in between.
struct IDriver {
  virtual ~IDriver() = default;
  virtual float Throttle() const = 0;
};

// Has two polymorphic bases, so its IDriver part may sit at a different address from its Component
// part; a handle to either must follow the same object.
class Driver : public engine::Component, public IDriver {
 public:
  float Throttle() const override { return 0.5f; }
};

using RefTest = crumple_test::RuntimeTest;

TEST_F(RefTest, TurnsFalseWhenTheObjectIsFreedAndStaysFalseWhenTheSlotIsReused) {
  auto* go = engine::GameObject::Create("A");
  auto* d = go->AddComponent<Driver>();
  engine::Ref<Driver> ref(d);
  engine::Ref<IDriver> iface(d);
  engine::Ref<engine::Component> base = ref;
  EXPECT_EQ(iface->Throttle(), 0.5f);
  EXPECT_TRUE(base);
  engine::Object::DestroyImmediate(go);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(iface);
  EXPECT_FALSE(base);
  // Separates a handle whose object has died from one that was never set.
  EXPECT_TRUE(ref.assigned());
  // New objects may reuse the freed slot; the generation keeps old refs dead.
  for (int i = 0; i < 4; ++i) engine::GameObject::Create("B")->AddComponent<Driver>();
  EXPECT_FALSE(ref);
  EXPECT_EQ(ref.get(), nullptr);
}

TEST_F(RefTest, RefCastChecksTheType) {
  auto* d = engine::GameObject::Create("A")->AddComponent<Driver>();
  engine::Ref<engine::Component> c(d);
  // A cast to the wrong type gives an empty handle; Transform is the type this component does not
  // have.
  EXPECT_TRUE(engine::RefCast<Driver>(c));
  EXPECT_FALSE(engine::RefCast<engine::Transform>(c));
}

TEST_F(RefTest, EventListenersAddRemoveOwnerAndThrowing) {
  engine::Event<int> ev;
  EXPECT_FALSE(ev.HasListeners());
  ev.SafeInvoke(1);  // no listeners: nothing happens
  int sum = 0;
  auto a = ev.Add([&](int v) { sum += v; });
  auto* owner = engine::GameObject::Create("Owner");
  // Weighted by 10 so that sum shows who ran: 1 + 10 = 11 when both listeners are called.
  ev.Add(*owner, [&](int v) { sum += 10 * v; });
  engine::LogCapture capture;
  ev.Add([](int) { throw std::runtime_error("listener broke"); });
  ev.SafeInvoke(1);
  EXPECT_EQ(sum, 11);
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "listener broke"));
  EXPECT_EQ(ev.ListenerCount(), 2u) << "the thrower was removed";
  engine::Object::DestroyImmediate(owner);
  // Just the first listener still adds, taking sum from 11 to 12.
  ev.SafeInvoke(1);
  EXPECT_EQ(sum, 12) << "the owner's listener is dropped with its owner";
  EXPECT_TRUE(ev.Remove(a));
  EXPECT_FALSE(ev.Remove(a));
  EXPECT_FALSE(ev.HasListeners());
}

TEST_F(RefTest, ListenerMayRemoveItselfAndOthersDuringARaise) {
  engine::Event<> ev;
  int calls = 0;
  // Declared ahead of the lambda that captures it by reference. Both ids are read when the event
  // is raised, by which time each Add has returned its value.
  engine::ListenerId second;
  engine::ListenerId first = ev.Add([&] {
    ++calls;
    ev.Remove(first);
    ev.Remove(second);
  });
  // Had this one run, calls would be 101.
  second = ev.Add([&] { calls += 100; });
  ev.SafeInvoke();
  EXPECT_EQ(calls, 1) << "a listener removed earlier in the same raise is not called";
  ev.SafeInvoke();
  EXPECT_EQ(calls, 1);
}

}  // namespace
