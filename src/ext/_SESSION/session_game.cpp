#include "src/ext/_SESSION/session_game.hpp"

#include <cmath>

#include "lib/_NET.hpp"
#include "lib/helpers.hpp"
#include "lib/i18n.hpp"
#include "lib/vantleEx.hpp"
#include "src/_SESSION.hpp"
#include "src/_USER.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"
#include "src/ext/_USER/user_server.hpp"

namespace morvane {

namespace {

// The user's own score bonus of a subject: `getSkillPlus` of the player record, 0 without one.
double userSkillPlus(int subjectId) {
  if (!globals().peek("_USER")) return 0;
  User& user = USER();
  if (!user.hasRecord()) return 0;
  return toNumber(user.call("getSkillPlus", Json::array({subjectId}))).value_or(0);
}

// The coin multiplier of a best streak: `getCoinPlusByCombo` of the player record; without one the
// same rule, 1 below a streak of 1, else (streak + 4) / 5.
double userCoinPlusByCombo(int streak) {
  const double plain = streak < 1 ? 1 : (streak + 4) / 5.0;
  if (!globals().peek("_USER")) return plain;
  User& user = USER();
  if (!user.hasRecord()) return plain;
  return toNumber(user.call("getCoinPlusByCombo", Json::array({streak}))).value_or(plain);
}

// ---- referee helpers

using Seat = std::shared_ptr<PlayerRecord>;

bool filled(const Seat& seat) { return seat && !seat->uid.empty(); }
std::string uidOf(const Seat& seat) { return filled(seat) ? seat->uid : std::string(); }
// Whether the mark names the seat's player; an empty seat or mark names nobody.
bool names(const std::optional<std::string>& mark, const Seat& seat) {
  return mark && filled(seat) && *mark == seat->uid;
}
bool isSet(const std::optional<std::string>& mark) { return mark && !mark->empty(); }

void decide(GameRecord& g, const char* reason, const Seat& winner, const Seat& loser) {
  g.reason = reason;
  g.winner = uidOf(winner);
  g.loser = uidOf(loser);
}

// The seats' rules shared by every mode: both empty "dc", one left "giveup" for the other.
bool refereeSeats(GameRecord& g) {
  if (!filled(g.pa) && !filled(g.pb)) decide(g, "dc", nullptr, nullptr);
  else if (!filled(g.pb)) decide(g, "giveup", g.pa, nullptr);
  else if (!filled(g.pa)) decide(g, "giveup", g.pb, nullptr);
  else return false;
  return true;
}

// The give-up rules: the one who gave up loses.
bool refereeGiveup(GameRecord& g) {
  if (names(g.giveup, g.pa)) decide(g, "giveup", g.pb, g.pa);
  else if (names(g.giveup, g.pb)) decide(g, "giveup", g.pa, g.pb);
  else return false;
  return true;
}

std::string userOf(const GameRecord& g) { return g.uid; }
bool userPlays(const GameRecord& g) { return filled(g.p1) && !g.uid.empty() && g.p1->uid == userOf(g); }

std::string named(const Seat& seat, const char* text) {
  return (seat ? seat->name : std::string()) + " " + _(text);
}

double numberOf(const Json& table, const std::string& name) {
  const auto it = table.find(name);
  return it == table.end() ? 0 : toNumber(*it).value_or(0);
}

class UserPort : public FinPort {
 public:
  UserPort(User& user, std::function<void(const std::string&)> unlock) : u_(user), unlock_(std::move(unlock)) {}
  void setFlag(const std::string& name, double v) override { u_.data().flag[name] = numberJson(v); }
  double stat(const std::string& name) override { return numberOf(u_.data().stat, name); }
  void setStat(const std::string& name, double v) override { u_.data().stat[name] = numberJson(v); }
  double achievement(const std::string& name) override { return numberOf(u_.data().archivement, name); }
  void setAchievement(const std::string& name, double v) override { u_.data().archivement[name] = numberJson(v); }
  void unlockAchievement(const std::string& name) override {
    if (unlock_) unlock_(name);
  }
  void outcome(const std::string& name) override { u_.call(name); }
  bool returnReservedPrize() override { return u_.call("returnsOnlinePrize", Json::array({"reserved"})) == true; }
  void forgetPrize() override { u_.call("forgetOnlinePrize"); }
  void clearRoomPrize() override {
    if (auto net = findGlobal<Net>("_NET")) net->setRoomInfo(Json{{"prize", ""}});
  }
  void saveRecord() override {
    u_.save();
    uploadUser(u_, true);
  }

