/*
 * Turns the level count of the current mode's scene into pages of numbered buttons under Content.
 * Enabling the panel rebuilds them only when the mode differs from the one last built, then goes
 * back to the first page and runs the lock pass. Build fills the locks handler's lists while it
 * creates the objects, so that pass has to come after it. Page turns are also handed to the locks
 * handler, which counts pages from 1 while this class counts from 0.
 */
#include "game/menus/LevelGrid.h"

#include <fmt/format.h>

#include "engine/assets/Instantiate.h"
#include "engine/assets/Serialize.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "game/menus/Constants.h"
#include "game/menus/LevelCatalog.h"
#include "game/menus/LevelSelection.h"
#include "game/menus/LevelsLocksHandler.h"

namespace game {

void LevelGrid::Reflect(engine::Fields<LevelGrid>& f) {
  f("ButtonTemplate", &LevelGrid::ButtonTemplate)("PageTemplate", &LevelGrid::PageTemplate)("Content", &LevelGrid::Content)(
      "ButtonsPerPage", &LevelGrid::ButtonsPerPage)("Selection", &LevelGrid::Selection)("Locks", &LevelGrid::Locks)(
      "PageText", &LevelGrid::PageText)("ModeText", &LevelGrid::ModeText);
}

void LevelGrid::ReflectMethods(engine::Methods<LevelGrid>& m) {
  m("NextPage", &LevelGrid::NextPage)("PreviousPage", &LevelGrid::PreviousPage);
}

engine::ui::ScrollView* LevelGrid::View() const {
  engine::Transform* c = Content.get();
  return c ? c->GetComponentInParent<engine::ui::ScrollView>() : nullptr;
}

void LevelGrid::Awake() {
  if (auto* v = View()) v->onPageChanged.Add(*this, [this](int p) { ShowPageText(p); });
}

void LevelGrid::OnEnable() {
  // builtMode_ starts at -1, so the first enable with mode 1 or 2 always builds.
  if (Constants::CurrentMode != builtMode_) Build(Constants::CurrentMode);
  if (auto* t = ModeText.get()) t->text = fmt::format("Mode {}", Constants::CurrentMode);
  if (auto* v = View()) v->SetPage(0, false);
  ShowPageText(0);
  // The handler's own OnEnable may have run before the lists were filled, so the locks are set
  // again here.
  if (auto* l = Locks.get()) l->RefreshLocks();
}

void LevelGrid::Build(int mode) {
  for (auto& p : pages_)
    if (auto* g = p.get()) {
      g->SetActive(false);  // out of the layout now; freed at the end of the frame
      engine::Object::Destroy(g);
    }
  pages_.clear();
  // Set before the checks below, so a missing reference is reported when the mode changes and not
  // at every enable.
  builtMode_ = mode;
  engine::GameObject* button = ButtonTemplate.get();
  engine::GameObject* page = PageTemplate.get();
  engine::Transform* content = Content.get();
  LevelsLocksHandler* locks = Locks.get();
  if (!button || !page || !content || !locks) {
    engine::Log::Error("[{}] LevelGrid needs ButtonTemplate, PageTemplate, Content and Locks", objectName());
    return;
  }
  const LevelCatalog& catalog = LevelCatalog::Get(Constants::GameSceneOf(mode));
  // At least 1, because the loop divides by it.
  int perPage = std::max(1, ButtonsPerPage);
  // The old entries refer to the pages just destroyed. All three lists are refilled below in level
  // and page order.
  locks->Locks.clear();
  locks->LevelButtons.clear();
  locks->LevelScreens.clear();
  engine::GameObject* currentPage = nullptr;
  for (int i = 0; i < catalog.count(); ++i) {
    // The first level always opens a page, so currentPage is set before a button needs it. With 8
    // to a page, level 9 (i = 8) opens Page2.
    if (i % perPage == 0) {
      currentPage = engine::Instantiate(*page, content);
      currentPage->setName(fmt::format("Page{}", i / perPage + 1));
      // Pages side by side from the content's left edge (the template is anchored left-middle).
      if (auto* r = currentPage->GetComponent<engine::ui::RectTransform>())
        r->setAnchoredPosition({static_cast<float>(i / perPage) * r->rect().width, 0.f});
      // Switched on explicitly, so the template itself may be kept inactive; the buttons below are
      // treated the same way.
      currentPage->SetActive(true);
      pages_.emplace_back(currentPage);
      locks->LevelScreens.emplace_back(currentPage);
    }
    engine::GameObject* b = engine::Instantiate(*button, &currentPage->transform());
    const int number = i + 1;
    b->setName(fmt::format("Level{}", number));
    b->SetActive(true);
    if (auto* t = b->transform().Find("Number")) {
      if (auto* text = t->GetComponent<engine::ui::Text>()) text->text = std::to_string(number);
    }
    if (auto* t = b->transform().Find("Title")) {
      if (auto* text = t->GetComponent<engine::ui::Text>()) text->text = catalog.title(i);
    }
    engine::Transform* lock = b->transform().Find("Lock");
    // A button without a "Lock" child still adds a null entry: RefreshLocks pairs locks and
    // buttons by index, and a gap would shift all later levels.
    locks->Locks.emplace_back(lock ? &lock->gameObject() : nullptr);
    auto* btn = b->GetComponent<engine::ui::Button>();
    locks->LevelButtons.emplace_back(btn);
    if (btn) {
      btn->focusFirst = i == 0;
      btn->navigation.mode = engine::ui::NavigationMode::Automatic;
      // `number` is captured by value, so each button keeps its own 1-based level.
      btn->onClick.Add(*this, [this, number] {
        if (auto* s = Selection.get()) s->SelectLevel(number);
      });
    }
  }
  // The content holds the pages exactly, so that a paging view has as many pages as there are.
  auto* contentRect = content->GetComponent<engine::ui::RectTransform>();
  // Measured on the template, which exists even when no page was made. Ten levels at 8 to a page
  // give 2 pages and a content twice the template's width; with no levels it stays one page wide.
  auto* pageRect = page->GetComponent<engine::ui::RectTransform>();
  if (contentRect && pageRect)
    contentRect->sizeDelta = {static_cast<float>(std::max<size_t>(1, pages_.size())) * pageRect->rect().width, pageRect->rect().height};
}

int LevelGrid::currentPage() const {
  // A snapping view can be swiped, so it is asked for its page; otherwise the last page shown
  // counts.
  if (auto* v = View(); v && v->snapToPages) return v->currentPage();
  return shownPage_;
}

void LevelGrid::ShowPageText(int page) {
  shownPage_ = page;
  if (auto* t = PageText.get()) t->text = pages_.empty() ? "" : fmt::format("{} / {}", page + 1, pages_.size());
}

void LevelGrid::NextPage() {
  int p = currentPage();
  if (p + 1 >= pageCount()) return;
  // p is 0-based and ShowLevelScreen 1-based, so the next page is p + 2: from the first page (p =
  // 0) it asks for screen 2.
  if (auto* l = Locks.get()) l->ShowLevelScreen(p + 2);
  if (!View()) ShowPageText(p + 1);
}

void LevelGrid::PreviousPage() {
  int p = currentPage();
  if (p <= 0) return;
  // The previous page is p - 1 counted from 0, which is p counted from 1.
  if (auto* l = Locks.get()) l->ShowLevelScreen(p);
  if (!View()) ShowPageText(p - 1);
}

}  // namespace game
