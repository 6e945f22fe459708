#pragma once
// Places a level template when the level first becomes active: one copy of LevelPrefab at this
// object's pose, as its child; LevelPrefab then refers to the copy. Runs once per scene load (a
// resumed level keeps its copy).

#include "engine/assets/FieldsFwd.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace engine {
class GameObject;
}

namespace game {

class InstatantiateLevels : public engine::Component {
 public:
  engine::Ref<engine::GameObject> LevelPrefab;

  void Start() override;
  static void Reflect(engine::Fields<InstatantiateLevels>& f);
};

}  // namespace game
