// The referee of every mode, the results' headline and the settling of a result for the user.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/rooms/hub.hpp"
#include "lib/_BOT.hpp"
#include "lib/_CMD.hpp"
#include "lib/_NET.hpp"
#include "src/ext/_SESSION/session_game.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"
#include "tests/harness/match_cluster.hpp"
#include "tests/src/ext/room_fixture.hpp"
#include "tests/src/ext/session_fixture.hpp"

namespace {

using morvane::GameRecord;
using morvane::Json;
using Seat = std::shared_ptr<morvane::PlayerRecord>;

// An empty name falls back to "n" plus the uid, so seat("1") is named "n1". An empty uid is kept
// as it is, giving a record that exists but names nobody.
Seat seat(const std::string& uid, const std::string& name = "") {
  auto p = std::make_shared<morvane::PlayerRecord>();
  p->uid = uid;
  p->name = name.empty() ? "n" + uid : name;
  return p;
}

// A null pointer means that no mark was set, while "" becomes a mark that is present but empty.
// The tables need both, because the rules must treat an empty give-up as none.
std::optional<std::string> mark(const char* m) { return m ? std::optional<std::string>(m) : std::nullopt; }

// ---------------------------------------------------------------- the mode rules

// pa "1", pb "2", host "9"; "-" leaves a seat empty, "blank" gives it no uid.
struct RuleCase {
  // A null giveup or noresponse stands for an unset mark. The seats are read without a null check,
  // so an empty seat has to be written as "-".
  const char *pa, *pb, *host, *giveup, *noresponse;
  const char *reason, *winner, *loser;  // "keep": the rules left the preset result
};

// Builds a record as it stands just before a rule runs. The reason, winner and loser are filled
// with marker values that no rule produces, so an untouched result can be told from one that a
// rule cleared to "".
GameRecord recordOf(const RuleCase& c) {
  GameRecord g;
  // The two kinds of empty seat differ in memory: "-" is a null pointer and "blank" is a record
  // with an empty uid. The rules must take both as vacant, so the tables mix them.
  const auto fill = [](const char* uid) -> Seat {
    if (std::string(uid) == "-") return nullptr;
    return seat(std::string(uid) == "blank" ? "" : uid);
  };
  g.pa = fill(c.pa);
  g.pb = fill(c.pb);
  // Without this assignment g.host stays unset, which is what the live rules take as a missing
  // host.
  if (c.host && std::string(c.host) != "-") g.host = morvane::HostRecord{c.host, "", "主持", ""};
  g.giveup = mark(c.giveup);
  g.noresponse = mark(c.noresponse);
  g.reason = "keep";
  g.winner = "w";
  g.loser = "l";
  return g;
}

// Runs one rule on a fresh record, so rows of a table can't influence each other. The trace spells
// out the row's input, since a failure inside the loop would otherwise not say which row it came
// from.
void expectRule(const RuleCase& c, void (*rule)(GameRecord&)) {
  GameRecord g = recordOf(c);
  rule(g);
  const std::string trace = std::string("pa ") + c.pa + " pb " + c.pb + " host " + (c.host ? c.host : "?") +
                            " giveup " + (c.giveup ? c.giveup : "none") + " noresponse " +
                            (c.noresponse ? c.noresponse : "none");
  // A "keep" row expects the three presets joined as "keep" + "w" + "l". Its own winner and loser
  // columns are not read, which is why they are left empty in the tables.
  if (std::string(c.reason) == "keep") {
    EXPECT_EQ(g.reason + g.winner + g.loser, "keepwl") << trace;
    return;
  }
  EXPECT_EQ(g.reason, c.reason) << trace;
  EXPECT_EQ(g.winner, c.winner) << trace;
  EXPECT_EQ(g.loser, c.loser) << trace;
}

// Rows meet several conditions at once to pin the order of the checks. With pb's seat empty and
// pa's give-up set, the vacant seat is judged first, so pa wins; with both seats taken, the same
// mark makes pa lose to pb.
TEST(RefereeLive, TheFirstRuleThatAppliesDecides) {
  const RuleCase cases[] = {
      {"1", "2", "-", "1", nullptr, "dc", "", ""},          // no host, whatever else
      {"-", "-", "9", "9", "both", "dc", "", ""},           // both seats empty
      {"blank", "blank", "9", nullptr, nullptr, "dc", "", ""},
      {"1", "-", "9", "1", nullptr, "giveup", "1", ""},     // pb left: pa wins, even having given up
      {"blank", "2", "9", nullptr, nullptr, "giveup", "2", ""},
      {"1", "2", "9", "9", "both", "calloff", "", ""},
      {"1", "2", "9", "9", "9", "calloff", "", ""},
      {"1", "2", "9", "9", "1", "calloff", "2", "1"},
      {"1", "2", "9", "9", "2", "calloff", "1", "2"},
      {"1", "2", "9", "9", "77", "calloff", "", ""},        // an unknown silent party
      {"1", "2", "9", "9", nullptr, "calloff", "", ""},
      {"1", "2", "9", "1", "9", "dc", "", ""},              // the host went silent
      {"1", "2", "9", "2", "1", "dc", "2", "1"},
      {"1", "2", "9", "1", "2", "dc", "1", "2"},
      {"1", "2", "9", "77", "2", "dc", "1", "2"},           // any reporter
      {"1", "2", "9", "1", "both", "giveup", "2", "1"},     // "both" from a player: that player gave up
      {"1", "2", "9", "1", nullptr, "giveup", "2", "1"},
      {"1", "2", "9", "2", nullptr, "giveup", "1", "2"},
      {"1", "2", "9", "77", "88", "keep", "", ""},          // unknown marks
      {"1", "2", "9", "", "1", "keep", "", ""},             // an empty give-up is no mark
      {"1", "2", "9", nullptr, "1", "keep", "", ""},
      {"1", "2", "9", nullptr, nullptr, "keep", "", ""},
  };
  // The rule is passed as a plain function pointer, so it can work on nothing but the record it is
  // given.
  for (const auto& c : cases) expectRule(c, morvane::refereeLive);
}

// The order shows where both marks are set. Give-up "2" with silence "1" ends as "dc" with winner
// 2, whereas give-up "2" alone ends as "giveup" with winner 1. Vacant seats still come before
// either mark.
TEST(RefereePvfPve, NoResponseRulesComeBeforeGiveUpRules) {
  const RuleCase cases[] = {
      {"-", "-", "-", "1", "2", "dc", "", ""},
      {"1", "-", "-", "1", nullptr, "giveup", "1", ""},
      {"1", "blank", "-", "2", "1", "giveup", "1", ""},
      {"-", "2", "-", nullptr, nullptr, "giveup", "2", ""},
      {"1", "2", "-", "2", "1", "dc", "2", "1"},            // pb reported pa silent
      {"1", "2", "-", "1", "2", "dc", "1", "2"},            // pa reported pb silent
      {"1", "2", "-", "1", "1", "dc", "2", "1"},            // pa came back too late
      {"1", "2", "-", "1", nullptr, "giveup", "2", "1"},
      {"1", "2", "-", "2", nullptr, "giveup", "1", "2"},
      {"1", "2", "-", "2", "both", "giveup", "1", "2"},
      {"1", "2", "9", "9", "9", "keep", "", ""},            // a host's uid is nobody here
      {"1", "2", "-", "77", "88", "keep", "", ""},
      {"1", "2", "-", nullptr, nullptr, "keep", "", ""},
  };
  // Duel and stage share this one table, so a change to either rule that makes them differ fails
  // here.
  for (auto rule : {morvane::refereePvf, morvane::refereePve})
    for (const auto& c : cases) expectRule(c, rule);
}

// The last round is still being played when roundNow equals rule.round: 5 of 5 is unfinished and 6
// of 5 is finished. A give-up ends the match whatever the round.
TEST(RefereeIsFin, AGiveUpOrARoundBeyondTheLast) {
  GameRecord g;
  g.rule.round = 5;
  g.roundNow = 5;
  EXPECT_FALSE(morvane::isFin(g));
  // An empty mark must not end the match, so testing whether the optional holds a value is not
  // enough.
  g.giveup = "";
  EXPECT_FALSE(morvane::isFin(g));
  g.giveup = "1";
  EXPECT_TRUE(morvane::isFin(g));
  // The mark is removed before the round is raised, so the last check can be true through the
  // round count alone.
  g.giveup.reset();
  g.roundNow = 6;
  EXPECT_TRUE(morvane::isFin(g));
}

// ---------------------------------------------------------------- titles

// pa "1" named 甲, pb "2" named 乙, host "9"; the user sits in `view` ("pa", "pb", "host", "aud").
GameRecord titled(const std::string& mode, const std::string& view, const std::string& winnerSeat,
                  const std::string& reason, std::optional<std::string> noresponse = std::nullopt) {
  GameRecord g;
  g.mode = mode;
  g.pa = seat("1", "甲");
  g.pb = seat("2", "乙");
  g.host = morvane::HostRecord{"9", "", "主持", ""};
  // A view other than the two players and the host becomes uid "50", which sits in no seat, so the
  // titles must treat that user as a watcher.
  g.uid = view == "pa" ? "1" : view == "pb" ? "2" : view == "host" ? "9" : "50";
  // p1 is the local side and p2 the opponent. A user in pb therefore sees the pair swapped, while
  // the host and watchers see it in seat order, as pa does.
  g.p1 = view == "pb" ? g.pb : g.pa;
  g.p2 = view == "pb" ? g.pa : g.pb;
  // An unknown or empty seat name gives an empty winner, which stands for a match that nobody won.
  // The loser is left at its default.
  g.winner = winnerSeat == "pa" ? "1" : winnerSeat == "pb" ? "2" : "";
  g.reason = reason;
  g.noresponse = std::move(noresponse);
  return g;
}

// An empty winner is a draw whatever the reason says: the stage row with "dc" and no winner still
// reads 平手. When there is a winner, the reason picks the wording and the local side picks the
// point of view.
TEST(RefereeTitle, StageAndDuelByTheLocalView) {
  eng::Engine engine;  // the text table's
  const struct {
    const char *mode, *view, *winner, *reason, *title;
  } cases[] = {
      {"pve", "pa", "pa", "giveup", "對手投降"},   {"pve", "pa", "pa", "dc", "對手連線中斷"},
      {"pve", "pa", "pa", "", "挑戰成功"},         {"pve", "pa", "pb", "giveup", "投降"},
      {"pve", "pa", "pb", "dc", "比賽中斷"},       {"pve", "pa", "pb", "", "挑戰失敗"},
      {"pve", "pa", "", "draw", "平手"},           {"pve", "pa", "", "dc", "平手"},
      {"pvf", "pa", "pa", "giveup", "對手投降"},   {"pvf", "pb", "pb", "dc", "對手連線中斷"},
      {"pvf", "pb", "pb", "", "比賽勝利"},         {"pvf", "pb", "pa", "giveup", "投降"},
      {"pvf", "pb", "pa", "dc", "連線中斷"},       {"pvf", "pa", "pb", "", "比賽落敗"},
      {"pvf", "pb", "", "giveup", "平手"},         {"quiz", "pa", "pa", "", "?"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(morvane::getGameResultTitle(titled(c.mode, c.view, c.winner, c.reason)), c.title)
        << c.mode << " " << c.view << " " << c.winner << " " << c.reason;
}

// For "calloff" and "dc" the silent party decides the headline. Silence "9" matches the host and
// "both" covers the two players. Silence "1" reads as one's own loss of connection to pa, as the
// opponent's to pb, and with pa's name to the host and watchers. An unknown "77" falls back to a
// general text.
TEST(RefereeTitle, LiveByTheLocalViewWithNamesForWatchers) {
  eng::Engine engine;
  const struct {
    const char *view, *winner, *reason, *noresponse, *title;
  } cases[] = {
      {"pa", "", "calloff", "9", "主持人連線中斷"},  {"aud", "", "dc", "9", "主持人連線中斷"},
      {"pb", "", "calloff", "both", "雙方連線中斷"}, {"host", "", "calloff", "both", "雙方連線中斷"},
      {"pa", "pb", "calloff", "1", "連線中斷"},     {"pb", "pb", "calloff", "1", "對手連線中斷"},
      {"aud", "pb", "calloff", "1", "甲 連線中斷"}, {"host", "pa", "dc", "2", "乙 連線中斷"},
      {"pb", "pa", "dc", "2", "連線中斷"},          {"pa", "pa", "dc", "2", "對手連線中斷"},
      {"pa", "", "calloff", "77", "比賽中止"},      {"aud", "", "dc", nullptr, "連線中斷"},
      {"pa", "pa", "giveup", nullptr, "對手投降"},  {"host", "pa", "giveup", nullptr, "乙 投降"},
      {"pb", "pa", "giveup", nullptr, "投降"},      {"aud", "pb", "giveup", nullptr, "甲 投降"},
      {"pb", "pb", "", nullptr, "比賽結束"},        {"aud", "pa", "", nullptr, "比賽結束"},
      {"host", "", "draw", nullptr, "平手"},        {"pa", "", "draw", nullptr, "平手"},
  };
  // The row's noresponse goes through mark(), so a null column leaves the record without that mark
  // instead of with an empty one.
  for (const auto& c : cases)
    EXPECT_EQ(morvane::getGameResultTitle(titled("live", c.view, c.winner, c.reason, mark(c.noresponse))), c.title)
        << c.view << " " << c.winner << " " << c.reason << " " << (c.noresponse ? c.noresponse : "none");
}

// ---------------------------------------------------------------- refereeGame and fin

// Records what `fin` asks beyond the match record.
struct RecordingPort : morvane::FinPort {
  // The three objects start empty and unknown names read as 0, so fin sees a player without
  // history. A test can then tell from an empty object that nothing was written.
  Json flags = Json::object(), stats = Json::object(), achievements = Json::object();
  std::vector<std::string> unlocked, outcomes, calls;
  bool pledged = false;  // returnReservedPrize gives it back once
  void setFlag(const std::string& n, double v) override { flags[n] = v; }
  double stat(const std::string& n) override { return stats.value(n, 0.0); }
  void setStat(const std::string& n, double v) override { stats[n] = v; }
  double achievement(const std::string& n) override { return achievements.value(n, 0.0); }
  void setAchievement(const std::string& n, double v) override { achievements[n] = v; }
  void unlockAchievement(const std::string& n) override { unlocked.push_back(n); }
  void outcome(const std::string& n) override { outcomes.push_back(n); }
  // The call is logged even when there is nothing to return. This lets a test see that a second
  // fin asked again and got false.
  bool returnReservedPrize() override {
    calls.push_back("return");
    const bool back = pledged;
    pledged = false;
    return back;
  }
  void forgetPrize() override { calls.push_back("forget"); }
  void clearRoomPrize() override { calls.push_back("clear"); }
  void saveRecord() override { calls.push_back("save"); }
};

// The session's engine with the user "7".
struct Refereed : morvane::testing::SessionWorld {
  // The uid is set after load(), so the loaded session has the user "7" before a match is built
  // around it.
  Refereed() {
    session.load();
    user().set("uid", "7");
  }
  // The record is looked up on each call instead of being held, so the tests go on reading the
  // current one after match() or a rematch starts a new record.
  GameRecord& g() { return *session.game; }
  morvane::SessionGame& engine() { return session.match(); }

  // A fresh record of the mode with pa and pb (the user in `userSeat`, "" for none) and, in live, the
  // host "9" (the user when `userSeat` is "host").
  void match(const std::string& mode, const std::string& userSeat, const std::string& other = "8") {
    // The user "7" replaces whoever would sit in the chosen seat: as pb the pair is "5" and "7",
    // as host or watcher it is "5" and "8". Tests that run several views must therefore read the
    // uids from the record.
    morvane::GameOptions o;
    o.mode = mode;
    engine().initGame(o);
    // The seat flags are exact opposites, so one call fills one seat and can't claim both.
    const auto sit = [&](const std::string& uid, const std::string& name, bool pa) {
      morvane::SeatOptions s;
      s.uid = uid;
      s.name = name;
      s.isPlayer = true;
      s.pa = pa;
      s.pb = !pa;
      engine().setPlayer(s);
    };
    if (mode == "live") {
      morvane::SeatOptions h;
      h.uid = userSeat == "host" ? "7" : "9";
      h.name = "主持";
      h.isHost = true;
      engine().setPlayer(h);
    }
    sit(userSeat == "pa" ? "7" : "5", userSeat == "pa" ? "我" : "甲", true);
    sit(userSeat == "pb" ? "7" : other, userSeat == "pb" ? "我" : "乙", false);
    if (userSeat == "aud") {
      morvane::SeatOptions a;
      a.uid = "7";
      a.isAudience = true;
      engine().setPlayer(a);
    }
  }
  std::string title() { return session.call("getGameResultTitle").get<std::string>(); }
  // Settles the match against a new port with no pledged prize, so the returned log holds the
  // effects of this one call. Tests about the prize build their own port and set pledged first.
  RecordingPort finned() {
    RecordingPort port;
    morvane::fin(engine(), port);
    return port;
  }
};

using RefereeGame = Refereed;

// Time 8: 200 + 200 + 200 + 50 + 2 × 100.
morvane::AnswerList score850() {
  // The total of 850 depends on the rule's time being 8, so a test that uses these answers for
  // their score has to set the rule before refereeGame runs.
  return {morvane::AnswerEntry{1, 1}, morvane::AnswerEntry{1, 1}, morvane::AnswerEntry{1, 1},
          morvane::AnswerEntry{1, 7}, morvane::AnswerEntry{1, 5}};
}

TEST_F(RefereeGame, EqualScoresDrawAndTheSeriesCountsLiveAndDuelOnly) {
  match("pvf", "pa");
  // The rule is merged before the answers are scored, and the assertion stops the test if it was
  // not taken over cleanly, since the expected scores would then mean nothing.
  ASSERT_TRUE(g().rule.merge(Json{{"round", 5}, {"time", 8}}).empty());
  // Both sides get the same list, so the scores are equal by construction and the draw doesn't
  // depend on the scoring formula.
  g().aa = g().ab = score850();
  session.call("refereeGame");
  EXPECT_EQ(g().p1->score, 850);
  EXPECT_EQ(g().p2->score, 850);
  EXPECT_EQ(g().p1->comboMax, 5);
  EXPECT_EQ(g().reason, "draw");
  EXPECT_EQ(g().winner + g().loser, "");
  EXPECT_EQ(title(), "平手");
  EXPECT_EQ(finned().outcomes, std::vector<std::string>{"draw"});
  // The series holds the number of counted matches beside one win count for each player. A draw
  // raises the total, so the wins may add up to less than it.
  EXPECT_EQ(session.series, (Json{{"total", 1}, {"7", 0}, {"8", 0}})) << "a draw adds to the total only";

  // The rematch keeps the series; the higher score wins and counts.
  session.call("initRematch");
  g().aa = score850();
  // A single answer with choice 2 earns less than the 850 of the other side, which is enough to
  // decide the match by score.
  g().ab = {morvane::AnswerEntry{2, 1}};
  session.call("refereeGame");
  EXPECT_EQ(g().winner, "7");
  EXPECT_EQ(g().loser, "8");
  EXPECT_EQ(g().reason, "");
  // The earlier draw and this win make a total of 2 with one win for "7", which shows that
  // initRematch carried the counts over.
  EXPECT_EQ(session.series, (Json{{"total", 2}, {"7", 1}, {"8", 0}}));
  EXPECT_EQ(title(), "比賽勝利");

  // Stage matches and a match with an empty seat are not counted.
  match("pve", "pa");
  session.call("refereeGame");
  // The counts of the duel are gone and there are no player entries: match() began a new series,
  // and the stage match added nothing to it.
  EXPECT_EQ(session.series, (Json{{"total", 0}}));
  match("live", "host");
  engine().removePlayer({.pb = true});
  // pb and p2 refer to the same player, so p2 is cleared too. Otherwise the record would still
  // name an opponent who has left.
  g().p2 = nullptr;
  session.call("refereeGame");
  EXPECT_EQ(g().reason, "giveup");
  // The match does get a result by give-up, yet it isn't counted, because one of its seats is
  // empty.
  EXPECT_EQ(session.series, (Json{{"total", 0}}));
}

TEST_F(RefereeGame, RunsOncePerRecordEvenWhenTheMarksChangeLater) {
  match("live", "pa");
  // One correct answer against none makes pb the winner by score, worth 200 points.
  g().ab = {morvane::AnswerEntry{1, 1}};
  session.call("refereeGame");
  EXPECT_EQ(g().winner, "8");
  EXPECT_TRUE(g().isRefereeGameFinished);
  // Both changes would alter a second judgement: the give-up of "8" would hand the win to "7", and
  // the cleared answers would take away the 200 points. An unchanged result proves that
  // isRefereeGameFinished stopped the second run before rules and scoring.
  g().giveup = "8";
  g().ab.clear();
  session.call("refereeGame");
  EXPECT_EQ(g().winner, "8");
  EXPECT_EQ(g().reason, "");
  EXPECT_EQ(g().p2->score, 200);
  EXPECT_EQ(session.series["total"], 1);
}

TEST_F(RefereeGame, DuelSeatLeftAndReportedSilence) {
  // pb has left: pa wins by give-up, with nobody as loser.
  match("pvf", "pa");
  // The seat is vacated and p2 cleared with it, so no pointer is left from which a loser's uid
  // could be taken. That is why the loser is expected to be "".
  engine().removePlayer({.pb = true});
  g().p2 = nullptr;
  session.call("refereeGame");
  EXPECT_EQ(g().reason, "giveup");
  EXPECT_EQ(g().winner, "7");
  EXPECT_EQ(g().loser, "");
  EXPECT_EQ(title(), "對手投降");
  EXPECT_EQ(finned().outcomes, std::vector<std::string>{"win"});

  // pa's device reported pb silent: the same result on both devices.
  for (const char* view : {"pa", "pb"}) {
    SCOPED_TRACE(view);
    match("pvf", view);
    // The uids depend on the view, "7" and "8" or "5" and "7", so they are read from the record
    // before the marks are set.
    const std::string pa = g().pa->uid, pb = g().pb->uid;
    // The reporter goes into giveup and the silent player into noresponse. Read alone, the give-up
    // would make pa the loser, so this also checks that silence is judged first.
    g().giveup = pa;
    g().noresponse = pb;
    session.call("refereeGame");
    EXPECT_EQ(g().reason, "dc");
    EXPECT_EQ(g().winner, pa);
    EXPECT_EQ(g().loser, pb);
    // The judgement is the same for both views, but the settling is local: the winner's device
    // reports "win" and the silent player's "disconnect".
    const RecordingPort port = finned();
    if (std::string(view) == "pa") {
      EXPECT_EQ(title(), "對手連線中斷");
      EXPECT_EQ(port.outcomes, std::vector<std::string>{"win"});
    } else {
      EXPECT_EQ(title(), "連線中斷");
      EXPECT_EQ(port.outcomes, std::vector<std::string>{"disconnect"});
    }
    EXPECT_EQ(port.flags["firstPlay"], 1);
    EXPECT_TRUE(port.unlocked.empty()) << "statistics and achievements are the stage mode's";
    EXPECT_TRUE(port.stats.empty());
  }
}

// The host is the reporter here, so the reason is "calloff" and not "dc", yet the player who
// stayed still wins. Each view is settled on its own record.
TEST_F(RefereeGame, TheHostEndsALiveMatchForASilentPlayer) {
  struct View {
    const char* seat;
    std::vector<std::string> outcomes, calls;
    const char* title;
  } views[] = {
      {"pa", {"calloff"}, {}, "連線中斷"},
      {"pb", {"win"}, {}, "對手連線中斷"},
      {"aud", {}, {"forget"}, "甲 連線中斷"},   // a winner: no watcher gives the prize back
      {"host", {}, {"forget"}, "甲 連線中斷"},
  };
  for (const auto& v : views) {
    SCOPED_TRACE(v.seat);
    match("live", v.seat);
    const std::string host = g().host->uid, pa = g().pa->uid;
    g().giveup = host;
    g().noresponse = pa;
    session.call("refereeGame");
    EXPECT_EQ(g().reason, "calloff");
    EXPECT_EQ(g().winner, g().pb->uid);
    EXPECT_EQ(g().loser, pa);
    EXPECT_EQ(title(), v.title);
    RecordingPort port;
    // A prize is pledged in every view, so the absence of "return" from the calls shows that fin
    // didn't ask for it, not that there was nothing to give back.
    port.pledged = true;
    morvane::fin(engine(), port);
    EXPECT_EQ(port.outcomes, v.outcomes);
    EXPECT_EQ(port.calls, v.calls);
    // The flag goes with taking part: the players, who have an outcome, get firstPlay, and the
    // host and the watcher don't.
    EXPECT_EQ(port.flags.contains("firstPlay"), !v.outcomes.empty());
  }

  // Called off with "both": no winner; the sponsor's watcher device gives its chest back once.
  for (const char* view : {"pa", "pb", "host", "aud"}) {
    SCOPED_TRACE(std::string("both, ") + view);
    match("live", view);
    g().giveup = g().host->uid;
    g().noresponse = "both";
    session.call("refereeGame");
    EXPECT_EQ(g().reason, "calloff");
    EXPECT_EQ(g().winner, "");
    RecordingPort port;
    port.pledged = true;
    // The first call gets the pledge back and so clears the room's prize and saves. The second
    // asks again, receives false and stops there, which gives return, clear, save, return.
    morvane::fin(engine(), port);
    morvane::fin(engine(), port);
    if (std::string(view) == "pa" || std::string(view) == "pb") {
      // A player's outcome is reported again on the second call; nothing in fin holds it back as
      // the spent pledge holds back the prize.
      EXPECT_EQ(port.outcomes, (std::vector<std::string>{"draw", "draw"}));
    } else {
      EXPECT_TRUE(port.outcomes.empty());
      EXPECT_EQ(port.calls, (std::vector<std::string>{"return", "clear", "save", "return"}));
    }
  }
}

TEST_F(RefereeGame, AStageMatchResumedTooLateKeepsItsPresetDisconnection) {
  match("pve", "pa");
  // The correct answer would put the user ahead on score, so the test fails if refereeGame lets
  // the scores overwrite the preset "dc" and its winner.
  g().aa = {morvane::AnswerEntry{1, 1}};
  g().reason = "dc";
  g().winner = g().p2->uid;
  g().loser = g().p1->uid;
  session.call("refereeGame");
  EXPECT_EQ(g().reason, "dc");
  EXPECT_EQ(g().winner, g().p2->uid);
  EXPECT_EQ(title(), "比賽中斷");
  EXPECT_EQ(finned().outcomes, std::vector<std::string>{"disconnect"});
}

// Goes through the session's own fin instead of the recording port, so the values are read back
// from the user's data. The hook collects the names announced as unlocked, and the stored marks
// are checked beside it.
TEST_F(RefereeGame, StageStatisticsAndStreakAchievementsOnThePlayerRecord) {
  std::vector<std::string> unlocked;
  session.unlockAchievement = [&](const std::string& name) { unlocked.push_back(name); };
  // A statistic that was never written reads as 0 instead of throwing.
  const auto stat = [&](const char* n) { return user().data().stat.value(n, Json(0)).get<double>(); };
  // Seats the opponent "r1" and writes eight answers: the first `streak` are correct and the rest
  // wrong. stageMatch(7) thus ends on a miss and stageMatch(8) has none. Winner, score and reason
  // are left for the test to set.
  const auto stageMatch = [&](int streak) {
    morvane::GameOptions o;
    o.mode = "pve";
    o.stage = "kyoto";
    engine().initGame(o);
    morvane::SeatOptions r;
    r.uid = "r1";
    r.isPlayer = true;
    r.pb = true;
    engine().setPlayer(r);
    g().aa.clear();
    for (int i = 0; i < 8; ++i) g().aa.push_back(morvane::AnswerEntry{i < streak ? 1 : 2, 1});
    g().roundNow = 8;
  };
  // The seeded values make the two statistics move differently: a score of 601 changes the average
  // but stays below the maximum of 900.
  user().data().stat["quizScoreAvg"] = 300;
  user().data().stat["quizScoreMax"] = 900;
  stageMatch(7);
  g().p1->score = 601;
  g().winner = "r1";
  g().reason = "giveup";
  run([&] { return session.call("fin"); });
  EXPECT_EQ(lastError, "");
  // A streak of 7 unlocks the lower steps as well, in rising order, and not just the one it
  // reached.
  EXPECT_EQ(unlocked, (std::vector<std::string>{"ans_5", "ans_6", "ans_7"}));
  for (const char* a : {"ans_5", "ans_6", "ans_7"}) EXPECT_EQ(user().data().archivement[a], 1) << a;
  EXPECT_EQ(user().data().archivement["ans_8"], 0);
  EXPECT_EQ(user().data().flag["firstPlay"], 1);
  EXPECT_EQ(stat("quizCorrectMax"), 7);
  // The new average is halfway between the old one and the score, rounded up: (300 + 601) / 2 =
  // 450.5, stored as 451.
  EXPECT_EQ(stat("quizScoreAvg"), 451);
  EXPECT_EQ(stat("quizScoreMax"), 900);
  EXPECT_EQ(g().pveResult, "giveup");

  // A later streak of 7 unlocks nothing more; a longer one only what is new.
  unlocked.clear();
  stageMatch(7);
  // The stored marks of the first match are still there, so the same streak must find nothing new
  // to announce.
  g().winner = "r1";
  run([&] { return session.call("fin"); });
  EXPECT_TRUE(unlocked.empty());
  stageMatch(8);
  // 1000 is above the stored 900, so this time the maximum follows the score.
  g().p1->score = 1000;
  g().winner = "r1";
  run([&] { return session.call("fin"); });
  EXPECT_EQ(unlocked, std::vector<std::string>{"ans_8"});
  EXPECT_EQ(stat("quizCorrectMax"), 8);
  EXPECT_EQ(stat("quizScoreMax"), 1000);
}

// ---------------------------------------------------------------- the room prize on the player record

// The user "7" in a live room of the in-process hub, as the room's owner and host.
struct RefereePrize : Refereed {
  morvane::testing::UserRoom room{*this, "live", "host", 50};

  // The base class has set the uid and the room member exists by the time this body runs. One
  // chest is added, so chests() can take only the values 1 for held and 0 for pledged in a correct
  // run.
  RefereePrize() { user().call("add", Json::array({"item", "chest_1", 1})); }

  double chests() { return user().call("get", Json::array({"item", "chest_1"})).get<double>(); }
  Json roomPrize() {
    // Asks the hub for the room's data, so the tests see what the room holds and not what the
    // local record believes.
    const Json info = run([&] { return morvane::NET().getRoomInfo(true).value_or(Json()); });
    return info["data"]["propertyTable"].value("prize", Json());
  }
  // The host pledges its chest in the lobby, then the game start commits it.
  void sponsoredMatch() {
    match("live", "host");
    const std::string prize = "7:item#chest_1=1";
    // The chest leaves the user's items before the prize is published in the room, so it can't be
    // held and offered at once.
    user().call("removeOnlinePrize", Json::array({prize}));
    // A reply without "isError" counts as a failure through the default of true. The assertion
    // needs a function returning void, which this helper is.
    ASSERT_FALSE(run([&] { return morvane::NET().lock(Json{{"prize", prize}}); }).value("isError", true));
    g().prize = prize;
    // The reserved copy is what later allows the sponsor's device to take the chest back, and the
    // emptied mortgage marks the lobby pledge as turned into a commitment.
    g().prizeReserved = g().prize;
    g().prizeMortgage = "";
  }
};

TEST_F(RefereePrize, AHostSponsoredLiveDrawGivesTheHostsChestBackOnce) {
  sponsoredMatch();
  EXPECT_EQ(chests(), 0);
  // Neither side has answered, so the scores are equal and the match ends as a draw without a
  // winner for the chest.
  session.call("refereeGame");
  ASSERT_EQ(g().reason, "draw");
  EXPECT_EQ(title(), "平手");
  run([&] { return session.call("fin"); });
  EXPECT_EQ(chests(), 1);
  EXPECT_EQ(roomPrize(), "");
  // The settling can be run again for the same match. The count must stay at 1, since a second
  // return would create a chest from nothing.
  run([&] { return session.call("fin"); });
  EXPECT_EQ(chests(), 1) << "once";
}

TEST_F(RefereePrize, ACallOffWithAWinnerLeavesTheSponsorsChestToTheWinnersDraw) {
  sponsoredMatch();
  // The user is the host, so a give-up of "7" is the host calling the match off, and pa is named
  // as silent. That leaves pb as winner and the chest is owed to pb.
  g().giveup = "7";
  g().noresponse = g().pa->uid;
  session.call("refereeGame");
  ASSERT_EQ(g().reason, "calloff");
  ASSERT_EQ(g().winner, g().pb->uid);
  run([&] { return session.call("fin"); });
  EXPECT_EQ(chests(), 0);
  EXPECT_EQ(roomPrize(), "7:item#chest_1=1") << "the winner's device clears it";
  // Asking for the reserved prize afterwards yields false, so the sponsor can't get the chest back
  // while the winner may still draw it.
  EXPECT_EQ(user().call("returnsOnlinePrize", Json::array({"reserved"})), false) << "the pledge is spent";
}

// ---------------------------------------------------------------- the end claim on two devices

// A duel between "7" (the owner, pa) and "8" (pb), each device with its match engine on the
// cluster's hub. With `copyMarks` each device takes the room's marks while its record has none (what
// the mode's room service does with a property change).
struct RefereeClaim : ::testing::Test {
  // The cluster is declared before the two clients because they are references into it and members
  // are initialised in order of declaration.
  morvane::testing::MatchCluster cluster;
  morvane::testing::ClusterClient& a = cluster.add("7");
  morvane::testing::ClusterClient& b = cluster.add("8");
  // Counts how often a claim's callback ran on either device, so 2 means that both claims were
  // settled.
  int settled = 0;

  void seat(morvane::testing::ClusterClient& c, bool copyMarks) {
    c.installMatchEngine();
    // The work runs inside cluster.with so that global accessors and the session refer to this
    // client and not to the other device.
    cluster.with(c, [&] {
      morvane::GameOptions o;
      o.mode = "pvf";
      c.matchEngine->initGame(o);
      GameRecord& g = *c.game;
      g.uid = c.uid;
      for (const char* uid : {"7", "8"}) {
        morvane::SeatOptions s;
        s.uid = uid;
        s.name = std::string("n") + uid;
        s.isPlayer = true;
        s.pa = std::string(uid) == "7";
        s.pb = !s.pa;
        c.matchEngine->setPlayer(s);
      }
      // Both devices agree on pa and pb, but each has itself as p1, so "7" and "8" see the pair
      // the other way round.
      g.p1 = c.uid == "7" ? g.pa : g.pb;
      g.p2 = c.uid == "7" ? g.pb : g.pa;
      g.isPlayer = true;
      if (copyMarks)
        c.net().addService("on_room_info_changed", [&c](morvane::NetService&, const Json& e) {
          const Json t = e.value("data", Json());
          // A change without a give-up string is ignored, and marks already on the record are
          // never overwritten. The first result to reach a device stays.
          if (!t.is_object() || !t.value("giveup", Json()).is_string() || c.game->giveup) return;
          c.game->giveup = t["giveup"].get<std::string>();
          const Json nr = t.value("noresponse", Json());
          // The room may hold null for the silent party. It becomes an unset mark, as a plain
          // give-up needs.
          c.game->noresponse = nr.is_string() ? std::optional(nr.get<std::string>()) : std::nullopt;
        });
    });
  }
  // Engines and services are set up before the devices join, so no room change can arrive without
  // a listener. The first join opens the room and its rid is passed to the second device. Each
  // device then publishes its own seat.
  void open(bool copyMarks = true) {
    seat(a, copyMarks);
    seat(b, copyMarks);
    const Json room = cluster.run(a, [&] { return a.net().joinGame("7", std::nullopt, 2); });
    ASSERT_FALSE(room.value("isError", true)) << room.dump();
    ASSERT_FALSE(cluster.run(b, [&] { return b.net().joinGame("8", room["rid"].get<std::string>(), std::nullopt); }).value("isError", true));
    for (auto* c : {&a, &b}) {
      const Json s{{"uid", c->uid}, {"fbid", ""}, {"name", "n" + c->uid}, {"avatar", "user_1"}};
      const std::string key = c == &a ? "pa" : "pb";
      ASSERT_FALSE(cluster.run(*c, [&] { return c->net().lock(Json{{key, s}}); }).value("isError", true));
    }
  }
  std::function<void()> done() {
    return [this] { ++settled; };
  }
  struct Result {
    std::string winner, reason, title;
    std::vector<std::string> outcomes;
  };
  Result referee(morvane::testing::ClusterClient& c) {
    // Both steps run on the device's own record in the order they need: refereeGame decides the
    // winner, then fin turns it into the local outcome.
    return cluster.with(c, [&] {
      morvane::refereeGame(*c.matchEngine);
      RecordingPort port;
      morvane::fin(*c.matchEngine, port);
      return Result{c.game->winner, c.game->reason, morvane::getGameResultTitle(*c.game), port.outcomes};
    });
  }
  // One winner, the same on both devices, and one device that draws the chest (`win`).
  void expectOneWinner(const std::string& winner, const std::string& reason) {
    const Result ra = referee(a), rb = referee(b);
    EXPECT_EQ(ra.winner, winner);
    EXPECT_EQ(rb.winner, winner);
    EXPECT_EQ(ra.reason, reason);
    EXPECT_EQ(rb.reason, reason);
    const auto wins = [](const Result& r) { return r.outcomes == std::vector<std::string>{"win"}; };
    // The two booleans are added as integers, so the sum is 1 when exactly one device reports a
    // win. A sum of 2 would let the chest be drawn twice, and 0 would lose it.
    EXPECT_EQ(wins(ra) + wins(rb), 1);
    const Result& loser = winner == "7" ? rb : ra;
    // The loser's outcome follows the reason: "disconnect" after "dc", otherwise "giveup".
    EXPECT_EQ(loser.outcomes, std::vector<std::string>{reason == "dc" ? "disconnect" : "giveup"});
    if (reason == "dc") {
      EXPECT_EQ((winner == "7" ? ra : rb).title, "對手連線中斷");
      EXPECT_EQ(loser.title, "連線中斷");
    }
  }
  // Unset marks become null, so the marks of two devices can be compared as whole values and an
  // empty string stays different from none.
  Json marks(morvane::testing::ClusterClient& c) {
    const GameRecord& g = *c.game;
    return Json{{"giveup", g.giveup ? Json(*g.giveup) : Json()}, {"noresponse", g.noresponse ? Json(*g.noresponse) : Json()}};
  }
};

// Each names the other while the room hears both: neither claim holds, nothing ends.
TEST_F(RefereeClaim, BothWaitDialogsEndingInOneFrameMarkNothingWhileBothAreHeard) {
  open();
  // Both claims are made before the cluster takes a step, so neither device can have seen the
  // other's.
  cluster.with(a, [&] { a.net().noresponse("8", done()); });
  cluster.with(b, [&] { b.net().noresponse("7", done()); });
  EXPECT_FALSE(a.game->giveup || b.game->giveup);
  ASSERT_TRUE(cluster.stepUntil([&] { return !a.net().isClaiming() && !b.net().isClaiming(); }, 600));
  // Time runs on after both claims have ended, so a mark that arrives late would still be caught
  // by the checks below.
  cluster.advance(200);
  // A claim that doesn't hold ends without calling back, so the count stays at 0 and no device
  // settles the match.
  EXPECT_EQ(settled, 0);
  const Json none{{"giveup", nullptr}, {"noresponse", nullptr}};
  EXPECT_EQ(marks(a), none);
  EXPECT_EQ(marks(b), none);
}

TEST_F(RefereeClaim, AnOfflineClaimLosesByDisconnectionOnBothDevicesAfterTheRejoin) {
  open();
  cluster.with(a, [&] { a.net().testAbnormalDisconnect(); });
  cluster.advance(100);
  // Offline, the claim is settled at once and without a step of the cluster. The device names
  // itself as the silent party instead of "8", because it is the one that lost the room.
  cluster.with(a, [&] { a.net().noresponse("8", done()); });
  EXPECT_EQ(settled, 1);
  EXPECT_EQ(marks(a), (Json{{"giveup", "7"}, {"noresponse", "7"}}));
  EXPECT_FALSE(b.game->giveup) << "nothing reached the room";
  ASSERT_FALSE(cluster.run(a, [&] { return a.net().rejoin(); }).value("isError", true));
  // The rejoin brings the marks to the room, from where the other device's service copies them.
  // Give-up "7" with silence "7" is then the duel rule for a player who came back too late: "dc",
  // won by "8".
  ASSERT_TRUE(cluster.stepUntil([&] { return b.game->giveup.has_value(); }, 300));
  EXPECT_EQ(marks(b), marks(a));
  expectOneWinner("8", "dc");
}

TEST_F(RefereeClaim, AGiveUpRacingANoResponseClaim) {
  open();
  // The owner's device steps first, so its claim reaches the room first.
  cluster.with(a, [&] { a.net().giveup(done()); });
  cluster.with(b, [&] { b.net().noresponse("7", done()); });
  // The callback runs for the claim that lost as well, so both devices go on to settle the match.
  ASSERT_TRUE(cluster.stepUntil([&] { return settled == 2; }, 600));
  EXPECT_EQ(marks(a), marks(b));
  // The silent party stays null, so the result is a plain give-up by "7" and not a disconnection.
  EXPECT_EQ(marks(a), (Json{{"giveup", "7"}, {"noresponse", nullptr}}));
  expectOneWinner("8", "giveup");
}

// The owner's claim reaches the room first but names a member the room still hears: the give-up
// holds, and both records take it.
TEST_F(RefereeClaim, ANoResponseClaimNamingAHeardMemberLosesToItsGiveUp) {
  open();
  cluster.with(b, [&] { b.net().giveup(done()); });
  // The order of these two calls doesn't decide it. The named member "8" is still heard, so the
  // claim gives way to that member's give-up.
  cluster.with(a, [&] { a.net().noresponse("8", done()); });
  ASSERT_TRUE(cluster.stepUntil([&] { return settled == 2; }, 600));
  EXPECT_EQ(marks(a), marks(b));
  EXPECT_EQ(marks(a), (Json{{"giveup", "8"}, {"noresponse", nullptr}}));
  expectOneWinner("7", "giveup");
}

TEST_F(RefereeClaim, ARefusedClaimAdoptsTheRoomsMarks) {
  // Without the copying service, the only way for the marks to reach the first device is its own
  // refused claim.
  open(false);
  cluster.with(b, [&] { b.net().noresponse("both", done()); });
  ASSERT_TRUE(cluster.stepUntil([&] { return settled == 1; }, 300));
  EXPECT_FALSE(a.game->giveup) << "no room service copies the marks here";
  cluster.with(a, [&] { a.net().giveup(done()); });
  ASSERT_TRUE(cluster.stepUntil([&] { return settled == 2; }, 300));
  // The device asked to give up as "7" but records the room's earlier marks instead. With silence
  // "both" the duel rule treats the reporter "8" as having given up, so "7" wins, and both devices
  // agree on it.
  EXPECT_EQ(marks(a), (Json{{"giveup", "8"}, {"noresponse", "both"}}));
  expectOneWinner("7", "giveup");
}

}  // namespace
