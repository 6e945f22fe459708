// Kit core: settings access, singletons and the small helpers other code relies on.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/ActionExtentions.h"
#include "core/ArrayExtentions.h"
#include "core/B.h"
#include "core/C.h"
#include "core/MaskExtentions.h"
#include "core/MathExtentions.h"
#include "core/OtherExtentions.h"
#include "core/SceneField.h"
#include "core/Singleton.h"
#include "core/TransformExtensions.h"
#include "core/VectorExtentions.h"
#include "engine/core/Log.h"
#include "game/Singleton.h"
#include "support/Fixture.h"

namespace {

using namespace kit;

using SettingsTest = crumple_test::RuntimeTest;

TEST_F(SettingsTest, FirstAccessLoadsTheRootAndLaterAccessesReuseIt) {
  kit::GameSettings* gs = B::GameSettings();
  ASSERT_NE(gs, nullptr);
  EXPECT_EQ(gs->EnumMeasurementSystem, MeasurementSystem::Mile);
  EXPECT_EQ(B::Settings(), B::Settings());
  EXPECT_EQ(B::GameSettings(), gs);
  EXPECT_NE(B::ResourcesSettings(), nullptr);
  // The factors turn metres per second into display units: 10 m/s is 36 km/h or about 22.37 mph.
  EXPECT_FLOAT_EQ(10.f * C::KPHMult, 36.f);
  EXPECT_FLOAT_EQ(10.f * C::MPHMult, 22.369363f);
}

// Points the runtime at a folder that does not exist, so that loading the settings root fails.
class MissingSettingsTest : public crumple_test::RuntimeTest {
  std::string AssetRoot() const override { return crumple_test::TestData("no-such-folder"); }
};

TEST_F(MissingSettingsTest, WithoutTheRootEveryAccessYieldsNothingAndTriesAgain) {
  engine::LogCapture capture;
  EXPECT_EQ(B::Settings(), nullptr);
  EXPECT_EQ(B::GameSettings(), nullptr);
  // A failed load must not be remembered, so each of the two calls logs its own error. The check
  // is "at least" because one attempt may log more than once.
  EXPECT_GE(capture.Count(engine::LogLevel::Error), 2u) << "each access tried the load";
}

TEST(SceneFieldTest, ConvertsToItsNameEvenWithoutASceneReference) {
  SceneField f;
  f.SceneName = "Main Menu";
  // Binding to a string reference uses the implicit conversion, which lets a SceneField be passed
  // where a scene name is expected.
  const std::string& name = f;
  EXPECT_EQ(name, "Main Menu");
}

struct RepeatCase {
  int value, min, max, expected;
};

TEST(MathExtentionsTest, RepeatToIntAndClamps) {
  // For integers both ends belong to the range, so 0..3 has four values: 5 wraps to 1 and -1 to 3,
  // while 4 in 0..4 stays 4. In 0..2, -7 wraps to 2, as -7 + 9 = 2. A reversed range such as 5..1
  // yields its min.
  for (auto c : {RepeatCase{5, 0, 3, 1}, RepeatCase{-1, 0, 3, 3}, RepeatCase{4, 0, 4, 4}, RepeatCase{3, 0, 2, 0},
                 RepeatCase{-7, 0, 2, 2}, RepeatCase{1000000, 0, 2, 1}, RepeatCase{2, 5, 1, 5}})
    EXPECT_EQ(MathExtentions::Repeat(c.value, c.min, c.max), c.expected) << c.value << " in " << c.min << ".." << c.max;
  // For floats the upper end is left out: 360 becomes 0, -90 becomes 270, and 725 becomes 5 after
  // two full turns.
  EXPECT_EQ(MathExtentions::Repeat(360.f, 0.f, 360.f), 0.f);
  EXPECT_EQ(MathExtentions::Repeat(-90.f, 0.f, 360.f), 270.f);
  EXPECT_EQ(MathExtentions::Repeat(725.f, 0.f, 360.f), 5.f);
  EXPECT_EQ(MathExtentions::Repeat(1.f, 2.f, 2.f), 2.f) << "empty range";
  // Halves round to the even neighbour, so 2.5 gives 2 but 3.5 gives 4.
  EXPECT_EQ(MathExtentions::ToInt(2.5f), 2);
  EXPECT_EQ(MathExtentions::ToInt(3.5f), 4);
  EXPECT_EQ(MathExtentions::ToInt(-2.5f), -2);
  EXPECT_EQ(MathExtentions::ToInt(2.6f), 3);
  // The sign is dropped before clamping: -3 becomes 3, then 1 with the default limits or 2 with an
  // upper limit of 2.
  EXPECT_EQ(MathExtentions::AbsClamp(-3.f), 1.f);
  EXPECT_EQ(MathExtentions::AbsClamp(-3.f, 0.f, 2.f), 2.f);
}

TEST(HelpersTest, MasksArraysEventsAndSmoothFollow) {
  // The layer number wraps at 32, so 33 tests bit 1, which is set, and 32 tests bit 0, which is
  // not. Layer 31 is the sign bit of the mask and must work too.
  EXPECT_TRUE(MaskExtentions::LayerInMask(0b10, 33));
  EXPECT_FALSE(MaskExtentions::LayerInMask(0b10, 32));
  EXPECT_TRUE(MaskExtentions::LayerInMask(static_cast<int32_t>(0x80000000u), 31));
  std::vector<int> empty;
  // Add returns a new array and leaves its argument alone, so callers have to use the result.
  EXPECT_EQ(ArrayExtentions::Add(empty, 7), (std::vector<int>{7}));
  std::vector<int> two{1, 2};
  auto three = ArrayExtentions::Add(two, 3);
  EXPECT_EQ(three, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(two.size(), 2u);
  engine::Event<int> noListeners;
  ActionExtentions::SafeInvoke(noListeners, 5);  // does nothing, raises nothing
  // A target that stood still is approached exponentially; one that moves is followed without lag.
  engine::Vector3 still = VectorExtentions::SuperSmoothLerp({0, 0, 0}, {10, 0, 0}, {10, 0, 0}, 0.1f, 10.f);
  // With 0.1 s at speed 10 the exponent is -1, so about 3.68 of the 10 units remain and x is near
  // 6.32.
  EXPECT_NEAR(still.x, 10.f - 10.f * std::exp(-1.f), 1e-4);
  EXPECT_EQ(VectorExtentions::ZeroHeight({1, 2, 3}), engine::Vector3(1, 0, 3));
}

using ObjectHelpersTest = crumple_test::RuntimeTest;

TEST_F(ObjectHelpersTest, LayersActivationAndParentChecks) {
  auto* root = engine::GameObject::Create("Root");
  auto* a = engine::GameObject::Create("A");
  auto* b = engine::GameObject::Create("B");
  a->transform().SetParent(&root->transform());
  b->transform().SetParent(&a->transform());
  OtherExtentions::SetLayerRecursively(*root, 14);
  EXPECT_EQ(b->layer(), 14);
  // Any ancestor counts, not just the direct parent: B hangs under A, which hangs under Root.
  EXPECT_TRUE(TransformExtensions::CheckParent(b->transform(), &root->transform()));
  EXPECT_FALSE(TransformExtensions::CheckParent(b->transform(), &b->transform())) << "itself does not count";
  EXPECT_FALSE(TransformExtensions::CheckParent(root->transform(), &b->transform()));
  TransformExtensions::SetGlobalY(b->transform(), 4.f);
  EXPECT_FLOAT_EQ(b->transform().position().y, 4.f);
  OtherExtentions::SetActive(a->transform(), false);
  // B was never switched off itself; it is inactive because its parent A is.
  EXPECT_FALSE(b->activeInHierarchy());
}

class KitSingleton : public kit::Singleton<KitSingleton> {
 public:
  // Counts the wake-ups, so the test can see that a later duplicate does not wake the first
  // instance again.
  int woke = 0;
  void AwakeSingleton() override { ++woke; }
};

class GameSingleton : public game::Singleton<GameSingleton> {
 public:
  // Both values are static and outlive the runtime. Without this reset, a quitting flag left by
  // one test would make Instance() return null in the next.
  static void ResetForTest() {
    instance.reset();
    applicationIsQuitting = false;
  }
};

using SingletonTest = crumple_test::RuntimeTest;

TEST_F(SingletonTest, KitSingletonKeepsTheFirstAndDropsLaterComponents) {
  auto* first = engine::GameObject::Create("First")->AddComponent<KitSingleton>();
  auto* secondObject = engine::GameObject::Create("Second");
  secondObject->AddComponent<KitSingleton>();
  // Gives the surplus component a frame to be destroyed.
  Step();
  EXPECT_EQ(KitSingleton::Instance(), first);
  EXPECT_EQ(first->woke, 1);
  EXPECT_EQ(secondObject->GetComponent<KitSingleton>(), nullptr) << "the component went";
  EXPECT_TRUE(engine::GameObject::Find("Second")) << "the object stayed";
  // After a scene change the slot reads empty (it is a weak handle).
  runtime->LoadSceneNow("Empty");
  EXPECT_EQ(KitSingleton::Instance(), nullptr);
}

TEST_F(SingletonTest, GameSingletonCreatesOnDemandAndRefusesWhileQuitting) {
  GameSingleton::ResetForTest();
  GameSingleton* s = GameSingleton::Instance();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->gameObject().name(), "GameSingleton");
  EXPECT_EQ(GameSingleton::Instance(), s);
  EXPECT_TRUE(GameSingleton::HasInstance());
  auto* dup = engine::GameObject::Create("Dup");
  // The weak handle shows that the duplicate's whole object goes, whereas the kit singleton
  // removes only the component.
  engine::Ref<engine::GameObject> dupRef(dup);
  dup->AddComponent<GameSingleton>();
  Step();
  EXPECT_FALSE(dupRef) << "a second instance destroys its whole object";
  runtime->LoadSceneNow("Empty");
  EXPECT_EQ(GameSingleton::Instance(), s) << "kept across scene loads";
  engine::LogCapture capture;
  // Quitting destroys the instance and sets the flag, so the next Instance() call logs and returns
  // null instead of creating a new object during shutdown.
  runtime->Quit();
  EXPECT_TRUE(capture.Contains("GameSingleton [Ostra.Singleton] instance destroyed with the OnApplicationQuit event"));
  EXPECT_EQ(GameSingleton::Instance(), nullptr);
  EXPECT_TRUE(capture.Contains("GameSingleton [Ostra.Singleton] is already destroyed. Returning null."));
  GameSingleton::ResetForTest();
}

}  // namespace
