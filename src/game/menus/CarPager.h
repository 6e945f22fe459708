#pragma once
// Pages the showroom by swipes and keys: a horizontal swipe over this element (a full-screen,
// invisible image behind the showroom's buttons) of at least SwipeDistance layout units, or a quick
// flick, shows the next car (swiping left) or the previous one; so do the "MenuNext" and
// "MenuPrevious" inputs (E or Page Down and Q or Page Up, pad shoulders). Nothing pages while the
// get-in sequence plays.

#include "engine/assets/FieldsFwd.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/ui/PointerHandlers.h"

namespace game {

class CharacterSelection;
class GetInSequence;

class CarPager : public engine::Component, public engine::ui::IBeginDragHandler, public engine::ui::IDragHandler,
                 public engine::ui::IEndDragHandler {
 public:
  engine::Ref<CharacterSelection> Selection;
  engine::Ref<GetInSequence> GetIn;
  float SwipeDistance = 120.f;  ///< layout units
  float FlickSpeed = 900.f;     ///< layout units per second

  void Update() override;
  void OnBeginDrag(engine::ui::PointerEventData& e) override;
  void OnDrag(engine::ui::PointerEventData& e) override;
  void OnEndDrag(engine::ui::PointerEventData& e) override;

  static void Reflect(engine::Fields<CarPager>& f);

 private:
  bool Busy() const;
  float start_ = 0.f;
  float startTime_ = 0.f;
};

}  // namespace game
