// The real match scene of the live audience, written to screens/ in the build tree: the reveal of
// round 1 (pa right at tick 2, pb wrong at tick 3) with both players' tints, their right and wrong
// marks and the right answer, and the
// audience's "觀戰中" after it pressed the locked answers (screens/room-live-audience.png). The
// intermission that covers the reveal is a stand-in until it is built, and is hidden for the picture.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/render/renderer.hpp"
#include "tests/src/ext/live_table_fixture.hpp"

namespace morvane::testing {
namespace {

struct LiveAudienceScreen : LiveTable {
  std::optional<RealMatchOverlays> overlays;
  LiveAudienceScreen() : LiveTable(ClusterOptions{.realRoom = true}) {
    config = {5, 5};
    realRecords = true;
    overlays.emplace();
  }
};

TEST_F(LiveAudienceScreen, TheRevealWithBothTintsTheMarksAndWatching) {
  open();
  ASSERT_FALSE(HasFatalFailure());
  cluster.with(*host->c, [] { USER().call("add", Json::array({"item", "chest_1", 1})); });
  ASSERT_TRUE(pledge(*host));
  startFromLobby();
  ASSERT_FALSE(HasFatalFailure());
  for (auto [m, tick, text] : {std::tuple{pa, 2, "對"}, std::tuple{pb, 3, "錯一"}}) {
    ASSERT_TRUE(cluster.stepUntil([&] { return shownRound(*m) == 1 && g(*m).state == "round_start" && g(*m).timeNow >= tick; }, 3000));
    ASSERT_TRUE(tapOption(*m, text)) << m->c->uid;
  }
  // The host reveals the answer; the reveal reaches the audience.
  ASSERT_TRUE(cluster.stepUntil(
      [&] { return hintIn(*host, "explain") && !answersMissing(1) && offered(*host, "dialog.hint.btnNext"); }, 3000));
  ASSERT_TRUE(cluster.tap(*host->c, "dialog.hint.btnNext"));
  ASSERT_TRUE(cluster.stepUntil([&] { return g(*aud).state == "reveal"; }, 600));
  cluster.advance(2200);
  ASSERT_EQ(scene(*aud), "room");
  cluster.tap(*aud->c, "room.buttons.btn3");  // a press on the locked answers
  cluster.advance(300);
  const bool watching = cluster.with(*aud->c, [&] { return aud->c->driver->find("room.buttons.labelAudience") != nullptr; });
  EXPECT_TRUE(watching);

  // The intermission over the reveal is hidden for the picture of the match scene under it.
  cluster.with(*aud->c, [] { storyboard().hideScene("dialog.hint"); });
  cluster.advance(100);

  eng::Renderer renderer;
  const auto dir = std::filesystem::path(MORVANE_BUILD_DIR) / "screens";
  std::filesystem::create_directories(dir);
  cluster.with(*aud->c, [&] {
    renderer.installHooks();
    ASSERT_TRUE(renderer.render(eng::stage(), true));
    ASSERT_TRUE(renderer.screenshot((dir / "room-live-audience.png").string()));
  });
}

}  // namespace
}  // namespace morvane::testing
