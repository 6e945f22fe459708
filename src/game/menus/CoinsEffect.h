#pragma once
// Awards coins with a flight: GiveCoins(amount) makes a number of coin copies (CoinsPrefab) at this
// element under RewardPrefabParent, each flying first to a random point near here (±300 layout units
// across, ±400 up and down; ease-out-back over 0.3..0.6 s), then to CoinsDestination (the balance
// display; linear over 0.25..0.5 s). Each coin that arrives adds its value to the stored balance and
// goes away, so the balance rises coin by coin and only coins that arrive are paid.
//
// Coin values: up to 1000, one coin per coin; up to 90000, coins of 100; up to 1000000, coins of 1000;
// beyond, coins of 100000 (remainders are dropped: 1050 pays 1000). Nothing for 0 or less.

#include "engine/assets/FieldsFwd.h"
#include "engine/assets/Methods.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace game {

class CoinsEffect : public engine::Component {
 public:
  static engine::Ref<CoinsEffect> Instance;

  engine::Ref<engine::GameObject> CoinsPrefab;
  engine::Ref<engine::Transform> RewardPrefabParent;
  engine::Ref<engine::Transform> CoinsDestination;

  struct Split {
    int value = 0;  ///< coins credited per coin
    int count = 0;  ///< coins made
  };
  static Split SplitAmount(int amount);

  void Awake() override;
  void OnDestroy() override;
  void GiveCoins(int Amount);
  /// Coins still in flight.
  int coinsInFlight() const { return inFlight_; }

  static void Reflect(engine::Fields<CoinsEffect>& f);
  static void ReflectMethods(engine::Methods<CoinsEffect>& m);

 private:
  int inFlight_ = 0;
};

}  // namespace game
