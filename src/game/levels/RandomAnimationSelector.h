#pragma once
// Gives the object's animator one of several animation sets, drawn at random when it starts and each
// time it is enabled: entry I for I uniform in [0, entries − 1), so the last entry is never chosen
// (with a single entry, I is 0). Writes "Index Value:" and I as a debug line.

#include <memory>
#include <vector>

#include "engine/assets/FieldsFwd.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace engine {
class Animator;
class AnimatorController;
}  // namespace engine

namespace game {

class RandomAnimationSelector : public engine::Component {
 public:
  engine::Ref<engine::Animator> Anim;
  std::vector<std::shared_ptr<engine::AnimatorController>> OverRiderController;

  void Start() override;
  void OnEnable() override;
  /// The set last given (for tests), -1 before the first.
  int lastIndex() const { return last_; }
  static void Reflect(engine::Fields<RandomAnimationSelector>& f);

 private:
  void Select();
  int last_ = -1;
};

}  // namespace game
