#pragma once
// The rider of the showroom who gets into the shown car. Its operations are the steps of the get-in
// sequence (GetInSequence plays them in turn):
//
//   OpenDoor()   the first door of Door whose object is active (the shown car's; the others are
//                hidden with their cars) plays "Open Door", and the rider steps to DoorLocation
//   Sit()        the rider moves to SitLocation and takes a local scale of 0.8
//   CloseDoor()  that door plays "Close Door", and 0.5 s later NextScene()
//   NextScene()  on to level selection through the loading screen
//
// With no door shown, OpenDoor and CloseDoor do nothing.

#include <vector>

#include "engine/assets/FieldsFwd.h"
#include "engine/assets/Methods.h"
#include "engine/core/Ref.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"

namespace engine {
class Animation;
class Transform;
}  // namespace engine

namespace game {

class Rider : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Animation>> Door;  ///< the driver's door of each car
  engine::Ref<engine::Transform> SitLocation;
  engine::Ref<engine::Transform> DoorLocation;

  void OpenDoor();
  void Sit();
  void CloseDoor();
  void NextScene();
  /// The door of the car shown now, or null.
  engine::Animation* ActiveDoor() const;

  static void Reflect(engine::Fields<Rider>& f);
  static void ReflectMethods(engine::Methods<Rider>& m);

 private:
  engine::Routine NextSceneAfter(float seconds);
};

}  // namespace game
