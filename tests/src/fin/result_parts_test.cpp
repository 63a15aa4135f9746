// The results' parts on their own: the card's count-up, the coin spray's rates and emitters, the
// scoreboard of one match and the reward rows' placement.
#include <gtest/gtest.h>

#include "engine/particles/particles.hpp"
#include "lib/cowork.hpp"
#include "lib/uiEx.hpp"
#include "lib/ui/_IMG.hpp"
#include "src/ui/fin/parts.hpp"
#include "src/ui/fin/picture.hpp"
#include "src/ui/fin/reward.hpp"
#include "tests/src/fin/fin_fixture.hpp"

namespace morvane::testing {
namespace {

// Builds single widgets by their module path, without the results scene around them. The shared
// parent group is made on the first call and goes into the storyboard's root; later calls in the
// same test add to it.
struct ResultParts : FinFixture {
  std::shared_ptr<eng::Group> holder;
  template <class W>
  std::shared_ptr<W> make(const std::string& path, Json options = Json::object()) {
    return cluster.with(user, [&] {
      if (!holder) {
        holder = std::make_shared<eng::Group>();
        storyboard().root->insert(holder);
      }
      options["path"] = path;
      // A path that builds something other than W gives null here, because the cast is a dynamic
      // one.
      return std::dynamic_pointer_cast<W>(UI({.options = options, .parent = holder.get()}));
    });
  }
};

TEST_F(ResultParts, CardCountsUpInThirtyOneTicks) {
  match("pve", "u1");
  for (int score : {0, 95}) {
    SCOPED_TRACE(score);
    auto card = make<ResultCard>("ui.fin.picture");
    ASSERT_TRUE(card);
    cluster.with(user, [&] { card->play(score, 0, 0, 930); });  // a tick every 31 ms
    std::vector<int> shown;
    for (int tick = 1; tick <= ResultCard::kTicks; ++tick) {
      cluster.advance(31, 1.0);
      shown.push_back(std::stoi(card->pt->text()));
    }
    // The card adds 4 points a tick and stops at the score. For 95, tick 23 shows 4 * 23 = 92 and
    // tick 24 would give 96, so it is capped at 95. A score of 0 stays at 0 throughout.
    for (int tick = 1; tick <= ResultCard::kTicks; ++tick)
      EXPECT_EQ(shown[tick - 1], std::min(score, 4 * tick) * (score > 0)) << "tick " << tick;
    if (score == 95) {
      EXPECT_EQ(shown[22], 92);
      EXPECT_EQ(shown[23], 95) << "95 from the 24th tick on";
    }
    // After the last tick the timer may be gone or merely stopped; both count as finished.
    cluster.with(user, [&] { EXPECT_TRUE(!card->countUp || !card->countUp->isActive()); });
  }
}

TEST_F(ResultParts, CoinSprayRateByAmount) {
  // The pairs sit on both sides of a step: 499 and 500, 4999 and 5000, 49999999999 and 5e10. The
  // negative amount shows that a loss has a rate too.
  for (const auto& [amount, rate] : std::vector<std::pair<double, double>>{
           {499, 7}, {500, 8}, {4999, 8}, {-150000, 11}, {5000, 9}, {49999999999, 20}, {5e10, 21}})
    EXPECT_EQ(CoinSpray::rateFor(amount), rate) << amount;
}

TEST_F(ResultParts, CoinSprayKeepsItsEmittersAndEndsItsWaitWithoutAWinner) {
  match("pve", "rival");
  game().reward["coin"] = -150000;
  auto spray = make<CoinSpray>("ui.fin.rewardAnimation");
  cluster.with(user, [&] { spray->play(); });
  EXPECT_TRUE(spray->isWaiting);
  cluster.advance(100);
  // Kept so that the second play can be compared with it: the same pointer means that no second
  // emitter was made.
  auto coin = spray->coin;
  ASSERT_TRUE(coin);
  EXPECT_DOUBLE_EQ(spray->coin->x(), -90) << "on the loser's side";
  EXPECT_DOUBLE_EQ(spray->coin->rotation(), 65);
  cluster.advance(2300);
  EXPECT_FALSE(spray->isWaiting);
  // A draw: the spray ends before it starts, and so does its wait.
  game().winner = "";
  cluster.with(user, [&] { spray->play(); });
  cluster.advance(50);
  EXPECT_FALSE(spray->isWaiting);
  EXPECT_EQ(spray->coin, coin) << "made once, found again";
  cluster.with(user, [&] {
    // Removing the spray must also remove its emitters, which are looked up by name apart from the
    // widget.
    spray->removeSelf();
    EXPECT_FALSE(eng::Fx::find(CoinSpray::kCoin));
    EXPECT_FALSE(eng::Fx::find(CoinSpray::kFlare));
  });
}

TEST_F(ResultParts, ScoreboardOfOneMatchHasNoTotal) {
  match("pvf", "u1");
  for (const auto& [total, totalShown] : std::vector<std::pair<int, bool>>{{1, false}, {3, true}}) {
    SCOPED_TRACE(total);
    cluster.with(user, [&] { user.matchEngine->series() = Json{{"total", total}, {"u1", total}, {"rival", 0}}; });
    auto board = make<Scoreboard>("ui.fin.declaration");
    // The lambda's value comes back once show has returned, so a boolean proves that the thread
    // ran to its end. The shine is not part of that wait and gets its own 900 ms below.
    const Json done = cluster.run(user, [&] {
      board->show(500);
      return Json(true);
    });
    ASSERT_TRUE(done.is_boolean());
    cluster.advance(900);
    EXPECT_EQ(board->leftStrike->text(), std::to_string(total));
    EXPECT_EQ(board->rightStrike->text(), "0");
    EXPECT_DOUBLE_EQ(board->vs->alpha(), 0.5);
    EXPECT_DOUBLE_EQ(board->total->alpha(), totalShown ? 0.5 : 0);
    ASSERT_TRUE(board->leftStrikeRef->mask());
    EXPECT_NEAR(board->leftStrikeRef->mask()->offsetX, 80, 1e-6) << "the shine ran on after show returned";
  }
}

TEST_F(ResultParts, RewardRowsPlacement) {
  struct Row {
    bool streak, prize, wide;
    double y;
    bool face;
  };
  // The face needs both streak and prize to be absent; wide does not affect it. Wide alone moves
  // the rows from 125 to 120.
  for (const Row& r : {Row{false, false, false, 125, true}, Row{false, true, false, 90, false}, Row{true, false, false, 120, false},
                       Row{true, true, true, 105, false}, Row{false, false, true, 120, true}}) {
    const auto p = RewardRows::placement(r.streak, r.prize, r.wide);
    EXPECT_DOUBLE_EQ(p.y, r.y) << r.streak << r.prize << r.wide;
    EXPECT_EQ(p.face, r.face);
  }
  // Without a streak line or a prize: the face of the result.
  for (const auto& [winner, face] : std::vector<std::pair<std::string, std::string>>{{"u1", "img/head/winning.png"},
                                                                                     {"rival", "img/head/sad.png"}}) {
    // The match is set before the rows are made, so that they find the new winner.
    match("pve", winner);
    auto rows = make<RewardRows>("ui.fin.reward");
    const double start = cluster.nowMs();
    cluster.run(user, [&] {
      rows->show(500);
      return Json(true);
    });
    EXPECT_NEAR(cluster.nowMs() - start, 350, 40) << "two rows 175 ms apart";
    ASSERT_TRUE(rows->face);
    auto img = std::dynamic_pointer_cast<TextureImage>(rows->face);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->ref().path, face) << winner;
    EXPECT_FALSE(rows->prize->isVisible());
  }
}

}  // namespace
}  // namespace morvane::testing
