/*
 * Runs a car showroom where one index picks the model, price, name and stats on view. Start shows
 * the stored car, the arrow handlers move CharacterIndex, and DisplayCharacters redraws the screen
 * for the index it is given. Ownership and selection are asked of Progress afresh, so a purchase
 * has to be recorded there before the lock objects and the selection are updated. Moving on plays
 * the get-in sequence if it can start and otherwise loads level selection directly.
 */
#include "game/menus/CharacterSelection.h"

#include "engine/assets/Serialize.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Outline.h"
#include "engine/ui/Text.h"
#include "game/menus/AdService.h"
#include "game/menus/CarStatsView.h"
#include "game/menus/CoinsEffect.h"
#include "game/menus/Constants.h"
#include "game/menus/GetInSequence.h"
#include "game/menus/Progress.h"
#include "game/menus/RewardVideoHandler.h"
#include "game/menus/SceneFlow.h"
#include "game/menus/ShowroomCar.h"

namespace game {

engine::Ref<CharacterSelection> CharacterSelection::Instance;

void CharacterSelection::Reflect(engine::Fields<CharacterSelection>& f) {
  // The quoted names are what the fields are registered under, so a respelling on the C++ side
  // must leave them as they are.
  f("CharacterModels", &CharacterSelection::CharacterModels)("CharacterCoinsPrice", &CharacterSelection::CharacterCoinsPrice)(
      "VideoButtons", &CharacterSelection::VideoButtons)("CharacterIndex", &CharacterSelection::CharacterIndex)(
      "CoinsPriceText", &CharacterSelection::CoinsPriceText)("CharacterSelectionText", &CharacterSelection::CharacterSelectionText)(
      "CharacterLockObject", &CharacterSelection::CharacterLockObject)("BuyButton", &CharacterSelection::BuyButton)(
      "CoinsPurchasePanel", &CharacterSelection::CoinsPurchasePanel)(
      "PurchaeCharacterPopUp", &CharacterSelection::PurchaeCharacterPopUp)("RewardCoins", &CharacterSelection::RewardCoins)(
      "CarNameText", &CharacterSelection::CarNameText)("Stats", &CharacterSelection::Stats)("GetIn", &CharacterSelection::GetIn);
}

void CharacterSelection::ReflectMethods(engine::Methods<CharacterSelection>& m) {
  m("DisplayCharacters", &CharacterSelection::DisplayCharacters)("btnShowCharacter", &CharacterSelection::btnShowCharacter)(
      "btnNextCharacter", &CharacterSelection::btnNextCharacter)("btnPreviousCharacter", &CharacterSelection::btnPreviousCharacter)(
      "btnPurchaseCharacter", &CharacterSelection::btnPurchaseCharacter)(
      "btnSelectCharacter", &CharacterSelection::btnSelectCharacter)("btnBack", &CharacterSelection::btnBack)(
      "btnNext", &CharacterSelection::btnNext)("GetFreeCoins", &CharacterSelection::GetFreeCoins)(
      "btnFreeCoins", &CharacterSelection::btnFreeCoins)("ShowPanel", &CharacterSelection::ShowPanel)(
      "HidePanel", &CharacterSelection::HidePanel)("DestroyCharacterLockObjects", &CharacterSelection::DestroyCharacterLockObjects);
}

void CharacterSelection::Start() {
  AdService& ads = AdService::Get();
  ads.HideBanner();
  ads.ShowBanner(BannerPosition::Top, BannerType::Standard);
  ads.ShowInterstitial();
  if (CharacterCoinsPrice.size() < CharacterModels.size())
    engine::Log::Error("[{}] CharacterSelection: {} cars but {} prices; cars without a price cannot be bought", objectName(),
                       CharacterModels.size(), CharacterCoinsPrice.size());
  int selected = Progress::Selected();
  if (selected < 0 || selected >= carCount()) {
    // A stored index from a bigger build or a damaged store: show car 0 (the store is left as it is).
    engine::Log::Warning("[{}] stored \"{}\" = {} is not a car (0 to {}); showing car 0", objectName(),
                         Constants::SelectedCharacterKey, selected, carCount() - 1);
    selected = 0;
  }
  // Set before the display call, because the lock pass at its start reads CharacterIndex to pick
  // the video button.
  CharacterIndex = selected;
  DisplayCharacters(selected);
  Instance = this;
}

void CharacterSelection::OnDestroy() {
  // Clears the shared reference only while it still points here, so a screen that has since taken
  // over keeps its registration.
  if (Instance.get() == this) Instance.reset();
}

int CharacterSelection::PriceOf(int car) const {
  // -1 means no price, which keeps 0 usable as a real price: such a car can be bought with a
  // balance of 0.
  return car >= 0 && car < static_cast<int>(CharacterCoinsPrice.size()) ? CharacterCoinsPrice[static_cast<size_t>(car)] : -1;
}

// An index outside the list hides every model, leaves CharacterIndex and the price text as they
// were, blanks the name and passes null stats. A null entry in the list is tolerated: the car
// still gets its price and caption, but no name or stats.
void CharacterSelection::DisplayCharacters(int CharacterNumber) {
  DestroyCharacterLockObjects(CharacterNumber);
  for (int i = 0; i < carCount(); ++i) {
    engine::GameObject* model = CharacterModels[static_cast<size_t>(i)].get();
    if (i == CharacterNumber) {
      CharacterIndex = CharacterNumber;
      if (model) model->SetActive(true);
      if (auto* price = CoinsPriceText.get()) {
        if (Progress::Owns(CharacterNumber)) {
          price->gameObject().SetActive(false);
        } else {
          price->gameObject().SetActive(true);
          int p = PriceOf(i);
          price->text = p >= 0 ? std::to_string(p) : "?";
        }
      }
    } else if (model) {
      model->SetActive(false);
    }
  }
  UpdateCaption(CharacterNumber);
  const ShowroomCar* shown = nullptr;
  if (CharacterNumber >= 0 && CharacterNumber < carCount())
    if (auto* m = CharacterModels[static_cast<size_t>(CharacterNumber)].get()) shown = m->GetComponent<ShowroomCar>();
  if (auto* t = CarNameText.get()) t->text = shown ? shown->DisplayName() : std::string();
  if (auto* s = Stats.get()) s->Show(shown ? &shown->stats() : nullptr);
}

// Compares with the stored choice, not with CharacterIndex. If 9 is stored and there are 5 cars,
// Start falls back to car 0 and the caption still reads "Select", since 0 is not what is stored.
void CharacterSelection::UpdateCaption(int car) {
  engine::ui::Text* caption = CharacterSelectionText.get();
  if (!caption) return;
  bool selected = car == Progress::Selected();
  caption->text = selected ? Constants::SelectedTextMeassage : Constants::UnSelectedTextMeassage;
  if (auto* outline = caption->GetComponent<engine::ui::Outline>())
    outline->effectColor = selected ? engine::Color(1.f, 0.f, 0.f, 1.f) : engine::Color::white();
}

void CharacterSelection::DestroyCharacterLockObjects(int CharacterNumber) {
  bool owned = Progress::Owns(CharacterNumber);
  if (auto* lock = CharacterLockObject.get()) lock->SetActive(!owned);
  if (auto* buy = BuyButton.get()) buy->SetActive(!owned);
  // Slot j belongs to car j + 1, so with CharacterIndex 3 only slot 2 can show, and car 0 has no
  // button. Ownership is tested for the argument but the slot for CharacterIndex, so callers set
  // both to the same car.
  for (size_t j = 0; j < VideoButtons.size(); ++j)
    if (auto* v = VideoButtons[j].get()) v->SetActive(!owned && CharacterIndex == static_cast<int>(j) + 1);
}

void CharacterSelection::btnShowCharacter(int CharacterNumber) { DisplayCharacters(CharacterNumber); }

void CharacterSelection::btnNextCharacter() {
  SceneFlow::Click();
  if (carCount() == 0) return;
  // Wraps past the end: with 5 cars, 4 + 1 reaches 5 and becomes 0.
  CharacterIndex = CharacterIndex + 1 >= carCount() ? 0 : CharacterIndex + 1;
  DisplayCharacters(CharacterIndex);
}

void CharacterSelection::btnPreviousCharacter() {
  SceneFlow::Click();
  // Without this, an empty list would turn index 0 into carCount() - 1, which is -1.
  if (carCount() == 0) return;
  CharacterIndex = CharacterIndex - 1 < 0 ? carCount() - 1 : CharacterIndex - 1;
  DisplayCharacters(CharacterIndex);
}

void CharacterSelection::btnPurchaseCharacter() {
  SceneFlow::Click();
  const int car = CharacterIndex;
  if (Progress::Owns(car)) {  // bought already (a second tap): never pay twice
    btnSelectCharacter();
    return;
  }
  int price = PriceOf(car);
  if (price < 0) {
    engine::Log::Error("[{}] car {} has no price", objectName(), car);
    return;
  }
  // One reading serves both the check and the new balance, so what is stored cannot be negative:
  // 500 coins and a price of 300 leave 200.
  int balance = Progress::Coins();
  if (balance < price) {
    if (auto* p = CoinsPurchasePanel.get()) p->SetActive(true);
    return;
  }
  // Ownership comes first because the next steps read it back: the lock pass would keep the lock
  // and buy button up, and btnSelectCharacter would open the purchase pop-up instead of storing
  // the car.
  Progress::SetOwned(car, "coins", price);
  DestroyCharacterLockObjects(car);
  Progress::SetCoins(balance - price, "purchase");
  btnSelectCharacter();
  // DisplayCharacters is not run again after a purchase, so the price has to be hidden here.
  if (auto* t = CoinsPriceText.get()) t->gameObject().SetActive(false);
}

void CharacterSelection::btnSelectCharacter() {
  SceneFlow::Click();
  const int car = CharacterIndex;
  if (!Progress::Owns(car)) {
    if (auto* p = PurchaeCharacterPopUp.get()) p->SetActive(true);
    return;
  }
  Progress::Select(car);
  UpdateCaption(car);
}

void CharacterSelection::btnBack() {
  SceneFlow::Click();
  SceneFlow::LoadDirectly(Constants::MainMenuScene);
}

void CharacterSelection::btnNext() {
  SceneFlow::Click();
  int selected = Progress::Selected();
  GetInSequence* seq = GetIn.get();
  // The player may be looking at another car than the stored one. With car 4 on view and car 2
  // stored, the screen returns to car 2 first, because Play and its routine take the car from
  // CharacterIndex.
  if (seq && selected >= 0 && selected < carCount() && Progress::Owns(selected)) {
    CharacterIndex = selected;
    DisplayCharacters(selected);
    // True means the sequence has taken over the move to the next scene; loading here as well
    // would cut it short.
    if (seq->Play()) return;
  }
  SceneFlow::LoadThroughLoading(Constants::LevelSelectionScene);
}

void CharacterSelection::GetFreeCoins() { Progress::AddCoins(RewardCoins, "free coins"); }

void CharacterSelection::btnFreeCoins() {
  SceneFlow::Click();
  engine::Ref<CharacterSelection> self(this);
  AdService::Get().ShowRewardedVideo([self](bool completed, const std::string& advertiser) {
    RewardVideoHandler::LogClosed(completed, advertiser);
    // The video closes later, when this screen may be gone, so the reference is tested again
    // before any member is read. An unfinished video is logged but pays nothing.
    CharacterSelection* s = self.get();
    if (!completed || !s) return;
    if (CoinsEffect* fx = CoinsEffect::Instance.get()) fx->GiveCoins(s->RewardCoins);
    else s->GetFreeCoins();
  });
}

void CharacterSelection::ShowPanel(engine::GameObject* panel) { SceneFlow::SetPanel(panel, true); }

void CharacterSelection::HidePanel(engine::GameObject* panel) { SceneFlow::SetPanel(panel, false); }

}  // namespace game
