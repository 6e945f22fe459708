#pragma once
// Builds the level buttons of the current mode each time the level panel is shown: exactly as many
// as the mode's gameplay scene holds levels (LevelCatalog), ButtonsPerPage to a page, each page a copy
// of PageTemplate under Content, each button a copy of ButtonTemplate (children "Number", optional
// "Title", and "Lock") that selects its level. It hands the pages, buttons and locks to the locks
// handler (which shows or hides the locks), so put it before the LevelsLocksHandler on the panel.
//
// PageText shows "page / pages"; NextPage and PreviousPage turn the pages (through the locks
// handler's ShowLevelScreen), wrapping neither way.

#include <vector>

#include "engine/assets/FieldsFwd.h"
#include "engine/assets/Methods.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace engine {
class GameObject;
class Transform;
namespace ui {
class ScrollView;
class Text;
}  // namespace ui
}  // namespace engine

namespace game {

class LevelSelection;
class LevelsLocksHandler;

class LevelGrid : public engine::Component {
 public:
  engine::Ref<engine::GameObject> ButtonTemplate;
  engine::Ref<engine::GameObject> PageTemplate;
  engine::Ref<engine::Transform> Content;
  int ButtonsPerPage = 8;
  engine::Ref<LevelSelection> Selection;
  engine::Ref<LevelsLocksHandler> Locks;
  engine::Ref<engine::ui::Text> PageText;
  engine::Ref<engine::ui::Text> ModeText;  ///< "Mode 1"...

  void Awake() override;
  void OnEnable() override;
  void NextPage();
  void PreviousPage();
  int builtMode() const { return builtMode_; }
  int pageCount() const { return static_cast<int>(pages_.size()); }
  int currentPage() const;  ///< 0-based

  static void Reflect(engine::Fields<LevelGrid>& f);
  static void ReflectMethods(engine::Methods<LevelGrid>& m);

 private:
  void Build(int mode);
  void ShowPageText(int page);
  engine::ui::ScrollView* View() const;
  std::vector<engine::Ref<engine::GameObject>> pages_;
  int builtMode_ = -1;
  int shownPage_ = 0;
};

}  // namespace game
