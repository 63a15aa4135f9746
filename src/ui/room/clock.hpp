// "ui.room.clock": the round clock of the match scene. Three rings of 20 segments (a dark base,
// the rival's orange ring `p2` and the user's blue ring `p1` on top, both additive, so a segment
// lit for both shows the sum) around the seconds left. A ring runs down tick by tick, a segment at
// a time, and a side's ring stops when that side's answer is played, so it keeps showing when that
// side answered. The clock is also the button that asks to leave the match.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "engine/display/image.hpp"
#include "lib/cowork.hpp"
#include "lib/ui/_BASE_BUTTON.hpp"
#include "lib/ui/_BITMAP_LABEL.hpp"
#include "lib/ui/_EMITTER.hpp"
#include "lib/uiEx.hpp"
#include "lib/vantleEx.hpp"
#include "src/ext/match/match_screens.hpp"

namespace morvane {

class RoundClock : public BaseButton, public match::RoomScreen::Clock {
 public:
  static constexpr int kSegments = 20;
  using Ring = std::array<eng::DisplayPtr, kSegments>;  // segment i at i - 1

  Ring base, p1, p2;
  std::shared_ptr<BitmapLabel> label;
  std::shared_ptr<EmitterWidget> emtClock;
  int timeTotal = 10;
  bool isP1Stop = false, isP2Stop = false;
  TaskRef syncP1, syncP2;

  void build();

  // Both sequences cancelled, the total taken (or kept), the label at it, both stops cleared and
  // all 40 segments shown.
  void reset(int seconds) override { reset(std::optional<int>(seconds)); }
  void reset(std::optional<int> seconds);
  void show();  // grows in; starts `emtClock` with the match's time booster
  void setText(int secondsLeft) override { setText(secondsLeft, false); }
  void setText(int secondsLeft, bool quiet);  // a negative number is ignored
  void seGaugeUser(int tick) override { seGaugeUser(tick, false); }
  void seGaugeRival(int tick) override { seGaugeRival(tick, false); }
  void seGaugeUser(int tick, bool instant) { runDown(p1, isP1Stop, syncP1, tick, instant); }
  void seGaugeRival(int tick, bool instant) { runDown(p2, isP2Stop, syncP2, tick, instant); }
  void stop(const std::string& side, int tick) override;  // the tick is not used
  void stop(const std::string& side);
  void stop() override;
  void cleanup(bool user, bool rival);

  // The segments of a ring still lit.
  static int lit(const Ring& ring);

 protected:
  void onFinalize() override;
  // A tap: the sound "click_3" and the match scene's `leave`.
  virtual void tap();

 private:
  void runDown(Ring& ring, bool stopped, TaskRef& sequence, int tick, bool instant);
  eng::TweenHandle spin_, pop_, grow_;
  eng::TimerHandle popLater_;
};

// Makes a clock of kind `C` loadable by `_UI` under `module`: made with the id "clock", built, and
// set up as a button.
template <class C>
void registerClockModule(const char* module) {
  registerModule(module, [] {
    return std::any(UiConstructor([](UiRecord&) -> eng::DisplayPtr {
      auto clock = std::make_shared<C>();
      clock->opt.isAutoCancel = true;
      clock->setId("clock");
      clock->build();
      clock->setupCore();
      return clock;
    }));
  });
}

// Makes "src.ui.room.clock" loadable by `_UI`.
void registerRoomClockModule();

}  // namespace morvane
