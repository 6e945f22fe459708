/*
 * Plays the button click, shows a rewarded video and writes one debug line when it closes.
 * LogClosed is shared with RewardCharacters, so both kinds of button log in the same form.
 */
#include "game/menus/RewardVideoHandler.h"

#include "engine/assets/Serialize.h"
#include "game/menus/AdService.h"
#include "game/menus/SceneFlow.h"

namespace game {

void RewardVideoHandler::Reflect(engine::Fields<RewardVideoHandler>& f) {
  f("RewardItemKey", &RewardVideoHandler::RewardItemKey)("RewardAmount", &RewardVideoHandler::RewardAmount);
}

void RewardVideoHandler::ReflectMethods(engine::Methods<RewardVideoHandler>& m) { m("GiveReward", &RewardVideoHandler::GiveReward); }

void RewardVideoHandler::LogClosed(bool completed, const std::string& advertiser) {
  AdService::Get().DebugLog("Closed rewarded from: " + advertiser + " -> Completed " + (completed ? "True" : "False"));
}

void RewardVideoHandler::GiveReward() {
  SceneFlow::Click();
  // A static function holds no component, so the callback stays valid even if this button is
  // destroyed first.
  AdService::Get().ShowRewardedVideo(&RewardVideoHandler::LogClosed);
}

}  // namespace game
