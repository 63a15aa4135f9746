// The gem table's data: drawing, checking, saving and buying.
#include <algorithm>

#include "lib/_APP.hpp"
#include "lib/_DS.hpp"
#include "lib/fileSystem.hpp"
#include "lib/helpers.hpp"
#include "lib/vantleEx.hpp"
#include "src/_USER.hpp"
#include "src/data/item.hpp"
#include "src/dialog/exchangeList.hpp"
#include "src/dialog/gemList.hpp"

namespace morvane::dialog {

namespace {

// The upper bounds readOffer accepts from a saved row. Drawing does not apply them, so item prices
// and amounts have to stay within them for a written table to read back.
constexpr double kCoinsPerGem = 500, kMaxItemGem = 1000, kMaxItemAmount = 100;
// Together with the coin offer this fills the kGemTableRows rows exactly; a larger number here
// would make the resize in generateGemTable cut off the dearest rows.
constexpr int kMaxItemOffers = 4;

// A row the table may sell: priced, still sold, and no booster (those have a dialog of their own).
bool isCandidate(const data::ItemRecord& row) {
  // The price test has to hold before offerOf is called, because offerOf dereferences `price`
  // without looking.
  return row.price && row.deprecated == 0 && row.effect.action != "booster";
}

GemOffer offerOf(const data::ItemRecord& row) {
  return GemOffer{.type = "item", .code = row.code, .gem = row.price->gem, .amount = static_cast<double>(row.price->amount)};
}

std::optional<GemOffer> readOffer(const Json& r, DS& ds) {
  if (!r.is_object()) return std::nullopt;
  // An empty object is how toJson writes a padding row, so it has to be accepted before the fields
  // are asked for.
  if (r.empty()) return GemOffer{};
  // A missing mark reads as not bought, while a mark that is not a boolean refuses the row.
  const Json bought = r.value("isBought", Json(false));
  if (!r.contains("type") || !r["type"].is_string() || !r.contains("code") || !r["code"].is_string() ||
      !bought.is_boolean())
    return std::nullopt;
  GemOffer o{.type = r["type"].get<std::string>(), .code = r["code"].get<std::string>(), .isBought = bought.get<bool>()};
  if (o.type == "coin") {
    const auto amount = wholeIn(r.value("amount", Json()), 1, kCoinsPerGem);
    // The coin offer is never marked bought, so a coin row that carries the mark is refused. The
    // amount is kept as saved: 250 stays 250 and is not raised to 500.
    if (o.code != "coin" || wholeIn(r.value("gem", Json()), 1, 1) != 1.0 || !amount || o.isBought) return std::nullopt;
    o.gem = 1;
    o.amount = *amount;
    return o;
  }
  if (o.type != "item") return std::nullopt;
  // The item must still be a candidate today, but the price and amount come from the saved row, so
  // a change in the item data leaves a table already drawn as it was.
  const auto row = data::findItem(ds, o.code);
  const auto gem = wholeIn(r.value("gem", Json()), 1, kMaxItemGem);
  const auto amount = wholeIn(r.value("amount", Json()), 1, kMaxItemAmount);
  if (!row || !isCandidate(*row) || !gem || !amount) return std::nullopt;
  o.gem = *gem;
  o.amount = *amount;
  return o;
}

}  // namespace

Json GemOffer::toJson() const {
  if (isEmpty()) return Json::object();
  return Json{{"type", type}, {"code", code}, {"gem", numberJson(gem)}, {"amount", numberJson(amount)}, {"isBought", isBought}};
}

GemOffer coinOffer() { return GemOffer{.type = "coin", .code = "coin", .gem = 1, .amount = kCoinsPerGem}; }

std::vector<GemOffer> gemCandidates(const User& user) {
  std::vector<GemOffer> out;
  for (const auto& row : user.data().itemList)
    if (row && isCandidate(*row)) out.push_back(offerOf(*row));
  return out;
}

GemTable generateGemTable(const User& user) {
  std::vector<GemOffer> pool = gemCandidates(user);
  GemTable table{coinOffer()};
  for (int i = 0; i < kMaxItemOffers && !pool.empty(); ++i) {
    // The dice count from 1, hence the step down to an index. Erasing the drawn entry keeps the
    // offers distinct, and with three candidates the loop ends after three draws.
    const auto at = static_cast<std::size_t>(dice(1, static_cast<std::int64_t>(pool.size())) - 1);
    table.push_back(pool[at]);
    pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(at));
  }
  // Sorting comes before the padding, because empty rows have price 0 and would move to the top.
  // Stability keeps the coin offer ahead of items that also cost 1 gem.
  std::stable_sort(table.begin(), table.end(), [](const GemOffer& a, const GemOffer& b) { return a.gem < b.gem; });
  table.resize(kGemTableRows);
  return table;
}

std::optional<GemTable> readGemTable(const Json& saved, DS& ds) {
  if (!saved.is_array() || saved.size() != static_cast<std::size_t>(kGemTableRows)) return std::nullopt;
  GemTable table;
  for (const Json& r : saved) {
    auto offer = readOffer(r, ds);
    // One bad row refuses the whole table; no row is dropped or repaired alone.
    if (!offer) return std::nullopt;
    table.push_back(std::move(*offer));
  }
  return table;
}

bool saveGemTable(const GemTable& table) {
  Json out = Json::array();
  for (const GemOffer& o : table) out.push_back(o.toJson());
  return fileLayer().saveData(kGemTableFile, out, "doc", true, false);
}

GemTable loadGemTable(User& user) {
  if (tableIsFresh(kGemTableFile)) {
    const Json saved = fileLayer().loadData(kGemTableFile, nullptr, "doc", true, false);
    if (auto table = readGemTable(saved, user.ds())) return *table;
    if (logEnabled()) logText("[gemList] the saved table is not valid; a new one is drawn");
  }
  GemTable table = generateGemTable(user);
  // The result is not looked at: the player gets the new table even when it could not be written.
  saveGemTable(table);
  return table;
}

GemPurchase buyGemOffer(User& user, GemTable& table, std::size_t index) {
  if (index >= table.size()) return {};
  const GemOffer offer = table[index];
  if (offer.type != "item" || offer.isBought) return {};
  const Json price{{"gem", numberJson(offer.gem)}};
  const Json check = user.call("checkResourceEnough", Json::array({price}));
  // Anything but an object with `isEnough` true counts as a shortage. Nothing has been paid or
  // marked at this point.
  if (!(check.is_object() && check.value("isEnough", false) == true))
    return {.kind = GemPurchase::Kind::shortage, .shortage = check};
  user.call("resetCompleteSeriesCount");
  user.call("paid", Json::array({price}));
  user.call("add", Json::array({Json{{"type", "item"}, {"code", offer.code}, {"amount", numberJson(offer.amount)}}}));
  // The caller's table is changed in place, and by code instead of index, so each row that offers
  // this item becomes sold out.
  for (GemOffer& o : table)
    if (o.type == "item" && o.code == offer.code) o.isBought = true;
  saveGemTable(table);
  user.save();
  user.call("upload", true);
  return {.kind = GemPurchase::Kind::bought, .shortage = nullptr};
}

}  // namespace morvane::dialog
