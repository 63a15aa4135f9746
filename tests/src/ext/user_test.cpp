// The player record: defaults, reset, installation, the packed form and what a saved file may hold.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "lib/_SERVER.hpp"
#include "lib/cowork.hpp"
#include "lib/worker.hpp"
#include "tests/harness/error_text.hpp"
#include "tests/src/ext/user_fixture.hpp"

namespace {

using morvane::Json;
using morvane::User;
using morvane::testing::errorOf;
namespace data = morvane::data;

using UserRecordTest = morvane::testing::UserWorld;
using PackedUserTest = morvane::testing::UserWorld;

// Keeps the table's own shared pointers in table order, so comparing the result with a record's
// list checks that both hold the same row objects, not merely equal values. With left {disabled,
// invisible}, a row of either status is dropped; an empty left would keep them all.
template <class R>
std::vector<std::shared_ptr<R>> notStatus(const std::vector<std::shared_ptr<R>>& rows, std::vector<int> left) {
  std::vector<std::shared_ptr<R>> kept;
  for (const auto& r : rows)
    if (std::find(left.begin(), left.end(), r->status) == left.end()) kept.push_back(r);
  return kept;
}

TEST_F(UserRecordTest, DefaultRecordFollowsTheTablesAndHoldsTheSetsOwnRows) {
  // The fixture hands over a user without a record, so reading an attribute before reset or load
  // raises an error instead of answering null.
  EXPECT_NE(errorOf([&] { user.get("coin"); }).find("no record"), std::string::npos);
  user.reset();
  const morvane::UserRecord& r = user.data();
  // names() is compared as a vector, so the order of the attributes is checked as well as their
  // presence; a new attribute has to be added here at its place in the defaults.
  EXPECT_EQ(r.attrs.names(),
            (std::vector<std::string>{"dversion", "uid",   "fbid",  "btoken",  "gender", "locale", "timezone",
                                      "name",     "nick",  "lv",    "exp",     "sp",     "chatlv", "lang",
                                      "rtid",     "luck",  "lottery", "gem",   "coin",   "game",   "jobs",
                                      "collection", "series", "bank", "freePrize", "env", "bossLog", "iapGranted"}));
  EXPECT_EQ(r.coin(), 200);
  EXPECT_EQ(r.gem(), 0);
  EXPECT_EQ(r.lv(), 1);
  EXPECT_EQ(r.exp(), 0);
  EXPECT_EQ(user.get("uid"), "1");
  EXPECT_EQ(user.get("name"), "參賽者");
  EXPECT_EQ(user.get("series"), 0);
  EXPECT_EQ(user.get("lottery"), Json::array({0, 0, 0, 0, 0}));
  EXPECT_EQ(user.get("bank"), (Json{{"limit", 30}, {"speed", 120}}));
  EXPECT_EQ(user.get("freePrize"), (Json{{"limit", 3}, {"speed", 28800}}));

  EXPECT_EQ(r.flag.size(), 25u);
  EXPECT_EQ(r.buff.size(), 8u);
  EXPECT_EQ(r.archivement.size(), 28u);
  // An assert rather than an expect, because the later checks index and walk this map and would
  // mean little with another size.
  ASSERT_EQ(r.stat.size(), 54u);
  for (const Json* map : {&r.flag, &r.buff, &r.archivement})
    for (const auto& v : *map) EXPECT_EQ(v, 0);
  // A new player starts with stat `stage` at 1 and the others at 0. The load test further down
  // sees 2 there, because load also runs getStageStatus and reset does not.
  for (auto it = r.stat.begin(); it != r.stat.end(); ++it) EXPECT_EQ(it.value(), it.key() == "stage" ? 1 : 0) << it.key();

  // This and the list checks below compare pointers: the record refers to rows of the data tables,
  // so a change made through the record shows in the table too.
  EXPECT_EQ(r.avatar, data::findAvatar(ds, "user_1"));
  EXPECT_EQ(r.c1, data::categories(ds));
  EXPECT_EQ(r.skillList, data::skills(ds));
  using namespace data::status;
  // Items leave out invisible rows as well as disabled ones, while safes, stages and avatars leave
  // out disabled rows alone. That is why a new record has a single item.
  EXPECT_EQ(r.itemList, notStatus(data::items(ds), {disabled, invisible}));
  EXPECT_EQ(r.itemList.size(), 1u);
  EXPECT_EQ(r.safeList, notStatus(data::safes(ds), {disabled}));
  EXPECT_EQ(r.stageList, notStatus(data::stages(ds), {disabled}));
  EXPECT_EQ(r.avatarList, notStatus(data::rowsAs<data::AvatarRecord>(ds.getAll("avatar")), {disabled}));

  // Attribute reads and writes reach the record; maps are changed in place.
  user.set("coin", 5);
  EXPECT_EQ(user.get("coin"), 5);
  EXPECT_EQ(user.data().coin(), 5);
  user.data().stat["winTotal"] = 3;
  // Stats are packed by position, not by name: `winTotal` sits at index 5, and the value stays a
  // number there, unlike `coin`, which is packed as text.
  EXPECT_EQ(user.pack()["stat"][5], 3);
  // With the proxy off, reads are refused although a record exists; the error text differs from
  // the one for a missing record.
  user.setProxy(false);
  EXPECT_NE(errorOf([&] { user.get("coin"); }).find("off"), std::string::npos);
}

TEST_F(UserRecordTest, ResetRebuildsTheRowsFromTheTables) {
  user.reset();
  // Holding the old row keeps it alive through the reset, so its address cannot be reused and the
  // pointer comparison below cannot be fooled by a new row at the same place.
  auto oldItem = user.data().itemList[0];
  oldItem->amount.set(9);
  user.data().skillList[0]->lv.set(4);
  // The safes are changed in the table rather than through the record, which shows that reset
  // renews the table rows and not just the record's lists.
  for (const auto& safe : data::safes(ds)) safe->coin = 1;
  user.data().setCoin(7);

  user.reset();
  const morvane::UserRecord& r = user.data();
  EXPECT_NE(r.itemList[0], oldItem);
  // Row ids count from 1, so the row with id n stands at index n - 1 of the table.
  EXPECT_EQ(r.itemList[0], ds.getAll("item")[oldItem->id - 1]);
  EXPECT_EQ(r.itemList[0]->amount.get(), 0);
  EXPECT_EQ(r.skillList[0]->lv.get(), 0);
  // A renewed safe is full: its coin equals its size, not 0.
  for (const auto& safe : data::safes(ds)) EXPECT_EQ(safe->coin, safe->size) << safe->code;
  EXPECT_EQ(r.coin(), 200);
}

TEST_F(UserRecordTest, ANameAddedToTheDefaultsTableLivesUntilItIsTakenOut) {
  // getAttrDefine gives the live defaults table, so the name added here reaches the record with
  // the next reset.
  user.getAttrDefine()["vip"] = 7;
  user.reset();
  EXPECT_EQ(user.get("vip"), 7);
  user.set("vip", 9);
  const Json packed = user.pack();
  // An added number is packed as the number 9; Json would not compare equal to the text "9".
  EXPECT_EQ(packed["vip"], 9);
  user.load(packed);
  EXPECT_EQ(user.get("vip"), 9);

  // Taking the name out of the table does not touch the installed record; the reset after it
  // builds one without `vip`, and pack follows the record.
  user.getAttrDefine().erase("vip");
  user.reset();
  EXPECT_FALSE(user.data().attrs.has("vip"));
  EXPECT_FALSE(user.pack().contains("vip"));
}

TEST_F(UserRecordTest, EachInstalledRecordCarriesItsOwnJobsAndUid) {
  // Fixes the wall clock at the same second as the bank job's timeStart below, so no time has
  // passed for that job when the record is loaded.
  rt.engine.wall().set(1'700'000'000);
  morvane::ServerCalls& server = morvane::loadServer();
  morvane::Worker& jobs = morvane::worker();
  user.reset();
  // The worker writes into the `jobs` table of the installed record, which is how the job shows up
  // through user.get without any copying here.
  jobs.addJob({.id = "old", .limit = 3, .speed = 10});
  EXPECT_TRUE(user.get("jobs").contains("old"));

  // Packed while "old" is still in the record; replacing `jobs` below leaves "bank" as the one job
  // the loaded record brings along.
  Json packed = user.pack();
  morvane::TimedJob bank;
  bank.id = "bank";
  bank.limit = 30;
  bank.speed = 120;
  bank.timeStart = 1'700'000'000;
  packed["jobs"] = {{"bank", bank.toList()}};
  packed["uid"] = "777";
  user.load(packed);
  // Loading replaces the worker's jobs instead of merging them: "old" is gone from the worker and
  // from the record.
  EXPECT_FALSE(jobs.getJob("old"));
  ASSERT_TRUE(jobs.getJob("bank"));
  EXPECT_EQ(jobs.getJob("bank")->limit, 30);
  EXPECT_FALSE(user.get("jobs").contains("old"));
  // A job added after the load must land in the new record's table, next to "bank"; a worker still
  // tied to the former table would fail the two checks below.
  jobs.addJob({.id = "fresh", .limit = 3, .speed = 10});
  EXPECT_TRUE(user.get("jobs").contains("fresh"));
  EXPECT_TRUE(user.get("jobs").contains("bank"));
  // playerUid is a callable that may be empty, so it is tested before the call. Its answer follows
  // the uid of the loaded record.
  ASSERT_TRUE(server.playerUid);
  EXPECT_EQ(server.playerUid(), "777");
}

TEST_F(UserRecordTest, LoadLetsTheStageOperationRecomputeOnceTheRecordIsIn) {
  user.load();
  EXPECT_EQ(user.data().coin(), 200) << "no saved file: a new player";
  // The default is 1, so the 2 can come only from the recompute that load runs after installing
  // the record.
  EXPECT_EQ(user.data().stat["stage"], 2) << "the stages were recomputed";

  std::vector<Json> seen;
  // Replaces the operation with a probe that notes the coin it can see, which reveals both when
  // load calls it and how often.
  user.define("getStageStatus", [&](User& u, const Json&) {
    seen.push_back(u.get("coin"));
    return Json();
  });
  Json packed = user.pack();
  packed["coin"] = "300";
  user.load(packed);
  // One entry means one call, and the number 300 means the text "300" had already been converted
  // and installed by then. A call made earlier would have noted 200.
  EXPECT_EQ(seen, std::vector<Json>{300});
}

TEST_F(UserRecordTest, DebugPrintsNeverShowTheBusinessToken) {
  user.reset();
  user.set("btoken", "SECRET");
  user.pr();
  morvane::pr(morvane::redactSecrets(user.pack()));
  // The token lies one level down here, so redaction has to walk nested tables and not just the
  // top one.
  morvane::pr(morvane::redactSecrets(Json{{"request", {{"btoken", "SECRET"}}}}));
  morvane::pr(morvane::redactSecrets(Json{{"fbData", {{"id", "1"}, {"token_for_business", "SECRET"}}}}));  // a social profile
  const std::string log = logText();
  // The key stays in the print and its value is hidden, so this check also proves that the record
  // was printed at all.
  EXPECT_NE(log.find("btoken"), std::string::npos);
  EXPECT_EQ(log.find("SECRET"), std::string::npos) << log.substr(0, 400);
  EXPECT_EQ(user.pack()["btoken"], "SECRET") << "the record itself keeps the token";
}

// ---------------------------------------------------------------- packed form

struct PackCase {
  // Shown by SCOPED_TRACE when a check fails, as the cases share one loop body.
  const char* name;
  std::function<void(User&)> before;  // on the fresh record, before packing
  std::function<void(Json&)> edit;    // on the packed record, before loading it
  // Receives the packed form after `edit`, so it can compare what was given with what was
  // installed. Unlike the two steps above it may not be null, because the loop calls it without
  // testing.
  std::function<void(User&, const Json& packed)> check;
};

TEST_F(PackedUserTest, PackAndLoadEdgeCases) {
  // Looked up by code because a later case appends this row to the packed list by its id. `cases`
  // captures it by reference and is used within this test alone.
  const int hidden = data::findItem(ds, "chest_free")->id;  // invisible: in no new record's list
  const std::vector<PackCase> cases = {
      {"belongings come back",
       [](User& u) {
         u.data().setCoin(999);
         u.data().setGem(999);
         (*u.data().attrs.table("bank"))["limit"] = 999;
         u.data().c1[0]->correct = 999;
         u.data().skillList[0]->lv.set(999);
       },
       nullptr,
       [](User& u, const Json&) {
         EXPECT_EQ(u.data().coin(), 999);
         EXPECT_EQ(u.data().gem(), 999);
         EXPECT_EQ(u.get("bank")["limit"], 999);
         EXPECT_EQ(u.data().c1[0]->correct, 999);
         EXPECT_EQ(u.data().skillList[0]->lv.get(), 999);
       }},
      {"numbers travel as texts, ids stay texts",
       [](User& u) { u.data().setCoin(250); }, nullptr,
       [](User& u, const Json& p) {
         EXPECT_EQ(p["coin"], "250");
         EXPECT_EQ(p["exp"], "0");
         EXPECT_EQ(p["uid"], "1");
         // A category is packed as a pair of texts, correct answers first and wrong ones second.
         EXPECT_EQ(p["c1"][0], Json::array({"0", "0"}));
         EXPECT_EQ(u.get("coin"), 250);
         // Although "1" reads as a number, uid is an identifier and stays text after loading.
         EXPECT_EQ(u.get("uid"), "1");
       }},
      {"packing leaves the live record alone",
       [](User& u) {
         u.set("game", {{"lose", 30}});
         // pack turns the nested number into text in its own copy. Were the copy shallow, the live
         // `lose` on the next line would have become "30" as well.
         EXPECT_EQ(u.pack()["game"]["lose"], "30");
         EXPECT_EQ(u.get("game")["lose"], 30);
       },
       nullptr, [](User& u, const Json&) { EXPECT_EQ(u.get("game")["lose"], 30); }},
      {"stat array of 60",
       nullptr,
       [](Json& p) {
         p["stat"] = Json::array();
         // Entries past the 54 known stats carry 9 instead of 5, so one that slipped into the
         // record would be noticed.
         for (int i = 0; i < 60; ++i) p["stat"].push_back(i < 54 ? 5 : 9);
       },
       [](User& u, const Json&) {
         ASSERT_EQ(u.data().stat.size(), 54u);
         // `stage` and `quest` are recomputed by the load from the stage progress.
         for (const auto& [name, v] : u.data().stat.items())
           if (name != "stage" && name != "quest") {
             EXPECT_EQ(v, 5) << name;
           }
       }},
      {"stat array of 40",
       nullptr,
       [](Json& p) { p["stat"] = Json(std::vector<int>(40, 5)); },
       [](User& u, const Json&) {
         // Counts positions from 1. The comma in the condition below raises it for `stage` and
         // `quest` too, so skipping their checks does not shift the others: positions 1 to 40 hold
         // the given 5, and 41 to 54 fall back to 0.
         int i = 0;
         for (const auto& [name, v] : u.data().stat.items())
           if (i++, name != "stage" && name != "quest") {
             EXPECT_EQ(v, i <= 40 ? 5 : 0) << name;
           }
         EXPECT_EQ(u.data().stat["adShow"], 0);
       }},
      {"unknown avatar id dropped",
       nullptr, [](Json& p) { p["avatarList"].push_back({9999, 5}); },
       [](User& u, const Json& p) {
         // `p` already contains the stray row, so packing again must give exactly one row fewer.
         EXPECT_EQ(u.pack()["avatarList"].size(), p["avatarList"].size() - 1);
         for (const auto& row : u.data().avatarList) EXPECT_NE(row->id, 9999);
       }},
      {"achievements are not packed",
       [](User& u) { u.data().archivement["iap"] = 1; }, nullptr,
       [](User& u, const Json& p) {
         EXPECT_FALSE(p.contains("archivement"));
         // The 1 set before packing is lost, because load starts from the defaults and the packed
         // form has nothing to put over them.
         EXPECT_EQ(u.data().archivement["iap"], 0);
       }},
      {"achievements are read when present",
       nullptr, [](Json& p) { p["archivement"] = {1, 0, 1}; },
       [](User& u, const Json&) {
         // An array given by hand is read by position. The two 1s of {1, 0, 1} are these two
         // achievements; `iap` lies beyond them and stays 0.
         EXPECT_EQ(u.data().archivement["ans_5"], 1);
         EXPECT_EQ(u.data().archivement["ans_7"], 1);
         EXPECT_EQ(u.data().archivement["iap"], 0);
       }},
      {"no flag array: every flag 0",
       [](User& u) { u.data().flag["firstPlay"] = 1; }, [](Json& p) { p.erase("flag"); },
       [](User& u, const Json&) {
         // The live flag was 1 before the load, so a 0 shows that missing attributes come from the
         // defaults and not from the record being replaced.
         for (const auto& v : u.data().flag) EXPECT_EQ(v, 0);
       }},
      {"a given record wins over the saved file",
       [](User& u) {
         u.data().setCoin(555);
         // The file now says 555 while the packed record will say 321, which makes it visible
         // which of the two load took.
         u.save();
         u.data().setCoin(321);
       },
       nullptr, [](User& u, const Json&) { EXPECT_EQ(u.data().coin(), 321); }},
      {"rows beyond the default lists are appended",
       nullptr, [&](Json& p) { p["itemList"].push_back({hidden, data::status::invisible, 4}); },
       [&](User& u, const Json&) {
         ASSERT_EQ(u.data().itemList.size(), 2u);
         // The appended row is the table's own row and not a copy, the same rule the default lists
         // follow.
         EXPECT_EQ(u.data().itemList[1], ds.getAll("item")[hidden - 1]);
         EXPECT_EQ(u.data().itemList[1]->amount.get(), 4);
       }},
      {"whole numbers are written as integers",
       [](User& u) {
         // A double of 3.0 would be dumped as "3.0"; pack has to write it as the integer 3.
         u.data().stat["quizTimeAvg"] = 3.0;
         u.data().skillList[1]->amount.set(2.0);
       },
       nullptr,
       [](User&, const Json& p) {
         EXPECT_EQ(p["stat"].dump().find(".0"), std::string::npos);
         for (const auto& v : p["skillList"][1]) EXPECT_TRUE(v.is_number_integer()) << p["skillList"][1];
         EXPECT_EQ(p["lottery"].dump(), "[0,0,0,0,0]");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a new record, so what one case changed, table rows included, does not
    // reach the next. A null step is skipped.
    user.reset();
    if (c.before) c.before(user);
    Json packed = user.pack();
    if (c.edit) c.edit(packed);
    user.load(packed);
    c.check(user, packed);
  }
}

TEST_F(PackedUserTest, PackUnpackPackKeepsEveryDigit) {
  user.reset();
  // Fifteen digits lie below 2^53, so a double holds this number exactly; the text form must not
  // round it or switch to exponents.
  user.data().setCoin(123456789012345);
  user.data().setExp(0.1);
  user.set("game", {{"lose", 98765432109876.5}});
  // 1e19 is beyond the range of a signed 64-bit integer, so writing whole numbers through such an
  // integer would spoil this count.
  user.data().c1[0]->wrong = 1e19;
  user.call("getStageStatus");  // what every load does, so that the round trip starts from it
  const Json first = user.pack();
  EXPECT_EQ(first["coin"], "123456789012345");
  EXPECT_EQ(first["exp"], "0.1");
  // Dumping and parsing sends the record through text, as a saved file would.
  user.load(Json::parse(first.dump()));
  EXPECT_EQ(user.data().coin(), 123456789012345);
  EXPECT_EQ(user.data().c1[0]->wrong, 1e19);
  // Comparing the dumped texts covers the order of keys and the kind of each number as well as the
  // values.
  EXPECT_EQ(user.pack().dump(), first.dump());
}

TEST_F(PackedUserTest, CompactViewsOfBuffsAndSkills) {
  user.reset();
  std::shared_ptr<data::ItemRecord> score;
  // The loop does not stop at a match, so the last fitting item is used; any item with plus 10
  // would serve.
  for (const auto& item : data::items(ds))
    if (item->effect.buffType == "score" && item->effect.plus == 10) score = item;
  ASSERT_TRUE(score);
  EXPECT_EQ(user.getBuffCompact(), (std::array<double, 4>{0, 0, 0, 0}));
  user.data().buff["score_id"] = score->id;
  user.data().buff["score_count"] = 2;
  user.data().buff["exp_id"] = score->id;  // an id without a count is not in force
  // The first slot takes the item's plus once: a count of 2 still gives 10 and not 20.
  EXPECT_EQ(user.getBuffCompact(), (std::array<double, 4>{10, 0, 0, 0}));

  user.data().skillList[2]->lv.set(3);
  const auto levels = user.getSkillCompact();
  EXPECT_EQ(levels.size(), user.data().skillList.size());
  // Levels are looked up by skill id, not by place in the list.
  EXPECT_EQ(levels.at(user.data().skillList[2]->id), 3);
  EXPECT_EQ(levels.at(user.data().skillList[0]->id), 0);
}

// A saved file written by hand or by another program: every attribute of the wrong kind keeps its
// default, and no number that is not finite gets in.
TEST_F(PackedUserTest, TamperedSavedRecordsKeepTheDefaults) {
  struct Tamper {
    const char* name;
    std::function<void(Json&)> edit;
    std::function<void(User&)> check;
  };
  const auto coinIsDefault = [](User& u) { EXPECT_EQ(u.get("coin"), 200); };
  // Damage is judged by the smallest part that can be replaced. A lottery of {1, "a", 3, 4, 5, 6}
  // is cut to five places and its text becomes 0, giving 1, 0, 3, 4, 5; a bank with a text limit
  // gets the default 30 back but keeps its speed of 60. Levels have a range too: lv 9999 is taken,
  // while 1e12 falls back to 1.
  const std::vector<Tamper> cases = {
      {"coin nan", [](Json& p) { p["coin"] = "nan"; }, coinIsDefault},
      {"coin inf", [](Json& p) { p["coin"] = "inf"; }, coinIsDefault},
      {"coin 1e999", [](Json& p) { p["coin"] = "1e999"; }, coinIsDefault},
      {"coin 0x10", [](Json& p) { p["coin"] = "0x10"; }, coinIsDefault},
      {"coin a table", [](Json& p) { p["coin"] = {{"a", 1}}; }, coinIsDefault},
      {"exp below 0", [](Json& p) { p["exp"] = "-5"; }, [](User& u) { EXPECT_EQ(u.get("exp"), 0); }},
      {"lv 1e12", [](Json& p) { p["lv"] = 1e12; }, [](User& u) { EXPECT_EQ(u.get("lv"), 1); }},
      {"lv 2.5", [](Json& p) { p["lv"] = 2.5; }, [](User& u) { EXPECT_EQ(u.get("lv"), 1); }},
      {"lv 9999 is the top", [](Json& p) { p["lv"] = 9999; }, [](User& u) { EXPECT_EQ(u.get("lv"), 9999); }},
      {"skill lv -3", [](Json& p) { p["skillList"][0][1] = -3; },
       [](User& u) { EXPECT_EQ(u.data().skillList[0]->lv.get(), 0); }},
      {"skill lv 2.5", [](Json& p) { p["skillList"][0][1] = 2.5; },
       [](User& u) { EXPECT_EQ(u.data().skillList[0]->lv.get(), 0); }},
      {"skill lv 10000", [](Json& p) { p["skillList"][0][1] = 10000; },
       [](User& u) { EXPECT_EQ(u.data().skillList[0]->lv.get(), 0); }},
      {"bank a text", [](Json& p) { p["bank"] = "full"; },
       [](User& u) { EXPECT_EQ(u.get("bank"), (Json{{"limit", 30}, {"speed", 120}})); }},
      {"bank with a text limit", [](Json& p) { p["bank"] = {{"limit", "x"}, {"speed", 60}}; },
       [](User& u) { EXPECT_EQ(u.get("bank"), (Json{{"limit", 30}, {"speed", 60}})); }},
      {"lottery a table", [](Json& p) { p["lottery"] = Json::object(); },
       [](User& u) { EXPECT_EQ(u.get("lottery"), Json::array({0, 0, 0, 0, 0})); }},
      {"lottery too long, with a text", [](Json& p) { p["lottery"] = {1, "a", 3, 4, 5, 6}; },
       [](User& u) { EXPECT_EQ(u.get("lottery"), Json::array({1, 0, 3, 4, 5})); }},
      {"lottery too short", [](Json& p) { p["lottery"] = {7}; },
       [](User& u) { EXPECT_EQ(u.get("lottery"), Json::array({7, 0, 0, 0, 0})); }},
      {"jobs a list", [](Json& p) { p["jobs"] = Json::array({1, 2}); },
       [](User& u) { EXPECT_EQ(u.get("jobs"), Json::object()); }},
      {"jobs with a stray member", [](Json& p) { p["jobs"] = {{"x", 5}}; },
       [](User& u) { EXPECT_EQ(u.get("jobs"), Json::object()); }},
      {"series a text", [](Json& p) { p["series"] = "abc"; }, [](User& u) { EXPECT_EQ(u.get("series"), 0); }},
      {"series with stray ids", [](Json& p) { p["series"] = {1, 2.5, "x", 3}; },
       [](User& u) { EXPECT_EQ(u.get("series"), Json::array({1, 3})); }},
      {"collection a number", [](Json& p) { p["collection"] = 3; },
       [](User& u) { EXPECT_EQ(u.get("collection"), Json::array()); }},
      {"bossLog of three", [](Json& p) { p["bossLog"] = {1, 2, 3}; },
       [](User& u) { EXPECT_EQ(u.get("bossLog"), Json::array()); }},
      {"iapGranted a text", [](Json& p) { p["iapGranted"] = "GPA.1"; },
       [](User& u) { EXPECT_EQ(u.get("iapGranted"), Json::array()); }},
      {"iapGranted with stray ids", [](Json& p) { p["iapGranted"] = {"GPA.1", 7, "", nullptr, "GPA.2"}; },
       [](User& u) { EXPECT_EQ(u.get("iapGranted"), Json::array({"GPA.1", "GPA.2"})); }},
      {"game a list", [](Json& p) { p["game"] = Json::array(); },
       [](User& u) { EXPECT_EQ(u.get("game"), Json::object()); }},
      {"game.lose unreadable", [](Json& p) { p["game"] = {{"lose", "inf"}, {"uid", "9"}}; },
       [](User& u) { EXPECT_EQ(u.get("game"), (Json{{"uid", "9"}})); }},
      {"game.lose a table", [](Json& p) { p["game"] = {{"lose", {{"a", 1}}}}; },
       [](User& u) { EXPECT_EQ(u.get("game"), Json::object()); }},
      {"uid a number", [](Json& p) { p["uid"] = 12345; }, [](User& u) { EXPECT_EQ(u.get("uid"), "12345"); }},
      {"name a number", [](Json& p) { p["name"] = 5; }, [](User& u) { EXPECT_EQ(u.get("name"), "參賽者"); }},
      {"row status out of range", [](Json& p) { p["itemList"][0][1] = 99; },
       [](User& u) { EXPECT_EQ(u.data().itemList[0]->status, data::status::normal); }},
      {"row counter not whole", [](Json& p) { p["stageList"][0][2] = 1.5; },
       [](User& u) { EXPECT_EQ(u.data().stageList[0]->play, 0); }},
      {"c1 count unreadable", [](Json& p) { p["c1"][0] = {"nan", "12"}; },
       [](User& u) {
         EXPECT_EQ(u.data().c1[0]->correct, 0);
         // The two counts of a pair are read separately, so an unreadable one does not cost the
         // player the other.
         EXPECT_EQ(u.data().c1[0]->wrong, 12);
       }},
      {"safe coin unreadable", [](Json& p) { p["safeList"][0][2] = "1e999"; },
       [](User& u) { EXPECT_EQ(u.data().safeList[0]->coin, u.data().safeList[0]->size); }},
  };
  user.reset();
  const Json fresh = user.pack();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A copy for each case, so that a case carries its own damage and nothing from the one before.
    Json packed = fresh;
    c.edit(packed);
    putSaved("_USER.es", packed);
    // Without an argument load reads the file just written, so the check sees what a player's next
    // start would.
    user.load();
    c.check(user);
  }
}

TEST_F(PackedUserTest, AMainFileThatHoldsNoRecordGivesWayToItsBackupAndNeverReplacesIt) {
  user.reset();
  user.data().setCoin(777);
  putSaved("_USER.es.bk", user.pack());
  // Valid JSON but not a table, so parsing succeeds and load has to reject the file by its shape
  // before it turns to the backup.
  putSaved("_USER.es", Json::array());
  user.load();
  EXPECT_EQ(user.data().coin(), 777);

  user.data().setCoin(778);
  user.save();
  // Saving normally moves the main file to the backup. Had it done so with the empty array, the
  // last good record would be lost; so the backup must still say 777 while the main file already
  // says 778.
  const Json backup = readSaved("_USER.es.bk");
  ASSERT_TRUE(backup.is_object()) << backup;
  EXPECT_EQ(backup["coin"], "777");
  EXPECT_EQ(readSaved("_USER.es")["coin"], "778");
  user.save();  // a good main file becomes the backup as usual
  EXPECT_EQ(readSaved("_USER.es.bk")["coin"], "778");
}

TEST_F(PackedUserTest, SaveAndLoadRunInsideATask) {
  user.reset();
  user.data().setCoin(4321);
  bool done = false;
  morvane::SYNC([&] {
    user.save();
    // Overwrites the live value between the two calls, so 4321 can come back only from the saved
    // file.
    user.data().setCoin(1);
    user.load();
    done = true;
  });
  // The task advances with the engine's steps. Ten steps are the limit, so a task that never
  // finishes fails the assert instead of hanging the run.
  for (int i = 0; i < 10 && !done; ++i) rt.engine.step();
  ASSERT_TRUE(done);
  EXPECT_EQ(user.data().coin(), 4321);
}

}  // namespace
