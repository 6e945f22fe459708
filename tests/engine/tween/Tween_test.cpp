// Tweens on a fixed clock: easing values (tweeny's curves), game versus real time, delays that read
// their start value late, callbacks, sequences that carry left-over time, and tweens whose object is
// destroyed ending quietly.
#include <gtest/gtest.h>

#include "engine/assets/Serialize.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/tween/TweenSystem.h"
#include "engine/tween/Tweens.h"
#include "support/Fixture.h"

using namespace engine;

namespace {

TEST(Ease, CurvesStartAtZeroEndAtOneAndBackOvershoots) {
  // Walks the enum's own name table, so an ease added there is checked without touching this test.
  for (const auto& [ease, name] : EnumNames<Ease>::values) {
    EXPECT_NEAR(Evaluate(ease, 0.f), 0.f, 1e-5f) << name;
    EXPECT_NEAR(Evaluate(ease, 1.f), 1.f, 1e-5f) << name;
  }
  // The back curve with its usual overshoot constant 1.70158 gives 1 - 2.70158 / 8 + 1.70158 / 4 =
  // 1.0877 at half time.
  EXPECT_NEAR(Evaluate(Ease::BackOut, 0.5f), 1.0877f, 1e-4f);
  EXPECT_NEAR(Evaluate(Ease::QuadIn, 0.5f), 0.25f, 1e-6f);
  // An "in" curve is its "out" curve mirrored in time and value. At 0.5 the mirrored time is 0.5
  // again, so both can be evaluated at the same point.
  EXPECT_NEAR(Evaluate(Ease::BounceIn, 0.5f), 1.f - Evaluate(Ease::BounceOut, 0.5f), 1e-6f);
  // backInOut pulls back about 10 % before leaving and passes the end by as much before settling.
  float lo = 1.f, hi = 0.f;
  for (int i = 0; i <= 1000; ++i) {
    float v = Evaluate(Ease::BackInOut, static_cast<float>(i) / 1000.f);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  EXPECT_NEAR(lo, -0.0998f, 1e-3f);
  EXPECT_NEAR(hi, 1.0998f, 1e-3f);
  EXPECT_LT(Evaluate(Ease::BackInOut, 0.2f), 0.f);
  EXPECT_GT(Evaluate(Ease::BackInOut, 0.8f), 1.f);
  EXPECT_FLOAT_EQ(Evaluate(Ease::Linear, 2.f), 1.f) << "time is clamped";
}

TEST(Ease, DataNamesInBothStyles) {
  struct R {
    Ease e = Ease::Linear;
    static void Reflect(Fields<R>& f) { f("e", &R::e); }
  };
  ReadContext ctx;
  R r;
  Serializer<R>::Read(r, Json::parse(R"({"e": "easeInOutBack"})"), ctx);
  EXPECT_EQ(r.e, Ease::BackInOut);
  Serializer<R>::Read(r, Json::parse(R"({"e": "bounceOut"})"), ctx);
  EXPECT_EQ(r.e, Ease::BounceOut);
  Json out;
  // The context needs an answer for object references; R holds none, so null will do.
  struct W : WriteContext {
    Json RefToJson(const Object*) const override { return nullptr; }
  } w;
  Serializer<R>::Write(r, out, w);
  EXPECT_EQ(out["e"], "bounceOut");
  // A name with one letter too many must fail the load instead of leaving the old value in place.
  EXPECT_THROW(Serializer<R>::Read(r, Json::parse(R"({"e": "easeInOutBackk"})"), ctx), LoadError);
}

class TweenTest : public crumple_test::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    // The tween system belongs to the runtime, so it is installed for each test, after the base
    // class has set that runtime up.
    TweenSystem::Install(*runtime);
  }
};

TEST_F(TweenTest, GameTimeFollowsTheTimeScaleRealTimeDoesNot) {
  float game = 0.f, real = 0.f;
  Tweens::Value(0.f, 10.f, 1.f, [&](float v) { game = v; }).SetEase(Ease::Linear);
  Tweens::Value(0.f, 10.f, 1.f, [&](float v) { real = v; }).SetEase(Ease::Linear).SetUpdate(true);
  Time::setTimeScale(0.5f);
  Steps(5, 0.1f);
  // Five steps of 0.1 s at half speed are 0.25 s of game time, a quarter of the way to 10; the
  // real-time tween is already halfway.
  EXPECT_NEAR(game, 2.5f, 1e-4f);
  EXPECT_NEAR(real, 5.f, 1e-4f);
  Steps(5, 0.1f);
  EXPECT_NEAR(real, 10.f, 1e-4f);
  // After ten steps the real-time tween has ended and left the list, while the game-time one is
  // only at its middle.
  EXPECT_EQ(TweenSystem::Get()->activeCount(), 1);
  Time::setTimeScale(1.f);
}

TEST_F(TweenTest, MadeInAFrameStartsInTheNext) {
  struct Starter : Component {
    float* out = nullptr;
    void Update() override {
      // The flag keeps later updates from starting another tween each frame.
      if (!done) Tweens::Value(0.f, 1.f, 1.f, [this](float v) { *out = v; }).SetEase(Ease::Linear);
      done = true;
    }
    bool done = false;
  };
  float v = -1.f;
  GameObject::Create("S")->AddComponent<Starter>()->out = &v;
  Step(0.1f);
  // The value is still the initial -1, so the setter was not called at all in the frame that
  // created the tween, not even with the start value.
  EXPECT_EQ(v, -1.f);
  Step(0.1f);
  EXPECT_NEAR(v, 0.1f, 1e-5f);
}