 private:
  User& u_;
  std::function<void(const std::string&)> unlock_;
};

}  // namespace

void refereePvf(GameRecord& g) {
  if (refereeSeats(g)) return;
  // The no-response rules first: the device that reported a silent opponent wrote its own uid as
  // `giveup` and must not be taken for the one who gave up.
  if (names(g.noresponse, g.pa)) decide(g, "dc", g.pb, g.pa);
  else if (names(g.noresponse, g.pb)) decide(g, "dc", g.pa, g.pb);
  else refereeGiveup(g);
}

void refereePve(GameRecord& g) { refereePvf(g); }

void refereeLive(GameRecord& g) {
  const bool hasHost = g.host && !g.host->uid.empty();
  if (!hasHost) return decide(g, "dc", nullptr, nullptr);
  if (refereeSeats(g)) return;
  const std::string& host = g.host->uid;
  const bool hostMark = g.noresponse && *g.noresponse == host;
  if (g.giveup && *g.giveup == host) {
    if (names(g.noresponse, g.pa)) decide(g, "calloff", g.pb, g.pa);
    else if (names(g.noresponse, g.pb)) decide(g, "calloff", g.pa, g.pb);
    else decide(g, "calloff", nullptr, nullptr);  // "both", the host's own uid or anything else
    return;
  }
  if (isSet(g.giveup)) {
    if (hostMark) return decide(g, "dc", nullptr, nullptr);
    if (names(g.noresponse, g.pa)) return decide(g, "dc", g.pb, g.pa);
    if (names(g.noresponse, g.pb)) return decide(g, "dc", g.pa, g.pb);
  }
  refereeGiveup(g);
}

void refereeGame(SessionGame& match) {
  GameRecord& g = match.game();
  if (g.isRefereeGameFinished) return;
  match.getScore("p1");
  match.getScore("p2");
  if (g.mode == "live") refereeLive(g);
  else if (g.mode == "pvf") refereePvf(g);
  else if (g.mode == "pve") refereePve(g);
  if (g.reason.empty()) {
    const int s1 = g.p1 ? g.p1->score : 0, s2 = g.p2 ? g.p2->score : 0;
    if (s1 > s2) decide(g, "", g.p1, g.p2);
    else if (s2 > s1) decide(g, "", g.p2, g.p1);
    else decide(g, "draw", nullptr, nullptr);
  }
  if ((g.mode == "live" || g.mode == "pvf") && filled(g.p1) && filled(g.p2)) {
    Json& series = match.series();
    if (!series.is_object()) series = Json::object();
    series["total"] = numberJson(numberOf(series, "total") + 1);
    for (const Seat& seat : {g.p1, g.p2})
      if (!series.contains(seat->uid)) series[seat->uid] = 0;
    if (!g.winner.empty()) series[g.winner] = numberJson(numberOf(series, g.winner) + 1);
  }
  g.isRefereeGameFinished = true;
}

bool isFin(const GameRecord& g) { return isSet(g.giveup) || g.roundNow > g.rule.round; }

std::string getGameResultTitle(const GameRecord& g) {
  const bool p1Wins = !g.winner.empty() && filled(g.p1) && g.winner == g.p1->uid;
  const bool p2Wins = !g.winner.empty() && filled(g.p2) && g.winner == g.p2->uid;
  if (g.mode == "pve" || g.mode == "pvf") {
    const bool pve = g.mode == "pve";
    if (p1Wins) {
      if (g.reason == "giveup") return _("對手投降");
      if (g.reason == "dc") return _("對手連線中斷");
      return _(pve ? "挑戰成功" : "比賽勝利");
    }
    if (p2Wins) {
      if (g.reason == "giveup") return _("投降");
      if (g.reason == "dc") return _(pve ? "比賽中斷" : "連線中斷");
      return _(pve ? "挑戰失敗" : "比賽落敗");
    }
    return _("平手");
  }
  if (g.mode != "live") return "?";
  const bool player = userPlays(g);
  if (g.reason == "calloff" || g.reason == "dc") {
    if (g.noresponse && g.host && !g.host->uid.empty() && *g.noresponse == g.host->uid) return _("主持人連線中斷");
    if (g.noresponse == "both") return _("雙方連線中斷");
    if (names(g.noresponse, g.p1)) return player ? _("連線中斷") : named(g.p1, "連線中斷");
    if (names(g.noresponse, g.p2)) return player ? _("對手連線中斷") : named(g.p2, "連線中斷");
    return _(g.reason == "calloff" ? "比賽中止" : "連線中斷");
  }
  if (p1Wins) return g.reason != "giveup" ? _("比賽結束") : player ? _("對手投降") : named(g.p2, "投降");
  if (p2Wins) return g.reason != "giveup" ? _("比賽結束") : player ? _("投降") : named(g.p1, "投降");
  return _("平手");
}

std::unique_ptr<FinPort> userFinPort(User& user, std::function<void(const std::string&)> unlockAchievement) {
  return std::make_unique<UserPort>(user, std::move(unlockAchievement));
}

void fin(SessionGame& match, FinPort& port) {
  GameRecord& g = match.game();
  // 1. Only watched: the prize is settled once, by the winner's draw or, without a winner, by the
  // sponsor's own device giving back what it pledged (a call-off with a winner included).
  if (!userPlays(g)) {
    if (!g.winner.empty()) {
      port.forgetPrize();
    } else if (port.returnReservedPrize()) {
      port.clearRoomPrize();
      port.saveRecord();
    }
    return;
  }
  // 2.
  port.setFlag("firstPlay", 1);
  // 3.
  if (g.mode == "pve") {
    const int best = match.getCombo("p1").second;
    if (best > port.stat("quizCorrectMax")) port.setStat("quizCorrectMax", best);
    for (int n = 5; n <= 10; ++n) {
      const std::string name = "ans_" + std::to_string(n);
      if (best < n || port.achievement(name) != 0) continue;
      port.setAchievement(name, 1);
      port.unlockAchievement(name);
    }
    const double score = g.p1->score;
    if (score > port.stat("quizScoreMax")) port.setStat("quizScoreMax", score);
    port.setStat("quizScoreAvg", std::ceil((port.stat("quizScoreAvg") + score) / 2));
  }
  // 4.
  const char* outcome = g.winner.empty()           ? "draw"
                        : g.winner == g.p1->uid    ? "win"
                        : g.reason == "giveup"     ? "giveup"
                        : g.reason == "dc"         ? "disconnect"
                        : g.reason == "calloff"    ? "calloff"
                                                   : "lose";
  port.outcome(outcome);
}

GameOptions gameOptionsFromJson(const Json& j) {
  GameOptions o;
  if (!j.is_object()) return o;
  const auto text = [&](const char* key, std::optional<std::string>& out) {
    if (const auto it = j.find(key); it != j.end() && it->is_string()) out = it->get<std::string>();
  };
  const auto flag = [&](const char* key, std::optional<bool>& out) {
    if (const auto it = j.find(key); it != j.end() && it->is_boolean()) out = it->get<bool>();
  };
  const auto whole = [&](const char* key) -> std::optional<int> {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_number_integer()) return std::nullopt;
    return it->get<int>();
  };
  text("mode", o.mode);
  if (const auto it = j.find("stage"); it != j.end() && it->is_string()) o.stage = it->get<std::string>();
  if (const auto quest = whole("quest")) o.quest = *quest;
  o.rlv = whole("rlv");
  if (const auto it = j.find("rule"); it != j.end() && it->is_object()) o.rule = *it;
  text("room", o.room);
  text("music", o.music);
  text("iid", o.iid);
  text("rid", o.rid);
  text("backSceneId", o.backSceneId);
  flag("isHost", o.isHost);
  flag("isPlayer", o.isPlayer);
  flag("isAudience", o.isAudience);
  flag("isTutor", o.isTutor);
  return o;
}

