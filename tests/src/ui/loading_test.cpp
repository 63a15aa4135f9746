// The spinner: one turning loop however often it is shown, the message rules of show and hide,
// and the reset on each entry of its scene.
#include <gtest/gtest.h>

#include "src/ui/loading.hpp"
#include "tests/src/ui/widget_world.hpp"

namespace {

using namespace morvane;

// Drives the spinner through simulated time and reads its gear, its message and its loop handle.
// `show` starts the turning and may set a message, `hide` stops it, and entering the scene again
// resets both parts to hidden. The tests step time by hand, so angles and fades can be worked out
// from the milliseconds given.
class SpinnerTest : public ::testing::Test {
 protected:
  morvane::testing::WidgetWorld w;
  // The initialiser uses `w`, so `w` must stay declared above this member.
  std::shared_ptr<Spinner> spinner = w.make<Spinner>("ui.loading");
  void advance(double ms) { w.sb.driver.advance(ms); }
};

TEST_F(SpinnerTest, StartsHiddenAndShowWithoutAMessageKeepsTheDefaultHidden) {
  ASSERT_TRUE(spinner);
  EXPECT_EQ(spinner->msg->text(), "載入中");
  EXPECT_DOUBLE_EQ(spinner->msg->alpha(), 0);
  EXPECT_DOUBLE_EQ(spinner->gear->alpha(), 0);
  EXPECT_FALSE(spinner->isTurning());

  spinner->show();
  advance(300);
  EXPECT_DOUBLE_EQ(spinner->gear->alpha(), 1);
  EXPECT_DOUBLE_EQ(spinner->gear->xScale(), 1);
  EXPECT_DOUBLE_EQ(spinner->msg->alpha(), 0) << "the default text stays hidden";
  EXPECT_TRUE(spinner->isTurning());
}

TEST_F(SpinnerTest, ShowTwiceKeepsOneLoopAndOnlyChangesTheMessage) {
  spinner->show("登入中");
  const eng::TimerHandle loop = spinner->handleLoading;
  // 1250 ms is a quarter of a 5000 ms turn, hence 90 degrees. The tolerance of 2 allows for whole
  // frames.
  advance(1250);
  const double turned = spinner->gear->rotation();
  EXPECT_NEAR(turned, 90, 2) << "one turn every five seconds";
  spinner->show("下載中");
  EXPECT_EQ(spinner->handleLoading, loop);
  EXPECT_EQ(spinner->msg->text(), "下載中");
  advance(1250);
  EXPECT_NEAR(spinner->gear->rotation(), 180, 2) << "the turn goes on unbroken";
  // The loop has now run 1250 + 1250 + 2600 = 5100 ms, which is 100 ms into the second turn, or
  // about 7 degrees.
  advance(2600);
  EXPECT_LT(spinner->gear->rotation(), 20) << "the next turn starts from 0";
}

TEST_F(SpinnerTest, HideStopsEverythingAndItsMessageRules) {
  const struct {
    const char* what;
    // An empty string and no value differ: the first replaces the text and keeps the line shown,
    // the second keeps the text and fades it out.
    std::optional<std::string> message;
    std::string text;
    double msgAlpha;
  } cases[] = {
      {"a final word stays shown", "請重新登入", "請重新登入", 1},
      {"an empty text leaves an empty line shown", "", "", 1},
      {"without one the message fades out", std::nullopt, "載入中", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Showing again restores the text and the turning, so a row does not depend on how the one
    // before it ended.
    spinner->show("載入中");
    advance(300);
    spinner->hide(c.message);
    EXPECT_FALSE(spinner->isTurning());
    advance(300);
    EXPECT_EQ(spinner->msg->text(), c.text);
    EXPECT_DOUBLE_EQ(spinner->msg->alpha(), c.msgAlpha);
    EXPECT_DOUBLE_EQ(spinner->gear->alpha(), 0);
    // The gear shrinks to a tenth of its size, not to 0.
    EXPECT_NEAR(spinner->gear->xScale(), 0.1, 1e-9);
    const double stopped = spinner->gear->rotation();
    advance(1000);
    EXPECT_DOUBLE_EQ(spinner->gear->rotation(), stopped);
  }
}

TEST_F(SpinnerTest, EachEntryOfItsSceneHidesItAndRemovalEndsItsLoop) {
  spinner->show("登入中");
  advance(300);
  w.sb.scene("other");
  w.sb.board.gotoScene("t.other");
  w.sb.settle();
  w.sb.board.gotoScene("t.ui");
  w.sb.settle();
  EXPECT_DOUBLE_EQ(spinner->msg->alpha(), 0);
  EXPECT_DOUBLE_EQ(spinner->gear->alpha(), 0);

  spinner->show();
  spinner->removeSelf();
  EXPECT_FALSE(spinner->isTurning());
  // The alpha is set by hand as a marker, since a listener still tied to the scene would put it
  // back to 0 on the next entry.
  spinner->msg->setAlpha(1);
  w.sb.board.gotoScene("t.other");
  w.sb.settle();
  w.sb.board.gotoScene("t.ui");
  w.sb.settle();
  EXPECT_DOUBLE_EQ(spinner->msg->alpha(), 1) << "a removed spinner no longer follows the scene";
  advance(6000);  // nothing runs on the removed spinner
}

}  // namespace
