// "ui.race.clock": the race screen's round clock. The match clock without the time booster's
// emitter; a tap asks the main scene to leave, when it offers that.
#pragma once

#include "src/ui/room/clock.hpp"

namespace morvane {

class RaceClock : public RoundClock {
 public:
  void build();

 protected:
  void tap() override;
};

// Makes "src.ui.race.clock" loadable by `_UI`.
void registerRaceClockModule();

}  // namespace morvane
