// The ancient-coin table: the bucket rule on chosen collections (no piece, buckets 1, 2 and 4,
// everything owned, the prices 5, 28 and 32, never two of a series), and through the driver a
// purchase, a piece got elsewhere and the 12 hours that run from the drawing; screens/ancoin-list.png.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "lib/helpers.hpp"
#include "lib/i18n.hpp"
#include "src/dialog/lottery.hpp"
#include "tests/src/dialog/exchange_world.hpp"

namespace morvane::testing {
namespace {

struct AncoinTable : ExchangeWorld {
  std::vector<std::shared_ptr<data::SeriesRecord>> series() {
    user().ds().loadAs<data::CollectionSet>("collection");
    return data::seriesRows(user().ds());
  }
  std::shared_ptr<data::CollectionRecord> piece(int id) {
    return rowAs<data::CollectionRecord>(user().ds().find("collection", Json(id)));
  }
  // Owns the first `owned[i]` pieces of series i (series beyond the list: all four).
  std::vector<int> collect(const std::vector<int>& owned) {
    std::vector<int> ids;
    const auto all = series();
    for (std::size_t i = 0; i < all.size(); ++i) {
      const int n = i < owned.size() ? owned[i] : 4;
      for (int k = 0; k < n; ++k) ids.push_back(all[i]->children[static_cast<std::size_t>(k)]);
    }
    user().data().attrs.set("collection", Json(ids));
    return ids;
  }
  // Pieces owned of the offer's series.
  int ownedOfSeries(const dialog::AncoinOffer& o, const std::vector<int>& owned) {
    int k = 0;
    for (int id : piece(o.value)->series->children) k += std::count(owned.begin(), owned.end(), id) > 0;
    return k;
  }
};

// The first offers cost 5b + 2(r - 1), the further ones 6b + 2(r - 1).
struct PriceKind {
  int first = 0, further = 0;
};
PriceKind kinds(AncoinTable& w, const dialog::AncoinTable& t, const std::vector<int>& owned, std::map<int, PriceKind>* byBucket) {
  PriceKind k;
  for (const auto& o : t) {
    const int b = w.ownedOfSeries(o, owned) + 1;
    const int r = w.piece(o.value)->rarity;
    const bool first = o.req == 5 * b + 2 * (r - 1);
    const bool further = o.req == 6 * b + 2 * (r - 1);
    EXPECT_TRUE(first != further) << "req " << o.req << " bucket " << b << " rarity " << r;
    (first ? k.first : k.further)++;
    if (byBucket) (first ? (*byBucket)[b].first : (*byBucket)[b].further)++;
  }
  return k;
}

TEST_F(AncoinTable, WithNoPieceEveryOfferComesFromBucketOne) {
  const auto owned = collect(std::vector<int>(series().size(), 0));
  for (int seed = 1; seed <= 5; ++seed) {
    eng::engine().rng().seed(seed);
    const auto t = dialog::generateAncoinTable(user().ds(), owned);
    ASSERT_EQ(t.size(), 7u);
    std::map<int, PriceKind> byBucket;
    const PriceKind k = kinds(*this, t, owned, &byBucket);
    EXPECT_EQ(k.first, 3);
    EXPECT_EQ(k.further, 4);
    EXPECT_EQ(byBucket.size(), 1u);
    EXPECT_TRUE(std::is_sorted(t.begin(), t.end(), [](const auto& a, const auto& b) { return a.req < b.req; }));
  }
}

TEST_F(AncoinTable, FirstOffersDrainTheLowestBucketAndFurtherOnesSkipIt) {
  // Four series in bucket 1, three in bucket 2, four in bucket 4; the rest complete.
  const auto owned = collect({0, 0, 0, 0, 1, 1, 1, 3, 3, 3, 3});
  for (int seed = 1; seed <= 20; ++seed) {
    eng::engine().rng().seed(seed);
    std::map<int, PriceKind> byBucket;
    const auto t = dialog::generateAncoinTable(user().ds(), owned);
    ASSERT_EQ(t.size(), 7u);
    kinds(*this, t, owned, &byBucket);
    EXPECT_EQ(byBucket[1].first, 3);
    EXPECT_EQ(byBucket[1].further, 0);
    EXPECT_EQ(byBucket[2].further + byBucket[4].further, 4);
    EXPECT_EQ(byBucket[3].first + byBucket[3].further, 0);
  }
  // Two series in bucket 1: the third first offer moves on to bucket 2.
  const auto fewer = collect({0, 0, 1, 1, 3});
  eng::engine().rng().seed(3);
  std::map<int, PriceKind> byBucket;
  kinds(*this, dialog::generateAncoinTable(user().ds(), fewer), fewer, &byBucket);
  EXPECT_EQ(byBucket[1].first, 2);
  EXPECT_EQ(byBucket[2].first, 1);
}

TEST_F(AncoinTable, PricesFiveTwentyEightAndThirtyTwo) {
  const auto all = series();
  std::vector<std::size_t> ones, fives;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i]->rarity == 1) ones.push_back(i);
    if (all[i]->rarity == 5) fives.push_back(i);
  }
  ASSERT_GE(ones.size(), 3u);
  ASSERT_GE(fives.size(), 1u);
  const auto own = [&](std::vector<std::pair<std::size_t, int>> open) {
    std::vector<int> counts(all.size(), 4);
    for (auto [i, n] : open) counts[i] = n;
    return collect(counts);
  };
  // A rarity-5 series with three pieces owned, alone: a first offer at 28.
  auto t = dialog::generateAncoinTable(user().ds(), own({{fives[0], 3}}));
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].req, 28);
  // Three rarity-1 series not started take the first offers at 5; the rarity-5 piece follows at 32.
  t = dialog::generateAncoinTable(user().ds(), own({{ones[0], 0}, {ones[1], 0}, {ones[2], 0}, {fives[0], 3}}));
  std::vector<double> reqs;
  for (const auto& o : t) reqs.push_back(o.req);
  EXPECT_EQ(reqs, (std::vector<double>{5, 5, 5, 32}));
}

