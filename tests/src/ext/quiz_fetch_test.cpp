// Question fetching of every mode against the local server: the stage fetch with its jar, opponent,
// cursor and weather, the tutorial and question-set fetches, cleaning and logos, the failures, and a
// fetch cancelled in the middle of its wait.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "lib/_HTTP.hpp"
#include "lib/fileSystem.hpp"
#include "src/data/avatar.hpp"
#include "src/ext/_LIVE_CONFIG.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"
#include "src/ext/_SESSION/session_quiz.hpp"
#include "server/game_server.hpp"
#include "tests/src/ext/session_fixture.hpp"

namespace morvane::testing {
namespace {

using server::Fault;

// The no-break space U+00A0 is two bytes in UTF-8, so it is held as a string and not as a char.
const std::string kNbsp = "\xC2\xA0";
// Gives n no-break spaces, which is 2n bytes; zero or less gives an empty string.
std::string nbsp(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += kNbsp;
  return s;
}

// Builds a question as the server sends it, without c1id and c2id, which the fetch has to add. The
// sponsor text v follows the logo name p: with no logo both are empty.
Json question(int id, Json options = Json::array({"對", "錯一", "錯二", "錯三"}), const std::string& p = "") {
  return Json{{"id", id}, {"q", "題目" + std::to_string(id)}, {"o", std::move(options)}, {"c1", "理科"},
              {"c2", "物理"}, {"p", p}, {"v", p.empty() ? "" : "贊助"}};
}
// The ids run from 1 to n in list order. Zero gives an empty array and not null, so a test can
// vary the count alone.
Json questions(int n) {
  Json list = Json::array();
  for (int i = 1; i <= n; ++i) list.push_back(question(i));
  return list;
}
// A recorded opponent that the fetch accepts as it stands, so a test names just the field it wants
// to spoil.
Json recorded(Json extra = Json::object()) {
  Json p2{{"uid", "r1"}, {"name", "阿傑"}, {"fbid", ""}, {"avatar", "street_dancer"}, {"gender", 1},
          {"replay", {{"room", Json::array()}, {"fin", Json::array()}}}};
  // The update replaces whole top-level keys. An extra "replay" therefore drops both the default
  // room and the default fin, and a null value stays in the object as null.
  p2.update(extra);
  return p2;
}

// Points the CDN at the local server's quiz path, so files fetched from there come from the test
// server too. The uid "5" and did "d5" set here are the values the request body test expects back.
struct QuizWorld : SessionWorld {
  QuizWorld() {
    APP().url.cdn = APP().url.api + "quiz/";
    session.load();
    user().data().attrs.set("uid", "5");
    session.did = "d5";
  }

  // A reference to the running server's own bank, so the expected counts and ids come from the
  // same questions the server deals out.
  const server::QuestionBank& bank() { return *rig.server.server().game().bank("zh_tw_2"); }
  GameRecord& g() { return *session.game; }

