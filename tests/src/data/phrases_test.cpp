#include <gtest/gtest.h>

#include "lib/_DS.hpp"
#include "src/data/barr.hpp"
#include "src/data/chat.hpp"

namespace {

using namespace morvane;

std::vector<std::string> firstOf(const Json& list, std::size_t n) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < n && i < list.size(); ++i) out.push_back(list[i]);
  return out;
}

// Level n offers the first n + 2 lines of each list, win first, then draw, then lose.
TEST(QuickChat, GetListGrowsByThreeALevelUpToAllLines) {
  const Chat chat;
  const Json& init = chat.init();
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
  const Json& lobby = barr.table()["player"]["lobby"];
  EXPECT_FALSE(lobby.contains("left"));
  EXPECT_EQ(lobby["right"].size(), 6u);
  EXPECT_TRUE(barr.table()["audience"]["fin"]["win"][0][0].is_string());
}

}  // namespace
