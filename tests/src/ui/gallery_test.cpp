// The gallery of the shared widgets, written to screens/common-widgets.png in the build tree: a
// full-screen chrome (title, the wallet, a message) holding four avatar frames (a photo
// from the Graph stand-in, "tutor", an unknown code, a greyed mirrored one), the spinner with a
// message, one bullet bubble of each style and a kick-marked one, both speech bubbles and the tab
// bar with four tabs and badges.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/device.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/surface.hpp"
#include "src/_USER.hpp"
#include "src/ext/_BADGE.hpp"
#include "src/ui/chat.hpp"
#include "src/ui/chatBubble.hpp"
#include "src/ui/dialogNavigator.hpp"
#include "src/ui/fullscreenDialog.hpp"
#include "src/ui/loading.hpp"
#include "src/ui/picture.hpp"
#include "tests/src/ui/widget_world.hpp"

namespace {

using namespace morvane;
namespace fs = std::filesystem;

TEST(UiGallery, CommonWidgets) {
  morvane::testing::WidgetWorld w;
  eng::device().setBackgroundColor(0.12, 0.12, 0.17);
  eng::Renderer renderer;
  renderer.installHooks();
  User& user = loadUser(*w.ds);
  user.reset();
  for (const char* f : {"tutorSkill", "tutorItem", "tutorSafe"}) user.data().flag[f] = 1;
  for (int id : {1, 2, 3}) BADGE().add("item", id);
  for (int id = 1; id <= 12; ++id) BADGE().add("skill", id);

  eng::Group* scene = w.scene.get();
  auto chrome = w.make<FullscreenDialog>("ui.fullscreenDialog",
                                         Json{{"title", "商店"}, {"smallGemCoin", true}, {"msg", "已蒐集 3 套"}});
  ASSERT_TRUE(chrome);

  // Four avatar frames.
  const Json sources[] = {{{"fbid", "100001"}}, {{"avatar", "tutor"}}, {{"avatar", "no_such_code"}}, {{"avatar", "athena"}}};
  const char* names[] = {"臉書玩家", "教練", "參賽者", "已離開的對手"};
  std::vector<std::shared_ptr<PictureFrame>> frames;
  for (int i = 0; i < 4; ++i) {
    auto f = w.make<PictureFrame>("ui.picture", Json{{"img", sources[i]}, {"name", names[i]}, {"x", -114 + 76 * i},
                                                     {"y", -192}, {"scale", 0.6}});
    ASSERT_TRUE(f);
    frames.push_back(f);
  }
  frames[3]->flipImg();
  frames[3]->setFillEffect("filter.grayscale");
  ASSERT_TRUE(w.stepUntil([&] { return frames[0]->pendingDownloads() == 0; }));

  auto spinner = w.make<Spinner>("ui.loading", Json{{"y", -96}});
  spinner->show("登入中，請稍候");

  // One bullet bubble of each style and a comment with the kick mark.
  const struct {
    const char* style;
    const char* text;
    ColorValue bg;
    bool kick;
  } bubbles[] = {{"talk", "小明: 好難", ColorValue{0.95, 0.95, 0.95}, false},
                 {"radio", "歡迎小華", ColorValue{0.92, 0.92, 0.92}, false},
                 {"burst", "獎品已變更", ColorValue{0.97, 0.97, 0.97}, false},
                 {"think", "讓我想想", ColorValue{0.93, 0.93, 0.93}, false},
                 {"talk", "觀眾甲: 主持人加油", ColorValue{0.9, 0.9, 0.9}, true}};
  const double places[][2] = {{-130, -56}, {30, -56}, {-130, -4}, {30, -4}, {-90, 46}};
  for (int i = 0; i < 5; ++i) {
    CHAT({.text = bubbles[i].text,
          .bubble = bubbles[i].style,
          .bg = bubbles[i].bg,
          .icon = bubbles[i].kick ? std::optional<std::string>("img/icon/no.png") : std::nullopt,
          .set = {.x = places[i][0], .y = places[i][1], .parent = scene}});
  }

  // Both speech bubbles.
  auto left = w.make<SpeechBubble>("ui.chatBubble", Json{{"x", -78}, {"y", 94}});
  auto right = w.make<SpeechBubble>("ui.chatBubble", Json{{"style", "right"}, {"x", 88}, {"y", 94}});
  left->show("加油！", true);
  right->show("我會贏的", true);

  auto nav = w.make<DialogNavigator>("ui.dialogNavigator", Json{{"value", "shop"}});
  ASSERT_TRUE(nav && nav->isVisible());
  ASSERT_EQ(nav->tab->tabs.size(), 4u);

  w.sb.driver.advance(1200);
  renderer.render(eng::stage(), true);
  const fs::path dir = fs::path(MORVANE_BUILD_DIR) / "screens";
  fs::create_directories(dir);
  ASSERT_TRUE(renderer.screenshot((dir / "common-widgets.png").string()));
  EXPECT_EQ(morvane::testing::fileOf(frames[0]->pic->img()), "fb_pic/100001.jpg");
  EXPECT_EQ(morvane::testing::fileOf(frames[2]->pic->img()), "img/avatar/user_1/p.png");
}

}  // namespace
