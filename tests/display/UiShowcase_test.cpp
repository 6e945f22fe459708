// The shipped UI showcase on the phone's two common shapes: every touch control sits in reach of a
// thumb (hold buttons in the lower corners, big enough), no control overlaps another or the
// instrument panel, a touch on a pedal holds it, and the instrument panel binds to the scene's car.
#include "control/CustomButton.h"
#include "control/MobileUI.h"
#include "display/CarStateUI.h"
#include "engine/platform/Application.h"
#include "engine/scene/Find.h"
#include "engine/ui/UiFixture.h"

using namespace engine;
using kit::MobileUI;

namespace {

class UiShowcaseTest : public crumple_test::UiTest {
 protected:
  std::string AssetRoot() const override { return CRUMPLE_SOURCE_ASSETS; }
  void SetUp() override {
    UiTest::SetUp();
    Application::SetMobilePlatform(true);
  }
  void TearDown() override {
    Application::SetMobilePlatform(false);
    UiTest::TearDown();
  }
  static engine::Rect ScreenRect(const ui::RectTransform& r) {
    auto c = r.GetWorldCorners();
    return engine::Rect::MinMax({c[0].x, c[0].y}, {c[2].x, c[2].y});
  }
};

TEST_F(UiShowcaseTest, TouchControlsAreInThumbReachAndApart) {
  for (auto [w, h] : {std::pair{1280, 720}, std::pair{2400, 1080}}) {
    Screen::SetSize(w, h);
    ASSERT_TRUE(runtime->LoadSceneNow("UiShowcase"));
    Steps(3);
    MobileUI* m = MobileUI::Instance();
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(m->gameObject().activeInHierarchy());
    const float W = static_cast<float>(w), H = static_cast<float>(h);
    std::string at = std::to_string(w) + "x" + std::to_string(h);

    struct Control {
      const char* name;
      ui::Button* button;
      int side;  // -1 left thumb, +1 right thumb, 0 a tap button anywhere
    };
    std::vector<Control> controls = {
        {"left", m->LeftButton.get(), -1},        {"right", m->RightButton.get(), -1}, {"gas", m->AccelerometrButton.get(), 1},
        {"brake", m->BrakeButton.get(), 1},       {"boost", m->BoostButton.get(), 1},  {"handbrake", m->HandBrakeButton.get(), 1},
        {"lights", m->LightsButton.get(), 0},     {"left turn", m->LeftTurnButton.get(), 0},
        {"right turn", m->RightTurnButton.get(), 0}, {"hazard", m->AlarmButton.get(), 0},
        {"view", m->ChangeViewButton.get(), 0},   {"reset", m->ResetCarButton.get(), 0}};
    std::vector<engine::Rect> rects;
    for (const Control& c : controls) {
      ASSERT_NE(c.button, nullptr) << c.name;
      engine::Rect r = ScreenRect(*c.button->GetComponent<ui::RectTransform>());
      rects.push_back(r);
      EXPECT_GE(std::min(r.width, r.height), (c.side ? 0.13f : 0.1f) * H) << c.name << " is too small for a thumb at " << at;
      EXPECT_TRUE(r.xMin() >= 0.f && r.yMin() >= 0.f && r.xMax() <= W && r.yMax() <= H) << c.name << " leaves the screen at " << at;
      if (c.side < 0) {
        EXPECT_LT(r.xMax(), 0.35f * W) << c.name << " at " << at;
      }
      if (c.side > 0) {
        EXPECT_GT(r.xMin(), 0.65f * W) << c.name << " at " << at;
      }
      if (c.side) {
        EXPECT_LT(r.yMax(), 0.65f * H) << c.name << " at " << at;
      }
    }
    for (size_t i = 0; i < rects.size(); ++i)
      for (size_t j = i + 1; j < rects.size(); ++j)
        EXPECT_FALSE(rects[i].Overlaps(rects[j])) << controls[i].name << " and " << controls[j].name << " overlap at " << at;

    // The instrument panel between the thumbs, clear of every control.
    auto* display = FindObjectOfType<kit::CarStateUI>();
    ASSERT_NE(display, nullptr);
    ASSERT_TRUE(display->IsInitialized()) << "bound to the scene's car";
    EXPECT_EQ(display->WheelImages.size(), 4u);
    for (const char* part : {"Tachometer", "Turbo", "Boost", "Damage"}) {
      Transform* t = display->transform().Find(std::string("Cluster/") + part);
      ASSERT_NE(t, nullptr) << part;
      engine::Rect r = ScreenRect(*t->GetComponent<ui::RectTransform>());
      for (size_t i = 0; i < rects.size(); ++i) EXPECT_FALSE(r.Overlaps(rects[i])) << part << " covers " << controls[i].name << " at " << at;
    }

    // A thumb on the accelerator holds it; the player's input would read full throttle.
    Vector2 gas = ScreenRect(*m->AccelerometrButton->GetComponent<ui::RectTransform>()).center();
    Touch(3, gas, true);
    EXPECT_TRUE(MobileUI::AccelerometrButtonPressed()) << at;
    EXPECT_FALSE(MobileUI::BrakeButtonPressed());
    Touch(3, gas, false);
    EXPECT_FALSE(MobileUI::AccelerometrButtonPressed());
  }
}

}  // namespace