TEST_F(TweenTest, DelayReadsTheStartValueWhenItEnds) {
  float x = 0.f;
  int done = 0;
  Tweens::To([&] { return x; }, [&](float v) { x = v; }, 10.f, 0.5f)
      .SetEase(Ease::Linear)
      .SetDelay(0.3f)
      .OnComplete([&] { ++done; });
  Steps(2, 0.1f);
  x = 5.f;  // moved during the delay: the tween starts from here
  Steps(2, 0.1f);  // 0.4 s: 0.1 s into the move
  // 0.1 s of 0.5 s is a fifth of the way from 5 to 10, which gives 6. A start value read at
  // creation would have given 2.
  EXPECT_NEAR(x, 6.f, 1e-4f);
  Steps(4, 0.1f);
  EXPECT_FLOAT_EQ(x, 10.f);
  // Extra steps after the end make sure the completion callback does not run a second time.
  Steps(3, 0.1f);
  EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, KillStopsWithOrWithoutTheEnd) {
  float a = 0.f, b = 0.f;
  int calls = 0;
  TweenHandle ha = Tweens::Value(0.f, 1.f, 1.f, [&](float v) { a = v; }).OnComplete([&] { ++calls; }).handle();
  TweenHandle hb = Tweens::Value(0.f, 1.f, 1.f, [&](float v) { b = v; }).OnComplete([&] { ++calls; }).handle();
  Steps(2, 0.1f);
  EXPECT_TRUE(ha.IsActive());
  ha.Kill();
  hb.Kill(true);
  EXPECT_LT(a, 1.f);
  EXPECT_FLOAT_EQ(b, 1.f);
  // Only Kill(true) jumps to the end value and reports completion; the plain Kill() leaves the
  // value where it was and stays silent.
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(ha.IsActive());
  Steps(20, 0.1f);
  EXPECT_EQ(calls, 1);
}

TEST_F(TweenTest, SequenceMovesOneAfterAnotherAndCarriesLeftOverTime) {
  GameObject* coin = GameObject::Create("Coin");
  int arrived = 0;
  Sequence& s = Tweens::MakeSequence();
  s.Append(Tweens::Move(coin->transform(), {100.f, 50.f, 0.f}, 0.35f).SetEase(Ease::BackOut))
      .Append(Tweens::Move(coin->transform(), {0.f, 400.f, 0.f}, 0.25f).SetEase(Ease::Linear))
      .OnComplete([&] { ++arrived; });
  EXPECT_FLOAT_EQ(s.duration(), 0.6f);
  EXPECT_EQ(TweenSystem::Get()->activeCount(), 1) << "the parts run inside the sequence";
  Steps(4, 0.1f);  // 0.4 s: the first move is over, 0.05 s into the second
  Vector3 p = coin->transform().position();
  // The 0.05 s left over from the first move count towards the second: 0.05 / 0.25 = 0.2, so the
  // coin is at (80, 120). Without the carry-over it would still be at (100, 50).
  EXPECT_NEAR(p.x, 100.f - 100.f * 0.2f, 1e-3f);
  EXPECT_NEAR(p.y, 50.f + 350.f * 0.2f, 1e-3f);
  Steps(1, 0.1f);
  EXPECT_EQ(arrived, 0);
  Steps(1, 0.1f);
  EXPECT_EQ(arrived, 1);
  EXPECT_TRUE(Vec3::Equal(coin->transform().position(), {0.f, 400.f, 0.f}));
}

TEST_F(TweenTest, DestroyedTargetEndsQuietly) {
  GameObject* g = GameObject::Create("Panel");
  int calls = 0;
  Tweens::Scale(g->transform(), Vector3(2.f), 1.f).OnComplete([&] { ++calls; });
  Sequence& s = Tweens::MakeSequence();
  s.Append(Tweens::MoveLocal(g->transform(), Vector3(1.f), 0.5f)).AppendCallback([&] { ++calls; });
  // The appended callback touches no object itself, so the sequence is tied to the panel
  // explicitly and ends along with it.
  s.SetTarget(*g);
  Steps(2, 0.1f);
  Object::Destroy(g);
  // Two seconds exceed both durations, so any callback that survived the destruction would have
  // run by now.
  Steps(20, 0.1f);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(TweenSystem::Get()->activeCount(), 0);
}

TEST_F(TweenTest, RotationTurnsTheShortWayAndThrowingCallbacksAreLogged) {
  GameObject* g = GameObject::Create("Needle");
  g->transform().setEulerAngles({0.f, 0.f, 350.f});
  Tweens::Rotate(g->transform(), {0.f, 0.f, 10.f}, 1.f).SetEase(Ease::Linear).OnComplete([] { throw std::runtime_error("x"); });
  Steps(5, 0.1f);
  EXPECT_NEAR(g->transform().eulerAngles().z, 0.f, 1e-2f);  // through 0, not back through 180
  // Capturing starts just before the steps in which the tween completes. The exception must end up
  // in the log and not escape from Steps().
  LogCapture log;
  Steps(6, 0.1f);
  bool logged = false;
  for (const auto& r : log.records()) logged = logged || r.message.find("completion callback threw") != std::string::npos;
  EXPECT_TRUE(logged);
}

}  // namespace
