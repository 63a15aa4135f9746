// The daily gem table through the test driver: the rows a new player and a player with three
// candidates see, sold-out marks across reopenings and the 12 hours restarted by a purchase, the coin
// offer, lost, damaged, tampered and future-dated files, shortages, and two rows tapped in one frame;
// screens/gem-list.png.
#include <gtest/gtest.h>

#include "engine/display/text.hpp"
#include "tests/src/dialog/exchange_world.hpp"

namespace morvane::testing {
namespace {

using GemTable = ExchangeWorld;

// Wall-clock times are in seconds here, so an advance of 6 * kHour moves the clock on by 21600.
constexpr double kHour = 3600;
// An explicit object, because a default-constructed Json is null while the saved table writes {}
// for an empty row.
const Json E = Json::object();  // an empty row

// Gives one code per row in table order, empty rows included, so the last entry belongs to the
// last row.
std::vector<std::string> codesOf(const dialog::GemTable& t) {
  std::vector<std::string> out;
  for (const auto& o : t) out.push_back(o.code);
  return out;
}

// Owning nothing leaves no candidates, so apart from the coin offer every row has to be a question
// mark.
TEST_F(GemTable, ANewPlayerSeesTheCoinOfferAndFourEmptyRows) {
  ownOnly({});
  open("dialog.gemList");
  // Rows on screen count from 1 while the saved array counts from 0: row 1 here is element 0 of
  // the file.
  EXPECT_EQ(text(row(kGemList, 1) + ".name"), "金幣 x500");
  EXPECT_EQ(text(row(kGemList, 1) + ".price.amount"), "1");
  for (int i = 2; i <= 5; ++i) EXPECT_TRUE(has(row(kGemList, i) + ".question")) << i;
  // The hint for an empty list stays hidden, since the table has five rows even when four of them
  // hold no offer.
  EXPECT_FALSE(visible(std::string(kGemList) + ".dialog.empty"));
  // Compares the whole saved table, so an added or missing field fails here as well as a wrong
  // value.
  EXPECT_EQ(saved(dialog::kGemTableFile),
            Json::parse(R"([{"type":"coin","code":"coin","gem":1,"amount":500,"isBought":false},{},{},{},{}])"));
  // The gem row of the item list is marked seen.
  for (const auto& r : user().data().itemList)
    if (r->code == "gem") {
      EXPECT_EQ(r->status, data::status::normal);
    }
}

// Prices here are gold 1, chest_4 2 and dice_2 3, beside the coin offer at 1.
TEST_F(GemTable, ThreeCandidatesAreSortedByPriceBeforeOneEmptyRow) {
  ownOnly({"dice_2", "gold", "chest_4"});
  // Owned rows that are no candidates: a deprecated item and a booster.
  for (const char* code : {"candle_3", "booster_ans"}) user().data().itemList.push_back(data::findItem(user().ds(), code));
  setGems(10);
  open("dialog.gemList");
  // The reader's result has to be tested before it is dereferenced, because a table it rejects
  // gives none.
  const auto table = dialog::readGemTable(saved(dialog::kGemTableFile), user().ds());
  ASSERT_TRUE(table);
  auto codes = codesOf(*table);
  EXPECT_EQ(codes.back(), "");
  std::vector<double> prices;
  for (const auto& o : *table) prices.push_back(o.gem);
  // An empty row reads as price 0 yet stands last: only the offers are ordered by price, and the
  // empty rows follow them.
  EXPECT_EQ(prices, (std::vector<double>{1, 1, 2, 3, 0}));
  // The empty row's code is dropped and the rest sorted, because the coin offer and gold both cost
  // 1 and their order among themselves is not checked.
  codes.pop_back();
  std::sort(codes.begin(), codes.end());
  EXPECT_EQ(codes, (std::vector<std::string>{"chest_4", "coin", "dice_2", "gold"}));
  EXPECT_EQ(text(row(kGemList, 4) + ".name"), "幸運骰子 x3");
  EXPECT_TRUE(has(row(kGemList, 4) + ".badge"));  // above 2 gems
  // Row 3 costs exactly 2 gems and has no badge, so the limit itself does not count as above it.
  EXPECT_FALSE(has(row(kGemList, 3) + ".badge"));
  EXPECT_TRUE(has(row(kGemList, 5) + ".question"));
}

// Counted from the first drawing, the purchase comes at 6 hours, the sold-out check at 17 and the
// new table at 18. Without the restart the table would already have expired at 12, and the check
// at 17 would find the mark gone.
TEST_F(GemTable, APurchaseMarksTheOfferSoldOutAndRestartsTheTwelveHours) {
  ownOnly({"chest_4"});
  setGems(5);
  wall().set(1'000'000);
  open("dialog.gemList");
  closeBy("dialog.gemList");
  wall().advance(6 * kHour);
  // Counted before the purchase, so the later check measures the gain and does not depend on the
  // amount ownOnly leaves.
  const double chests = held("chest_4");
  open("dialog.gemList");
  ASSERT_EQ(text(row(kGemList, 2) + ".name"), "高級福袋 x1");
  ASSERT_TRUE(tap(row(kGemList, 2)));
  EXPECT_EQ(text(std::string(kConfirm) + ".dialog.title"), "兌換: 高級福袋 x 1 ?");
  EXPECT_EQ(text(std::string(kConfirm) + ".dialog.msg"), "需要寶石:2");
  confirmYes();
  // 5 gems less the price of 2.
  EXPECT_EQ(user().data().gem(), 3);
  EXPECT_EQ(held("chest_4"), chests + 1);
  EXPECT_TRUE(until([&] { return shown("dialog.lottery"); }));
  EXPECT_TRUE(gone("dialog.gemList"));
  // The reveal is removed directly to free the screen for the next opening of the list.
  storyboard().removeScene("dialog.lottery");

  // 17 hours after the drawing, 11 after the purchase: still the same table, sold out.
  wall().advance(11 * kHour);
  open("dialog.gemList");
  EXPECT_EQ(text(row(kGemList, 2) + ".sold"), "今日已售完");
  // A tap on the sold-out row must lead nowhere: no confirmation comes up and the 3 gems stay.
  ASSERT_TRUE(tap(row(kGemList, 2)));
  EXPECT_FALSE(shown("dialog.confirm"));
  EXPECT_EQ(user().data().gem(), 3);
  closeBy("dialog.gemList");

  // 12 hours after the purchase: a new table.
  wall().advance(1 * kHour);
  open("dialog.gemList");
  // Exactly 12 hours after the purchase already counts as expired, so the boundary belongs to the
  // new table.
  EXPECT_FALSE(has(row(kGemList, 2) + ".sold"));
  // chest_4 is the one owned candidate, so the new drawing offers it in row 2 again at 2 gems,
  // this time without the mark.
  EXPECT_EQ(text(row(kGemList, 2) + ".price.amount"), "2");
}

// Two rounds show that the first exchange does not close the offer. Of 3 gems 1 is left, and the
// coins are 500 up after round one and 1000 after round two.
TEST_F(GemTable, TheCoinOfferStaysForSaleAfterEveryExchange) {
  ownOnly({});
  setGems(3);
  // Read once before the loop, which is why the expected gain below is multiplied by the round.
  const double coins = user().data().coin();
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    open("dialog.gemList");
    ASSERT_TRUE(tap(row(kGemList, 1)));
    // The coin row leads to its own exchange dialog, which takes the list's place.
    ASSERT_TRUE(until([&] { return shown("dialog.gemToCoin"); }, 300));
    EXPECT_TRUE(gone("dialog.gemList"));
    ASSERT_TRUE(tap("'src.dialog.gemToCoin'.dialog.btnYes"));
    ASSERT_TRUE(gone("dialog.gemToCoin"));
    EXPECT_EQ(user().data().coin(), coins + 500 * round);
  }
  EXPECT_EQ(user().data().gem(), 1);
  // The fallback is true, so a saved row that lost its isBought field fails the check too.
  EXPECT_EQ(saved(dialog::kGemTableFile)[0].value("isBought", true), false);
}

// Each way of spoiling the file is followed by an opening that must end in a readable table with
// the coin offer first.
TEST_F(GemTable, ALostOrDamagedFileGivesAFreshTable) {
  ownOnly({"gold", "dice_1"});
  const struct {
    const char* what;
    // Runs while the dialog is closed, between one visit and the next, so the following opening
    // has to read what it left.
    std::function<void()> spoil;
  } cases[] = {
      {"deleted", [] { fileLayer().delete_(dialog::kGemTableFile, "doc"); }},
      {"not enciphered", [] { fileLayer().save("[{},{},{},{},{}]", dialog::kGemTableFile, "doc"); }},
      {"cut short", [] {
         // There is a file to halve because the opening in the case before wrote a fresh one. A
         // new case that leaves no file must not come directly before this.
         const std::string all = *fileLayer().load(dialog::kGemTableFile, "doc");
         fileLayer().save(all.substr(0, all.size() / 2), dialog::kGemTableFile, "doc");
       }},
      {"not JSON", [] { fileLayer().save("", dialog::kGemTableFile, "doc"); }},
  };
  // This first visit writes the file that the first case deletes.
  open("dialog.gemList");
  closeBy("dialog.gemList");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.spoil();
    open("dialog.gemList");
    const auto table = dialog::readGemTable(saved(dialog::kGemTableFile), user().ds());
    ASSERT_TRUE(table);
    EXPECT_EQ((*table)[0].code, "coin");
    EXPECT_EQ(text(row(kGemList, 1) + ".price.amount"), "1");
    closeBy("dialog.gemList");
  }
}

