/*
 * Turns resource texts and records into entries and applies them to one player's record: purse
 * totals, experience, held pieces, skill cards and list rows. Each operation installed at the end
 * builds an `Ops` for the call, parses its arguments into `Item`s and hands changes to `apply`,
 * which resolves the whole request into `Step`s before it performs the first. Applying can start
 * further applying: experience raises levels whose gifts are entries too, and a completed series
 * pays its own reward. What must last between calls sits in the shared `State`, such as the prize
 * pledge that `removePrize` sets and `returnPrize` needs to find before it gives a chest back.
 */
#include "src/ext/_USER/user_resource.hpp"

#include <algorithm>
#include <any>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/engine.hpp"
#include "lib/_APP.hpp"
#include "lib/i18n.hpp"
#include "lib/vantleEx.hpp"
#include "lib/worker.hpp"
#include "src/_USER.hpp"
#include "src/data/collection.hpp"
#include "src/data/item.hpp"
#include "src/ext/_SESSION/game_record.hpp"
#include "src/ext/_BADGE.hpp"
#include "src/ext/_USER/user_skill.hpp"

namespace morvane {

namespace {

namespace status = data::status;

constexpr const char* kTag = "_USER";
constexpr const char* kSetSingle = "_USER:setSingle";

// ---------------------------------------------------------------- entries

// One entry as the operations apply it.
struct Item {
  RsEntry e;
  Json name;  // a stage or avatar entry: the code or position given in place of an amount
};

// A code may be a number or null as well as text; the type test comes first because `get_ref` on
// another type would throw.
bool codeIs(const RsEntry& e, std::string_view code) {
  return e.code.is_string() && e.code.get_ref<const std::string&>() == code;
}
// An entry without an amount counts as 0: added, it leaves a total as it was; set, it brings the
// total to 0.
double amountOf(const RsEntry& e) { return e.amount.value_or(0); }

// Pairs each parsed entry with the record it came from by position, so for an array the parse has
// to give one entry per element in the same order.
std::vector<Item> itemsOf(const Json& rs) {
  std::vector<RsEntry> parsed = DS::parseRs(rs);
  std::vector<Item> items;
  items.reserve(parsed.size());
  for (std::size_t i = 0; i < parsed.size(); ++i) {
    Item item{std::move(parsed[i]), nullptr};
    // A record names a stage or avatar by a code text in its amount, which the parse reads as no amount.
    const Json* given = nullptr;
    // An object with a `coin` or `gem` key is not read as a single record, so no name is looked
    // for in it. A plain text leaves `given` null too.
    if (rs.is_array()) given = &rs[i];
    else if (rs.is_object() && !rs.contains("coin") && !rs.contains("gem")) given = &rs;
    if (given && given->is_object())
      if (const auto a = given->find("amount"); a != given->end() && a->is_string() && !item.e.amount) item.name = *a;
    // A numeric amount doubles as the name. `rowByCode` matches texts only, so `resolve` passes
    // such a number on to the data set's own lookup.
    if (item.name.is_null() && item.e.amount) item.name = numberJson(*item.e.amount);
    items.push_back(std::move(item));
  }
  return items;
}

// The resources that the argument forms of set, add and checkResourceEnough stand for.
Json resourcesOf(const Json& args, const char* op) {
  // The count of arguments picks the form: ("coin", 5) becomes {code: "coin", amount: 5}, and
  // ("item", "ticket", 2) becomes a record with a type as well. A single argument goes to the
  // parse as it is.
  const Json a = argList(args);
  if (a.size() == 1) return a[0];
  if (a.size() == 2) return Json{{"code", a[0]}, {"amount", a[1]}};
  if (a.size() == 3) return Json{{"type", a[0]}, {"code", a[1]}, {"amount", a[2]}};
  throw ProgrammingError(kTag, std::string(op) + ": one, two or three arguments");
}

// A missing argument reads as null, so callers test the type of what they get and need not look at
// the count.
Json arg(const Json& args, std::size_t i) {
  const Json a = argList(args);
  return i < a.size() ? a[i] : Json();
}

double numberArg(const Json& args, const char* op) {
  const Json v = arg(args, 0);
  if (!v.is_number()) throw ProgrammingError(kTag, std::string(op) + ": a number is needed");
  return v.get<double>();
}

// ---------------------------------------------------------------- levels

// The prize of a level: the text the level-up screen shows and the gift, one resource entry.
struct LevelPrize {
  const char* desc;
  const char* gift;
};

// Empty for a level below 2, a fraction or a number that is not finite. Levels 2 to 10 have a
// table of their own; above that the last digit decides, so 23 gives `item#booster_score=1` and 20
// gives `gem=1`. The texts are static, so the pointers handed out stay valid.
std::optional<LevelPrize> levelPrize(double level, bool tutorSafe) {
  if (!std::isfinite(level) || std::floor(level) != level || level < 2) return std::nullopt;
  // Starts at level 2, hence the index level - 2: level 8 reads slot 6, the tickets.
  static constexpr LevelPrize kFirst[] = {
      {"獎勵", "gem=1"},                              // 2
      {"『知識』 功能解鎖", "skill#geography=1"},     // 3
      {"『真理符石』 功能解鎖", "item#booster_ans=2"},  // 4
      {"『知識寶典』 功能解鎖", "item#booster_score=2"},  // 5
      {"『時空懷錶』 功能解鎖", "item#booster_time=2"},  // 6
      {"『保險箱』 功能解鎖", "item#safe=1"},          // 7, before the safe was introduced
      {"『入場卷』 功能解鎖", "item#ticket=2"},        // 8
      {"獎勵", "item#booster_score=1"},               // 9
      {"獎勵", "item#booster_time=1"},                // 10
  };
  static constexpr const char* kByLastDigit[] = {
      "gem=1",          "item#booster_ans=1", "item#chest_4=1", "item#booster_score=1", "item#chest_5=1",
      "item#booster_time=1", "item#chest_6=1", "item#ticket=1", "item#chest_4=1",       "item#chest_5=1",
  };
  // Has to stand before the table lookup, whose slot for level 7 would otherwise hand out the
  // safe.
  if (level == 7 && tutorSafe) return LevelPrize{"『知識寶典』 功能解鎖", "item#booster_score=2"};
  if (level <= 10) return kFirst[static_cast<int>(level) - 2];
  return LevelPrize{"獎勵", kByLastDigit[static_cast<int>(std::fmod(level, 10))]};
}

// The experience of reaching each level: sums[k] is step(1) + ... + step(k), step(1) = 0 and
// step(i) = ceil(i^2.81), for k up to the level cap + 1. Below 2^53 throughout, so exact.
std::vector<double> experienceSums() {
  // Two slots beyond the cap because index 0 is used too and the cap level itself still reads the
  // sum after its own.
  const auto size = static_cast<std::size_t>(kLevelCap) + 2;
  std::vector<double> sums(size, 0);
  // Slots 0 and 1 stay 0. The steps for 2, 3 and 4 are 8, 22 and 50, so the sums run 8, 30, 80.
  for (std::size_t k = 2; k < size; ++k) sums[k] = sums[k - 1] + std::ceil(std::pow(static_cast<double>(k), 2.81));
  return sums;
}

// ---------------------------------------------------------------- the module

// What the module keeps for one record object.
struct State {
  // Computed once when the state is made; `sumIndex` keeps each read inside it.
  std::vector<double> expSums = experienceSums();
  double completeSeries = 0;  // bonus gems given since the last reset; not saved
  // The key is the address of the text, not its letters. That works because `levelPrize` returns
  // pointers into static tables; the same text at two addresses would merely be parsed twice.
  std::map<const char*, std::vector<Item>> gifts;  // the level prizes' gifts, parsed once
  std::string pledge;  // the room prize this device took into escrow and may give back; "" for none
};

// The callback may be unset, in which case a changed total is stored without any display being
// told.
void refreshResourceInfo() {
  const auto& refresh = resourceInfoRefresh().updateAllResourceInfo;
  if (refresh) refresh();
}

// A missing key or a value that is no number reads as 0, which lets counters in `stat`, `flag` and
// `buff` start without being set up first.
double numberIn(const Json& map, const char* key) {
  const auto it = map.find(key);
  return it != map.end() && it->is_number() ? it->get<double>() : 0;
}

template <class R>
std::shared_ptr<R> rowByCode(const std::vector<std::shared_ptr<R>>& list, const Json& code) {
  // A code that is not text matches no row here, even if a row has that number as its id.
  if (!code.is_string()) return nullptr;
  for (const auto& row : list)
    if (row->code == code.get_ref<const std::string&>()) return row;
  return nullptr;
}

// Calls f with the record's list for a type ("item" -> itemList); false when the record has none.
template <class F>
bool withList(UserRecord& r, std::string_view type, F&& f) {
  // The lists have different row types, so f is compiled once for each and has to be a generic
  // callable.
  if (type == "item") f(r.itemList);
  else if (type == "avatar") f(r.avatarList);
  else if (type == "stage") f(r.stageList);
  else if (type == "safe") f(r.safeList);
  else if (type == "skill") f(r.skillList);
  else return false;
  return true;
}

// What applying one entry gives: a total, a level gained or not, a row, or nothing.
using Outcome = std::variant<std::monostate, double, bool, RowPtr>;

// Both an empty outcome and a null row come out as null, so a caller cannot tell them apart.
Json toJson(const Outcome& o) {
  if (const auto* n = std::get_if<double>(&o)) return numberJson(*n);
  if (const auto* b = std::get_if<bool>(&o)) return *b;
  if (const auto* row = std::get_if<RowPtr>(&o)) return *row ? (*row)->toJson() : Json();
  return nullptr;
}

// An entry resolved to what it changes, before anything is changed.
struct Step {
  enum class Kind { nothing, coin, gem, exp, piece, skill, listRow } kind = Kind::nothing;
  // Points into the items given to `apply`; a step must not outlive that vector.
  const RsEntry* e = nullptr;
  RowPtr row;        // the piece, the skill (null for a skill no row has) or the list's row
  std::string list;  // a list row: the list's type
  bool byCode = false;  // a piece: looked up by its code
};

// Holds references only and is built anew for each call. A value that the next call should find
// belongs in `State` or in the player's record.
class Ops {
 public:
  Ops(User& user, State& state) : s_(state), r_(user.data()), ds_(user.ds()) {}

