// The match record: defaults, rule assembly from the stage and rule tables, seats and roles,
// boosters and rematches.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "lib/cowork.hpp"
#include "tests/src/ext/match_fixture.hpp"

namespace morvane::testing {
namespace {

using MatchRecordTest = MatchWorld;

// No initGame call appears here, so the record under test is the one MatchWorld has already made.
// The game pointer and GAME() must give the same address, or writes through one would be missed
// through the other.
TEST_F(MatchRecordTest, InitGameGivesTheDefaultsAndPublishesOneRecord) {
  const GameRecord& r = g();
  EXPECT_EQ(r.mode, "");
  EXPECT_EQ(r.uid, "u1");
  EXPECT_EQ(r.rule.round, 5);
  EXPECT_EQ(r.rule.time, 10);
  EXPECT_EQ(r.rule.bet, 0);
  EXPECT_EQ(r.rule.room, "tutor");
  EXPECT_EQ(r.rule.music, "play_2");
  EXPECT_EQ(r.rule.qdb, "zh_tw_2");
  EXPECT_EQ(r.rule.privacy, "public");
  EXPECT_TRUE(r.isError);
  EXPECT_EQ(r.errorMsg, "無法連線伺服器");
  EXPECT_EQ(r.timeWaitReconnect, 5);
  EXPECT_EQ(series, (Json{{"total", 0}}));
  EXPECT_EQ(&GAME(), game.get());
  EXPECT_FALSE(r.pa);
}

TEST_F(MatchRecordTest, KyotoWithItsFirstQuestMergesRowThreeThenTwoAndSeatsTheBoss) {
  kyotoBoss();
  const GameRecord& r = g();
  ASSERT_TRUE(r.stage && r.quest);
  EXPECT_EQ(r.quest, r.stage->quest[0]);  // the stage table's own rows
  EXPECT_EQ(r.rule.qlv, "1");
  // Row 3 goes in first and row 2 on top, so where both set a field row 2 decides, and a field row
  // 2 lacks keeps the value from row 3.
  EXPECT_EQ(r.rule.round, 4);
  EXPECT_EQ(r.rule.bet, 50);
  EXPECT_EQ(r.rule.expWin, 2);
  EXPECT_EQ(r.rule.player, 1);  // row 2 leaves it out: row 3's stays
  EXPECT_EQ(r.rule.room, "kyoto");
  EXPECT_EQ(r.rule.music, "play_boss_2");
  EXPECT_TRUE(r.isBossBattle);
  ASSERT_TRUE(r.pa && r.pb);
  EXPECT_EQ(r.pa->uid, "u1");
  EXPECT_TRUE(r.pa->buff.has_value());
  EXPECT_EQ(r.pb->uid, "ronin");
  EXPECT_EQ(r.pb->avatar, "ronin");
  EXPECT_EQ(r.pb->name, "孤月浪人");
  ASSERT_TRUE(r.pb->replay);
  EXPECT_TRUE(r.pb->replay->room.empty());
  // p1, pa and the player map entry are one shared object, so a change made through one is seen
  // through the others.
  EXPECT_EQ(r.p1, r.pa);
  EXPECT_EQ(r.player.at("u1"), r.pa);
  EXPECT_EQ(r.role, "pa");
  // The table's rows are never changed by a match.
  EXPECT_EQ(data::RULE().level(2)->player, std::nullopt);
}

// Later layers win: the rule option, then the table rows, then top-level room and music. Here time
// 7 gives way to 10, qdb keeps bank_x because neither row replaces it, and room goes from ignored
// to kyoto to r_top.
TEST_F(MatchRecordTest, RowsWinOverTheRuleOptionButNotOverTopLevelRoomAndMusic) {
  GameOptions o;
  o.mode = "pve";
  o.stage = std::string("kyoto");
  o.rule = Json{{"time", 7}, {"qdb", "bank_x"}, {"room", "ignored"}};
  o.room = "r_top";
  o.music = "m_top";
  engine->initGame(o);
  EXPECT_EQ(g().rule.time, 10);
  EXPECT_EQ(g().rule.qdb, "bank_x");
  EXPECT_EQ(g().rule.room, "r_top");
  EXPECT_EQ(g().rule.music, "m_top");

  // The same engine is set up again with a stage the table lacks. That leaves stage empty without
  // throwing, and room returns to the default, so r_top does not leak in from the previous match.
  GameOptions unknown;
  unknown.stage = std::string("nowhere");
  engine->initGame(unknown);
  EXPECT_FALSE(g().stage);
  EXPECT_EQ(g().rule.room, "tutor");
}

TEST_F(MatchRecordTest, RuleMergeRefusesTimesAndMoneyTheScoringCannotUse) {
  // One rule takes every patch in turn, so a bad value that slipped in would also fail the cases
  // after it.
  MatchRule rule;
  const double inf = std::numeric_limits<double>::infinity();
  // The refused names are compared in order, so room must come before ai. One bad key does not
  // hide another: round 0 with time "x" reports both.
  struct Case {
    Json patch;
    std::vector<std::string> refused;
  } cases[] = {
      {Json{{"time", 0}}, {"time"}},
      {Json{{"time", -1}}, {"time"}},
      {Json{{"time", 2.5}}, {"time"}},
      {Json{{"round", 0}, {"time", "x"}}, {"round", "time"}},
      {Json{{"bet", -1}, {"expWin", inf}, {"expLose", std::nan("")}}, {"bet", "expWin", "expLose"}},
      {Json{{"bet", 2.5}, {"expWin", "0.5"}}, {"bet", "expWin"}},
      {Json{{"room", 5}, {"ai", Json::array({1, "a"})}}, {"room", "ai"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rule.merge(c.patch), c.refused) << c.patch.dump();
    EXPECT_EQ(rule.time, 10);
    EXPECT_EQ(rule.round, 5);
    EXPECT_EQ(rule.bet, 0);
    EXPECT_EQ(rule.room, "tutor");
  }
  // A whole number in a string is converted, so "12" becomes 12. An unknown key is ignored and not
  // reported as refused.
  EXPECT_TRUE(rule.merge(Json{{"time", "12"}, {"bet", 30}, {"other", 1}}).empty());
  EXPECT_EQ(rule.time, 12);
  EXPECT_EQ(rule.bet, 30);
  // Every writer goes through it: a refused option keeps the default.
  GameOptions o;
  o.rule = Json{{"time", 0}};
  engine->initGame(o);
  EXPECT_EQ(g().rule.time, 10);
}

TEST_F(MatchRecordTest, TimeBoosterAddsTwoSecondsPerCallAndARematchStartsAfresh) {
  kyotoBoss();
  engine->setBooster(Booster{0, 1, 1});
  EXPECT_EQ(g().rule.time, 12);
  EXPECT_EQ(g().timeBooster, 2);
  ASSERT_TRUE(g().pa->booster);
  EXPECT_EQ(g().pa->booster->score, 1);
  engine->setBooster(Booster{0, 0, 1});
  EXPECT_EQ(g().rule.time, 14);

  // These values differ from their defaults so that the rematch shows both outcomes: prizes,
  // online count, bans and series carry over, while score and answers are cleared.
  g().prizeMortgage = "u1:coin=100";
  g().prize = "u1:coin=100";
  g().pa->score = 880;
  g().onlineUser = 4;
  g().banUserList["bad"] = true;
  setAnswerAt(g().aa, 1, {1, 1});
  series = Json{{"total", 2}, {"u1", 1}};
  // Holding the pointer shows that the rematch keeps the same player object and resets it in
  // place, so its score drops from 880 to 0 for everyone who holds it.
  const auto oldPa = g().pa;
  engine->initRematch();
  EXPECT_EQ(g().rule.time, 10);
  EXPECT_EQ(g().timeBooster, 0);
  EXPECT_TRUE(g().isRematch);
  EXPECT_EQ(g().pa, oldPa);
  EXPECT_EQ(g().pa->score, 0);
  EXPECT_TRUE(g().aa.empty());
  EXPECT_EQ(g().prizeMortgage, "u1:coin=100");
  EXPECT_EQ(g().prize, "u1:coin=100");
  EXPECT_EQ(g().onlineUser, 4);
  EXPECT_TRUE(g().banUserList.at("bad"));
  EXPECT_EQ(series, (Json{{"total", 2}, {"u1", 1}}));
  EXPECT_EQ(&GAME(), game.get());
}

TEST_F(MatchRecordTest, TutorialIsRowOneAloneWithTheCoach) {
  // A snapshot of row one, compared after the match is built, catches any write into the shared
  // table.
  const Json rowBefore = data::RULE().level(1)->toJson();
  GameOptions o;
  o.mode = "pve";
  o.isTutor = true;
  o.stage = std::string("kyoto");
  o.music = "m_top";
  engine->initGame(o);
  const GameRecord& r = g();
  EXPECT_FALSE(r.stage);
  EXPECT_EQ(r.rule.bet, 25);
  EXPECT_EQ(r.rule.round, 4);
  EXPECT_EQ(r.rule.room, "tutor");
  // The row stands alone and is not laid over the defaults, so music, qdb and privacy are empty
  // instead of play_2, zh_tw_2 and public. The music option is dropped too, and readers must cope
  // with an empty value.
  EXPECT_EQ(r.rule.music, std::nullopt);
  EXPECT_EQ(r.rule.qdb, std::nullopt);
  EXPECT_EQ(r.rule.privacy, std::nullopt);
  EXPECT_EQ(data::RULE().level(1)->toJson(), rowBefore);
  ASSERT_TRUE(r.pb && r.pb->replay);
  EXPECT_EQ(r.pb->uid, "tutor");
  EXPECT_EQ(r.pb->name, "教練");
  EXPECT_FALSE(r.pb->skill || r.pb->buff);
  // The shape is fin[0][0] = [0, [win, draw, lose]], with one chat line for each outcome.
  const Json& fin = r.pb->replay->fin;
  ASSERT_EQ(fin.size(), 1u);
  ASSERT_EQ(fin[0].size(), 1u);
  EXPECT_EQ(fin[0][0][0], 0);
  const auto tutor = data::findAvatar(ds, "tutor");
  const auto& chat = tutor->chat;
  const Json& line = fin[0][0][1];
  // Any line from the avatar's list will do, so the test checks membership and not a fixed text.
  EXPECT_NE(std::find(chat.win.begin(), chat.win.end(), line[0].get<std::string>()), chat.win.end());
  EXPECT_NE(std::find(chat.draw.begin(), chat.draw.end(), line[1].get<std::string>()), chat.draw.end());
  EXPECT_NE(std::find(chat.lose.begin(), chat.lose.end(), line[2].get<std::string>()), chat.lose.end());

  // The edit is made on a copy, leaving the avatar table alone. One empty list makes the whole
  // result empty, so a reader never finds a partial set of three.
  data::AvatarRecord mute = *tutor;
  mute.chat.draw.clear();
  EXPECT_EQ(SessionGame::createChatFromAvatar(mute), Json::array());
}

TEST_F(MatchRecordTest, UserInSeatPbSeesTheLocalViewFlipped) {
  GameOptions o;
  o.mode = "pvf";
  engine->initGame(o);
  seat("u2", true);
  seat("u1", false);
  EXPECT_EQ(g().p1, g().pb);
  EXPECT_EQ(g().p2, g().pa);
  EXPECT_EQ(g().role, "pb");
  // With the user in pb, the mapping swaps both ways: pa gives p2 and p2 gives pa. The host stays
  // as it is, and an unknown name gives pb.
  const std::pair<const char*, const char*> roles[] = {
      {"host", "host"}, {"pa", "p2"}, {"pb", "p1"}, {"p1", "pb"}, {"p2", "pa"}, {"other", "pb"}};
  for (const auto& [in, out] : roles) EXPECT_EQ(engine->getLocalRole(in), out) << in;
  EXPECT_EQ(engine->getPlayerData("user"), g().pb);
  EXPECT_EQ(engine->getPlayerData("p2")->uid, "u2");
  EXPECT_TRUE(engine->isPlayer("u2"));

  // Only the pa seat is emptied. The local view p2 and the player map still hold u2, so a null pa
  // does not mean the opponent's data is gone.
  engine->removePlayer({.pa = true});
  EXPECT_EQ(engine->getPlayerData("pa"), nullptr);
  ASSERT_TRUE(g().p2);
  EXPECT_EQ(g().p2->uid, "u2");
  EXPECT_TRUE(g().player.contains("u2"));
  EXPECT_EQ(g().role, "pb");
}

TEST_F(MatchRecordTest, HostAudienceAndErrors) {
  GameOptions o;
  o.mode = "live";
  engine->initGame(o);
  SeatOptions host;
  host.user = HostRecord{"h1", "", "host", "a1"};
  host.isHost = true;
  engine->setPlayer(host);
  seat("u2", true);
  seat("u3", false);
  EXPECT_EQ(g().p1, g().pa);  // the user does not play
  EXPECT_TRUE(engine->isHost("h1"));
  EXPECT_EQ(engine->getPlayerData("h1"), nullptr);
  // Zero as text or number and null count as no user, and the host and seated players are not
  // audience. Only a real id with no place in the match, such as u9, is.
  const std::pair<Json, bool> cases[] = {{Json("0"), false}, {Json(0), false}, {Json(nullptr), false},
                                         {Json("h1"), false}, {Json("u2"), false}, {Json("u9"), true}};
  for (const auto& [uid, expected] : cases) EXPECT_EQ(engine->isAudience(uid), expected) << uid.dump();

  EXPECT_THROW(engine->setPlayer(std::nullopt), ProgrammingError);
  SeatOptions noUid;
  noUid.isPlayer = true;
  EXPECT_THROW(engine->setPlayer(noUid), ProgrammingError);
  // Leaving through setPlayer also erases the entry from the player map, unlike removePlayer,
  // which keeps it.
  SeatOptions leave;
  leave.uid = "u3";
  leave.remove = true;
  engine->setPlayer(leave);
  EXPECT_FALSE(g().player.contains("u3"));
}

TEST_F(MatchRecordTest, RematchesCycleTheMusicUnlessTheThemeHasOne) {
  GameOptions o;
  o.mode = "live";
  o.music = "live_1";
  engine->initGame(o);
  std::vector<std::string> seen;
  for (int i = 0; i < 3; ++i) {
    engine->initRematch();
    seen.push_back(g().rule.music.value_or(""));
  }
  // Each rematch moves one step on from the current track and wraps round after three, so live_1
  // returns on the third.
  EXPECT_EQ(seen, (std::vector<std::string>{"pvf_1", "pvf_2", "live_1"}));
  // The theme is asked at rematch time and beats the cycle, which would have given pvf_1 next.
  engine->hooks().themeMusic = [] { return std::optional<std::string>("xmas"); };
  engine->initRematch();
  EXPECT_EQ(g().rule.music, "xmas");
}

TEST_F(MatchRecordTest, ATaskWaitingAcrossARematchActsOnTheNewRecord) {
  kyotoBoss();
  bool fetching = false;
  // Two waits keep the task suspended with fetching still true when the stepping loop stops, so
  // the rematch lands in the middle of the fetch.
  engine->hooks().getQuiz = [&] {
    fetching = true;
    WAIT();
    WAIT();
    fetching = false;
  };
  // A weak pointer lets the test watch the old record without keeping it alive. Since that record
  // is freed while the task sleeps, a reference to it kept across a WAIT would dangle, and the
  // task has to fetch the current record again.
  std::weak_ptr<GameRecord> oldRecord = game;
  bool done = false;
  SYNC([&] {
    engine->simulate("all_correct", "all_wrong");
    done = true;
  });
  // The step limit turns a stuck task into a failed assertion instead of an endless loop.
  for (int i = 0; i < 10 && !fetching; ++i) rt.engine.step();
  ASSERT_TRUE(fetching);
  engine->initRematch();
  EXPECT_TRUE(oldRecord.expired());  // nothing else holds the old record
  for (int i = 0; i < 10 && !done; ++i) rt.engine.step();
  ASSERT_TRUE(done);
  EXPECT_TRUE(g().isRematch);
  // All four rounds must land in the new record: four answers a side, and a combo of 4 for pa, who
  // is always correct.
  EXPECT_EQ(g().roundNow, 4);
  EXPECT_EQ(g().aa.size(), 4u);
  EXPECT_EQ(g().ab.size(), 4u);
  EXPECT_EQ(g().pa->comboMax, 4);
}

}  // namespace
}  // namespace morvane::testing
