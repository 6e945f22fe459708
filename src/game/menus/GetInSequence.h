#pragma once
// The get-in sequence of the showroom, once a car is chosen: the showroom's buttons go away, the
// turntable turns the car's driver's side to the rider (ParkHeading), the rider walks from StartPoint
// to the door (WalkSpeed, the figure's "Walk" clip), opens it, sits, and closes it, and the game moves
// on to level selection (Rider). SkipButton (shown while it plays) goes there at once.
//
// The rider's DoorLocation and SitLocation are placed on the shown car when the sequence starts
// (ShowroomCar::DoorStandPose, SeatPose), so one rider serves cars of every size. Everything runs on
// game time.

#include <vector>

#include "engine/assets/FieldsFwd.h"
#include "engine/assets/Methods.h"
#include "engine/core/Ref.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"

namespace engine {
class Animation;
class GameObject;
class Transform;
}  // namespace engine

namespace game {

class CharacterSelection;
class Rider;
class Turntable;

class GetInSequence : public engine::Component {
 public:
  engine::Ref<Rider> TheRider;
  engine::Ref<engine::Animation> Figure;  ///< clips "Walk", "Stand", "Seated"
  engine::Ref<Turntable> Table;
  engine::Ref<CharacterSelection> Selection;
  engine::Ref<engine::Transform> StartPoint;
  float ParkHeading = 60.f;  ///< degrees: the driver's side toward the camera
  float WalkSpeed = 1.4f;    ///< m/s
  std::vector<engine::Ref<engine::GameObject>> HideWhilePlaying;
  engine::Ref<engine::GameObject> SkipButton;

  /// Starts the sequence; false when it cannot (no rider, no car shown).
  bool Play();
  void Skip();
  bool playing() const { return playing_; }

  void Awake() override;
  static void Reflect(engine::Fields<GetInSequence>& f);
  static void ReflectMethods(engine::Methods<GetInSequence>& m);

 private:
  engine::Routine Run();
  bool playing_ = false;
};

}  // namespace game
