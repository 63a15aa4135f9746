// "ui.race.buttons": the race screen's answer set. The match screen's set laid out on a fixed answer
// area (48 % of the content height, button 4's bottom 50 above the bottom edge) with race buttons
// that are never disabled, a light lock veil without the spectating notice, the score booster's
// pop-up at 10 %, and "electric" firing only the scene's answer emitter.
#pragma once

#include "src/ui/room/buttons.hpp"

namespace morvane {

class RaceButtons : public AnswerButtons {
 public:
  static constexpr const char* kTag = "ui.race.buttons";

  RaceButtons();
  void build(eng::Group& parent);
  // The race screen asks for the answer statistics; the set shows none.
  void showAnswerStat() {}

 protected:
  void onFinalize() override;
};

// Makes "src.ui.race.buttons" loadable by `_UI` (built into the record's parent).
void registerRaceButtonsModule();

}  // namespace morvane
