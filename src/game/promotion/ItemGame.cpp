/*
 * Loads one tile's picture and opens the game's link when its button is clicked. Init stores the
 * record before starting Picture, which reads the address from it. Picture tries the cache, then
 * the network, and hands the texture to waiting copies, to its own image and finally to the
 * promotion singleton as a report.
 */
#include "game/promotion/ItemGame.h"

#include "engine/assets/Serialize.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/platform/Application.h"
#include "engine/render/Texture.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/promotion/InGamePromotion.h"

namespace game {

void ItemGame::Reflect(engine::Fields<ItemGame>& f) {
  f("btn_Game", &ItemGame::btn_Game)("myData", &ItemGame::myData);
}

void ItemGame::Awake() {
  if (!btn_Game) btn_Game = GetComponent<engine::ui::Button>();
  if (!btn_Game) {
    engine::Log::Error("[{}] ItemGame without a Button (btn_Game)", objectName());
    return;
  }
  // The id is kept so that OnDestroy can remove this listener from a button that may outlive the
  // tile.
  click_ = btn_Game->onClick.Add(*this, [this] { OnGame(); });
}

void ItemGame::OnDestroy() {
  if (btn_Game) btn_Game->onClick.Remove(click_);
}

engine::ui::Image* ItemGame::image() const {
  if (auto* img = GetComponent<engine::ui::Image>()) return img;
  return gameObject().GetComponentInChildren<engine::ui::Image>(true);
}

void ItemGame::Init(GameAttributesServer data) {
  myData = std::move(data);
  StartRoutine(Picture());
}

void ItemGame::AddCopy(ItemGame& copy) {
  // Once the picture is in, there is nothing to wait for: the copy has already taken the sprite
  // from its source.
  if (!hasPicture_) copies_.push_back(&copy);
}

void ItemGame::OnGame() {
  // OpenURL refuses (with a warning) anything but http and https links with a host.
  engine::Application::OpenURL(myData.game_link);
}

engine::Routine ItemGame::Picture() {
  // The address, limits and cache are local copies, so the waits below do not depend on the
  // singleton staying alive.
  const std::string url = myData.thumbnail_url;
  InGamePromotion* promo = InGamePromotion::HasInstance() ? InGamePromotion::Instance() : nullptr;
  const engine::HttpLimits limits = promo ? promo->pictureLimits() : engine::HttpLimits{};
  const PromotionCache cache = promo ? promo->cache() : PromotionCache{};
  std::shared_ptr<engine::Texture> texture;
  if (cache.HasPicture(url)) {
    request_ = engine::HttpClient::Get().DecodePictureFile(cache.PicturePath(url), limits);
    co_await request_.Wait();
    if (request_.result().ok) texture = request_.result().texture;
    else engine::Log::Info("promotion cache: {}; downloading the picture again", request_.result().error);
  }
  // Reached with no texture when the picture is not cached or its file failed to decode; the
  // download then stores it again.
  if (!texture) {
    request_ = engine::HttpClient::Get().GetPicture(url, limits);
    co_await request_.Wait();
    const engine::HttpResult& r = request_.result();
    if (!r.ok) {
      engine::Log::Warning("WWW Error: {}", r.error);
      request_ = {};
      co_return;  // this tile never reports
    }
    texture = r.texture;
    cache.StorePicture(url, r.body);
  }
  // Drops the request only now, because r above refers to its result; texture keeps the picture
  // alive through shared ownership.
  request_ = {};
  // Copies are held by Ref and tested, as an area may have been destroyed meanwhile. They are
  // served before the tile's own image, which takes texture by move.
  for (const auto& copy : copies_)
    if (copy && copy->image()) copy->image()->sprite = texture;
  copies_.clear();
  if (engine::ui::Image* img = image()) img->sprite = std::move(texture);
  else engine::Log::Error("[{}] ItemGame without an Image for its picture", objectName());
  hasPicture_ = true;
  if (InGamePromotion* p = InGamePromotion::Instance()) p->SetBool(true);
}

}  // namespace game
