// The speech bubble: the pop, the fade 5 s after the last show unless kept, hide at once.
#include <gtest/gtest.h>

#include "src/ui/chatBubble.hpp"
#include "tests/src/ui/widget_world.hpp"

namespace {

using namespace morvane;

class ChatBubbleTest : public ::testing::Test {
 protected:
  morvane::testing::WidgetWorld w;
  void advance(double ms) { w.sb.driver.advance(ms); }
};

// The times add up across the test: the second show comes 3020 ms after the first, and each show
// must start the five seconds again.
TEST_F(ChatBubbleTest, ShowPopsAndFadesFiveSecondsAfterTheLastShowUnlessKept) {
  // Starting hidden proves that show() itself makes the bubble visible.
  auto bubble = w.make<SpeechBubble>("ui.chatBubble", Json{{"isVisible", false}});
  ASSERT_TRUE(bubble);
  EXPECT_FALSE(bubble->isVisible());
  bubble->show("加油");
  EXPECT_TRUE(bubble->isVisible());
  // Checked before any time passes: the pop starts transparent and at a tenth of its size.
  EXPECT_DOUBLE_EQ(bubble->alpha(), 0);
  EXPECT_NEAR(bubble->xScale(), 0.1, 1e-9);
  advance(520);
  EXPECT_DOUBLE_EQ(bubble->alpha(), 1);
  EXPECT_DOUBLE_EQ(bubble->xScale(), 1);
  EXPECT_EQ(bubble->text->text(), "加油");

  advance(2500);  // 3 s after the first show
  bubble->show("再來");
  // Now 7020 ms after the first show but only 4000 after the second, so a fade left over from the
  // first would already be visible.
  advance(4000);  // 7 s: the first show's fade would have started
  EXPECT_DOUBLE_EQ(bubble->alpha(), 1);
  EXPECT_EQ(bubble->text->text(), "再來");
  // 6200 ms after the second show, which leaves 1200 for the fade beyond the five seconds.
  advance(2200);  // 5 s after the second show, plus the fade
  EXPECT_DOUBLE_EQ(bubble->alpha(), 0);
  EXPECT_TRUE(bubble->isVisible()) << "it stays shown at opacity 0";

  bubble->show("一直在", true);
  advance(20000);
  EXPECT_DOUBLE_EQ(bubble->alpha(), 1) << "kept until the next show or hide";
  bubble->showText(std::nullopt);
  EXPECT_EQ(bubble->text->text(), "一直在") << "a missing text changes nothing";
  // No time is advanced before the check, so hiding may not wait for an animation.
  bubble->hide();
  EXPECT_FALSE(bubble->isVisible());
  bubble->show("又來");
  advance(520);
  EXPECT_TRUE(bubble->isVisible());
  EXPECT_DOUBLE_EQ(bubble->alpha(), 1);
}

TEST_F(ChatBubbleTest, StylesPointTheBubbleAndPlaceTheText) {
  auto left = w.make<SpeechBubble>("ui.chatBubble");
  auto right = w.make<SpeechBubble>("ui.chatBubble", Json{{"style", "right"}, {"fontSize", 12}});
  ASSERT_TRUE(left->image && right->image);
  EXPECT_EQ(morvane::testing::fileOf(left->image), "img/ui/chatBubble_l.png");
  EXPECT_EQ(morvane::testing::fileOf(right->image), "img/ui/chatBubble_r.png");
  EXPECT_DOUBLE_EQ(left->image->x(), 0);
  EXPECT_DOUBLE_EQ(right->image->x(), -8);
  EXPECT_DOUBLE_EQ(left->text->x(), 5);
  // The text keeps a distance of 5 from the image's origin on both sides: 0 + 5 on the left, -8 -
  // 5 = -13 on the right.
  EXPECT_DOUBLE_EQ(right->text->x(), -13);
  EXPECT_DOUBLE_EQ(right->text->y(), 1);
  EXPECT_DOUBLE_EQ(right->text->style().size, 12);
  EXPECT_DOUBLE_EQ(left->image->width(), 160);
  EXPECT_DOUBLE_EQ(left->image->height(), 50);
}

}  // namespace
