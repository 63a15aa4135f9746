// The question bank, the jar and logos, and the question request of every mode with its replays.
#include "tests/server/http.hpp"

#include <filesystem>
#include <fstream>
#include <set>

namespace morvane::test {
namespace {

const std::string kContent = server::defaultContentDir();

TEST(QuestionBank, EveryQuestionHasFourDistinctOptionsAndAKnownSubject) {
  const auto categories = server::loadCategories(kContent);
  ASSERT_EQ(categories.size(), 6u);
  const server::QuestionBank bank(kContent + "/qdb/zh_tw_2", categories);
  EXPECT_GE(bank.all().size(), 300u);
  std::set<std::string> subjects;
  int sponsored = 0;
  for (const server::Question& q : bank.all()) {
    // A question names its category in c1 and its subject in c2. The category is asserted, not
    // just expected, because the next check reads through the iterator.
    const auto c = std::find_if(categories.begin(), categories.end(), [&](auto& k) { return k.name == q.c1; });
    ASSERT_NE(c, categories.end()) << q.id;
    EXPECT_NE(std::find(c->subjects.begin(), c->subjects.end(), q.c2), c->subjects.end()) << q.id;
    // A set drops repeats, so four entries mean that no two options are alike.
    EXPECT_EQ(std::set<std::string>(q.o.begin(), q.o.end()).size(), 4u) << q.q;
    EXPECT_GE(q.lv, 1);
    EXPECT_LE(q.lv, 4);
    EXPECT_FALSE(q.q.empty());
    // The key joins both names, so equal subject names under two categories would count as two.
    subjects.insert(q.c1 + "/" + q.c2);
    // A question with a logo file in p must also have a text in v, and the logo must be a plain
    // file name that exists in the bank's logo folder.
    if (!q.p.empty()) {
      ++sponsored;
      EXPECT_FALSE(q.v.empty());
      EXPECT_TRUE(server::isBareFileName(q.p));
      EXPECT_TRUE(std::filesystem::exists(kContent + "/qdb/zh_tw_2/logo/" + q.p)) << q.p;
    }
  }
  EXPECT_EQ(subjects.size(), 36u);
  EXPECT_GT(sponsored, 0);
  // Stages draw questions by level, so a level without any would leave its rounds with nothing to
  // draw from.
  for (int lv = 1; lv <= 4; ++lv) EXPECT_FALSE(bank.idsOfLevel(lv).empty()) << lv;
}

TEST(QuestionBank, AMalformedQuestionStopsTheLoad) {
  const auto categories = server::loadCategories(kContent);
  // A row is the level, the question, four options with the correct one first, and optionally a
  // sponsor. Each row here breaks one rule.
  const std::string rows[] = {
      R"([1, "q", "a", "a", "b", "c"])",   // repeated option
      R"([5, "q", "a", "b", "c", "d"])",   // level outside 1..4
      R"([1, "q", "a", "b", "c"])",        // three options
      R"([1, "q", "a", "b", "c", "d", "nobody"])",  // unknown sponsor
  };
  for (const std::string& row : rows) {
    const auto dir = std::filesystem::temp_directory_path() / "morvane-bank-test";
    std::filesystem::create_directories(dir);
    // The stream is a temporary that closes at the end of this statement, so the whole file is on
    // disk before the bank reads it. Category and subject are known names, which leaves the row as
    // the only reason to refuse.
    std::ofstream(dir / "x.json") << R"({"category": "理科", "subjects": {"數學": [)" << row << "]}}";
    EXPECT_THROW(server::QuestionBank(dir.string(), categories), std::runtime_error) << row;
    std::filesystem::remove_all(dir);
  }
}

// GoogleTest builds a new fixture for each test, so switches and client settings changed in one do
// not reach the next. The order of the members matters: http and bank are both initialised from
// server, which must be declared before them.
class Quiz : public ::testing::Test {
 protected:
  LocalServerFixture server;
  Http http{server.port()};
  // This is the bank the running server holds, so replies are compared with the very questions it
  // serves.
  const server::QuestionBank& bank = *server.server().game().bank("zh_tw_2");

