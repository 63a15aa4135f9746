/*
 * Brackets a round's clock on the match screen: presentRound resets the display and shows the
 * question, closeClock shuts the display down after the ticks, and takeGameStart moves the record
 * on to a new match. The first two wait, so they must run inside a task.
 */
#include "src/ext/match/round_show.hpp"

#include "lib/cowork.hpp"
#include "lib/helpers.hpp"
#include "lib/storyboardEx.hpp"

namespace morvane::match {

std::optional<std::vector<int>> optionOrder(const Json& q) {
  if (!q.is_object() || !q.contains("seq") || !q["seq"].is_array() || q["seq"].size() != 4) return std::nullopt;
  std::vector<int> seq;
  for (const Json& x : q["seq"]) {
    const auto n = toNumber(x);
    // One code outside 1 to 4 discards the whole order, so a partial one is never returned.
    if (!n || *n < 1 || *n > 4) return std::nullopt;
    seq.push_back(static_cast<int>(*n));
  }
  return seq;
}

void presentRound(RoomScreen& room, const Json& q, int seconds) {
  room.p1().reset();
  room.p2().reset();
  room.buttons().reset();
  room.buttons().setAnswer(q.is_object() ? q.value("o", Json::array()) : Json::array(), true, optionOrder(q));
  room.clock().reset(seconds);
  room.labelRound().show();
  room.labelQuestion().show(q.is_object() ? q : Json::object());
  WAIT(1500);
  room.buttons().show();
}

void closeClock(RoomScreen& room, GameRecord& g) {
  g.timeNow += 1;
  // Locked before the wait, so the buttons are already shut during those 100 ms.
  room.buttons().lock();
  WAIT(100);
  room.clock().stop();
  room.p1().thinking().stop();
  room.p2().thinking().stop();
  room.speedLine().hide();
}

void takeGameStart(GameRecord& g) {
  g.rule.bet = 0;
  g.prizeReserved = g.prize;
  g.prizeMortgage = "";
  for (const char* d : {"dialog.chat", "dialog.barr", "dialog.confirm", "dialog.alert"}) storyboard().hideOverlay(d);
}

}  // namespace morvane::match