  double currentLevel() const { return r_.lv(); }

  // ------------------------------------------------------------ reading

  double get(const Item& item) {
    // The code is tested before the type, so `item#coin` reads the purse and not an item row. A
    // piece gives 1 or 0 for held or not; skills and items give the row's amount, or 0 without a
    // row.
    const RsEntry& e = item.e;
    for (const char* name : {"coin", "gem", "exp", "lv"})
      if (codeIs(e, name)) return r_.attrs.number(name);
    if (e.type == "collection") {
      const Json id = pieceId(e);
      return id.is_number() && holds(*collection(), id) ? 1 : 0;
    }
    if (e.type == "skill") {
      const auto row = rowByCode(r_.skillList, e.code);
      return row ? row->amount.get() : 0;
    }
    if (e.type == "item") {
      const auto row = rowByCode(r_.itemList, e.code);
      return row ? row->amount.get() : 0;
    }
    return 0;  // no type, or a list whose rows hold no amount
  }

  // ------------------------------------------------------------ changing

  // Resolves every entry first, so that a request that fails changes nothing.
  Outcome apply(const std::vector<Item>& items, bool add) {
    // Resolving can throw, applying relies on it having passed. Since the steps are resolved
    // against the record as it was, a later entry does not see rows that an earlier one is about
    // to add.
    std::vector<Step> steps;
    steps.reserve(items.size());
    for (const Item& item : items) steps.push_back(resolve(item));
    Outcome last;
    // The outcome of the last entry is what the caller gets; an empty request gives nothing.
    for (const Step& step : steps) last = apply(step, add);
    return last;
  }

