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

void registerRaceClockModule() {
  registerModule("src.ui.race.clock", [] {
    return std::any(UiConstructor([](UiRecord&) -> eng::DisplayPtr {
      auto clock = std::make_shared<RaceClock>();
      clock->opt.isAutoCancel = true;
      clock->setId("clock");
      clock->build();
      clock->setupCore();
      return clock;
    }));
  });
}

}  // namespace morvane
