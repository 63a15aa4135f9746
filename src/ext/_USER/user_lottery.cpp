/*
 * Draws random prizes for the player. getLottery turns its argument into entries and sends each
 * down one path: single rolls a rarity, picks a row from that rarity's box and completes it as a
 * skill, collection piece or item. The steps share rarity counters saved in the player record and
 * a list of collection pieces not to be given. The smaller operations run single steps of that
 * path on the same state. Adding the drops to the record is left to the caller.
 */
#include "src/ext/_USER/user_lottery.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lib/helpers.hpp"
#include "src/_USER.hpp"
#include "src/data/collection.hpp"
#include "src/data/loot.hpp"
#include "src/data/skill.hpp"

namespace morvane {

namespace {

constexpr int kRarities = 5;
constexpr double kMaxDrawsPerEntry = 100;  // chests opened at once
constexpr double kSkillLevelCap = 30;

using Range = std::pair<int, int>;

Json argAt(const Json& args, std::size_t i) {
  const Json a = argList(args);
  return i < a.size() ? a[i] : Json();
}

int clampRarity(double r) { return static_cast<int>(std::clamp(std::floor(r), 1.0, double(kRarities))); }

// A range given as data: [low, high], ends held to the rarities; the default for anything else.
std::optional<Range> rangeOf(const Json& v) {
  // Reversed ends are swapped and outside ones pulled in: [9, 2] becomes 2 to 5. Without two
  // finite numbers there is no range, and the caller's own stays.
  if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return std::nullopt;
  const double a = v[0].get<double>(), b = v[1].get<double>();
  if (!std::isfinite(a) || !std::isfinite(b)) return std::nullopt;
  const int lo = clampRarity(std::min(a, b)), hi = clampRarity(std::max(a, b));
  return Range{lo, hi};
}

std::optional<std::string> fragmentOf(const Json& v) {
  if (v.is_string() && !v.get_ref<const std::string&>().empty()) return v.get<std::string>();
  return std::nullopt;
}

// Draws for one entry: a whole number from 0 to the cap; 1 when none is given.
double drawsOf(const Json& amount) {
  // 2.7 gives 2 draws and 250 gives 100, while an amount that cannot be read gives none.
  if (amount.is_null()) return 1;
  const std::optional<double> n = toNumber(amount);
  if (!n || !std::isfinite(*n)) return 0;
  return std::clamp(std::floor(*n), 0.0, kMaxDrawsPerEntry);
}

class Lottery {
 public:
  Lottery(User& user, std::vector<int>& excluded)
      : user_(user), r_(user.data()), ds_(user.ds()), excluded_(excluded),
        loot_(ds_.loadAs<data::LootSet>("loot")) {}

  Json lottery(const Json& rs, Range range) {
    Json list = Json::array();
    if (rs.is_null()) list.push_back({{"amount", 1}, {"effect", {{"amount", 1}}}});
    else if (rs.is_string()) list = user_.call("getRsInfo", Json::array({rs}));
    else if (rs.is_object()) {
      // The entry's own range replaces the argument's; effect.rarity below can replace it once
      // more.
      if (const auto own = rangeOf(rs.value("rarity", Json()))) range = *own;
      list.push_back(rs);
    } else if (rs.is_array()) list = rs;

    // Starts from the pieces the player owns, so a getLottery call neither repeats those nor gives
    // a new piece twice.
    excluded_.clear();
    if (const Json owned = r_.attrs.get("collection"); owned.is_array())
      for (const Json& id : owned)
        if (id.is_number_integer()) excluded_.push_back(id.get<int>());
    Json drops = Json::array();
    for (const Json& entry : list) {
      if (!entry.is_object()) continue;
      const Json code = entry.value("code", Json());
      std::optional<std::string> fragment;
      // Keeps chests out of chests: box skips any code containing this text.
      if (code.is_string() && code.get_ref<const std::string&>().find("chest_") != std::string::npos)
        fragment = "chest_";
      const Json effect = entry.value("effect", Json::object());
      double perDraw = 1;
      Range drawRange = range;
      if (effect.is_object()) {
        if (const auto n = toNumber(effect.value("amount", Json())); n && std::isfinite(*n)) perDraw = *n;
        if (const auto own = rangeOf(effect.value("rarity", Json()))) drawRange = *own;
      }
      const double draws = drawsOf(entry.value("amount", Json()));
      // Amount 3 with effect.amount 2 makes three calls of two drops, six in all.
      for (double i = 0; i < draws; ++i)
        for (Json& drop : single(perDraw, drawRange, fragment)) drops.push_back(std::move(drop));
    }
    excluded_.clear();
    return drops;
  }