void installSessionGame(Session& session) {
  MatchHooks hooks;
  hooks.getSkillPlus = userSkillPlus;
  hooks.getCoinPlusByCombo = userCoinPlusByCombo;
  hooks.getQuiz = [&session] { session.getQuiz(); };
  session.setMatch(installMatchEngine(session.ds(), session.game, session.series, std::move(hooks)));
  session.define("initGame", [](Session& s, const Json& args) {
    s.match().initGame(gameOptionsFromJson(args));
    return Json(nullptr);
  });
  session.define("setGame", [](Session& s, const Json& args) {
    s.match().setGame(gameOptionsFromJson(args));
    return Json(nullptr);
  });
  session.define("initRematch", [](Session& s, const Json&) {
    s.match().initRematch();
    return Json(nullptr);
  });
  session.define("refereeGame", [](Session& s, const Json&) {
    refereeGame(s.match());
    return Json(nullptr);
  });
  const std::pair<const char*, void (*)(GameRecord&)> rules[] = {
      {"refereeLive", refereeLive}, {"refereePvf", refereePvf}, {"refereePve", refereePve}};
  for (const auto& [name, rule] : rules)
    session.define(name, [rule](Session& s, const Json&) {
      rule(s.match().game());
      return Json(nullptr);
    });
  session.define("isFin", [](Session& s, const Json&) { return Json(isFin(s.match().game())); });
  session.define("getGameResultTitle", [](Session& s, const Json&) { return Json(getGameResultTitle(s.match().game())); });
  session.define("fin", [](Session& s, const Json&) {
    const auto port = userFinPort(USER(), s.unlockAchievement);
    fin(s.match(), *port);
    return Json(nullptr);
  });
}

}  // namespace morvane
