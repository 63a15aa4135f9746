// The gem-to-coin exchanges: the batch choices, one gem and a batch through the picker, a rate other
// than 500, the single exchange at 0 gems, on a double tap and with options that name no exchange;
// screens/gem-to-coin.png and screens/gem-to-coin-batch.png.
#include <gtest/gtest.h>

#include <numeric>

#include "tests/src/dialog/exchange_world.hpp"

namespace morvane::testing {
namespace {

using GemToCoin = ExchangeWorld;

// The quotes hold the scene name together, whose dots would otherwise read as steps of the object
// path.
constexpr const char* kDialog = "'src.dialog.gemToCoin'";
constexpr const char* kSingle = "'src.dialog.exchange'";

// Both ends are included: range(20, 910, 10) gives 90 values. A `from` above `to` gives an empty
// list, and the step must be positive for the loop to end.
std::vector<int> range(int from, int to, int step = 1) {
  std::vector<int> v;
  for (int k = from; k <= to; k += step) v.push_back(k);
  return v;
}
// `a` is taken by value, so the caller's list stays as it was. Nothing is sorted or merged, so the
// parts must be passed in ascending order.
std::vector<int> join(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// In these cases the choices run singly up to 10 and then in tens. The list starts at 1 where the
// gems are a multiple of ten (10, 20, 1e6) and at 2 otherwise. For 1e6 that makes 10 + 90 = 100
// choices, the cap.
TEST_F(GemToCoin, BatchChoices) {
  const struct {
    double gems;
    std::vector<int> choices;
  } cases[] = {
      {1, {}},
      {5, range(2, 5)},
      {10, range(1, 10)},
      {20, join(range(1, 10), {20})},
      {23, join(range(2, 10), {20})},
      {35, join(range(2, 10), {20, 30})},
      {919, join(range(2, 10), range(20, 910, 10))},  // 99 choices: the cap changes nothing yet
      {1e6, join(range(1, 10), range(20, 910, 10))},  // capped at the 100 smallest
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gems);
    EXPECT_EQ(dialog::batchChoices(c.gems), c.choices);
    const Json rows = dialog::batchChoiceRows(c.gems);
    // The rows are the choices plus a closing cancel row with the value 0, so a player with 1 gem
    // would get the cancel row alone.
    ASSERT_EQ(rows.size(), c.choices.size() + 1);
    EXPECT_EQ(rows.back(), (Json{{"text", "取消"}, {"value", 0}}));
    // With no choices, rows[0] is the cancel row and has no number to compare.
    if (!c.choices.empty()) {
      EXPECT_EQ(rows[0]["text"], "連換 " + std::to_string(c.choices[0]) + " 個寶石");
    }
  }
}

TEST_F(GemToCoin, OneGemHasNoBatchAndExchangesForFiveHundred) {
  setGems(1);
  const double coins = user().data().coin();
  open("dialog.gemToCoin");
  EXPECT_EQ(text(std::string(kDialog) + ".dialog.title"), "寶石兌換: 金幣 x500 ?");
  // batchChoices(1) is empty, so the batch button is left out altogether.
  EXPECT_FALSE(has(std::string(kDialog) + ".dialog.btnBatch"));
  ASSERT_TRUE(tap(std::string(kDialog) + ".dialog.btnYes"));
  // The balances are read once the dialog has gone, when the exchange is over.
  ASSERT_TRUE(gone("dialog.gemToCoin"));
  EXPECT_EQ(user().data().gem(), 0);
  EXPECT_EQ(user().data().coin(), coins + 500);
  EXPECT_EQ(count("collect"), 1);
}

TEST_F(GemToCoin, ABatchOfFiveFromThePicker) {
  setGems(5);
  const double coins = user().data().coin();
  open("dialog.gemToCoin");
  ASSERT_TRUE(tap(std::string(kDialog) + ".dialog.btnBatch"));
  ASSERT_TRUE(until([&] { return shown("dialog.options"); }, 300));
  steps(30);
  // The fourth row stands for 5 gems and not 4, because the list for 5 gems starts at 2.
  ASSERT_TRUE(tap("'src.dialog.options'.row4"));  // 2, 3, 4, 5
  ASSERT_TRUE(gone("dialog.gemToCoin"));
  EXPECT_EQ(user().data().gem(), 0);
  // 5 gems at 500 coins each.
  EXPECT_EQ(user().data().coin(), coins + 2500);
}

// A usable amount becomes the rate, while one that is too large, negative or given as text falls
// back to 500. Title, picture and payment must all follow the same rate.
TEST_F(GemToCoin, TheOffersRateSetsTitlePictureAndExchange) {
  const struct {
    Json amount;
    double rate;
  } cases[] = {{300, 300}, {1e12, 500}, {-5, 500}, {"300", 500}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.amount.dump());
    // Every case spends its gem, so the balance is set again each time.
    setGems(1);
    const double coins = user().data().coin();
    Json content = dialog::coinOffer().toJson();
    content["amount"] = c.amount;
    content["gem"] = 7;  // one gem per unit whatever the offer says
    open("dialog.gemToCoin", {.data = Json{{"content", content}}});
    EXPECT_EQ(text(std::string(kDialog) + ".dialog.title"), "寶石兌換: 金幣 x" + numberToText(c.rate) + " ?");
    EXPECT_EQ(text(std::string(kDialog) + ".dialog.coinAmount"), "x" + numberToText(c.rate));
    ASSERT_TRUE(tap(std::string(kDialog) + ".dialog.btnYes"));
    ASSERT_TRUE(gone("dialog.gemToCoin"));
    EXPECT_EQ(user().data().coin(), coins + c.rate);
    EXPECT_EQ(user().data().gem(), 0);
  }
}

// The single exchange checks first: at 0 gems the shortage dialog, no coins.
TEST_F(GemToCoin, TheSingleExchangeAtZeroGemsPaysNothing) {
  setGems(0);
  const double coins = user().data().coin();
  // The negative number is the gems to be paid: -3 offers 3 gems for 3 x 500 = 1500 coins. The
  // dialog shows the offer even at 0 gems and checks the balance when "yes" is pressed.
  open("dialog.exchange", {.data = Json{{"exchange", {{"gem", -3}}}}});
  EXPECT_EQ(text(std::string(kSingle) + ".dialog.gemAmount"), "x3");
  EXPECT_EQ(text(std::string(kSingle) + ".dialog.coinAmount"), "x1500");
  ASSERT_TRUE(tap(std::string(kSingle) + ".dialog.btnYes"));
  EXPECT_TRUE(until([&] { return shown("dialog.resourceNotEnough"); }, 300));
  EXPECT_TRUE(gone("dialog.exchange"));
  EXPECT_EQ(user().data().coin(), coins);
  EXPECT_EQ(user().data().gem(), 0);
}

TEST_F(GemToCoin, TheSingleExchangeRunsOnceOnADoubleTap) {
  setGems(5);
  const double coins = user().data().coin();
  // Uploads are counted from here, so those made earlier do not satisfy the wait at the end.
  const int before = uploads;
  open("dialog.exchange", {.data = Json{{"exchange", {{"gem", -3}}}}});
  pressTwice(std::string(kSingle) + ".dialog.btnYes");
  ASSERT_TRUE(gone("dialog.exchange"));
  // One exchange leaves 5 - 3 = 2 gems.
  EXPECT_EQ(user().data().gem(), 2);
  EXPECT_EQ(user().data().coin(), coins + 1500);
  EXPECT_EQ(count("gift"), 1);
  // The upload follows the exchange at some later step, so it is waited for and not checked at
  // once.
  EXPECT_TRUE(until([&] { return uploads > before; }));
}

// A `gem` that is not a negative whole number names no exchange: the dialog closes, nothing paid.
TEST_F(GemToCoin, TheSingleExchangeClosesOnOptionsThatNameNoExchange) {
  setGems(5);
  const double coins = user().data().coin();
  // Zero, a positive number, a fraction, a text and null: one value for each way to miss "negative
  // whole number".
  for (const Json& gem : {Json(0), Json(2), Json(-1.5), Json("-1"), Json(nullptr)}) {
    SCOPED_TRACE(gem.dump());
    // Nothing is pressed after this, so the dialog has to close of its own accord.
    storyboard().showOverlay("dialog.exchange", {.data = Json{{"exchange", {{"gem", gem}}}}});
    EXPECT_TRUE(gone("dialog.exchange"));
    EXPECT_EQ(user().data().gem(), 5);
    EXPECT_EQ(user().data().coin(), coins);
  }
}

TEST_F(GemToCoin, Screenshots) {
  // 35 gems offer 2 to 10, 20 and 30, so the picker is pictured with 11 choices and the cancel
  // row.
  setGems(35);
  open("dialog.gemToCoin");
  EXPECT_TRUE(has(std::string(kDialog) + ".dialog.btnBatch"));
  shoot("gem-to-coin.png");
  ASSERT_TRUE(tap(std::string(kDialog) + ".dialog.btnBatch"));
  ASSERT_TRUE(until([&] { return shown("dialog.options"); }, 300));
  steps(40);
  shoot("gem-to-coin-batch.png");
}

}  // namespace
}  // namespace morvane::testing
