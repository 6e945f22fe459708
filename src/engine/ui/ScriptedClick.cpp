/*
 * Taps a named button from a scripted timeline by sending a synthetic finger through the input
 * system, then checks that the button really reacted. Register adds the "click" key with a
 * validator and a factory for ClickRun, which works as a small state machine advanced by one step
 * per call of Frame. Each attempt begins with Locate, which turns the name into a screen point or
 * a reason for refusal. The press, the lift and the verdict then fall in separate frames, because
 * the input system and the UI need a frame to act on each change. Until the wait time runs out, a
 * failed look or a lost tap starts the attempt again.
 */
#include "engine/ui/ScriptedClick.h"

#include <fmt/format.h>

#include "engine/input/InputScript.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {

namespace {

/// Finger ids of scripted clicks: far above any real finger.
constexpr int64_t kClickFinger = 9000;

// Matches whole path segments only: "Panel/Retry" fits "Canvas/Panel/Retry" but not
// "Canvas/BigPanel/Retry", since the character before the tail must be a slash. The strict size
// test keeps that index from going below zero.
bool PathEndsWith(const std::string& path, const std::string& tail) {
  if (path == tail) return true;
  return path.size() > tail.size() && path.compare(path.size() - tail.size(), tail.size(), tail) == 0 &&
         path[path.size() - tail.size() - 1] == '/';
}

// Finds the nearest object, from `go` upwards, with an active and enabled click handler; null for
// a null `go`. Locate uses it twice: to demand that the target handles clicks itself, and to
// credit a hit on a child, such as a button's label, to the button.
GameObject* ClickHandlerAbove(GameObject* go) {
  for (GameObject* g = go; g; g = g->parent())
    for (IPointerClickHandler* h : g->GetComponents<IPointerClickHandler>())
      if (auto* c = dynamic_cast<Component*>(h); c && c->isActiveAndEnabled()) return g;
  return nullptr;
}

class ClickRun final : public InputScriptDirectiveRun {
 public:
  ClickRun(std::string name, double wait) : name_(std::move(name)), wait_(wait) {}

  // The listener captures `this`, so it must be gone before the run is, even when the run is
  // dropped in the middle of a click.
  ~ClickRun() override { Unlisten(); }

  Step Frame(double since, std::string& error) override {
    InputSystem* input = Runtime::Current().GetSystem<InputSystem>();
    if (!input) {
      error = "there is no input system to tap with";
      return Step::Failed;
    }
    switch (phase_) {
      case Phase::Lift:  // the finger went down last frame
        input->InjectFinger(finger_, point_, false);
        phase_ = Phase::Check;
        return Step::Again;
      case Phase::Check:  // the lift is read this frame; the click comes from it
        phase_ = Phase::Settle;
        return Step::Again;
      case Phase::Settle: {
        Unlisten();
        // Locate accepts click handlers other than Button. Those have no onClick to confirm the
        // tap, so the run ends as done without proof.
        if (clicked_ || !button_) return Step::Done;
        // Something took the tap between the look and the press (a pop-up that opened in that frame).
        if (since < wait_) {
          phase_ = Phase::Look;
          return Step::Again;
        }
        error = fmt::format("\"{}\" was tapped but did not take the tap (something was over it at that moment)", name_);
        return Step::Failed;
      }
      case Phase::Look: break;
    }
    GameObject* target = nullptr;
    std::string why;
    if (!ScriptedClick::Locate(name_, point_, target, why)) {
      // With a wait of 0 this is false from the start, so a single failed look ends the run.
      if (since < wait_) return Step::Again;
      error = wait_ > 0.0 ? fmt::format("\"{}\" {} (waited {:.2f} s)", name_, why, wait_) : fmt::format("\"{}\" {}", name_, why);
      return Step::Failed;
    }
    // Whether the tap reached the button is told by the button itself.
    clicked_ = false;
    button_ = target->GetComponent<Button>();
    if (Button* b = button_.get()) listener_ = b->onClick.Add([this] { clicked_ = true; });
    static int64_t next = 0;
    // The counter is shared by the runs, so clicks that overlap in time get different fingers; ids
    // cycle through 9000 to 9063.
    finger_ = kClickFinger + (next++ % 64);
    input->InjectFinger(finger_, point_, true);
    phase_ = Phase::Lift;
    return Step::Again;
  }

 private:
  enum class Phase { Look, Lift, Check, Settle };
  void Unlisten() {
    if (Button* b = button_.get()) b->onClick.Remove(listener_);
    listener_ = {};
  }
  std::string name_;
  double wait_;
  Phase phase_ = Phase::Look;
  Ref<Button> button_;
  ListenerId listener_{};
  bool clicked_ = false;
  int64_t finger_ = kClickFinger;
  Vector2 point_{0.f};
};

}  // namespace

