#include <gtest/gtest.h>

#include "lib/ui/_GROUP.hpp"
#include "lib/ui/highlight.hpp"
#include "lib/ui/primitives.hpp"
#include "tests/lib/ui_support.hpp"

namespace {

using namespace morvane;

// Two rows of a list in the shown scene; pressing a row highlights it, sliding off or releasing
// hides the highlight.
struct HighlightTouch : ::testing::Test {
  morvane::testing::UiRuntime ui;
  std::shared_ptr<KitGroup> rows[2];
  std::vector<eng::DisplayPtr> shown;  // what each press returned

  void SetUp() override {
    for (int i = 0; i < 2; ++i) {
      auto hit = RECT({.set = {.width = 200, .height = 40, .id = "hit"}});
      rows[i] = GROUP({.children = {hit}, .set = {.y = i == 0 ? -50.0 : 50.0}});
      std::weak_ptr<KitGroup> weak = rows[i];
      set(hit, SetOptions{.onPress = [this, weak](eng::TouchEvent&) {
                            if (auto r = weak.lock()) shown.push_back(ui.scene->showHighlight(*r));
                          },
                          .onRelease = [this](eng::TouchEvent&) { ui.scene->hideHighlight(); },
                          .onCancel = [this](eng::TouchEvent&) { ui.scene->hideHighlight(); }});
    }
  }
  const HighlightState& state() const { return *highlightState(ui.scene); }
  void press(int row) { ui.sb.driver.touch(eng::TouchPhase::Began, 0, row == 0 ? -50 : 50); }
  void slideOff(int row) { ui.sb.driver.touch(eng::TouchPhase::Moved, 0, row == 0 ? -150 : 150); }
};

TEST_F(HighlightTouch, PressHighlightsAndSlidingOffFades) {
  press(0);
  ASSERT_EQ(shown.size(), 1u);
  eng::DisplayPtr hl = shown[0];
  ASSERT_TRUE(hl);
  EXPECT_EQ(hl->parent(), rows[0].get());
  EXPECT_EQ(rows[0]->child(rows[0]->childCount()), hl);  // on top of the row
  EXPECT_EQ(hl->blendMode(), eng::BlendMode::Add);
  EXPECT_EQ(hl->fill().color, (eng::Color{1, 1, 0.8, 0.3}));
  EXPECT_EQ(hl->width(), 200);
  EXPECT_EQ(hl->height(), 40);
  EXPECT_EQ(state().activeHighlight.lock(), hl);

  slideOff(0);
  EXPECT_TRUE(state().isHighlightCancelling);
  ui.sb.driver.advance(50);
  EXPECT_GT(hl->alpha(), 0);
  EXPECT_LT(hl->alpha(), 1);
  press(1);  // within 100 ms: no highlight, the press itself still works
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_FALSE(shown[1]);
  slideOff(1);
  ui.sb.driver.advance(70);
  EXPECT_TRUE(hl->isRemoved());
  EXPECT_FALSE(state().isHighlightCancelling);
  EXPECT_FALSE(state().activeHighlight.lock());
  press(1);  // later: a new one on the second row
  ASSERT_EQ(shown.size(), 3u);
  ASSERT_TRUE(shown[2]);
  EXPECT_EQ(shown[2]->parent(), rows[1].get());
  EXPECT_EQ(shown[2]->alpha(), 1);
}

TEST_F(HighlightTouch, OneHighlightPerOwnerMovesAndTakesOptions) {
  auto first = ui.scene->showHighlight(*rows[0]);
  auto moved = ui.scene->showHighlight(*rows[1], HighlightOptions{.sizeRef = 1,
                                                                  .offset = {3, 4},
                                                                  .padding = {10, 6},
                                                                  .anchor = eng::Point{0, 0},
                                                                  .fillColor = "#f00",
                                                                  .index = 1});
  EXPECT_EQ(moved, first);
  EXPECT_EQ(moved->parent(), rows[1].get());
  EXPECT_EQ(rows[1]->child(1), moved);
  EXPECT_EQ(rows[0]->childCount(), 1);
  EXPECT_EQ(moved->width(), 210);
  EXPECT_EQ(moved->height(), 46);
  EXPECT_EQ(moved->x(), 3);
  EXPECT_EQ(moved->anchorX(), 0.5);  // the anchor applies only when made
  EXPECT_EQ(moved->fill().color, (eng::Color{1, 0, 0, 1}));

  // Another owner has its own.
  auto owner = std::make_shared<int>(0);
  auto other = showHighlight(owner, *rows[0]);
  EXPECT_NE(other, moved);
  hideHighlight(owner, true);
  EXPECT_TRUE(other->isRemoved());
  EXPECT_FALSE(highlightState(owner)->isHighlightCancelling);
  hideHighlight(nullptr);
}

// A highlight removed with its row during the fade never finishes its tween; the owner must still
// highlight the next press at once.
TEST_F(HighlightTouch, RowRemovedMidFadeDoesNotBlockTheNextPress) {
  press(0);
  slideOff(0);
  ui.sb.driver.advance(30);
  rows[0]->removeSelf();
  EXPECT_FALSE(state().isHighlightCancelling);
  press(1);
  ASSERT_EQ(shown.size(), 2u);
  ASSERT_TRUE(shown[1]);
  EXPECT_EQ(shown[1]->parent(), rows[1].get());
  ui.sb.driver.advance(200);  // the old fade's timer leaves the new highlight alone
  EXPECT_EQ(state().activeHighlight.lock(), shown[1]);
  EXPECT_FALSE(shown[1]->isRemoved());
}

TEST_F(HighlightTouch, ManagerShortcuts) {
  Storyboard& board = ui.sb.board;
  auto mainHl = ui.scene->showHighlight(*rows[0]);
  ui.sb.scene("dlg");
  ScenePtr dlg = board.showOverlay("t.dlg");
  ui.sb.settle();
  auto row = GROUP({.children = {RECT({.set = {.width = 50, .height = 20}})}, .set = {.parent = dlg.get()}});
  auto dlgHl = dlg->showHighlight(*row);

  board.hideMainSceneHighlight();  // an overlay is open: nothing
  EXPECT_FALSE(highlightState(ui.scene)->isHighlightCancelling);
  board.hideTopSceneHighlight();
  EXPECT_TRUE(highlightState(dlg)->isHighlightCancelling);
  board.hideSceneHighlight("#main");
  EXPECT_TRUE(highlightState(ui.scene)->isHighlightCancelling);
  board.hideSceneHighlight("t.none");
  ui.sb.driver.advance(150);
  EXPECT_TRUE(mainHl->isRemoved());
  EXPECT_TRUE(dlgHl->isRemoved());

  board.hideOverlay("t.dlg");
  ui.sb.settle();
  auto again = ui.scene->showHighlight(*rows[1]);
  board.hideMainSceneHighlight();  // the main scene alone
  EXPECT_TRUE(highlightState(ui.scene)->isHighlightCancelling);
  ui.sb.driver.advance(150);
  EXPECT_TRUE(again->isRemoved());
}

}  // namespace
