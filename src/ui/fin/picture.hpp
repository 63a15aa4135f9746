// "ui.fin.picture": a player's card on the results (`style` "left", the local view's own side, or
// "right"): the avatar frame, a highlight for presses, the score in the "number" font and the chat
// bubble. `play` moves it to its result place and counts the score up on a timer of 31 ticks.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/core/timer.hpp"
#include "engine/display/group.hpp"
#include "engine/display/shapes.hpp"
#include "lib/base.hpp"
#include "lib/ui/_BITMAP_LABEL.hpp"
#include "src/ui/chatBubble.hpp"
#include "src/ui/picture.hpp"

namespace morvane {

class ResultCard : public eng::Group {
 public:
  static constexpr int kTicks = 31;
  static constexpr double kPressedAlpha = 0.3;

  std::string style = "left";
  int score = 0;
  int shownScore = 0;  // the number the count-up shows now
  std::shared_ptr<PictureFrame> pic;
  std::shared_ptr<eng::Rect> hover;
  std::shared_ptr<BitmapLabel> pt;
  std::shared_ptr<SpeechBubble> chatBubble;
  eng::TimerHandle countUp;

  // A player record (`uid`, `fbid`, `name`, `avatar`, `score`).
  void setPlayer(const Json& player);
  // To (x, y) at scale 0.85 in `time` ms while the score counts up.
  void play(std::optional<int> score = {}, std::optional<double> x = {}, std::optional<double> y = {},
            std::optional<double> time = {});
  void setMono();
  void hide();
  // The count-up's step: ceil(score / 30), at least 1.
  static int countStep(int score);
  // Whether a touch on the card is taken now.
  bool takesTouches() const;

 protected:
  void onFinalize() override;
};

void registerResultCardModule();

}  // namespace morvane
