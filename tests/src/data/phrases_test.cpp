/*
 * Checks two readers of phrase data: one builds a list of chat lines for a level, the other picks
 * one list out of a nested record. The chat tests rebuild the expected lines from the reader's own
 * init() record, so they check the selection rule and not the wording. The comment tests compare
 * the chosen list with a node of the reader's own table.
 */
#include <gtest/gtest.h>

#include "lib/_DS.hpp"
#include "src/data/barr.hpp"
#include "src/data/chat.hpp"

namespace morvane::data {
namespace {

// The second bound caps n at the list's length, so asking for too many lines gives the whole list
// instead of reading past its end.
std::vector<std::string> firstOf(const Json& list, std::size_t n) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < n && i < list.size(); ++i) out.push_back(list[i]);
  return out;
}

// Level n offers the first n + 2 lines of each list, win first, then draw, then lose.
TEST(QuickChat, GetListGrowsByThreeALevelUpToAllLines) {
  const Chat chat;
  const Json& init = chat.init();
  // Level 7 would ask for 9 lines a list, but each list holds 8 (24 over three lists at level 6),
  // so the count stops there.
  for (auto [level, each] : {std::pair{1, 3u}, {5, 7u}, {7, 8u}}) {
    std::vector<std::string> expected;
    for (const char* list : {"win", "draw", "lose"}) {
      auto part = firstOf(init[list], each);
      expected.insert(expected.end(), part.begin(), part.end());
    }
    EXPECT_EQ(chat.getList(level), expected) << level;
  }
  EXPECT_EQ(chat.getList(1).size(), 9u);
  EXPECT_EQ(chat.getList(5).size(), 21u);
  EXPECT_EQ(chat.getList(6).size(), 24u);
  EXPECT_EQ(chat.getList(), chat.getList(1));
}

// Level 1 asks for 3 lines a list: win has only a and b, the absent draw adds nothing, lose gives
// x, y, z. Level -5 works out to -3 lines, which must count as none.
TEST(QuickChat, ShortOrMissingListsGiveWhatTheyHave) {
  const Chat chat(Json::parse(R"({"win": ["a", "b"], "lose": ["x", "y", "z", "w"]})"));
  EXPECT_EQ(chat.getList(1), (std::vector<std::string>{"a", "b", "x", "y", "z"}));
  EXPECT_EQ(chat.getList(1000000), (std::vector<std::string>{"a", "b", "x", "y", "z", "w"}));
  EXPECT_TRUE(chat.getList(-5).empty());
  EXPECT_TRUE(Chat(Json("not a record")).getList(3).empty());
}

TEST(BulletComments, TheModuleIsTheNestedRecordOfTheDataFile) {
  const Barr barr;
  EXPECT_EQ(barr.table(), readDataFile("src/data/barr.json"));
  EXPECT_TRUE(barr.table()["audience"]["fin"]["win"][0][0].is_string());
}

// The list the panel offers, by the user's role, the state, the tab and the standings; "-" is none.
TEST(BulletComments, ListFollowsRoleStateTabAndStanding) {
  const Barr barr;
  const Json& t = barr.table();
  struct Case {
    BarrAsk ask;
    const char* path;
  };
  // For host and audience the left tab follows paStanding and the right tab pbStanding: with win
  // and lose, the host's right tab in the room gives /host/room/lose.
  const Case cases[] = {
      {{.isPlayer = true, .state = "lobby", .tag = "right", .standing = "lose"}, "/player/lobby/right"},
      {{.isPlayer = true, .state = "lobby", .tag = "left"}, "-"},
      {{.isPlayer = true, .state = "room", .tag = "mid", .standing = "win"}, "/player/room/mid"},
      {{.isPlayer = true, .state = "room", .tag = "right", .standing = "win"}, "/player/room/right/win"},
      {{.isPlayer = true, .state = "room", .tag = "right", .standing = "lose"}, "/player/room/right/lose"},
      {{.isPlayer = true, .state = "fin", .tag = "mid", .standing = "draw"}, "/player/fin/mid/draw"},
      {{.isPlayer = true, .state = "fin", .tag = "right", .standing = "lose"}, "/player/fin/right/lose"},
      {{.isPlayer = true, .state = "fin", .tag = "left", .standing = "win"}, "-"},
      {{.isPlayer = true, .isDuel = true, .state = "fin", .tag = "right", .standing = "win"},
       "/player/fin/right/win"},
      {{.isHost = true, .state = "lobby", .tag = "left"}, "/host/lobby/left"},
      {{.isHost = true, .state = "room", .tag = "mid", .paStanding = "win"}, "/host/room/mid"},
      {{.isHost = true, .state = "room", .tag = "right", .paStanding = "win", .pbStanding = "lose"},
       "/host/room/lose"},
      {{.state = "lobby", .tag = "right"}, "/audience/lobby/right"},
      {{.state = "fin", .tag = "left", .paStanding = "win", .pbStanding = "lose"}, "/audience/fin/win"},
      {{.state = "fin", .tag = "left", .paStanding = "lose", .pbStanding = "win"}, "/audience/fin/lose"},
      {{.state = "fin", .tag = "right", .paStanding = "lose", .pbStanding = "draw"}, "/audience/fin/draw"},
      {{.state = "room", .tag = "left"}, "-"},  // no first player, no standing
      {{.state = "match", .tag = "mid"}, "-"},
  };
  for (const Case& c : cases) {
    const Json* list = barr.list(c.ask);
    if (std::string(c.path) == "-") {
      EXPECT_EQ(list, nullptr) << c.ask.state << " " << c.ask.tag;
    } else {
      // Compares addresses, not contents: list() must point into table() itself. at() throws on a
      // path the data lacks, so a mistyped path fails the test.
      EXPECT_EQ(list, &t.at(Json::json_pointer(c.path))) << c.path;
    }
  }
  // In the rounds a player's opponent tab offers the same six lines whatever the standing.
  BarrAsk ask{.isPlayer = true, .state = "room", .tag = "right", .standing = "win"};
  // Copied by value because win and lose sit at different paths; the rule here is equal text, not
  // the same node.
  const Json win = *barr.list(ask);
  ask.standing = "draw";
  EXPECT_EQ(*barr.list(ask), win);
  ask.standing = "lose";
  EXPECT_EQ(*barr.list(ask), win);
}

}  // namespace
}  // namespace morvane::data
