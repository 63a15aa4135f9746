/*
 * Turns a finished match into changes of the player record, and keeps the stage progress and boss
 * log that depend on it. An outcome goes through settle, which picks stage or room handling by the
 * match record's mode. The stage handlers count the play first, because later steps read the new
 * counts, then settle coins, experience and prizes and note them in the match's reward.
 * showFinAnimation chooses its dialogs from that reward, so it belongs after the outcome. Saving
 * and the server unlock happen in finish, outside settle, which lets applyOutcome work without
 * them.
 */
#include "src/ext/_USER/user_game.hpp"

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/rooms/core.hpp"
#include "lib/_APP.hpp"
#include "lib/_NET.hpp"
#include "lib/_SERVER.hpp"
#include "lib/cowork.hpp"
#include "lib/helpers.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/_SESSION.hpp"
#include "src/_USER.hpp"
#include "src/data/avatar.hpp"
#include "src/data/stage.hpp"
#include "src/ext/_SESSION/game_record.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"
#include "src/ext/_USER/user_resource.hpp"
#include "src/ext/_USER/user_server.hpp"
#include "src/ext/_UTIL.hpp"

namespace morvane {

namespace {

namespace status = data::status;
using StagePtr = std::shared_ptr<data::StageRecord>;
using QuestPtr = std::shared_ptr<data::QuestRecord>;

Json argAt(const Json& args, std::size_t i) {
  const Json a = argList(args);
  return i < a.size() ? a[i] : Json();
}

// A stage given as a row (its id), a code or an id.
StagePtr stageOf(DS& ds, const Json& given) {
  Json key = given;
  if (given.is_object()) key = given.contains("id") ? given["id"] : given.value("code", Json());
  if (!key.is_string() && !key.is_number()) return nullptr;
  return rowAs<data::StageRecord>(ds.find("stage", key));
}

// A quest of the stage given as a row (its id) or its position.
QuestPtr questOf(const StagePtr& stage, const Json& given) {
  const Json key = given.is_object() ? given.value("id", Json()) : given;
  if (!stage || !key.is_number()) return nullptr;
  for (const auto& q : stage->quest)
    if (q->id == key.get<double>()) return q;
  return nullptr;
}

// Judges progress by wins against the goal, not by status, so null for an existing stage means
// that no quest in it is left to beat.
QuestPtr firstActiveQuest(const StagePtr& stage) {
  if (!stage) return nullptr;
  for (const auto& q : stage->quest)
    if (q->win < q->goal) return q;
  return nullptr;
}

// Opens what a beaten quest leads to, then checks whether its own stage is through. The win must
// be counted beforehand: with a goal of 3, a call after the second win changes nothing.
void unlockQuest(User& user, StagePtr stage, QuestPtr quest) {
  if (!stage || !quest || quest->win < quest->goal) return;
  DS& ds = user.ds();
  const auto list = data::stages(ds);
  for (const RsEntry& e : DS::parseRs(quest->field("unlock"))) {
    if (e.type == "stage") {
      const auto opened = rowAs<data::StageRecord>(ds.find("stage", e.code));
      if (!opened) continue;
      user.call("add", Json::array({"stage", opened->code}));
      // Running the list again must not take a finished stage back: its status, its open quest and
      // the following stage then stay as they are.
      const bool done = opened->status == status::finished;
      if (!done) {
        opened->status = status::isNew;
        if (const QuestPtr first = firstActiveQuest(opened);
            first && first->status != status::finished && first->status != status::passed)
          first->status = status::normal;
      }
      // Ids count from 1 and the table from 0: opening the stage with id 3 stores 2 here, and
      // list[3] below is the stage after it.
      user.data().stat["stage"] = opened->id - 1;
      if (!done && static_cast<std::size_t>(opened->id) < list.size()) {
        const StagePtr& next = list[opened->id];
        next->status = status::locked;
        user.call("add", Json::array({"stage", next->code}));
      }
    } else if (e.type == "quest") {
      // The position refers to the stage whose quest was beaten, not to one opened earlier in the
      // list. Only a disabled quest turns new, so one already under way keeps its status.
      const std::optional<double> position = toNumber(e.code);
      if (const QuestPtr q = position ? questOf(stage, numberJson(*position)) : nullptr; q && q->status == status::disabled)
        q->status = status::isNew;
    }
  }
  if (!firstActiveQuest(stage)) stage->status = status::passed;
}

// ---------------------------------------------------------------- boss log

constexpr std::size_t kBossLogSize = 8;

// The saved list, created empty when the record lacks it.
Json& bossLogList(User& user) {
  UserAttrs& attrs = user.data().attrs;
  if (!attrs.table("bossLog") || !attrs.table("bossLog")->is_array()) attrs.set("bossLog", Json::array());
  return *attrs.table("bossLog");
}

std::optional<double> logNumber(const Json& list, std::size_t i) {
  if (i >= list.size() || !list[i].is_number()) return std::nullopt;
  return list[i].get<double>();
}

Json optionalJson(const std::optional<double>& v) { return v ? numberJson(*v) : Json(); }


// ---------------------------------------------------------------- outcomes

constexpr const char* kTag = "_USER";

// Throws when there is no match, so the outcome code can use the record unchecked; setBossLog
// calls currentGame itself because it accepts having none.
GameRecord& matchRecord() {
  GameRecord* g = currentGame();
  if (!g) throw ProgrammingError(kTag, "no match record");
  return *g;
}

double statOf(const Json& stat, const char* name) {
  const auto it = stat.find(name);
  return it != stat.end() && it->is_number() ? it->get<double>() : 0;
}

Json call(User& u, const char* op, Json args = Json::array()) { return u.call(op, std::move(args)); }
double callNumber(User& u, const char* op, Json args) {
  return toNumber(u.call(op, std::move(args))).value_or(0);
}

// `stat` counters of one result of the play record: counted up, set to 0, and the run whose
// maximum is kept.
struct PlayCounters {
  const char* result;
  const char* total;
  const char* combo;
  const char* comboMax;
  std::vector<const char*> reset;
};

// The result words need not match the counter names: "disconnect" counts under the leave counters.
// The reset list names streaks this result ends; "cancel" has an empty one, so a cancelled match
// leaves win and lose streaks standing.
const std::vector<PlayCounters>& playCounters() {
  static const std::vector<PlayCounters> table = {
      {"win", "winTotal", "winCombo", "winComboMax", {"loseCombo", "drawCombo", "giveupCombo", "brokenCombo"}},
      {"lose", "loseTotal", "loseCombo", "loseComboMax", {"winCombo", "drawCombo", "giveupCombo"}},
      {"draw", "drawTotal", "drawCombo", "drawComboMax", {"winCombo", "loseCombo", "giveupCombo"}},
      {"giveup", "giveupTotal", "giveupCombo", "giveupComboMax", {"winCombo", "loseCombo", "drawCombo"}},
      {"disconnect", "leaveTotal", "leaveCombo", "leaveComboMax", {"winCombo", "loseCombo", "drawCombo"}},
      {"cancel", "cancelTotal", "cancelCombo", "cancelComboMax", {}},
  };
  return table;
}

// Has to run before the rest of a stage outcome: setBossLog and pveLogRecord read pveResult, the
// starter prizes read playTotal, and the boss check in stageWin reads the quest's win count. Room
// matches are not counted.
void addPlayRecord(User& u, const std::string& result) {
  GameRecord& g = matchRecord();
  if (g.mode != "pve") return;
  g.pveResult = result;
  u.data().attrs.set("game", Json::object());
  Json& stat = u.data().stat;
  const auto bump = [&](const char* name) { stat[name] = numberJson(statOf(stat, name) + 1); };
  bump("playTotal");
  stat["leaveCombo"] = 0;
  if (g.stage) ++g.stage->play;
  if (g.quest) ++g.quest->play;
  for (const PlayCounters& row : playCounters()) {
    if (result != row.result) continue;
    if (result == "win") {
      if (g.stage) ++g.stage->win;
      if (g.quest) ++g.quest->win;
    }
    bump(row.total);
    bump(row.combo);
    for (const char* name : row.reset) stat[name] = 0;
    // A streak of 4 over a best of 3 stores 4; a later streak of 2 leaves it there.
    if (statOf(stat, row.combo) > statOf(stat, row.comboMax)) stat[row.comboMax] = stat[row.combo];
  }
}

SessionGame& matchEngine() {
  Session* session = findSession();
  if (!session) throw ProgrammingError(kTag, "'_SESSION' is not loaded");
  return session->match();
}

// The best streak of a seat ("p1" or "p2") over the rule's rounds, and the coin multiplier it
// gives, stored as the seat's `coinPlus`.
int bestStreak(User& u, const char* seat) {
  GameRecord& g = matchRecord();
  const int best = matchEngine().getCombo(seat, g.rule.round).second;
  const std::shared_ptr<PlayerRecord>& p = std::string(seat) == "p1" ? g.p1 : g.p2;
  if (p) p->coinPlus = callNumber(u, "getCoinPlusByCombo", Json::array({best}));
  return best;
}

// A coin amount of the formulas; a bet merged from outside that makes it infinite is refused.
bool usable(double amount) {
  // On false the callers skip the whole coin step, the reward's coin entry included, and go on
  // with the rest of the outcome.
  if (std::isfinite(amount)) return true;
  ps("[_USER] outcome: coin result is not finite, coins unchanged");
  return false;
}

void addCoins(User& u, double amount) { call(u, "add", Json::array({Json{{"coin", numberJson(amount)}}})); }
void payCoins(User& u, double amount) {
  call(u, "paid", Json::array({Json{{"coin", numberJson(amount)}}, true}));
}
void raiseToInitialCoins(User& u) {
  // Tops up and never takes away: if the initial amount were 100, a balance of 30 would get 70 and
  // one of 130 would stay.
  const double initial = APP().init.coin;
  if (u.data().coin() < initial) addCoins(u, initial - u.data().coin());
}
void addExp(User& u, double amount) {
  GameRecord& g = matchRecord();
  g.reward["exp"] = numberJson(amount);
  if (amount > 0) call(u, "add", Json::array({"exp", numberJson(amount)}));
}
// Takes one charge of each named buff without any effect.
void consumeBuffs(User& u, std::initializer_list<const char*> ops) {
  for (const char* op : ops) call(u, op, Json::array({0}));
}

// Adds the drops in order, each marked new when it was new before it was added.
void addDrops(User& u, Json& drops, bool show) {
  if (!drops.is_array()) return;
  for (Json& drop : drops) {
    if (!drop.is_object()) continue;
    // Must precede the add, or the player would already own the drop when it is checked. The list
    // is changed in place, so the reward stored from it later carries these marks to the dialogs.
    drop["isNew"] = call(u, "checkNew", Json::array({drop})) == true;
    call(u, "add", Json::array({drop}));
    if (show) drop["isShow"] = true;
  }
}

Json parsedPrize(const std::string& text) {
  Json list = Json::array();
  for (const RsEntry& e : DS::parseRs(text)) list.push_back(e.toJson());
  return list;
}

// The opponent's final result: what the replay of seat p2 comes to over the match's rule and questions.
double opponentLose() { return matchEngine().getReplayFinalResult("p2").lose; }

// Pays the stake and experience, then settles on one prize. Outside the tutorial the first three
// plays give fixed items in place of anything else; after that a beaten opponent's own prize goes
// first, and a lottery draw fills in when there is none.
void stageWin(User& u, GameRecord& g) {
  addPlayRecord(u, "win");
  consumeBuffs(u, {"useBuffScore"});
  const double bet = g.rule.bet;
  const double stake = streakStake(bet, bestStreak(u, "p1"));
  if (usable(stake)) {
    // The coins received are the stake as changed by the buff, while the reward shows the gain
    // beyond the bet: 250 coins on a bet of 100 are reported as 150.
    const double k = callNumber(u, "useBuffCoin", Json::array({numberJson(stake)}));
    addCoins(u, k);
    g.reward["coin"] = numberJson(k - bet);
  }
  addExp(u, callNumber(u, "useBuffExp", Json::array({numberJson(g.rule.expWin)})));

  Json prize = nullptr;
  // This win is already counted, so a quest with goal 3 that stood at 2 is beaten here. Wins
  // beyond the goal pass too. The quest's code also serves as the opponent's avatar code.
  if (g.quest && g.quest->win >= g.quest->goal) {
    g.isBossLose = true;
    if (const auto avatar = data::findAvatar(u.ds(), g.quest->code)) {
      if (avatar->price && !avatar->price->empty() && avatar->gift && !avatar->gift->empty())
        call(u, "add", Json::array({"avatar", avatar->code}));
      if (avatar->prize && !avatar->prize->empty()) prize = parsedPrize(*avatar->prize);
    }
  }
  double draws = 1;
  // With an opponent's prize at hand the drop buff is not asked, so it loses no charge.
  if (prize.is_null()) draws = callNumber(u, "useBuffDrop", Json::array({1}));
  const double played = statOf(u.data().stat, "playTotal");
  if (g.isTutor) {
    // The tutorial keeps what it has.
  } else if (played == 1) {
    prize = parsedPrize("item#gold=1");
  } else if (played == 2) {
    prize = parsedPrize("item#pearl=1");
  } else if (played == 3) {
    prize = parsedPrize("item#chest_1=1");
  } else if (prize.is_null()) {
    // The rarities follow the fight: 1 to 3 for an ordinary win, 2 to 5 for a boss battle whose
    // goal is not reached yet, 4 to 5 for a beaten boss.
    const Json range = g.isBossLose ? Json::array({4, 5}) : g.isBossBattle ? Json::array({2, 5}) : Json::array({1, 3});
    // The entry's amount is the number of draws and effect.amount the drops per draw: if the buff
    // returns 2, getLottery makes two draws of one drop each.
    prize = call(u, "getLottery", Json::array({Json{{"amount", numberJson(draws)}, {"effect", {{"amount", 1}}}}, range}));
  }
  addDrops(u, prize, g.isBossLose);
  g.reward["prize"] = prize;
  setBossLog(u);
}

void stageLose(User& u, GameRecord& g) {
  addPlayRecord(u, "lose");
  const double bet = g.rule.bet;
  // The loss grows with the opponent's best streak. For a bet of 100 and a stake of 250, coin is
  // 200 - 250 = -50: 50 coins are charged and the reward shows -50 - 100 = -150.
  const double coin = 2 * bet - streakStake(bet, bestStreak(u, "p2"));
  g.reward["prize"] = nullptr;
  if (usable(coin)) {
    if (g.isTutor) raiseToInitialCoins(u);
    else payCoins(u, -coin);
    g.reward["coin"] = numberJson(coin - bet);
  }
  addExp(u, callNumber(u, "useBuffExp", Json::array({numberJson(g.rule.expLose)})));
  // Experience used its buff in the call above, so it is left out here; naming it would take a
  // second charge.
  consumeBuffs(u, {"useBuffScore", "useBuffCoin", "useBuffDrop"});
  setBossLog(u);
}

void stageDraw(User& u, GameRecord& g) {
  addPlayRecord(u, "draw");
  g.reward["coin"] = 0;
  // The bet is handed back while the reward says 0, as the match treats the bet as already taken.
  addCoins(u, g.rule.bet);
  g.reward["prize"] = nullptr;
  addExp(u, callNumber(u, "useBuffExp", Json::array({numberJson(g.rule.expLose)})));
  consumeBuffs(u, {"useBuffScore", "useBuffCoin", "useBuffDrop"});
  setBossLog(u);
}

void stageGiveup(User& u, GameRecord& g) {
  addPlayRecord(u, "giveup");
  const double lose = opponentLose();
  if (usable(lose)) {
    g.reward["coin"] = numberJson(lose);
    if (g.isTutor) {
      raiseToInitialCoins(u);
    } else {
      // A loss is a negative number, so its opposite is charged. With lose at -60 and a bet of
      // 100, 60 coins go and the reward becomes -160; in the tutorial it stays at -60.
      payCoins(u, -lose);
      g.reward["coin"] = numberJson(lose - g.rule.bet);
    }
  }
  g.reward["prize"] = nullptr;
  consumeBuffs(u, {"useBuffScore", "useBuffCoin", "useBuffExp", "useBuffDrop"});
  setBossLog(u);
}

// Leaves the boss log alone. setBossLog would take the word "disconnect" for its branch without a
// loss and end the losing run.
void stageDisconnect(User& u, GameRecord& g) {
  addPlayRecord(u, "disconnect");
  const double lose = opponentLose();
  if (usable(lose)) {
    g.reward["coin"] = numberJson(lose);
    addCoins(u, lose);
    if (g.isTutor) raiseToInitialCoins(u);
  }
  // Comes after the coins and the tutorial's refill, so it judges the balance the player is left
  // with.
  if (u.data().coin() <= 0) g.isBroken = true;
  g.reward["prize"] = nullptr;
  consumeBuffs(u, {"useBuffScore", "useBuffCoin", "useBuffExp", "useBuffDrop"});
}

bool isRoomMode(const GameRecord& g) { return g.mode == "pvf" || g.mode == "live"; }

void clearRoomPrize() {
  if (auto net = findGlobal<Net>("_NET")) net->setRoomInfo(Json{{"prize", ""}});
}

// A room prize that gives something: "<sponsor uid>:" and one chest entry, as the room service
// accepts it; the display record of getOnlinePrizeInfo, or nothing.
Json roomPrize(User& u, const std::string& prize) {
  const auto colon = prize.find(':');
  if (colon == std::string::npos || colon == 0 || !eng::rooms::isChestClaim(std::string_view(prize).substr(colon + 1)))
    return nullptr;
  return call(u, "getOnlinePrizeInfo", Json::array({prize}));
}

// Gives the reserved prize back when this device pledged it; the room's prize is cleared then.
void returnReservedPrize(User& u) {
  if (call(u, "returnsOnlinePrize", Json::array({"reserved"})) == true) clearRoomPrize();
}

void roomWin(User& u, GameRecord& g) {
  // With a winner the pledge is spent: this device never gives it back afterwards.
  call(u, "forgetOnlinePrize");
  if (g.prizeReserved.empty()) return;
  clearRoomPrize();
  const Json info = roomPrize(u, g.prizeReserved);
  if (info.is_null()) return;
  // Builds text such as "item#chest_1=1". getLottery resolves text through getRsInfo first, and a
  // code containing "chest_" keeps further chests out of the drops.
  const std::string rs = fieldText(info.value("type", Json())) + "#" + fieldText(info.value("code", Json())) + "=1";
  Json drops = call(u, "getLottery", Json::array({rs}));
  addDrops(u, drops, false);
  g.reward["prize"] = drops;
}

// Save, unlock through the record channel, status bar. A refused unlock leaves the save marked as
// not accepted, so the next start uploads it before the server's copy can be loaded.
void finish(User& u) {
  u.save();
  const HttpEvent e = unlockUserRecord(u);
  if (e.isError || e.isFailed) ps("[_USER] unlock refused, the outcome waits for the next upload");
  updateStatusBar(false);
}

enum class Outcome { win, lose, draw, giveup, disconnect, calloff };

// Applies the outcome to the current match record, once: a repeat (a second "fin" of the same
// match) pays nothing. Whether it was applied.
bool settle(User& u, Outcome o, const char* name) {
  GameRecord& g = matchRecord();
  if (g.isOutcomeSettled) {
    ps(std::string("[_USER] ") + name + ": this match's outcome is settled already");
    return false;
  }
  // Set before anything is paid, so an exception halfway through cannot lead to a second payout on
  // the next call; whatever was left undone then stays undone.
  g.isOutcomeSettled = true;
  if (o == Outcome::win) call(u, "resetCompleteSeriesCount");
  if (g.mode == "pve") {
    switch (o) {
      case Outcome::win: stageWin(u, g); break;
      case Outcome::lose: stageLose(u, g); break;
      case Outcome::draw: stageDraw(u, g); break;
      case Outcome::giveup: stageGiveup(u, g); break;
      case Outcome::disconnect: stageDisconnect(u, g); break;
      // A stage match called off changes neither coins nor counters; the "cancel" counters move
      // only through the addPlayRecord operation.
      case Outcome::calloff: break;
    }
  } else if (isRoomMode(g)) {
    // The last branch takes a loss, a give-up, a disconnect and a call-off that has a winner: the
    // prize is not returned, and this device only drops its note of the pledge.
    if (o == Outcome::win) roomWin(u, g);
    else if (o == Outcome::draw) returnReservedPrize(u);
    // Called off: with a winner only the winner's device settles the prize, by its draw.
    else if (o == Outcome::calloff && g.winner.empty()) returnReservedPrize(u);
    else call(u, "forgetOnlinePrize");
  }
  return true;
}

// Supplies both the operations installUserGame defines and the words applyOutcome accepts. A
// further outcome needs a row here and its handling in settle.
constexpr std::pair<const char*, Outcome> kOutcomes[] = {
    {"win", Outcome::win},       {"lose", Outcome::lose},           {"draw", Outcome::draw},
    {"giveup", Outcome::giveup}, {"disconnect", Outcome::disconnect}, {"calloff", Outcome::calloff}};

}  // namespace

Json BossLog::toJson() const {
  return Json{{"stageId", optionalJson(stageId)}, {"questId", optionalJson(questId)}, {"win", numberJson(win)},
              {"goal", numberJson(goal)},         {"lose", numberJson(lose)},       {"loseTotal", numberJson(loseTotal)},
              {"userScore", numberJson(userScore)}, {"bossScore", numberJson(bossScore)}};
}

BossLog getBossLog(User& user) {
  const Json& list = bossLogList(user);
  // An unwritten counter reads as 0, while the two ids stay empty and so differ from any real boss
  // in setBossLog.
  const auto counter = [&](std::size_t i) { return logNumber(list, i).value_or(0); };
  return BossLog{.stageId = logNumber(list, 0),
                 .questId = logNumber(list, 1),
                 .win = counter(2),
                 .goal = counter(3),
                 .lose = counter(4),
                 .loseTotal = counter(5),
                 .userScore = counter(6),
                 .bossScore = counter(7)};
}

void setBossLog(User& user) {
  const GameRecord* game = currentGame();
  if (!game || !game->isBossBattle || !game->stage || !game->quest) return;
  BossLog log = getBossLog(user);
  // Must precede the assignments below, which make the ids equal. An empty log differs from any
  // id, so a first battle starts from 0 too.
  if (log.stageId != game->stage->id || log.questId != game->quest->id) log.lose = log.loseTotal = 0;
  log.stageId = game->stage->id;
  log.questId = game->quest->id;
  log.win = game->quest->win;
  log.goal = game->quest->goal;
  log.userScore = game->p1 ? game->p1->score : 0;
  log.bossScore = game->p2 ? game->p2->score : 0;
  // From lose 2 and loseTotal 5, a loss gives 3 and 6, while a win or draw gives 0 and 5.
  if (game->pveResult == "lose" || game->pveResult == "giveup") {
    ++log.lose;
    ++log.loseTotal;
  } else {
    log.lose = 0;
  }
  const Booster& b = game->booster;
  // Any booster ends the run even when the battle was lost: 2 and 5 become 0 and 6, so loseTotal
  // keeps counting.
  if (b.ans > 0 || b.score > 0 || b.time > 0) log.lose = 0;
  // This order is the saved format: getBossLog reads by position, and setBossLogLoseCounter writes
  // position 4.
  user.data().attrs.set("bossLog", Json::array({*log.stageId, *log.questId, numberJson(log.win), numberJson(log.goal),
                                                numberJson(log.lose), numberJson(log.loseTotal),
                                                numberJson(log.userScore), numberJson(log.bossScore)}));
}

void setBossLogLoseCounter(User& user, double n) {
  Json& list = bossLogList(user);
  while (list.size() < kBossLogSize) list.push_back(nullptr);
  list[4] = numberJson(n);
}

void applyOutcome(User& user, const std::string& outcome) {
  for (const auto& [name, o] : kOutcomes)
    if (outcome == name) {
      settle(user, o, name);
      return;
    }
  throw ProgrammingError(kTag, "no outcome " + outcome);
}

Json pveLogRecord(User& user) {
  GameRecord& g = matchRecord();
  const UserAttrs& attrs = user.data().attrs;
  Json log{{"fbid", attrs.get("fbid")}, {"name", attrs.get("name")}, {"nick", attrs.get("nick")},
           {"lv", numberJson(user.data().lv())}, {"ac", answerListToJson(g.au)}};
  log["time"] = g.rule.time;
  log["round"] = g.rule.round;
  if (g.p1) {
    log["avatar"] = g.p1->avatar;
    Json skill = Json::object();
    if (g.p1->skill)
      for (const auto& [id, lv] : *g.p1->skill) skill[std::to_string(id)] = numberJson(lv);
    log["skill"] = skill;
  }
  if (g.quiz.is_array() && !g.quiz.empty()) {
    Json ids = Json::array();
    for (const Json& q : g.quiz) {
      const Json id = q.is_object() ? q.value("id", Json()) : Json();
      // A question without a usable id is logged as 0 instead of being skipped, so positions keep
      // matching the quiz.
      ids.push_back(id.is_number() || id.is_string() ? id : Json(0));
    }
    log["q"] = ids;
  }
  if (g.stage) {
    log["stage"] = g.stage->code;
    log["rlv"] = g.stage->rlv;
  }
  if (g.quest) {
    log["quest"] = g.quest->code;
    // Replaces the stage's rlv written above, so the quest's value counts when both rows exist.
    log["rlv"] = g.quest->rlv;
  }
  if (g.p1 && g.quiz.is_array() && !g.quiz.empty()) log["score"] = matchEngine().getScore("p1", g.rule, g.quiz, g.rule.round);
  log["chat"] = g.pveChat;
  log["result"] = g.pveResult;
  return log;
}

namespace {

// A prize record that makes the reveal worth showing. The defaults (rarity 1, amount 1) are written
// into the record as it is checked.
bool revealDue(Json& drop) {
  if (!drop.is_object()) return false;
  if (!drop.contains("rarity") || !drop["rarity"].is_number()) drop["rarity"] = 1;
  if (!drop.contains("amount") || !drop["amount"].is_number()) drop["amount"] = 1;
  // Rarity 5 is due on its own, rarity 4 only in numbers: two items of rarity 4 are shown, two
  // skills of rarity 4 are not unless new or marked with isShow.
  const double rarity = drop["rarity"].get<double>(), amount = drop["amount"].get<double>();
  const std::string type = drop.value("type", "");
  return drop.value("isNew", false) == true || drop.value("isShow", false) == true || type == "collection" ||
         rarity >= 5 || (rarity >= 4 && type != "skill" && amount > 1);
}

// Opens the overlays one after another; the first that has been open 500 ms unlocks the screen.
struct FinDialogs {
  // Shared by the dialogs of one showFinAnimation call, so the screen is unlocked once and the end
  // knows whether to lock it again.
  bool unlocked = false;

