// The ancient-coin table's data: the bucket rule, checking, saving and buying.
#include <algorithm>
#include <array>
#include <set>
#include <vector>

#include "lib/_DS.hpp"
#include "lib/fileSystem.hpp"
#include "lib/helpers.hpp"
#include "lib/vantleEx.hpp"
#include "src/_USER.hpp"
#include "src/data/collection.hpp"
#include "src/data/series.hpp"
#include "src/dialog/ancoinList.hpp"
#include "src/dialog/exchangeList.hpp"

namespace morvane::dialog {

namespace {

// Four buckets hold every series of four; a larger series with four or more pieces owned stays in
// the last one, so that prices keep within what a saved table may hold.
constexpr int kBuckets = 4, kFirstOffers = 3, kFurtherOffers = 4;
// These bounds follow from `priceOf`: the lowest price is 5 * 1 + 0 = 5, and bucket 4 at rarity 5
// among the further offers gives 6 * 4 + 2 * 4 = 32. A change to the price rule must change them
// too, or freshly saved tables would be refused when read.
constexpr double kMinReq = 5, kMaxReq = 32;

template <class T>
T takeAt(std::vector<T>& v, std::size_t at) {
  // Copied out before the erase, which shifts the later elements down. `at` must be below the
  // size.
  T out = v[at];
  v.erase(v.begin() + static_cast<std::ptrdiff_t>(at));
  return out;
}

// Turns a draw of 1 to n into an index of 0 to n - 1. `n` must not be 0; callers test for empty
// lists first.
std::size_t drawIndex(std::size_t n) { return static_cast<std::size_t>(dice(1, static_cast<std::int64_t>(n)) - 1); }

// Bucket 2 at rarity 3 costs 5 * 2 + 4 = 14 as a first offer and 6 * 2 + 4 = 16 as a further one.
double priceOf(int bucket, int rarity, double perBucket) { return perBucket * bucket + 2.0 * (rarity - 1); }

}  // namespace

// A record without a collection list gives an empty result, and entries that are not whole numbers
// are passed over.
std::vector<int> ownedPieces(const User& user) {
  std::vector<int> out;
  const Json owned = user.data().attrs.get("collection");
  if (owned.is_array())
    for (const Json& id : owned)
      if (id.is_number_integer()) out.push_back(id.get<int>());
  return out;
}

AncoinTable generateAncoinTable(DS& ds, const std::vector<int>& owned) {
  const Rows& pieceRows = ds.load("collection").data;  // a piece's id is its position
  const Rows& seriesList = ds.load("series").data;
  // One longer than the rows, so that a piece id indexes it directly; slot 0 stays unused. Owned
  // ids outside the rows are ignored and repeated ones count once.
  std::vector<char> have(pieceRows.size() + 1, 0);
  for (int id : owned)
    if (id >= 1 && static_cast<std::size_t>(id) <= pieceRows.size()) have[static_cast<std::size_t>(id)] = 1;
  // Gives null for an id outside the rows or a row of another type, so a series may name unknown
  // pieces without harm.
  const auto pieceAt = [&](int id) -> const data::CollectionRecord* {
    if (id < 1 || static_cast<std::size_t>(id) > pieceRows.size()) return nullptr;
    return dynamic_cast<const data::CollectionRecord*>(pieceRows[static_cast<std::size_t>(id - 1)].get());
  };

  // Series carry no status in this data set, so every series takes part.
  std::array<std::vector<int>, kBuckets> buckets;  // piece ids
  std::vector<int> missing;
  for (const RowPtr& row : seriesList) {
    const auto* series = dynamic_cast<const data::SeriesRecord*>(row.get());
    if (!series) continue;
    missing.clear();
    int k = 0;
    for (int id : series->children) {
      // An owned piece raises `k`; one that is neither owned nor known counts on neither side.
      if (id >= 1 && static_cast<std::size_t>(id) < have.size() && have[static_cast<std::size_t>(id)]) ++k;
      else if (pieceAt(id)) missing.push_back(id);
    }
    // A complete series makes no offer, and `drawIndex` below needs at least one element.
    if (missing.empty()) continue;
    // The index is capped at 3: a series with 5 pieces owned lands there, in bucket 4. Putting in
    // a single piece per series fits the rule of one offer per series that `readAncoinTable`
    // checks.
    buckets[static_cast<std::size_t>(std::min(k, kBuckets - 1))].push_back(missing[drawIndex(missing.size())]);
  }
  std::vector<int> active;  // bucket numbers from 1, rising
  for (int b = 0; b < kBuckets; ++b)
    if (!buckets[static_cast<std::size_t>(b)].empty()) active.push_back(b + 1);

  AncoinTable table;
  // Moves one random piece from the bucket at position `activeAt` of `active` into the table. The
  // piece lookup cannot be null, since only ids that passed `pieceAt` reach the buckets.
  const auto take = [&](std::size_t activeAt, double perBucket) {
    const int b = active[activeAt];
    auto& bucket = buckets[static_cast<std::size_t>(b - 1)];
    const int id = takeAt(bucket, drawIndex(bucket.size()));
    table.push_back(AncoinOffer{.value = id, .req = priceOf(b, pieceAt(id)->rarity, perBucket)});
    // Dropping an emptied bucket keeps later draws off empty lists and makes position 0 the lowest
    // bucket that still has pieces.
    if (bucket.empty()) active.erase(active.begin() + static_cast<std::ptrdiff_t>(activeAt));
  };
  // If bucket 1 holds two pieces and bucket 2 more, the first offers are both of those and then
  // one from bucket 2.
  for (int i = 0; i < kFirstOffers && !active.empty(); ++i) take(0, 5);
  // With buckets 1, 3 and 4 active, the draw gives position 1 or 2, so bucket 3 or 4. Fewer than
  // seven offers result when the buckets run out.
  for (int i = 0; i < kFurtherOffers && !active.empty(); ++i)
    take(active.size() == 1 ? 0 : 1 + drawIndex(active.size() - 1), 6);
  // Offers of equal price keep the order in which they were drawn.
  std::stable_sort(table.begin(), table.end(), [](const AncoinOffer& a, const AncoinOffer& b) { return a.req < b.req; });
  return table;
}

std::optional<AncoinTable> readAncoinTable(const Json& saved, DS& ds) {
  // An empty array passes and gives an empty table, which is distinct from the `nullopt` of an
  // invalid one.
  if (!saved.is_array() || saved.size() > static_cast<std::size_t>(kAncoinTableRows)) return std::nullopt;
  ds.loadAs<data::CollectionSet>("collection");
  AncoinTable table;
  std::set<int> series;
  for (const Json& r : saved) {
    if (!r.is_object()) return std::nullopt;
    // The upper bound keeps the later cast to `int` within range.
    const auto id = wholeIn(r.value("value", Json()), 1, 1e9);
    const auto req = wholeIn(r.value("req", Json()), kMinReq, kMaxReq);
    if (!id || !req) return std::nullopt;
    const auto piece = rowAs<data::CollectionRecord>(ds.find("collection", Json(static_cast<int>(*id))));
    // `insert` reports false for a series already seen. One bad row rejects the whole table, so a
    // damaged one is never shown in part.
    if (!piece || !piece->series || !series.insert(piece->series->id).second) return std::nullopt;
    table.push_back(AncoinOffer{.value = piece->id, .req = *req});
  }
  return table;
}

bool saveAncoinTable(const AncoinTable& table) {
  Json out = Json::array();
  // Ownership is left out on purpose of the format: `loadAncoinTable` works it out at each
  // opening.
  for (const AncoinOffer& o : table) out.push_back(Json{{"value", o.value}, {"req", numberJson(o.req)}});
  return fileLayer().saveData(kAncoinTableFile, out, "doc", true, false);
}

AncoinTable loadAncoinTable(User& user) {
  std::optional<AncoinTable> table;
  // A file that is no longer fresh is not even read, and the path then joins that of an invalid
  // one.
  if (tableIsFresh(kAncoinTableFile)) {
    table = readAncoinTable(fileLayer().loadData(kAncoinTableFile, nullptr, "doc", true, false), user.ds());
    if (!table && logEnabled()) logText("[ancoinList] the saved table is not valid; a new one is drawn");
  }
  const std::vector<int> owned = ownedPieces(user);
  if (!table) {
    // Saved before ownership is marked, so the next opening within its lifetime finds the same
    // offers.
    table = generateAncoinTable(user.ds(), owned);
    saveAncoinTable(*table);
  }
  // Runs for saved and new tables alike, so a piece gained elsewhere since the draw shows as
  // owned.
  for (AncoinOffer& o : *table) o.isBought = std::find(owned.begin(), owned.end(), o.value) != owned.end();
  return *table;
}

AncoinPurchase buyAncoinOffer(User& user, AncoinTable& table, std::size_t index) {
  // The empty result has the kind `unavailable`, and nothing has been changed at that point.
  if (index >= table.size()) return {};
  AncoinOffer& offer = table[index];
  // Read again from the record, because `isBought` only reflects the moment the table was loaded.
  const std::vector<int> owned = ownedPieces(user);
  if (offer.isBought || std::find(owned.begin(), owned.end(), offer.value) != owned.end()) return {};
  const RowPtr piece = user.ds().find("collection", Json(offer.value));
  if (!piece) return {};
  const Json price{{"type", "item"}, {"code", "ancoin"}, {"amount", numberJson(offer.req)}};
  const Json check = user.call("checkResourceEnough", Json::array({price}));
  // Anything but an object with `isEnough` true counts as a shortage, so an unexpected answer
  // never leads to a purchase.
  if (!(check.is_object() && check.value("isEnough", false) == true))
    return {.kind = AncoinPurchase::Kind::shortage, .price = price};
  user.call("resetCompleteSeriesCount");
  // One change: the record parser checks both entries before it applies either.
  user.call("add", Json::array({Json::array({Json{{"type", "item"}, {"code", "ancoin"}, {"amount", numberJson(-offer.req)}},
                                             Json{{"type", "collection"}, {"code", piece->code}, {"amount", 1}}})}));
  // `offer` refers into the caller's table, so the open list sees the piece as owned at once.
  offer.isBought = true;
  // Saved after both changes are in the record, so the stored state holds the payment and the
  // piece together.
  user.save();
  user.call("upload", true);
  return {.kind = AncoinPurchase::Kind::bought, .price = price};
}

}  // namespace morvane::dialog
