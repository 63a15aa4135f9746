/*
 * Drives the radar chart and the flipping card through simulated time and measures the shapes they
 * draw at chosen moments. The fixture registers the widgets, and its helpers turn drawn points
 * back into values that can be compared with the expected ones. A test builds its widget in the
 * scene, starts the animation and then advances the driver, so the sum of the advances decides
 * which moment is measured. Counts of frame listeners and kept pointers show whether an animation
 * has really stopped or a removed widget let go of its content.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/display/snapshot.hpp"
#include "src/ui/card.hpp"
#include "src/ui/hexagon.hpp"
#include "src/ui/roomWidgets.hpp"
#include "tests/src/ui/widget_world.hpp"

namespace morvane::testing {
namespace {

struct RadarAndCard : ::testing::Test {
  WidgetWorld w;
  RadarAndCard() { registerRoomWidgets(); }

  // Each polygon vertex's share of the radius, from the top clockwise (0.1 for 0, 1 for 100).
  static std::array<double, 6> reach(const RadarChart& chart) {
    std::array<double, 6> out{};
    const auto& pts = chart.polygon->points();
    for (int k = 0; k < 6; ++k) {
      // The points are relative to the polygon's own position, while the boundary is relative to
      // the chart's centre. Adding the polygon's position puts both in the same coordinates before
      // the distances are divided.
      const double x = pts[k].x + chart.polygon->x(), y = pts[k].y + chart.polygon->y();
      out[k] = std::hypot(x, y) / std::hypot(chart.opt.boundary[k].x, chart.opt.boundary[k].y);
    }
    return out;
  }
  // Inverts share = 0.1 + 0.009 * value: a share of 0.55 gives 0.45 / 0.009 = 50, and the smallest
  // share, 0.1, gives 0.
  static double valueOf(double share) { return (share - 0.1) / 0.009; }
  static void expectCorners(const eng::QuadImage::Corners& got, const eng::QuadImage::Corners& want) {
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(got[i].x, want[i].x, 1e-6) << "corner " << i + 1;
      EXPECT_NEAR(got[i].y, want[i].y, 1e-6) << "corner " << i + 1;
    }
  }
};

TEST_F(RadarAndCard, RadarAxesFollowTheCategoryOrderAndTheLevelFactor) {
  struct Case {
    const char* what;
    RadarChart::Values values;
    double level;
    RadarChart::Values axes;  // from the top, clockwise
  };
  // From the top clockwise the axes show categories 3, 4, 1, 5, 6, 2. Values are scaled so that
  // the strongest reaches the level's factor: at level 60 that is 100, so category 3 with 30 out
  // of a top 60 lands at 50. At level 4 the factor is 30, so a strongest value of 30 leaves all
  // the numbers unchanged.
  const std::vector<Case> cases = {
      {"level 60", {10, 20, 30, 40, 50, 60}, 60, {50, 66.667, 16.667, 83.333, 100, 33.333}},
      {"level 4: the strongest reaches 30, a zero stays at a tenth", {0, 20, 30, 10, 0, 5}, 4, {30, 10, 0, 0, 5, 20}},
      {"equal values: a regular hexagon at the factor", {7, 7, 7, 7, 7, 7}, 25, {70, 70, 70, 70, 70, 70}},
      {"all zero", {0, 0, 0, 0, 0, 0}, 60, {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto chart = w.make<RadarChart>("ui.hexagon");
    ASSERT_TRUE(chart);
    // Counted after the chart is made and before it grows, so that an equal count at the end means
    // the growth removed its own listener.
    const std::size_t frames = eng::engine().frameListenerCount();
    chart->growToLv(c.values, c.level);
    w.sb.driver.advance(250);
    const auto mid = reach(*chart);
    w.sb.driver.advance(300);
    const auto end = reach(*chart);
    for (int k = 0; k < 6; ++k) {
      EXPECT_NEAR(valueOf(end[k]), c.axes[k], 0.05) << "axis " << k + 1;
      EXPECT_LE(mid[k], end[k] + 1e-9);
    }
    if (c.level == 4) {
      EXPECT_NEAR(end[2], 0.1, 1e-9) << "a zero axis at a tenth of the radius";
    }
    EXPECT_EQ(chart->child(8), chart->polygon) << "the polygon is the eighth child";
    EXPECT_EQ(chart->childCount(), 8u) << "replaced, not added";
    EXPECT_EQ(eng::engine().frameListenerCount(), frames) << "the frame listener is removed at the end";
    chart->removeSelf();
  }
}

TEST_F(RadarAndCard, RadarGrowsAllAxesAtOneSpeedAndFinalizeStopsIt) {
  auto chart = w.make<RadarChart>("ui.hexagon", Json{{"width", 120}, {"color", {255, 0, 0, 0.5}}});
  ASSERT_TRUE(chart);
  EXPECT_NEAR(chart->polygon->fill().color.r, 1, 1e-9) << "components above 1 are 0..255";
  EXPECT_NEAR(chart->polygon->fill().color.a, 0.5, 1e-9);
  EXPECT_EQ(chart->opt.boundary[0].y, -60);
  // Category 3 (the top axis) 80, category 1 (the third axis) 20: both grow alike until 20.
  chart->growTo({20, 0, 80, 0, 0, 0}, 400);
  w.sb.driver.advance(50);
  auto r = reach(*chart);
  EXPECT_NEAR(r[0], r[2], 1e-9);
  w.sb.driver.advance(150);
  r = reach(*chart);
  // The short axis holds at 20 while the top one is already past 30, so the axes share a pace and
  // not a finishing time.
  EXPECT_NEAR(valueOf(r[2]), 20, 1e-6) << "stopped at its own value";
  EXPECT_GT(valueOf(r[0]), 30);

  // Taken while the growth is running, so its listener is included and finalize must lower the
  // count by exactly one.
  const std::size_t frames = eng::engine().frameListenerCount();
  // Growing replaces the polygon object. The kept pointer therefore reveals any redraw after
  // finalize, including the direct reDrawHex call below.
  auto polygon = chart->polygon;
  chart->finalize();
  w.sb.driver.advance(100);
  EXPECT_EQ(chart->polygon, polygon) << "no polygon after finalize";
  EXPECT_FALSE(chart->growing());
  EXPECT_EQ(eng::engine().frameListenerCount(), frames - 1);
  chart->reDrawHex();
  EXPECT_EQ(chart->polygon, polygon);
}

TEST_F(RadarAndCard, CardCornersAndShadowThroughTheFlip) {
  auto card = w.make<CardFlip>("ui.card", Json{{"content", {{"color", "red"}}}});
  ASSERT_TRUE(card);
  ASSERT_EQ(card->childCount(), 5u);
  EXPECT_EQ(card->child(2), card->front);
  EXPECT_EQ(card->child(4), card->back);
  EXPECT_EQ(card->back->file(), "img/card/back_red.png");
  ASSERT_TRUE(card->front->snapshot());
  EXPECT_EQ(card->front->snapshot()->group()->childCount(), 2u) << "front and frame";
  using P = eng::Point;
  card->flip();
  w.sb.driver.advance(300);
  // Edge-on: the back's left edge stretched by 256 / 8 = 32 at each end, its right edge shrunk.
  expectCorners(card->back->corners(), {P{0, -160}, P{0, -96}, P{0, 96}, P{0, 160}});
  EXPECT_NEAR(card->backReflect->alpha(), 0.8, 1e-9);
  expectCorners(card->front->corners(), {P{0, -96}, P{0, -160}, P{0, 160}, P{0, 96}});
  EXPECT_NEAR(card->shadow->width(), 1, 1e-9);
  // The shadow's height at the edge-on moment is the card's less an eighth: 256 - 32 = 224.
  EXPECT_NEAR(card->shadow->height(), 224, 1e-9);
  w.sb.driver.advance(200);
  // At 500 ms the front is part way open: its top right corner has left the centre line but not
  // yet reached half the card's width, 128 / 2 = 64.
  const auto mid = card->front->corners();
  EXPECT_GT(mid[1].x, 0);
  EXPECT_LT(mid[1].x, 64);
  w.sb.driver.advance(200);
  expectCorners(card->front->corners(), {P{-64, -128}, P{64, -128}, P{64, 128}, P{-64, 128}});
  EXPECT_NEAR(card->shadow->width(), 128, 1e-9);
  EXPECT_NEAR(card->shadow->height(), 266, 1e-9);
  w.sb.driver.advance(100);
  EXPECT_NEAR(card->frontReflect->alpha(), 0, 1e-9);
  EXPECT_FALSE(card->flipping());
}

TEST_F(RadarAndCard, ATallerCardsShadowNarrowsToItsOwnHeightLessAnEighth) {
  auto card = w.make<CardFlip>("ui.card", Json{{"height", 300}, {"width", 150}});
  ASSERT_TRUE(card);
  card->flip();
  w.sb.driver.advance(300);
  EXPECT_NEAR(card->shadow->height(), 300 - 300 / 8.0, 1e-9);
  // Half the height is 150 and the stretch is 300 / 8 = 37.5, so the back's top left corner is at
  // -187.5.
  EXPECT_NEAR(card->back->corners()[0].y, -150 - 37.5, 1e-6);
}

TEST_F(RadarAndCard, CardRendersItsFrontAgainOnResumeAndEmptiesItFirstWhenRemoved) {
  auto card = w.make<CardFlip>("ui.card");
  ASSERT_TRUE(card);
  // The snapshot is held by the test, so its group and removed state can still be read after the
  // card is gone.
  auto snapshot = card->front->snapshot();
  const auto before = snapshot->invalidations();
  storyboard().triggerScene("t.ui", "onResume");
  EXPECT_GT(snapshot->invalidations(), before);
  auto content = snapshot->group()->child(1);
  card->removeSelf();
  EXPECT_TRUE(content->isRemoved());
  EXPECT_EQ(snapshot->group()->childCount(), 0u);
  EXPECT_TRUE(snapshot->isRemoved());
}

}  // namespace
}  // namespace morvane::testing
