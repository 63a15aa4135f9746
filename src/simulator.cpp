// The economy simulator's run: the reset, the steps, the matches, the drops and the statistics.
#include "src/simulator.hpp"

#include <algorithm>
#include <cmath>

#include "lib/_APP.hpp"
#include "lib/_DS.hpp"
#include "lib/format.hpp"
#include "lib/i18n.hpp"
#include "lib/vantleEx.hpp"
#include "src/_SESSION.hpp"
#include "src/_USER.hpp"
#include "src/data/avatar.hpp"
#include "src/data/collection.hpp"
#include "src/data/item.hpp"
#include "src/data/rule.hpp"
#include "src/data/skill.hpp"
#include "src/data/stage.hpp"
#include "src/ext/_SESSION/game_record.hpp"
#include "src/ext/_USER/user_skill.hpp"

namespace morvane {

namespace {

namespace status = data::status;

// Rounds to the nearest whole number with halves away from zero: 2.5 gives 3 and -2.5 gives -3.
long long whole(double v) { return static_cast<long long>(std::llround(v)); }

// Strings come out without quotes and null as an empty string; arrays, objects and booleans come
// out as their JSON text.
std::string text(const Json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number()) return numberToText(v.get<double>());
  return v.is_null() ? "" : v.dump();
}

double num(const Json& v, double def = 0) { return v.is_number() ? v.get<double>() : def; }

// The first quest in stage order that still needs wins. Null means that the stage has no quests or
// that all of them have reached their goal.
std::shared_ptr<data::QuestRecord> activeQuest(const data::StageRecord& stage) {
  for (const auto& q : stage.quest)
    if (q->win < q->goal) return q;
  return nullptr;
}

// A share as a percentage; an empty whole gives 0.
double share(double part, double whole) { return whole > 0 ? part / whole * 100 : 0; }

}  // namespace

// Number of wins needed to reach the first quest of level rlv, plus n. With goals 3 and 5 before
// that quest and n = 2 the result is 10. If no quest has this level, the goals of all stages are
// summed.
double simulatorTarget(DS& ds, int rlv, double n) {
  double sum = 0;
  for (const auto& stage : data::stages(ds))
    for (const auto& quest : stage->quest) {
      if (quest->rlv == rlv) return sum + n;
      sum += quest->goal;
    }
  return sum + n;
}

// step() and match() take their own draws through this member, so replacing it changes the
// withdrawals and combos without touching the engine's generator.
EconomySim::EconomySim(User& user) : user_(user) {
  random = [](int lo, int hi) { return static_cast<int>(eng::engine().rng().uniformInt(lo, hi)); };
}

void EconomySim::log(const std::string& line) {
  ps(line);
  logText += line + "\n";
}

void EconomySim::reset() {
  // Both ids are copied before user_.reset() and put back after it, so the simulated player starts
  // over under the same identity. Without a record they are null and are not set.
  const Json uid = user_.hasRecord() ? user_.data().attrs.get("uid") : Json();
  const Json fbid = user_.hasRecord() ? user_.data().attrs.get("fbid") : Json();
  user_.reset();
  UserRecord& r = user_.data();
  if (!uid.is_null()) r.attrs.set("uid", uid);
  if (!fbid.is_null()) r.attrs.set("fbid", fbid);
  r.setLv(1);
  r.attrs.set("lottery", Json::array({0, 0, 0, 0, 0}));
  r.attrs.set("collection", Json::array());
  elapsed = bank = matches = wins = 0;
  dropsByType.clear();
  dropsByRarity = {};
  gap = 0;
  gaps.clear();
  logText.clear();
}

// Runs steps until the time or the win limit is met, whichever comes first. With neither set it
// returns at once instead of running forever. The limits are tested between steps, so time may
// overshoot: at 58 of 60 minutes a three-minute match still runs and ends at 61.
void EconomySim::loop(const SimOptions& o) {
  for (;;) {
    if (o.time && elapsed >= *o.time) break;
    if (o.win && wins >= *o.win) break;
    if (!o.time && !o.win) break;
    step();
  }
}

