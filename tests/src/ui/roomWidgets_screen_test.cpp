// The status bar and the room widgets on one screen, written to screens/status-and-room-widgets.png
// in the build tree: the bar (LV:12, 13,579 coins, 25 gems), a prize with its sponsor on a line of
// its own, gears in the top-left and bottom-right corners, the host's round portrait, the radar
// chart at level 60 and a card half-turned.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/device.hpp"
#include "engine/render/renderer.hpp"
#include "lib/ui_core.hpp"
#include "src/_USER.hpp"
#include "src/ext/_SESSION/game_record.hpp"
#include "src/ui/_STATUSBAR.hpp"
#include "src/ui/card.hpp"
#include "src/ui/gear.hpp"
#include "src/ui/hexagon.hpp"
#include "src/ui/prize.hpp"
#include "src/ui/roomWidgets.hpp"
#include "src/ui/roundPicture.hpp"
#include "tests/src/ui/widget_world.hpp"

namespace morvane::testing {
namespace {

namespace fs = std::filesystem;

TEST(UiGallery, StatusAndRoomWidgets) {
  WidgetWorld w;
  eng::device().setBackgroundColor(0.12, 0.12, 0.17);
  eng::Renderer renderer;
  renderer.installHooks();
  User& user = loadUser(*w.ds);
  user.reset();
  auto game = std::make_shared<GameRecord>();
  game->host = HostRecord{.uid = "u7", .fbid = "", .name = "阿明", .avatar = ""};
  game->isPlayer = true;
  globals().global("_GAME", game);
  registerRoomWidgets();
  registerStatusBarModule();

  user.data().setLv(12);
  user.data().setCoin(13579);
  user.data().setGem(25);
  const Json exp = user.call("getUserExpInfo", Json::array({12}));
  user.data().setExp(exp[1].get<double>() + exp[2].get<double>() * 0.6);
  auto bar = std::dynamic_pointer_cast<StatusBar>(
      UI({.options = {{"path", "src.ui._STATUSBAR"}}, .parent = storyboard().getLayer("hud")}));
  ASSERT_TRUE(bar);
  bar->update(true);
  bar->show(true);

  auto topLeft = w.make<Gears>("ui.gear", Json{{"x", LEFT(40)}, {"y", TOP(80)}});
  auto bottomRight = w.make<Gears>("ui.gear", Json{{"style", "bottom_right"}, {"x", RIGHT(40)}, {"y", BOTTOM(40)}});
  topLeft->start();
  bottomRight->start();

  auto prize = w.make<PrizeDisplay>("ui.prize", Json{{"x", -80}, {"y", -150}});
  prize->setPrize("u7:item#chest_free=1", true, true);
  auto host = w.make<RoundPicture>("ui.roundPicture", Json{{"style", "top"}, {"name", "主持人"}, {"x", 80}, {"y", -160}});
  host->joined(Json{{"uid", "u7"}, {"name", "阿明"}, {"avatar", "user_2"}}, true);

  auto radar = w.make<RadarChart>("ui.hexagon", Json{{"x", -75}, {"y", 40}});
  radar->growToLv({10, 20, 30, 40, 50, 60}, 60);
  auto card = w.make<CardFlip>("ui.card", Json{{"content", {{"color", "red"}}}, {"x", 95}, {"y", 60}, {"width", 96}, {"height", 192}});
  w.sb.driver.advance(1200);
  card->flip();
  w.sb.driver.advance(400);  // the front half open
  ASSERT_GT(card->front->corners()[1].x, 0);
  ASSERT_LT(card->front->corners()[1].x, 48);

  renderer.render(eng::stage(), true);
  const fs::path dir = fs::path(MORVANE_BUILD_DIR) / "screens";
  fs::create_directories(dir);
  ASSERT_TRUE(renderer.screenshot((dir / "status-and-room-widgets.png").string()));
  EXPECT_EQ(bar->groupCoin->text->text(), "13,579");
  EXPECT_EQ(host->lblRole->text(), "主持人:阿明");
}

}  // namespace
}  // namespace morvane::testing