TEST_F(AncoinTable, NeverTwoOfASeriesAndNeverAnOwnedPiece) {
  const std::size_t n = series().size();
  for (int seed = 1; seed <= 30; ++seed) {
    eng::engine().rng().seed(seed);
    std::vector<int> counts;
    for (std::size_t i = 0; i < n; ++i) counts.push_back(static_cast<int>(dice(0, 4)));
    const auto owned = collect(counts);
    const auto t = dialog::generateAncoinTable(user().ds(), owned);
    std::set<int> seen;
    for (const auto& o : t) {
      EXPECT_TRUE(seen.insert(piece(o.value)->series->id).second) << "seed " << seed;
      EXPECT_EQ(std::count(owned.begin(), owned.end(), o.value), 0);
    }
  }
}

TEST_F(AncoinTable, EverythingOwnedShowsNoGoods) {
  collect({});
  open("dialog.ancoinList");
  EXPECT_TRUE(visible(std::string(kAncoinList) + ".dialog.empty"));
  EXPECT_EQ(text(std::string(kAncoinList) + ".dialog.empty"), "無商品可兌換");
  EXPECT_FALSE(has(row(kAncoinList, 1)));
  EXPECT_EQ(saved(dialog::kAncoinTableFile), Json::array());
}

// A purchase and a piece from a lucky bag both show "已擁有"; the table stays until 12 hours
// after its drawing.
TEST_F(AncoinTable, OwnedPiecesAreMarkedUntilTheTableRenewsTwelveHoursAfterItsDrawing) {
  collect(std::vector<int>(series().size(), 0));
  setAncoins(100);
  wall().set(5'000'000);
  open("dialog.ancoinList");
  const Json table = saved(dialog::kAncoinTableFile);
  ASSERT_EQ(table.size(), 7u);
  const int first = table[0]["value"].get<int>();
  const double req = table[0]["req"].get<double>();
  ASSERT_TRUE(tap(row(kAncoinList, 1)));
  EXPECT_EQ(text(std::string(kConfirm) + ".dialog.title"), "兌換: " + _(piece(first)->name) + "?");
  EXPECT_EQ(text(std::string(kConfirm) + ".dialog.msg"), "需要古老錢幣:" + numberToText(req));
  confirmYes();
  EXPECT_EQ(held("ancoin"), 100 - req);
  const auto owned = dialog::ownedPieces(user());
  EXPECT_EQ(std::count(owned.begin(), owned.end(), first), 1);
  EXPECT_TRUE(until([&] { return shown("dialog.lottery"); }));
  EXPECT_TRUE(gone("dialog.ancoinList"));
  storyboard().removeScene("dialog.lottery");
  EXPECT_EQ(saved(dialog::kAncoinTableFile), table);  // the purchase did not rewrite it

  // The second piece arrives from elsewhere.
  const int second = table[1]["value"].get<int>();
  user().call("add", Json::array({"collection#" + piece(second)->code + "=1"}));
  wall().advance(11 * 3600);
  open("dialog.ancoinList");
  EXPECT_EQ(text(row(kAncoinList, 1) + ".owned"), "已擁有");
  EXPECT_EQ(text(row(kAncoinList, 2) + ".owned"), "已擁有");
  EXPECT_TRUE(has(row(kAncoinList, 3) + ".price"));
  ASSERT_TRUE(tap(row(kAncoinList, 1)));
  EXPECT_FALSE(shown("dialog.confirm"));
  closeBy("dialog.ancoinList");

  wall().advance(3600);
  open("dialog.ancoinList");
  EXPECT_NE(saved(dialog::kAncoinTableFile), table);
  EXPECT_FALSE(has(row(kAncoinList, 1) + ".owned"));
}

