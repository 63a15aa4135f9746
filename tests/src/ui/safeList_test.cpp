// The strongbox grid through the test driver: the header, deposits and withdrawals as a table, the
// warning without cash, the box for sale, hidden boxes, a double release, a long run of random taps
// and the ten-frame picture sheet.
#include <gtest/gtest.h>

#include <cairo.h>

#include <random>

#include "lib/fileSystem.hpp"
#include "tests/src/dialog/safe_world.hpp"

namespace morvane::testing {
namespace {

using data::status::disabled;
using data::status::normal;
using data::status::sale;

// The tests here rely on what SafeWorld provides: boxes() fills the strongboxes and the cash,
// grid() builds the grid, and tile numbers start at 1 while the rows vector starts at 0.
struct SafeGridTest : SafeWorld {};

TEST_F(SafeGridTest, HeaderSumsDepositCashAndTotal) {
  // The 5,000 in the box for sale must stay out of the sum, so only 200 + 1,000 = 1,200 counts as
  // deposited.
  boxes({{normal, 200}, {normal, 1000}, {sale, 5000}}, 50);
  auto g = grid();
  EXPECT_EQ(g->sumLabel()->text(), "1,200 + 50 = 1,250");
  user.data().flag["tutorSafe"] = 0;  // locked: nothing counts as deposited
  g->updateSafeInfo(true);
  EXPECT_EQ(g->sumLabel()->text(), "0 + 50 = 50");
  user.data().flag["tutorSafe"] = 1;
  // With 25,000 in cash the label changes to units of 10,000 with one decimal. The total 1,200 +
  // 25,000 = 26,200 becomes 2.6萬, while the smaller 1,200 is still written out in full.
  user.data().setCoin(25000);
  g->updateSafeInfo(true);
  EXPECT_EQ(g->sumLabel()->text(), "1,200 + 2.5萬 = 2.6萬");
  // "補充" leads to the store pop-up at the coin tab.
  ASSERT_TRUE(driver.tap("safeList.header.btnRefill"));
  settle(60);
  ASSERT_TRUE(isShown("dialog.shopVendor"));
  EXPECT_EQ(scene("dialog.shopVendor")->opt.data.value("tabValue", ""), "coin");
  EXPECT_EQ(count("click_3"), 1);
}

TEST_F(SafeGridTest, DepositsAndWithdrawals) {
  // The first two strongboxes hold at most 200 and 1,000, as the labels show. A tap on an empty
  // one moves the smaller of cash and size, so 5,000 in cash fills the second and leaves 4,000. A
  // tap on one with money in it pays everything out, even when it is only partly full.
  const struct Case {
    const char* what;
    std::vector<Box> list;
    double cash;
    int tap;
    double coinAfter, cashAfter;
    const char* label;
    bool emptiesGrey;  // the other empty strongbox in use is greyed afterwards
  } cases[] = {
      {"150 into an empty 200", {{normal, 0}, {normal, 0}, {sale, 0}}, 150, 1, 150, 0, "150/200", true},
      {"5,000 into an empty 1,000", {{normal, 0}, {normal, 0}, {sale, 0}}, 5000, 2, 1000, 4000, "1,000/1,000", false},
      {"150 of 200 withdrawn wholly", {{normal, 150}, {normal, 0}, {sale, 0}}, 10, 1, 0, 160, "0/200", false},
      {"a full strongbox withdrawn", {{normal, 200}, {normal, 1000}, {sale, 0}}, 0, 2, 0, 1000, "0/1,000", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes(c.list, c.cash);
    auto g = grid();
    ASSERT_TRUE(tapTile(c.tap));
    driver.advance(800);
    EXPECT_EQ(rows[c.tap - 1]->coin, c.coinAfter);
    EXPECT_EQ(cash(), c.cashAfter);
    EXPECT_EQ(g->tile(c.tap)->label->text(), c.label);
    EXPECT_FALSE(g->tile(c.tap)->busy) << "free again once the animation has ended";
    const int other = c.tap == 1 ? 2 : 1;
    // Grey is only meaningful for an empty strongbox, so the last case, where the other one holds
    // 200, skips this check. After the first case no cash is left and the other empty one turns
    // grey; in the third case the 160 in cash keeps it lit.
    if (rows[other - 1]->coin == 0) {
      EXPECT_EQ(g->tile(other)->greyed(), c.emptiesGrey);
    }
    // Nothing here calls updateSafeInfo(), so this holds only if the tap itself refreshed the
    // header from the new amounts.
    EXPECT_EQ(g->sumLabel()->text(), safeSumText(deposit(), cash()));
    g->removeSelf();
  }
}

TEST_F(SafeGridTest, PicturesAndLabelsAtCreation) {
  boxes({{normal, 200}, {normal, 0}, {sale, 5000}, {disabled, 0}}, 0);
  auto g = grid();
  // A tile with money in it starts on the closed picture and one without on the empty picture,
  // both taken from the row's own frame numbers; the box for sale uses one fixed frame.
  EXPECT_EQ(g->tile(1)->frame(), rows[0]->sheetIdx.close);
  EXPECT_EQ(g->tile(2)->frame(), rows[1]->sheetIdx.empty);
  EXPECT_EQ(g->tile(3)->frame(), kSafeSaleFrame);
  EXPECT_EQ(g->tile(1)->label->text(), "200/200");
  EXPECT_EQ(g->tile(3)->label->text(), "5,000") << "a strongbox not in use shows its size alone";
  EXPECT_FALSE(g->tile(1)->greyed());
  EXPECT_TRUE(g->tile(2)->greyed()) << "empty, and no cash to fill it";
  EXPECT_FALSE(g->tile(3)->greyed());
  // A disabled strongbox is not shown and cannot be tapped.
  EXPECT_FALSE(g->tile(4)->isVisible());
  EXPECT_FALSE(tapTile(4));
  driver.advance(800);
  EXPECT_EQ(rows[3]->coin, 0);
  EXPECT_EQ(cash(), 0);
}

TEST_F(SafeGridTest, NoCashShowsTheWarningAndASecondTapWithin500msIsIgnored) {
  boxes({{normal, 0}, {sale, 0}}, 0);
  auto g = grid();
  // Sounds are counted from this starting value, so one played while the grid was built would not
  // upset the checks.
  const int before = count("rival_wrong");
  tapTile(1);
  driver.advance(100);
  EXPECT_EQ(count("rival_wrong"), before + 1);
  EXPECT_EQ(picturesNamed(*g, "safe_warning"), 1);
  tapTile(1);
  driver.advance(100);
  EXPECT_EQ(count("rival_wrong"), before + 1) << "the tile is busy for 500 ms";
  // By now at least 100 + 100 + 400 = 600 ms have passed since the first tap, which is beyond the
  // 500 ms lock. The ignored second tap must not have started the lock anew, or the next tap would
  // be lost too.
  driver.advance(400);
  tapTile(1);
  driver.advance(100);
  EXPECT_EQ(count("rival_wrong"), before + 2);
  driver.advance(1200);
  EXPECT_EQ(picturesNamed(*g, "safe_warning"), 0) << "the warnings float away and are removed";
  EXPECT_EQ(rows[0]->coin, 0);
  EXPECT_EQ(cash(), 0);
}

TEST_F(SafeGridTest, TheBoxForSaleOpensItsOfferAndMovesNoMoney) {
  boxes({{normal, 200}, {sale, 1000}}, 300, 5);
  grid();
  ASSERT_TRUE(tapTile(2));
  settle(40);
  EXPECT_TRUE(isShown("dialog.safe"));
  EXPECT_EQ(cash(), 300);
  EXPECT_EQ(gems(), 5);
  EXPECT_EQ(deposit(), 200);
}

TEST_F(SafeGridTest, TwoReleasesInOneFrameDepositOnce) {
  boxes({{normal, 0}, {sale, 0}}, 1000);
  auto g = grid();
  // No frame runs between the two releases, so the tile must already be locked when the first one
  // returns. A lock set only at the next frame would let the second release move money again.
  releaseTile(1);
  releaseTile(1);
  driver.advance(800);
  EXPECT_EQ(rows[0]->coin, 200);
  EXPECT_EQ(cash(), 800) << "the second release must not take the size again";
  // The same for a withdrawal: one release empties, the second finds nothing.
  releaseTile(1);
  releaseTile(1);
  driver.advance(800);
  EXPECT_EQ(rows[0]->coin, 0);
  EXPECT_EQ(cash(), 1000);
}

TEST_F(SafeGridTest, RandomTapsNeverChangeCashPlusDeposit) {
  boxes({{normal, 200}, {normal, 0}, {normal, 3000}, {normal, 0}, {sale, 0}}, 1800);
  auto g = grid();
  // The sum is 1,800 + 200 + 3,000 = 5,000. All amounts are whole numbers, which a double holds
  // exactly, so the loop can compare with plain equality.
  const double total = cash() + deposit();
  // The fixed seed makes a failing run repeat with the same taps, and the tap number in the
  // message then finds the step.
  std::mt19937 rng(84);
  std::uniform_int_distribution<int> box(1, 4), frames(0, 45), both(0, 3);
  for (int i = 0; i < 500; ++i) {
    const int id = box(rng);
    if (both(rng) == 0) releaseTile(id);  // sometimes a release with no frame before the tap
    tapTile(id);
    // Zero to 45 frames let the next tap land in the same frame, in the middle of an animation or
    // after its end. The sum is checked each time, so cash and strongbox must change together and
    // not at opposite ends of the animation.
    driver.step(frames(rng));
    ASSERT_EQ(cash() + deposit(), total) << "after tap " << i;
    // A negative strongbox balanced by too much cash would still give the right sum, so the signs
    // are checked separately.
    for (int k = 1; k <= 4; ++k) ASSERT_GE(rows[k - 1]->coin, 0);
    ASSERT_GE(cash(), 0);
  }
  driver.advance(1000);
  EXPECT_EQ(cash() + deposit(), total);
}

TEST_F(SafeGridTest, RemovalCancelsThePressAnimation) {
  boxes({{normal, 200}, {sale, 0}}, 0);
  auto g = grid();
  // The pointer keeps the tile alive after the grid is removed, so its scale can still be read at
  // the end.
  auto tile = g->tile(1);
  const eng::Bounds b = driver.get(tilePath(1) + ".touch")->contentBounds();
  // Only the start of the touch is sent: without a release the tile stays in its press animation.
  driver.touch(eng::TouchPhase::Began, b.centre().x, b.centre().y);
  driver.advance(50);
  const double grown = tile->xScale();
  EXPECT_GT(grown, 1);
  g->removeSelf();
  driver.advance(200);
  EXPECT_EQ(tile->xScale(), grown) << "the press animation stopped with the grid";
}

TEST_F(SafeGridTest, TheSheetHasTenFramesByColour) {
  const auto sheet = R().preloadSheet("safe");
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->frameCount(), 10);
  const struct {
    const char* colour;
    int close, empty, open;
  } colours[] = {{"gold", 1, 2, 3}, {"iron", 4, 5, 6}, {"silver", 7, 8, 9}};
  for (const auto& c : colours)
    for (const auto& row : rows)
      if (row->color == c.colour) {
        SCOPED_TRACE(row->id);
        EXPECT_EQ(row->sheetIdx.close, c.close);
        EXPECT_EQ(row->sheetIdx.empty, c.empty);
        EXPECT_EQ(row->sheetIdx.open, c.open);
      }
  // The drawn sheet: ten frames of 256 pixels, no two alike.
  const std::string file = fileLayer().getPath("img/sheet/safe.png", "res").value_or("");
  cairo_surface_t* png = cairo_image_surface_create_from_png(file.c_str());
  // Cairo reports a missing or broken file through the status and not through a null pointer, so
  // this must come before the pixels are read.
  ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS) << file;
  EXPECT_EQ(cairo_image_surface_get_width(png), 2560);
  EXPECT_EQ(cairo_image_surface_get_height(png), 256);
  const unsigned char* px = cairo_image_surface_get_data(png);
  const int stride = cairo_image_surface_get_stride(png);
  // Two frames differ when more than 3 % of their pixels do.
  const auto frameDiffers = [&](int a, int b) {
    int differing = 0;
    for (int y = 0; y < 256; ++y)
      for (int x = 0; x < 256; ++x) {
        // Frames lie side by side in one row. Frame a, counted from 0, starts a * 256 pixels in,
        // at four bytes a pixel, while the stride gives the true length of a row.
        const unsigned char* p = px + y * stride + (a * 256 + x) * 4;
        const unsigned char* q = px + y * stride + (b * 256 + x) * 4;
        int d = 0;
        for (int k = 0; k < 4; ++k) d += std::abs(p[k] - q[k]);
        // A pixel counts as different when its four channel differences add up to more than 60 of
        // the possible 1,020, so slight shading does not count.
        differing += d > 60;
      }
    // The integer limit is 65,536 * 3 / 100 = 1,966 pixels, so 1,967 differing pixels are enough.
    return differing > 256 * 256 * 3 / 100;
  };
  for (int a = 0; a < 10; ++a)
    for (int b = a + 1; b < 10; ++b) EXPECT_TRUE(frameDiffers(a, b)) << "frames " << a + 1 << " and " << b + 1;
  // The pixel pointer belongs to the surface, so this has to stay behind the last comparison.
  cairo_surface_destroy(png);
}

}  // namespace
}  // namespace morvane::testing