  // The short way for fixed reward texts such as `item#pearl=10`. The parsed items live until the
  // inner call returns, long enough for the steps that point at them.
  Outcome apply(const std::string& rs, bool add) { return apply(itemsOf(Json(rs)), add); }

  // ------------------------------------------------------------ payments

  bool checkBroken(const std::vector<Item>& items) {
    // Looks at the coins left, so it has to run after the payment was applied. Being at 0 is not
    // enough: at least one entry must carry a negative amount, which `paid` ensures by turning the
    // signs.
    if (r_.coin() > 0) return false;
    if (std::none_of(items.begin(), items.end(), [](const Item& i) { return i.e.amount && *i.e.amount < 0; }))
      return false;
    if (GameRecord* game = currentGame()) {
      // Cleared first, so a mark from before does not stay in a match of another mode. The
      // counters below go up in any mode and without a match too.
      game->isBroken = false;
      if (game->mode == "pve" || game->mode == "pvp") {
        game->isBroken = true;
        ps("BROKEN!!");
      }
    }
    Json& stat = r_.stat;
    stat["brokenTotal"] = numberJson(numberIn(stat, "brokenTotal") + 1);
    const double combo = numberIn(stat, "brokenCombo") + 1;
    stat["brokenCombo"] = numberJson(combo);
    // The maximum follows the running count: with a maximum of 2, a combo that goes from 2 to 3
    // raises it to 3, while a combo of 1 leaves it.
    if (numberIn(stat, "brokenComboMax") < combo) stat["brokenComboMax"] = numberJson(combo);
    return true;
  }

  Json checkResourceEnough(const std::vector<Item>& items) {
    // `price` repeats every entry as parsed; `shortage` lists those the player cannot cover.
    Json price = Json::array(), shortage = Json::array();
    for (const Item& item : items) {
      const RsEntry& e = item.e;
      price.push_back(e.toJson());
      // Coins and gems can be written as a type, as a bare code or as an item code; under another
      // type the code does not stand for the purse.
      const bool plain = e.type == "item" || e.type.empty();
      // Stays 0 when no row matches, so something the player has never held is short by its full
      // price.
      double held = 0;
      if (e.type == "coin" || (codeIs(e, "coin") && plain)) held = r_.coin();
      else if (e.type == "gem" || (codeIs(e, "gem") && plain)) held = r_.gem();
      else if (const auto row = rowByCode(r_.itemList, e.code)) held = row->amount.get();
      // A price may be written with either sign: what is needed is its size.
      const double difference = held - std::abs(amountOf(e));
      // The amount in `shortage` is negative: 30 held against a price of 50 gives -20.
      if (difference < 0) shortage.push_back({{"type", e.type}, {"code", e.code}, {"amount", numberJson(difference)}});
    }
    // The order matters: `shortage.empty()` is read before the list is moved out, as a braced list
    // is evaluated from left to right.
    return {{"isEnough", shortage.empty()}, {"shortage", std::move(shortage)}, {"price", std::move(price)}};
  }

  // ------------------------------------------------------------ levels

  // The experience at which a player of this level reaches the next one.
  double nextLevelAt(double level) const { return s_.expSums[sumIndex(level) + 1]; }

  // Gives [sum for the next level, sum for this one, the difference]: level 2 gives [30, 8, 22].
  // Level 0 is accepted and gives zeros, and the cap level reads the extra last slot.
  Json expInfo(double level) const {
    if (!std::isfinite(level) || std::floor(level) != level || level < 0 || level > kLevelCap)
      throw ProgrammingError(kTag, "getUserExpInfo: no level " + numberToText(level));
    const std::size_t k = sumIndex(level);
    const double next = s_.expSums[k + 1], reached = s_.expSums[k];
    return Json::array({numberJson(next), numberJson(reached), numberJson(next - reached)});
  }

  // Any number other than 0 counts here, while `flagIs1` asks for exactly 1.
  bool tutorSafe() const { return numberIn(r_.flag, "tutorSafe") != 0; }

  Json allLevelUpPrizes(double level) {
    Json out = Json::array();
    // Written as a negation so that a NaN, which fails every comparison, also ends here with an
    // empty list.
    if (!(level >= 1)) return out;
    const bool safeShown = tutorSafe();
    std::map<std::string, double> sums;
    // The bound is cut to the cap, so a huge level cannot make the loop long. Starting at 2 with
    // whole steps, `levelPrize` has a value each time and can be dereferenced.
    for (double l = 2; l <= std::min(std::floor(level), kLevelCap); ++l) {
      const auto entries = DS::parseRs(levelPrize(l, safeShown)->gift);
      const RsEntry& e = entries.front();
      // What is left is summed by code. Up to level 10, `booster_score` gets 2 from level 5 and 1
      // from level 9, together 3; with the flag set, level 7 adds 2 more for 5.
      if (e.type == "skill" || codeIs(e, "safe") || !e.code.is_string()) continue;
      sums[e.code.get<std::string>()] += amountOf(e);
    }
    if ((level == 5 || level == 6) && safeShown) sums.erase("booster_time");
    std::vector<Json> list;
    for (const auto& [code, amount] : sums) {
      // A code without an item row gets id 0 and so sorts ahead of the rows with positive ids.
      const auto row = data::findItem(ds_, code);
      list.push_back({{"id", row ? row->id : 0}, {"type", "item"}, {"code", code}, {"amount", numberJson(amount)}});
    }
    // Stable, so entries with equal ids keep the code order that the map gave them.
    std::stable_sort(list.begin(), list.end(), [](const Json& a, const Json& b) { return a["id"] < b["id"]; });
    for (auto& e : list) out.push_back(std::move(e));
    return out;
  }

