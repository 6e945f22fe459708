/*
 * Connects menu buttons to scene loading and switches two panels by key. Awake adds the click
 * handlers and sets what starts hidden; Update then polls the keys. The static accessors only wrap
 * stored preferences and touch no menu state.
 */
#include "display/Menu.h"

#include "engine/assets/Serialize.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Button.h"

namespace kit {

namespace {
constexpr const char* kGamepadP1Key = "GamePadP1";
constexpr const char* kGamepadP2Key = "GamePadP2";
}  // namespace

void Menu::Reflect(engine::Fields<Menu>& f) {
  f("ButtonScenes", &Menu::ButtonScenes)("CanHideMainMenu", &Menu::CanHideMainMenu)("MainParent", &Menu::MainParent)(
      "HelpUIParent", &Menu::HelpUIParent);
}

// The default 0 is also a valid index, so a player who never chose reads the same as one who chose
// the first pad.
int32_t Menu::LastSelectedGamepadP1() { return engine::PlayerPrefs::GetInt(kGamepadP1Key, 0); }
void Menu::SetLastSelectedGamepadP1(int32_t index) { engine::PlayerPrefs::SetInt(kGamepadP1Key, index); }
int32_t Menu::LastSelectedGamepadP2() { return engine::PlayerPrefs::GetInt(kGamepadP2Key, 0); }
void Menu::SetLastSelectedGamepadP2(int32_t index) { engine::PlayerPrefs::SetInt(kGamepadP2Key, index); }

void Menu::Awake() {
  if (CanHideMainMenu)
    if (auto* m = MainParent.get()) m->SetActive(false);
  for (const ButtonScene& bs : ButtonScenes) {
    engine::ui::Button* b = bs.Btn.get();
    if (!b) {
      engine::Log::Warning("[{}] a menu entry for scene \"{}\" has no button", objectName(), bs.Scene.SceneName);
      continue;
    }
    // The handler keeps its own copy of the name, so it does not depend on the ButtonScenes entry
    // later.
    std::string scene = bs.Scene.SceneName;
    b->onClick.Add(*this, [scene] {
      // An entry without a scene name still gets its handler; the error appears on the click, not
      // at start.
      if (scene.empty()) {
        engine::Log::Error("a menu button names no scene");
        return;
      }
      engine::Runtime::Current().LoadScene(scene);
    });
  }
  if (engine::Application::isMobilePlatform())
    if (auto* h = HelpUIParent.get()) h->SetActive(false);
}

void Menu::Update() {
  if (engine::Input::GetKeyDown(engine::KeyCode::F1))
    if (auto* h = HelpUIParent.get()) h->SetActive(!h->activeSelf());
  if (CanHideMainMenu && engine::Input::GetKeyDown(engine::KeyCode::Escape)) {
    if (auto* m = MainParent.get()) {
      // The build list is read on each press, so the choice between toggling and hiding is not
      // fixed at start.
      if (engine::Runtime::Current().buildList().size() >= 2) m->SetActive(!m->activeSelf());
      else m->SetActive(false);
    }
  }
}

}  // namespace kit
