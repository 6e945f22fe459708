#pragma once
// The loading screen: loads Constants::SceneToLoad in the background and shows how far it is, as a
// bar (the fill amount of LoadingBarFG) and a per-cent text. The engine reports 0.9 once the scene is
// ready and only waiting to be switched to, so the shown fraction is progress / 0.9, clamped to 0..1,
// and the text is that × 100 rounded to the nearest whole number (halves to even) with "%".
//
// A scene that cannot be loaded (missing or broken file) is not a dead end: the text says so, the
// error is logged, and after a few seconds the game goes back to the main menu (LoadButton tries
// again at once; a broken main menu stays on the message).

#include <memory>
#include <string>

#include "engine/assets/FieldsFwd.h"
#include "engine/assets/Methods.h"
#include "engine/core/Ref.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"

namespace engine {
class AsyncOperation;
namespace ui {
class Image;
class Text;
}  // namespace ui
}  // namespace engine

namespace game {

class Loading : public engine::Component {
 public:
  engine::Ref<engine::ui::Image> LoadingBarFG;
  engine::Ref<engine::ui::Text> LoadingText;
  float FailureReturnDelay = 4.f;  ///< seconds on the failure message before the main menu

  void Start() override;
  /// Starts the loading routine again; no click.
  void LoadButton();
  /// The text for a load progress (0..1, the engine's scale): "0%" to "100%".
  static std::string ProgressText(float progress);
  static float ShownFraction(float progress);

  static void Reflect(engine::Fields<Loading>& f);
  static void ReflectMethods(engine::Methods<Loading>& m);

 private:
  engine::Routine LoadRoutine();
  void Show(float fraction);
  engine::RoutineHandle routine_;
};

}  // namespace game
