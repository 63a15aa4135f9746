// The barrage layer: rows and shifts, what a message shows, the flight off screen, and the bullet
// bubble's four styles.
#include <gtest/gtest.h>

#include "engine/text/utf8.hpp"
#include "lib/ui_core.hpp"
#include "src/ext/_SESSION/game_record.hpp"
#include "src/ui/barr.hpp"
#include "src/ui/chat.hpp"
#include "tests/src/ui/widget_world.hpp"

namespace {

using namespace morvane;

// layer() builds the barrage from JSON options, and an empty object leaves everything to the
// widget's defaults. repeat() joins whole strings, so a character of several bytes is never split.
class BarrageTest : public ::testing::Test {
 protected:
  morvane::testing::WidgetWorld w;
  std::shared_ptr<Barr> layer(Json options = Json::object()) { return w.make<Barr>("ui.barr", std::move(options)); }
  static std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  }
};

// Two counters are followed here: yCounter moves for every message, transCounter only for those
// that show a bubble.
TEST_F(BarrageTest, RowsAdvanceFirstAndTheStackShiftsEveryOtherRound) {
  auto barr = layer({{"num", 9}, {"timeMin", 60000}, {"timeMax", 60000}});
  // The n-th message's row and shift: rows 1..8, then 0 shifted, 1..8 shifted, 0 unshifted.
  std::vector<std::pair<int, double>> expected;
  for (int n = 1; n <= 19; ++n) {
    // The row advances before it is used, so the first message lands in row 1. The shift follows
    // the number of completed rounds: n = 9 gives row 0 and 9 / 9 = 1, odd, so 10; n = 18 gives
    // row 0 and 2, even, so 0.
    const int row = n % 9;
    const double shift = (n / 9) % 2 == 1 ? 10 : 0;
    expected.push_back({row, shift});
  }
  ASSERT_EQ(expected[8], (std::pair<int, double>{0, 10}));   // the ninth
  ASSERT_EQ(expected[9], (std::pair<int, double>{1, 10}));   // the tenth
  ASSERT_EQ(expected[17], (std::pair<int, double>{0, 0}));   // the eighteenth
  for (int n = 1; n <= 19; ++n) {
    SCOPED_TRACE(n);
    if (n == 5) {
      barr->addMessage(Json{{"uid", "7"}});  // no msg: nothing shows, the row is used up
      EXPECT_EQ(barr->transList.size(), 4u);
    } else {
      barr->add("第" + std::to_string(n) + "則");
    }
    EXPECT_EQ(barr->yCounter, expected[n - 1].first);
    EXPECT_DOUBLE_EQ(barr->yOffset, expected[n - 1].second);
    if (n != 5) {
      // Bubbles are looked up by transCounter, not by n. After the silent fifth message the two
      // differ, and message 6 is bubble 5.
      auto b = barr->bubble(barr->transCounter);
      ASSERT_TRUE(b);
      // Rows are 30 apart and the shift is added on top, so the tenth message, row 1 shifted by
      // 10, sits at 40.
      EXPECT_DOUBLE_EQ(b->y(), expected[n - 1].first * 30 + expected[n - 1].second);
    }
  }
  // Nineteen messages less the one without text.
  EXPECT_EQ(barr->transCounter, 18);
}

TEST_F(BarrageTest, MessagesAreCutCleanedAndGreyed) {
  auto barr = layer();
  // Each of these characters takes three bytes in UTF-8, so the uncut case is 150 bytes long and
  // shows that the limit counts characters.
  const std::string fifty = repeat("字", 50);
  // The damaged case has 49 + 2 = 51 characters, so the second replacement character is cut and
  // "..." follows the first. The control character literal is split into pieces because a hex
  // escape would otherwise swallow the letters b and c as further digits.
  const struct {
    const char* what;
    std::string msg;
    std::string shown;
  } cases[] = {
      {"exactly 50 characters", fifty, fifty},
      {"51 characters", fifty + "尾", fifty + "..."},
      {"emoji removed", "讚\xF0\x9F\x98\x80讚", "讚讚"},
      {"line breaks dropped", "第一行\n第二行\r", "第一行第二行"},
      {"control characters dropped", std::string("a\x01" "b\x7F" "c\t"), "abc"},
      {"damaged bytes replaced, counted as one character each", repeat("字", 49) + "\xFF\xFE", repeat("字", 49) + "\xEF\xBF\xBD..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    barr->add(c.msg, "0", "radio");
    auto b = barr->bubble(barr->transCounter);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->label->text(), c.shown);
    EXPECT_EQ(b->style, "radio");
    ASSERT_FALSE(b->art.empty());
    const eng::Color tint = b->art[0]->fill().color;
    // The test fixes only a range for the tint, 0.9 to 1, and the equal channels below make it a
    // grey.
    EXPECT_GE(tint.r, 0.9);
    EXPECT_LE(tint.r, 1.0);
    EXPECT_DOUBLE_EQ(tint.r, tint.g);
    EXPECT_DOUBLE_EQ(tint.g, tint.b);
    EXPECT_EQ(b->label->fill().color, (eng::Color{0.4, 0.4, 0.4, 1})) << "the colour tints the art, not the text";
  }
  // With no style in the record the bubble falls back to "talk", and the sender's fields are kept
  // on it.
  barr->addMessage(Json{{"msg", "預設"}, {"uid", "9"}, {"name", "小華"}, {"fbid", "123"}, {"avatar", "tutor"}});
  auto b = barr->bubble(barr->transCounter);
  EXPECT_EQ(b->style, "talk");
  EXPECT_EQ(b->name, "小華");
  EXPECT_EQ(b->fbid, "123");
  EXPECT_EQ(b->avatar, "tutor");
}

