/*
 * Gathers the five race widget registrations into one call, so start-up code needs a single entry
 * point to make them loadable.
 */
#include "src/ui/race/race.hpp"

#include "src/ui/race/button.hpp"
#include "src/ui/race/buttons.hpp"
#include "src/ui/race/clock.hpp"
#include "src/ui/race/labelQuestion.hpp"
#include "src/ui/race/labelRound.hpp"

namespace morvane {

void registerRaceModules() {
  registerRaceButtonModule();
  registerRaceButtonsModule();
  registerRaceClockModule();
  registerRaceLabelQuestionModule();
  registerRaceLabelRoundModule();
}

}  // namespace morvane
