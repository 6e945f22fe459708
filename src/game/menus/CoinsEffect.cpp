/*
 * Pays out an amount of coins as flying copies of a prefab. GiveCoins splits the amount into equal
 * coins, builds a two-leg tween for each, and leaves the crediting to the tween's completion
 * callback. If a scene reference is missing, it credits the same split total immediately. The
 * callbacks can outlive this component, so they hold references and test them before use.
 */
#include "game/menus/CoinsEffect.h"

#include "engine/assets/Instantiate.h"
#include "engine/assets/Serialize.h"
#include "engine/core/Log.h"
#include "engine/math/Random.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "game/menus/Progress.h"

namespace game {

engine::Ref<CoinsEffect> CoinsEffect::Instance;

void CoinsEffect::Reflect(engine::Fields<CoinsEffect>& f) {
  f("CoinsPrefab", &CoinsEffect::CoinsPrefab)("RewardPrefabParent", &CoinsEffect::RewardPrefabParent)(
      "CoinsDestination", &CoinsEffect::CoinsDestination);
}

void CoinsEffect::ReflectMethods(engine::Methods<CoinsEffect>& m) { m("GiveCoins", &CoinsEffect::GiveCoins); }

void CoinsEffect::Awake() { Instance = this; }

void CoinsEffect::OnDestroy() {
  // Another effect may have registered itself in Awake by now; its registration must survive this
  // one's end.
  if (Instance.get() == this) Instance.reset();
}

// The larger tiers start high enough that whole-number division gives at least 10 coins, so only
// amounts of 0 or less yield a count of 0. For example 1001 gives 10 coins of 100, and 95500 gives
// 95 coins of 1000, paying 95000.
CoinsEffect::Split CoinsEffect::SplitAmount(int amount) {
  if (amount <= 0) return {};
  if (amount <= 1000) return {1, amount};
  if (amount <= 90000) return {100, amount / 100};
  if (amount <= 1000000) return {1000, amount / 1000};
  return {100000, amount / 100000};
}

void CoinsEffect::GiveCoins(int Amount) {
  Split split = SplitAmount(Amount);
  if (split.count == 0) return;
  engine::GameObject* prefab = CoinsPrefab.get();
  engine::Transform* parent = RewardPrefabParent.get();
  engine::Transform* destination = CoinsDestination.get();
  if (!prefab || !parent || !destination) {
    // Without the flight the award still counts: the player is never left without the coins.
    engine::Log::Error("[{}] CoinsEffect needs CoinsPrefab, RewardPrefabParent and CoinsDestination; crediting at once", objectName());
    // Credits the split total rather than Amount, so this path pays exactly what the flight would:
    // 1050 gives 1000 either way.
    Progress::AddCoins(split.value * split.count, "coins");
    return;
  }
  // The scatter is in layout units (×300 across, ×400 up and down), so it looks alike on every screen.
  const engine::ui::Canvas* canvas = engine::ui::CanvasOf(gameObject());
  // With a scale factor of 2 the scatter reaches 600 across; without a canvas the factor is 1.
  const float unit = canvas ? canvas->scaleFactor() : 1.f;
  const engine::Vector3 origin = transform().position();
  for (int i = 0; i < split.count; ++i) {
    engine::GameObject* coin = engine::Instantiate(*prefab, origin, engine::Quaternion(1.f, 0.f, 0.f, 0.f), parent);
    coin->SetActive(true);
    engine::Vector3 spot(origin.x + engine::Random::Range(-300.f, 300.f) * unit, origin.y + engine::Random::Range(-400.f, 400.f) * unit, 0.f);
    engine::Transform& t = coin->transform();
    const int value = split.value;
    engine::Ref<CoinsEffect> self(this);
    engine::Ref<engine::GameObject> coinRef(coin);
    ++inFlight_;
    engine::Sequence& seq = engine::Tweens::MakeSequence();
    seq.Append(engine::Tweens::Move(t, spot, engine::Random::Range(0.3f, 0.6f)).SetEase(engine::Ease::BackOut))
        .Append(engine::Tweens::Move(t, destination->position(), engine::Random::Range(0.25f, 0.5f)).SetEase(engine::Ease::Linear));
    seq.SetUpdate(true);
    seq.OnComplete([self, coinRef, value] {
      // Paid before the references are tested, so a coin that completes its flight counts even if
      // the effect or the coin object has gone.
      Progress::AddCoins(value, "coin");
      if (CoinsEffect* fx = self.get()) --fx->inFlight_;
      if (engine::GameObject* c = coinRef.get()) engine::Object::Destroy(c);
    });
  }
}

}  // namespace game