TEST_F(BarrageTest, ABubbleFliesFromTheRightEdgeOffTheLeftAndIsForgotten) {
  // Equal limits fix the flight at 2000 ms, so the position at a given time can be worked out.
  auto barr = layer({{"timeMin", 2000}, {"timeMax", 2000}});
  barr->add("飛過去");
  auto b = barr->bubble(1);
  ASSERT_TRUE(b);
  EXPECT_DOUBLE_EQ(b->x(), RIGHT(0));
  // The flight ends 20 beyond the point where the whole art, not just the text, has passed the
  // left edge.
  const double end = LEFT(0) - b->artWidth() - 20;
  w.sb.driver.advance(1000);
  // After 1000 of 2000 ms the bubble should be halfway between start and end, with 8 allowed for
  // frame steps.
  EXPECT_NEAR(b->x(), (RIGHT(0) + end) / 2, 8) << "at constant speed";
  // This makes 2100 ms in all, just past the end of the flight.
  w.sb.driver.advance(1100);
  EXPECT_TRUE(b->isRemoved());
  EXPECT_TRUE(barr->transList.empty());
  EXPECT_EQ(barr->bubble(1), nullptr);

  barr->add("還在飛");
  barr->add("也在飛");
  EXPECT_EQ(barr->transList.size(), 2u);
  barr->removeSelf();
  EXPECT_TRUE(barr->transList.empty()) << "destroying the layer cancels every flight";
  // Runs beyond the 2000 ms of both flights, so a flight that was not cancelled would end here,
  // after its layer is gone.
  w.sb.driver.advance(3000);
}

// The art list has a fixed order that the indices rely on: left cap, right cap, then the middle
// pieces from left to right.
TEST(BulletBubble, EachStyleDrawsItsArtAroundTheText) {
  morvane::testing::WidgetWorld w;
  const struct {
    const char* style;
    double height;
    double y;
    bool tiled;
  } styles[] = {{"talk", 50, 0, false}, {"radio", 55, -1, false}, {"burst", 36, 0, true}, {"think", 35, 0, true}};
  for (const auto& s : styles) {
    SCOPED_TRACE(s.style);
    auto b = CHAT({.text = "一二三四五六七", .bubble = s.style, .bg = ColorValue{0.2, 0.4, 0.6}});
    const double textWidth = b->label->width();
    EXPECT_DOUBLE_EQ(b->w, textWidth);
    // Two caps and at least one middle piece. This stops the test before the indices below could
    // run past the end.
    ASSERT_GE(b->art.size(), 3u);
    // Left cap ends at the origin, right cap follows the middle.
    EXPECT_NEAR(b->art[0]->x(), 0, 1e-9);
    // Anchored at its right edge on x = 0, the left cap reaches 22 to the left of the text's
    // origin.
    EXPECT_DOUBLE_EQ(b->art[0]->anchorX(), 1);
    EXPECT_DOUBLE_EQ(b->art[0]->width(), 22);
    EXPECT_DOUBLE_EQ(b->art[1]->x(), b->w);
    EXPECT_DOUBLE_EQ(b->art[1]->width(), 20);
    double covered = 0;
    for (std::size_t i = 2; i < b->art.size(); ++i) {
      EXPECT_DOUBLE_EQ(b->art[i]->x(), covered) << "the middle runs from the origin";
      covered += b->art[i]->width();
    }
    EXPECT_NEAR(covered, b->w, 1e-9);
    const std::size_t tiles = b->art.size() - 2;
    if (s.tiled) {
      const int whole = static_cast<int>(b->w / 24);
      // One tile for every full 24 of width and one more for a remainder: a width of 100 gives 4
      // whole tiles (96) and one for the last 4, so 5.
      EXPECT_EQ(tiles, static_cast<std::size_t>(whole + (b->w > whole * 24 ? 1 : 0)));
      // The last tile is left out because it may be the one for the remainder.
      for (std::size_t i = 2; i + 1 < b->art.size(); ++i)
        EXPECT_EQ(morvane::testing::fileOf(b->art[i]).find("_m_1.png") != std::string::npos, true);
    } else {
      EXPECT_EQ(tiles, 1u);
    }
    for (const auto& piece : b->art) {
      EXPECT_DOUBLE_EQ(piece->height(), s.height);
      EXPECT_DOUBLE_EQ(piece->y(), s.y);
      EXPECT_EQ(piece->fill().color, (eng::Color{0.2, 0.4, 0.6, 1}));
    }
  }
  // An unknown style still gives a bubble, with no art and an artWidth equal to the text's width.
  auto plain = CHAT({.text = "沒有圖", .bubble = "other"});
  EXPECT_TRUE(plain->art.empty());
  EXPECT_DOUBLE_EQ(plain->artWidth(), plain->w);

  auto marked = CHAT({.text = "有記號", .icon = "img/icon/no.png"});
  // The icon adds 10 to the width, although it is itself 16 wide.
  EXPECT_DOUBLE_EQ(marked->w, marked->label->width() + 10);
  ASSERT_TRUE(marked->icon);
  EXPECT_DOUBLE_EQ(marked->icon->width(), 16);
  EXPECT_DOUBLE_EQ(marked->icon->alpha(), 0.2);
}

}  // namespace
