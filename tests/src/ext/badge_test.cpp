// The new-entry marks and their file.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/io/files.hpp"
#include "src/ext/_BADGE.hpp"
#include "tests/src/ext/user_fixture.hpp"

namespace {

using morvane::BADGE;
using morvane::Json;

using BadgeTest = morvane::testing::UserWorld;

// Exercises the store of new-entry marks: its lists per kind, its file, and its tie to the player
// record. BADGE() hands out one shared store, so marks stay in memory until a reset or a load
// replaces them. The file tests rely on this, clearing or damaging one side to see what the other
// gives back.
TEST_F(BadgeTest, MarksAreKeptOncePerKindInOrder) {
  morvane::BadgeStore& badges = BADGE();
  EXPECT_EQ(badges.data(), (Json{{"item", Json::array()}, {"skill", Json::array()}, {"avatar", Json::array()},
                                 {"collection", Json::array()}}));
  badges.add("item", 3);
  badges.add("item", 1);
  badges.add("item", 3);
  badges.add("skill", 2);
  // Adding 3, 1, 3 gives [3, 1]: the repeated 3 is dropped and the order of adding is kept, not
  // sorted.
  EXPECT_EQ(badges.data()["item"], Json::array({3, 1}));
  EXPECT_EQ(badges.count("item"), 2);
  EXPECT_TRUE(badges.has("item", 1));
  EXPECT_FALSE(badges.has("item", 2));

  badges.reset("skill");
  EXPECT_EQ(badges.count("skill"), 0);
  EXPECT_EQ(badges.count("item"), 2);
  EXPECT_EQ(badges.count("pet"), 0);
  EXPECT_FALSE(badges.has("pet", 1));
  badges.add("pet", 4);  // a kind of its own starts its list
  EXPECT_TRUE(badges.has("pet", 4));
  // Without a kind the reset empties the standard lists and also removes kinds added later, such
  // as "pet".
  badges.reset();
  EXPECT_EQ(badges.count("item"), 0);
  EXPECT_FALSE(badges.data().contains("pet"));
}

TEST_F(BadgeTest, FileIsEncipheredWithoutTwinAndKeepsExtraKinds) {
  morvane::BadgeStore& badges = BADGE();
  badges.add("avatar", 5);
  badges.add("pet", 2);
  badges.save();
  const auto raw = eng::io::readAll(roots.documents() + "/badge.es");
  ASSERT_TRUE(raw);
  EXPECT_EQ(raw->find("avatar"), std::string::npos) << "enciphered";
  EXPECT_FALSE(std::filesystem::exists(roots.documents() + "/badge.es.bk"));

  // Memory is cleared first, so the marks found after the load can only come from the file.
  badges.reset();
  badges.load();
  EXPECT_TRUE(badges.has("avatar", 5));
  EXPECT_TRUE(badges.has("pet", 2));
  EXPECT_EQ(badges.count("collection"), 0);

  ASSERT_TRUE(eng::io::writeAll(roots.documents() + "/badge.es", "not a badge file"));
  // An unreadable file does not leave the old marks in place: avatar 5 and pet 2 are dropped for
  // four empty lists.
  badges.load();
  EXPECT_EQ(badges.data(), (Json{{"item", Json::array()}, {"skill", Json::array()}, {"avatar", Json::array()},
                                 {"collection", Json::array()}}));
}

TEST_F(BadgeTest, ThePlayerRecordLoadsAndSavesTheMarks) {
  // The file must be in place before user.reset(), which is the call that loads it into the store.
  putSaved("badge.es", {{"item", {7}}, {"skill", "junk"}});
  user.reset();
  EXPECT_TRUE(BADGE().has("item", 7));
  EXPECT_EQ(BADGE().count("skill"), 0) << "a kind that is no list stays empty";
  BADGE().add("collection", 9);
  user.save();
  EXPECT_EQ(readSaved("badge.es")["collection"], Json::array({9}));
}

}  // namespace
