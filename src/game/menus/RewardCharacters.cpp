/*
 * Counts rewarded videos toward owning a car. WatchVideo starts one, and its callback leads to
 * OnVideoClosed, which logs the result, counts a completed video and redraws the text. At the goal
 * it stores the ownership through Progress, has the CharacterSelection screen remove the car's
 * locks and deactivates its own object.
 */
#include "game/menus/RewardCharacters.h"

#include "engine/assets/Serialize.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"
#include "game/menus/AdService.h"
#include "game/menus/CharacterSelection.h"
#include "game/menus/Progress.h"
#include "game/menus/RewardVideoHandler.h"
#include "game/menus/SceneFlow.h"

namespace game {

void RewardCharacters::Reflect(engine::Fields<RewardCharacters>& f) {
  f("CharacterIndex", &RewardCharacters::CharacterIndex)("VideoCount", &RewardCharacters::VideoCount)(
      "Counter", &RewardCharacters::Counter)("WatchedText", &RewardCharacters::WatchedText);
}

void RewardCharacters::ReflectMethods(engine::Methods<RewardCharacters>& m) { m("WatchVideo", &RewardCharacters::WatchVideo); }

void RewardCharacters::Start() { ShowCount(); }

void RewardCharacters::ShowCount() {
  if (auto* t = WatchedText.get()) t->text = std::to_string(Counter) + "/" + std::to_string(VideoCount);
}

void RewardCharacters::WatchVideo() {
  SceneFlow::Click();
  // The component may be destroyed before the video closes. The callback therefore holds a Ref
  // instead of a raw pointer; once that reads null, the closing is still logged but nothing is
  // counted.
  engine::Ref<RewardCharacters> self(this);
  AdService::Get().ShowRewardedVideo([self](bool completed, const std::string& advertiser) {
    if (RewardCharacters* r = self.get()) r->OnVideoClosed(completed, advertiser);
    else RewardVideoHandler::LogClosed(completed, advertiser);
  });
}

void RewardCharacters::OnVideoClosed(bool completed, const std::string& advertiser) {
  RewardVideoHandler::LogClosed(completed, advertiser);
  if (!completed) return;
  ++Counter;
  ShowCount();
  // With VideoCount 3 and Counter starting at 0, the first two completed videos return here and
  // the third grants the car.
  if (Counter < VideoCount) return;
  Progress::SetOwned(CharacterIndex, "videos");
  if (CharacterSelection* cs = CharacterSelection::Instance.get()) cs->DestroyCharacterLockObjects(CharacterIndex);
  gameObject().SetActive(false);
}

}  // namespace game