// One round of play: perhaps a withdrawal, then chests, then one match or a wait, then upgrades
// and purchases. The order matters, since coins withdrawn or won early in the step count for what
// is bought later in it.
void EconomySim::step() {
  UserRecord& r = user_.data();
  DS& ds = user_.ds();
  // A match puts 3 into the bank, so ten matches make it ready. The draw may put the withdrawal
  // off while the bank grows further, but it still pays 30 and empties the bank.
  if (bank >= 30 && random(0, 1) == 1) {
    r.setCoin(r.coin() + 30);
    log(formatText("# [銀行領錢] ->$:%d", {whole(r.coin())}));
    bank = 0;
    elapsed += 1;
  }
  if (autoChest)
    for (int i = 1; i <= 6; ++i) {
      const std::string code = "chest_" + std::to_string(i);
      // At most one chest of each kind is opened per step; the rest wait for later steps.
      if (num(user_.call("get", Json::array({"item", code}))) <= 0) continue;
      const auto item = rowAs<data::ItemRecord>(ds.find("item", code));
      log("# [使用" + (item ? _(item->name) : code) + "]");
      user_.call("add", Json::array({"item", code, -1}));
      applyDrops(user_.call("getLottery", Json::array({"item#chest_" + std::to_string(i)})));
    }
  // The furthest open stage whose bet the coins cover.
  std::shared_ptr<data::StageRecord> chosen;
  std::shared_ptr<data::QuestRecord> boss;
  int chosenRlv = 0;
  for (const auto& stage : data::stages(ds)) {
    // The walk stops at the first stage that is not open or whose bet is too high, and does not
    // look beyond it. The last stage accepted before that is the one played.
    if (stage->status != status::isNew && stage->status != status::normal && stage->status != status::finished) break;
    const auto quest = activeQuest(*stage);
    // A stage with no unfinished quest is played at its own level and without a boss.
    const int rlv = quest ? quest->rlv : stage->rlv;
    const auto rule = data::RULE().level(rlv);
    if (!rule || rule->bet > r.coin()) break;
    chosen = stage;
    boss = quest;
    chosenRlv = rlv;
  }
  if (chosen) {
    // The walk accepted this level only with an existing rule, which match() relies on.
    match(chosen->code, boss ? std::optional<int>(boss->id) : std::nullopt, chosenRlv);
  } else {
    // With no affordable stage the player waits: 30 minutes pass, 30 coins arrive and the bank
    // starts again from 0, so a later step can afford a bet.
    log("# [等待領錢] 30 分");
    r.setCoin(r.coin() + 30);
    bank = 0;
    elapsed += 30;
  }
  if (autoSkill && r.coin() >= 100)
    for (const auto& skill : data::skills(ds)) {
      if (r.coin() < 100) break;
      const double lv = skill->lv.get();
      // The cards are checked against the present level and the price is that of the next one. The
      // first skill in table order that passes both is raised, and the break below limits this to
      // one level per step.
      if (skill->amount.get() < skillExpInfo(lv).total) continue;
      const SkillCost c = skillLevelupCost(lv + 1);
      const Json price = Json{{"coin", c.coin}, {"gem", c.gem}};
      const Json enough = user_.call("checkResourceEnough", Json::array({price}));
      // The type is tested first because value() works only on an object; an answer without
      // "isEnough" counts as not enough.
      if (!enough.is_object() || enough.value("isEnough", false) != true) continue;
      user_.call("paid", Json::array({price}));
      skill->lv.set(lv + 1);
      log(formatText("# [技能升級] %s, LV:%d ($:%d)", {_(skill->name), whole(lv + 1), whole(r.coin())}));
      break;
    }
  if (autoAvatar)
    for (const RowPtr& row : ds.getAll("avatar")) {
      const auto a = rowAs<data::AvatarRecord>(row);
      // Unlike the skills, several avatars can be bought in one step. Each is checked against what
      // the earlier purchases left, and its new status keeps it from being bought again.
      if (!a || a->status != status::sale || !a->price) continue;
      Json price = Json::array();
      for (const RsEntry& e : *a->price) price.push_back(e.toJson());
      const Json enough = user_.call("checkResourceEnough", Json::array({price}));
      if (!enough.is_object() || enough.value("isEnough", false) != true) continue;
      user_.call("paid", Json::array({price}));
      a->status = status::normal;
      if (a->gift)
        for (const RsEntry& e : *a->gift) {
          if (e.type == "attr") {
            // Of the attribute gifts only "chatlv" has an effect here, and a gift without an
            // amount adds 1. Other gifts go through the user's "add".
            if (text(e.code) == "chatlv") r.attrs.set("chatlv", r.attrs.number("chatlv") + e.amount.value_or(1));
          } else {
            user_.call("add", Json::array({e.toJson()}));
          }
        }
    }
}