  // The animation is due while the tutorial flag is not 1 and the function is within reach. A
  // booster is within reach by level or by holding one; the safe goes by level alone. An unknown
  // name gives false.
  bool needsUnlockAnimation(std::string_view name) const {
    const AppLevels lv = appLevels();
    if (name == "safe") return !flagIs1("tutorSafe") && r_.lv() >= lv.safe;
    if (name == "booster_ans") return !flagIs1("tutorBoosterAns") && (r_.lv() >= lv.ans || holdsItem("booster_ans"));
    if (name == "booster_score")
      return !flagIs1("tutorBoosterScore") && (r_.lv() >= lv.score || holdsItem("booster_score"));
    if (name == "booster_time")
      return !flagIs1("tutorBoosterTime") && (r_.lv() >= lv.time || holdsItem("booster_time"));
    if (name == "booster")
      return needsUnlockAnimation("booster_ans") || needsUnlockAnimation("booster_score") ||
             needsUnlockAnimation("booster_time");
    if (name == "bank") return !flagIs1("tutorBank");
    // A single row in the item list is not enough; the second one makes the animation due.
    if (name == "item") return !flagIs1("tutorItem") && r_.itemList.size() > 1;
    if (name == "skill") {
      if (flagIs1("tutorSkill")) return false;
      // Counts cards, not rows: the skill list can have rows with amount 0, and those do not make
      // the function due.
      double cards = 0;
      for (const auto& row : r_.skillList) cards += row->amount.get();
      return cards > 0;
    }
    return false;
  }

  // Goes by the tutorial flags alone. A player may have the level and still be locked until the
  // flag is 1, the state in which `needsUnlockAnimation` answers true.
  bool isUnlocked(std::string_view name) const {
    if (name == "safe") return flagIs1("tutorSafe");
    if (name == "booster_ans") return flagIs1("tutorBoosterAns");
    if (name == "booster_score") return flagIs1("tutorBoosterScore");
    if (name == "booster_time") return flagIs1("tutorBoosterTime");
    if (name == "booster") return isUnlocked("booster_ans") || isUnlocked("booster_score") || isUnlocked("booster_time");
    return false;
  }

  // ------------------------------------------------------------ series and new entries

  // The series row of the piece when the player holds all of its pieces, else null.
  std::shared_ptr<data::SeriesRecord> completedSeries(const std::shared_ptr<data::CollectionRecord>& piece) {
    // A series without children is never complete; otherwise the loop below would pass with
    // nothing to check.
    if (!piece || !piece->series || piece->series->children.empty()) return nullptr;
    const Json& held = *collection();
    for (int id : piece->series->children)
      if (!holds(held, id)) return nullptr;
    return piece->series;
  }

  std::shared_ptr<data::CollectionRecord> pieceByCode(const Json& code) {
    // A code that is neither text nor number gives null without a lookup, which `completedSeries`
    // accepts.
    return code.is_string() || code.is_number() ? rowAs<data::CollectionRecord>(ds_.find("collection", code)) : nullptr;
  }

  // What counts as new differs by type. An item or avatar is new while the player's list has no
  // row for it; a skill needs a row there whose amount is still 0, so a skill without a row is not
  // new.
  bool checkNew(const Json& entry) {
    if (!entry.is_object()) return false;
    const Json type = entry.value("type", Json()), code = entry.value("code", Json());
    if (type == "collection") return true;
    if (type == "skill") {
      const auto row = rowByCode(r_.skillList, code);
      return row && row->amount.get() == 0;
    }
    if (type == "item") return !rowByCode(r_.itemList, code);
    if (type == "avatar") return !rowByCode(r_.avatarList, code);
    return false;  // coins, gems and every other kind
  }

  Json rsInfo(const RsEntry& e) {
    const auto fixed = [](const char* path, double scale, const char* name, const char* desc) {
      return Json{{"pic", {{"path", path}, {"scale", scale}}}, {"name", name}, {"desc", _(desc)}};
    };
    // Coins, gems, the safe and experience may come as a type or as an item code. They are caught
    // before the data set lookup, so their fixed picture and text win over an item row of the same
    // code.
    const bool item = e.type == "item";
    Json info = Json::object();
    if (e.type == "coin" || (item && codeIs(e, "coin")))
      info = fixed("img/icon/coin.png", 0.7, "金幣", "可用於參加比賽的入場費、購買知識和造型");
    else if (e.type == "gem" || (item && codeIs(e, "gem")))
      info = fixed("img/icon/gem.png", 0.73, "寶石", "可以交換各種貴重物品，非常稀有");
    else if (e.type == "safe" || (item && codeIs(e, "safe")))
      info = fixed("img/icon/safe.png", 0.6, "保險箱", "金幣不會因為挑戰失敗而減少");
    else if (e.type == "exp" || (item && codeIs(e, "exp")))
      info = fixed("img/icon/exp.png", 0.7, "經驗值", "可以升級");
    else if (e.type == "attr" && codeIs(e, "chatlv")) {
      info = fixed("img/icon/barr.png", 0.4, "對話", "能力升級");
      info["displayAmount"] = 3;
    } else if (e.type == "attr")
      info = fixed("img/icon/coin.png", 0.7, "屬性", "能力升級");
    else if (item || e.type == "skill" || e.type == "collection") {
      // When no row is found, `info` stays an empty object. `prizeInfo` relies on that: a missing
      // `name` tells it the code is unknown.
      if (const RowPtr row = ds_.find(e.type, e.code)) info = row->toJson();
    }
    // The entry's own fields go in last and replace those of the row, so `amount` is the amount
    // asked about and not the one the player holds.
    const Json own = e.toJson();
    for (const char* field : {"type", "code", "amount", "min", "max", "limit", "rs"})
      if (const auto it = own.find(field); it != own.end()) info[field] = *it;
    return info;
  }

  // ------------------------------------------------------------ buffs, room prizes, deposit

