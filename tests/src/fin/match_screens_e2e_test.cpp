// The four real match screens on one stage client against the local server: the matchmaking, the
// versus splash, five rounds in the match scene, the results with the level-up reveal, a new
// opponent from the results' bar, and back home from the second matchmaking.
#include <gtest/gtest.h>

#include "lib/storyboardEx.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"
#include "src/ext/_USER/user_server.hpp"
#include "tests/harness/match_standins.hpp"
#include "tests/harness/stage_client.hpp"

namespace morvane::testing {
namespace {

TEST(MatchScreensE2E, MatchmakingRoomResultsLevelUpNewOpponentAndBack) {
  server::ServerOptions options;
  options.seed = 36036;
  test::LocalServerFixture server{options};
  TempFolder folder;
  RealMatchOverlays real;
  StageClient c(server, folder.path(), StageClientOptions{.realRoom = true, .realFin = true});
  ASSERT_EQ(c.signIn(), "login_success");
  User& user = c.user();
  user.data().setCoin(1000);
  // One experience point short of the next level.
  const Json exp = user.call("getUserExpInfo", Json::array({user.data().lv()}));
  ASSERT_TRUE(exp.is_array() && !exp.empty()) << exp.dump();
  user.data().setExp(exp[0].get<double>() - 1);
  user.save();
  ASSERT_FALSE(c.run([&] { return user.call("upload"); }).value("isError", true));
  c.openTaipeiMatch();

  for (int round = 1; round <= 5; ++round) {
    ASSERT_TRUE(c.stepUntil([&] { return c.game().roundNow == round && c.game().timeNow == 2; }, 4000)) << round;
    ASSERT_TRUE(c.tapOption(c.game().quiz.at(round - 1).at("o").at(0))) << round;
  }
  ASSERT_TRUE(c.stepUntil([&] { return c.current() == "fin"; }, 4000));
  ASSERT_TRUE(c.stepUntil([&] { return !standInLog().of("dialog.levelup", "show").empty(); }, 600)) << "the level-up reveal";
  ASSERT_TRUE(c.stepUntil([&] { return c.driver().exists("fin.buttons.btnNew") && !uiCore().locker.isScreenLocked(); }, 600));
  EXPECT_EQ(c.game().winner, "5");
  ASSERT_TRUE(c.driver().tap("fin.buttons.btnNew"));
  ASSERT_TRUE(c.stepUntil(
      [&] {
        auto cancel = c.driver().find("dialog.match.btnCancel");
        return cancel && cancel->isVisible() && cancel->alpha() >= 1 && !uiCore().locker.isScreenLocked();
      },
      900))
      << "a second matchmaking";
  EXPECT_EQ(c.game().quest, nullptr) << "a new opponent: no quest";
  ASSERT_TRUE(c.driver().tap("dialog.match.btnCancel"));
  ASSERT_TRUE(c.stepUntil([&] { return c.current() == "home"; }, 900));
}

}  // namespace
}  // namespace morvane::testing
