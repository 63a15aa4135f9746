/*
 * Checks the typed records the data store builds for avatars and backdrops: derived image paths,
 * defaults, parsed prices and gifts, and random chat lines. A test first loads a table, from its
 * data file or from inline JSON, and then reads it by code, by one-based position or row by row.
 * Lookups hand out shared pointers to stored rows, so a status written through the store shows in
 * the next lookup. Malformed fields either fall back to defaults or stop the load, depending on
 * the field.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "src/data/article.hpp"
#include "src/data/avatar.hpp"
#include "tests/src/data/data_fixture.hpp"

#include <set>

namespace morvane::data {
namespace {

using Offset = std::array<double, 2>;

std::shared_ptr<AvatarRecord> avatar(const RowPtr& row) { return rowAs<AvatarRecord>(row); }

struct AvatarTable : testing::GameData {
  // Tests dereference the result directly, so the code passed here must exist in the loaded table.
  std::shared_ptr<AvatarRecord> row(std::string_view code) { return findAvatar(ds, code); }

  // Loads "avatar" from the given rows instead of the data file.
  void loadRows(const char* rows) { ds.load("avatar", std::make_unique<AvatarSet>(Json::parse(rows))); }
};

TEST_F(AvatarTable, LoadCompletesEveryRowAndPublishesAvatar) {
  Rows& rows = ds.load("avatar").data;
  ASSERT_EQ(rows.size(), 91u);
  // The addresses are compared: the published global is the table's own row list, not a copy that
  // could go stale.
  EXPECT_EQ(ds.published("_AVATAR"), &rows);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    auto r = avatar(rows[i]);
    ASSERT_TRUE(r);
    // Ids and index positions count from one, so rows[0] has id 1 and rows[90] has id 91.
    EXPECT_EQ(r->id, static_cast<int>(i) + 1);
    EXPECT_EQ(ds.loaded("avatar")->index.positionOf(r->code), r->id);
    EXPECT_EQ(r->type, "avatar");
    EXPECT_EQ(r->model.path, "img/avatar/" + r->code + "/m.png");
    EXPECT_EQ(r->pic.path, "img/avatar/" + r->code + "/p.png");
    // Five is the number of kinds (open, win, draw, lose, last), not of lines; starters state no
    // chat and still write all five.
    EXPECT_EQ(r->toJson()["chat"].size(), 5u) << r->code;
  }
  auto user1 = row("user_1");
  // user_1 states no model in the data file, so 0.49 is the default scale, while the 0.7 of user_3
  // comes from its row.
  EXPECT_EQ(user1->model.scale, 0.49);
  EXPECT_EQ(user1->model.offset, (Offset{0, 0}));
  EXPECT_EQ(user1->model.color, "white");
  EXPECT_EQ(user1->dialog, (Offset{0, 0}));
  EXPECT_EQ(row("user_3")->model.scale, 0.7);
  EXPECT_EQ(row("user_5")->gender, 0);
  EXPECT_EQ(row("giveup")->gender, 1);

  // The portrait keeps its defaults, also where a row states an empty `pic`.
  auto rocker = row("rocker");
  EXPECT_EQ(rocker->pic.scale, 1);
  EXPECT_EQ(rocker->pic.color, "white");
  auto diver = row("diver");
  EXPECT_EQ(diver->model.rotation, -10);
  EXPECT_EQ(diver->model.color, "blue");
  EXPECT_FALSE(row("ronin")->model.rotation);
  EXPECT_EQ(row("ronin")->article, "jp_1");
  EXPECT_EQ(row("ronin")->music, "play_boss_2");
  EXPECT_FALSE(row("tutor")->music);
}

// Only the starters are owned from the start; every other row is disabled until the player acts.
TEST_F(AvatarTable, StatusDefaultsToDisabledAndStartersAreNormal) {
  std::vector<std::string> owned;
  for (const RowPtr& r : ds.load("avatar").data)
    if (avatar(r)->status != status::disabled) owned.push_back(r->code);
  // Comparing vectors also pins the table order of the starters.
  EXPECT_EQ(owned, (std::vector<std::string>{"user_1", "user_2", "user_3", "user_4", "user_5", "user_6",
                                             "user_7", "user_8"}));
  for (const RowPtr& r : ds.getAll("avatar")) EXPECT_TRUE(avatar(r)->status == status::disabled || avatar(r)->status == status::normal);

  // The player's state is written into the very rows of the table.
  ds.set("avatar", 11, "status", status::sale);
  // Id 11 is ronin, because giveup, tutor and the eight starters take 1 to 10.
  EXPECT_EQ(row("ronin")->status, status::sale);
  // A write with the wrong type throws, unlike a wrong type in a loaded row, which falls back to
  // disabled.
  EXPECT_THROW(ds.set("avatar", 11, "status", "sale"), ProgrammingError);
}

// A price is an object keyed by resource and a gift is text, yet both become lists of type, code
// and amount: "attr#chatlv=1" gives attr, chatlv and 1. A bare key such as "coin" gets the type
// item.
TEST_F(AvatarTable, PricesGiftsAndPrizesAreParsedAsTheirFormsSay) {
  ds.load("avatar");
  auto ronin = row("ronin");
  ASSERT_TRUE(ronin->price);
  ASSERT_EQ(ronin->price->size(), 2u);
  EXPECT_EQ((*ronin->price)[0].type, "item");
  EXPECT_EQ((*ronin->price)[0].code, "coin");
  EXPECT_EQ((*ronin->price)[0].amount, 500);
  EXPECT_EQ((*ronin->price)[1].code, "gem");
  EXPECT_EQ((*ronin->price)[1].amount, 0);  // a gem price of 0 keeps its entry
  ASSERT_TRUE(ronin->gift);
  ASSERT_EQ(ronin->gift->size(), 1u);
  EXPECT_EQ((*ronin->gift)[0].type, "item");
  EXPECT_EQ((*ronin->gift)[0].code, "chest_1");
  EXPECT_EQ((*ronin->gift)[0].amount, 3);
  EXPECT_EQ(ronin->desc, "★贈品: 小福袋x3");
  EXPECT_FALSE(ronin->prize);

  auto explorer = row("explorer");
  EXPECT_EQ((*explorer->price)[0].amount, 2500000);
  EXPECT_EQ((*explorer->price)[1].amount, 1);

  // The four chat-level gifts take the quick-chat level from 1 to 5.
  std::vector<std::string> chatGifts;
  for (const RowPtr& r : ds.getAll("avatar")) {
    auto a = avatar(r);
    // The gift is tested first because front() needs a list, and rows without a gift hold none.
    if (a->gift && a->gift->front().type == "attr" && a->gift->front().code == "chatlv") {
      chatGifts.push_back(a->code);
      EXPECT_EQ(a->gift->front().amount, 1);
      EXPECT_EQ(a->desc, "★贈品: 對話+3");
    }
  }
  EXPECT_EQ(chatGifts, (std::vector<std::string>{"lawyer", "maid", "miko", "explorer"}));

  // A deity pays its prize, kept as text, and is never sold.
  auto odin = row("odin");
  EXPECT_EQ(odin->prize, "gem=1");
  EXPECT_FALSE(odin->price);
  EXPECT_FALSE(odin->gift);
  // Gender 8 marks a deity, whose row has a prize in place of price and gift.
  EXPECT_EQ(odin->gender, 8);
  EXPECT_EQ(odin->status, status::disabled);
}

TEST_F(AvatarTable, RowKeysOverrideTheDefaultsKeyByKey) {
  // Row a states only part of each record: its model keeps the default colour beside its own scale
  // and offset, and both paths still come from the code.
  loadRows(R"([{"code": "a", "model": {"scale": 0.6, "offset": [5, -7]}, "pic": {"color": "red"},
                "dialog": [-20, 40], "chat": {"win": ["w1", "w2", 3]}},
               {"code": "b", "model": "not a record", "gender": 1.5, "status": 2.5}])");
  auto a = row("a");
  EXPECT_EQ(a->model.path, "img/avatar/a/m.png");
  EXPECT_EQ(a->model.scale, 0.6);
  EXPECT_EQ(a->model.offset, (Offset{5, -7}));
  EXPECT_EQ(a->model.color, "white");
  EXPECT_EQ(a->pic.path, "img/avatar/a/p.png");
  EXPECT_EQ(a->pic.color, "red");
  EXPECT_EQ(a->dialog, (Offset{-20, 40}));
  // The number 3 is dropped from the list without affecting the two strings around it.
  EXPECT_EQ(a->chat.win, (std::vector<std::string>{"w1", "w2"}));
  EXPECT_TRUE(a->chat.open.empty() && a->chat.last.empty());
  EXPECT_FALSE(a->price);
  // Fields of the wrong type count as absent.
  auto b = row("b");
  EXPECT_EQ(b->model.scale, 0.49);
  // 1.5 and 2.5 are numbers but not whole ones; they are ignored rather than rounded.
  EXPECT_EQ(b->gender, 0);
  EXPECT_EQ(b->status, status::disabled);
}

TEST_F(AvatarTable, APriceOfTheWrongFormStopsTheLoad) {
  for (const char* rows : {R"([{"code": "a", "price": 500}])", R"([{"code": "a", "gift": true}])"}) {
    try {
      loadRows(rows);
      ADD_FAILURE() << rows;
    } catch (const ProgrammingError& e) {
      EXPECT_STREQ(e.what(), "[DS]:parseRs..格式錯誤");
    }
    // A failed load must leave no half-built table, so the same store can take the next rows.
    EXPECT_FALSE(ds.isLoaded("avatar"));
  }
  loadRows(R"([{"code": "a", "price": {"coin": 10, "gem": 0}, "gift": "gem=1"}])");
  EXPECT_EQ(row("a")->price->size(), 2u);
}

// Callers draw an unknown player's avatar as user_1 and an unknown boss as giveup: both rows exist
// and a code or position no row has gives nothing.
TEST_F(AvatarTable, UnknownCodesAndPositionsGiveNothingSoCallersFallBack) {
  ds.load("avatar");
  EXPECT_FALSE(ds.find("avatar", "nobody"));
  EXPECT_FALSE(ds.find("avatar", 0));
  // Positions run from 1 to 91, so 0 and 92 are the nearest ones outside.
  EXPECT_FALSE(ds.find("avatar", 92));
  EXPECT_EQ(ds.find("avatar", 91)->code, "odin");
  // The third argument is the row to return when nothing matches; it is looked up before the outer
  // search runs, needed or not.
  EXPECT_EQ(ds.find("avatar", "nobody", ds.find("avatar", "user_1"))->id, 3);
  EXPECT_EQ(ds.find("avatar", "nobody", ds.find("avatar", "giveup"))->id, 1);
}

TEST_F(AvatarTable, PickDrawsEveryLineOfAListAndNothingFromAnEmptyOne) {
  ds.load("avatar");
  eng::Rng rng(7);
  auto ronin = row("ronin");
  std::set<std::string> seen;
  // With three lines drawn evenly, 60 draws miss a given one with a chance of (2/3)^60, about 3 in
  // 100 billion, and the fixed seed makes each run repeat the same draws.
  for (int i = 0; i < 60; ++i) {
    auto line = ronin->chat.pick("win", rng);
    ASSERT_TRUE(line);
    seen.insert(*line);
  }
  EXPECT_EQ(seen, std::set<std::string>(ronin->chat.win.begin(), ronin->chat.win.end()));
  EXPECT_EQ(ronin->chat.pick("last", rng), "你贏了，可敬的對手");
  // Nothing is drawn in three cases: a kind with no lines, a row without any chat, and a kind that
  // does not exist ("fin").
  EXPECT_FALSE(row("giveup")->chat.pick("win", rng));
  EXPECT_FALSE(row("user_1")->chat.pick("open", rng));
  EXPECT_FALSE(ronin->chat.pick("fin", rng));
}

TEST_F(AvatarTable, ArticleRowsDeriveTheirPathAndPlacement) {
  Rows& rows = ds.load("article").data;
  ASSERT_EQ(rows.size(), 59u);
  EXPECT_FALSE(ds.published("_ARTICLE"));
  auto doctor = findArticle(ds, "doctor_1");
  EXPECT_EQ(doctor->id, 25);
  EXPECT_EQ(doctor->path, "img/article/doctor_1.png");
  EXPECT_EQ(doctor->scale, 0.9);
  // x and y are the two halves of the row's offset, [30, -5].
  EXPECT_EQ(doctor->x, 30);
  EXPECT_EQ(doctor->y, -5);
  EXPECT_EQ(doctor->shownAlpha(), 0.5);
  // Every boss's backdrop is a row of the table.
  for (const RowPtr& r : ds.load("avatar").data) {
    // The backdrop is optional, so rows without one are skipped.
    if (auto code = avatar(r)->article) {
      EXPECT_TRUE(ds.find("article", *code)) << r->code;
    }
  }

  ds.reload("article", std::make_unique<ArticleSet>(
                            Json::parse(R"([{"code": "plain"}, {"code": "own", "offset": [4, 6], "x": -2}])")));
  auto plain = findArticle(ds, "plain");
  EXPECT_EQ(plain->scale, 0.5);
  EXPECT_EQ(plain->offset, (Offset{0, 0}));
  EXPECT_FALSE(plain->alpha);
  // The record keeps alpha unset and only shownAlpha() supplies 0.4, so a reader can still tell a
  // stated value from the fallback.
  EXPECT_EQ(plain->shownAlpha(), 0.4);
  auto own = findArticle(ds, "own");
  EXPECT_EQ(own->id, 2);
  EXPECT_EQ(own->x, -2);  // the row's own x wins over its offset
  // No y is stated, so it still comes from the offset: each axis is decided on its own.
  EXPECT_EQ(own->y, 6);
}

}  // namespace
}  // namespace morvane::data
