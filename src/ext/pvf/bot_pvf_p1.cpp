/*
 * Builds one bot player when the module is constructed and shares it with the "test_1" scenario,
 * whose commands all reach `test1`; "none" has no handler.
 */
#include "src/ext/pvf/bot_pvf_p1.hpp"

#include <memory>

#include "lib/_APP.hpp"
#include "lib/cowork.hpp"
#include "lib/vantleEx.hpp"
#include "src/ext/match/bot_player.hpp"

namespace morvane::pvf {

namespace {

using match::BotPlayer;
using match::botAfter;

void test1(const std::shared_ptr<BotPlayer>& b, const Command& c) {
  ps("[bot_pvf_p1] exec:", c.data);
  if (match::playSecondSeat(b, c, 1, 3, 1)) return;
  // The delayed call holds the bot weakly, so a bot destroyed within the 1000 ms is skipped, not
  // kept alive to publish its rematch.
  const std::weak_ptr<BotPlayer> weak = b;
  if (c.action() == "fin") {
    botAfter(1000, [weak] {
      if (const auto b = weak.lock()) b->publish(Json{{"pb_rematch", 1}});
    });
  }
}

}  // namespace

void registerPvfBot() {
  if (hasModule("src.ext.pvf.bot_pvf_p1")) return;
  registerModule("src.ext.pvf.bot_pvf_p1", [] {
    auto b = std::make_shared<BotPlayer>(APP().uid_3, "參賽者", "", "user_5");
    return std::any(match::botConstructor(
        "[bot_pvf_p1]", {{"none", {}}, {"test_1", {.exec = [b](const Command& c) { test1(b, c); }}}}, 1));
  });
}

}  // namespace morvane::pvf
