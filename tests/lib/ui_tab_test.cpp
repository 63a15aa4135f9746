/*
 * Exercises the tab bar and the image button with simulated touches in a shown scene. TabRuntime
 * adds the sounds, the screen blocker and a recording audio back end to UiRuntime, and tabs()
 * makes numbered entries for TAB. A touch goes through the scene driver to a button, while the tab
 * callback runs one engine step later, so the tests step the engine before they look at its
 * results. The button test takes the plain UiRuntime instead, because it relies on the known size
 * of a.png.
 */
#include <gtest/gtest.h>

#include "engine/audio/audio.hpp"
#include "engine/display/text.hpp"
#include "lib/audioEx.hpp"
#include "lib/ui/_IMG_BUTTON.hpp"
#include "lib/ui/_TAB.hpp"
#include "lib/uiEx.hpp"
#include "lib/ui_core.hpp"
#include "tests/lib/ui_support.hpp"

namespace {

using namespace morvane;
using eng::TouchPhase;
using morvane::testing::UiRuntime;

// The kit on the shipped resources (the glow art, the sounds) with the null audio back end.
struct TabRuntime : UiRuntime {
  eng::audio::NullBackend* audio;
  TabRuntime() : UiRuntime(morvane::testing::TempRoots::Resources::Shipped) {
    // The installed audio object takes ownership of the back end and this pointer merely observes
    // it. The cast holds because the object handed over is a NullBackend.
    audio = &static_cast<eng::audio::NullBackend&>(
        eng::audio::installAudio(std::make_unique<eng::audio::NullBackend>()).backend());
    loadAudioEx();
    AUDIO().setPath("sound", "click_3", "audio/click_3.mp3");
    createScreenBlocker();
  }
  int plays() const {
    int n = 0;
    // Each comparison adds 0 or 1, so recorded calls other than "play" leave the sum alone.
    for (const auto& c : audio->calls()) n += c.op == "play";
    return n;
  }
  static eng::Color colorOf(const eng::DisplayPtr& o) { return o->fill().color; }
  void tapAt(double x, double y) {
    sb.driver.touch(TouchPhase::Began, x, y);
    sb.driver.touch(TouchPhase::Ended, x, y);
  }
};

// Numbered from 1 like tabIndex: tabs(3) gives "v1" to "v3", and "v2" belongs to index 2.
std::vector<TabEntry> tabs(int n) {
  std::vector<TabEntry> out;
  for (int i = 1; i <= n; ++i)
    out.push_back({.value = "v" + std::to_string(i), .label = {{"text", "分頁" + std::to_string(i)}}});
  return out;
}

TEST(Tab, LayoutOfFourTabsIn260) {
  TabRuntime r;
  auto tab = TAB({.buttons = tabs(4), .width = 260});
  // Four tabs, three gaps of 3 and 4 at either end fill the width: 4 * 60.75 + 9 + 8 = 260.
  EXPECT_DOUBLE_EQ(tab->tabWidth, 60.75);
  ASSERT_EQ(tab->tabs.size(), 4u);
  // Neighbouring centres lie 60.75 + 3 = 63.75 apart, symmetric about 0. The first is -130 + 4 +
  // 30.375 = -95.625.
  const std::vector<double> centres = {-95.625, -31.875, 31.875, 95.625};
  for (int i = 0; i < 4; ++i) {
    EXPECT_DOUBLE_EQ(tab->tabs[i]->x(), centres[i]);
    // tabIndex counts from 1, the vector from 0.
    EXPECT_EQ(tab->tabs[i]->tabIndex, i + 1);
    EXPECT_DOUBLE_EQ(tab->tabs[i]->button->buttonWidth(), 60.75);
  }
  EXPECT_EQ(tab->track->width(), 260);
  EXPECT_EQ(tab->track->height(), 34);
  // drawing order: track, the tabs, the glow
  EXPECT_EQ(tab->child(1), tab->track);
  ASSERT_TRUE(tab->glow);
  EXPECT_EQ(tab->child(tab->childCount()), tab->glow);
  EXPECT_EQ(field(*tab, "glow"), tab->glow);
  EXPECT_EQ(tab->glow->width(), 80);
  EXPECT_DOUBLE_EQ(tab->glow->alpha(), 0.2);
  // each tab: the active background, the button, and the label put at position 3 (no icon given)
  const auto& first = *tab->tabs[0];
  EXPECT_EQ(first.child(1), first.activeBg);
  EXPECT_EQ(first.child(2), first.button);
  EXPECT_EQ(first.child(3), first.label);
  EXPECT_EQ(field(first, "label"), first.label);
  // No value was passed, so the first tab starts out active.
  EXPECT_EQ(tab->activeIndex, 1);
  EXPECT_EQ(tab->activeValue, "v1");
  EXPECT_TRUE(first.activeBg->isVisible());
  EXPECT_FALSE(tab->tabs[1]->activeBg->isVisible());
  EXPECT_DOUBLE_EQ(tab->glow->x(), centres[0]);
}

TEST(Tab, TappingTheSecondOfThree) {
  TabRuntime r;
  std::vector<Json> heard;
  auto tab = TAB({.buttons = tabs(3),
                  .onRelease = [&](eng::TouchEvent& e) { heard.push_back(e.data); },
                  .sound = "click_3",
                  .set = {.y = 50}});
  const auto& second = *tab->tabs[1];
  const eng::Color press = {0, 0, 0, 1}, active = {1, 1, 1, 1}, inactive = *engColorOf("#999");
  // The bar is shifted down by 50, so the touch point comes from the button's bounds in content
  // coordinates, not from its local position.
  const eng::Bounds b = second.button->contentBounds();
  const double x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;
  r.sb.driver.touch(TouchPhase::Began, x, y);
  EXPECT_EQ(TabRuntime::colorOf(second.label), press);  // held
  r.sb.driver.touch(TouchPhase::Ended, x, y);
  EXPECT_EQ(TabRuntime::colorOf(second.label), inactive);  // the button cancels itself on release
  EXPECT_TRUE(heard.empty());                               // the release comes a tick later
  r.sb.rt.engine.step();
  ASSERT_EQ(heard.size(), 1u);
  // The event pairs the selection from before the tap (1, "v1") with the tapped tab (2, "v2"). The
  // bar itself stands at 2 once the step is over.
  EXPECT_EQ(heard[0], (Json{{"activeIndex", 1}, {"activeValue", "v1"}, {"index", 2}, {"value", "v2"}}));
  EXPECT_EQ(tab->activeIndex, 2);
  EXPECT_EQ(tab->activeValue, "v2");
  EXPECT_EQ(TabRuntime::colorOf(second.label), active);
  EXPECT_EQ(TabRuntime::colorOf(tab->tabs[0]->label), inactive);
  EXPECT_DOUBLE_EQ(tab->glow->x(), second.x());
  EXPECT_EQ(r.plays(), 1);

  r.tapAt(x, y);  // the active tab again: the callback runs all the same
  r.sb.rt.engine.step();
  ASSERT_EQ(heard.size(), 2u);
  // A handler can recognise a repeated tap by activeIndex being equal to index.
  EXPECT_EQ(heard[1]["activeIndex"], 2);
  EXPECT_EQ(heard[1]["index"], 2);
  EXPECT_EQ(r.plays(), 2);
}

TEST(Tab, ValuesAndIndicesThatNameNoTab) {
  TabRuntime r;
  auto tab = TAB({.buttons = tabs(3)});
  tab->setValue("v3");
  EXPECT_EQ(tab->activeIndex, 3);
  const double glowX = tab->glow->x();
  // An unknown value takes the active background off every tab but leaves activeIndex and
  // activeValue alone, so the two can disagree until the next valid choice.
  tab->setValue("nope");
  for (const auto& t : tab->tabs) EXPECT_FALSE(t->activeBg->isVisible());
  EXPECT_EQ(tab->activeIndex, 3);  // kept, as is the glow
  EXPECT_EQ(tab->activeValue, "v3");
  EXPECT_EQ(tab->glow->x(), glowX);
  // An index past the last tab behaves like the unknown value, and a valid index afterwards shows
  // its background again.
  tab->setActiveIndex(9);
  for (const auto& t : tab->tabs) EXPECT_FALSE(t->activeBg->isVisible());
  tab->setActiveIndex(1);
  EXPECT_TRUE(tab->tabs[0]->activeBg->isVisible());
}

TEST(Tab, IconsComeFromImageRecords) {
  TabRuntime r;
  // A value may be a number as well as a string. The second entry names a picture that cannot be
  // loaded.
  auto tab = TAB({.buttons = {{.value = 1, .icon = {{"texture", "img/icon/coin.png"}}, .label = {{"text", "A"}}},
                              {.value = 2, .icon = {{"texture", "missing.png"}}}}});
  const auto& a = *tab->tabs[0];
  ASSERT_TRUE(a.icon);
  // The icon takes position 2, where a tab without one has its button. The label stays at 3.
  EXPECT_EQ(a.child(2), a.icon);
  EXPECT_EQ(a.child(3), a.label);
  EXPECT_EQ(field(a, "icon"), a.icon);
  EXPECT_EQ(tab->tabs[1]->icon, nullptr);  // no image could be made
  // The tab holds one counted use of the picture and gives it back on removal.
  EXPECT_EQ(r.textureCount("img/icon/coin.png"), 1);
  tab->removeSelf();
  EXPECT_EQ(r.textureCount("img/icon/coin.png"), 0);
}

TEST(ButtonTouch, ImageButtonGrowsWhilePressedAndTheChooserPicksTheKind) {
  UiRuntime r;  // fresh resources: a.png is 24 x 8
  createScreenBlocker();
  std::vector<std::string> log;
  auto img = IMG_BUTTON({.onRelease = [&](eng::TouchEvent&) { log.push_back("release"); },
                         .text = "商店",
                         .colorPress = "#f00",
                         .fillColor = "#0f0",
                         .texture = "a.png",
                         .scale = 2});
  ASSERT_TRUE(img->image);
  ASSERT_TRUE(img->label);
  EXPECT_EQ(img->childCount(), 2);
  EXPECT_EQ(img->child(1), img->image);
  EXPECT_TRUE(img->image->isHitTestable());
  EXPECT_EQ(img->image->fill().color, (eng::Color{0, 1, 0, 1}));
  // The picture is 8 high at scale 2, so its bottom edge is at 8 and the label sits at 18.
  EXPECT_DOUBLE_EQ(img->label->y(), 8 / 2.0 * 2 + 10);  // 10 below the shown image's bottom edge
  // 16: the unscaled width less 8, not a share of the 48 shown on screen.
  EXPECT_DOUBLE_EQ(img->label->wrapWidth(), 24 - 8);  // the image's own width
  EXPECT_EQ(img->label->fontSize(), getFontSize("-2"));
  r.sb.driver.touch(TouchPhase::Began, 0, 0);
  EXPECT_EQ(img->image->fill().color, (eng::Color{1, 0, 0, 1}));
  r.sb.driver.advance(120);
  // Pressing multiplies the button's own scale by 1.2, so 2 becomes 2.4. The release goes back to
  // 2, not to 1.
  EXPECT_DOUBLE_EQ(img->image->xScale(), 2.4);
  EXPECT_EQ(img->label->fill().color, (eng::Color{1, 1, 1, 1}));
  r.sb.driver.touch(TouchPhase::Ended, 0, 0);
  r.sb.driver.advance(120);
  EXPECT_DOUBLE_EQ(img->image->xScale(), 2);
  EXPECT_EQ(img->image->fill().color, (eng::Color{0, 1, 0, 1}));
  EXPECT_EQ(log, (std::vector<std::string>{"release"}));
  img->removeSelf();
  EXPECT_EQ(r.textureCount("a.png"), 0);

  // nothing loads: the label stays, nothing takes the touch
  r.sb.rt.log.clear();
  auto bare = IMG_BUTTON({.onPress = [&](eng::TouchEvent&) { log.push_back("press"); }, .text = "OK", .path = "none.png"});
  EXPECT_EQ(bare->image, nullptr);
  ASSERT_TRUE(bare->label);
  r.sb.driver.tap(0, bare->label->y());
  // The log was not cleared, so its last entry is still the first button's release; a press here
  // would have followed it.
  EXPECT_EQ(log.back(), "release");  // no press
  EXPECT_FALSE(r.sb.rt.log.empty());  // the debug line
  bare->removeSelf();
  EXPECT_EQ(IMG_BUTTON({.noText = true, .texture = "a.png"})->label, nullptr);

  // A texture or a sheet name is enough to get the image button; text alone gives the round one.
  EXPECT_TRUE(std::dynamic_pointer_cast<ImgButton>(BUTTON({.texture = "a.png"})));
  EXPECT_TRUE(std::dynamic_pointer_cast<ImgButton>(BUTTON({.sheet = "none"})));
  EXPECT_TRUE(std::dynamic_pointer_cast<RoundButtonEx>(BUTTON({.text = "確認"})));
}

}  // namespace
