// "src.ext.live.bot_live_p1": stands for player A's test account (`uid_2`) and plays player B
// (`uid_3`) on its own room connection.
#include <memory>

#include "lib/_APP.hpp"
#include "lib/cowork.hpp"
#include "lib/helpers.hpp"
#include "lib/vantleEx.hpp"
#include "src/ext/live/bot_live.hpp"
#include "src/ext/match/bot_player.hpp"

namespace morvane::live {

namespace {

using match::BotPlayer;
using match::botAfter;

void test1(const std::shared_ptr<BotPlayer>& b, const Command& c) {
  if (match::playSecondSeat(b, c, 3, 5, 500)) return;
  const std::weak_ptr<BotPlayer> weak = b;
  const std::string action = c.action();
  if (action == "fin") {
    b->answers = Json::array();
    botAfter(1000.0 * static_cast<double>(dice(1, match::ruleSeconds())), [weak] {
      if (const auto b = weak.lock()) b->publish(Json{{"pb_rematch", 1}});
    });
  } else if (action == "kick_by_host" && c.data.value("who", Json()) == Json(b->uid)) {
    // A kick of the device's own player is the device's to carry out (it leaves the room); the bot
    // writes only its own player's keys.
    SYNC([b] { b->remove("pb"); }, "bot:kick");
  }
}

}  // namespace

void registerLiveP1Bot() {
  registerModule("src.ext.live.bot_live_p1", [] {
    const AppConfig& app = APP();
    auto b = std::make_shared<BotPlayer>(app.uid_3, app.name_3, app.fbid_3);
    return std::any(match::botConstructor(
        "[bot_live_p1]", {{"none", {}}, {"test_1", {.exec = [b](const Command& c) { test1(b, c); }}}}, 2));
  });
}

}  // namespace morvane::live