// Saved tables that would steer the economy: each is drawn anew, and nothing is paid or granted.
TEST_F(GemTable, TamperedFilesAreDrawnAnewAndNothingChanges) {
  // gold and dice_2 are owned, so a row for gold is refused for its numbers and not for being
  // unowned.
  ownOnly({"gold", "dice_2"});
  setGems(4);
  setAncoins(6);
  const double coins = user().data().coin();
  // Starts from the genuine offer, so the coin cases below differ from it in the amount alone.
  const Json coin = dialog::coinOffer().toJson();
  // Price and amount are Json and not numbers, which lets a case hand in a fraction or a text such
  // as "1".
  const auto item = [](const char* code, Json gem, Json amount) {
    return Json{{"type", "item"}, {"code", code}, {"gem", gem}, {"amount", amount}, {"isBought", false}};
  };
  auto coinWith = [&](Json amount) {
    Json c = coin;
    c["amount"] = amount;
    return c;
  };
  // The gold rows are variations on 1 gem for 2 pieces, which the screenshot test below uses in a
  // table that is accepted. Four and six rows stand on either side of the required five.
  const struct {
    const char* what;
    Json table;
  } cases[] = {
      {"an item for 0 gems", Json::array({coin, item("gold", 0, 2), E, E, E})},
      {"a coin rate of 10^12", Json::array({coinWith(1e12), E, E, E, E})},
      {"a coin rate of 0", Json::array({coinWith(0), E, E, E, E})},
      {"a fractional price", Json::array({coin, item("gold", 0.5, 2), E, E, E})},
      {"a negative amount", Json::array({coin, item("gold", 1, -5), E, E, E})},
      {"an unknown code", Json::array({coin, item("nothing", 1, 1), E, E, E})},
      {"a booster", Json::array({coin, item("booster_ans", 1, 3), E, E, E})},
      {"the price as text", Json::array({coin, item("gold", "1", 2), E, E, E})},
      {"four rows", Json::array({coin, E, E, E})},
      {"six rows", Json::array({coin, E, E, E, E, E})},
      {"no list", Json{{"rows", 5}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The same call saves the accepted table of the screenshot test, so a redraw here can only
    // come from the contents.
    ASSERT_TRUE(fileLayer().saveData(dialog::kGemTableFile, c.table, "doc", true, false));
    open("dialog.gemList");
    const Json now = saved(dialog::kGemTableFile);
    // Two checks are needed: the bad table was replaced, and what replaced it passes the reader.
    EXPECT_NE(now, c.table);
    EXPECT_TRUE(dialog::readGemTable(now, user().ds()));
    EXPECT_EQ(text(row(kGemList, 1) + ".name"), "金幣 x500");
    closeBy("dialog.gemList");
    // The balances are compared with the starting ones after every case, so a change made by
    // merely opening the dialog shows up under that case's name.
    EXPECT_EQ(user().data().coin(), coins);
    EXPECT_EQ(user().data().gem(), 4);
    EXPECT_EQ(held("ancoin"), 6);
  }
  // The ancient-coin table's file is checked in the same way.
  const struct {
    // In these rows `value` names the piece and `req` is its price in ancient coins. 33 is the
    // first whole price above the limit, and the values 1 and 2 belong to one series, of which a
    // table may hold a single piece.
    const char* what;
    Json table;
  } ancoinCases[] = {
      {"a price of -100", Json::array({Json{{"value", 1}, {"req", -100}}})},
      {"a price above 32", Json::array({Json{{"value", 1}, {"req", 33}}})},
      {"no such piece", Json::array({Json{{"value", 100000}, {"req", 5}}})},
      {"two pieces of one series", Json::array({Json{{"value", 1}, {"req", 5}}, Json{{"value", 2}, {"req", 5}}})},
      {"eight rows", Json(std::vector<Json>(8, Json{{"value", 1}, {"req", 5}}))},
  };
  for (const auto& c : ancoinCases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(fileLayer().saveData(dialog::kAncoinTableFile, c.table, "doc", true, false));
    open("dialog.ancoinList");
    const Json now = saved(dialog::kAncoinTableFile);
    EXPECT_NE(now, c.table);
    EXPECT_TRUE(dialog::readAncoinTable(now, user().ds()));
    closeBy("dialog.ancoinList");
    EXPECT_EQ(user().data().coin(), coins);
    EXPECT_EQ(user().data().gem(), 4);
    EXPECT_EQ(held("ancoin"), 6);
  }
}

// With 2 gems the coin offer at 1 can be paid, while the dice at 3 are one gem short, so both
// colours appear in one table.
TEST_F(GemTable, AShortPlayerSeesARedPriceAndTheShortageDialog) {
  ownOnly({"dice_2"});
  setGems(2);
  open("dialog.gemList");
  // Reads the colour the label is drawn with, since a shortage changes the colour and not the
  // text.
  auto price = [&](int i) { return driver.find(row(kGemList, i) + ".price.amount")->fill().color; };
  EXPECT_EQ(price(1), (eng::Color{1, 1, 1, 1}));
  EXPECT_EQ(price(2), (eng::Color{1, 0.25, 0.25, 1}));
  ASSERT_TRUE(tap(row(kGemList, 2)));
  EXPECT_TRUE(until([&] { return shown("dialog.resourceNotEnough"); }, 300));
  // The shortage is found at the tap, before a confirmation is ever asked for.
  EXPECT_FALSE(shown("dialog.confirm"));
  EXPECT_TRUE(gone("dialog.gemList"));
  EXPECT_EQ(user().data().gem(), 2);
}

// Both rows tapped before a frame passes: one confirmation, one payment, one item.
TEST_F(GemTable, ASecondRowTappedInTheSameFramePaysOnce) {
  // 5 gems would pay for both rows, 2 for the chest and 3 for the dice. A second purchase would
  // therefore not be stopped by a shortage and would show in the balance.
  ownOnly({"chest_4", "dice_2"});
  setGems(5);
  open("dialog.gemList");
  const double chests = held("chest_4"), dice = held("dice_2");
  for (int i : {2, 3}) {
    // Raw touches go out with no step between them, so both rows are pressed and released before
    // the list can react to the first.
    const eng::Bounds b = driver.get(row(kGemList, i))->contentBounds();
    driver.touch(eng::TouchPhase::Began, b.centre().x, b.centre().y);
    driver.touch(eng::TouchPhase::Ended, b.centre().x, b.centre().y);
  }
  steps(20);
  // The list reports one release of the two; whichever it is, it is bought once.
  const std::string title = text(std::string(kConfirm) + ".dialog.title");
  // The title tells which row won, and the expected amounts below follow from it.
  const bool chest = title == "兌換: 高級福袋 x 1 ?";
  ASSERT_TRUE(chest || title == "兌換: 幸運骰子 x 3 ?") << title;
  confirmYes();
  // The extra steps leave a second confirmation time to appear before its absence is checked.
  steps(60);
  EXPECT_FALSE(shown("dialog.confirm"));
  // The chest leaves 5 - 2 = 3 gems and the dice 5 - 3 = 2.
  EXPECT_EQ(user().data().gem(), chest ? 3 : 2);
  EXPECT_EQ(held("chest_4"), chests + (chest ? 1 : 0));
  EXPECT_EQ(held("dice_2"), dice + (chest ? 0 : 3));
}

// Gems spent between the tap and "確定" are checked again at "確定": nothing is paid or granted.
TEST_F(GemTable, TheCheckIsMadeAgainAtConfirm) {
  ownOnly({"dice_2"});
  // Exactly the price of the dice, so the first check at the tap passes.
  setGems(3);
  open("dialog.gemList");
  const double dice = held("dice_2");
  ASSERT_TRUE(tap(row(kGemList, 2)));
  // The balance drops below the price while the confirmation is on its way, which leaves the
  // second check to refuse it.
  setGems(1);
  confirmYes();
  EXPECT_EQ(user().data().gem(), 1);
  EXPECT_EQ(held("dice_2"), dice);
  EXPECT_TRUE(until([&] { return shown("dialog.resourceNotEnough"); }, 300));
  // Element 1 is row 2 on screen. The row must not be marked sold when the payment was refused.
  EXPECT_FALSE(saved(dialog::kGemTableFile)[1].value("isBought", true));
}

TEST_F(GemTable, DecliningChangesNothingAndKeepsTheTableOpen) {
  ownOnly({"chest_4"});
  setGems(5);
  open("dialog.gemList");
  ASSERT_TRUE(tap(row(kGemList, 2)));
  ASSERT_TRUE(until([&] { return shown("dialog.confirm"); }, 300));
  ASSERT_TRUE(tap(std::string(kConfirm) + ".dialog.btnNo"));
  // The confirmation has to be gone before the row is tapped a second time.
  ASSERT_TRUE(gone("dialog.confirm"));
  EXPECT_TRUE(shown("dialog.gemList"));
  EXPECT_EQ(user().data().gem(), 5);
  // The row can be bought afterwards.
  ASSERT_TRUE(tap(row(kGemList, 2)));
  EXPECT_TRUE(until([&] { return shown("dialog.confirm"); }, 300));
}

// A file stamped later than now (the clock was set back) is expired, sold-out marks and all.
TEST_F(GemTable, AFutureDatedFileCountsAsExpired) {
  ownOnly({"chest_4"});
  // This is "now" for the whole test, and both rewritten files must carry it as their time.
  wall().set(2'000'000);
  ASSERT_TRUE(fileLayer().saveData(
      dialog::kGemTableFile,
      Json::array({dialog::coinOffer().toJson(),
                   Json{{"type", "item"}, {"code", "chest_4"}, {"gem", 2}, {"amount", 1}, {"isBought", true}}, E, E, E}),
      "doc", true, false));
  // The time is set after saving, because writing a file gives it a new time.
  ASSERT_TRUE(eng::io::setModification(pathOf(dialog::kGemTableFile), 2'000'000 + 30 * 24 * kHour));
  open("dialog.gemList");
  EXPECT_FALSE(has(row(kGemList, 2) + ".sold"));
  // A modification time equal to the wall clock shows that the file was written again and not just
  // ignored.
  EXPECT_EQ(modified(dialog::kGemTableFile), 2'000'000);
  closeBy("dialog.gemList");

  ASSERT_TRUE(fileLayer().saveData(dialog::kAncoinTableFile, Json::array(), "doc", true, false));
  // One second ahead is already enough, so there is no tolerance for small differences.
  ASSERT_TRUE(eng::io::setModification(pathOf(dialog::kAncoinTableFile), 2'000'000 + 1));
  open("dialog.ancoinList");
  EXPECT_FALSE(saved(dialog::kAncoinTableFile).empty());
  EXPECT_EQ(modified(dialog::kAncoinTableFile), 2'000'000);
}

// The table is saved beforehand instead of drawn, which keeps the picture the same on every run.
// At 3 gems it shows a sold row, two offers within reach and a ticket at 5 that is not.
TEST_F(GemTable, Screenshot) {
  ownOnly({"gold", "chest_4", "dice_2", "ticket"});
  setGems(3);
  ASSERT_TRUE(fileLayer().saveData(
      dialog::kGemTableFile,
      Json::array({dialog::coinOffer().toJson(),
                   Json{{"type", "item"}, {"code", "gold"}, {"gem", 1}, {"amount", 2}, {"isBought", true}},
                   Json{{"type", "item"}, {"code", "chest_4"}, {"gem", 2}, {"amount", 1}, {"isBought", false}},
                   Json{{"type", "item"}, {"code", "dice_2"}, {"gem", 3}, {"amount", 3}, {"isBought", false}},
                   Json{{"type", "item"}, {"code", "ticket"}, {"gem", 5}, {"amount", 1}, {"isBought", false}}}),
      "doc", true, false));
  open("dialog.gemList");
  // A sold mark cannot come from a fresh drawing, so this also shows that the saved table was
  // accepted.
  EXPECT_TRUE(has(row(kGemList, 2) + ".sold"));
  shoot("gem-list.png");
}

}  // namespace
}  // namespace morvane::testing
