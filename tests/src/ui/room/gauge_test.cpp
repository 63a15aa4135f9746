// The score gauges: fill heights against the maximum, the count-up of the number and a lower score.
#include <gtest/gtest.h>

#include "src/ui/room/scoreBar.hpp"
#include "tests/src/ui/room/room_world.hpp"

namespace {

using namespace morvane;

class ScoreGaugeTest : public ::testing::Test {
 protected:
  morvane::testing::RoomWorld w;
  std::shared_ptr<ScoreGauge> gauge(const std::string& style = "left") {
    return w.make<ScoreGauge>("ui.room.scoreBar", Json{{"style", style}});
  }
  // The numbers the label shows, one a frame, until it has stayed on `score` for a while.
  std::vector<int> countTo(ScoreGauge& g, int score) {
    // Runs at most 600 frames, so a count that never arrives ends the loop and fails the caller's
    // check on the last number instead of hanging. The label must hold a plain integer for
    // std::stoi.
    std::vector<int> seen;
    for (int i = 0; i < 600; ++i) {
      w.sb.rt.engine.step(eng::kFrameMs);
      const int n = std::stoi(g.label->text());
      // Frames that repeat a number are dropped, so 0, 0, 20, 20 is recorded as 0, 20.
      if (seen.empty() || seen.back() != n) seen.push_back(n);
      // Reaching the score is not enough: the count must also have ended, or a number passing
      // through the score would stop the loop early.
      if (n == score && !g.isCounting()) break;
    }
    return seen;
  }
};

TEST_F(ScoreGaugeTest, FillsItsShareOfTheTrackAndStaysFullAboveTheMaximum) {
  w.game->rule.round = 5;  // full at 1200
  const struct {
    int score;
    // Left empty, the gauge uses its own maximum.
    std::optional<double> maximum;
    double height;
  } cases[] = {{0, {}, 0},          {300, {}, 55},     {600, {}, 110},  {1200, {}, 220},
               {5000, {}, 220},     {-40, {}, 0},      {100, 400.0, 55}, {100, 0.0, 220}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.score);
    auto g = gauge();
    g->show();
    g->setValue(c.score, c.maximum, 0);
    EXPECT_DOUBLE_EQ(g->value->height(), c.height);
    EXPECT_EQ(g->label->text(), std::to_string(c.score));  // the number stays true
    // Empties the bar first so the timed fill below starts from 0 and is half done at 500 ms.
    g->setValue(0, c.maximum, 0);
    g->setValue(c.score, c.maximum, std::nullopt);  // over the default 1000 ms, linearly
    w.advance(500);
    // The fullest bar moves 220 units in 1000 ms, so a tolerance of 4 allows for about 18 ms of
    // frame timing.
    EXPECT_NEAR(g->value->height(), c.height / 2, 4);
    w.advance(600);
    EXPECT_DOUBLE_EQ(g->value->height(), c.height);
    g->removeSelf();
  }
}

TEST_F(ScoreGaugeTest, ShowRecomputesTheMaximumFromTheRounds) {
  auto g = gauge("right");
  // Set after the gauge is made and before show(), which is where the maximum is worked out. Three
  // rounds give 800 and five give 1200, both matching 200 * (round + 1).
  w.game->rule.round = 3;
  g->show();
  EXPECT_DOUBLE_EQ(g->maxScore, 800);
  g->setValue(400, std::nullopt, 0);
  EXPECT_DOUBLE_EQ(g->value->height(), 110);
  w.advance(600);
  EXPECT_DOUBLE_EQ(g->alpha(), 1);
  // x and y are the frame's centre, so half the scaled size is added to reach its right and bottom
  // edges.
  EXPECT_DOUBLE_EQ(g->x() + ScoreGauge::kFrameW / 2 * g->xScale(), RIGHT(20));
  // 48 % of the screen high, the bottom 30 above the screen's bottom.
  EXPECT_NEAR(ScoreGauge::kFrameH * g->yScale(), 0.48 * H(), 1e-9);
  EXPECT_NEAR(g->y() + ScoreGauge::kFrameH / 2 * g->yScale(), BOTTOM(30), 1e-9);
}

TEST_F(ScoreGaugeTest, CountsUpByTwentyAndLandsOnTheScore) {
  auto g = gauge();
  g->show();
  g->setValue(95);
  EXPECT_DOUBLE_EQ(g->label->xScale(), 2);  // the pop
  // Steps of 20 would overshoot to 100, so the last step is cut to 15.
  EXPECT_EQ(countTo(*g, 95), (std::vector<int>{0, 20, 40, 60, 80, 95}));
  w.advance(400);
  EXPECT_DOUBLE_EQ(g->label->xScale(), 1);

  g->setValue(1200);
  const std::vector<int> seen = countTo(*g, 1200);
  ASSERT_GE(seen.size(), 3u);
  // The second count starts from the number on show, not from 0.
  EXPECT_EQ(seen.front(), 95);
  EXPECT_EQ(seen.back(), 1200);
  for (std::size_t i = 1; i < seen.size(); ++i) {
    EXPECT_GT(seen[i], seen[i - 1]);
    EXPECT_LE(seen[i] - seen[i - 1], ScoreGauge::kStep);
  }
  EXPECT_EQ(g->score, 1200);
  w.advance(500);
  EXPECT_EQ(g->label->text(), "1200");
}

TEST_F(ScoreGaugeTest, AScoreAboveTheMaximumKeepsCountingToTheTrueScore) {
  auto g = gauge();
  g->show();
  g->setValue(1500);
  const std::vector<int> seen = countTo(*g, 1500);
  EXPECT_EQ(seen.back(), 1500);
  EXPECT_DOUBLE_EQ(g->value->height(), ScoreGauge::kTrackH);
}

TEST_F(ScoreGaugeTest, ALowerScoreIsShownAtOnce) {
  auto g = gauge();
  g->show();
  g->setValue(600, std::nullopt, 0);
  g->setValue(200);  // a replayed room table
  EXPECT_EQ(g->label->text(), "200");
  // 40 steps of 30 ms make 1200 ms, longer than the bar's default 1000 ms, so the bar has settled
  // by the check below.
  for (int i = 0; i < 40; ++i) {
    w.advance(30);
    EXPECT_EQ(g->label->text(), "200");
  }
  EXPECT_DOUBLE_EQ(g->value->height(), 200.0 / 1200 * ScoreGauge::kTrackH);
  // A new count replaces one still running.
  g->setValue(1000);
  w.advance(90);
  g->setValue(100);
  // Long enough for the count towards 1000 to overwrite the label if it were still alive.
  w.advance(600);
  EXPECT_EQ(g->label->text(), "100");
}

TEST_F(ScoreGaugeTest, ShowErrorFlashesRedForASecond) {
  auto g = gauge();
  g->showError();
  EXPECT_DOUBLE_EQ(g->error->alpha(), 1);
  w.advance(500);
  EXPECT_GT(g->error->alpha(), 0.3);
  w.advance(600);
  EXPECT_DOUBLE_EQ(g->error->alpha(), 0);
}

TEST_F(ScoreGaugeTest, RemovalStopsTheCount) {
  auto g = gauge();
  g->setValue(1000);
  w.advance(60);
  g->removeSelf();
  w.advance(2000);  // the count's task ends without touching the removed gauge
  // The test's own pointer keeps the gauge readable after its removal. A score below 1000 shows
  // that the count stopped where it was.
  EXPECT_LT(g->score, 1000);
}

}  // namespace
