/*
 * Provides scenes that each fill the screen with many copies of one widget kind, so that tests can
 * show and remove them. One table names each fixture and its build function; registration turns
 * every entry into a scene module, and makeFixture() builds the widgets on creation. Widgets that
 * need waking are also kept in lists on the scene, which the enter and exit handlers walk, so a
 * build function has to fill the matching list for them to be woken.
 */
#include "src/test/unittest/dialog/fixtures.hpp"

#include <functional>

#include "lib/i18n.hpp"
#include "lib/ui/_BITMAP_LABEL.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui/_OUTLINE_LABEL.hpp"
#include "lib/ui/_ROUND_BUTTON.hpp"
#include "lib/ui/_ROUND_BUTTON_EX.hpp"
#include "lib/ui/_SCROLLVIEW.hpp"
#include "lib/ui/_SHADOW_LABEL.hpp"
#include "lib/ui/_SLIDEVIEW.hpp"
#include "lib/ui/_SPACING_LABEL.hpp"
#include "lib/ui/layout.hpp"
#include "lib/ui/primitives.hpp"
#include "lib/ui_core.hpp"
#include "lib/uiEx.hpp"
#include "src/ui/vs.hpp"

namespace morvane::unittest {

namespace {

const char* const kTextA = "qwertyuiopasdfghjkqwertyuiopasdfghjk,.";
const char* const kTextB = "qwertyuiopasdfghjk,.";

// The i-th widget of a stack (from 1).
double stackY(int i) { return -250 + 4 * i; }
// The number keeps ids apart within a stack: "lbl" and 7 give "lbl7".
std::string idOf(const char* prefix, int i) { return prefix + std::to_string(i); }

// A black backdrop of the full screen that swallows every touch and tap.
void addBackdrop(WidgetFixture& s) {
  RECT({.set = {.w = W(), .h = H(), .fillColor = "#000000", .noTouch = true, .parent = &s}});
}

// "測試記憶體": closes the fixture.
void addCloseButton(WidgetFixture& s) {
  auto button = ROUND_BUTTON({.onRelease = [&s](eng::TouchEvent&) { s.hide(); },
                              .width = 120,
                              .height = 36,
                              .text = _("測試記憶體"),
                              .set = {.id = "btnMemory"}});
  // The longest stacks end at y 150, so the button at 200 stays clear of them.
  button->setPosition(0, 200);
  s.insert(button);
}

// A hundred labels 4 apart run from y -246 to 150 and overlap heavily; the stacks of fifty end at
// -50. No close button is added, so hiding this fixture is left to the code that shows it.
void buildBitmapLabels(WidgetFixture& s) {
  for (int i = 1; i <= 100; ++i)
    BITMAP_LABEL({.text = kTextA, .font = "number", .set = {.x = 0, .y = stackY(i), .id = idOf("lbl", i), .parent = &s}});
}

// Makes 600 images, six per step, covering both ways to name the picture, by texture and by path,
// each with and without the dynamic flag. The path variants come in pairs, so a single file is
// used 400 times. Each variant has its own id prefix, which keeps all ids distinct.
void buildImages(WidgetFixture& s) {
  const char* const texture = "img/ui/_round_button_ex.png";
  const char* const file = "img/icon/coin.png";
  for (int i = 1; i <= 100; ++i) {
    const double y = stackY(i);
    IMG({.image = {.texture = ImgTexture(texture)}, .dynamic = true,
         .set = {.x = 0, .y = y, .id = idOf("imgt", i), .parent = &s}});
    IMG({.image = {.texture = ImgTexture(texture)}, .set = {.x = 0, .y = 4.0 * i, .id = idOf("imgt2", i), .parent = &s}});
    IMG({.image = {.path = file}, .dynamic = true, .set = {.x = 20, .y = y, .id = idOf("imgd", i), .parent = &s}});
    IMG({.image = {.path = file}, .dynamic = true, .set = {.x = 40, .y = y, .id = idOf("imgd2", i), .parent = &s}});
    IMG({.image = {.path = file}, .set = {.x = -20, .y = y, .id = idOf("imgs", i), .parent = &s}});
    IMG({.image = {.path = file}, .set = {.x = -40, .y = y, .id = idOf("imgs2", i), .parent = &s}});
  }
}

void buildLabels(WidgetFixture& s) {
  for (int i = 1; i <= 100; ++i) LABEL({.text = kTextA, .set = {.x = 0, .y = stackY(i), .id = idOf("lbl", i), .parent = &s}});
}

void buildOutlineLabels(WidgetFixture& s) {
  for (int i = 1; i <= 50; ++i)
    OUTLINE_LABEL({.text = kTextA, .scene = s.self(), .set = {.x = 0, .y = stackY(i), .id = idOf("lbl", i), .parent = &s}});
}

void buildShadowLabels(WidgetFixture& s) {
  for (int i = 1; i <= 50; ++i)
    SHADOW_LABEL({.text = kTextA, .set = {.x = 0, .y = stackY(i), .id = idOf("lbl", i), .parent = &s}});
}

void buildSpacingLabels(WidgetFixture& s) {
  for (int i = 1; i <= 50; ++i)
    SPACING_LABEL({.text = kTextA, .set = {.x = 0, .y = stackY(i), .id = idOf("lbl", i), .parent = &s}});
}

void buildRoundButtons(WidgetFixture& s) {
  for (int i = 1; i <= 100; ++i)
    ROUND_BUTTON({.text = kTextB, .set = {.x = 0, .y = stackY(i), .id = idOf("btn", i), .parent = &s}});
  addCloseButton(s);
}

// Unlike the plain round buttons, these are kept in buttonsEx, because the scene has to wake them
// on entry and put them to sleep on exit.
void buildRoundButtonsEx(WidgetFixture& s) {
  for (int i = 1; i <= 100; ++i)
    s.buttonsEx.push_back(
        ROUND_BUTTON_EX({.text = kTextB, .set = {.x = 0, .y = stackY(i), .id = idOf("btn", i), .parent = &s}}));
  addCloseButton(s);
}

// One item of the scroll views' grid: a translucent white card with its number, whose touches go to
// the view so that dragging it scrolls.
LayoutDrawn drawGridItem(ScrollView& view, const LayoutItem& item) {
  auto group = std::make_shared<eng::Group>();
  // The id is the item's JSON text, so the number 3 gives "3", the same text the label shows.
  group->setId(item.data.dump());
  RECT({.set = {.w = item.width, .h = item.height, .border = BorderOption{.width = 2}, .fillColor = ColorValue{1, 1, 1, 0.5},
                .alpha = 1, .id = "bg", .parent = group.get()}});
  LABEL({.text = item.data.dump(), .fontSize = 16.0, .color = "#ffffff", .set = {.id = "label", .parent = group.get()}});
  set(group, {.x = item.x, .y = item.y, .parent = &view});
  group->addListener("touch", view.rowListener());
  return group;
}

// Runs at every entry, so the view is emptied first; otherwise a second showing would add the five
// cards again. Five rows of 50 need at least 250, more than the view's height of 200, so there is
// something to scroll. The wakeup() here is matched by the sleep() after exit.
void fillScrollView(ScrollView& view) {
  view.clear();
  view.clear();
  drawGrid(LayoutOptions{.data = Json::array({1, 2, 3, 4, 5}),
                         .parent = &view,
                         .height = 50,
                         .col = 1,
                         .padding = {.x = 0, .y = 4},
                         .margin = {.top = 0, .right = 10, .bottom = 0, .left = 10},
                         .onDrawItem = [&view](const LayoutItem& item) { return drawGridItem(view, item); }});
  view.init();
  view.wakeup();
}

void buildScrollViews(WidgetFixture& s) {
  for (int i = 1; i <= 100; ++i) {
    auto view = SCROLLVIEW({.parent = &s,
                            .scene = s.self(),
                            .id = idOf("scrollView", i),
                            .x = 0,
                            .y = -100 + 5.0 * i,
                            .width = 90,
                            .height = 200,
                            .showBackground = true,
                            .background = ColorValue{1, 0, 0, 1},
                            .showScrollbar = true,
                            .isScrollEventEnabled = true});
    // Only the first fifty are remembered, so only they are filled, woken and put to sleep. The
    // other fifty stay as created, which has the fixture cover untouched views as well.
    if (i <= 50) s.scrollViews.push_back(view);
  }
  addCloseButton(s);
}

void buildSlideViews(WidgetFixture& s) {
  for (int i = 1; i <= 100; ++i) {
    auto view = SLIDEVIEW({.width = W(), .height = 400, .background = ColorValue{0.3, 0.3, 0.3},
                           .set = {.id = idOf("slideView", i), .parent = &s}});
    // As with the scroll views, half are woken at entry and half are left as made. No position is
    // given, so all hundred share one place.
    if (i <= 50) s.slideViews.push_back(view);
  }
  addCloseButton(s);
}

void buildVs(WidgetFixture& s) {
  // If the module makes something other than a VsIntro, the cast leaves s.vs null without an
  // error, so users of the field must check it.
  s.vs = std::dynamic_pointer_cast<VsIntro>(UI({.options = {{"path", "ui.vs"}, {"id", "vs"}}, .parent = &s}));
  // Added after the intro, so it lies over it at half opacity.
  IMG({.image = {.path = "img/bg/b2.png"}, .set = {.w = W(), .h = H(), .alpha = 0.5, .id = "filter", .parent = &s}});
}

// One row of the fixture table. A row that gives only a name and a function gets the backdrop;
// "testVs" turns it off, as it brings a full-screen picture of its own.
struct FixtureDef {
  const char* name;
  void (*build)(WidgetFixture&);
  bool backdrop = true;
};

// The registered factories and the scenes' handlers keep references to these rows, so the list
// must live as long as the program and must not change once built.
const std::vector<FixtureDef>& fixtureDefs() {
  static const std::vector<FixtureDef> defs = {
      {"testBitmapLabel", buildBitmapLabels}, {"testImg", buildImages},
      {"testLabel", buildLabels},             {"testOutlineLabel", buildOutlineLabels},
      {"testShadowLabel", buildShadowLabels}, {"testSpacingLabel", buildSpacingLabels},
      {"testRoundButton", buildRoundButtons}, {"testRoundButtonEx", buildRoundButtonsEx},
      {"testScrollView", buildScrollViews},   {"testSlideView", buildSlideViews},
      {"testVs", buildVs, false},
  };
  return defs;
}

ScenePtr makeFixture(const FixtureDef& def) {
  auto scene = storyboard().newScene<WidgetFixture>();
  scene->isAutoRemove = true;
  scene->on("onCreate", [&def](Scene& base) {
    auto& s = static_cast<WidgetFixture&>(base);
    // The backdrop goes in first, so that the widgets lie in front of it and can still be touched.
    if (def.backdrop) addBackdrop(s);
    def.build(s);
  });
  // The sleeping widgets are woken for each showing and put back to sleep after it, in balance.
  scene->on("beforeEnter", [](Scene& base) {
    auto& s = static_cast<WidgetFixture&>(base);
    // Lists the fixture did not fill are empty, so one pair of handlers serves every kind. Scroll
    // views are woken inside fillScrollView(), once their cards are in place.
    for (auto& b : s.buttonsEx) b->wakeup();
    for (auto& v : s.scrollViews) fillScrollView(*v);
    for (auto& v : s.slideViews) v->wakeup();
  });
  scene->on("afterExit", [](Scene& base) {
    auto& s = static_cast<WidgetFixture&>(base);
    for (auto& b : s.buttonsEx) b->sleep();
    for (auto& v : s.scrollViews) v->sleep();
    for (auto& v : s.slideViews) v->sleep();
  });
  return scene;
}

}  // namespace

const std::vector<std::string>& widgetFixtureNames() {
  static const std::vector<std::string> names = [] {
    // Taken from the same table as the registration, so a new row shows up in both without further
    // changes.
    std::vector<std::string> out;
    for (const FixtureDef& def : fixtureDefs()) out.push_back(def.name);
    return out;
  }();
  return names;
}

void registerWidgetFixtures() {
  // A row named "testImg" is served as "src.test.unittest.dialog.testImg". Each load calls the
  // factory again and gets a new scene.
  for (const FixtureDef& def : fixtureDefs())
    registerSceneModule(std::string("src.test.unittest.dialog.") + def.name, [&def] { return makeFixture(def); });
}

}  // namespace morvane::unittest
