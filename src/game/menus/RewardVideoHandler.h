#pragma once
// A reward-video button that carries an item key and an amount; GiveReward shows a rewarded video
// whose end only writes the advertising service's debug line (what such a button grants is left to
// the screen that uses it: the car-selection screen's free coins are its own operation).

#include <string>

#include "engine/assets/FieldsFwd.h"
#include "engine/assets/Methods.h"
#include "engine/scene/Component.h"

namespace game {

class RewardVideoHandler : public engine::Component {
 public:
  std::string RewardItemKey;
  int RewardAmount = 0;

  void GiveReward();
  /// The line every rewarded-video callback writes first to the service's debug log:
  /// "Closed rewarded from: <advertiser> -> Completed True|False".
  static void LogClosed(bool completed, const std::string& advertiser);

  static void Reflect(engine::Fields<RewardVideoHandler>& f);
  static void ReflectMethods(engine::Methods<RewardVideoHandler>& m);
};

}  // namespace game