  Json single(double count, Range range, const std::optional<std::string>& fragment) {
    Json drops = Json::array();
    for (double n = 0; n < count; ++n) {
      const int r = rarity(range);
      Json drop;
      // box gives null when no entry fits its roll, so it gets up to 8 tries at the same rarity
      // before a plain skill steps in.
      for (int attempt = 0; attempt < 8 && drop.is_null(); ++attempt) drop = box(r, fragment);
      if (drop.is_null()) drop = {{"type", "skill"}, {"amount", 1}};
      // Must stay ahead of the skill check: with no piece left, collection turns the drop into a
      // skill, which the next line completes.
      if (drop["type"] == "collection") collection(drop);
      if (drop["type"] == "skill") skill(drop);
      else if (drop["type"] == "item") drop["id"] = drop.value("itemid", 0);
      drop["isNew"] = user_.call("checkNew", Json::array({drop}));
      drops.push_back(std::move(drop));
    }
    return drops;
  }

  int rarity(Range range) {
    Json counters = r_.attrs.get("lottery");
    // counters[i] holds the draws since rarity i + 1 last came; a list of another shape starts
    // again from zeros.
    if (!counters.is_array() || counters.size() != kRarities) counters = Json::array({0, 0, 0, 0, 0});
    const double sinceFive = counters[4].is_number() ? counters[4].get<double>() : 0;
    auto r = static_cast<int>(dice(range.first, range.second));
    if (range.second >= 5) {
      // Up to 6 draws after the last 5, a rolled 5 is rolled again with 4 as the highest result;
      // from 18 on a 5 is forced. In between the roll stands.
      if (r == 5 && sinceFive <= 6) r = static_cast<int>(dice(std::min(range.first, 4), 4));
      else if (sinceFive >= 18) r = 5;
    }
    // Draws from ranges without a 5 are counted too and bring the forced 5 closer.
    for (int i = 0; i < kRarities; ++i)
      counters[i] = i + 1 == r ? 0.0 : (counters[i].is_number() ? counters[i].get<double>() : 0) + 1;
    r_.attrs.set("lottery", counters);
    return r;
  }

  Json box(int rarity, const std::optional<std::string>& fragment) {
    rarity = clampRarity(rarity);
    if (static_cast<std::size_t>(rarity) > loot_.drawBox.size()) return nullptr;
    const auto& entries = loot_.drawBox[rarity - 1]->entries;
    const auto roll = static_cast<double>(dice(1, 100));
    const double level = r_.lv();
    // One roll serves the whole pass, and the first fit from the end wins, so row order matters.
    // At roll 60, luck 80 is passed over and luck 50 taken if the level allows.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
      const data::DrawBoxEntry& e = **it;
      if (e.luck > roll || e.lv > level) continue;
      if (fragment && e.code.find(*fragment) != std::string::npos) continue;
      Json drop = e.toJson();
      drop["rarity"] = rarity;
      return drop;
    }
    return nullptr;
  }

