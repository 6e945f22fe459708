#pragma once
// A runtime with the UI system on a fixed clock, a screen of a chosen size, and scenes built from
// JSON text. Pointers are virtual (EventSystem::SetVirtualPointer) unless a test feeds SDL events.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/Instantiate.h"
#include "engine/assets/Serialize.h"
#include "engine/platform/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "support/Fixture.h"

namespace crumple_test {

class UiTest : public RuntimeTest {
 public:
  static engine::ui::RectTransform& Rect(const char* path) {
    engine::GameObject* g = engine::GameObject::Find(path);
    EXPECT_NE(g, nullptr) << path;
    return *g->GetComponent<engine::ui::RectTransform>();
  }
  template <class T>
  static T& Get(const char* path) {
    engine::GameObject* g = engine::GameObject::Find(path);
    EXPECT_NE(g, nullptr) << path;
    T* t = g->GetComponent<T>();
    EXPECT_NE(t, nullptr) << path;
    return *t;
  }

 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    engine::Screen::SetSize(1280, 720);
    ui = &engine::ui::UISystem::Install(*runtime);
  }
  void TearDown() override {
    RuntimeTest::TearDown();
    engine::Screen::SetSize(1280, 720);
  }

  std::vector<engine::GameObject*> Build(const std::string& text) {
    auto json = engine::Json::parse(text);
    auto roots = assets->BuildObjects(json, "test scene", runtime->activeScene());
    std::vector<engine::GameObject*> out;
    for (auto& r : roots) out.push_back(engine::TreeBuilder::Attach(std::move(r), nullptr, runtime->activeScene()));
    return out;
  }
  engine::ui::EventSystem& events() { return ui->eventSystem(); }
  /// A finger down at `p` for one frame.
  void Touch(int finger, engine::Vector2 p, bool held) {
    events().SetVirtualPointer(finger, p, held, true);
    Step();
  }

  engine::ui::UISystem* ui = nullptr;
};

/// A screen-space canvas laid out for 1920 × 1080 that keeps the authored height.
inline std::string CanvasJson(const std::string& children, const std::string& extra = "") {
  return R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas")" + extra +
         R"(}, {"type": "CanvasScaler", "uiScaleMode": "ScaleWithScreenSize", "referenceResolution": [1920, 1080],
           "matchWidthOrHeight": 1}], "children": [)" + children + "]}]}";
}

}  // namespace crumple_test