// Plays one match, which the simulation always wins, and books the bet, the reward, the quest
// progress and the drops. The level must have a rule, as it is used without a test. Without a
// quest id, or with an unknown one, the quest steps are skipped.
void EconomySim::match(const std::string& stageCode, const std::optional<int>& questId, int rlv) {
  UserRecord& r = user_.data();
  DS& ds = user_.ds();
  const auto stage = rowAs<data::StageRecord>(ds.find("stage", stageCode));
  const auto rule = data::RULE().level(rlv);
  std::shared_ptr<data::QuestRecord> quest;
  if (stage && questId)
    for (const auto& q : stage->quest)
      if (q->id == *questId) quest = q;
  // Null when there is no session or it holds no match; the simulation then runs without touching
  // a record.
  GameRecord* g = findSession() && SESSION().game ? SESSION().game.get() : nullptr;
  matches += 1;
  if (g) g->mode = "pve";
  user_.call("add", Json::array({"coin", -rule->bet}));

  const int combo = random(0, rule->round);
  // An answer that is not a number leaves the reward unscaled.
  const double factor = num(user_.call("getCoinPlusByCombo", Json::array({combo})), 1);
  wins += 1;
  r.stat["playTotal"] = num(r.stat.value("playTotal", Json(0))) + 1;
  // The bet was already taken above, so this is the gross reward, rounded up: a bet of 25 with
  // factor 1.25 gives ceil(62.5) = 63, a net gain of 38.
  user_.call("add", Json::array({"coin", std::ceil(rule->bet * 2 * factor)}));
  const bool levelled = user_.call("add", Json::array({"exp", rule->expWin})) == true;
  if (quest) {
    quest->play += 1;
    quest->win += 1;
  }
  log("..獲勝+" + numberToText(factor) + "% " + formatText("($:%d) (e:%d)", {whole(r.coin()), whole(r.exp())}));
  if (levelled) {
    const Json info = user_.call("getUserExpInfo", Json::array({r.lv()}));
    const double next = info.is_array() && !info.empty() ? num(info[0]) : 0;
    log(formatText("# [玩家等級提升] LV:%d(%d), EXP:%d", {whole(r.lv()), whole(next), whole(r.exp())}));
  }
  bool prized = false;
  bool beaten = false;
  // The win was counted above, so this is reached in the very match that fills the goal. With a
  // goal of 3 it is the third win.
  if (quest && quest->win >= quest->goal) {
    beaten = true;
    log("# [擊敗關主] " + quest->code);
    quest->status = status::finished;
    if (const auto avatar = data::findAvatar(ds, quest->code)) {
      if (avatar->price && avatar->gift) user_.call("add", Json::array({"avatar", avatar->code}));
      if (avatar->prize) {
        user_.call("add", Json::array({*avatar->prize}));
        // A boss prize replaces the lottery below; an avatar given for its price and gift alone
        // does not.
        prized = true;
      }
    }
    // This quest now counts as done, so the search finds the next unfinished one, or none when the
    // stage is complete.
    if (const auto next = activeQuest(*stage)) {
      next->status = status::normal;
    } else {
      stage->status = status::finished;
      log("# [通過關卡] " + _(stage->name));
      const auto list = data::stages(ds);
      // The id of the finished stage serves as the index of the one after it, which relies on ids
      // counting from 1 in list order: id 1 leads to list[1], the second stage. For the last stage
      // the id equals the list size and nothing is opened.
      if (static_cast<std::size_t>(stage->id) < list.size()) {
        const auto& following = list[static_cast<std::size_t>(stage->id)];
        user_.call("add", Json::array({"stage", following->code}));
        following->status = status::isNew;
      }
    }
  }
  if (!prized) {
    // The range handed to the lottery depends on the match: 4 to 5 for a beaten boss, 2 to 5 for
    // another quest match, 1 to 3 without a quest.
    const Json range = beaten ? Json::array({4, 5}) : quest ? Json::array({2, 5}) : Json::array({1, 3});
    applyDrops(user_.call("getLottery", Json::array({nullptr, range})));
  }
  bank += 3;
  // A match of up to five rounds takes 2 minutes, a longer one 3.
  elapsed += rule->round <= 5 ? 2 : 3;
  if (g) {
    g->isBossLose = false;
    g->isBossBattle = false;
  }
}

