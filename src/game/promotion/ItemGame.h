#pragma once
// One promotion tile: a button with the game's picture. Init starts the picture (from the cache when
// it has it, else downloaded); when it arrives the tile's Image shows it and the promotion singleton
// is told (SetBool(true)). A picture that fails logs "WWW Error: " and its reason, and the tile never
// reports. Tapping opens the game's link through Application::OpenURL (http and https only).
//
// Every copy of a tile binds its own button when it wakes, so the copies that the promotion areas make
// open their link too.

#include <vector>

#include "engine/assets/FieldsFwd.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/net/HttpRequest.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "game/promotion/GameAttributesServer.h"

namespace engine::ui {
class Button;
class Image;
}  // namespace engine::ui

namespace game {

class ItemGame : public engine::Component {
 public:
  engine::Ref<engine::ui::Button> btn_Game;  ///< the tile's button (default: the one on this object)
  GameAttributesServer myData;

  /// Keeps `data` and starts the picture.
  void Init(GameAttributesServer data);
  /// Opens myData.game_link.
  void OnGame();

  /// True once the picture shows.
  bool hasPicture() const { return hasPicture_; }
  /// The tile's image (on this object, else the first below it).
  engine::ui::Image* image() const;
  /// A copy made before this tile's picture arrived gets the picture when it does (the readiness
  /// count can be met before the featured picture is in, and a blank featured tile is no use).
  void AddCopy(ItemGame& copy);

  void Awake() override;
  void OnDestroy() override;
  static void Reflect(engine::Fields<ItemGame>& f);

 private:
  engine::Routine Picture();
  bool hasPicture_ = false;
  std::vector<engine::Ref<ItemGame>> copies_;
  engine::ListenerId click_{};
  engine::HttpRequest request_;  ///< the picture in flight; destroying the tile cancels it
};

}  // namespace game
