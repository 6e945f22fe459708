#include "game/levels/LevelDriver.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "core/GameController.h"
#include "engine/input/InputScript.h"
#include "engine/input/InputSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Find.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Runtime.h"
#include "engine/time/Time.h"
#include "game/levels/Arrow.h"
#include "game/levels/GameManager.h"
#include "game/levels/LevelManager.h"
#include "game/levels/LevelRoute.h"
#include "game/levels/LevelStateHandler.h"
#include "game/levels/ParkingPoint.h"
#include "game/levels/levelcomplete.h"
#include "game/menus/Constants.h"
#include "vehicles/CarController.h"

namespace game {

namespace {

using engine::Vector3;

constexpr float kDecel = 2.5f;         ///< m/s², the braking the driver plans with when it must stop
constexpr float kStopRadius = 0.6f;    ///< metres from a bay's centre that count as there
constexpr float kSteerFullAt = 28.f;   ///< degrees off the nose that get full lock
constexpr float kWaitForStart = 10.f;  ///< seconds the driver waits for the start button
constexpr float kPanelSettle = 0.8f;   ///< real seconds the end panel is shown before the run ends

/// Every "autopilot" event gets the next number; an older driver stops when a newer one starts.
int& Generation() {
  static int g = 0;
  return g;
}

Vector3 Flat(Vector3 v) {
  v.y = 0.f;
  return v;
}

ParkingPoint* BayOf(engine::Transform* t) {
  if (!t) return nullptr;
  if (auto* p = t->gameObject().GetComponentInChildren<ParkingPoint>()) return p;
  if (engine::Transform* parent = t->parent()) return parent->GetComponent<ParkingPoint>();
  return nullptr;
}

struct Goal {
  Vector3 point{0.f};
  bool stop = false;      ///< park on it (a bay)
  float maxKmh = 0.f;     ///< 0: no limit
  bool valid = false;
};

class DriverRun final : public engine::InputScriptDirectiveRun {
 public:
  DriverRun(bool on, float cruiseKmh) : on_(on), cruiseKmh_(cruiseKmh), generation_(++Generation()) {}

  Step Frame(double /*secondsSinceDue*/, std::string& error) override {
    engine::InputSystem* input = engine::Runtime::Current().GetSystem<engine::InputSystem>();
    if (!input) {
      error = "there is no input system to drive with";
      return Step::Failed;
    }
    input_ = input;
    if (!on_ || generation_ != Generation()) {
      if (!on_) Release(false);
      return Step::Done;
    }
    GameManager* gm = GameManager::Instance.get();
    if (!gm) {
      // Between two levels (a scene being loaded) there is briefly none; a scene without one fails.
      if (seenLevel_ && sinceLevel_ < kWaitForStart) {
        sinceLevel_ += engine::Time::unscaledDeltaTime();
        return Step::Again;
      }
      error = "\"level\" drives a level, and this scene has no game manager";
      return Step::Failed;
    }
    if (gm != level_.get()) NewLevel(*gm);
    if (gm->ended()) {
      Release(true);
      // The run ends a moment after the end panel shows, once it has animated into place, unless the
      // timeline goes on (a click on the next level or retry): then the driver waits for that level.
      if (PanelShown(*gm)) panelFor_ += engine::Time::unscaledDeltaTime();
      engine::InputScript* script = engine::InputScript::Current();
      if (panelFor_ >= kPanelSettle && (!script || !script->eventsLeft())) {
        if (script) script->Finish();
        return Step::Done;
      }
      return Step::Again;
    }
    if (!gm->driving()) {
      Release(true);
      sinceLevel_ += engine::Time::unscaledDeltaTime();
      if (sinceLevel_ > kWaitForStart) {
        error = fmt::format("the level was not started within {:.0f} s (click its start button first)", kWaitForStart);
        return Step::Failed;
      }
      return Step::Again;
    }
    if (gm->paused()) {
      Release(true);
      return Step::Again;
    }
    kit::GameController* gc = kit::GameController::instance.get();
    kit::CarController* car = gc ? gc->PlayerCar1.get() : nullptr;
    if (!car || !car->gameObject().isLive()) return Step::Again;
    Drive(*gm, *car);
    return Step::Again;
  }

