/*
 * Checks how a friend list is ordered, numbered and compared with an earlier snapshot, and which
 * stage numbers have a name. The ranking tests build a snapshot and a current list with row(),
 * pass both to sortAndRank and flatten the result with trends(), so one comparison covers order
 * and trend together. The stage name test first has to publish the game data.
 */
#include <gtest/gtest.h>

#include <memory>

#include "lib/_DS.hpp"
#include "lib/vantleEx.hpp"
#include "src/data/data_sets.hpp"
#include "src/ext/_FRIENDLIST.hpp"
#include "src/friendListRank.hpp"
#include "tests/harness/runtime.hpp"

namespace morvane::testing {
namespace {

// The fbid doubles as the name, and level and collection default to equal values, so rows built
// from three arguments differ in sorting by stage alone.
Json row(int uid, const std::string& fbid, double stage, double lv = 1, double collection = 0) {
  return {{"uid", uid}, {"fbid", fbid}, {"name", fbid}, {"stage", stage}, {"lv", lv}, {"collection", collection}};
}

std::vector<std::pair<std::string, double>> trends(const std::vector<Json>& rows) {
  std::vector<std::pair<std::string, double>> out;
  for (const Json& r : rows) out.emplace_back(r["fbid"].get<std::string>(), r["trend"].get<double>());
  return out;
}

TEST(FriendListRank, TrendsAgainstTheSnapshotAndTiesBySmallerUid) {
  const Json snapshot = Json::array({row(1, "a", 10), row(2, "b", 9), row(3, "c", 8), row(4, "d", 7), row(5, "e", 6)});
  // a falls from 1st to 4th, e rises from 5th to 2nd.
  const Json current = Json::array({row(1, "a", 5), row(2, "b", 9), row(3, "c", 7), row(4, "d", 3), row(5, "e", 8)});
  const auto ranked = sortAndRank(current, snapshot, FriendList::sortByStage, "me");
  // A trend is the old place minus the new one: e goes from 5th to 2nd, 5 - 2 = 3, and a from 1st
  // to 4th, 1 - 4 = -3.
  EXPECT_EQ(trends(ranked), (std::vector<std::pair<std::string, double>>{{"b", 1}, {"e", 3}, {"c", 0}, {"a", -3}, {"d", -1}}));
  EXPECT_EQ(ranked[0]["rank"], 1);
  EXPECT_EQ(ranked[4]["rank"], 5);

  // Equal stage, level and collection: the smaller uid first, whatever the input order.
  const Json tied = Json::array({row(9, "x", 3, 4, 5), row(2, "y", 3, 4, 5), row(5, "z", 3, 4, 5)});
  std::vector<std::string> order;
  for (const Json& r : sortAndRank(tied, tied, FriendList::sortByLv, "me")) order.push_back(r["fbid"]);
  EXPECT_EQ(order, (std::vector<std::string>{"y", "z", "x"}));
}

TEST(FriendListRank, RowsMissingFromTheSnapshot) {
  const Json snapshot = Json::array({row(1, "a", 9), row(2, "b", 7), row(3, "c", 6), row(4, "d", 5)});
  // The own row "me" is new and 2nd of 6; "n" is another newcomer.
  const Json current = Json::array({row(1, "a", 9), row(7, "me", 8), row(2, "b", 7), row(3, "c", 6), row(4, "d", 5),
                                    row(8, "n", 1), "not a record"});
  const auto ranked = sortAndRank(current, snapshot, FriendList::sortByStage, "me");
  // Six pairs come from seven elements, as the string is dropped. The own row counts as risen from
  // the last place, 6 - 2 = 4, while the other newcomer gets 0.
  EXPECT_EQ(trends(ranked), (std::vector<std::pair<std::string, double>>{
                                {"a", 0}, {"me", 4}, {"b", -1}, {"c", -1}, {"d", -1}, {"n", 0}}));
  // A snapshot just replaced by the current list (the start of a week) gives no trends.
  for (const Json& r : sortAndRank(snapshot, snapshot, FriendList::sortByCollection, "me")) EXPECT_EQ(r["trend"], 0);
}

TEST(FriendListRank, StageNamesCountLowStagesAsTwoAndHaveNoneBeyondTheTable) {
  Runtime rt;
  auto ds = std::make_shared<DS>();
  data::addGameDataSets(*ds);
  // friendStageName is handed no table, so the data sets must be global before its first call.
  globals().global("_DS", ds);
  const std::string second = friendStageName(2);
  // An empty name here would let the rows for 0 and 1 pass without a table.
  ASSERT_NE(second, "");
  const struct {
    Json stage;
    std::string name;
  } cases[] = {{0, second}, {1, second}, {2, second}, {16, friendStageName(16)}, {17, ""}, {99, ""}, {1e9, ""},
               {2.5, ""},   {"3", ""},   {nullptr, ""}};
  for (const auto& c : cases) EXPECT_EQ(friendStageName(c.stage), c.name) << c.stage.dump();
  // The expected name of 16 comes from the function under test, so these two checks give that row
  // its meaning.
  EXPECT_NE(friendStageName(16), "");
  EXPECT_NE(friendStageName(16), second);
}

}  // namespace
}  // namespace morvane::testing
