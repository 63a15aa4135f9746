#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/fin/fin.hpp"
#include "src/ui/fin/buttons.hpp"
#include "tests/src/ext/duel_play_fixture.hpp"

namespace morvane::testing {
namespace {

const std::string kChestA = "7:item#chest_free=1";
const std::string kChestB = "8:item#chest_1=1";

struct DuelFinOn : ::testing::Test, DuelPlay {
  explicit DuelFinOn(ClusterOptions options = {}) : DuelPlay(std::move(options)) { rounds = 1; }

  // A one-round duel played to the results on both devices ("8" wins).
  void toResults() {
    open();
    enterRooms();
    ASSERT_TRUE(untilTick(a, 1, 1));
    ASSERT_TRUE(untilTick(b, 1, 1));
    ASSERT_TRUE(tapOption(a, "錯一"));
    ASSERT_TRUE(tapOption(b, "對"));
    ASSERT_TRUE(cluster.stepUntil([&] { return scene(a) == "fin" && scene(b) == "fin"; }, 3000));
    cluster.advance(600);
  }
  bool pledge(ClusterClient& c, const std::string& prize) {
    return cluster.run(c, [&] { return Json(services[&c]->pledgePrize(prize)); }).get<bool>();
  }
  void tapRematch(ClusterClient& c) { ASSERT_TRUE(cluster.tap(c, "fin.buttons.btnRematch")); }
  std::vector<Json> gameStarts(ClusterClient& c) {
    std::vector<Json> out;
    for (const Json& w : steps(c))
      if (w["stepAction"] == "game_start" && w["stepNo"] != 1) out.push_back(w);  // not the first match's
    return out;
  }
  int titles(ClusterClient& c) {
    int n = 0;
    for (const Json& x : calls(c, "sound", "play")) n += x["args"][0] == "start";
    return n;
  }
};
struct DuelFin : DuelFinOn {};
// The same on the real match and results scenes.
struct DuelFinReal : DuelFinOn {
  DuelFinReal() : DuelFinOn(ClusterOptions{.realRoom = true, .realFin = true}) {}
};

TEST_F(DuelFin, BothFlagsWithoutARoomPrizeStartNothing) {
  toResults();
  // Without a prize the host's tap opens the prize chooser only.
  tapRematch(a);
  cluster.advance(50);
  EXPECT_EQ(calls(a, "dialog.chestList", "show").size(), 1u);
  EXPECT_FALSE(g(b).pa_rematch);
  // The host's flag is published with a prize; the sponsor then takes the prize away.
  ASSERT_TRUE(pledge(a, kChestA));
  cluster.with(a, [] { storyboard().hideOverlay("dialog.chestList"); });
  tapRematch(a);
  cluster.advance(100);
  cluster.with(a, [] { NET().setRoomInfo(Json{{"prize", ""}}); });
  cluster.advance(100);
  ASSERT_EQ(g(a).prize, "");
  tapRematch(b);
  ASSERT_TRUE(cluster.stepUntil([&] { return g(a).pb_rematch.has_value() && g(b).pa_rematch.has_value(); }, 200));
  cluster.advance(1000);
  EXPECT_TRUE(gameStarts(a).empty());
  EXPECT_TRUE(gameStarts(b).empty());
  EXPECT_EQ(scene(a), "fin");
}

TEST_F(DuelFin, OnlyTheHostPreparesTheRematch) {
  toResults();
  ASSERT_TRUE(pledge(a, kChestA));
  tapRematch(b);
  cluster.advance(100);
  EXPECT_EQ(calls(a, "fin.p2.chatBubble", "show").at(0)["args"], Json::array({"再來一場", true}));
  tapRematch(a);
  ASSERT_TRUE(cluster.stepUntil([&] { return scene(a) == "room" && scene(b) == "room"; }, 600));
  ASSERT_EQ(gameStarts(a).size(), 1u);
  EXPECT_TRUE(gameStarts(b).empty());
  const Json rule = gameStarts(a)[0]["rule"];
  EXPECT_FALSE(rule.contains("room")) << rule.dump();
  EXPECT_EQ(rule["round"], 1);
  // Both play the new match with the prize reserved and the pledge settled into it.
  for (auto* c : {&a, &b}) {
    EXPECT_EQ(g(*c).rule.bet, 0);
    EXPECT_EQ(g(*c).prizeReserved, kChestA);
    EXPECT_EQ(g(*c).prizeMortgage, "");
    EXPECT_TRUE(g(*c).isRematch);
  }
  EXPECT_EQ(titles(a), 1) << "preparation and game start ask, the title shows once";
}

TEST_F(DuelFin, PrizeChanges) {
  toResults();
  ASSERT_TRUE(pledge(b, kChestB));
  cluster.advance(100);
  const int savesBefore = ledgers[&b]->saves;
  // The same text again: nothing.
  cluster.with(b, [] { CMD().add(Json{{"action", "prize_changed"}, {"old", "8:item#chest_1=1"}, {"new", "8:item#chest_1=1"}}); });
  cluster.advance(50);
  EXPECT_EQ(ledgers[&b]->returned, 0);
  EXPECT_EQ(ledgers[&b]->saves, savesBefore);
  // The other player's prize replaces it: the pledge comes back and is saved, the line is shown.
  ASSERT_TRUE(pledge(a, kChestA));
  ASSERT_TRUE(cluster.stepUntil([&] { return ledgers[&b]->returned == 1; }, 200));
  EXPECT_EQ(ledgers[&b]->chests, 3);
  EXPECT_GT(ledgers[&b]->saves, savesBefore);
  EXPECT_EQ(g(b).prize, kChestA);
  bool line = false;
  for (const Json& x : calls(b, "fin.barr", "add")) line |= x["args"] == Json::array({"比賽獎品已變更: 寶箱", "0", "burst"});
  EXPECT_TRUE(line);
  EXPECT_EQ(ledgers[&a]->returned, 0) << "the own pledge stays";
  // After the game start the sponsor's chest is the match's: leaving does not take it back.
  tapRematch(a);
  tapRematch(b);
  ASSERT_TRUE(cluster.stepUntil([&] { return scene(a) == "room"; }, 600));
  cluster.with(a, [&] { services[&a]->on_self_exit_game(); });
  cluster.advance(100);
  EXPECT_EQ(ledgers[&a]->returned, 0);
  EXPECT_EQ(ledgers[&a]->chests, 2);
}

// A failed preparation keeps the host's pledge and its results: a leave then gives the chest back.
TEST_F(DuelFin, AFailedPreparationKeepsThePledge) {
  toResults();
  ASSERT_TRUE(pledge(a, kChestA));
  quizFails[&a] = true;
  tapRematch(b);
  cluster.advance(100);
  tapRematch(a);
  ASSERT_TRUE(cluster.stepUntil([&] { return !cluster.openDialog(a, "dialog.alert").is_null(); }, 300));
  EXPECT_EQ(cluster.openDialog(a, "dialog.alert")["title"], "網路連線不穩定");
  EXPECT_TRUE(gameStarts(a).empty());
  EXPECT_EQ(g(a).state, "fin");
  EXPECT_EQ(g(a).prizeMortgage, kChestA);
  EXPECT_EQ(scene(a), "fin");
  EXPECT_FALSE(calls(a, "fin.buttons", "reset").empty()) << "the rematch button is offered again";
  cluster.with(a, [&] { services[&a]->on_self_exit_game(); });
  cluster.advance(100);
  EXPECT_EQ(ledgers[&a]->returned, 1);
  EXPECT_EQ(ledgers[&a]->chests, 3);
  EXPECT_EQ(g(b).prize, "");
}

// The start's echo comes 7.5 s late: the host sees the network error, taps again and takes the
// start that landed; the guest's running duel is not started again.
TEST_F(DuelFin, ALateStartEchoIsAppliedNotWrittenAgain) {
  // The recording alert, which does not cover the results: the host taps again while it shows.
  registerStandInOverlay("dialog.alert");
  toResults();
  ASSERT_TRUE(pledge(a, kChestA));
  tapRematch(b);
  cluster.advance(100);
  cluster.hub().setDelay("7", 7500);
  tapRematch(a);
  ASSERT_TRUE(cluster.stepUntil([&] { return !calls(a, "dialog.alert", "show").empty(); }, 1000));
  ASSERT_TRUE(cluster.stepUntil([&] { return g(b).state == "round_start"; }, 300));
  cluster.hub().setDelay("7", 0);
  tapRematch(a);
  ASSERT_TRUE(cluster.stepUntil([&] { return scene(a) == "room"; }, 800));
  ASSERT_TRUE(untilTick(b, 1, 1));
  EXPECT_EQ(gameStarts(a).size(), 1u) << "no second start";
  EXPECT_EQ(ran(b, "game_start").size(), 1u);
  EXPECT_EQ(g(b).roundNow, 1);
}

// Both players pledge in the same frame: the room lock decides, the other chest comes back.
TEST_F(DuelFin, RacingPledgesLeaveOnePrize) {
  toResults();
  bool doneA = false, doneB = false, heldA = false, heldB = false;
  cluster.with(a, [&] { SYNC([&] { heldA = services[&a]->pledgePrize(kChestA), doneA = true; }); });
  cluster.with(b, [&] { SYNC([&] { heldB = services[&b]->pledgePrize(kChestB), doneB = true; }); });
  ASSERT_TRUE(cluster.stepUntil([&] { return doneA && doneB; }, 300));
  cluster.advance(300);
  EXPECT_NE(heldA, heldB);
  const std::string prize = heldA ? kChestA : kChestB;
  EXPECT_EQ(g(a).prize, prize);
  EXPECT_EQ(g(b).prize, prize);
  EXPECT_EQ(roomTable().value("prize", ""), prize);
  DuelLedger& winner = *ledgers[heldA ? &a : &b];
  DuelLedger& loser = *ledgers[heldA ? &b : &a];
  EXPECT_EQ(winner.chests, 2);
  EXPECT_EQ(winner.pledge, prize);
  EXPECT_EQ(loser.chests, 3);
  EXPECT_EQ(loser.pledge, "");
  EXPECT_EQ(loser.returned, 1) << "given back once";
}

// pa's prize reaches pb only after pb's own claim was sent (and, pa's lock released, granted): pb
// keeps its pledge, which is the room prize now; pa gets its chest back.
TEST_F(DuelFin, AForeignPrizeSeenWhileTheOwnClaimIsAskedGivesNothingBack) {
  toResults();
  cluster.hub().setDelay("8", 200);
  ASSERT_TRUE(pledge(a, kChestA));
  bool done = false, held = false;
  cluster.with(b, [&] { SYNC([&] { held = services[&b]->pledgePrize(kChestB), done = true; }); });
  ASSERT_TRUE(cluster.stepUntil([&] { return done; }, 300));
  cluster.hub().setDelay("8", 0);
  cluster.advance(500);
  ASSERT_TRUE(held);
  EXPECT_EQ(roomTable().value("prize", ""), kChestB);
  EXPECT_EQ(g(a).prize, kChestB);
  EXPECT_EQ(g(b).prize, kChestB);
  EXPECT_EQ(ledgers[&b]->pledge, kChestB);
  EXPECT_EQ(ledgers[&b]->chests, 2);
  EXPECT_EQ(ledgers[&b]->returned, 0);
  EXPECT_EQ(ledgers[&a]->chests, 3);
  EXPECT_EQ(ledgers[&a]->returned, 1);
}


// The host's rematch without a prize opens the prize chooser and leaves the button pressable, so
// the host can ask again once a prize is chosen.
TEST_F(DuelFinReal, TheHostWithoutAPrizeGetsTheChooserAndTheButtonBack) {
  toResults();
  const auto button = [&] {
    return cluster.with(a, []() -> std::shared_ptr<RoundButton> {
      auto fin = std::dynamic_pointer_cast<ResultsScene>(storyboard().getScene("fin"));
      if (!fin || !fin->buttonBar || !fin->buttonBar->buttons.contains("btnRematch")) return nullptr;
      return fin->buttonBar->buttons.at("btnRematch");
    });
  };
  ASSERT_TRUE(cluster.stepUntil([&] { return !calls(a, "fin.sequence", "unlock").empty(); }, 8000));
  cluster.advance(20);
  ASSERT_TRUE(button() && button()->isVisible());
  tapRematch(a);
  cluster.advance(50);
  EXPECT_TRUE(cluster.with(a, [] { return storyboard().getScene("dialog.chestList") != nullptr; }));
  EXPECT_FALSE(button()->cover()) << "the button springs back from its pressed look";
  EXPECT_TRUE(button()->isVisible());
  EXPECT_FALSE(g(b).pa_rematch) << "nothing is published";
}

}  // namespace

}  // namespace morvane::testing
