// Menu elements animating into place: a scale entry grows from nothing with the default ease-in-out-back
// overshoot, a position entry slides from wherever the element is, hiding puts entry 0's start back so
// the next show animates again, and the tweens run in real time.
#include "engine/core/Log.h"
#include "engine/time/Time.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/UiFixture.h"
#include "game/menus/UIElementTweener.h"

using namespace engine;
using crumple_test::CanvasJson;

namespace {

class UIElementTweenerTest : public crumple_test::UiTest {
 protected:
  // Pastes the entries as JSON into the component's list, so an empty string gives an empty list.
  // The panel is looked up through the Canvas's transform, which also reaches one built inactive.
  GameObject* Element(const std::string& entries, bool active = true) {
    Build(CanvasJson(R"({"name": "Panel", "active": )" + std::string(active ? "true" : "false") +
                     R"(, "components": [{"type": "RectTransform", "anchoredPosition": [0, 0], "sizeDelta": [400, 300]},
        {"type": "UIElementTweener", "tweenProperties": [)" + entries + "]}]}"));
    return &GameObject::Find("Canvas")->transform().Find("Panel")->gameObject();
  }
};

TEST_F(UIElementTweenerTest, ScaleGrowsFromNothingInHalfASecondOvershootingAtBothEnds) {
  GameObject* panel = Element(R"({"tweenType": "scale", "initialVector": [0, 0, 0], "finalVector": [1, 1, 1],
                                  "time": 0.5, "waitInStart": 0.2, "OnStartPlay": true})", false);
  // The panel was built inactive, so the wait and the tween are counted from this call and not
  // from the building of the canvas.
  panel->SetActive(true);
  Steps(10);  // the 0.2 s wait
  float lo = 1.f, hi = 0.f, atHalf = -1.f;
  for (int i = 1; i <= 25; ++i) {  // 0.5 s in 0.02 s frames
    Step();
    float s = panel->transform().localScale().x;
    lo = std::min(lo, s);
    hi = std::max(hi, s);
    // Frame 13 ends at 13 x 0.02 = 0.26 s, which is 0.52 of the 0.5 s tween; hence the 0.52 given
    // to Evaluate below.
    if (i == 13) atHalf = s;
  }
  EXPECT_LT(lo, 0.f) << "pulls back before growing";
  EXPECT_GT(hi, 1.f) << "passes full size before settling";
  EXPECT_NEAR(atHalf, Evaluate(Ease::BackInOut, 0.52f), 0.02f);
  // One frame past the 25, so a sum of float frame times that falls just short of 0.5 s cannot
  // leave the tween unfinished.
  Step();
  EXPECT_FLOAT_EQ(panel->transform().localScale().x, 1.f);
  EXPECT_EQ(TweenSystem::Get()->activeCount(), 0);
}

TEST_F(UIElementTweenerTest, PositionSlidesFromWhereItIsAndHidingResetsEntryZero) {
  GameObject* panel = Element(R"({"tweenType": "position", "initialVector": [0, -800, 0], "finalVector": [0, 100, 0],
                                  "time": 0.4, "animationType": "linear", "OnStartPlay": true})");
  auto* rect = panel->GetComponent<ui::RectTransform>();
  // 0.4 s is 20 frames, and one more lets the tween end. The entry has no SuddenMove, so its
  // initialVector of -800 plays no part in this first run.
  Steps(21);
  EXPECT_NEAR(rect->anchoredPosition().y, 100.f, 1e-3f) << "from 0 (no sudden move) to 100";
  panel->SetActive(false);
  EXPECT_EQ(panel->transform().localPosition(), Vector3(0.f, -800.f, 0.f)) << "entry 0's start, as a local position";
  panel->SetActive(true);  // starts from the reset place
  Steps(10);               // 0.2 s of 0.4
  // Halfway along a linear slide from -800 to 100: -800 + 0.5 x 900 = -350. A start from the old
  // place at 100 would show 100 here.
  EXPECT_NEAR(rect->anchoredPosition().y, -350.f, 1.f);
  Steps(11);
  EXPECT_NEAR(rect->anchoredPosition().y, 100.f, 1e-3f);
}

TEST_F(UIElementTweenerTest, RunsInRealTimeAndPlaysOnRequest) {
  // Entry 0 lacks OnStartPlay and waits for PlayTween; entry 1 asks to start by itself but has a
  // kind that plays nothing, so the active count after one step must be 0.
  GameObject* panel = Element(R"({"tweenType": "rotation", "initialVector": [0, 0, 350], "finalVector": [0, 0, 10],
                                  "time": 0.2, "animationType": "linear", "SuddenMove": true},
                                 {"tweenType": 7, "OnStartPlay": true})");
  Step();
  EXPECT_EQ(TweenSystem::Get()->activeCount(), 0) << "a kind outside the three plays nothing";
  Time::setTimeScale(0.f);
  panel->GetComponent<game::UIElementTweener>()->PlayTween(0);
  EXPECT_NEAR(panel->transform().localEulerAngles().z, 350.f, 1e-3f) << "a sudden move jumps first";
  Steps(5);  // 0.1 s of real time while the game is paused
  // From 350 to 10 the short way is 20 degrees, so half of the 0.2 s gives 360, that is 0. Plain
  // interpolation of the numbers would give 180.
  EXPECT_NEAR(panel->transform().eulerAngles().z, 0.f, 0.05f) << "halfway, through 0 the short way";
  Steps(6);
  EXPECT_NEAR(panel->transform().eulerAngles().z, 10.f, 1e-3f);
  // The time scale is set through a static call, so it is put back before the rest of the test
  // runs.
  Time::setTimeScale(1.f);

  LogCapture log;
  // The list has entries 0 and 1 only; an index past its end must be answered with a message that
  // names the index.
  panel->GetComponent<game::UIElementTweener>()->PlayTween(5);
  bool named = false;
  for (const auto& r : log.records()) named = named || r.message.find("no tween 5") != std::string::npos;
  EXPECT_TRUE(named);
}

TEST_F(UIElementTweenerTest, EmptyListHidesWithAWarning) {
  GameObject* panel = Element("");
  // Opened after the panel is built, so only what hiding it logs can satisfy the check. With no
  // entry 0 there is no start to put back.
  LogCapture log;
  panel->SetActive(false);
  EXPECT_FALSE(log.records().empty());
}

}  // namespace