// Prints the whole batch first and only then counts and adds it. The amount in brackets is
// therefore what was held before the batch, and two drops of the same skill show the same number.
void EconomySim::applyDrops(const Json& drops) {
  if (!drops.is_array()) return;
  if (drops.size() > 1) log("------drop-----");
  for (const Json& d : drops) {
    if (!d.is_object()) continue;
    const std::string type = text(d.value("type", Json(""))), code = text(d.value("code", Json("")));
    std::string line = formatText("%15s    %15s    % 5d", {type, code, whole(num(d.value("amount", Json(1)), 1))});
    if (type == "skill" || type == "item")
      line += formatText(" (% 5d)", {whole(num(user_.call("get", Json::array({type, d.value("code", Json())}))))});
    else if (type == "collection")
      line += " (    1)";
    if (d.contains("rarity") && d["rarity"].is_number()) {
      const int rarity = static_cast<int>(num(d["rarity"]));
      // A negative rarity gives no plus signs; without the max it would turn into a huge length.
      line += " [R" + std::to_string(rarity) + "] " + std::string(static_cast<std::size_t>(std::max(rarity, 0)), '+');
    }
    if (d.value("isNew", false) == true) line += " [NEW] ";
    if (d.value("isCompleted", false) == true) line += " [COMP] ";
    log(line);
  }
  for (const Json& d : drops) {
    if (!d.is_object()) continue;
    ++dropsByType[text(d.value("type", Json("")))];
    if (d.contains("rarity") && d["rarity"].is_number()) {
      // The tally keeps to 1 to 5 whatever the drop says, which keeps the index inside the array;
      // slot 0 stays unused.
      const int rarity = std::clamp(static_cast<int>(num(d["rarity"])), 1, 5);
      ++dropsByRarity[static_cast<std::size_t>(rarity)];
      // A gap is the number of rated drops since the last rarity 5. Rarities 2, 3, 5, 4, 5 record
      // the gaps 2 and 1. Drops without a rarity do not count, and a run not yet ended by a 5 is
      // not recorded.
      if (rarity == 5) {
        gaps.push_back(gap);
        gap = 0;
      } else {
        ++gap;
      }
    }
    user_.call("add", Json::array({d}));
  }
}

