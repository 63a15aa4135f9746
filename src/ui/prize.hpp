// "ui.prize": the prize an online match is played for: between two brackets the prize's picture
// over a faint button, and under it the prize line with the name of the user who sponsors it. A tap
// anywhere on it runs the creator's handler once (the scenes open the prize chooser).
#pragma once

#include <functional>
#include <memory>

#include "engine/display/group.hpp"
#include "engine/display/tween.hpp"
#include "lib/base.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui/_ROUND_BUTTON.hpp"

namespace morvane {

class PrizeDisplay : public eng::Group {
 public:
  static constexpr double kFadeMs = 300;

  eng::DisplayPtr upper, lower, glow;
  std::shared_ptr<RoundButton> btnPrize;
  std::shared_ptr<Label> lblPrize;
  eng::DisplayPtr picture;  // the prize's picture while one is shown
  std::function<void()> onRelease;

  // Shows the prize of an online-prize text ("<uid>:<resource>"): its picture (faded in unless
  // `atOnce`) and "獎品: <name> " with the sponsor, on a line of its own with `ownLine`. A text that
  // names no prize takes a shown prize away; with none shown it changes nothing.
  void setPrize(const std::string& prize, bool atOnce = false, bool ownLine = false);
  // The prize line without a prize: "請設定獎品" for the room's host, "獎品" for the others.
  static std::string emptyLine();

 protected:
  void onFinalize() override;

 private:
  eng::TweenHandle fade_;
};

// The typed options of "ui.prize" (handed in `UiRecord::typed`).
struct PrizeOptions {
  std::function<void()> onRelease = {};
};

// Makes "src.ui.prize" loadable by `_UI`.
void registerPrizeModule();

}  // namespace morvane
