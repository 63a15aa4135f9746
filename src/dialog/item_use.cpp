// Using an item of the bag: the batch choices and the confirm's effect on the player record. Every
// confirm checks what is held against what it takes, then pays and grants in one `add`, saves and
// uploads, so that nothing of it hangs on the dialog's later steps.
#include <algorithm>
#include <cmath>

#include "lib/_DS.hpp"
#include "lib/cowork.hpp"
#include "lib/helpers.hpp"
#include "lib/i18n.hpp"
#include "lib/vantleEx.hpp"
#include "src/_USER.hpp"
#include "src/dialog/item.hpp"

namespace morvane::dialog {

namespace {

constexpr double kSpFull = 100;
// The most drops a batch of lucky bags may give: what the prize reveal can show.
constexpr int kMaxBatchDrops = 6;

bool isBuffType(const std::string& type) { return type == "exp" || type == "coin" || type == "drop" || type == "score"; }

Json itemEntry(const std::string& code, double amount) {
  return Json{{"type", "item"}, {"code", code}, {"amount", numberJson(amount)}};
}

ItemUse shortOf(const data::ItemRecord& row, double need) {
  return {.kind = ItemUse::Kind::shortage, .price = Json::array({itemEntry(row.code, need)})};
}

// The resource text with every amount multiplied by k, as entry records.
Json scaledGift(const std::string& gift, int k) {
  Json list = Json::array();
  for (RsEntry e : DS::parseRs(gift)) {
    e.amount = e.amount.value_or(1) * k;
    e.rs.clear();
    list.push_back(e.toJson());
  }
  return list;
}

double buffField(const Json& buff, const std::string& name) {
  const auto it = buff.find(name);
  return it != buff.end() ? toNumber(*it).value_or(0) : 0;
}

// The payment and what it buys, as one request: `add` checks the whole list before it changes anything.
void payAndGrant(User& user, const data::ItemRecord& row, double spent, const Json& granted) {
  Json all = Json::array({itemEntry(row.code, -spent)});
  if (granted.is_array())
    for (const Json& e : granted) all.push_back(e);
  user.call("add", Json::array({all}));
}

void commit(User& user) {
  user.save();
  SYNC([] { USER().call("upload", true); }, "dialog.item:upload");
}

ItemUse refuse(const data::ItemRecord& row, const std::string& why) {
  ps("[dialog.item] " + row.code + ": " + why);
  return {.kind = ItemUse::Kind::refused};
}

}  // namespace

std::vector<BatchChoice> batchChoices(const data::ItemRecord& row, const std::string& gemName) {
  const data::ItemEffect& e = row.effect;
  const double held = row.amount.get();
  int most = 0;
  enum class Case { gold, pearl, bags } kind = Case::gold;
  if (row.code == "gold" && e.action == "exchange" && e.item > 0 && held > 1) {
    kind = Case::gold;
    most = static_cast<int>(std::min(std::floor(held / e.item), 1e6));
  } else if (row.code == "pearl" && e.action == "exchange" && e.item > 0 && held >= 2.0 * e.item) {
    kind = Case::pearl;
    most = static_cast<int>(std::min(std::floor(held / e.item), 1e6));
  } else if (e.action == "lottery" && e.amount > 0 && e.amount <= 3 && held > 1) {
    kind = Case::bags;
    most = static_cast<int>(std::min<double>(kMaxBatchDrops / e.amount, std::floor(held)));
  } else {
    return {};
  }
  most = std::min(most, 1 + kMaxBatchChoices);
  std::vector<BatchChoice> choices;
  for (int k = 2; k <= most; ++k) {
    std::string text;
    switch (kind) {
      case Case::gold: text = _("連換 ") + numberToText(k * e.item) + _(" 個") + _(row.name); break;
      case Case::pearl: text = _("連換 ") + numberToText(k) + _(" 個") + _(gemName); break;
      case Case::bags: text = _("連開 ") + numberToText(k) + _(" 個") + _(row.name); break;
    }
    choices.push_back({.k = k, .text = std::move(text)});
  }
  return choices;
}

ItemUse useItem(data::ItemRecord& row, int k) {
  k = std::max(k, 1);
  const data::ItemEffect& e = row.effect;
  User& user = USER();
  const double held = row.amount.get();
  using Kind = ItemUse::Kind;

  if (e.action.empty()) return {};
  if (e.action == "exchange") {
    if (e.item < 1) return refuse(row, "an exchange that takes no items");
    const double need = static_cast<double>(k) * e.item;
    if (held < need) return shortOf(row, need);
    Json gift = scaledGift(e.gift, k);
    payAndGrant(user, row, need, gift);
    commit(user);
    return {.kind = Kind::exchanged, .gift = std::move(gift)};
  }
  if (e.action == "lottery") {
    if (held < k) return shortOf(row, k);
    user.call("resetCompleteSeriesCount");
    Json drops = user.call("getLottery", Json::array({"item#" + row.code + "=" + std::to_string(k)}));
    if (drops.is_object()) drops = Json::array({drops});
    if (!drops.is_array()) drops = Json::array();
    payAndGrant(user, row, k, drops);
    commit(user);
    return {.kind = Kind::opened, .drops = std::move(drops)};
  }
  if (e.action == "buff") {
    if (!isBuffType(e.buffType)) return refuse(row, "unknown buff type \"" + e.buffType + "\"");
    Json& buff = user.data().buff;
    if (buffField(buff, e.buffType + "_count") > 0) return {.kind = Kind::buffBusy};
    if (held < 1) return shortOf(row, 1);
    payAndGrant(user, row, 1, nullptr);
    buff[e.buffType + "_id"] = row.id;
    buff[e.buffType + "_count"] = e.count;
    commit(user);
    return {.kind = Kind::buffOn};
  }
  if (e.action == "fill") {
    // Only the superpower may be refilled: an update package cannot name another attribute.
    if (e.fillName != "sp") return refuse(row, "fill of \"" + e.fillName + "\"");
    UserAttrs& attrs = user.data().attrs;
    const double sp = attrs.number("sp");
    if (sp >= kSpFull) return {.kind = Kind::spFull};
    if (held < 1) return shortOf(row, 1);
    payAndGrant(user, row, 1, nullptr);
    attrs.set("sp", std::min(kSpFull, sp + e.value));
    commit(user);
    return {.kind = Kind::filled};
  }
  if (e.action == "ancoin") return {.kind = Kind::ancoin};
  if (e.action == "booster") return {.kind = Kind::booster};
  if (e.action == "ticket") return {.kind = Kind::ticket};
  return refuse(row, "unknown action \"" + e.action + "\"");
}

std::string confirmText(const data::ItemRecord& row) {
  const std::string& a = row.effect.action;
  return a == "exchange" || a == "ancoin" ? "兌換" : "使用";
}

}  // namespace morvane::dialog