void EconomySim::summary() {
  UserRecord& r = user_.data();
  log(std::string(36, '-'));
  // The elapsed minutes are split for printing: 135 becomes 2 hours and 15 minutes.
  log(formatText("總時間:\u3000%d小時, %d分, 場次:%d, 勝率:%.2f. LV:%d, EXP:%d, coin:%d",
                 {whole(std::floor(elapsed / 60)), whole(std::fmod(elapsed, 60)), whole(matches), share(wins, matches),
                  whole(r.lv()), whole(r.exp()), whole(r.coin())}));
  const Json stage = user_.call("getFirstActiveStage");
  std::string line;
  if (stage.is_object()) {
    line = _(text(stage.value("name", Json(""))));
    const Json quest = user_.call("getFirstActiveQuest", Json::array({stage}));
    if (quest.is_object()) line += text(quest.value("code", Json("")));
  }
  log(line);
}

// Marks tutorials as seen according to what the simulated player has reached. Flags are only set
// here, never cleared.
void EconomySim::markTutorials() {
  UserRecord& r = user_.data();
  const AppConfig& app = APP();
  Json& f = r.flag;
  f["firstPlay"] = 1;
  f["tutorBank"] = 1;
  f["tutorStageList"] = 1;
  double cards = 0;
  for (const auto& s : data::skills(user_.ds())) cards += s->amount.get();
  if (cards > 0) f["tutorSkill"] = 1;
  if (r.itemList.size() > 1) f["tutorItem"] = 1;
  const double lv = r.lv();
  if (lv >= app.lv.safe) f["tutorSafe"] = 1;
  // The booster flags share the level-up news flag, so reaching any one of these levels sets it.
  if (lv >= app.lv.ans) f["tutorBoosterAns"] = f["tutorNewsLevelup"] = 1;
  if (lv >= app.lv.score) f["tutorBoosterScore"] = f["tutorNewsLevelup"] = 1;
  if (lv >= app.lv.time) f["tutorBoosterTime"] = f["tutorNewsLevelup"] = 1;
}

