// The start-up road's screens, written to screens/ in the build tree for people to look at.
#include <gtest/gtest.h>

#include "engine/render/renderer.hpp"
#include "lib/ui/_PROGRESS.hpp"
#include "src/login.hpp"
#include "src/startUpParts.hpp"
#include "tests/app/startup_road.hpp"
#include "tests/harness/screenshot.hpp"

namespace morvane::testing {
namespace {

struct ShotRun : RoadRun {
  using RoadRun::RoadRun;
  eng::Renderer renderer;
  ShotRun() { renderer.installHooks(); }
  explicit ShotRun(server::ServerOptions options) : RoadRun(std::move(options)) { renderer.installHooks(); }

  void shoot(const std::string& file) {
    ASSERT_TRUE(writeScreenshot(renderer, file));
  }
  double bar(const std::string& path) {
    auto p = std::dynamic_pointer_cast<Progress>(driver.find(path));
    return p ? p->barWidth() / p->widthMax * 100 : -1;
  }
};

TEST(StartUpRoadScreens, LoadingIntroReloginAndReload) {
  {
    ShotRun w;
    w.startIdle();
    // The tutorial's questions are slow to come, so the bar rests at 60 while they are fetched.
    w.server.switches().setFault("quiz/", {.kind = server::Fault::Kind::None, .delayMs = 1500});
    storyboard().gotoScene("loading");
    // Plain frames: the slow answer is not waited for.
    for (int i = 0; i < 3000 && w.bar("'src.loading'.progress") < 60; ++i) w.engine.step();
    ASSERT_GE(w.bar("'src.loading'.progress"), 60);
    w.engine.advance(100);
    w.shoot("loading.png");
  }
  {
    ShotRun w(server::ServerOptions{.appVersion = "0.999"});
    w.startIdle();
    storyboard().gotoScene("loading");
    ASSERT_TRUE(w.waitAlert());
    w.advance(800);
    w.shoot("loading-update.png");
  }
  for (const auto& [file, canRecovery] : {std::pair{"intro.png", false}, std::pair{"intro-restore.png", true}}) {
    ShotRun w;
    w.startIdle();
    hideStatusBarNow();  // as the loading scene leaves it
    storyboard().gotoScene("intro", {}, {.data = Json{{"checkRecovery", {{"canRecovery", canRecovery}}}}});
    ASSERT_TRUE(w.reachMain("src.intro"));
    w.advance(800);
    w.shoot(file);
  }
  {
    ShotRun w;
    w.startIdle();
    storyboard().gotoScene("login", {}, {.data = Json{{"login", {{"errorTitle", "請稍候再登入"}, {"errorMsg", "帳號目前正在其他裝置進行比賽中"}}}}});
    ASSERT_TRUE(w.reachMain("src.login"));
    w.advance(1200);
    w.shoot("login.png");
  }
  {
    ShotRun w;
    w.startIdle();
    storyboard().gotoScene("reload", {}, {.options = ReloadOptions{.startup = "roadIdle"}});
    ASSERT_TRUE(w.stepUntil([&] { return w.bar("'src.reload'.progress") >= 30; }, 600));
    w.shoot("reload.png");
  }
}

}  // namespace
}  // namespace morvane::testing
