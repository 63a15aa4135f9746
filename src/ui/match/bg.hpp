// "ui.match.bg": the matchmaking screen, from back to front: the full-screen picture, the title
// group (a faint subtitle line and, once shown, the stage title in a bitmap font), the alert icon of
// the error state, the searching animation, the status line `status` and the cancel button
// `btnCancel`. The status line and the button go into the group given as `front` (the overlay's
// root), so that they are reached as "<root>.status" and "<root>.btnCancel".
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/display/group.hpp"
#include "engine/display/text.hpp"
#include "engine/display/tween.hpp"
#include "lib/ui/_BITMAP_LABEL.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui/_ROUND_BUTTON.hpp"
#include "src/ext/match/match_screens.hpp"
#include "src/ui/match/radar.hpp"

namespace morvane {

class MatchBg : public eng::Group, public match::MatchDialogScreen::Bg {
 public:
  static constexpr double kButtonFadeMs = 200, kTitleFadeMs = 500;

  // `onCancel` runs when the cancel button is released while it is live.
  MatchBg(eng::Group& front, std::function<void()> onCancel);

  eng::DisplayPtr picture, alert;
  std::shared_ptr<eng::Group> titleGroup;
  std::shared_ptr<Label> subtitle;
  std::shared_ptr<BitmapLabel> title;  // null until showTitle
  std::shared_ptr<Radar> radarWidget;
  std::shared_ptr<Label> msg, msgShadow;
  std::shared_ptr<RoundButton> btnCancel;

  // A title that reads as a number: "corpo" 96, opacity 0.3, spacing 8; else "title" 64, 0.15, -1.
  void showTitle(const std::string& title, const std::string& subtitle = {}) override;
  void showCancelButton(const std::string& text) override;
  // Untouchable at once, then a 200 ms fade-out.
  void hideCancelButton() override;
  match::Toggle& radar() override { return *radarWidget; }

  void setMsg(const std::string& text);
  bool isCancelLive() const { return cancelLive_; }

 protected:
  void onFinalize() override;

 private:
  std::function<void()> onCancel_;
  bool cancelLive_ = false;
  eng::TweenHandle buttonFade_, titleFade_;
};

// Makes "src.ui.match.bg" loadable by `_UI` (typed options: a MatchBgOptions).
struct MatchBgOptions {
  eng::Group* front = nullptr;
  std::function<void()> onCancel;
};
void registerMatchBgModule();

}  // namespace morvane
