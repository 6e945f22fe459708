#pragma once
// Configuration of the house-ad service (resource "AdSettings"): how scripted runs end each ad, how
// long ads run, and the creatives it rotates through (the game's own cars and modes).

#include <string>
#include <utility>
#include <vector>

#include "engine/assets/FieldsFwd.h"
#include "engine/assets/ScriptableObject.h"
#include "engine/math/Math.h"

namespace engine {
template <class E>
struct EnumNames;
}

namespace game {

/// How an ad ends. Player: a person closes it (the interstitial's close button opens after its
/// countdown; a rewarded video counts as watched once its countdown has run out). Complete: every ad
/// closes itself when its countdown ends, rewarded videos as watched. Skip: every ad is closed the
/// frame after it was shown, rewarded videos as not watched; banners are not shown. None: no ad is
/// available: nothing is shown and rewarded videos report not watched the frame after the request.
/// Headless runs play Player as Skip (nobody is there to close an ad).
enum class AdOutcome : int32_t { Player = 0, Complete = 1, Skip = 2, None = 3 };

/// One house ad: a headline, a line of copy, an icon sprite and the colour of its card.
struct AdCreative {
  std::string Headline;
  std::string Body;
  std::string Icon = "textures/ui/car_top.png";
  engine::Color Accent = engine::Color::white();

  static void Reflect(engine::Fields<AdCreative>& f);
};

class AdSettings : public engine::ScriptableObject {
 public:
  AdOutcome Outcome = AdOutcome::Player;
  float InterstitialSeconds = 3.f;   ///< real seconds until the interstitial can be (or is) closed
  float RewardedSeconds = 8.f;       ///< real seconds a rewarded video must run to count as watched
  float BannerRotateSeconds = 12.f;  ///< a banner shows the next creative after this long
  std::string Advertiser = "Crumple House Ads";  ///< what the rewarded callback names
  std::vector<AdCreative> Creatives;

  static void Reflect(engine::Fields<AdSettings>& f);
};

}  // namespace game

template <>
struct engine::EnumNames<game::AdOutcome> {
  static constexpr std::pair<game::AdOutcome, const char*> values[] = {{game::AdOutcome::Player, "Player"},
                                                                       {game::AdOutcome::Complete, "Complete"},
                                                                       {game::AdOutcome::Skip, "Skip"},
                                                                       {game::AdOutcome::None, "None"}};
};