TEST_F(AncoinTable, TooFewAncientCoinsOpenTheShortageDialog) {
  collect(std::vector<int>(series().size(), 0));
  setAncoins(1);
  open("dialog.ancoinList");
  EXPECT_EQ(driver.find(row(kAncoinList, 1) + ".price.amount")->fill().color, (eng::Color{1, 0.25, 0.25, 1}));
  ASSERT_TRUE(tap(row(kAncoinList, 1)));
  EXPECT_TRUE(until([&] { return shown("dialog.resourceNotEnough"); }, 300));
  EXPECT_TRUE(gone("dialog.ancoinList"));
  EXPECT_EQ(held("ancoin"), 1);
}

// Ancient coins spent between the tap and "確定" are checked again at "確定": nothing is granted.
TEST_F(AncoinTable, TheCheckIsMadeAgainAtConfirm) {
  collect(std::vector<int>(series().size(), 0));
  setAncoins(50);
  open("dialog.ancoinList");
  const auto before = dialog::ownedPieces(user());
  ASSERT_TRUE(tap(row(kAncoinList, 1)));
  setAncoins(1);
  confirmYes();
  EXPECT_EQ(held("ancoin"), 1);
  EXPECT_EQ(dialog::ownedPieces(user()), before);
  EXPECT_TRUE(until([&] { return shown("dialog.resourceNotEnough"); }, 300));
}

TEST_F(AncoinTable, Screenshot) {
  // Series of every rarity at different stages, so that prices and badges differ; one piece owned
  // after the drawing.
  const auto all = series();
  std::vector<int> counts(all.size(), 4);
  std::map<int, int> started;  // rarity -> series opened
  for (std::size_t i = 0; i < all.size(); ++i)
    if (started[all[i]->rarity]++ < 2) counts[i] = static_cast<int>(i % 3);
  collect(counts);
  setAncoins(12);
  eng::engine().rng().seed(7);
  open("dialog.ancoinList");
  closeBy("dialog.ancoinList");
  const Json table = saved(dialog::kAncoinTableFile);
  ASSERT_GE(table.size(), 3u);
  user().call("add", Json::array({"collection#" + piece(table[2]["value"].get<int>())->code + "=1"}));
  open("dialog.ancoinList");
  // Rarity 3 and above carry the rarity's tag.
  for (std::size_t i = 0; i < table.size(); ++i) {
    const auto p = piece(table[i]["value"].get<int>());
    const std::string badge = row(kAncoinList, static_cast<int>(i + 1)) + ".badge";
    EXPECT_EQ(has(badge), p->rarity >= 3) << p->code;
    if (p->rarity >= 3) {
      EXPECT_EQ(text(badge + ".text"), dialog::rarityLook(p->rarity).first);
    }
  }
  shoot("ancoin-list.png");
}

}  // namespace
}  // namespace morvane::testing
