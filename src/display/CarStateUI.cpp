/*
 * Drives the instrument panel from the bound vehicle. Initialize clears the previous binding,
 * shows or hides the turbo and boost groups and ties icons to the wheels and the engine. After
 * that, data takes two paths: Update polls speed, gear and rpm, while part health arrives through
 * listeners that recolour one icon at a time. The colour fade runs as a routine beside Update, and
 * setColorRoutine_ links the two.
 */
#include "display/CarStateUI.h"

#include <string>

#include "core/B.h"
#include "core/MathExtentions.h"
#include "damage/DamageableObject.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/Serialize.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "vehicles/CarController.h"
#include "vehicles/Wheel.h"

namespace kit {

// Only authored fields are registered here, after those of the base; run-time state such as
// WheelImages and the listener lists stays out.
void CarStateUI::Reflect(engine::Fields<CarStateUI>& f) {
  f.Inherit<InitializePlayer>();
  f("UpdateSpeedTime", &CarStateUI::UpdateSpeedTime)("CurrentSpeedText", &CarStateUI::CurrentSpeedText)(
      "CurrentGearText", &CarStateUI::CurrentGearText)("MeasurementUnits", &CarStateUI::MeasurementUnits)(
      "GearCircleImage", &CarStateUI::GearCircleImage)("ArrowImage", &CarStateUI::ArrowImage)(
      "ArrowRotateTransform", &CarStateUI::ArrowRotateTransform)("ZeroRpmArrowAngle", &CarStateUI::ZeroRpmArrowAngle)(
      "MaxRpmArrowAnle", &CarStateUI::MaxRpmArrowAnle)("FillTachometrImage", &CarStateUI::FillTachometrImage)(
      "ZeroRpmFill", &CarStateUI::ZeroRpmFill)("MaxRpmFill", &CarStateUI::MaxRpmFill)("LowRpmColor", &CarStateUI::LowRpmColor)(
      "MediumRpmColor", &CarStateUI::MediumRpmColor)("HighRpmColor", &CarStateUI::HighRpmColor)(
      "ChangeColorSpeed", &CarStateUI::ChangeColorSpeed)("TurboStateGO", &CarStateUI::TurboStateGO)(
      "TurboArrowTransform", &CarStateUI::TurboArrowTransform)("ZeroTurboAngle", &CarStateUI::ZeroTurboAngle)(
      "MaxTurboAngle", &CarStateUI::MaxTurboAngle)("BoostStateGO", &CarStateUI::BoostStateGO)(
      "BoostFillImage", &CarStateUI::BoostFillImage)("ZeroBoostFillAmount", &CarStateUI::ZeroBoostFillAmount)(
      "MaxBoostFillAmount", &CarStateUI::MaxBoostFillAmount)("FullHPPartColor", &CarStateUI::FullHPPartColor)(
      "HightHPPartColor", &CarStateUI::HightHPPartColor)("LowHPPartColor", &CarStateUI::LowHPPartColor)(
      "DeadPartColor", &CarStateUI::DeadPartColor)("MaxLocalDistanceBetweenWheels", &CarStateUI::MaxLocalDistanceBetweenWheels)(
      "WheelImageRef", &CarStateUI::WheelImageRef)("EngineImage", &CarStateUI::EngineImage);
}

void CarStateUI::Awake() {
  const GameSettings* gs = B::GameSettings();
  // Without game settings the label falls back to kmh. It is written once, so a later change of
  // the setting does not reach it.
  bool km = !gs || gs->EnumMeasurementSystem == MeasurementSystem::KM;
  if (engine::ui::Text* t = MeasurementUnits.get()) t->text = km ? "kmh" : "mph";
}

// Undoes what Listen and the icon loop of Initialize built. Each id is removed from the event of
// the part it was stored with, and parts that are gone are skipped. The icons' whole objects are
// destroyed, not just their Image components.
void CarStateUI::Unbind() {
  for (auto& [part, id] : ActionsDict)
    if (DamageableObject* p = part.get()) p->OnChangeHealthAction.Remove(id);
  ActionsDict.clear();
  for (auto& [part, id] : DeathActions)
    if (DamageableObject* p = part.get()) p->OnDeathAction.Remove(id);
  DeathActions.clear();
  for (auto& img : WheelImages)
    if (engine::ui::Image* i = img.get()) engine::Object::Destroy(&i->gameObject());
  WheelImages.clear();
}

// Adds one recolouring function to both events of a part. It holds Refs and checks them on each
// call, and it ignores its float argument, because OnChangeHealthPart reads the health from the
// part itself.
void CarStateUI::Listen(DamageableObject& part, engine::ui::Image& image) {
  engine::Ref<DamageableObject> p(&part);
  engine::Ref<engine::ui::Image> img(&image);
  auto listener = [this, p, img](float) {
    if (p && img) OnChangeHealthPart(p.get(), img.get());
  };
  listener(0.f);  // the icon gets its colour now
  ActionsDict.emplace_back(p, part.OnChangeHealthAction.Add(*this, listener));
  DeathActions.emplace_back(p, part.OnDeathAction.Add(*this, [listener] { listener(0.f); }));
}

bool CarStateUI::Initialize(VehicleController* vehicle) {
  // When the base returns false, the icons and listeners stay as they are and the caller learns
  // whether a binding stands.
  if (!InitializePlayer::Initialize(vehicle)) return IsInitialized();
  // Bound again (another car): the previous car's icons and listeners go first.
  Unbind();
  CarController* car = Car();
  if (engine::GameObject* g = TurboStateGO.get()) g->SetActive(car && car->Engine.EnableTurbo);
  if (engine::GameObject* g = BoostStateGO.get()) g->SetActive(car && car->Engine.EnableBoost);

  const auto& wheels = Vehicle()->Wheels;
  // Sized before the loop so that index i stays wheel i even where a copy fails; that entry is
  // then left empty.
  WheelImages.assign(wheels.size(), {});
  if (engine::ui::Image* tmpl = WheelImageRef.get()) {
    engine::GameObject& src = tmpl->gameObject();
    engine::Transform* parent = src.transform().parent();
    for (size_t i = 0; i < wheels.size(); ++i) {
      engine::GameObject* copy = engine::Instantiate(src, parent, false);
      if (!copy) continue;
      copy->setName(src.name() + "_" + std::to_string(i));
      // The template is hidden at the end of the first binding, so copies made on a later one need
      // switching on explicitly.
      copy->SetActive(true);
      engine::ui::Image* image = copy->GetComponent<engine::ui::Image>();
      WheelImages[i] = image;
      if (Wheel* w = wheels[i].get(); w && image) Listen(*w, *image);
    }
    src.SetActive(false);
  }

  DamageableObject* engineDO = car ? car->EngineDamageableObject.get() : nullptr;
  if (engineDO && EngineImage) Listen(*engineDO, *EngineImage);
  else if (engine::ui::Image* e = EngineImage.get()) e->gameObject().SetActive(false);
  return IsInitialized();
}

void CarStateUI::OnChangeHealthPart(DamageableObject* part, engine::ui::Image* image) {
  if (!part || !image) return;
  // Used as a fraction: 0.25 gives the colour a quarter of the way from LowHPPartColor to
  // HightHPPartColor. The two end colours apply from 1 up and from 0 down.
  float p = part->HealthPercent;
  if (p >= 1.f) image->color = FullHPPartColor;
  else if (p <= 0.f) image->color = DeadPartColor;
  else image->color = engine::Color::Lerp(LowHPPartColor, HightHPPartColor, p);
}

void CarStateUI::Update() {
  if (!IsInitialized()) return;
  VehicleController* vehicle = Vehicle();
  if (!vehicle) return;  // the vehicle is gone (a repair replaces it, and binds a new display)
  // The text is written on the frame after the timer runs out. With UpdateSpeedTime 0.25 and
  // frames of 0.1 s the timer goes 0.15, 0.05, -0.05, and the next frame writes, 0.4 s after the
  // last time.
  if (UpdateSpeedTimer <= 0.f) {
    if (engine::ui::Text* t = CurrentSpeedText.get()) t->text = std::to_string(MathExtentions::ToInt(vehicle->SpeedInHour()));
    UpdateSpeedTimer = UpdateSpeedTime;
  } else {
    UpdateSpeedTimer -= engine::Time::deltaTime();
  }

  CarController* car = Car();
  if (!car) return;  // a trailer shows its speed only

  // During a gear change the panel shows neutral, whatever gear the car reports.
  int gear = car->InChangeGear() ? 0 : car->CurrentGear();
  if (gear != CurrentGear) {
    CurrentGear = gear;
    if (engine::ui::Text* t = CurrentGearText.get()) t->text = gear < 0 ? RearGear : gear == 0 ? NeutralGear : std::to_string(gear);
  }

  const EngineConfig& e = car->Engine;
  const float rpm = car->EngineRPM();
  // Shared by needle and fill: 4000 rpm with MaxRPM 8000 gives 0.5, halfway between their end
  // values. A MaxRPM of 0 gives 0 instead of a division by zero.
  float a = e.MaxRPM > 0.f ? rpm / e.MaxRPM : 0.f;
  if (engine::Transform* needle = ArrowRotateTransform.get())
    needle->setLocalRotation(engine::Quat::AngleAxis(engine::Mathf::Lerp(ZeroRpmArrowAngle, MaxRpmArrowAnle, a), engine::Vec3::forward));
  if (engine::ui::Image* fill = FillTachometrImage.get()) fill->fillAmount = engine::Mathf::Lerp(ZeroRpmFill, MaxRpmFill, a);

  // High is tested first because its range also passes the Medium test. With CutOffRPM 7000, High
  // starts above 6700 and Medium above 5500; exactly 6700 is still Medium.
  RpmState band = rpm > e.CutOffRPM - 300.f ? RpmState::High : rpm > e.CutOffRPM - 1500.f ? RpmState::Medium : RpmState::Low;
  if (band != CurrentRpmState) {
    CurrentRpmState = band;
    // Two fades at once would write different colours to the same widgets, so the running one has
    // to stop before the next starts.
    if (setColorRoutine_) StopRoutine(setColorRoutine_);
    const engine::Color& target = band == RpmState::High ? HighRpmColor : band == RpmState::Medium ? MediumRpmColor : LowRpmColor;
    setColorRoutine_ = StartRoutine(DoSetColor(target));
  }

  if (e.EnableTurbo)
    if (engine::Transform* t = TurboArrowTransform.get())
      t->setLocalRotation(engine::Quat::AngleAxis(engine::Mathf::Lerp(ZeroTurboAngle, MaxTurboAngle, car->CurrentTurbo()), engine::Vec3::forward));
  // The bar shows the car's amount as a share of the configured one: 3 of 4 gives 0.75, and a
  // configured 0 gives an empty share.
  if (e.EnableBoost)
    if (engine::ui::Image* b = BoostFillImage.get())
      b->fillAmount = engine::Mathf::Lerp(ZeroBoostFillAmount, MaxBoostFillAmount, e.BoostAmount > 0.f ? car->BoostAmount() / e.BoostAmount : 0.f);
}

// The colour is taken by value because the routine goes on after its caller has returned.
engine::Routine CarStateUI::DoSetColor(engine::Color targetColor) {
  float t = 0.f;
  // One widget supplies the start colour for all three: the gear text, else the ring. With
  // neither, start equals target and nothing fades.
  engine::Color start = CurrentGearText ? CurrentGearText->color : GearCircleImage ? GearCircleImage->color : targetColor;
  auto give = [this](const engine::Color& c) {
    if (auto* g = CurrentGearText.get()) g->color = c;
    if (auto* g = GearCircleImage.get()) g->color = c;
    if (auto* g = ArrowImage.get()) g->color = c;
  };
  while (t < 1.f) {
    // At speed 10 and frames of 0.04 s, t runs 0.4, 0.8, 1.2, so the fade takes three steps.
    t += engine::Time::deltaTime() * ChangeColorSpeed;
    give(engine::Color::Lerp(start, targetColor, t));
    co_await engine::NextFrame();
  }
  // The last t usually overshoots 1, so the exact target is set once more.
  give(targetColor);
  // An empty handle tells Update that there is no fade to stop.
  setColorRoutine_ = {};
}

// The listeners capture this panel, so they must not stay on parts that outlive it. Unlike Unbind,
// this leaves WheelImages alone.
void CarStateUI::OnDestroy() {
  for (auto& [part, id] : ActionsDict)
    if (DamageableObject* p = part.get()) p->OnChangeHealthAction.Remove(id);
  ActionsDict.clear();
  for (auto& [part, id] : DeathActions)
    if (DamageableObject* p = part.get()) p->OnDeathAction.Remove(id);
  DeathActions.clear();
}

}  // namespace kit
