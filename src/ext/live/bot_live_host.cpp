// "src.ext.live.bot_live_host": stands for the host's test account and plays player A (`uid_2`) and
// player B (`uid_3`), each on its own room connection.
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

struct HostBots {
  std::shared_ptr<BotPlayer> a, b;
};

void test1(const std::shared_ptr<HostBots>& s, const Command& c) {
  const std::weak_ptr<HostBots> weak = s;
  const std::string action = c.action();
  if (action == "user_enter_game" && c.data.value("role", Json()) == "host") {
    // The players join the room at once, so that their seats are claimed on time.
    for (const auto& p : {s->a, s->b}) SYNC([p] { p->join(); }, "bot:join");
    botAfter(1000, [weak] {
      if (const auto s = weak.lock()) {
        s->a->claim("pa");
        s->b->claim("pb");
      }
    });
  } else if (action == "round_start") {
    botAfter(1, [weak] {
      if (const auto s = weak.lock()) s->a->answer("aa", 1, 1);
    });
    botAfter(1, [weak] {
      if (const auto s = weak.lock())
        s->b->answer("ab", static_cast<int>(dice(1, 4)), static_cast<int>(dice(0, match::ruleSeconds())));
    });
  } else if (action == "fin") {
    botAfter(1000.0 * static_cast<double>(dice(1, match::ruleSeconds())), [weak] {
      if (const auto s = weak.lock()) s->a->publish(Json{{"pa_rematch", 1}});
    });
    botAfter(1000.0 * static_cast<double>(dice(1, match::ruleSeconds())), [weak] {
      if (const auto s = weak.lock()) s->b->publish(Json{{"pb_rematch", 1}});
    });
  } else if (action == "kick_by_host" && c.data.value("who", Json()) == Json(s->a->uid)) {
    SYNC([p = s->a] { p->remove("pa"); }, "bot:kick");
  }
}

}  // namespace

void registerLiveP1Bot();  // bot_live_p1.cpp

void registerLiveBots() {
  if (hasModule("src.ext.live.bot_live_host")) return;
  registerLiveP1Bot();
  registerModule("src.ext.live.bot_live_host", [] {
    const AppConfig& app = APP();
    auto state = std::make_shared<HostBots>(HostBots{
        std::make_shared<BotPlayer>(app.uid_2, "參賽者", app.fbid_2, "user_2"),
        std::make_shared<BotPlayer>(app.uid_3, "參賽者", app.fbid_3, "user_5")});
    // The constructor keeps the players, so their answer lists persist across matches.
    return std::any(match::botConstructor(
        "[bot_live_host]",
        {{"none", {}},
         {"test_1", {.exec = [state](const Command& c) { test1(state, c); }}}},
        1));
  });
}

}  // namespace morvane::live