 private:
  static bool PanelShown(const GameManager& gm) {
    auto live = [](const engine::Ref<engine::GameObject>& g) { return g && g->isLive(); };
    return live(gm.LevelCompletePanel) || live(gm.LevelFailPanel);
  }

  /// A level appeared (the first, or the next after a scene load): its own route and timings.
  void NewLevel(GameManager& gm) {
    level_ = &gm;
    seenLevel_ = true;
    sinceLevel_ = 0.f;
    panelFor_ = 0.f;
    next_ = 0;
    routeCruise_ = 0.f;
    routeLooked_ = false;
    route_.reset();
    goal_.reset();
    started_ = false;
    reversing_ = false;
    stuckFor_ = backOff_ = 0.f;
  }

  void Set(float vertical, float horizontal, bool handBrake) {
    input_->SetScriptedAxis("Vertical", vertical);
    input_->SetScriptedAxis("Horizontal", horizontal);
    input_->SetScriptedButton("HandBrake", handBrake);
  }
  void Release(bool hold) { Set(0.f, 0.f, hold); }

  /// The next route waypoint not yet reached, or none.
  Goal RouteGoal(const GameManager& gm, const Vector3& carPos) {
    Goal g;
    if (!routeLooked_) {  // once per level: its objects stay where they are
      routeLooked_ = true;
      LevelManager* lm = gm.LevelManagerObject.get();
      engine::GameObject* root = lm ? lm->CurrentLevelRoot() : nullptr;
      route_ = root ? root->GetComponentInChildren<LevelRoute>() : nullptr;
      if (LevelRoute* r = route_.get(); r && r->CruiseKmh > 0.f) routeCruise_ = r->CruiseKmh;
    }
    LevelRoute* route = route_.get();
    if (!route) return g;
    engine::Transform& rt = route->transform();
    while (next_ < rt.childCount()) {
      engine::Transform* wp = rt.GetChild(next_);
      auto* rp = wp->GetComponent<RoutePoint>();
      const float radius = rp ? rp->Radius : 5.f;
      const Vector3 p = wp->position();
      const Vector3 from = next_ > 0 ? rt.GetChild(next_ - 1)->position() : start_;
      const Vector3 seg = Flat(p - from);
      const bool near = glm::length(Flat(p - carPos)) < radius;
      const bool past = glm::dot(seg, seg) > 1e-4f && glm::dot(Flat(carPos - p), seg) > 0.f;
      if (near || past) {
        ++next_;
        continue;
      }
      g.point = p;
      g.maxKmh = rp ? rp->MaxKmh : 0.f;
      g.valid = true;
      return g;
    }
    return g;
  }

  static Goal Aim(engine::Transform* t) {
    Goal g;
    if (ParkingPoint* bay = BayOf(t); bay && bay->gameObject().isLive()) {
      g.point = bay->transform().position();
      g.stop = true;
    } else {
      g.point = t->position();
    }
    g.valid = true;
    return g;
  }

  /// Where to go without a route point: the arrow's target, else the level's own goal (looked up when
  /// the last one found is gone, not every frame).
  Goal LevelGoal() {
    if (Arrow* arrow = Arrow::Instance.get(); arrow && arrow->Target && arrow->Target->gameObject().isLive())
      return Aim(arrow->Target.get());
    if (!goal_ || !goal_->gameObject().isLive()) goal_ = FindGoal();
    return goal_ ? Aim(goal_.get()) : Goal{};
  }

  static engine::Transform* FindGoal() {
    for (ParkingPoint* bay : engine::FindObjectsOfType<ParkingPoint>())
      if (bay->IsParked) return &bay->transform();
    if (engine::GameObject* target = engine::GameObject::FindWithTag(Constants::ArrowTargetTag)) return &target->transform();
    if (auto* finish = engine::FindObjectOfType<levelcomplete>()) return &finish->transform();
    for (LevelStateHandler* h : engine::FindObjectsOfType<LevelStateHandler>())
      if (h->ActionToPerform == GameStateHandler::LevelComplete) return &h->transform();
    return nullptr;
  }

