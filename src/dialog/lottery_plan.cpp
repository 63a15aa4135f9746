// What the prize reveal decides before anything moves: the display records, captions, scores,
// badges, the best drop, the places in the field, the panel texts and the collection achievements.
#include <algorithm>
#include <cmath>
#include <map>

#include "lib/_DS.hpp"
#include "lib/helpers.hpp"
#include "lib/i18n.hpp"
#include "lib/vantleEx.hpp"
#include "src/_GS.hpp"
#include "src/_USER.hpp"
#include "src/data/loot.hpp"
#include "src/dialog/lottery.hpp"

namespace morvane::dialog {

namespace {

// Must stay in ascending order, because grantCollectionAchievements stops at the first step above
// the piece count. Each number also forms the flag key, as in "coll_25", so changing one starts a
// new flag.
constexpr int kAchievementSteps[] = {10, 25, 50, 75, 100, 125, 150, 175, 200};

// The fallback covers both a missing field and a value that toNumber cannot read.
double numberField(const Json& info, const char* key, double fallback) {
  const auto it = info.find(key);
  if (it == info.end()) return fallback;
  return toNumber(*it).value_or(fallback);
}

std::string textField(const Json& info, const char* key) {
  const auto it = info.find(key);
  return it != info.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The badge over a caption: the first case that fits decides.
void badgeOf(LotteryDrop& d) {
  const int r = d.rarity();
  const double amount = d.amount();
  d.badgeRarity = r;
  // Skills are settled here first, so a rarity 5 skill with amount 1 gets no badge instead of
  // falling through to the rarity tag below.
  if (d.type() == "skill") {
    if (r >= 4 && amount >= 3) d.badge = _("增量");
  } else if (r == 3) {
    if (d.type() == "collection") d.badge = rarityLook(r).first;
  } else if (r >= 4) {
    if (amount >= 2) d.badge = _(r == 4 ? "增量" : "大量");
    else d.badge = rarityLook(r).first;
  }
  // A coin record without an amount counts too, since amount() falls back to 1.
  d.consolation = d.type() == "coin" && amount == 1;
}

// Places by rows of three, the first three in the lowest row. Up to three drops stand raised half
// a row; a row that is not full centres its drops between the columns.
void place(LotteryPlan& plan) {
  const int n = static_cast<int>(plan.drops.size());
  if (n == 0) return;
  // Rounds up: 4 drops make 2 rows, 7 make 3.
  const int rows = (n + 2) / 3;
  const double lift = n <= 3 ? kLotteryRow / 2 : 0;
  for (int i = 0; i < n; ++i) {
    const int row = i / 3, inRow = std::min(3, n - row * 3), col = i % 3;
    LotteryDrop& d = plan.drops[static_cast<std::size_t>(i)];
    // Centres the row on 0: three drops stand at -100, 0 and 100, two at -50 and 50, a single one
    // at 0.
    d.x = (col - (inRow - 1) / 2.0) * kLotteryColumn;
    d.y = kLotteryRow / 2 - row * kLotteryRow - lift;
    d.turn = d.x < 0 ? -1 : d.x > 0 ? 1 : 0;
    d.bounce = static_cast<double>(dice(4, 8));
  }
  // Two rows fit the screen; more shrink the whole field around its centre.
  if (rows > 2) plan.fieldScale = 2.0 / rows;
  // With three rows the y values are 65, -65 and -195; the shift of 65 makes them 130, 0 and -130,
  // centred on 0. For a single row the value would be negative, and that row is already centred by
  // the lift, hence the condition below.
  const double shift = (rows - 2) * kLotteryRow / 2;  // keeps the field's middle where two rows have it
  if (rows > 2)
    for (LotteryDrop& d : plan.drops) d.y += shift;
}

}  // namespace

double LotteryDrop::amount() const { return numberField(info, "amount", 1); }
int LotteryDrop::rarity() const { return static_cast<int>(std::clamp(numberField(info, "rarity", 1), 1.0, 5.0)); }
// The reference points into info, so it must not be kept across a change to info or the end of the
// drop.
const std::string& LotteryDrop::type() const {
  static const std::string none;
  const auto it = info.find("type");
  return it != info.end() && it->is_string() ? it->get_ref<const std::string&>() : none;
}
bool LotteryDrop::isNew() const { return info.value("isNew", Json(false)) == true; }
bool LotteryDrop::isShow() const { return info.value("isShow", Json(false)) == true; }

DS& lotteryDataSets() {
  if (User* user = findUserRecord()) return user->ds();
  return singleton<DS>("_DS");
}

// Rarity r reads table entry r - 1 after clamping. A table too short for it yields an empty tag,
// which badgeOf passes on as no badge.
std::pair<std::string, std::string> rarityLook(int rarity) {
  const data::LootSet& loot = lotteryDataSets().loadAs<data::LootSet>("loot");
  const std::size_t i = static_cast<std::size_t>(std::clamp(rarity, 1, 5) - 1);
  if (i < loot.rarity.size()) return {_(loot.rarity[i].tag), loot.rarity[i].color};
  return {"", "white"};
}

ColorValue rarityColor(int rarity) {
  static const std::map<std::string, ColorValue, std::less<>> kColors{{"gray", ColorValue{0.72, 0.72, 0.74}},
                                                                      {"yellow", ColorValue{1, 0.86, 0.3}},
                                                                      {"blue", ColorValue{0.36, 0.66, 1}},
                                                                      {"purple", ColorValue{0.78, 0.45, 1}}};
  const auto it = kColors.find(rarityLook(rarity).second);
  return it != kColors.end() ? it->second : ColorValue{1, 1, 1};
}

Json lotteryRecords(User& user, const Json& drop) {
  Json records = Json::array();
  // Records given as such keep their own rarity, isNew and isShow, which the display record of
  // the data row does not carry.
  const auto add = [&](const Json& entry) {
    // One entry can yield several records, and an answer that is not a list adds none.
    const Json info = user.call("getRsInfo", Json::array({entry}));
    if (!info.is_array()) return;
    for (Json rec : info) {
      if (!rec.is_object()) continue;
      if (entry.is_object())
        for (const char* key : {"rarity", "isNew", "isShow", "id"})
          if (entry.contains(key)) rec[key] = entry[key];
      records.push_back(std::move(rec));
    }
  };
  if (drop.is_array()) {
    for (const Json& entry : drop) add(entry);
  } else if (!drop.is_null()) {
    add(drop);
  }
  // Runs from the end so that erasing a record does not move those still to be visited; the test
  // before the decrement also ends the loop at once for an empty list.
  for (std::size_t i = records.size(); i-- > 0;) {
    Json& rec = records[i];
    if (textField(rec, "type").empty()) {
      records.erase(records.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (!toNumber(rec.value("rarity", Json())).has_value()) rec["rarity"] = 1;
    // Asked after the rarity is filled in, so checkNew receives the completed record.
    if (rec.value("isNew", Json(false)) != true) rec["isNew"] = user.call("checkNew", Json::array({rec})) == true;
  }
  return records;
}

LotteryPlan planLottery(const Json& records) {
  LotteryPlan plan;
  if (!records.is_array()) return plan;
  double bestScore = 0, bestAmount = 0;
  for (const Json& rec : records) {
    LotteryDrop d;
    d.info = rec;
    const std::string name = _(textField(rec, "name"));
    const double amount = d.amount();
    if (amount > 1) d.caption = name + " x" + numberToText(amount);
    else if (d.type() == "coin") d.caption = name + " x1";
    else d.caption = name;
    // A new collection piece of rarity 4 scores 4 + 0.5 + 1 = 5.5.
    d.score = d.rarity() + (d.type() == "collection" ? 0.5 : 0) + (d.isNew() ? 1 : 0);
    // Other drops reach at most 5 + 0.5 + 1 = 6.5, so a gem outranks them whatever its rarity.
    if (rec.value("code", Json()) == "gem") d.score = 10;
    badgeOf(d);
    const int index = static_cast<int>(plan.drops.size());
    // Equal scores go to the larger amount, and a full tie keeps the earlier drop. Rarity is at
    // least 1, so the first drop beats the starting 0 and best stays -1 only for an empty list.
    if (d.score > bestScore || (d.score == bestScore && amount > bestAmount)) {
      plan.best = index;
      bestScore = d.score;
      bestAmount = amount;
    }
    plan.drops.push_back(std::move(d));
  }
  // Placed last, because centring, lift and scale depend on the final number of drops.
  place(plan);
  return plan;
}

// For gems and coins footer is left untouched, so a caller reusing the string must clear it first.
std::string lotteryDescription(const Json& info, std::string& footer) {
  const std::string type = textField(info, "type");
  if (type == "skill") {
    footer = _("《知識》");
    return _F("「%s」類別問題，提升知識等級後可增加答對分數", _(textField(info, "name")));
  }
  if (type == "collection") {
    footer = _("《收集品》");
    return _(textField(info, "desc"));
  }
  if (type == "gem") return _(textField(info, "desc"));
  if (type == "coin") return _("可用於參加比賽的入場費、購買造型和知識");
  footer = _("《道具》");
  return _(textField(info, "desc"));
}

std::vector<std::string> grantCollectionAchievements(User& user, GameService* gs) {
  std::vector<std::string> unlocked;
  const Json owned = user.data().attrs.get("collection");
  const double n = owned.is_array() ? static_cast<double>(owned.size()) : 0;
  // A reference into the player record: flags set below are what save() then stores.
  Json& flags = user.data().archivement;
  for (int step : kAchievementSteps) {
    // With 60 pieces the steps 10, 25 and 50 are handled and 75 ends the loop.
    if (n < step) break;
    const std::string key = "coll_" + std::to_string(step);
    if (toNumber(flags.value(key, Json(0))).value_or(0) != 0) continue;
    if (!gs || !gs->checkConnected()) continue;
    flags[key] = 1;
    gs->_unlockAchievement(key);
    unlocked.push_back(key);
  }
  user.save();
  return unlocked;
}

}  // namespace morvane::dialog
