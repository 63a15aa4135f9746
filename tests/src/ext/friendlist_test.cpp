/*
 * Tests the friend list against a test HTTP server and a wall clock set by hand. The fixture gives
 * the local player values that differ from the server's, so a test can tell which side a row came
 * from. Saved lists are aged by changing their file's time, and the rank snapshot's week is chosen
 * by moving the clock. Several tests build a second FriendList, which starts with empty memory, to
 * show what survives on disk alone.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/io/files.hpp"
#include "lib/cowork.hpp"
#include "lib/facebookEx.hpp"
#include "lib/fileSystem.hpp"
#include "src/_USER.hpp"
#include "src/data/data_sets.hpp"
#include "src/ext/_FRIENDLIST.hpp"
#include "tests/harness/http_rig.hpp"

namespace {

using morvane::APP;
using morvane::FriendList;
using morvane::FriendListRemote;
using morvane::Json;
using Fault = morvane::server::Fault;

// A player linked to the social id 100001 (the server's account 5, level 12 there).
class FriendListTest : public ::testing::Test {
 protected:
  // Member order matters: the rig is built first and destroyed last, and the data sets must exist
  // before the reference to the user can be bound.
  morvane::testing::HttpRig rig;
  morvane::DS ds;
  morvane::User& user;
  double now = 0;

  // The comma expression adds the data sets before the user is loaded from them, since a reference
  // member has to be bound in the initialiser list.
  FriendListTest() : user((morvane::data::addGameDataSets(ds), morvane::loadUser(ds))) {
    now = rig.rt.engine.wall().fromLocal({.year = 2026, .month = 12, .day = 30, .hour = 15});
    rig.rt.engine.wall().set(now);
    APP().expire.serverFriendList.reset();  // the default freshness, 300 s
    user.reset();
    auto& r = user.data();
    r.attrs.set("uid", "5");
    r.attrs.set("fbid", "100001");
    r.setLv(20);
    r.stat["playTotal"] = 10;
    r.stat["winTotal"] = 4;
    r.stat["stage"] = 7;
    // Three entries here, and the own row is later expected to show their count, 3.
    r.attrs.set("collection", Json::array({1, 2, 3}));
  }

  static Json rows() {
    // The rows mix texts and numbers for the same fields, and neither has a collection, so
    // normalising has something to convert and to fill in.
    return Json::array({Json{{"fbid", "100001"}, {"uid", "5"}, {"name", "我"}, {"lv", "12"}, {"stage", "4"},
                             {"win", "0"}, {"play", "0"}},
                        Json{{"fbid", 100002}, {"uid", "6"}, {"name", "林小華"}, {"lv", 8}, {"stage", 3},
                             {"win", "3"}, {"play", "4"}, {"nick", "華"}}});
  }
  // The stamp comes after the save, because writing the file sets its time again.
  void saveFriends(const Json& list, double stamp) {
    morvane::fileLayer().saveData("server_friends_2.es", list, "doc", true, false);
    eng::io::setModification(*morvane::fileLayer().getPath("server_friends_2.es", "doc"), stamp);
  }
  // Moves the clock only; `now` stays at 30 December 15:00.
  void setClock(int day, int hour) { rig.rt.engine.wall().set(rig.rt.engine.wall().fromLocal({.year = 2026, .month = 12, .day = day, .hour = hour})); }
  // The fetch waits for answers, so it runs as a coroutine while the rig steps until the result
  // arrives.
  FriendListRemote remote(FriendList& list) {
    std::optional<FriendListRemote> out;
    morvane::SYNC([&] { out = list.getFriendListRemote(); });
    EXPECT_TRUE(rig.stepUntil([&] { return out.has_value(); }));
    return out.value_or(FriendListRemote{});
  }
  void signInSocial() {
    APP().url.graph = rig.server.origin() + "/";
    morvane::Facebook& fb = morvane::loadFacebook();
    fb.init();
    fb.setAccessToken(morvane::AccessToken{.token = "dev-token-100001", .expiration = now + 86400});
  }
};

TEST_F(FriendListTest, FreshnessDecidesWhetherTheSavedListIsUsed) {
  // With a limit of 300 s, an age of 200 is used and 400 refused, unless only the cache is asked
  // for, where age doesn't count. An age of -100 is a file stamped in the future, which is refused
  // too.
  const struct {
    double age;
    bool cachedOnly, found;
  } cases[] = {{200, false, true}, {400, false, false}, {200, true, true}, {400, true, true}, {-100, false, false}};
  for (const auto& c : cases) {
    FriendList list;
    saveFriends(rows(), now - c.age);
    const std::optional<Json> got = list.getFriendList(c.cachedOnly);
    ASSERT_EQ(got.has_value(), c.found) << c.age << " " << c.cachedOnly;
    if (!got) continue;
    // The cached-only answer is the file as saved; the fresh one shows the local record's own row.
    EXPECT_EQ((*got)[0]["lv"], c.cachedOnly ? Json("12") : Json(20)) << c.age;
    // The time kept is the file's stamp, not the moment of reading, so loading a list doesn't make
    // it fresher; a cached-only read leaves it at 0.
    EXPECT_EQ(list.lastFriendListTime, c.cachedOnly ? 0 : now - c.age);
  }
}

TEST_F(FriendListTest, ComparatorsBreakTiesByTheLowerUid) {
  const Json a{{"uid", 9}, {"stage", 3}, {"lv", 5}, {"collection", 2}};
  const Json b{{"uid", 4}, {"stage", 3}, {"lv", 5}, {"collection", 2}};
  // Both directions are checked because a sort needs a strict order: a and b may not each come
  // before the other.
  for (auto* sort : {&FriendList::sortByStage, &FriendList::sortByLv, &FriendList::sortByCollection}) {
    EXPECT_TRUE(sort(b, a));
    EXPECT_FALSE(sort(a, b));
  }
  // The highest uid of the three, so coming first by stage shows that the uid only settles ties.
  const Json higherStage{{"uid", 10}, {"stage", 4}, {"lv", 1}, {"collection", 0}};
  EXPECT_TRUE(FriendList::sortByStage(higherStage, a));
  EXPECT_FALSE(FriendList::sortByLv(higherStage, a));
  EXPECT_FALSE(FriendList::sortByCollection(higherStage, a));
}

TEST_F(FriendListTest, NormalisingReadsTextsAndTakesTheOwnRowFromTheLocalRecord) {
  Json list = rows();
  // An entry that is no object is dropped, leaving two rows of three.
  list.push_back("not a row");
  FriendList().normalise(list);
  ASSERT_EQ(list.size(), 2u);
  const Json& own = list[0];
  EXPECT_EQ(own["lv"], 20);
  EXPECT_EQ(own["play"], 10);
  EXPECT_EQ(own["win"], 4);
  EXPECT_EQ(own["stage"], 7);
  EXPECT_EQ(own["collection"], 3);
  // 4 wins in 10 plays of the local record; the row itself said 0 of 0.
  EXPECT_EQ(own["win_rate"], 40);
  EXPECT_EQ(own["uid"], 5);
  const Json& other = list[1];
  EXPECT_EQ(other["fbid"], "100002");
  EXPECT_EQ(other["win"], 3);
  EXPECT_EQ(other["collection"], 0);
  EXPECT_EQ(other["win_rate"], 75);
  EXPECT_EQ(other["nick"], "華");

  // Without any plays the rate is 0 instead of a division by zero.
  Json unplayed = Json::array({Json{{"fbid", "7"}, {"uid", "7"}, {"win", 0}, {"play", 0}}});
  FriendList().normalise(unplayed);
  EXPECT_EQ(unplayed[0]["win_rate"], 0);
}

TEST_F(FriendListTest, RemoteListComesFromTheServerWithTheOwnRowFromTheLocalRecord) {
  signInSocial();
  FriendList& list = morvane::FRIENDLIST();
  const FriendListRemote r = remote(list);
  ASSERT_FALSE(r.isError) << r.error;
  ASSERT_EQ(r.list.size(), 2u);
  // The order of the server's rows is not relied on.
  const Json& own = r.list[0]["fbid"] == "100001" ? r.list[0] : r.list[1];
  EXPECT_EQ(own["lv"], 20) << "the server says 12";
  EXPECT_EQ(list.lastFriendListTime, now);
  EXPECT_EQ(list.getFriendList(), r.list);
  EXPECT_EQ(&morvane::FRIENDLIST(), &list) << "one service per run";
}

TEST_F(FriendListTest, RemoteFailuresNameTheirSide) {
  FriendList list;
  morvane::loadFacebook();  // no token: the social side fails
  const FriendListRemote social = remote(list);
  EXPECT_TRUE(social.isError);
  EXPECT_EQ(social.module, "facebook");
  EXPECT_EQ(social.error, "get_friend_list_failed");

  signInSocial();
  // The request itself succeeds, but the body carries an error code, so the failure is reported
  // for the server side, with its event.
  rig.server.switches().setFault("friend/get_list.php", {.kind = Fault::Kind::Body, .body = R"({"code":1,"data":{}})"});
  const FriendListRemote server = remote(list);
  EXPECT_TRUE(server.isError);
  EXPECT_EQ(server.module, "server");
  ASSERT_TRUE(server.event.has_value());
  EXPECT_TRUE(server.event->isError);
  EXPECT_FALSE(list.getFriendList().has_value()) << "nothing was kept";
}

TEST_F(FriendListTest, TheWeekStartsOnMondayAtMidnightAndASundaySnapshotGivesWayOnMonday) {
  const auto& wall = rig.rt.engine.wall();
  const double monday21 = wall.fromLocal({.year = 2026, .month = 12, .day = 21});
  const double monday28 = wall.fromLocal({.year = 2026, .month = 12, .day = 28});
  FriendList list;
  const Json sunday = rows();
  Json monday = rows();
  monday[1]["lv"] = 9;

  // Sunday still belongs to the week that began on the 21st.
  setClock(27, 21);  // Sunday evening
  EXPECT_EQ(morvane::get_week_monday_tm(), monday21);
  EXPECT_EQ(morvane::get_week_monday_tm(1), monday28);
  EXPECT_EQ(list.getRankList(sunday).value()[1]["lv"], 8);

  setClock(28, 0);  // Monday 00:00
  EXPECT_EQ(morvane::get_week_monday_tm(), monday28);
  EXPECT_EQ(morvane::get_week_monday_tm(1), wall.fromLocal({.year = 2027, .month = 1, .day = 4}));
  EXPECT_EQ(list.getRankList(monday).value()[1]["lv"], 9) << "the first call on Monday takes a new snapshot";
  Json later = rows();
  later[1]["lv"] = 11;
  setClock(31, 12);
  EXPECT_EQ(list.getRankList(later).value()[1]["lv"], 9) << "kept for the week";
  EXPECT_EQ(FriendList().getRankList(later).value()[1]["lv"], 9) << "and across runs, by the file's time";
  // Without a current list there is no ranking, even though a snapshot is held.
  EXPECT_FALSE(list.getRankList(std::nullopt).has_value());
}

// A snapshot stamped after now (the clock set back since) tells no week: it is taken again, as a
// friend list stamped in the future is fetched again.
TEST_F(FriendListTest, ASnapshotStampedInTheFutureIsReplaced) {
  Json old = rows(), current = rows();
  old[1]["lv"] = 1;
  current[1]["lv"] = 9;
  for (const bool fromFile : {false, true}) {
    SCOPED_TRACE(fromFile ? "from the file" : "from memory");
    // The first pass leaves a snapshot of this same week, which the second would otherwise return
    // in place of level 1.
    morvane::fileLayer().delete_("rank_list.es", "doc");
    setClock(31, 12);
    FriendList list;
    ASSERT_EQ(list.getRankList(old).value()[1]["lv"], 1);
    // This is 2 January 15:00, still in the week of 28 December, so comparing weeks alone would
    // accept the file; only its being later than the clock rules it out.
    if (fromFile) eng::io::setModification(*morvane::fileLayer().getPath("rank_list.es", "doc"), now + 3 * 86400);
    setClock(29, 9);  // the clock goes back two days: the same week, before the snapshot
    FriendList fresh;
    FriendList& used = fromFile ? fresh : list;  // a new run reads the file; this one has it in memory
    EXPECT_EQ(used.getRankList(current).value()[1]["lv"], 9);
    EXPECT_EQ(used.lastRankListTime, rig.rt.engine.wall().now());
    EXPECT_EQ(used.getRankList(old).value()[1]["lv"], 9) << "and kept from then on";
  }
}

TEST_F(FriendListTest, AfterClearCacheNothingIsLeftAndTheNextSnapshotIsNew) {
  FriendList list;
  saveFriends(rows(), now - 10);
  // Written by hand so that clearing has this file to remove as well.
  morvane::fileLayer().saveData("fb_friends.es", Json::array({"100002"}), "doc", true, false);
  const std::optional<Json> current = list.getFriendList();
  ASSERT_TRUE(current.has_value());
  EXPECT_EQ(list.getRankList(current).value()[1]["lv"], 8);

  list.clearCache();
  EXPECT_FALSE(list.getFriendList().has_value());
  // The cached-only read ignores age, so an empty answer means the file is gone, not just stale.
  EXPECT_FALSE(list.getFriendList(true).has_value());
  for (const char* name : {"server_friends_2.es", "rank_list.es", "fb_friends.es"})
    EXPECT_FALSE(morvane::fileLayer().exists(name, "doc")) << name;
  Json fresh = rows();
  fresh[1]["lv"] = 30;
  // The clock hasn't moved, so a surviving snapshot would still give level 8 here.
  EXPECT_EQ(list.getRankList(fresh).value()[1]["lv"], 30);
  EXPECT_TRUE(morvane::fileLayer().exists("rank_list.es", "doc"));
}

}  // namespace
