// The real match scene in a test runtime: with the current engine, what its widgets need (the shipped
// art's sheets, bitmap fonts and particle types, a silent audio back end, the widget kit and the
// data sets under `_DS`), the room widget modules, and "src.room" registered as the real scene over
// the stand-in. The scene notes the calls the tests read of the stand-in ("room" open, leave,
// cleanup, leaveGame; "room.labelRound" show; "room.p1.chatBubble" show) in the same form, and
// standInRoom gives it. Call it after the stand-ins are registered.
#pragma once

#include <memory>
#include <string>

#include "lib/_DS.hpp"
#include "src/ext/match/match_screens.hpp"
#include "tests/harness/match_standins.hpp"

namespace morvane::testing {

// A real screen's chat bubble whose calls are noted under `who` as the stand-ins note theirs.
struct TracedBubble : match::ChatBubble {
  std::string who;
  match::ChatBubble* real = nullptr;
  void show(const std::string& text, bool stays) override {
    noteCall(who, "show", Json::array({text, stays}));
    real->show(text, stays);
  }
  void hide() override {
    noteCall(who, "hide");
    real->hide();
  }
};

// What the real screens' widgets need in a test runtime: the shipped art's sheets, bitmap fonts and
// particle types, a silent audio back end, the widget kit and the common widgets.
void prepareWidgetRuntime();

// `ds` becomes `_DS` unless one is declared already.
void useRealRoom(std::shared_ptr<DS> ds = nullptr);

}  // namespace morvane::testing
