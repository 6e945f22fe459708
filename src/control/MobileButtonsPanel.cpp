/*
 * Slides a panel vertically between a closed and an open height. The button clicks only choose the
 * target height and swap which button is shown; Update() then does the moving, frame by frame.
 * Start() sets the closed state and connects the clicks.
 */
#include "control/MobileButtonsPanel.h"

#include "engine/assets/Serialize.h"
#include "engine/core/Log.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"

namespace kit {

void MobileButtonsPanel::Reflect(engine::Fields<MobileButtonsPanel>& f) {
  f("CloseY", &MobileButtonsPanel::CloseY)("OpenY", &MobileButtonsPanel::OpenY)("OpenCloseSpeed", &MobileButtonsPanel::OpenCloseSpeed)(
      "OpenButton", &MobileButtonsPanel::OpenButton)("CloseButton", &MobileButtonsPanel::CloseButton);
}

void MobileButtonsPanel::Start() {
  if (auto* b = OpenButton.get()) b->gameObject().SetActive(true);
  if (auto* b = CloseButton.get()) b->gameObject().SetActive(false);
  RectTR = GetComponent<engine::ui::RectTransform>();
  // Returning here leaves the clicks unconnected, and Update() also stops early without the rect.
  if (!RectTR) {
    engine::Log::Error("[{}] MobileButtonsPanel needs a RectTransform on its object", objectName());
    return;
  }
  engine::Vector2 p = RectTR->anchoredPosition();
  // Position and target are set to the same height, so the panel starts at rest.
  RectTR->setAnchoredPosition({p.x, CloseY});
  TargetY = CloseY;
  if (auto* b = OpenButton.get()) openListener_ = b->onClick.Add(*this, [this] { Open(); });
  else engine::Log::Warning("[{}] MobileButtonsPanel has no open button", objectName());
  if (auto* b = CloseButton.get()) closeListener_ = b->onClick.Add(*this, [this] { Close(); });
  else engine::Log::Warning("[{}] MobileButtonsPanel has no close button", objectName());
}

void MobileButtonsPanel::Open() {
  // A click in mid-slide simply reverses the motion from the current height.
  TargetY = OpenY;
  if (auto* b = OpenButton.get()) b->gameObject().SetActive(false);
  if (auto* b = CloseButton.get()) b->gameObject().SetActive(true);
}

void MobileButtonsPanel::Close() {
  TargetY = CloseY;
  if (auto* b = OpenButton.get()) b->gameObject().SetActive(true);
  if (auto* b = CloseButton.get()) b->gameObject().SetActive(false);
}

void MobileButtonsPanel::Update() {
  engine::ui::RectTransform* rt = RectTR.get();
  if (!rt) return;
  engine::Vector2 p = rt->anchoredPosition();
  // Exact comparison works because MoveTowards returns the target itself once it is within one
  // step.
  if (p.y == TargetY) return;
  // At speed 500 and a frame of 0.02 s the step is 10, so a distance of 100 takes about 10 frames.
  p.y = engine::Mathf::MoveTowards(p.y, TargetY, OpenCloseSpeed * engine::Time::deltaTime());
  rt->setAnchoredPosition(p);
}

void MobileButtonsPanel::OnDestroy() {
  if (auto* b = OpenButton.get()) b->onClick.Remove(openListener_);
  if (auto* b = CloseButton.get()) b->onClick.Remove(closeListener_);
}

}  // namespace kit