namespace {

// Values in lines of `per`, each line after twelve spaces (a last, shorter line included).
std::vector<std::string> valueLines(const std::vector<std::string>& values, std::size_t per) {
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < values.size(); i += per) {
    std::string line(12, ' ');
    for (std::size_t k = i; k < std::min(values.size(), i + per); ++k) line += values[k];
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

void EconomySim::statistics() {
  UserRecord& r = user_.data();
  DS& ds = user_.ds();
  log("----------------模擬結束---------------");
  // Collection.
  const Json held = r.attrs.get("collection");
  // If the stored collection is not an array, nothing counts as held.
  const auto isHeld = [&](int id) {
    if (!held.is_array()) return false;
    return std::any_of(held.begin(), held.end(), [&](const Json& v) { return v.is_number() && v.get<int>() == id; });
  };
  const auto all = data::pieces(ds);
  int collected = 0;
  for (const auto& p : all) collected += isHeld(p->id);
  std::array<int, 5> bySeries{};  // series with 0 to 4 pieces held
  const auto series = data::seriesRows(ds);
  for (const auto& s : series) {
    int n = 0;
    for (int id : s->children) n += isHeld(id);
    // Slot n counts the series with n pieces held, and slot 4 is printed as the completed ones.
    ++bySeries[static_cast<std::size_t>(std::clamp(n, 0, 4))];
  }
  log(formatText("      收集:%d/%d, 收集(完成):%d(%d%%), 收集(3):%d, 收集(2):%d, 收集(1):%d",
                 {collected, static_cast<int>(all.size()), bySeries[4],
                  whole(std::floor(share(bySeries[4], static_cast<double>(series.size())))), bySeries[3], bySeries[2],
                  bySeries[1]}));
  // Skills.
  const auto skills = data::skills(ds);
  // The minimum starts from the first skill, because a start of 0 would win over every real
  // amount; an empty table gives 0.
  double total = 0, most = 0, fewest = skills.empty() ? 0 : skills.front()->amount.get();
  int kinds = 0;
  std::vector<std::string> shares, levels;
  for (const auto& s : skills) {
    const double a = s->amount.get();
    total += a;
    most = std::max(most, a);
    fewest = std::min(fewest, a);
    kinds += a > 0;
  }
  // A second pass is needed because the shares depend on the finished total. They are rounded up,
  // so three equal skills print 34% each and the sum can exceed 100.
  for (const auto& s : skills) {
    shares.push_back(numberToText(std::ceil(share(s->amount.get(), total))) + "%,");
    levels.push_back(numberToText(s->lv.get()) + ",");
  }
  const std::string skillSummary = formatText("      技能總數:%d, 技能最多:%d, 技能最少:%d, 技能類別:%d/%d",
                                              {whole(total), whole(most), whole(fewest), kinds,
                                               static_cast<int>(skills.size())});
  log("      技能%:");
  for (const std::string& l : valueLines(shares, 18)) log(l);
  log(skillSummary);
  log("      技能LV:");
  for (const std::string& l : valueLines(levels, 18)) log(l);
  log(skillSummary);
  // Shares of the drops.
  double drops = 0, rated = 0;
  // The two totals differ: this one includes drops without a rarity, while the next counts rated
  // drops only. Each is the base for its own percentages.
  for (const auto& [type, n] : dropsByType) drops += n;
  for (int k = 1; k <= 5; ++k) rated += dropsByRarity[static_cast<std::size_t>(k)];
  // Looks up with find, so that asking for a type that never dropped adds no entry to the tally.
  const auto of = [&](const char* type) {
    const auto it = dropsByType.find(type);
    return it == dropsByType.end() ? 0 : it->second;
  };
  log(formatText("      全部比例: 技能:%.1f%%, 道具:%.1f%%, 收集:%.1f%%, 寶石:%.1f%%(%d)",
                 {share(of("skill"), drops), share(of("item"), drops), share(of("collection"), drops),
                  share(of("gem"), drops), of("gem")}));
  log("      全部稀有度: ");
  std::vector<FormatArg> rarityArgs;
  for (int k = 5; k >= 1; --k) {
    const int n = dropsByRarity[static_cast<std::size_t>(k)];
    // Rounded down, so the five percentages can add up to less than 100.
    rarityArgs.emplace_back(whole(std::floor(share(n, rated))));
    rarityArgs.emplace_back(n);
  }
  log(formatText("      [5]:%d%%(%d), [4]:%d%%(%d), [3]:%d%%(%d), [2]:%d%%(%d), [1]:%d%%(%d)", rarityArgs));
  // Gaps between rarity-5 drops.
  std::string gapLine = "      R5間隔:";
  for (int g : gaps) {
    const std::string n = std::to_string(g);
    // Short gaps under 10 stand in round brackets, long ones over 25 in square brackets, and 10 to
    // 25 stand bare.
    gapLine += (g < 10 ? "(" + n + ")" : g > 25 ? "[" + n + "]" : n) + ",";
  }
  log(gapLine);
  // Items, with the gem item showing the record's gems.
  std::vector<std::string> items;
  for (const auto& item : r.itemList) {
    // This writes the gem count into the item itself, so the change outlasts the printout.
    if (item->code == "gem") item->amount.set(r.gem());
    items.push_back(_(item->name) + "-" + numberToText(item->amount.get()) + ",");
  }
  auto itemLines = valueLines(items, 7);
  // A count divisible by 7, zero included, gets one more line of twelve spaces: 14 items print
  // three lines.
  if (items.size() % 7 == 0) itemLines.push_back(std::string(12, ' '));
  for (const std::string& l : itemLines) log(l);
  // These last two lines go to ps() only and do not become part of logText.
  ps("金幣:" + numberToText(r.coin()));
  ps("----------------寫入檔案---------------");
}

}  // namespace morvane
