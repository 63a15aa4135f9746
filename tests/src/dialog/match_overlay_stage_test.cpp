// The matchmaking overlay over the stage plug-in and the local game server.
#include <gtest/gtest.h>

#include "lib/_HTTP.hpp"
#include "lib/vantleEx.hpp"
#include "src/dialog/match.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"
#include "src/ext/_USER/user_server.hpp"
#include "tests/harness/match_standins.hpp"
#include "tests/harness/stage_client.hpp"

namespace morvane::testing {
namespace {

// A cancel while the reservation's reply is still out: the step that waited is gone, and the slot
// must not stay busy for the next match's first request.
TEST(MatchOverlayStage, CancelDuringTheReservationLeavesTheHttpSlotFree) {
  registerMatchOverlays();
  test::LocalServerFixture server;
  TempFolder folder;
  StageClient c(server, folder.path());
  ASSERT_EQ(c.signIn(), "login_success");
  storyboard().gotoScene("home");
  c.step();
  GameOptions o;
  o.mode = "pve";
  o.stage = "taipei";
  c.session().match().initGame(o);
  storyboard().showOverlay("dialog.match");
  const auto locking = [&] {
    if (!HTTP().isWaiting || c.runLog.empty()) return false;
    const Json& last = c.runLog.back();
    return last.contains("http") && last["http"].get<std::string>().find("session/lock_user.php") != std::string::npos;
  };
  ASSERT_TRUE(c.stepUntil(locking, 300));
  auto dialog = std::dynamic_pointer_cast<MatchDialog>(shownMatchDialog());
  ASSERT_TRUE(dialog);
  dialog->cancel();  // what the button's release does
  EXPECT_FALSE(HTTP().isWaiting);
  // The next match's first request, at once.
  const Json again = c.run([&] {
    const HttpEvent e = lockUserRecord(c.user());
    return Json{{"isError", e.isError}, {"isFailed", e.isFailed}};
  });
  EXPECT_EQ(again, (Json{{"isError", false}, {"isFailed", false}}));
  EXPECT_TRUE(c.stepUntil([&] { return c.current() == "home" && !shownMatchDialog(); }, 200));
}

}  // namespace
}  // namespace morvane::testing