  // The value with the buff of that kind applied; one match of the buff is used up. Only in stage
  // matches and while the buff lasts; otherwise the value as it is.
  double useBuff(const std::string& kind, double value) {
    const GameRecord* game = currentGame();
    if (!game || (game->mode != "pve" && game->mode != "pvp")) return value;
    // Each kind has two keys in `buff`: for "coin" they are `coin_count`, the matches left, and
    // `coin_id`, the item that gives the strength.
    const double count = numberIn(r_.buff, (kind + "_count").c_str());
    if (!(count > 0)) return value;
    // Each call uses up one match, so call this once per value and match, not to preview a result.
    r_.buff[kind + "_count"] = numberJson(std::max(0.0, count - 1));
    const Json id = r_.buff.value(kind + "_id", Json(0));
    const auto row = id.is_number() ? rowAs<data::ItemRecord>(ds_.find("item", id)) : nullptr;
    // An id without an item row gives 0. With plus 25, a coin value of 10 becomes 12.5, rounded up
    // to 13, while a drop value of 10 becomes 35.
    const double plus = row ? row->effect.plus : 0;
    // Scaled by (100 + plus) / 100 so that whole percentages of whole values round up exactly.
    if (kind == "coin" || kind == "exp") return std::ceil(value * (100 + plus) / 100);
    if (kind == "drop") return value + plus;
    return value;
  }

  // The display record of a room prize, with the sponsor's uid; none unless the text is
  // "<uid>:<entry>" and the entry is one chest.
  Json prizeInfo(const Json& prize) {
    if (!prize.is_string()) return nullptr;
    const std::string& text = prize.get_ref<const std::string&>();
    // The first colon divides the text: "u7:item#chest_4=1" gives the uid "u7" and the entry
    // `item#chest_4=1`.
    const auto colon = text.find(':');
    if (colon == std::string::npos) return nullptr;
    std::vector<Item> items;
    try {
      // A text that does not parse means no prize, not an error for the caller, so what the parse
      // throws ends here.
      items = itemsOf(Json(text.substr(colon + 1)));
    } catch (const std::exception&) {
      return nullptr;
    }
    if (items.size() != 1) return nullptr;
    const RsEntry& e = items.front().e;
    if (e.type != "item" || !e.code.is_string() || !e.code.get_ref<const std::string&>().starts_with("chest_") ||
        amountOf(e) != 1)
      return nullptr;
    Json info = rsInfo(e);
    if (!info.contains("name")) return nullptr;  // no item row has that code
    info["uid"] = text.substr(0, colon);
    return info;
  }

  // The prize when it reads and is the player's own.
  Json ownPrize(const std::string& prize) {
    // The uid cut from the text is always text, so the record's uid must be text as well to
    // compare equal.
    Json info = prizeInfo(Json(prize));
    if (info.is_null() || info["uid"] != r_.attrs.get("uid")) return nullptr;
    return info;
  }

  // A text that does not read, or that names another player's uid, changes nothing.
  void removePrize(const std::string& prize) {
    ps("[_USER] removeOnlinePrize");
    const Json info = ownPrize(prize);
    if (info.is_null()) return;
    // The free chest is a charge of a timed job, not an item row, so it takes another path than
    // the other chests.
    if (info["code"] == "chest_free") rebuildFreePrize(-1);
    else apply(itemsOf(Json{{"type", "item"}, {"code", info["code"]}, {"amount", -1}}), true);
    // Set after the chest is gone: if `apply` throws, no pledge is left that could give back a
    // chest never taken.
    s_.pledge = prize;
    if (GameRecord* game = currentGame()) game->prizeMortgage = prize;
  }

  bool returnPrize(const std::string& which) {
    ps("[_USER] returnsOnlinePrize");
    GameRecord* game = currentGame();
    if (!game || (which != "mortgage" && which != "reserved")) return false;
    // A copy, not a reference, because the match's field is cleared below while the text is still
    // needed.
    const std::string prize = which == "mortgage" ? game->prizeMortgage : game->prizeReserved;
    if (prize.empty()) return false;
    const Json info = ownPrize(prize);
    if (info.is_null()) return false;
    // Cleared even when the pledge test that follows refuses, so a second try for the mortgage
    // ends at the empty text. The reserved prize keeps its text and is held to one return by the
    // pledge alone.
    if (which == "mortgage") game->prizeMortgage.clear();
    // Only what this device pledged itself comes back, and only once: the room's copy of the prize
    // can be written by any member of the room.
    if (prize != s_.pledge) return false;
    // Cleared before the chest is added, so a repeated call cannot add it again.
    s_.pledge.clear();
    if (info["code"] == "chest_free") rebuildFreePrize(1);
    else apply(itemsOf(Json{{"type", "item"}, {"code", info["code"]}, {"amount", 1}}), true);
    return true;
  }

  // From here on `returnPrize` refuses whatever the match holds, since a prize that is not empty
  // never equals the empty pledge.
  void forgetPledge() { s_.pledge.clear(); }

  // Counts the coins of safes whose status is normal, and none at all until the safe's tutorial
  // flag is 1.
  double deposit() const {
    if (!isUnlocked("safe")) return 0;
    double coins = 0;
    for (const auto& safe : r_.safeList)
      if (safe->status == status::normal) coins += safe->coin;
    return coins;
  }

 private:
  // Rebuilds the free-chest job with one charge more or fewer, keeping the time already spent toward
  // the next charge. A missing job counts as full, as the prize picker creates it.
  void rebuildFreePrize(double change) {
    const Json settings = r_.attrs.get("freePrize");
    const double limit = settings.is_object() ? numberIn(settings, "limit") : 0;
    const double speed = settings.is_object() ? numberIn(settings, "speed") : 0;
    Worker& jobs = worker();
    // The defaults for a missing job: full, with no time running.
    double amount = limit, countdown = 0;
    if (const JobRef job = jobs.getJob("freePrize")) {
      amount = job->amount;
      countdown = job->countdown;
    }
    // The countdown may span several charges; its remainder is the time left for the nearest one.
    // With speed 100 and countdown 230 the remainder is 30, so 70 are already spent.
    double spent = speed > 0 ? speed - std::fmod(countdown, speed) : 0;
    // A countdown that is a multiple of the speed has remainder 0, which would read as a whole
    // period spent. It means that none has begun.
    if (spent == speed) spent = 0;
    // The old job goes before the new one with the same id is added; its amount and countdown were
    // copied out above.
    jobs.removeJob("freePrize");
    jobs.addJob({.id = "freePrize",
                 .limit = limit,
                 .speed = speed,
                 .amountStart = std::max(0.0, amount + change),
                 .preRun = spent});
  }

