// The entrance ticket end to end: a level 8 player with fewer coins than a boss's fee and 5 gems
// opens the boss screen against the local game server, buys a ticket through the ticket dialog and
// starts the match at once; the real matchmaking takes the ticket and no coins.
#include <gtest/gtest.h>

#include "lib/fileSystem.hpp"
#include "lib/helpers.hpp"
#include "lib/ui/kit.hpp"
#include "lib/vantleEx.hpp"
#include "src/data/rule.hpp"
#include "src/dialog/boosterOffer.hpp"
#include "src/dialog/showBoss.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"
#include "tests/harness/match_standins.hpp"
#include "tests/harness/stage_client.hpp"

namespace morvane::testing {
namespace {

TEST(TicketE2E, ABoughtTicketEntersTheBossFightWithoutTheFee) {
  server::ServerOptions options;
  options.seed = 36036;
  test::LocalServerFixture server{options};
  server.switches().setReplayScenario("2_correct");
  TempFolder folder;
  StageClient c(server, folder.path());
  ASSERT_EQ(c.signIn(), "login_success");
  RealMatchOverlays real;
  if (!globals().isDeclared("_RULE")) data::loadRule();
  loadUiKit();  // the room picture's description names the kit's widgets
  dialog::registerBossScreen();
  dialog::registerBoosterOffers();

  User& user = c.user();
  auto ny = rowAs<data::StageRecord>(user.ds().find("stage", "new_york"));
  ASSERT_TRUE(ny);
  const auto quest = ny->quest.front();
  const double fee = data::RULE().level(quest->rlv > 0 ? quest->rlv : ny->rlv)->bet;
  ASSERT_GT(fee, 1);
  user.data().setLv(8);
  user.data().setCoin(fee - 1);
  user.data().setGem(5);
  user.call("set", Json::array({"item#ticket=0"}));
  user.save();

  storyboard().gotoScene("home");
  c.step();
  GameOptions o;
  o.mode = "pve";
  o.stage = ny;
  o.quest = quest;
  c.session().match().initGame(o);
  ASSERT_EQ(user.data().lv(), 8);
  ASSERT_EQ(user.data().coin(), fee - 1);
  c.engine().onUnhandledError([](const eng::ErrorInfo& e) { ADD_FAILURE() << "unhandled: " << e.message; });
  ScenePtr boss = storyboard().showOverlay("dialog.showBoss", {.data = Json{{"stage", "new_york"}, {"quest", quest->id}}});
  ASSERT_TRUE(c.stepUntil([&] { return boss->lifecycle == SceneDef::shown; }, 120));
  auto yes = std::dynamic_pointer_cast<RoundButton>(c.driver().find("'src.dialog.showBoss'.dialog.btnYes"));
  ASSERT_TRUE(yes);
  EXPECT_EQ(yes->getText(), "入場卷");
  ASSERT_TRUE(c.driver().tap("'src.dialog.showBoss'.dialog.btnYes"));
  ASSERT_TRUE(c.stepUntil([] {
    ScenePtr t = storyboard().getScene("dialog.useTicket");
    return t && t->lifecycle == SceneDef::shown;
  }, 120));
  ASSERT_TRUE(c.driver().tap("'src.dialog.useTicket'.dialog.btnYes"));
  c.advance(200);
  EXPECT_EQ(user.data().gem(), 0);
  EXPECT_EQ(c.game().ticket, 1);
  ASSERT_TRUE(shownMatchDialog()) << "the matchmaking opened";

  // The matchmaking takes the ticket and no coins; the match is played at no bet.
  ASSERT_TRUE(c.stepUntil([&] { return shownMatchDialog() && shownMatchDialog()->isCancelRefused(); }, 900));
  c.advance(100);
  EXPECT_EQ(toNumber(user.call("get", Json::array({"item", "ticket"}))).value_or(-1), 0);
  EXPECT_EQ(user.data().coin(), fee - 1);
  EXPECT_EQ(c.game().rule.bet, 0);
  const Json saved = fileLayer().loadData("_USER.es", nullptr, "doc", true, false);
  ASSERT_TRUE(saved.is_object());
  EXPECT_EQ(toNumber(saved.value("coin", Json())).value_or(-1), fee - 1);
  EXPECT_EQ(toNumber(saved.value("gem", Json())).value_or(-1), 0);
}

}  // namespace
}  // namespace morvane::testing
