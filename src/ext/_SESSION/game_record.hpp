// The match record (`_GAME`, also `_SESSION.game`): everything one match of any mode keeps, with
// its seats, answer lists, rule and replays. The operations on it live in session_game_engine.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lib/base.hpp"
#include "src/data/rule.hpp"
#include "src/data/stage.hpp"

namespace morvane {

// One answer: code 1 is the correct option, 2 to 4 a wrong one, 0 no answer; the tick of the round
// clock at which it was given.
struct AnswerEntry {
  int code = 0;
  int tick = 0;
  bool operator==(const AnswerEntry&) const = default;
};

// Answers by round: index 0 is round 1; an empty slot is a round without an entry yet.
using AnswerList = std::vector<std::optional<AnswerEntry>>;

// The entry of a round from 1, or nothing.
std::optional<AnswerEntry> answerAt(const AnswerList& list, int round);
// Stores the entry of a round from 1, growing the list with empty rounds.
void setAnswerAt(AnswerList& list, int round, AnswerEntry entry);
// As JSON: an array of [code, tick] pairs, null for a round without entry.
Json answerListToJson(const AnswerList& list);
// Tolerant: a slot that is no pair of whole numbers is an empty round; a non-array gives an empty list.
AnswerList answerListFromJson(const Json& j);

// One round of a recorded opponent: its answer and the lines it says, keyed by tick ("3": [3, line]).
struct ReplayEntry {
  int code = 0;
  int tick = 0;
  Json chat = nullptr;  // map tick -> [tick, line], or null
};

// A recorded or generated opponent. A line is a text, a quick-chat number or three texts for the
// opponent's standing (win, draw, lose).
struct ReplayRecord {
  std::vector<std::optional<ReplayEntry>> room;  // by round, index 0 = round 1
  Json fin = Json::array();                      // chat scripts for the results: [[delay, line], ...]

  Json toJson() const;
  static ReplayRecord fromJson(const Json& j);  // tolerant, as answerListFromJson
};

// What a whole replay comes to; stored in the player record's `game` while a stage match runs.
struct ReplayResultRecord {
  std::string mode = "pve";
  double bet = 0;
  int time = 0;
  int round = 0;
  int score = 0;
  int comboMax = 0;
  double coinPlus = 1;
  double lose = 0;

  Json toJson() const;
};

struct Booster {
  int ans = 0, score = 0, time = 0;  // 1 = on
  bool operator==(const Booster&) const = default;
};

// A seated player. Seats and the `player` map share these records.
struct PlayerRecord {
  std::string uid, fbid, name, avatar;
  std::optional<std::map<int, double>> skill;                // subject id -> level
  std::optional<std::vector<std::optional<double>>> buff;    // score, exp, coin, drop percents
  std::optional<Booster> booster;
  std::optional<ReplayRecord> replay;
  int score = 0;
  int comboMax = 0;
  std::optional<double> coinPlus;
};

struct HostRecord {
  std::string uid, fbid, name, avatar;
};

// The match rule: the rule table's columns plus the bank, questions, privacy and the room's look and
// music. Written only through `merge`, which refuses values the scoring cannot use.
struct MatchRule {
  std::string qlv;
  int round = 5;
  int time = 10;  // seconds per question
  std::vector<int> ai, ai2;
  double bet = 0, expWin = 0, expLose = 0;
  std::optional<int> player;
  std::optional<std::string> qdb = "zh_tw_2";
  std::string qid;
  std::optional<std::string> privacy = "public";
  std::optional<std::string> room = "tutor";
  std::optional<std::string> music;
  Json rtid = nullptr;

  // A rule holding nothing but what a merge puts in (no bank, privacy, room or music).
  static MatchRule bare();
  // Merges the known keys of `patch` (other keys are ignored). `round` and `time` must be whole and
  // at least 1, `bet`, `expWin` and `expLose` whole, finite and not negative, every key of its own type; a
  // refused value keeps the old one. Returns the keys refused.
  std::vector<std::string> merge(const Json& patch);
  void merge(const data::RuleRecord& row) { merge(row.toJson()); }
  Json toJson() const;
};

struct GameRecord {
  // Mode and identity
  std::string mode;
  std::string uid;
  std::optional<std::string> iid, rid, backSceneId, state;
  // Result
  std::string winner, loser, reason;
  bool isRefereeGameFinished = false;
  Json reward = Json{{"exp", 0}, {"coin", 0}};
  std::string pveResult;
  bool isBossLose = false, isLevelup = false, isBroken = false;
  bool isOutcomeSettled = false;  // the player record took this match's outcome (once per match)
  // Rule and stage
  MatchRule rule;
  std::optional<int> rlv;
  std::shared_ptr<data::StageRecord> stage;  // the stage table's own rows
  std::shared_ptr<data::QuestRecord> quest;
  // Roles and seats
  std::optional<std::string> role;
  bool isHost = false, isPlayer = false, isAudience = false, isRematch = false;
  std::map<std::string, std::shared_ptr<PlayerRecord>> player;
  std::optional<HostRecord> host;
  std::shared_ptr<PlayerRecord> pa, pb, p1, p2;
  // Answers, questions and counters
  AnswerList aa, ab, au;
  Json quiz = Json::array();
  Json logo = Json::array(), logoInfo = Json::object();
  std::optional<int> answerNow, answerTime;
  int round = 0;     // rounds of a stage match: the questions received
  int roundNow = 0;  // from 1
  int timeNow = 0;
  double roundStartTime = 0, timeStartTime = 0;
  int stepNo = 0;
  std::optional<std::string> stepAction;
  double timeSuspend = 0, timeResume = 0;
  int timeWaitReconnect = 5;
  // Give-up, room and prize
  std::optional<std::string> giveup, noresponse;
  int onlineUser = 0;
  std::map<std::string, bool> banUserList;
  std::string prize, prizeMortgage, prizeReserved;
  std::optional<int> host_rematch, pa_rematch, pb_rematch;
  // Stage mode
  bool isTutor = false, isBossBattle = false;
  Booster booster;
  int timeBooster = 0;
  int ticket = 0;
  std::optional<std::string> weather;
  // The spirit stones chosen for the match (the stone choice overlay writes `now`).
  struct MagicMine {
    int now = 0;
  };
  std::optional<MagicMine> magicMine;
  Json pveChat = Json{{"room", Json::object()}, {"fin", Json::array()}};
  // Question fetch outcome
  bool isError = true;
  std::string errorTitle = "請稍後再試";
  std::string errorMsg = "無法連線伺服器";
  // Kept by the room services and the matchmaking dialog
  Json room = nullptr;
  std::optional<std::string> phase;
};

// `_GAME`, the current match record; raises before the first `initGame`.
GameRecord& GAME();
std::shared_ptr<GameRecord> findGame();

}  // namespace morvane