// The checks run from cheap to specific and stop at the first failure. Each `why` is worded to
// follow the quoted name in Frame's message. `point` and `target` may already be written when the
// result is false, so use them only on true.
bool ScriptedClick::Locate(const std::string& name, Vector2& point, GameObject*& target, std::string& why) {
  const bool byPath = name.find('/') != std::string::npos;
  std::vector<GameObject*> all, live;
  for (Scene* s : Runtime::Current().loadedScenes())
    for (const auto& r : s->roots())
      r->Visit([&](GameObject& g) {
        if (g.destroying()) return false;
        if (byPath ? PathEndsWith(g.Path(), name) : g.name() == name) {
          all.push_back(&g);
          if (g.isLive()) live.push_back(&g);
        }
        return true;
      });
  if (all.empty()) {
    why = byPath ? "matches no object's path" : "is the name of no object";
    return false;
  }
  // Inactive matches are collected only to tell "inactive" apart from "not found"; they don't make
  // a name ambiguous when just one match is live.
  if (live.empty()) {
    why = fmt::format("is inactive ({})", all.front()->Path());
    return false;
  }
  if (live.size() > 1) {
    why = fmt::format("names {} active objects ({}, {}{}); give a path", live.size(), live[0]->Path(), live[1]->Path(),
                      live.size() > 2 ? ", ..." : "");
    return false;
  }
  target = live.front();
  if (!ClickHandlerAbove(target) || ClickHandlerAbove(target) != target) {
    why = fmt::format("({}) has no button", target->Path());
    return false;
  }
  if (auto* sel = target->GetComponent<Selectable>(); sel && !sel->interactable) {
    why = fmt::format("({}) is not interactable", target->Path());
    return false;
  }
  auto* rect = target->GetComponent<RectTransform>();
  if (!rect) {
    why = fmt::format("({}) is not an interface element", target->Path());
    return false;
  }
  auto corners = rect->GetWorldCorners();
  // Corners 0 and 2 lie diagonally opposite, so their midpoint is the centre even for a rotated
  // element.
  Vector3 centre = (corners[0] + corners[2]) * 0.5f;
  const Canvas* canvas = CanvasOf(*target);
  if (canvas && !canvas->isScreenSpace()) {
    Camera* cam = canvas->eventCamera();
    if (!cam) {
      why = fmt::format("({}) is on a world-space canvas that no camera shows", target->Path());
      return false;
    }
    centre = cam->WorldToScreenPoint(centre);
  }
  point = Vector2(centre.x, centre.y);
  // The far edges are exclusive: on a screen 1920 wide, x = 1919.5 passes and x = 1920 does not.
  if (point.x < 0.f || point.y < 0.f || point.x >= static_cast<float>(Screen::width()) ||
      point.y >= static_cast<float>(Screen::height())) {
    why = fmt::format("({}) has its centre off the screen, at ({:.0f}, {:.0f})", target->Path(), point.x, point.y);
    return false;
  }
  EventSystem* events = EventSystem::current();
  if (!events) {
    why = "cannot be tapped: there is no UI system";
    return false;
  }
  auto hits = events->RaycastAll(point);
  if (hits.empty()) {
    why = fmt::format("({}) shows nothing to tap at its centre (hidden, no size, or no raycast target)", target->Path());
    return false;
  }
  GameObject* top = hits.front().gameObject.get();
  // The first hit counts as the topmost. Comparing handlers rather than objects lets the button's
  // own children lie over its centre.
  if (ClickHandlerAbove(top) != target) {
    why = fmt::format("({}) is covered by \"{}\"", target->Path(), top ? top->Path() : std::string("?"));
    return false;
  }
  return true;
}

void ScriptedClick::Register() {
  InputScriptDirective d;
  d.options = {"wait"};
  // An empty string means the entry is accepted. The start function below reads "click" without
  // testing its type, so it relies on this check.
  d.check = [](const nlohmann::json& e) -> std::string {
    const auto& v = e["click"];
    if (!v.is_string() || v.get<std::string>().empty()) return "expected the name (or path) of a button";
    if (e.contains("wait") && (!e["wait"].is_number() || e["wait"].get<double>() < 0.0)) return "\"wait\" is seconds (0 or more)";
    return {};
  };
  d.start = [](const nlohmann::json& e) -> std::unique_ptr<InputScriptDirectiveRun> {
    return std::make_unique<ClickRun>(e["click"].get<std::string>(), e.value("wait", 0.0));
  };
  InputScript::RegisterDirective("click", std::move(d));
}

}  // namespace engine::ui
