/*
 * Gathers the five registrations of the match scene's answer widgets into one call, so start-up
 * code needs a single entry point.
 */
#include "src/ui/room/answerArea.hpp"

#include "src/ui/room/button.hpp"
#include "src/ui/room/buttons.hpp"
#include "src/ui/room/clock.hpp"
#include "src/ui/room/labelQuestion.hpp"
#include "src/ui/room/labelRound.hpp"

namespace morvane {

void registerRoomAnswerModules() {
  registerRoomButtonModule();
  registerRoomButtonsModule();
  registerRoomClockModule();
  registerRoomLabelQuestionModule();
  registerRoomLabelRoundModule();
}

}  // namespace morvane