  void collection(Json& entry) {
    const auto& set = ds_.loadAs<data::CollectionSet>("collection");
    const Json r = entry.value("rarity", Json());
    std::vector<int> candidates;
    if (r.is_number())
      for (int id : set.idsOfRarity(static_cast<int>(r.get<double>())))
        if (std::find(excluded_.begin(), excluded_.end(), id) == excluded_.end()) candidates.push_back(id);
    if (candidates.empty()) {
      entry["type"] = "skill";
      entry["amount"] = 1;
      return;
    }
    const int id = candidates[static_cast<std::size_t>(dice(0, static_cast<std::int64_t>(candidates.size()) - 1))];
    excluded_.push_back(id);
    entry["id"] = id;
    if (const RowPtr piece = ds_.find("collection", id)) entry["code"] = piece->code;
  }

  void skill(Json& entry) {
    const auto rows = data::skills(ds_);
    if (rows.empty()) return;
    const auto pick = [](const auto& list) { return list[static_cast<std::size_t>(dice(0, std::int64_t(list.size()) - 1))]; };
    auto chosen = pick(rows);
    std::vector<std::shared_ptr<data::SkillRecord>> unheld;
    for (const auto& row : rows)
      if (row->amount.get() == 0) unheld.push_back(row);
    // While unheld skills remain, four picks in five come from them; otherwise the pick from all
    // rows stands, which may be unheld as well.
    if (!unheld.empty() && dice(1, 5) > 1) chosen = pick(unheld);
    entry["id"] = chosen->id;
    entry["code"] = chosen->code;
    const double level = std::clamp(std::floor(r_.lv()), 1.0, kSkillLevelCap);
    const auto& scale = loot_.dropSkillByUserLv;
    const double factor = static_cast<std::size_t>(level) <= scale.size() ? scale[static_cast<std::size_t>(level) - 1] : 1;
    const std::optional<double> amount = toNumber(entry.value("amount", Json()));
    // Rounds up: an amount of 2 at a factor of 1.2 gives 3.
    entry["amount"] = numberJson(std::ceil(amount.value_or(1) * factor));
  }

 private:
  User& user_;
  UserRecord& r_;
  DS& ds_;
  std::vector<int>& excluded_;
  data::LootSet& loot_;
};

}  // namespace

void installUserLottery(User& user) {
  user.ds().load("loot");
  auto excluded = std::make_shared<std::vector<int>>();  // the pieces one getLottery call may not give
  const auto op = [&user, excluded](const char* name, auto body) {
    user.define(name, [excluded, body](User& u, const Json& args) -> Json {
      Lottery l(u, *excluded);
      return body(l, args);
    });
  };
  const Range all{1, kRarities};
  op("getLottery", [all](Lottery& l, const Json& args) {
    return l.lottery(argAt(args, 0), rangeOf(argAt(args, 1)).value_or(all));
  });
  op("getSingleLottery", [all](Lottery& l, const Json& args) {
    return l.single(drawsOf(argAt(args, 0)), rangeOf(argAt(args, 1)).value_or(all), fragmentOf(argAt(args, 2)));
  });
  // More than a preview: each call moves the saved counters.
  op("getLotteryRarity",
     [all](Lottery& l, const Json& args) { return Json(l.rarity(rangeOf(argAt(args, 0)).value_or(all))); });
  op("drawtLotteryRarityBox", [](Lottery& l, const Json& args) {
    const auto r = toNumber(argAt(args, 0));
    return l.box(clampRarity(r && std::isfinite(*r) ? *r : 1), fragmentOf(argAt(args, 1)));
  });
  op("getLotteryCollection", [](Lottery& l, const Json& args) {
    Json entry = argAt(args, 0);
    // Works on a copy, so the completed entry reaches the caller only as the result; anything but
    // an object comes back unchanged.
    if (entry.is_object()) l.collection(entry);
    return entry;
  });
  op("getLotterySkill", [](Lottery& l, const Json& args) {
    Json entry = argAt(args, 0);
    if (entry.is_object()) l.skill(entry);
    return entry;
  });
}

}  // namespace morvane
