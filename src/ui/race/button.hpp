// "ui.race.button": one answer button of the race screen. The match screen's answer button that is
// never disabled (its press always shows the pressed look), with the tint layer anchored at its
// left edge so it can grow from the left, and a hidden count `number` for the answer statistics.
#pragma once

#include "lib/ui/_BITMAP_LABEL.hpp"
#include "src/ui/room/button.hpp"

namespace morvane {

class RaceButton : public AnswerButton {
 public:
  std::shared_ptr<BitmapLabel> number;

  void build();
  void focus() override;
  void reset();
  // The statistics bar: green for a right answer (`result` 1), else red, growing from the left to
  // count / total of the face; then the count fades in.
  void showStat(int result, double count, double total);

 private:
  eng::TweenHandle statFade_, statGrow_, numberFade_;
};

// Makes "src.ui.race.button" loadable by `_UI`: the options of "src.ui.room.button", by default the
// content width less 60 by 60.
void registerRaceButtonModule();

}  // namespace morvane
