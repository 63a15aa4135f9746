// Screenshots of the results after their sequence: a stage win with a drop, a bankrupt stage loss,
// a duel series, and a live room as the audience sees it.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/render/renderer.hpp"
#include "tests/harness/screenshot.hpp"
#include "src/ui/fin/buttons.hpp"
#include "tests/src/fin/fin_fixture.hpp"

namespace morvane::testing {
namespace {

struct ResultsSceneShots : FinFixture {
  eng::Renderer renderer;
  ResultsSceneShots() {
    user.installUser();
    cluster.with(user, [&] { renderer.installHooks(); });
  }
  void shoot(const std::string& file) {
    enter();
    ASSERT_TRUE(finished());
    cluster.advance(1500);  // the rows and the shine settle
    cluster.with(user, [&] {
      EXPECT_DOUBLE_EQ(fin().buttonBar->alpha(), 1) << "the bar is shown";
      EXPECT_TRUE(writeScreenshot(renderer, file));
    });
    cluster.with(user, [] { storyboard().gotoScene("home"); });
    cluster.advance(900);
  }
};

TEST_F(ResultsSceneShots, AfterTheSequence) {
  {
    GameRecord& g = match("pve", "u1");
    g.reward = Json{{"coin", 1250}, {"exp", 40}, {"prize", Json::array({Json{{"type", "item"}, {"code", "gold"}, {"amount", 1}}})}};
    shoot("fin-pve-win.png");
  }
  {
    GameRecord& g = match("pve", "rival");
    g.isBroken = true;
    g.reward = Json{{"coin", -3000}, {"exp", 10}};
    shoot("fin-pve-broke.png");
  }
  {
    GameRecord& g = match("pvf", "u1");
    g.isHost = true;
    cluster.with(user, [this] { user.matchEngine->series() = Json{{"total", 3}, {"u1", 2}, {"rival", 1}}; });
    shoot("fin-pvf-series.png");
  }
  {
    GameRecord& g = match("live", "rival");
    g.isPlayer = false;
    g.role = std::nullopt;
    g.host = HostRecord{.uid = "h1", .fbid = "", .name = "主持人", .avatar = "tutor"};
    cluster.with(user, [this] { user.matchEngine->series() = Json{{"total", 2}, {"u1", 1}, {"rival", 1}}; });
    shoot("fin-live-audience.png");
  }
}

}  // namespace
}  // namespace morvane::testing