  void liveMatch() {
    GameOptions o;
    o.mode = "live";
    session.match().initGame(o);
  }
  void tutorialMatch() {
    GameOptions o;
    o.mode = "pve";
    o.isTutor = true;
    session.match().initGame(o);
  }
  // Runs getQuiz through run and hands back the record it returned. Failures don't show in the
  // return value; tests read isError and the error texts from the session's game.
  std::shared_ptr<GameRecord> fetch(const QuizOptions& o = {}) {
    return run([&] { return session.getQuiz(o); });
  }
  // Every question request gets this reply (envelope code 1 with the data).
  void reply(const Json& data) {
    rig.server.switches().setFault("quiz/", {.kind = Fault::Kind::Body, .body = Json{{"code", 1}, {"data", data}}.dump()});
  }
  // Saving and loading pass the same place and flags, so savedJar reads what either a test or the
  // session wrote under this name.
  void saveJar(const Json& jar) { fileLayer().saveData("jar-zh_tw_2.es", jar, "doc", true, false); }
  Json savedJar() { return fileLayer().loadData("jar-zh_tw_2.es", nullptr, "doc", true, false); }
  // The backup appears when an existing jar is written over. After one saveJar it is absent, so
  // finding it after a fetch proves that the fetch saved the jar again.
  bool jarBackupExists() { return fileLayer().exists("jar-zh_tw_2.es.bk", "doc"); }
  // Removes the backup as well, because a leftover one would make the next write-back check pass
  // without a write.
  void dropJar() {
    fileLayer().delete_("jar-zh_tw_2.es", "doc");
    fileLayer().delete_("jar-zh_tw_2.es.bk", "doc");
  }
  // Counts lines that start with the prefix: rfind with position 0 can match at the very start
  // only, and the comparison adds 0 or 1.
  int logLines(const std::string& prefix) const {
    int n = 0;
    for (const auto& line : rig.rt.log) n += line.rfind(prefix, 0) == 0;
    return n;
  }
  // Keeps the order of the match, which matters where drawn ids must lead the questions.
  std::vector<int> quizIds() {
    std::vector<int> ids;
    for (const Json& q : g().quiz) ids.push_back(q["id"].get<int>());
    return ids;
  }
};

using QuizFetch = QuizWorld;
using QuizJar = QuizWorld;

// ---------------------------------------------------------------- main paths against the server

TEST_F(QuizFetch, AStageMatchAgainstARecordedPlayerGetsItsQuestionsOpponentCursorAndWeather) {
  stageMatch("taipei");
  const auto record = fetch();
  // The fetch fills the match already in the session and returns that same record, not a new one.
  ASSERT_EQ(record, session.game);
  ASSERT_FALSE(g().isError) << g().errorMsg;
  EXPECT_EQ(g().errorMsg, "");
  EXPECT_EQ(g().errorTitle, "");
  EXPECT_FALSE(g().isBossBattle);
  ASSERT_EQ(g().quiz.size(), static_cast<std::size_t>(g().rule.round));
  EXPECT_EQ(g().round, g().rule.round);
  for (const Json& q : g().quiz) {
    EXPECT_EQ(q["o"].size(), 4u);
    EXPECT_GE(q["c1id"].get<int>(), 1);
    EXPECT_GE(q["c2id"].get<int>(), 1);
  }
  // The ids came out of the jar, which was downloaded, saved and lost them.
  const Json jar = savedJar();
  ASSERT_TRUE(isJar(jar));
  std::size_t left = 0;
  for (const Json& level : jar) left += level.size();
  // Together with the loop below this pins the draw from both sides: the jar shrank by exactly one
  // id per round, and the ids it lost are those now in the match.
  EXPECT_EQ(left, bank().all().size() - static_cast<std::size_t>(g().rule.round));
  for (const int id : quizIds())
    for (const Json& level : jar) EXPECT_EQ(std::count(level.begin(), level.end(), id), 0) << id;
  EXPECT_EQ(user().data().attrs.number("rtid"), 1);  // the server moves the cursor on by one
  const std::set<std::string> weathers{"normal", "rain", "snow", "storm"};
  // A missing weather turns into "", which is not in the set, so it fails here as an unknown word
  // would.
  EXPECT_TRUE(weathers.contains(g().weather.value_or("")));
  ASSERT_TRUE(g().p2);
  EXPECT_EQ(g().p2, g().pb);
  EXPECT_FALSE(g().p2->uid.empty());
  EXPECT_TRUE(data::findAvatar(ds, g().p2->avatar));
  ASSERT_TRUE(g().p2->replay);
  // The server's recording has one room entry per round, so the opponent has an entry for each
  // question of the match.
  EXPECT_EQ(g().p2->replay->room.size(), static_cast<std::size_t>(g().rule.round));
  EXPECT_TRUE(g().p2->skill);
}

TEST_F(QuizFetch, ABossBattleSendsTheBossFieldsAndKeepsTheBossClosingLines) {
  stageMatch("kyoto", 1);
  ASSERT_TRUE(g().isBossBattle);
  // Copied before the fetch, because the reply's replay is merged into this same opponent. Reading
  // it afterwards would compare the closing lines with themselves.
  const Json fin = g().p2->replay->fin;
  fetch();
  ASSERT_FALSE(g().isError) << g().errorMsg;
  EXPECT_EQ(g().p2->uid, "boss_ronin");
  EXPECT_EQ(g().p2->avatar, "ronin");
  EXPECT_EQ(g().p2->replay->room.size(), g().quiz.size());
  EXPECT_EQ(g().p2->replay->fin, fin);
}

// Each kind of match is started from the same user state, and the body of its last request is
// compared field by field. Fields that a case does not list are not checked.
TEST_F(QuizFetch, TheStageRequestCarriesTheBodyOfItsKind) {
  // The log is kept as an array but travels as text, which is why the boss case expects
  // sent.dump() and not the array.
  const Json sent = Json::parse(R"([2, 1, 1, 2, 3, 4, 410, 380])");
  user().data().attrs.set("bossLog", sent);
  user().data().stat["loseCombo"] = 3;
  user().data().stat["winCombo"] = 1;
  // The canned reply below carries no rtid, so the fetches don't move this cursor between cases.
  user().data().attrs.set("rtid", 7);
  user().data().setLv(4);
  struct Case {
    const char* name;
    std::function<void()> start;
    Json expected;  // fields and their values; null: the field is left out
  };
  const std::vector<Case> cases = {
      {"a boss battle", [&] {
         stageMatch("kyoto", 1);
         // The booster is set after stageMatch, since it belongs to the match that call starts. It
         // goes out as the text "1,0,1".
         session.match().setBooster(Booster{1, 0, 1});
       },
       Json{{"mode", "pve"}, {"qdb", "zh_tw_2"}, {"uid", "5"}, {"did", "d5"}, {"rtid", 7}, {"ulv", 4},
            {"time_booster", 2}, {"time", 12}, {"rlv", 2}, {"weather", "kyoto"}, {"rtype", "boss"},
            {"ravatar", "ronin"}, {"goal", 2}, {"win", 0}, {"play", 0}, {"combo_lose", 3}, {"combo_win", 1},
            {"booster", "1,0,1"}, {"bossLog", sent.dump()}}},
      {"a quick match against a recorded player", [&] { stageMatch("taipei"); },
       Json{{"mode", "pve"}, {"rlv", 1}, {"weather", "taipei"}, {"time_booster", 0}, {"rtype", nullptr},
            {"bossLog", nullptr}, {"booster", nullptr}, {"ruid", nullptr}}},
      {"the tutorial", [&] { tutorialMatch(); },
       Json{{"mode", "tutor"}, {"rlv", 1}, {"ruid", "tutor"}, {"ravatar", "tutor"}, {"qid", nullptr},
            {"round", nullptr}, {"rtid", nullptr}, {"weather", nullptr}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.start();
    // One reply serves all three kinds, because the subject here is what was sent. It still has to
    // be valid: five questions and an opponent.
    reply(Json{{"quiz", questions(5)}, {"p2", recorded()}});
    fetch();
    ASSERT_FALSE(g().isError) << g().errorMsg;
    const Json& body = *HTTP().event.opt.data;  // the question request was the fetch's last
    for (auto it = c.expected.begin(); it != c.expected.end(); ++it) {
      if (it.value().is_null()) {
        EXPECT_FALSE(body.contains(it.key())) << it.key();
      } else {
        // A field missing from the body reads as null here, so it shows up as a mismatch under its
        // own name and does not throw.
        EXPECT_EQ(body.value(it.key(), Json()), it.value()) << it.key();
      }
    }
  }
}

TEST_F(QuizFetch, TheTutorialFillsTheCoachAndKeepsTheRuleRounds) {
  tutorialMatch();
  // Taken before the fetch, since a stage reply may shorten rule.round and the tutorial must not.
  const int rounds = g().rule.round;
  fetch();
  ASSERT_FALSE(g().isError) << g().errorMsg;
  EXPECT_EQ(g().rule.round, rounds);
  EXPECT_EQ(g().quiz.size(), static_cast<std::size_t>(rounds));
  EXPECT_EQ(g().rule.qdb, "zh_tw_2");
  EXPECT_EQ(g().p2->uid, "tutor");
  EXPECT_EQ(g().p2->replay->room.size(), static_cast<std::size_t>(rounds));
  EXPECT_FALSE(fileLayer().exists("jar-zh_tw_2.es", "doc"));  // only stage matches use the jar
}

TEST_F(QuizFetch, LiveAndDuelFetchTheActiveSetAndAnUnknownModeIsAProgrammingError) {
  LiveConfig& config = LIVE_CONFIG();
  // The cursor names the first question of the set to ask for. With cursor 3 and five rounds the
  // request asks for ids 3 to 7, well inside the size of 20.
  config.quizsetList.push_back(Json{{"id", "official_1"}, {"type", "official"}, {"size", 20}, {"cursor", 3}});
  config.setActiveQsid("official_1");
  liveMatch();
  fetch();
  ASSERT_FALSE(g().isError) << g().errorMsg;
  EXPECT_EQ(g().rule.qid, "3,4,5,6,7");
  EXPECT_EQ(g().quiz.size(), 5u);
  EXPECT_EQ(g().quiz[0].count("seq"), 1u);
  EXPECT_EQ(g().logoInfo, Json::object());  // the room scene downloads each round's logo

  config.setActiveQsid("default");
  // The mode given in the options replaces the mode of the live match started above, and the
  // record keeps "pvf" afterwards.
  fetch({.mode = "pvf"});
  ASSERT_FALSE(g().isError) << g().errorMsg;
  EXPECT_EQ(g().mode, "pvf");
  EXPECT_EQ(g().quiz.size(), 5u);

  fetch({.mode = "pvp"});
  // The error raised inside the fetch is collected in lastError; it does not become an error text
  // of the match.
  EXPECT_EQ(lastError, "[_SESSION] getQuiz模式不支援:pvp");
}

// ---------------------------------------------------------------- edge cases

TEST_F(QuizFetch, JarDrawsTakeIdsByLevelAndSaveTheJarEvenWhenNothingIsDrawn) {
  // Where ids are drawn they have to be real ones from the bank, since the server must find the
  // questions they name.
  const std::vector<int>& level2 = bank().idsOfLevel(2);
  ASSERT_GE(level2.size(), 3u);
  const Json three = Json::array({level2[0], level2[1], level2[2]});
  const std::vector<int>& level1 = bank().idsOfLevel(1);
  struct Case {
    const char* name;
    Json jar;
    QuizOptions options;
    std::string qlv;         // the rule's level text afterwards
    std::size_t drawn;       // ids in the request's qid
    Json levelTwoLeft;       // the saved jar's level-2 list
  };
  // List 0 holds level 1 and list 1 holds level 2. The text "" draws nothing although both levels
  // have ids, so 1001 is never requested. The array [1, 2] becomes "1,2"; its two ids may come
  // from either list, so that case has no fixed level-2 remainder and gives null.
  const Case cases[] = {
      {"three level-2 ids for five rounds", Json::array({Json::array(), three, Json::array(), Json::array()}),
       {.qlv = "2", .round = 5}, "2", 3, Json::array()},
      {"the level text \"\"", Json::array({Json::array({1001}), three, Json::array(), Json::array()}),
       {.qlv = "", .round = 5}, "", 0, three},
      {"levels as a list", Json::array({Json::array({level1[0], level1[1]}), three, Json::array(), Json::array()}),
       {.qlv = Json::array({1, 2}), .round = 2}, "1,2", 2, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    saveJar(c.jar);
    // Guards the check after the fetch: a backup already present here would prove nothing about
    // the write-back.
    ASSERT_FALSE(jarBackupExists());
    stageMatch("taipei");
    fetch(c.options);
    ASSERT_FALSE(g().isError) << g().errorMsg;
    EXPECT_EQ(g().rule.qlv, c.qlv);
    const std::vector<std::string> sent = c.drawn ? splitAt(g().rule.qid, ',', false) : std::vector<std::string>{};
    EXPECT_EQ(sent.size(), c.drawn) << g().rule.qid;
    EXPECT_TRUE(jarBackupExists());  // the jar was written back
    const Json jar = savedJar();
    if (!c.levelTwoLeft.is_null()) {
      EXPECT_EQ(jar[1], c.levelTwoLeft);
    }
    // Drawn ids left the jar and lead the match's questions; the server tops a short draw up.
    std::size_t before = 0, after = 0;
    for (const Json& l : c.jar) before += l.size();
    for (const Json& l : jar) after += l.size();
    // The totals go from 3 to 0, from 4 to 4 and from 5 to 3, which gives the expected draws of 3,
    // 0 and 2.
    EXPECT_EQ(before - after, c.drawn);
    const std::vector<int> ids = quizIds();
    // Drawn ids come first and in the order they were sent. Questions the server added to fill the
    // rounds stand after them and are not compared.
    for (std::size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(std::to_string(ids[i]), sent[i]);
    dropJar();
  }
}

TEST_F(QuizFetch, StageRepliesAreCleanedCheckedAndSeated) {
  const Json fin = Json::array({Json::array({Json::array({1, "再見"})})});
  // Filled by the last case's arrange step and read by its check. It starts at -1, so the later
  // test for a value above zero also proves that arrange ran.
  double betBefore = -1;
  struct Case {
    const char* name;
    std::function<void()> arrange;
    Json data;
    std::function<void()> check;
  };
  // Every case starts on a fresh taipei match for five rounds. arrange runs after that match
  // exists and before the fetch, so it can change the user, read the rule or replace the match, as
  // the boss case does with kyoto.
  const std::vector<Case> cases = {
      {"3 questions for 5 rounds make a 3-round match", [] {},
       Json{{"quiz", questions(3)}, {"p2", recorded()}},
       [&] {
         // A stage match accepts a short list and shrinks to it. Live and tutorial matches treat
         // the same shortage as a failure.
         EXPECT_EQ(g().rule.round, 3);
         EXPECT_EQ(g().round, 3);
       }},
      {"a smaller cursor is not kept", [&] { user().data().attrs.set("rtid", 15); },
       Json{{"quiz", questions(5)}, {"p2", recorded()}, {"rtid", "12"}},
       [&] {
         // The reply's "12" is behind 15, and the cursor does not go backwards.
         EXPECT_EQ(user().data().attrs.number("rtid"), 15);
         EXPECT_EQ(g().rule.rtid, 15);  // what the request carried
       }},
      {"a larger cursor is kept and saved", [&] { user().data().attrs.set("rtid", 15); },
       Json{{"quiz", questions(5)}, {"p2", recorded()}, {"rtid", "20"}},
       [&] {
         // Text is accepted as a number. The second check reads the saved user file, so the new
         // cursor must have reached storage as well as memory.
         EXPECT_EQ(user().data().attrs.number("rtid"), 20);
         EXPECT_EQ(toNumber(saved("_USER.es")["rtid"]), 20);
       }},
      {"a cursor that is no whole number is ignored", [&] { user().data().attrs.set("rtid", 15); },
       Json{{"quiz", questions(5)}, {"p2", recorded()}, {"rtid", "1e400"}},
       [&] { EXPECT_EQ(user().data().attrs.number("rtid"), 15); }},
      {"drizzle is rain", [] {}, Json{{"quiz", questions(5)}, {"p2", recorded()}, {"weather", "drizzle"}},
       [&] { EXPECT_EQ(g().weather, "rain"); }},
      {"Rain is compared as written", [] {}, Json{{"quiz", questions(5)}, {"p2", recorded()}, {"weather", "Rain"}},
       [&] { EXPECT_EQ(g().weather, "normal"); }},
      {"a boss reply without avatar keeps the boss and merges its replay", [&] { stageMatch("kyoto", 1); },
       Json{{"quiz", questions(5)},
            {"p2", Json::parse(R"({"uid": "boss_x", "name": "浪人", "replay": {"room": [[1, 3], [2, 4], [1, 99], [7, 2]]}})")}},
       [&] {
         EXPECT_EQ(g().p2->uid, "boss_x");
         EXPECT_EQ(g().p2->avatar, "ronin");
         const Json replay = g().p2->replay->toJson();
         // A bad answer becomes null and is not removed, so the entries after it keep their
         // rounds.
         EXPECT_EQ(replay["room"], Json::parse("[[1,3],[2,4],null,null]"));  // a tick or code out of range is no answer
         EXPECT_EQ(replay["fin"].size(), 1u);  // the boss's own closing script stays
         EXPECT_FALSE(replay["fin"][0].empty());
       }},
      {"a uid that is no usable text sits as ?", [] {},
       Json{{"quiz", questions(2)}, {"p2", recorded({{"uid", std::string(33, 'u')}})}},
       [&] { EXPECT_EQ(g().p2->uid, "?"); }},
      {"a recorded opponent without uid sits as ?", [] {},
       Json{{"quiz", questions(2)},
            {"p2", recorded({{"uid", nullptr},
                             {"name", "阿\n傑\x7f"},
                             {"avatar", "no_such_avatar"},
                             {"skill", {{"3", 2}, {"4", 1.5}, {"x", 1}, {"99", 1}, {"5", "4"}}},
                             {"replay", {{"room", {{1, 2}, {2, 3}, {3, 4}}}, {"fin", fin}}}})}},
       [&] {
         ASSERT_TRUE(g().p2);
         EXPECT_EQ(g().p2, g().pb);
         EXPECT_EQ(g().p2->uid, "?");
         // The line break and the control character 0x7F are cut out, and the rest of the name
         // stays.
         EXPECT_EQ(g().p2->name, "阿傑");
         EXPECT_TRUE(data::findAvatar(ds, g().p2->avatar)) << g().p2->avatar;  // the local choice
         // Skill 4 is dropped for its fraction 1.5, "x" because it is no number, and 99 as an id
         // that is not accepted. Skill 5 stays because the text "4" reads as a number.
         EXPECT_EQ(g().p2->skill, (std::map<int, double>{{3, 2}, {5, 4}}));
         // Two questions make this a two-round match, so the third recorded entry is cut although
         // five rounds were asked for.
         EXPECT_EQ(g().p2->replay->room.size(), 2u);  // no more entries than rounds
         EXPECT_EQ(g().p2->replay->fin, fin);
       }},
      {"options are trimmed and lose groups of four no-break spaces", [] {},
       Json{{"quiz", {question(1, {"  對  ", "六" + nbsp(6) + "個", nbsp(8) + "八", "\t錯三\n"})}}, {"p2", recorded()}},
       [&] {
         // Six no-break spaces lose one group of four and leave two; eight lose two groups and
         // leave none. Ordinary spaces, the tab and the newline go from the ends.
         EXPECT_EQ(g().quiz[0]["o"], (Json{"對", "六" + nbsp(2) + "個", "八", "錯三"}));
         // The ids belong to the category names that question() puts in every question, so 理科
         // gives 1 and 物理 gives 2.
         EXPECT_EQ(g().quiz[0]["c1id"], 1);
         EXPECT_EQ(g().quiz[0]["c2id"], 2);
       }},
      {"two questions with one logo give one entry and one download", [] {},
       Json{{"quiz", {question(1, Json::array({"a", "b", "c", "d"}), "sponsor_1.png"),
                      question(2, Json::array({"a", "b", "c", "d"}), "sponsor_1.png"),
                      question(3, Json::array({"a", "b", "c", "d"}), "missing.png")}},
            {"p2", recorded()}},
       [&] {
         // The list has each name once, in order of first use, and keeps a logo that could not be
         // fetched. logoInfo holds just the names that have a file.
         EXPECT_EQ(g().logo, (Json{"sponsor_1.png", "missing.png"}));
         EXPECT_EQ(g().logoInfo, (Json{{"sponsor_1.png", "logo/zh_tw_2/sponsor_1.png"}}));  // the missing one is skipped
         // The log was cleared after stageMatch, so this count covers this case's fetch alone.
         EXPECT_EQ(logLines("[_SESSION] download logo:"), 1);
         EXPECT_TRUE(fileLayer().exists("logo/zh_tw_2/sponsor_1.png", "tmp"));
       }},
      {"a logo name that leaves its folder is no logo", [] {},
       Json{{"quiz", {question(1, Json::array({"a", "b", "c", "d"}), "../../a.png"),
                      question(2, Json::array({"a", "b", "c", "d"}), ".hidden")}},
            {"p2", recorded()}},
       [&] {
         // A bad logo name is blanked and the question stays in the match; the reply as a whole is
         // not refused.
         EXPECT_EQ(g().quiz[0]["p"], "");
         EXPECT_EQ(g().quiz[1]["p"], "");
         EXPECT_EQ(g().logo, Json::array());
         EXPECT_EQ(g().logoInfo, Json::object());
       }},
      {"a reply rule merges through the checked merge", [&] { betBefore = g().rule.bet; },
       Json{{"quiz", questions(5)}, {"p2", recorded()}, {"rule", {{"time", 12}, {"bet", -5}, {"qdb", "zh_tw_2"}}}},
       [&] {
         // The merge judges field by field: the good time is taken although the bet in the same
         // rule is refused.
         EXPECT_EQ(g().rule.time, 12);
         EXPECT_EQ(g().rule.bet, betBefore);  // a bad value keeps the old one
         EXPECT_GT(betBefore, 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    stageMatch("taipei");
    // Must come before the fetch, since the logo case counts lines from a single fetch.
    rig.rt.log.clear();
    c.arrange();
    reply(c.data);
    // Asking for five rounds explicitly gives the short lists above a known number to fall short
    // of.
    fetch({.round = 5});
    ASSERT_FALSE(g().isError) << g().errorMsg;
    c.check();
  }
}

TEST_F(QuizFetch, FailuresAreReturnedWithTheirTexts) {
  // Two questions are too few for a live or tutorial match, which do not shrink to the list they
  // get.
  const Json two = questions(2);
  Json threeOptions = questions(5);
  // One bad question out of five is enough to fail the whole reply; it is not skipped.
  threeOptions[2]["o"] = Json::array({"a", "b", "c"});
  Json noText = questions(5);
  // The text is a number here, so the check has to look at the type and not just at whether the
  // field is there.
  noText[0]["q"] = 7;
  // fault and data are both optional. With neither, the server answers normally and the failure
  // must come from the options, as with the bank code "../x". The default message fits all cases
  // except the server error, which has its own.
  struct Case {
    const char* name;
    std::function<void()> start;
    std::optional<Fault> fault;
    std::optional<Json> data;
    QuizOptions options;
    std::string message = "伺服器回應格式錯誤";
  };
  const Fault code2{.kind = Fault::Kind::Code2, .error = "no_quiz"};
  const auto stage = [&] { stageMatch("taipei"); };
  const auto live = [&] { liveMatch(); };
  const auto tutor = [&] { tutorialMatch(); };
  const std::vector<Case> cases = {
      {"stage: code 2 without quiz", stage, code2, std::nullopt, {}},
      {"live: code 2 without quiz", live, code2, std::nullopt, {}},
      {"stage: an empty list", stage, std::nullopt, Json{{"quiz", Json::array()}, {"p2", recorded()}}, {}},
      {"stage: no p2", stage, std::nullopt, Json{{"quiz", questions(5)}}, {}},
      {"stage: a question with three options", stage, std::nullopt, Json{{"quiz", threeOptions}, {"p2", recorded()}}, {}},
      {"stage: a question without text", stage, std::nullopt, Json{{"quiz", noText}, {"p2", recorded()}}, {}},
      {"live: fewer questions than rounds", live, std::nullopt, Json{{"quiz", two}}, {}},
      {"tutorial: fewer questions than rounds", tutor, std::nullopt, Json{{"quiz", two}, {"p2", recorded()}}, {}},
      {"tutorial: no p2", tutor, std::nullopt, Json{{"quiz", questions(5)}}, {}},
      {"a bank code that is no bare name", stage, std::nullopt, std::nullopt, {.qdb = "../x"}},
      {"a reply rule naming a bad bank", live, std::nullopt,
       Json{{"quiz", questions(5)}, {"rule", {{"qdb", "../x"}}}}, {}},
      {"the server's own error", stage, Fault{.kind = Fault::Kind::Status500}, std::nullopt, {}, "伺服器回應錯誤"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.start();
    // A canned reply stays in force until it is replaced or cleared, so without this a case with
    // no fault of its own would get the previous one's.
    rig.server.switches().clearFaults();
    if (c.fault) rig.server.switches().setFault("quiz/", *c.fault);
    if (c.data) reply(*c.data);
    // A copy taken after the match starts, so the checks below can show that a failed fetch left
    // the rounds and the bank as they were.
    const MatchRule before = g().rule;
    fetch(c.options);
    EXPECT_TRUE(g().isError);
    EXPECT_EQ(g().errorMsg, c.message);
    EXPECT_EQ(g().errorTitle, "請稍候再試");
    EXPECT_EQ(g().rule.round, before.round);
    // A bank that was not set before the fetch is "zh_tw_2" afterwards. One that was set must be
    // unchanged, even when the reply's rule names another.
    EXPECT_EQ(g().rule.qdb, before.qdb.value_or("zh_tw_2"));
    // The request slot has to be free after a failure, or the next request could not use it.
    EXPECT_FALSE(HTTP().isWaiting);
  }
  EXPECT_FALSE(fileLayer().exists("jar-x.es", "doc"));
}

// ---------------------------------------------------------------- the jar

TEST_F(QuizJar, AJarThatIsNoJarIsNeitherSavedNorKept) {
  // A jar is an array of four lists of positive whole ids. The bodies break this in turn: an
  // object, a text, three lists, the id 0, and the fraction 1.5.
  for (const char* body : {R"({"a": 1})", R"("jar")", "[[1], [2], [3]]", "[[1], [0], [], []]", "[[1.5], [], [], []]"}) {
    SCOPED_TRACE(body);
    rig.server.switches().setFault("quiz/db/jar", {.kind = Fault::Kind::Body, .body = body});
    stageMatch("taipei");
    fetch();
    EXPECT_TRUE(g().isError);
    EXPECT_EQ(g().errorMsg, "伺服器回應格式錯誤");
    EXPECT_FALSE(fileLayer().exists("jar-zh_tw_2.es", "doc"));
  }
  // The next fetch downloads the jar again.
  rig.server.switches().clearFaults();
  // This runs on the same match that just failed, so the fetch also has to clear the old error
  // state.
  fetch();
  ASSERT_FALSE(g().isError) << g().errorMsg;
  EXPECT_TRUE(isJar(savedJar()));
}

TEST_F(QuizJar, ASavedJarIsUsedUntilItFailsTheCheck) {
  stageMatch("taipei");
  fetch();
  ASSERT_FALSE(g().isError);
  EXPECT_EQ(logLines("[_SESSION] loadJar success"), 1);
  rig.rt.log.clear();
  // The second fetch finds the jar saved by the first, so it logs a cache load and no download.
  fetch();
  EXPECT_EQ(logLines("[_SESSION] loadJar from cache"), 1);
  EXPECT_EQ(logLines("[_SESSION] loadJar success"), 0);

  // A damaged jar counts as absent: a fresh one is downloaded.
  saveJar(Json{{"level", 1}});
  // With the backup gone too, no good copy is left on disk, and the valid jar found at the end
  // must have been downloaded.
  fileLayer().delete_("jar-zh_tw_2.es.bk", "doc");
  rig.rt.log.clear();
  fetch();
  ASSERT_FALSE(g().isError);
  EXPECT_EQ(logLines("[_SESSION] loadJar success"), 1);
  EXPECT_TRUE(isJar(savedJar()));
}

// Calls the draw directly with a jar made by hand, which it edits in place through the pointer.
TEST_F(QuizJar, DrawsWeighRepeatedLevelsAndEmptyListsReserveNothing) {
  Json ids = Json::array();
  for (int i = 1; i <= 300; ++i) ids.push_back(i);
  Json jar = Json::array({ids, Json::array(), ids, Json::array()});
  // Level 3 gets the ids 1001 to 1300, so each drawn id shows which list it came from.
  for (auto& id : jar[2]) id = id.get<int>() + 1000;
  // A level named three times weighs three times as much. Both lists hold 300 ids, so neither can
  // run out within 200 draws and bend the ratio.
  const auto got = run([&] { return session.getReservedIdFromJar("zh_tw_2", 200, "1,1,1,3", &jar); });
  ASSERT_TRUE(got.has_value());
  int low = 0, high = 0;
  for (const std::string& id : splitAt(*got, ',', false)) (std::stoi(id) > 1000 ? high : low)++;
  EXPECT_EQ(low + high, 200);
  // The weights suggest about 150 against 50. With 200 ids in all, the check holds from 134 low
  // ids upwards, which leaves room for chance.
  EXPECT_GT(low, 2 * high);  // three entries of level 1 against one of level 3
  // 600 ids less the 200 drawn.
  EXPECT_EQ(jar[0].size() + jar[2].size(), 400u);

  // Level 2 is empty and "x" is no level: nothing is reserved, and the jar is still saved.
  const auto none = run([&] { return session.getReservedIdFromJar("zh_tw_2", 5, "2,x", &jar); });
  // Drawing nothing gives an empty text, while a call without a jar gives no value at all. Callers
  // can tell the two apart.
  EXPECT_EQ(none, "");
  EXPECT_EQ(savedJar(), jar);
  EXPECT_FALSE(run([&] { return session.getReservedIdFromJar("zh_tw_2", 5, "2", nullptr); }).has_value());
}

// ---------------------------------------------------------------- cancelling

TEST_F(QuizFetch, ACancelDuringTheQuestionRequestFreesTheSlotForTheNextRequest) {
  stageMatch("taipei");
  // No failure is injected, just a delay of 300 ms, which leaves time to cancel while the reply is
  // still due.
  rig.server.switches().setFault("quiz/", {.kind = Fault::Kind::None, .delayMs = 300});
  bool returned = false;
  const TaskRef task = SYNC([&] {
    session.getQuiz();
    // Reached only if getQuiz comes back, so the flag shows whether the task ran on past its wait.
    returned = true;
  });
  HttpSlot& slot = HTTP();
  const auto onQuestionRequest = [&] {
    // The address is compared because the jar download comes first and uses the network too.
    // Waiting for a busy slot alone could cancel the wrong request.
    return slot.isWaiting && slot.lastNetworkOpt && slot.lastNetworkOpt->url == APP().url.api + "quiz/";
  };
  ASSERT_TRUE(rig.stepUntil(onQuestionRequest, 3000));
  CANCEL(task);
  // One engine step is enough for the cancel to take effect, well before the delayed reply is due.
  rig.rt.engine.step();
  EXPECT_FALSE(returned);
  EXPECT_FALSE(slot.isWaiting);

  // A different request now goes through the same slot. It must finish normally and must not
  // inherit the cancelled state of the earlier one.
  const HttpEvent locked = run([&] { return lockUserRecord(user()); });
  EXPECT_EQ(lastError, "");
  EXPECT_FALSE(locked.isCancelled);
  EXPECT_FALSE(slot.isWaiting);
}

// ---------------------------------------------------------------- pieces

TEST(QuizPieces, BankCodesAndLogoNames) {
  // The last name has 32 characters, the longest allowed; the bad list ends with the same name one
  // character longer.
  for (const char* ok : {"zh_tw_2", "a", "abcdefghijklmnopqrstuvwxyz012345"}) EXPECT_TRUE(isBankCode(ok)) << ok;
  for (const char* bad : {"", "../x", "ZH", "a-b", "a/b", "abcdefghijklmnopqrstuvwxyz0123456"}) EXPECT_FALSE(isBankCode(bad)) << bad;
  for (const char* ok : {"sponsor_1.png", "a b.jpg"}) EXPECT_TRUE(isLogoName(ok)) << ok;
  // A leading dot, two dots in a row and either kind of slash are each enough to refuse a name.
  for (const char* bad : {"", "../../a.png", ".hidden", "a/b.png", "a\\b.png", "a..b"}) EXPECT_FALSE(isLogoName(bad)) << bad;
  // The length 7 is given explicitly, since a plain literal would stop at the zero byte and test
  // just "a".
  EXPECT_FALSE(isLogoName(std::string("a\0b.png", 7)));
  EXPECT_FALSE(isLogoName(std::string(129, 'a')));
  // 128 characters is the limit, and 129 is refused above.
  EXPECT_TRUE(isLogoName(std::string(128, 'a')));
}

TEST(QuizPieces, WeatherWordsAndChatRows) {
  // The words are matched exactly, so "Rain" is unknown. Unknown words, null and numbers all fall
  // back to "normal".
  const std::pair<Json, const char*> weather[] = {{"snow", "snow"},   {"mist", "storm"},      {"extreme", "storm"},
                                                  {"additional", "storm"}, {"rain", "rain"},   {"drizzle", "rain"},
                                                  {"Rain", "normal"}, {"clear", "normal"},    {nullptr, "normal"},
                                                  {3, "normal"}};
  for (const auto& [word, expected] : weather) EXPECT_EQ(weatherOf(word), expected) << word;
  // A row of four gives win, draw and lose lines, and a row of two gives one message. The row of
  // three and the bare text are skipped. The key is the row's time, and 0 is a valid one.
  EXPECT_EQ(Session::formatChat(Json::parse(R"([[3, "w", "d", "l"], [5, "hi"], [1, 2, 3], "x", [0, "a"]])")),
            Json::parse(R"({"3": {"time": 3, "win": "w", "draw": "d", "lose": "l"}, "5": {"time": 5, "msg": "hi"},
                            "0": {"time": 0, "msg": "a"}})"));
  EXPECT_EQ(Session::formatChat(nullptr), Json::object());
}

TEST_F(QuizFetch, TheLocalAvatarChoiceFollowsGenderAndTheBossRank) {
  // With no stage and gender 1 the choice is fixed, so one call is enough here.
  EXPECT_EQ(localAvatarChoice(ds, nullptr, 1), "user_1");
  // Estimates how often the chosen avatar satisfies counted, as a share between 0 and 1.
  const auto share = [&](const std::string& stageCode, const Json& gender, const std::function<bool(int id)>& counted) {
    const auto stage = rowAs<data::StageRecord>(ds.find("stage", stageCode));
    // At 3000 draws a share of 0.2 has a standard deviation of about 0.007, so a tolerance of 0.04
    // is more than five of them.
    const int draws = 3000;
    int n = 0;
    for (int i = 0; i < draws; ++i) {
      const auto avatar = data::findAvatar(ds, localAvatarChoice(ds, stage, gender));
      EXPECT_TRUE(avatar);
      // The null check keeps an unknown avatar from being dereferenced; the expectation above has
      // already reported it.
      if (avatar && counted(avatar->id)) ++n;
    }
    return static_cast<double>(n) / draws;
  };
  // For example, isUser(5, 8) counts the rows 7 to 10.
  const auto isUser = [](int lo, int hi) { return [=](int id) { return id >= lo + 2 && id <= hi + 2; }; };  // user_N is row N + 2
  // Without quests: the generic choice, the other gender's figures for a fifth of men, two thirds of others.
  EXPECT_NEAR(share("taipei", 1, isUser(5, 8)), 0.2, 0.04);
  // The tolerance is practically zero, so every single draw must be one of the eight user figures.
  EXPECT_NEAR(share("taipei", 1, isUser(1, 8)), 1.0, 1e-9);
  EXPECT_NEAR(share("taipei", 2, isUser(1, 4)), 1.0 / 3, 0.05);
  // Paris's first boss is row 16: men mostly get ronin (row 11), the only man below the lower bands;
  // the women of rows 12-15 appear only above R 80 with the female target.
  EXPECT_NEAR(share("paris", 1, [](int id) { return id == 11; }), 0.56, 0.05);
  EXPECT_NEAR(share("paris", 1, [](int id) { return id == 12 || id == 13 || id == 15; }), 0.04, 0.02);
  EXPECT_NEAR(share("paris", 0, [](int id) { return id == 12 || id == 13 || id == 15; }), 0.15, 0.03);
  // Again a zero tolerance: not one draw may give the stage's first boss or a row after it.
  EXPECT_NEAR(share("paris", 1, [](int id) { return id >= 16; }), 0.0, 1e-9);
}

}  // namespace
}  // namespace morvane::testing