  void showAndWait(const std::string& name, Json params = nullptr) {
    const ScenePtr dialog = storyboard().showOverlay(name, SceneParams{.data = std::move(params)});
    if (!dialog) return;
    WAIT(500);
    if (!unlocked) {
      unlockScreen();
      unlocked = true;
    }
    dialog->wait(SceneDef::hidden);
  }
};

}  // namespace

void showFinAnimation(User& user, Scene& fin) {
  GameRecord& g = matchRecord();
  FinDialogs dialogs;
  if (g.isTutor && hasModule("src.ext.tutor.tutor_fin")) {
    const std::any module = requireModule("src.ext.tutor.tutor_fin");
    if (const auto* play = std::any_cast<ResultsTutorialPlay>(&module); play && *play) (*play)(fin);
  }
  if (g.isBossLose) {
    WAIT(100);
    dialogs.showAndWait("dialog.beatBoss", Json{{"avatar", g.quest ? g.quest->code : std::string()}});
  }
  if (g.isLevelup) dialogs.showAndWait("dialog.levelup");
  if (g.mode == "pve") {
    // Held by reference because revealDue writes its defaults into the stored prize before the
    // dialog receives it.
    Json& prize = g.reward["prize"];
    if (prize.is_array() && !prize.empty()) {
      bool due = false;
      for (Json& drop : prize)
        if ((due = revealDue(drop))) break;
      if (due) dialogs.showAndWait("dialog.lottery", Json{{"drop", prize}});
    }
  } else if (isRoomMode(g) && !g.prizeReserved.empty()) {
    const ScenePtr main = storyboard().getScene("#main");
    // Null when the scene is no PrizeFlyer; the flights are then left out, but the winner still
    // gets the lottery dialog.
    auto* flyer = dynamic_cast<PrizeFlyer*>(main.get());
    const Json uid = user.data().attrs.get("uid");
    if (!g.winner.empty() && uid.is_string() && g.winner == uid.get<std::string>()) {
      if (flyer) flyer->flyPrizeToUser("p1", "");
      dialogs.showAndWait("dialog.lottery", Json{{"drop", g.reward.value("prize", Json())}});
    } else if (flyer && g.p1 && !g.winner.empty() && g.winner == g.p1->uid) {
      flyer->flyPrizeToUser("p1", "slow");
    } else if (flyer && g.p2 && !g.winner.empty() && g.winner == g.p2->uid) {
      flyer->flyPrizeToUser("p2", "slow");
    }
  }
  updateStatusBar(true);
  // The caller came in with the screen locked, so when no dialog unlocked it there is nothing to
  // take back.
  if (dialogs.unlocked) lockScreen();
}

void installUserGame(User& user) {
  for (const auto& [name, outcome] : kOutcomes) {
    user.define(name, [outcome, name](User& u, const Json&) {
      if (settle(u, outcome, name)) finish(u);
      return Json();
    });
  }
  // Works outside settle and its once-per-match mark: each call counts another play, even if an
  // outcome operation has already counted this match.
  user.define("addPlayRecord", [](User& u, const Json& args) {
    const Json result = argAt(args, 0);
    if (!result.is_string()) throw ProgrammingError(kTag, "addPlayRecord: a result word is needed");
    addPlayRecord(u, result.get<std::string>());
    return Json();
  });
  user.define("logEvent", [](User& u, const Json&) {
    if (matchRecord().mode == "pve") SERVER().logEvent("pve", pveLogRecord(u));
    return Json();
  });
  user.define("showFinAnimation", [](User& u, const Json& args) {
    const Json name = argAt(args, 0);
    const ScenePtr fin = name.is_string() ? storyboard().getScene(name.get<std::string>()) : nullptr;
    if (!fin) throw ProgrammingError(kTag, "showFinAnimation: no such scene");
    showFinAnimation(u, *fin);
    return Json();
  });
  user.define("getBossLog", [](User& u, const Json&) { return getBossLog(u).toJson(); });
  user.define("setBossLog", [](User& u, const Json&) {
    setBossLog(u);
    return Json();
  });
  user.define("setBossLogLoseCounter", [](User& u, const Json& args) {
    const Json n = argAt(args, 0);
    if (!n.is_number() || !std::isfinite(n.get<double>()))
      throw ProgrammingError("_USER", "setBossLogLoseCounter: a number is needed");
    setBossLogLoseCounter(u, n.get<double>());
    return Json();
  });
  user.define("getFirstActiveQuest", [](User& u, const Json& args) {
    const QuestPtr q = firstActiveQuest(stageOf(u.ds(), argAt(args, 0)));
    return q ? q->toJson() : Json();
  });
  user.define("getFirstActiveStage", [](User& u, const Json&) {
    // Relies on table order: with passed, normal, locked, normal the second stage is returned,
    // although the fourth is open.
    StagePtr last;
    for (const auto& stage : data::stages(u.ds())) {
      if (stage->status == status::disabled || stage->status == status::locked || stage->status == status::invisible)
        break;
      last = stage;
    }
    return last ? last->toJson() : Json();
  });
  user.define("unlockQuest", [](User& u, const Json& args) {
    const GameRecord* game = currentGame();
    const Json givenStage = argAt(args, 0), givenQuest = argAt(args, 1);
    const StagePtr stage = givenStage.is_null() ? (game ? game->stage : nullptr) : stageOf(u.ds(), givenStage);
    // A quest number is looked up in the stage found just above, so a null stage with quest 2
    // means quest 2 of the current match's stage. Without a match both defaults are null and
    // nothing is unlocked.
    const QuestPtr quest = givenQuest.is_null() ? (game ? game->quest : nullptr) : questOf(stage, givenQuest);
    unlockQuest(u, stage, quest);
    return Json();
  });
}

}  // namespace morvane
