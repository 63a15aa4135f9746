// A grid drawn by the list filler into a scroll view: rows land in the row group unshifted and as
// wide as the window, the filler's spacers give the limits their margins, and a tap reaches the
// cell's row.
#include <gtest/gtest.h>

#include "lib/ui/_ROUND_BUTTON.hpp"
#include "lib/ui/kit.hpp"
#include "lib/ui/layout.hpp"
#include "tests/lib/ui/scroll_support.hpp"

namespace {

using eng::TouchPhase;
using namespace morvane;

struct GridRig : morvane::testing::ScrollRig {
  std::vector<std::string> rendered;
  // Seven cells in three columns, 80 high; spacers from onDrawTop and onDrawBottom when asked.
  void fill(bool spacers, std::string mode = {}) {
    auto spacer = [this](const LayoutBlock& b) {
      auto block = std::make_shared<eng::Rect>(b.width, b.height);
      block->setVisible(false);
      set(block, {.x = b.x, .y = b.y, .parent = b.parent});
    };
    LayoutOptions o{.data = Json::array({"a", "b", "c", "d", "e", "f", "g"}),
                    .parent = view.get(),
                    .mode = mode,
                    .height = 80,
                    .col = 3};
    if (spacers) o.onDrawTop = o.onDrawBottom = spacer;
    o.onDrawItem = [this](const LayoutItem& item) -> LayoutDrawn {
      auto row = std::make_shared<eng::Group>();
      row->insert(std::make_shared<eng::Rect>(item.width, item.height));
      set(row, {.x = item.x, .y = item.y, .id = "cell" + item.data.get<std::string>(), .parent = item.parent});
      rowRecord(*row).data = {{"name", item.data}};
      rowRecord(*row).info = {{"id", item.id}, {"data", item.data}, {"x", item.x}, {"y", item.y},
                              {"width", item.width}, {"height", item.height}};
      row->addListener("touch", view->rowListener());
      return row;
    };
    o.onUpdateItem = [](const LayoutItem&) { return std::optional<LayoutUpdate>{}; };
    drawGrid(std::move(o));
  }
};

TEST(ScrollView, AGridDrawnIntoTheViewScrollsBetweenItsSpacers) {
  GridRig r;
  r.open({.onRenderItem = [&r](const eng::DisplayPtr& row, double) { r.rendered.push_back(row->id()); }}, 0);
  ScrollView& view = *r.view;
  r.fill(false);
  r.frame();
  ASSERT_EQ(view.groupItem->childCount(), 7);
  auto first = view.groupItem->child(1);
  EXPECT_NEAR(first->x(), 10 + (280 - 20) / 3.0 / 2, 1e-9) << "not shifted, as wide as the window";
  EXPECT_EQ(first->y(), 50);
  // Without spacers the margins are missed: 10 .. 266 is exactly the window.
  EXPECT_EQ(view._view->_scrollHeight, 256);
  EXPECT_EQ(view._view->upperLimit, 0);

  view.clear();
  r.rendered.clear();
  r.fill(true);
  r.frame();
  EXPECT_EQ(view.groupItem->childCount(), 9);
  EXPECT_EQ(view._view->_scrollHeight, 306) << "the top spacer from 0, the bottom one to 306";
  EXPECT_EQ(view._view->upperLimit, -50);
  view.init();
  r.frame(10);
  EXPECT_EQ(r.rendered.size(), 7u) << "every cell, never a spacer";

  // A tap on cell "e" (second grid line, middle column) reaches its row.
  const double x = view.x() - 150 + view.find("name", "e")->x();
  const double y = view.y() - 128 + 138;
  r.touch(TouchPhase::Began, x, y);
  r.touch(TouchPhase::Ended, x, y);
  r.frame(10);
  EXPECT_EQ(r.count("end:celle"), 1);
  EXPECT_EQ(rowRecord(*view.find("name", "e")).info["id"], 5);

  // Updating the grid in place saves the position first.
  view.scrollTo({.y = -40, .time = 0});
  view.lastPositionY = 0;
  r.fill(true, "update");
  EXPECT_EQ(view.lastPositionY, -40);
  EXPECT_EQ(view.groupItem->childCount(), 9) << "nothing appended";
}

TEST(ScrollView, TheKitBuildsAViewFromItsDataForm) {
  morvane::testing::ScrollRig r;
  loadUiKit();
  std::shared_ptr<ScrollView> view;
  r.s.scene("described", [&](Scene& sc) {
    sc.on("onCreate", [&](Scene& me) {
      view = std::dynamic_pointer_cast<ScrollView>(makeWidget(
          "_SCROLLVIEW", Json{{"id", "list"}, {"w", 200}, {"h", "150"}, {"y", 20}, {"showScrollbar", true},
                              {"scrollbar", {{"width", 3}}}, {"friction", 0.9}, {"alpha", 0.5}},
          &me));
    });
  });
  r.s.board.gotoScene("t.described");
  r.s.settle();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->width(), 200);
  EXPECT_EQ(view->height(), 150);
  EXPECT_EQ(view->y(), 20);
  EXPECT_EQ(view->alpha(), 0.5) << "what the view does not take goes through set";
  EXPECT_EQ(field(*r.s.board.getScene("t.described"), "list"), view);
  EXPECT_EQ(view->_view->friction, 0.9);
  EXPECT_TRUE(view->opt.showScrollbar);
  EXPECT_EQ(view->opt.scrollbar.width, 3);
  EXPECT_FALSE(view->isSleeping) << "subscribed to its scene";
}

}  // namespace

namespace {

// A scroll-enabled button in a row: pressed, then handed over to the view when the finger moves,
// which scrolls the list; the button is cancelled and never released.
TEST(ScrollView, AScrollEnabledButtonInARowHandsItsDragToTheView) {
  morvane::testing::ScrollRig r;
  r.open({}, 20);
  std::vector<std::string> heard;
  auto row = std::static_pointer_cast<eng::Group>(r.view->groupItem->child(4));  // row3
  auto button = ROUND_BUTTON({.onPress = [&](eng::TouchEvent&) { heard.push_back("press"); },
                              .onCancel = [&](eng::TouchEvent&) { heard.push_back("cancel"); },
                              .onRelease = [&](eng::TouchEvent&) { heard.push_back("release"); },
                              .isScrollEnabled = true,
                              .width = 80,
                              .height = 40,
                              .text = "OK",
                              .set = {.x = 150, .parent = row.get()}});
  ASSERT_EQ(button->parent(), row.get());
  const double y = r.rowY(3);
  r.touch(TouchPhase::Began, 0, y);
  EXPECT_EQ(heard, std::vector<std::string>{"press"});
  r.frame();
  r.touch(TouchPhase::Moved, 0, y - 3);  // the button lets go and the view takes over
  EXPECT_EQ(heard, (std::vector<std::string>{"press", "cancel"}));
  EXPECT_EQ(eng::stage().touchFocus(), r.view->_background);
  for (int i = 1; i <= 4; ++i) {
    r.frame();
    r.touch(TouchPhase::Moved, 0, y - 3 - 5 * i);
  }
  EXPECT_EQ(r.view->_view->y(), -15) << "it follows once 10 points from where the view took the touch";
  r.touch(TouchPhase::Ended, 0, y - 23);
  r.frame(12);
  EXPECT_EQ(heard, (std::vector<std::string>{"press", "cancel"}));
  EXPECT_FALSE(morvane::isScreenLocked());
}

}  // namespace