  void Drive(const GameManager& gm, kit::CarController& car) {
    const float dt = engine::Time::deltaTime();
    engine::Transform& t = car.transform();
    const Vector3 pos = t.position();
    if (!started_) {
      start_ = pos;
      started_ = true;
    }
    Goal goal = RouteGoal(gm, pos);
    if (!goal.valid) goal = LevelGoal();
    if (!goal.valid) {
      Release(true);
      return;
    }
    const Vector3 fwd = Flat(t.forward());
    const Vector3 to = Flat(goal.point - pos);
    const float dist = glm::length(to);
    const float angle = dist > 1e-3f && glm::length(fwd) > 1e-3f ? engine::Vec3::SignedAngle(fwd, to, engine::Vec3::up) : 0.f;
    engine::Rigidbody* rb = car.RB();
    const float speed = rb ? glm::dot(rb->velocity(), glm::normalize(fwd + Vector3(0, 0, 1e-6f))) : car.CurrentSpeed();

    // Parked: hold still on the hand brake until the countdown is done.
    if (goal.stop && dist < kStopRadius && std::fabs(speed) < 0.4f) {
      Set(0.f, 0.f, true);
      return;
    }

    // A goal behind the car: back up, turning the nose toward it, until it is ahead again.
    if (!reversing_ && std::fabs(angle) > 110.f && dist > 2.f) reversing_ = true;
    if (reversing_ && std::fabs(angle) < 55.f) reversing_ = false;

    // Stuck against something: back off for a moment.
    const bool wantsToMove = !goal.stop || dist > kStopRadius;
    if (backOff_ <= 0.f && wantsToMove && std::fabs(speed) < 0.4f) stuckFor_ += dt;
    else stuckFor_ = 0.f;
    if (stuckFor_ > 1.5f) {
      backOff_ = 1.2f;
      stuckFor_ = 0.f;
    }
    const float steer = std::clamp(angle / kSteerFullAt, -1.f, 1.f);
    if (backOff_ > 0.f || reversing_) {
      backOff_ -= dt;
      Set(speed > 0.5f ? -1.f : -0.7f, -steer, false);
      return;
    }

    float cruise = (routeCruise_ > 0.f ? routeCruise_ : cruiseKmh_) / 3.6f;
    if (goal.maxKmh > 0.f) cruise = std::min(cruise, goal.maxKmh / 3.6f);
    float desired = cruise * std::clamp(1.f - std::fabs(angle) / 100.f, 0.3f, 1.f);
    if (goal.stop) desired = std::min(desired, std::sqrt(2.f * kDecel * std::max(0.f, dist - 0.3f)));
    const float err = desired - speed;
    float vertical = 0.f;
    if (err > 0.3f) vertical = std::clamp(err * 0.6f, 0.25f, 1.f);
    else if (err < -0.3f) vertical = std::clamp(err * 0.5f, -1.f, -0.15f);
    else vertical = desired > 0.5f ? 0.2f : 0.f;
    Set(vertical, steer, false);
  }

  bool on_;
  float cruiseKmh_;
  int generation_;
  engine::InputSystem* input_ = nullptr;
  int next_ = 0;
  float routeCruise_ = 0.f;
  Vector3 start_{0.f};
  bool started_ = false;
  bool reversing_ = false;
  float stuckFor_ = 0.f, backOff_ = 0.f;
  float panelFor_ = 0.f;
  engine::Ref<GameManager> level_;
  bool routeLooked_ = false;
  engine::Ref<LevelRoute> route_;
  engine::Ref<engine::Transform> goal_;
  bool seenLevel_ = false;
  float sinceLevel_ = 0.f;  ///< real seconds since the level appeared (or was left)
};

}  // namespace

void LevelDriver::Register() {
  engine::InputScriptDirective d;
  d.options = {"speed"};
  d.check = [](const nlohmann::json& e) -> std::string {
    const auto& v = e["autopilot"];
    if (!v.is_string() || (v != "level" && v != "off")) return "expected \"level\" or \"off\"";
    if (e.contains("speed") && (!e["speed"].is_number() || e["speed"].get<double>() <= 0.0 || e["speed"].get<double>() > 250.0))
      return "\"speed\" is a cruising speed in km/h (above 0, at most 250)";
    return {};
  };
  d.start = [](const nlohmann::json& e) -> std::unique_ptr<engine::InputScriptDirectiveRun> {
    return std::make_unique<DriverRun>(e["autopilot"] == "level", static_cast<float>(e.value("speed", 50.0)));
  };
  engine::InputScript::RegisterDirective("autopilot", std::move(d));
}

}  // namespace game
