/*
 * Plays a timed scene in which a rider walks to the shown car and gets in. Play checks that it can
 * start, swaps the buttons and launches Run, a coroutine that parks the turntable, places the
 * rider's door and seat targets, moves the rider and then triggers the door and sitting steps.
 * Skip asks the rider for the next scene straight away. Run does not load a scene itself; it
 * relies on the rider for that.
 */
#include "game/menus/GetInSequence.h"

#include "engine/animation/Animation.h"
#include "engine/assets/Serialize.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"
#include "game/levels/Rider.h"
#include "game/menus/CharacterSelection.h"
#include "game/menus/SceneFlow.h"
#include "game/menus/ShowroomCar.h"
#include "game/menus/Turntable.h"

namespace game {

void GetInSequence::Reflect(engine::Fields<GetInSequence>& f) {
  f("Rider", &GetInSequence::TheRider)("Figure", &GetInSequence::Figure)("Turntable", &GetInSequence::Table)(
      "Selection", &GetInSequence::Selection)("StartPoint", &GetInSequence::StartPoint)("ParkHeading", &GetInSequence::ParkHeading)(
      "WalkSpeed", &GetInSequence::WalkSpeed)("HideWhilePlaying", &GetInSequence::HideWhilePlaying)(
      "SkipButton", &GetInSequence::SkipButton);
}

void GetInSequence::ReflectMethods(engine::Methods<GetInSequence>& m) { m("Skip", &GetInSequence::Skip); }

void GetInSequence::Awake() {
  if (auto* s = SkipButton.get()) s->SetActive(false);
  if (auto* r = TheRider.get()) r->gameObject().SetActive(false);
}

// True also covers a sequence already under way, so a second press starts no second routine. False
// leaves the screen untouched, and the caller has to move on by itself.
bool GetInSequence::Play() {
  if (playing_) return true;
  Rider* rider = TheRider.get();
  CharacterSelection* sel = Selection.get();
  if (!rider || !sel || sel->CharacterIndex < 0 || sel->CharacterIndex >= sel->carCount()) return false;
  playing_ = true;
  for (auto& g : HideWhilePlaying)
    if (auto* o = g.get()) o->SetActive(false);
  if (auto* s = SkipButton.get()) s->SetActive(true);
  StartRoutine(Run());
  return true;
}

void GetInSequence::Skip() {
  SceneFlow::Click();
  if (Rider* r = TheRider.get()) r->NextScene();
}

engine::Routine GetInSequence::Run() {
  Rider* rider = TheRider.get();
  CharacterSelection* sel = Selection.get();
  engine::GameObject* model = sel->CharacterModels[static_cast<size_t>(sel->CharacterIndex)].get();
  ShowroomCar* car = model ? model->GetComponent<ShowroomCar>() : nullptr;
  if (Turntable* t = Table.get()) {
    t->ParkAt(ParkHeading, 0.8f);
    co_await engine::WaitForSeconds(0.85f);
  }
  engine::Vector3 standAt, seatAt;
  engine::Quaternion standRot, seatRot;
  // The poses are taken only after the wait for the turntable, because a pose read earlier would
  // belong to the car's old heading.
  if (!car || !car->DoorStandPose(standAt, standRot) || !car->SeatPose(seatAt, seatRot)) {
    engine::Log::Error("[{}] GetInSequence: the shown car has no door or seat for the rider", objectName());
    rider->NextScene();
    co_return;
  }
  if (auto* d = rider->DoorLocation.get()) {
    d->setPosition(standAt);
    d->setRotation(standRot);
  }
  if (auto* s = rider->SitLocation.get()) {
    s->setPosition(seatAt);
    s->setRotation(seatRot);
  }

  engine::Transform& body = rider->transform();
  engine::Vector3 from = StartPoint ? StartPoint->position() : standAt + engine::Vector3(-4.f, 0.f, 0.f);
  body.setPosition(from);
  body.setLocalScale(engine::Vector3(1.f));
  rider->gameObject().SetActive(true);
  if (auto* fig = Figure.get()) fig->Play("Walk");
  engine::Vector3 path = standAt - from;
  // The walk stays level at the start point's height, and the rider does not tilt when facing
  // along it.
  path.y = 0.f;
  float length = engine::Vec3::Magnitude(path);
  // A start point at the door gives no direction to face, and dividing by its length would fail.
  if (length > 1e-3f) body.setRotation(engine::Quat::LookRotation(path / length));
  // 4 m at 1.4 m/s takes about 2.86 s. The floor of 0.1 keeps a zero or negative WalkSpeed from
  // breaking the division.
  float walked = 0.f, seconds = length / std::max(0.1f, WalkSpeed);
  while (walked < seconds) {
    co_await engine::NextFrame();
    // Capped at the full time, so the last step lands exactly on the end of the path however long
    // the frame was. A zero-length walk skips the loop, and with it the division by seconds.
    walked = std::min(seconds, walked + engine::Time::deltaTime());
    body.setPosition(from + path * (walked / seconds));
  }
  if (auto* fig = Figure.get()) fig->Play("Stand");
  rider->OpenDoor();
  co_await engine::WaitForSeconds(0.9f);
  if (auto* fig = Figure.get()) fig->Play("Seated");
  rider->Sit();
  co_await engine::WaitForSeconds(0.6f);
  rider->CloseDoor();
}

}  // namespace game
