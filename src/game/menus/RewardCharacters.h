#pragma once
// A car's unlock-by-videos button: each rewarded video watched to the end counts one (WatchedText
// shows "counted/needed", "0/3"); at VideoCount the car becomes owned, the car-selection screen
// refreshes its locks and the button goes away. A video skipped or failed counts nothing. The count
// is not stored: it starts again from its authored value each time the scene loads.

#include <string>

#include "engine/assets/FieldsFwd.h"
#include "engine/assets/Methods.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace engine::ui {
class Text;
}

namespace game {

class RewardCharacters : public engine::Component {
 public:
  int CharacterIndex = 0;
  int VideoCount = 0;
  int Counter = 0;
  engine::Ref<engine::ui::Text> WatchedText;

  void Start() override;
  void WatchVideo();
  /// What a closed video does (the rewarded callback).
  void OnVideoClosed(bool completed, const std::string& advertiser);

  static void Reflect(engine::Fields<RewardCharacters>& f);
  static void ReflectMethods(engine::Methods<RewardCharacters>& m);

 private:
  void ShowCount();
};

}  // namespace game