  // Clamped before the cast, since casting a negative or too large double to an unsigned type is
  // undefined. A NaN would pass the clamp; `expInfo` refuses it, and in `levelUp` the test against
  // the cap fails first.
  static std::size_t sumIndex(double level) {
    return static_cast<std::size_t>(std::clamp(std::floor(level), 0.0, kLevelCap));
  }

  static AppLevels appLevels() {
    const AppConfig* app = findApp();
    return app ? app->lv : AppLevels{};
  }

  bool flagIs1(const char* name) const { return numberIn(r_.flag, name) == 1; }

  // Asks the data set's row for its amount, not the player's list, so a row listed with amount 0
  // does not count as held.
  bool holdsItem(const char* code) const {
    const auto row = data::findItem(ds_, code);
    return row && row->amount.get() > 0;
  }

  static bool holds(const Json& ids, const Json& id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

  // The record's list of held piece ids (made a list when it is none).
  Json* collection() {
    // Fetched again after the list is set, since the first pointer may be null or point at
    // something that is no list. Callers dereference the result without a test.
    Json* ids = r_.attrs.table("collection");
    if (!ids || !ids->is_array()) {
      r_.attrs.set("collection", Json::array());
      ids = r_.attrs.table("collection");
    }
    return ids;
  }

  // A numeric `id` wins over the code and is not checked against the data set; `resolve` does its
  // own check. Null when neither names a piece.
  Json pieceId(const RsEntry& e) {
    if (const auto id = e.extra.find("id"); id != e.extra.end() && id->is_number()) return *id;
    const auto piece = pieceByCode(e.code);
    return piece ? Json(piece->id) : Json();
  }

  // Prints the whole entry first, because the error text alone does not say which one failed.
  [[noreturn]] static void fail(const RsEntry& e, const std::string& text) {
    pr(e.toJson());
    throw ProgrammingError(kSetSingle, text);
  }

  // Works out what an entry changes without changing the resource itself. The order of the tests
  // is the rule: special codes come before types, so `item#gem` is the purse and never reaches the
  // item list.
  Step resolve(const Item& item) {
    const RsEntry& e = item.e;
    Step s;
    s.e = &e;
    // An entry for the safe is accepted and does nothing, so the gift `item#safe=1` of level 7
    // passes through without adding a row.
    if (e.type == "safe" || codeIs(e, "safe")) return s;
    std::string type = e.type;
    Json code = e.code;
    if (codeIs(e, "stage") || codeIs(e, "avatar")) {
      // The entry names the stage or avatar in its amount.
      type = e.code.get<std::string>();
      // From here the entry is handled like one of type "stage" or "avatar" with that code.
      code = item.name;
    } else if (codeIs(e, "coin")) {
      s.kind = Step::Kind::coin;
      return s;
    } else if (codeIs(e, "gem")) {
      s.kind = Step::Kind::gem;
      return s;
    } else if (codeIs(e, "exp")) {
      s.kind = Step::Kind::exp;
      return s;
    } else if (type == "collection") {
      s.kind = Step::Kind::piece;
      if (const auto id = e.extra.find("id"); id != e.extra.end()) {
        // A given id must name a piece, or the list of held pieces would take an id of nothing.
        s.row = id->is_number() ? ds_.find("collection", *id) : nullptr;
      } else {
        s.row = pieceByCode(code);
        s.byCode = true;
      }
      if (!s.row) fail(e, "collection 找不到定義");
      return s;
    } else if (type == "skill") {
      s.kind = Step::Kind::skill;
      // May be null: unlike an unknown piece or item, an unknown skill does not fail the request.
      s.row = rowByCode(r_.skillList, code);
      return s;
    }
    s.kind = Step::Kind::listRow;
    s.list = type;
    bool hasList = false;
    // A row the player already has is preferred; the data set is asked only when the list has
    // none.
    withList(r_, type, [&](auto& list) {
      hasList = true;
      s.row = rowByCode(list, code);
    });
    if (!s.row) s.row = ds_.find(type, code);  // an unknown data set raises here
    // A type can have a data set and still no list in the record; that fails too, as there would
    // be nowhere to put the row.
    if (!s.row || !hasList) fail(e, "找不到定義");
    return s;
  }

  // A coin or gem total: never below 0, never a number that is not finite; the highest kept in `stat`.
  double applyPurse(const RsEntry& e, bool add, const char* name, const char* maxName) {
    // With 30 held, adding -50 gives -20 and is stored as 0, so the player pays what there is.
    const double old = r_.attrs.number(name);
    double total = add ? old + amountOf(e) : amountOf(e);
    // Has to come before the test for negatives: a total of minus infinity then falls back to the
    // old one instead of emptying the purse.
    if (!std::isfinite(total)) total = old;
    if (total < 0) total = 0;
    r_.attrs.set(name, numberJson(total));
    if (total > numberIn(r_.stat, maxName)) r_.stat[maxName] = numberJson(total);
    // The gem total is kept twice, in the attributes and in the item row "gem"; both change here
    // together.
    if (std::string_view(name) == "gem")
      if (const auto row = data::findItem(ds_, "gem")) row->amount.set(total);
    refreshResourceInfo();
    return total;
  }

  bool applyExp(const RsEntry& e, bool add) {
    const double old = r_.exp();
    double v = add ? old + amountOf(e) : amountOf(e);
    if (!std::isfinite(v)) v = old;
    if (v < 0) v = 0;
    r_.setExp(v);
    // Only a rise looks at levels. Lowering the experience keeps the level, and the match's
    // `isLevelup` is left alone; after a rise it is written even when no level was gained.
    if (!(v > old)) return false;
    const bool gained = levelUp();
    if (GameRecord* game = currentGame()) game->isLevelup = gained;
    return gained;
  }

  // Raises the level while the experience reaches the next one, handing out each level's prize in
  // turn; never past the level cap.
  bool levelUp() {
    double lv = r_.lv();
    // Read once before the loop. No gift in the prize tables is experience, so it cannot change
    // while the prizes are handed out.
    const double exp = r_.exp();
    bool gained = false;
    // From level 1 with 35 experience: 8 is reached, then 30, but not 80, so the player ends at
    // level 3 with two prizes. The cap is tested first.
    while (lv < kLevelCap && nextLevelAt(lv) <= exp) {
      lv = std::floor(lv) + 1;
      // Stored before the gift is applied, so whatever the gift sets off already sees the new
      // level.
      r_.setLv(lv);
      gained = true;
      if (const auto prize = levelPrize(lv, lv == 7 && tutorSafe())) {
        auto gift = s_.gifts.find(prize->gift);
        // The map's nodes do not move, so the steps can point into the cached items while they are
        // applied.
        if (gift == s_.gifts.end()) gift = s_.gifts.emplace(prize->gift, itemsOf(Json(prize->gift))).first;
        apply(gift->second, true);
      }
    }
    return gained;
  }

  // Called once the new piece is in the held list; `completedSeries` would otherwise miss the very
  // piece that completes the series.
  void seriesReward(const std::shared_ptr<data::CollectionRecord>& piece) {
    const Json series = r_.attrs.get("series");
    if (!series.is_array()) r_.attrs.set("series", Json::array());
    const auto done = completedSeries(piece);
    if (!done) return;
    Json& completed = *r_.attrs.table("series");
    // A series is rewarded once; its id in the `series` list is the mark.
    if (holds(completed, done->id)) return;
    completed.push_back(done->id);
    const std::size_t count = completed.size();
    apply("item#pearl=10", true);
    // The count includes the series just added, so the 5th, 10th and 15th also bring a gem.
    if (count % 5 == 0) {
      s_.completeSeries += 1;
      apply("item#gem=1", true);
    }
  }

  Outcome apply(const Step& s, bool add) {
    const RsEntry& e = *s.e;
    switch (s.kind) {
      case Step::Kind::nothing:
        return {};
      case Step::Kind::coin:
        return applyPurse(e, add, "coin", "coinMax");
      case Step::Kind::gem:
        return applyPurse(e, add, "gem", "gemMax");
      case Step::Kind::exp:
        return applyExp(e, add);
      case Step::Kind::piece: {
        Json& held = *collection();
        // A piece is held or not: the amount and the choice of set or add play no part, and a
        // piece already held gives neither a badge nor a series check.
        if (!holds(held, s.row->id)) {
          held.push_back(s.row->id);
          BADGE().add("collection", s.row->id);
          seriesReward(rowAs<data::CollectionRecord>(s.row));
        }
        // A piece named by its id gives back no row, so the caller gets null even though the piece
        // was added.
        return s.byCode ? s.row : RowPtr();
      }
      case Step::Kind::skill: {
        const auto row = rowAs<data::SkillRecord>(s.row);
        if (!row) return {};  // a skill that no row has is ignored
        const double old = row->amount.get();
        // Tested against the old amount, so it has to run before the new one is set. Going from 2
        // cards to 3 gives no badge.
        if (old == 0 && amountOf(e) >= 0) BADGE().add("skill", row->id);
        double v = add ? old + amountOf(e) : amountOf(e);
        if (!std::isfinite(v)) v = old;
        row->amount.set(v);
        // A rise sets the status anew: `levelup` once the cards reach the total for the row's
        // current level, else normal. A fall leaves the status alone.
        if (v > old) row->status = v >= skillExpInfo(row->lv.get()).total ? status::levelup : status::normal;
        return s.row;
      }
      case Step::Kind::listRow:
        break;
    }
    withList(r_, s.list, [&](auto& list) {
      using R = typename std::decay_t<decltype(list)>::value_type::element_type;
      const auto row = rowAs<R>(s.row);
      // Compares pointers, not codes. The test is repeated here because two entries of one request
      // can resolve to the same row before either is applied, and the second must not list it
      // again.
      if (!row || std::find(list.begin(), list.end(), row) != list.end()) return;
      // The first status depends on the row type: an avatar starts as on sale, a stage as locked,
      // an item as new. Stages get no badge.
      if constexpr (std::is_same_v<R, data::AvatarRecord>) {
        row->status = status::sale;
        BADGE().add("avatar", row->id);
      } else if constexpr (std::is_same_v<R, data::StageRecord>) {
        row->status = status::locked;
      } else if constexpr (std::is_same_v<R, data::ItemRecord>) {
        row->status = status::isNew;
        BADGE().add("item", row->id);
      }
      list.push_back(row);
    });
    // Only item rows carry an amount here. For a stage or avatar, being put on the list is the
    // whole effect.
    if (const auto item = rowAs<data::ItemRecord>(s.row)) {
      const double old = item->amount.get();
      const double v = add ? old + amountOf(e) : amountOf(e);
      if (std::isfinite(v)) item->amount.set(v);
    }
    return s.row;
  }

  State& s_;
  UserRecord& r_;
  DS& ds_;
};

}  // namespace

// Null when no match is set, which callers must test. The pointer is borrowed from the shared one
// in the globals, so do not keep it beyond the call.
GameRecord* currentGame() {
  const std::any* v = globals().peek("_GAME");
  if (!v) return nullptr;
  if (const auto* g = std::any_cast<std::shared_ptr<GameRecord>>(v)) return g->get();
  throw ProgrammingError(kTag, "'_GAME' holds no match record");
}

ResourceInfoRefresh& resourceInfoRefresh() { return eng::engine().service<ResourceInfoRefresh>(); }

void installUserResource(User& user) {
  // Every operation below captures this pointer, so the state lives as long as any of them stays
  // defined.
  auto state = std::make_shared<State>();
  // `user` is used just while installing; a defined operation works on the `User` it is called
  // with.
  const auto op = [&user, state](const char* name, auto body) {
    user.define(name, [state, body](User& u, const Json& args) -> Json {
      Ops ops(u, *state);
      return body(ops, args);
    });
  };

  op("get", [](Ops& o, const Json& args) {
    const Json a = argList(args);
    // Two arguments are type and code; one is any resource form, of which the first entry is read.
    const Json rs = a.size() >= 2 ? Json{{"type", a[0]}, {"code", a[1]}} : arg(a, 0);
    const auto items = itemsOf(rs);
    return numberJson(items.empty() ? 0 : o.get(items.front()));
  });
  op("set", [](Ops& o, const Json& args) { return toJson(o.apply(itemsOf(resourcesOf(args, "set")), false)); });
  op("add", [](Ops& o, const Json& args) { return toJson(o.apply(itemsOf(resourcesOf(args, "add")), true)); });
  op("setSingle", [](Ops& o, const Json& args) {
    const auto items = itemsOf(arg(args, 0));
    if (items.size() != 1) throw ProgrammingError(kSetSingle, "one entry is needed");
    // Any second argument other than "add", or none, means set.
    return toJson(o.apply(items, arg(args, 1) == "add"));
  });
  op("paid", [](Ops& o, const Json& args) -> Json {
    auto items = itemsOf(arg(args, 0));
    for (Item& item : items)
      if (item.e.amount && *item.e.amount > 0) item.e.amount = -*item.e.amount;
    o.apply(items, true);
    if (arg(args, 1) == true) return o.checkBroken(items);
    return nullptr;
  });
  op("checkResourceEnough", [](Ops& o, const Json& args) {
    return o.checkResourceEnough(itemsOf(resourcesOf(args, "checkResourceEnough")));
  });
  // Takes the entries as written, without turning signs, so a price given as a positive amount
  // never counts as broken here.
  op("checkBroken", [](Ops& o, const Json& args) { return Json(o.checkBroken(itemsOf(arg(args, 0)))); });
  op("getRsInfo", [](Ops& o, const Json& args) {
    Json list = Json::array();
    for (const Item& item : itemsOf(arg(args, 0))) list.push_back(o.rsInfo(item.e));
    return list;
  });

  op("getUserExpInfo", [](Ops& o, const Json& args) { return o.expInfo(numberArg(args, "getUserExpInfo")); });
  op("getLevelUpPrize", [](Ops& o, const Json& args) -> Json {
    const Json level = arg(args, 0);
    // Without a number the player's current level is used.
    const auto prize = levelPrize(level.is_number() ? level.get<double>() : o.currentLevel(), o.tutorSafe());
    if (!prize) return nullptr;
    return {{"desc", prize->desc}, {"gift", prize->gift}};
  });
  op("getAllLevelUpPrize",
     [](Ops& o, const Json& args) { return o.allLevelUpPrizes(numberArg(args, "getAllLevelUpPrize")); });
  op("isFunctionNeedsUnlockAnimation", [](Ops& o, const Json& args) {
    const Json name = arg(args, 0);
    return Json(name.is_string() && o.needsUnlockAnimation(name.get<std::string>()));
  });
  op("isFunctionUnlocked", [](Ops& o, const Json& args) {
    const Json name = arg(args, 0);
    return Json(name.is_string() && o.isUnlocked(name.get<std::string>()));
  });
  op("getGemCoinExchangeRate", [](Ops& o, const Json&) { return numberJson(o.currentLevel() * 500); });

  op("checkNew", [](Ops& o, const Json& args) { return Json(o.checkNew(arg(args, 0))); });
  op("checkCollectionSeriesCompleted", [](Ops& o, const Json& args) -> Json {
    const Json entry = arg(args, 0);
    if (!entry.is_object()) return nullptr;
    const auto series = o.completedSeries(o.pieceByCode(entry.value("code", Json())));
    return series ? series->toJson() : Json();
  });
  for (const char* kind : {"coin", "exp", "drop", "score"}) {
    // Builds the name from the kind by raising its first letter: "coin" gives `useBuffCoin`. The
    // arithmetic suits these lower-case ASCII names.
    const std::string name = std::string("useBuff") + static_cast<char>(kind[0] - 'a' + 'A') + (kind + 1);
    // `kind` points at a literal and can be captured as it is; `name` is copied into the closure
    // because the loop's string ends with each turn.
    op(name.c_str(), [kind, name](Ops& o, const Json& args) {
      return numberJson(o.useBuff(kind, numberArg(args, name.c_str())));
    });
  }
  op("getCoinPlusByCombo", [](Ops&, const Json& args) {
    const Json combo = arg(args, 0);
    // A missing combo, one below 1 or a NaN gives the plain factor 1. A combo of 3 gives 7 / 5 =
    // 1.4.
    if (!combo.is_number() || !(combo.get<double>() >= 1)) return numberJson(1);
    return numberJson((combo.get<double>() + 4) / 5);  // 1 + (combo - 1) * 0.2
  });
  op("getOnlinePrizeInfo", [](Ops& o, const Json& args) { return o.prizeInfo(arg(args, 0)); });
  op("removeOnlinePrize", [](Ops& o, const Json& args) {
    const Json prize = arg(args, 0);
    if (prize.is_string()) o.removePrize(prize.get<std::string>());
    return Json();
  });
  op("returnsOnlinePrize", [](Ops& o, const Json& args) {
    const Json which = arg(args, 0);
    // Without a text the mortgage is meant; another text than the two known ones is refused by
    // `returnPrize`.
    return Json(o.returnPrize(which.is_string() ? which.get<std::string>() : std::string("mortgage")));
  });
  op("forgetOnlinePrize", [](Ops& o, const Json&) {
    o.forgetPledge();
    return Json();
  });
  op("getDeposit", [](Ops& o, const Json&) { return numberJson(o.deposit()); });
  // Defined without the wrapper, as it touches the shared state and needs no `Ops`.
  user.define("resetCompleteSeriesCount", [state](User&, const Json&) {
    state->completeSeries = 0;
    return Json();
  });
  user.define("getCompleteSeriesCount",
              [state](User&, const Json&) { return numberJson(state->completeSeries); });
}

}  // namespace morvane
