#include "src/ui/race/clock.hpp"

#include "lib/audioEx.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/uiEx.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

void RaceClock::build() {
  RoundClock::build();
  // No booster emitter: `show` then starts nothing.
  if (emtClock) emtClock->removeSelf();
  emtClock = nullptr;
}

void RaceClock::tap() {
  AUDIO().play("sound", "click_3");
  // The race scene has no `leave`: only a main scene that offers one is asked.
  if (auto* main = dynamic_cast<match::RoomScreen*>(storyboard().getScene("#main").get())) main->leave();
}

void registerRaceClockModule() { registerClockModule<RaceClock>("src.ui.race.clock"); }

}  // namespace morvane
