// The real match scene in a stage match against the local server, written to screens/ in the build
// tree: round 2 at tick 3 after two right answers (screens/room-pve.png: the answer marked right
// with its electric burst, the streak banner, the gauge counting up).
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/render/renderer.hpp"
#include "lib/storyboardEx.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"
#include "src/ext/_USER/user_server.hpp"
#include "src/room/room.hpp"
#include "tests/harness/match_standins.hpp"
#include "tests/harness/stage_client.hpp"

namespace morvane::testing {
namespace {

namespace fs = std::filesystem;

TEST(MatchSceneScreens, StageRoundTwoAtTickThreeAfterTwoRightAnswers) {
  server::ServerOptions options;
  options.seed = 36036;
  test::LocalServerFixture server{options};
  server.switches().setReplayScenario("2_correct");
  TempFolder folder;
  StageClient c(server, folder.path(), StageClientOptions{.realRoom = true});
  ASSERT_EQ(c.signIn(), "login_success");
  c.user().data().setCoin(1000);
  c.openTaipeiMatch();
  const auto untilTick = [&](int round, int tick) {
    return c.stepUntil([&] { return c.game().roundNow == round && c.game().timeNow == tick; }, 4000);
  };
  const auto option = [&](int round) { return c.game().quiz.at(round - 1).at("o").at(0).get<std::string>(); };
  for (int round = 1; round <= 2; ++round) {
    ASSERT_TRUE(untilTick(round, 2)) << round;
    ASSERT_TRUE(c.tapOption(option(round))) << round;  // the first option is the right one
  }
  ASSERT_TRUE(untilTick(2, 3));
  c.advance(500);  // the burst and the banner under way
  auto room = std::dynamic_pointer_cast<MatchRoom>(storyboard().getScene("room"));
  ASSERT_TRUE(room);
  EXPECT_EQ(c.game().roundNow, 2);

  eng::Renderer renderer;
  renderer.installHooks();
  const fs::path screens = fs::path(MORVANE_BUILD_DIR) / "screens";
  fs::create_directories(screens);
  ASSERT_TRUE(renderer.render(eng::stage(), true));
  ASSERT_TRUE(renderer.screenshot((screens / "room-pve.png").string()));
}

}  // namespace
}  // namespace morvane::testing
