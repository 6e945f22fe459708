#pragma once
// The car-selection screen (the showroom): pages through the cars, buys a locked car with coins or
// unlocks it with rewarded videos (RewardCharacters), selects an owned one, and moves on.
//
// One car index addresses the showroom models (CharacterModels), the prices, the children of the car
// holder in the gameplay scenes and the game controller's car list; "Selected Character" holds the
// chosen one. The screen keeps no progress of its own: ownership, selection and balance are re-read
// from the store at every action (Progress).
//
// Displaying car N: refresh the lock objects (with CharacterIndex as the arrows left it), show model N
// and hide the rest, show the price while car N is locked, caption "Selected" (outline red) for the
// stored car and "Select" (outline white) otherwise. Buying: too few coins show CoinsPurchasePanel and
// change nothing; otherwise the car becomes owned, the price is taken and the car is selected. Selecting
// a locked car shows PurchaeCharacterPopUp instead of storing it.
//
// Beyond the screen's own operations: the name and the bars of the shown car (CarStatsView), the
// free-coins button (btnFreeCoins: a rewarded video, then the coin fly-in), and the get-in sequence:
// btnNext shows the selected car and lets the rider get in (GetIn), which ends in the same move to
// level selection; without a rider it moves on at once.

#include <vector>

#include "engine/assets/FieldsFwd.h"
#include "engine/assets/Methods.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace engine {
class GameObject;
namespace ui {
class Text;
}
}  // namespace engine

namespace game {

class CarStatsView;
class GetInSequence;

class CharacterSelection : public engine::Component {
 public:
  static engine::Ref<CharacterSelection> Instance;

  std::vector<engine::Ref<engine::GameObject>> CharacterModels;
  std::vector<int> CharacterCoinsPrice;
  std::vector<engine::Ref<engine::GameObject>> VideoButtons;  ///< car 1's at 0, car 2's at 1...
  int CharacterIndex = 0;
  engine::Ref<engine::ui::Text> CoinsPriceText;
  engine::Ref<engine::ui::Text> CharacterSelectionText;
  engine::Ref<engine::GameObject> CharacterLockObject;
  engine::Ref<engine::GameObject> BuyButton;
  engine::Ref<engine::GameObject> CoinsPurchasePanel;
  engine::Ref<engine::GameObject> PurchaeCharacterPopUp;
  int RewardCoins = 0;

  engine::Ref<engine::ui::Text> CarNameText;
  engine::Ref<CarStatsView> Stats;
  engine::Ref<GetInSequence> GetIn;

  void Start() override;
  void OnDestroy() override;

  void DisplayCharacters(int CharacterNumber);
  void btnShowCharacter(int CharacterNumber);
  void btnNextCharacter();
  void btnPreviousCharacter();
  void btnPurchaseCharacter();
  void btnSelectCharacter();
  void btnBack();
  void btnNext();
  void GetFreeCoins();
  void btnFreeCoins();
  void ShowPanel(engine::GameObject* panel);
  void HidePanel(engine::GameObject* panel);
  void DestroyCharacterLockObjects(int CharacterNumber);

  int carCount() const { return static_cast<int>(CharacterModels.size()); }
  int PriceOf(int car) const;

  static void Reflect(engine::Fields<CharacterSelection>& f);
  static void ReflectMethods(engine::Methods<CharacterSelection>& m);

 private:
  void UpdateCaption(int car);
};

}  // namespace game
