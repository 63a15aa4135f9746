// The match screen's parts as a player sees them, written into the build tree: each weather over
// its room 2000 ms after `show` (screens/room-weather-<name>.png), and both sides with their
// portraits, marks, a bubble, the gauges at 40 % and full and the stage banner at x2 mid-show
// (screens/room-sides.png).
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/device.hpp"
#include "engine/render/renderer.hpp"
#include "lib/ui_core.hpp"
#include "src/ui/room/combo_pve.hpp"
#include "src/ui/room/picture.hpp"
#include "src/ui/room/scoreBar.hpp"
#include "tests/src/ui/room/room_world.hpp"

namespace {

using namespace morvane;
namespace fs = std::filesystem;

// A phone of 640 x 1136 pixels, so that the screen globals are those of a tall screen.
struct TallRoom {
  TallRoom() {
    eng::device().setPixelSize(640, 1136);
    loadScreenHelpers([](const std::string&) {});
  }
};

class RoomScreens : public ::testing::Test {
 protected:
  morvane::testing::RoomWorld w;
  TallRoom tall;
  eng::Renderer renderer;
  void SetUp() override { renderer.installHooks(); }
  void shoot(const std::string& name) {
    ASSERT_TRUE(renderer.render(eng::stage(), true));
    const fs::path dir = fs::path(MORVANE_BUILD_DIR) / "screens";
    fs::create_directories(dir);
    ASSERT_TRUE(renderer.screenshot((dir / name).string()));
  }
};

TEST_F(RoomScreens, RoomWeatherEachOverItsRoom) {
  const struct {
    const char* weather;
    const char* room;
  } cases[] = {{"cloud", "moon"}, {"grid", "world"}, {"rain", "new_york"}, {"snow", "xmas"}, {"storm", "halloween"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.weather);
    w.seed(2026);
    w.game->rule.room = c.room;
    auto bg = w.make<RoomBackground>("ui.room.bg");
    bg->setEffect(std::string(c.weather));
    bg->show();
    w.advance(2000);
    ASSERT_TRUE(bg->stageEffect);
    shoot(std::string("room-weather-") + c.weather + ".png");
    bg->removeSelf();
  }
}

TEST_F(RoomScreens, RoomSidesWithMarksGaugesAndTheStageBanner) {
  w.seed(5);
  w.game->mode = "pve";
  w.game->rule.room = "world";
  w.game->rule.round = 5;
  auto bg = w.make<RoomBackground>("ui.room.bg");
  bg->setEffect();
  bg->show();
  auto p1 = w.make<RoomPortrait>("ui.room.picture", Json{{"style", "left"}, {"id", "p1"}});
  auto p2 = w.make<RoomPortrait>("ui.room.picture", Json{{"style", "right"}, {"id", "p2"}});
  p1->setPlayer(Json{{"uid", "u1"}, {"name", "小明"}, {"avatar", "tutor"}});
  p2->setPlayer(Json{{"uid", "u2"}, {"nick", "雅典娜"}, {"name", "athena"}, {"avatar", "athena"}});
  auto g1 = w.make<ScoreGauge>("ui.room.scoreBar", Json{{"style", "left"}});
  auto g2 = w.make<ScoreGauge>("ui.room.scoreBar", Json{{"style", "right"}});
  auto combo = w.make<StreakBannerPve>("ui.room.combo_pve", Json{{"y", -95}});
  for (auto* p : {p1.get(), p2.get()}) p->show();
  for (auto* g : {g1.get(), g2.get()}) g->show();
  w.advance(600);
  p1->correct();
  p2->wrong();
  p1->chatBubble().show("加油！", true);
  p2->chatBubble().show("我會贏的", true);
  g1->setValue(480);   // 40 % of 1200
  g2->setValue(1500);  // above the maximum: full
  w.advance(2500);  // the right gauge's count has landed
  combo->show(6);
  w.advance(1000);
  EXPECT_EQ(combo->bonus->text(), "x2");
  EXPECT_EQ(g1->label->text(), "480");
  EXPECT_DOUBLE_EQ(g1->value->height(), 0.4 * ScoreGauge::kTrackH);
  EXPECT_DOUBLE_EQ(g2->value->height(), ScoreGauge::kTrackH);
  shoot("room-sides.png");
}

}  // namespace