  // Takes the fields by value, so the caller's object stays as it was; version and language
  // replace any the caller gave.
  Answer quiz(Json fields) {
    fields["version"] = "0.938";
    fields["language"] = "zh_tw";
    return http.post(api("quiz/"), fields);
  }
  // Sends a complete pve request and returns the reply's data. Keys in `extra` replace the
  // defaults: {"round", 3} asks for three rounds and leaves the rest alone. A refused request is
  // recorded as a failure, and the caller goes on with whatever data came.
  Json stage(const Json& extra) {
    Json fields{{"mode", "pve"}, {"did", "d"}, {"uid", "1"}, {"qdb", "zh_tw_2"}, {"qlv", "1,2"}, {"round", 5},
                {"time", 10}, {"rtid", 0}, {"ulv", 3}, {"time_booster", 0}, {"rlv", 3}, {"weather", "oslo"}};
    fields.update(extra);
    const Answer a = quiz(fields);
    EXPECT_EQ(a.code(), 1) << a.body;
    return a.data();
  }
  // Compares a served question with the bank's own copy. A failed ASSERT leaves only this helper,
  // not the test that called it.
  void expectQuestion(const Json& q) {
    const server::Question* known = bank.find(q["id"].get<int>());
    ASSERT_NE(known, nullptr);
    EXPECT_EQ(q["q"], known->q);
    EXPECT_EQ(q["o"].size(), 4u);
    EXPECT_EQ(q["o"][0], known->o[0]);  // the correct option first
    EXPECT_EQ(q["c1"], known->c1);
    EXPECT_EQ(q["c2"], known->c2);
    EXPECT_TRUE(q.contains("p") && q.contains("v"));
  }
};

TEST_F(Quiz, TheJarListsEveryQuestionByLevelAndLogosAreServed) {
  const Answer jar = http.get(api("quiz/db/zh_tw_2/jar-zh_tw_2.json"));
  ASSERT_EQ(jar.status, 200);
  ASSERT_TRUE(jar.json.is_array());
  ASSERT_EQ(jar.json.size(), 4u);
  // The jar is an array of four id lists, level 1 at index 0. Checking each id's level and then
  // the sum of the lists against the bank's size shows a question that was left out.
  std::size_t total = 0;
  for (int lv = 1; lv <= 4; ++lv) {
    for (const Json& id : jar.json[lv - 1]) EXPECT_EQ(bank.find(id.get<int>())->lv, lv);
    total += jar.json[lv - 1].size();
  }
  EXPECT_EQ(total, bank.all().size());
  EXPECT_EQ(http.get(api("quiz/db/zh_tw_9/jar-zh_tw_9.json")).status, 404);
  EXPECT_EQ(http.get(api("quiz/db/zh_tw_2/jar-other.json")).status, 404);

  const Answer logo = http.get(api("quiz/db/zh_tw_2/logo/sponsor_1.png"));
  EXPECT_EQ(logo.status, 200);
  // A PNG file starts with the byte 0x89 followed by the letters "PNG", hence the offset of 1.
  EXPECT_EQ(logo.body.substr(1, 3), "PNG");
  for (const char* bad : {"..%2Fseed.json", ".hidden", "missing.png", "%2E%2E"})
    EXPECT_EQ(http.get(api(std::string("quiz/db/zh_tw_2/logo/") + bad)).status, 404) << bad;
  // A NUL byte sent as it is would cut the name short and serve another file.
  http.raw().set_url_encode(false);
  for (const char* bad : {"sponsor_1.png%00.txt", "%00"})
    EXPECT_EQ(http.get(api(std::string("quiz/db/zh_tw_2/logo/") + bad)).status, 404) << bad;
}

TEST_F(Quiz, AStageReplyServesTheReservedIdsAndARecordedOpponent) {
  // Three reserved ids fill all three rounds, so nothing is drawn and the ids can be checked by
  // position. The rtid sent is 41 and the reply carries the next one, 42.
  const Json data = stage({{"qid", "1001,2002,3003"}, {"rtid", 41}, {"round", 3}});
  ASSERT_EQ(data["quiz"].size(), 3u);
  EXPECT_EQ(data["quiz"][0]["id"], 1001);
  EXPECT_EQ(data["quiz"][2]["id"], 3003);
  for (const Json& q : data["quiz"]) expectQuestion(q);
  const Json& p2 = data["p2"];
  for (const char* k : {"uid", "name", "fbid", "avatar", "gender", "skill", "replay"}) EXPECT_TRUE(p2.contains(k)) << k;
  // The keys are subject numbers written as strings; 1 to 36 matches the 36 subjects counted in
  // the bank test.
  for (const auto& [subject, level] : p2["skill"].items()) {
    EXPECT_GE(std::stoi(subject), 1);
    EXPECT_LE(std::stoi(subject), 36);
    EXPECT_TRUE(level.is_number());
  }
  EXPECT_EQ(p2["replay"]["room"].size(), 3u);
  // Checked with ASSERT because the next line indexes into it, and indexing an empty const array
  // is undefined.
  ASSERT_EQ(p2["replay"]["fin"].size(), 1u);
  EXPECT_EQ(p2["replay"]["fin"][0][0][1].size(), 3u);  // [win, draw, lose]
  EXPECT_EQ(data["rtid"], 42);
  // The request names the weather "oslo"; the reply must name one of these three instead.
  const std::set<std::string> oslo{"snow", "mist", "clear"};
  EXPECT_TRUE(oslo.contains(data["weather"].get<std::string>())) << data["weather"];
  EXPECT_EQ(stage({{"qid", "1001,2002,3003"}, {"rtid", 41}, {"round", 3}}).dump(), data.dump());  // repeatable

  // A jar that ran low: the reserved ids first, the rest of the rounds drawn from the asked levels.
  const Json topped = stage({{"qid", "2001,2002"}, {"qlv", "2"}, {"round", 5}});
  ASSERT_EQ(topped["quiz"].size(), 5u);
  EXPECT_EQ(topped["quiz"][0]["id"], 2001);
  EXPECT_EQ(topped["quiz"][1]["id"], 2002);
  // Five distinct ids show that the three drawn questions repeat neither each other nor the two
  // reserved ones.
  std::set<int> distinct;
  for (const Json& q : topped["quiz"]) distinct.insert(q["id"].get<int>());
  EXPECT_EQ(distinct.size(), 5u);
  EXPECT_EQ(topped["p2"]["replay"]["room"].size(), 5u);

  // With no reserved ids all five rounds are drawn, and each must come from the one level asked
  // for.
  const Json drawn = stage({{"qid", ""}, {"qlv", "2"}, {"round", 5}});
  ASSERT_EQ(drawn["quiz"].size(), 5u);
  for (const Json& q : drawn["quiz"]) EXPECT_EQ(bank.find(q["id"].get<int>())->lv, 2);
  EXPECT_EQ(stage({{"qid", "999999"}, {"round", 4}})["quiz"].size(), 4u);  // unknown ids are drawn anew
}

// Checks that a replay fits its match: one entry per round, codes 0..4, answers within the clock.
void expectValidRoom(const Json& room, std::size_t rounds, int time, int minTick) {
  ASSERT_EQ(room.size(), rounds);
  for (const Json& e : room) {
    // An entry starts with the answer's code and then the tick at which it was given.
    const int code = e[0].get<int>(), tick = e[1].get<int>();
    EXPECT_GE(code, 0);
    EXPECT_LE(code, 4);
    // Code 0 is a round that ran out, marked by the tick just past the clock: 11 when the time is
    // 10. The other codes are answers and must lie between minTick and the clock.
    if (code == 0) {
      EXPECT_EQ(tick, time + 1);
    } else {
      EXPECT_GE(tick, minTick);
      EXPECT_LE(tick, time);
    }
  }
}

TEST_F(Quiz, ReplaysFollowTheRuleLevel) {
  // Plays 40 stages at one rule level and returns the share of rounds answered correctly. The rtid
  // changes each time because an identical request gives an identical replay. With the 4 rounds of
  // row 1 the share is taken over 160 answers.
  const auto correctShare = [&](int rlv) {
    int correct = 0, total = 0;
    for (int rtid = 0; rtid < 40; ++rtid) {
      const auto& rule = server.server().game().rules().row(rlv);
      // The booster of 2 comes with a clock 2 longer than the row's, and no answer may come before
      // tick 2.
      const Json data = stage({{"rlv", rlv}, {"rtid", rtid}, {"qlv", rule.qlv}, {"round", rule.round},
                               {"time", rule.time + 2}, {"time_booster", 2}});
      const Json& room = data["p2"]["replay"]["room"];
      expectValidRoom(room, static_cast<std::size_t>(rule.round), rule.time + 2, 2);
      // The comma only joins two statements: every entry raises total, and those with code 1 also
      // raise correct.
      for (const Json& e : room) correct += e[0] == 1, ++total;
    }
    return static_cast<double>(correct) / total;
  };
  const double first = correctShare(1);   // knows 60..75 % of the answers
  const double lawyer = correctShare(4);  // knows 40..60 %
  // The bounds are wider than the row's chances because a share counted over a limited number of
  // rounds strays from the chance behind it.
  EXPECT_GT(first, 0.5);
  EXPECT_LT(first, 0.85);
  EXPECT_LT(lawyer, first);
  // Every row of the table is played once without a booster, so answers may start at tick 0.
  for (int rlv = 1; rlv <= 16; ++rlv) {
    const auto& rule = server.server().game().rules().row(rlv);
    const Json data = stage({{"rlv", rlv}, {"round", rule.round}, {"time", rule.time}});
    expectValidRoom(data["p2"]["replay"]["room"], data["quiz"].size(), rule.time, 0);
  }
}

TEST_F(Quiz, ASwitchForcesEachReplayScenario) {
  // The ticks follow from a time of 10 and a booster of 2: a timeout is 10 + 1 = 11, all_correct
  // answers at the minimum of 2, and all_min answers at the clock's end, 10. With only two rounds,
  // 3_correct has both correct, while 1_correct has one correct and then one wrong, code 2.
  const struct {
    const char* scenario;
    std::vector<int> codes;
    int tick;  // -1: any tick from the minimum to the clock
  } cases[] = {
      {"all_timeout", {0, 0}, 11}, {"all_correct", {1, 1}, 2}, {"all_min", {1, 1}, 10},
      {"all_wrong", {2, 2}, -1},   {"3_correct", {1, 1}, -1},  {"1_correct", {1, 2}, -1},
  };
  for (const auto& c : cases) {
    // The switch is state of the running server and holds for later requests until it is set
    // again.
    server.switches().setReplayScenario(c.scenario);
    // The room is copied out, since the object stage() returns is gone at the end of this
    // statement.
    const Json room = stage({{"qid", "1001,1002"}, {"round", 2}, {"time", 10}, {"time_booster", 2}})["p2"]["replay"]["room"];
    ASSERT_EQ(room.size(), 2u) << c.scenario;
    for (std::size_t r = 0; r < 2; ++r) {
      EXPECT_EQ(room[r][0], c.codes[r]) << c.scenario;
      // For a tick of -1 only the range check below applies, which allows 2 to 10.
      if (c.tick >= 0) {
        EXPECT_EQ(room[r][1], c.tick) << c.scenario;
      }
    }
    expectValidRoom(room, 2, 10, 2);
  }
  // An unknown scenario is not an error: the stage is still served, with no answers in the replay.
  server.switches().setReplayScenario("no_such_scenario");
  EXPECT_TRUE(stage(Json::object())["p2"]["replay"]["room"].empty());
}

TEST_F(Quiz, ABossKeepsItsOwnClosingLinesAndTheCoachBringsItsOwn) {
  // The boss's uid is built from the avatar, "boss_" plus "ronin", while its name is taken from
  // rname. Its replay has answers but no "fin" part.
  const Json boss = stage({{"rtype", "boss"}, {"rname", "浪人"}, {"ravatar", "ronin"}, {"rlv", 2}, {"goal", 3},
                           {"win", 0}, {"play", 2}, {"combo_lose", 2}, {"combo_win", 0}, {"booster", "1,0,1"},
                           {"bossLog", "[]"}})["p2"];
  EXPECT_EQ(boss["uid"], "boss_ronin");
  EXPECT_EQ(boss["name"], "浪人");
  EXPECT_EQ(boss["avatar"], "ronin");
  EXPECT_TRUE(boss["replay"].contains("room"));
  EXPECT_FALSE(boss["replay"].contains("fin"));
  // The avatar has to be a plain name; one with path parts is refused before any stage is built.
  EXPECT_EQ(quiz({{"mode", "pve"}, {"rtype", "boss"}, {"ravatar", "../x"}}).error(), "invalid_field");

  // The coach request gives neither round nor time; both follow from rule level 1, hence 4 rounds
  // and a clock of 10 below. An empty uid is accepted in this mode.
  const Answer tutor = quiz({{"mode", "tutor"}, {"did", "d"}, {"uid", ""}, {"qdb", "zh_tw_2"}, {"rlv", 1},
                             {"rname", "教練"}, {"ruid", "tutor"}, {"ravatar", "tutor"}});
  ASSERT_EQ(tutor.code(), 1) << tutor.body;
  ASSERT_EQ(tutor.data()["quiz"].size(), 4u);  // the rounds of the first rule row
  for (const Json& q : tutor.data()["quiz"]) EXPECT_EQ(bank.find(q["id"].get<int>())->lv, 1);
  const Json& coach = tutor.data()["p2"];
  EXPECT_EQ(coach["uid"], "tutor");
  EXPECT_EQ(coach["name"], "教練");
  expectValidRoom(coach["replay"]["room"], 4, 10, 0);
  ASSERT_FALSE(coach["replay"]["fin"].empty());
  EXPECT_EQ(coach["replay"]["fin"][0][0][1].size(), 3u);
}

TEST_F(Quiz, LiveAndDuelGetExactlyTheirRoundsFromTheActiveSet) {
  // Builds a request for a match without a recorded opponent; `extra` replaces defaults as in
  // stage(), the mode included.
  const auto live = [&](const Json& extra) {
    Json fields{{"mode", "live"}, {"did", "d"}, {"uid", "1"}, {"qdb", "zh_tw_2"}, {"qlv", "1,2,3,4"}, {"round", 4},
                {"time", 10}, {"qsid", "default"}, {"qstype", "default"}};
    fields.update(extra);
    return quiz(fields);
  };
  for (const char* mode : {"live", "pvf"}) {
    const Answer a = live({{"mode", mode}, {"round", 6}});
    ASSERT_EQ(a.data()["quiz"].size(), 6u) << mode;
    EXPECT_FALSE(a.data().contains("p2"));
    for (const Json& q : a.data()["quiz"]) {
      expectQuestion(q);
      // seq is some order of the four options, such as 3,1,4,2. Sorting it must give 1,2,3,4, so a
      // missing or repeated option shows.
      std::vector<int> seq = q["seq"].get<std::vector<int>>();
      std::sort(seq.begin(), seq.end());
      EXPECT_EQ(seq, (std::vector<int>{1, 2, 3, 4}));
    }
  }
  // For an official set qid holds positions counted from 1: 2 and 1 give 9002 and 9001. Position
  // 99 is past the end and is passed over, so two of the four rounds are drawn.
  const Json official = live({{"qsid", "official_1"}, {"qstype", "official"}, {"qid", "2,1,99"}}).data()["quiz"];
  ASSERT_EQ(official.size(), 4u);
  EXPECT_EQ(official[0]["id"], 9002);  // positions in the set
  EXPECT_EQ(official[1]["id"], 9001);
  const std::set<int> set1{9001, 9002, 9003, 9004, 9005, 9006, 33001, 33002, 33003, 33004};
  // The Answer is kept in a variable because data() refers into it; looping over a temporary's
  // data would read freed memory.
  const Answer random = live({{"qsid", "official_1"}, {"qstype", "official"}, {"qid", ""}, {"round", 10}});
  for (const Json& q : random.data()["quiz"]) EXPECT_TRUE(set1.contains(q["id"].get<int>()));
  // For a user's set qid holds question ids, not positions. An id outside the set is dropped and
  // its round drawn from the set.
  const Json user = live({{"qsid", "user_100001_1"}, {"qstype", "user"}, {"qid", "27001,1001"}, {"round", 2}}).data()["quiz"];
  ASSERT_EQ(user.size(), 2u);
  EXPECT_EQ(user[0]["id"], 27001);  // 1001 is not in that set
  EXPECT_NE(user[1]["id"], 1001);
  EXPECT_EQ(live({{"qsid", "nope"}, {"qstype", "user"}}).error(), "quizset_not_found");
}

TEST_F(Quiz, QuestionSetsAreListedPerUser) {
  // Without an fbid the list holds official sets only, and the default set is not among them.
  const Answer anyone = http.get(api("quiz/get_quizset_list.php"), {{"version", "0.938"}, {"language", "zh_tw"}});
  ASSERT_EQ(anyone.code(), 1);
  for (const Json& s : anyone.data()) {
    EXPECT_EQ(s["type"], "official");
    EXPECT_NE(s["id"], "default");
  }
  EXPECT_EQ(anyone.data()[0]["size"], 10);
  const Answer owner = http.get(api("quiz/get_quizset_list.php"), {{"fbid", "100001"}});
  // Naming the owner's fbid adds exactly one entry, the set that this user made.
  EXPECT_EQ(owner.data().size(), anyone.data().size() + 1);
  // Every call claims the same fbid, so the different results come from the uid and did alone:
  // claiming the owner's fbid does not open the set.
  const auto userSet = [&](const char* qsid, const char* uid, const char* did) {
    return http.post(api("quiz/get_user_quizset.php"), {{"qsid", qsid}, {"fbid", "100001"}, {"uid", uid}, {"did", did}});
  };
  // Account 5 is linked to the set's owner 100001.
  const Answer ids = userSet("user_100001_1", "5", "tester5");
  ASSERT_EQ(ids.code(), 1);
  for (const Json& id : ids.data()) EXPECT_NE(bank.find(id.get<int>()), nullptr);
  // Even the owner cannot fetch an official set this way.
  EXPECT_EQ(userSet("official_1", "5", "tester5").error(), "quizset_not_found");
  EXPECT_EQ(userSet("user_100001_1", "6", "tester6").error(), "quizset_not_found");  // another player
  EXPECT_EQ(userSet("user_100001_1", "1", "1").error(), "quizset_not_found");        // no social link
  EXPECT_EQ(userSet("user_100001_1", "5", "tester6").error(), "device_not_found");   // naming the owner
}

TEST_F(Quiz, HostileRequestsAreRefused) {
  // Each case has one fault and the error it must give. The array is sent as mode[]=pve, so no
  // plain mode field arrives, and the empty object sends only the version and language that quiz()
  // adds.
  const struct {
    Json fields;
    const char* error;
  } cases[] = {
      {{{"mode", "chess"}}, "mode_not_supported"},
      {{{"mode", "pve"}, {"qdb", "../etc"}}, "qdb_not_found"},
      {{{"mode", "pve"}, {"round", "abc"}}, "invalid_field"},
      {{{"mode", "pve"}, {"round", 1000}}, "invalid_field"},
      {{{"mode", "pve"}, {"qid", "1001,abc"}}, "invalid_field"},
      {{{"mode", "live"}, {"time", "-3"}}, "invalid_field"},
      {{{"mode", Json::array({"pve"})}}, "invalid_field"},
      {Json::object(), "invalid_field"},
  };
  for (const auto& c : cases) EXPECT_EQ(quiz(c.fields).error(), c.error) << c.fields.dump();
}

}  // namespace
}  // namespace morvane::test
