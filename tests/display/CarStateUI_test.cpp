// The instrument panel bound to a hand-built car whose engine, gearbox and speed the test sets: speed
// refresh interval, gear letters, the rpm bands and their colour fade, needle and fill, turbo and boost
// gauges, and the damage icons that follow each wheel's and the engine's health.
#include "core/MathExtentions.h"
#include "damage/DamageableObject.h"
#include "display/CarStateUI.h"
#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFixture.h"
#include "vehicles/CarController.h"
#include "vehicles/Wheel.h"

using namespace engine;
using kit::CarStateUI;
using kit::RpmState;
using crumple_test::CanvasJson;

namespace {

/// A car whose state the test sets; it does not simulate.
class TestCar : public kit::CarController {
 public:
  // The empty override means a physics step computes nothing, so the values written by Set and
  // SetTurboBoost stay as they are until the test writes new ones.
  void FixedUpdate() override {}
  // Writes the protected state the panel reads. A positive ChangeGearTimer stands for a gear
  // change in progress; since nothing here counts it down, the change lasts until a later Set
  // without the flag puts the timer back to 0.
  void Set(float rpm, int gear, float speedMs, bool changing = false) {
    engineRPM_ = rpm;
    _CurrentGear = gear;
    currentSpeed_ = speedMs;
    ChangeGearTimer = changing ? 1.f : 0.f;
  }
  // Boost is an amount, not a fraction: the panel measures it against Engine.BoostAmount, so 0.5
  // out of a reserve of 2 shows as a quarter. Turbo is already a 0 to 1 value.
  void SetTurboBoost(float turbo, float boost) {
    currentTurbo_ = turbo;
    boostAmount_ = boost;
  }
};

/// A vehicle that is not a car (a trailer).
class TestTrailer : public kit::VehicleController {
 public:
  void FixedUpdate() override {}
  void SetSpeed(float ms) { currentSpeed_ = ms; }
};

// These repeat the colours authored in kDisplay below and are compared exactly, so a change to one
// has to be made in the other too.
const Color kLow{0.f, 1.f, 0.f, 1.f}, kMedium{1.f, 1.f, 0.f, 1.f}, kHigh{1.f, 0.f, 0.f, 1.f};
const Color kFull{0.f, 0.f, 1.f, 1.f}, kHighHP{0.f, 1.f, 0.f, 1.f}, kLowHP{1.f, 0.f, 0.f, 1.f}, kDead{0.2f, 0.2f, 0.2f, 0.5f};

// The hierarchy the display's references point into, by path from the canvas, so renaming an
// object here means changing its "ref" too. The gear letter and ring are authored in the Low
// colour. The single Wheel image sits inside the grid because the icons made from it become its
// siblings there and are laid out by the same group.
const std::string kDisplay = CanvasJson(R"(
  {"name": "Speed", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "0"}]},
  {"name": "Gear", "components": [{"type": "RectTransform"}, {"type": "Text", "text": "-", "color": [0, 1, 0, 1]}]},
  {"name": "Units", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
  {"name": "Ring", "components": [{"type": "RectTransform"}, {"type": "Image", "color": [0, 1, 0, 1]}]},
  {"name": "Needle", "children": [{"name": "Arrow", "components": [{"type": "RectTransform"}, {"type": "Image"}]}],
   "components": [{"type": "RectTransform"}]},
  {"name": "Fill", "components": [{"type": "RectTransform"}, {"type": "Image", "imageType": "Filled"}]},
  {"name": "Turbo", "children": [{"name": "TurboNeedle", "components": [{"type": "RectTransform"}]}], "components": [{"type": "RectTransform"}]},
  {"name": "Boost", "children": [{"name": "BoostFill", "components": [{"type": "RectTransform"}, {"type": "Image", "imageType": "Filled"}]}],
   "components": [{"type": "RectTransform"}]},
  {"name": "Damage", "components": [{"type": "RectTransform", "sizeDelta": [200, 300]},
     {"type": "GridLayoutGroup", "cellSize": [40, 60], "spacing": [60, 100], "constraintCount": 2}],
   "children": [{"name": "Wheel", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]},
  {"name": "Engine", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
  {"name": "Display", "components": [{"type": "CarStateUI",
     "CurrentSpeedText": {"ref": "Canvas/Speed"}, "CurrentGearText": {"ref": "Canvas/Gear"}, "MeasurementUnits": {"ref": "Canvas/Units"},
     "GearCircleImage": {"ref": "Canvas/Ring"}, "ArrowImage": {"ref": "Canvas/Needle/Arrow"}, "ArrowRotateTransform": {"ref": "Canvas/Needle"},
     "ZeroRpmArrowAngle": 135, "MaxRpmArrowAnle": -135, "FillTachometrImage": {"ref": "Canvas/Fill"}, "ZeroRpmFill": 0, "MaxRpmFill": 0.75,
     "LowRpmColor": [0, 1, 0, 1], "MediumRpmColor": [1, 1, 0, 1], "HighRpmColor": [1, 0, 0, 1], "ChangeColorSpeed": 10,
     "TurboStateGO": {"ref": "Canvas/Turbo"}, "TurboArrowTransform": {"ref": "Canvas/Turbo/TurboNeedle"}, "ZeroTurboAngle": 90, "MaxTurboAngle": -90,
     "BoostStateGO": {"ref": "Canvas/Boost"}, "BoostFillImage": {"ref": "Canvas/Boost/BoostFill"},
     "FullHPPartColor": [0, 0, 1, 1], "HightHPPartColor": [0, 1, 0, 1], "LowHPPartColor": [1, 0, 0, 1], "DeadPartColor": [0.2, 0.2, 0.2, 0.5],
     "WheelImageRef": {"ref": "Canvas/Damage/Wheel"}, "EngineImage": {"ref": "Canvas/Engine"}}]})");

class CarStateUITest : public crumple_test::UiTest {
 protected:
  // The pointers are taken while everything is still active. Binding hides the wheel template and
  // may hide the gauges and the engine icon, and the tests then check those same objects without
  // having to find them again.
  void SetUp() override {
    UiTest::SetUp();
    root = Build(kDisplay).front();
    display = &Get<CarStateUI>("Canvas/Display");
    wheelTemplate = GameObject::Find("Canvas/Damage/Wheel");
    turbo = GameObject::Find("Canvas/Turbo");
    boost = GameObject::Find("Canvas/Boost");
    engineIcon = GameObject::Find("Canvas/Engine");
  }

  /// Four wheels and, optionally, an engine part; MaxRPM 7000, cut-off 6000.
  TestCar* MakeCar(bool withEngine, bool turboBoost) {
    GameObject* g = GameObject::Create("Car");
    // The car stays inactive until its engine values, wheels and engine part are in place, so its
    // components become active on a finished car and not on a half-built one.
    g->SetActive(false);
    auto* car = g->AddComponent<TestCar>();
    car->Engine.MaxRPM = 7000.f;
    car->Engine.CutOffRPM = 6000.f;
    car->Engine.EnableTurbo = car->Engine.EnableBoost = turboBoost;
    car->Engine.BoostAmount = 2.f;
    // The order of creation matters: icon i of the display belongs to Wheels[i], and the grid
    // places the icons in that order, which makes 0 and 1 the front pair.
    for (int i = 0; i < 4; ++i) {
      GameObject* w = GameObject::Create("W" + std::to_string(i));
      w->transform().SetParent(&g->transform());
      car->Wheels.emplace_back(w->AddComponent<kit::Wheel>());
    }
    // Without this block EngineDamageableObject stays unset, which is the case where the display
    // hides its engine icon.
    if (withEngine) {
      GameObject* e = GameObject::Create("EngineBlock");
      e->transform().SetParent(&g->transform());
      car->EngineDamageableObject = e->AddComponent<kit::DamageableObject>();
    }
    g->SetActive(true);
    return car;
  }
  ui::Text& Text(const char* path) { return Get<ui::Text>(path); }

  GameObject* root = nullptr;
  CarStateUI* display = nullptr;
  GameObject *wheelTemplate = nullptr, *turbo = nullptr, *boost = nullptr, *engineIcon = nullptr;
};

TEST_F(CarStateUITest, BindingMakesOneIconPerWheelAndShowsTheCarsGauges) {
  // Read before Initialize on purpose: the unit label is filled in by the display itself and needs
  // no car.
  EXPECT_EQ(Text("Canvas/Units").text, "mph") << "the test settings measure in miles";
  TestCar* car = MakeCar(true, true);
  ASSERT_TRUE(display->Initialize(car));
  ASSERT_EQ(display->WheelImages.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    ui::Image* icon = display->WheelImages[static_cast<size_t>(i)].get();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->gameObject().name(), "Wheel_" + std::to_string(i));
    EXPECT_EQ(icon->gameObject().parent()->name(), "Damage");
    EXPECT_EQ(icon->color, kFull) << "coloured at once";
  }
  EXPECT_FALSE(wheelTemplate->activeSelf());
  EXPECT_EQ(engineIcon->GetComponent<ui::Image>()->color, kFull);
  EXPECT_TRUE(turbo->activeSelf());
  EXPECT_TRUE(boost->activeSelf());
  // One entry per damageable part: four wheels plus the engine block.
  EXPECT_EQ(display->ActionsDict.size(), 5u);
  // The grid lays the copies out like the car's wheels: two columns, front pair on top.
  Step();
  // The layout needs the Step above before positions mean anything. Corner 0 is the lower left one
  // and y grows upward, so the second row has the smaller y.
  auto c0 = display->WheelImages[0]->rectTransform().GetWorldCorners(), c1 = display->WheelImages[1]->rectTransform().GetWorldCorners(),
       c2 = display->WheelImages[2]->rectTransform().GetWorldCorners();
  EXPECT_GT(c1[0].x, c0[0].x);
  EXPECT_NEAR(c1[0].y, c0[0].y, 1e-3f);
  EXPECT_LT(c2[0].y, c0[0].y);
}

TEST_F(CarStateUITest, CarWithoutEnginePartOrTurboHidesThoseAndTrailerShowsSpeedOnly) {
  TestCar* car = MakeCar(false, false);
  display->Initialize(car);
  EXPECT_FALSE(engineIcon->activeSelf());
  EXPECT_FALSE(turbo->activeSelf());
  EXPECT_FALSE(boost->activeSelf());

  GameObject* t = GameObject::Create("Trailer");
  auto* trailer = t->AddComponent<TestTrailer>();
  trailer->SetSpeed(10.f);
  // Fetched before the trailer is bound, so the check at the end reads the same component whatever
  // rebinding does to the objects around it.
  auto& gear = Text("Canvas/Gear");
  // Binds over the car with no unbinding call in between. Initialize itself has to drop the
  // earlier car's icons, or the list would still hold four.
  EXPECT_TRUE(display->Initialize(trailer));
  EXPECT_TRUE(display->WheelImages.empty()) << "the car's icons went with the car";
  Step();
  // The expected text goes through the same conversion and rounding helpers as the kit, so the
  // check holds in miles as well as in kilometres.
  EXPECT_EQ(Text("Canvas/Speed").text, std::to_string(kit::MathExtentions::ToInt(trailer->SpeedInHour())));
  EXPECT_EQ(gear.text, "-") << "no gear for a trailer";
  EXPECT_FALSE(turbo->activeSelf());
}

TEST_F(CarStateUITest, SpeedRefreshesAtMostAsOftenAsAuthored) {
  TestCar* car = MakeCar(false, false);
  display->Initialize(car);
  for (float interval : {0.2f, 0.f}) {
    display->UpdateSpeedTime = interval;
    // Clears what the first pass left on the timer, so the second pass starts with no wait
    // pending.
    display->UpdateSpeedTimer = 0.f;
    int changes = 0;
    std::string last = Text("Canvas/Speed").text;
    for (int f = 0; f < 50; ++f) {  // one second
      // The speed grows by 1 m/s a frame, more than 2 mph, so the whole number shown differs at
      // every refresh. Counting text changes therefore counts refreshes: at most 5 in one second
      // at 0.2 s, and all 50 with an interval of 0.
      car->Set(1000.f, 1, 10.f + static_cast<float>(f));
      Step();
      if (Text("Canvas/Speed").text != last) ++changes;
      last = Text("Canvas/Speed").text;
    }
    if (interval > 0.f) EXPECT_LE(changes, 5) << "every 0.2 s";
    else EXPECT_EQ(changes, 50) << "every frame";
  }
}

TEST_F(CarStateUITest, GearLettersAndNeutralDuringAChange) {
  TestCar* car = MakeCar(false, false);
  display->Initialize(car);
  // Gear 0 is no change from the state the display starts in, so the letter is not rewritten.
  car->Set(900.f, 0, 0.f);
  Step();
  EXPECT_EQ(Text("Canvas/Gear").text, "-") << "the authored content stays until the first change";
  car->Set(3000.f, 2, 10.f);
  Step();
  EXPECT_EQ(Text("Canvas/Gear").text, "2");
  // The gear is already 3 here, yet the running change timer wins and shows N. The next Set clears
  // the timer, so reverse gets its own letter at once.
  car->Set(3000.f, 3, 10.f, true);
  Step();
  EXPECT_EQ(Text("Canvas/Gear").text, "N") << "between two forward gears";
  car->Set(3000.f, -1, 2.f);
  Step();
  EXPECT_EQ(Text("Canvas/Gear").text, "R");
}

TEST_F(CarStateUITest, RpmBandsNeedleAndFill) {
  TestCar* car = MakeCar(false, false);
  display->Initialize(car);
  struct Case {
    float rpm;
    RpmState band;
  };
  // The upper edge is exclusive: 5700, which is 95% of the 6000 cut-off, is still Medium and 5701
  // is High. The list goes up and then down to show that the band follows falling revs too. 3500
  // must stay last, because the needle and fill checks after the loop read the state it leaves.
  for (Case c : {Case{4400.f, RpmState::Low}, Case{4600.f, RpmState::Medium}, Case{5701.f, RpmState::High},
                 Case{5700.f, RpmState::Medium}, Case{3500.f, RpmState::Low}}) {
    car->Set(c.rpm, 3, 20.f);
    Step();
    EXPECT_EQ(display->CurrentRpmState, c.band) << c.rpm << " rpm";
  }
  // Half of MaxRPM: the needle halfway between its angles, the fill halfway.
  EXPECT_NEAR(GameObject::Find("Canvas/Needle")->transform().localEulerAngles().z, 0.f, 1e-3f);
  // 3500 / 7000 = 0.5, which gives 0.375 on the fill's range of 0 to 0.75 and 0 degrees on the
  // needle's range of 135 to -135.
  EXPECT_NEAR(Get<ui::Image>("Canvas/Fill").fillAmount, 0.375f, 1e-5f);
  // This also jumps from Low to High, which starts the fade checked next.
  car->Set(9000.f, 3, 20.f);  // past MaxRPM: the blends stop at their ends
  Step();
  EXPECT_NEAR(Get<ui::Image>("Canvas/Fill").fillAmount, 0.75f, 1e-5f);
  // The High colour fades in over 1/ChangeColorSpeed = 0.1 s, on the ring, the letter and the needle.
  EXPECT_NE(Text("Canvas/Gear").color, kHigh);
  // With the frame already run this makes 7 frames of 0.02 s, 0.14 s in all. That outlasts the 0.1
  // s fade, so the colours can be compared exactly.
  Steps(6);
  EXPECT_EQ(Text("Canvas/Gear").color, kHigh);
  EXPECT_EQ(Get<ui::Image>("Canvas/Ring").color, kHigh);
  EXPECT_EQ(Get<ui::Image>("Canvas/Needle/Arrow").color, kHigh);
  // A change during a fade starts from the colour reached so far.
  car->Set(1000.f, 3, 20.f);
  // Two frames are 0.04 s, less than the 0.1 s fade, so the colour is still between red and green
  // when the band changes again.
  Steps(2);
  Color midway = Text("Canvas/Gear").color;
  car->Set(5000.f, 3, 20.f);
  Step();
  Color next = Text("Canvas/Gear").color;
  // Medium has full red, so red must rise from the midway value. A fade restarted from the Low
  // colour would drop below it, and one started from the High colour would already be at 1.
  EXPECT_GT(next.r, midway.r - 1e-4f);
  EXPECT_LT(next.r, 1.f) << "fading toward medium from where the low fade was";
}

TEST_F(CarStateUITest, TurboNeedleAndBoostBar) {
  TestCar* car = MakeCar(false, true);
  display->Initialize(car);
  // Half turbo lies midway between 90 and -90 degrees, hence 0. Boost is 0.5 / 2 = 0.25.
  car->SetTurboBoost(0.5f, 0.5f);
  Step();
  EXPECT_NEAR(GameObject::Find("Canvas/Turbo/TurboNeedle")->transform().localEulerAngles().z, 0.f, 1e-3f);
  EXPECT_NEAR(Get<ui::Image>("Canvas/Boost/BoostFill").fillAmount, 0.25f, 1e-5f);
  car->Engine.BoostAmount = 0.f;  // a car authored without a reserve: an empty bar, not a division by zero
  Step();
  EXPECT_FLOAT_EQ(Get<ui::Image>("Canvas/Boost/BoostFill").fillAmount, 0.f);
}

TEST_F(CarStateUITest, DamageIconsFollowHealthUntilTheDisplayGoes) {
  TestCar* car = MakeCar(true, false);
  display->Initialize(car);
  kit::Wheel* front = car->Wheels[0].get();
  // No Step follows: the icon is recoloured by the health event itself. At half health the colour
  // is halfway between the low red and the high green; the blue full colour is kept for an
  // undamaged part, as wheel 1 shows.
  front->SetDamage(front->InitHealth * 0.5f);
  Color half = display->WheelImages[0]->color;
  EXPECT_NEAR(half.r, 0.5f, 1e-5f);
  EXPECT_NEAR(half.g, 0.5f, 1e-5f);
  EXPECT_EQ(display->WheelImages[1]->color, kFull);
  car->Wheels[2]->SetDamage(car->Wheels[2]->InitHealth * 2.f);
  EXPECT_EQ(display->WheelImages[2]->color, kDead) << "a lost wheel";
  car->Wheels[3]->Kill();  // raises the health event before health reads 0: the death event recolours
  EXPECT_EQ(display->WheelImages[3]->color, kDead);
  // A quarter of the health lost leaves 0.75, so the blend from red to green keeps 0.25 of the
  // red.
  car->EngineDamageableObject->SetDamage(car->EngineDamageableObject->InitHealth * 0.25f);
  EXPECT_NEAR(engineIcon->GetComponent<ui::Image>()->color.r, 0.25f, 1e-5f);

  // Counts are compared with those before the destruction and not with zero, since a wheel may
  // carry listeners of its own. The car outlives the display here, so a listener left behind would
  // call into a destroyed object.
  size_t before = car->Wheels[1]->OnChangeHealthAction.ListenerCount(), deaths = car->Wheels[1]->OnDeathAction.ListenerCount();
  Object::DestroyImmediate(&display->gameObject());
  EXPECT_EQ(car->Wheels[1]->OnChangeHealthAction.ListenerCount(), before - 1) << "its listeners are removed";
  EXPECT_EQ(car->Wheels[1]->OnDeathAction.ListenerCount(), deaths - 1);
}

TEST_F(CarStateUITest, BindingWithoutAVehicleLeavesItUnbound) {
  LogCapture log;
  EXPECT_FALSE(display->Initialize(nullptr));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Car is null"));
  Step();
  // A frame without a vehicle must run through and leave the authored "0" alone.
  EXPECT_EQ(Text("Canvas/Speed").text, "0");
  EXPECT_TRUE(wheelTemplate->activeSelf()) << "nothing was made";
}

}  // namespace
