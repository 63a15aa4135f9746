// The match engine of `_SESSION` (the `session_game` operations): building the match record and its
// rule, seats and roles, answers and scores, opponent replays, chat lines and unfinished games. It
// acts on the session's `game` and `series`, which the session hands over when it installs it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "lib/_DS.hpp"
#include "src/data/avatar.hpp"
#include "src/ext/_SESSION/game_record.hpp"

namespace morvane {

// What a best streak wins on a bet: ceil(2 × bet × the streak's coin multiplier), computed in fifths
// so that the multiplier picks up no excess of a double.
double streakStake(double bet, int streak);

// Services of other modules that the engine calls. An absent hook gives the neutral value noted.
struct MatchHooks {
  // The user's own score bonus in percent for a subject id; absent: 0.
  std::function<double(int subjectId)> getSkillPlus;
  // The coin multiplier of a best streak; absent: 1 below a streak of 1, else 1 + (streak - 1) / 5.
  std::function<double(int streak)> getCoinPlusByCombo;
  // The music of today's theme, or nothing; absent: the default theme, which has none.
  std::function<std::optional<std::string>()> themeMusic;
  // Fetches the match's questions into the current record and may wait: `getQuiz` of the session,
  // which installs it. Absent (an engine without a session): nothing is fetched.
  std::function<void()> getQuiz;
};

// What `initGame` and `setGame` take; an absent field leaves the record's value.
struct GameOptions {
  std::optional<std::string> mode;
  std::variant<std::monostate, std::string, std::shared_ptr<data::StageRecord>> stage;  // code or row
  std::variant<std::monostate, int, std::shared_ptr<data::QuestRecord>> quest;        // index from 1 or row
  std::optional<int> rlv;
  Json rule = nullptr;  // merged key by key into the record's rule
  std::optional<std::string> room, music;
  std::optional<std::string> iid, rid, backSceneId;
  std::optional<bool> isHost, isPlayer, isAudience, isTutor;
  std::optional<Booster> booster;
};

// What `setPlayer` takes.
struct SeatOptions {
  std::optional<std::string> uid, fbid, name;
  std::variant<std::monostate, std::string, std::shared_ptr<const data::AvatarRecord>> avatar;
  std::optional<HostRecord> user;  // fills uid, fbid, name and avatar where they are not given
  bool isHost = false, isPlayer = false, isAudience = false, pa = false, pb = false, remove = false;
  std::optional<std::map<int, double>> skill;
  std::optional<std::vector<std::optional<double>>> buff;
  std::optional<Booster> booster;
  std::optional<ReplayRecord> replay;
};

struct RemoveFlags {
  bool pa = false, pb = false, host = false;
};

class SessionGame {
 public:
  // `game` and `series` are the session's own fields; they must outlive the engine.
  SessionGame(DS& ds, std::shared_ptr<GameRecord>& game, Json& series, MatchHooks hooks = {});

  MatchHooks& hooks() { return hooks_; }
  // The rematch series of the room: `total` and the wins by uid (the session's `series`).
  Json& series() const { return series_; }
  // The current record (the session's `game`, also `_GAME`).
  GameRecord& game() const { return *game_; }

  // ---- record, rules and seats
  void initGame(const GameOptions& options = {});
  void setGame(const GameOptions& options = {});
  void setBooster(const Booster& booster);
  // Raises "opt 不能為空值" without options and "opt.uid 不能為空值" without a uid.
  void setPlayer(const std::optional<SeatOptions>& options);
  void removePlayer(const RemoveFlags& flags);
  // who: "user", "p1", "p2", "pa", "pb" or a uid.
  std::shared_ptr<PlayerRecord> getPlayerData(const std::string& who) const;
  std::string getLocalRole(const std::string& role) const;
  bool isHost(const std::string& uid) const;
  bool isPlayer(const std::string& uid) const;
  bool isAudience(const Json& uid) const;  // none, 0 and "0" are nobody
  static bool isAudience(const GameRecord& game, const Json& uid);
  void initRematch();

  // ---- answers and scores (rounds count from 1)
  AnswerList& getAnswerList(const std::string& who);
  std::optional<int> getAnswer(const std::string& who, std::optional<int> round = std::nullopt,
                               std::optional<int> tick = std::nullopt);
  std::optional<int> getAnswerTime(const std::string& who, std::optional<int> round = std::nullopt);
  // The current and the best streak of correct answers; a seat's `comboMax` takes the best.
  std::pair<int, int> getCombo(const std::string& who, std::optional<int> rounds = std::nullopt);
  static std::pair<int, int> getCombo(const AnswerList& list, int rounds);
  // Writes the player's `score` and `comboMax`; an unresolved name gives 0.
  int getScore(const std::string& who, std::optional<MatchRule> rule = std::nullopt,
               std::optional<Json> quiz = std::nullopt, std::optional<int> rounds = std::nullopt);
  int getScore(PlayerRecord& player, const MatchRule& rule, const Json& quiz, std::optional<int> rounds = std::nullopt);
  std::string getGameSituration(std::optional<std::string> uid = std::nullopt, const std::string& phase = "next_round",
                                std::optional<int> round = std::nullopt);

  // ---- replays, chat lines, unfinished games
  ReplayResultRecord getReplayFinalResult(const std::string& who, std::optional<MatchRule> rule = std::nullopt,
                                          std::optional<Json> quiz = std::nullopt);
  ReplayRecord createReplay(const PlayerRecord& player, const std::string& scenario = "random",
                            std::optional<MatchRule> rule = std::nullopt, std::optional<int> minTick = std::nullopt);
  // Runs inside a task: fetching the questions waits.
  void simulate(const std::optional<std::string>& p1, const std::optional<std::string>& p2);
  std::optional<ReplayRecord> boostDownReplay(const ReplayRecord& replay) const;
  std::optional<std::string> getChat(const Json& line) const;
  std::optional<Json> getUnfinishedGame();
  // A boss's or the coach's end-of-match script: [[0, [win, draw, lose]]], or [] when a list is empty.
  static Json createChatFromAvatar(const data::AvatarRecord& avatar);

 private:
  std::string userUid() const;
  void seatAvatar(const std::string& code);
  void publish();

  DS* ds_;
  std::shared_ptr<GameRecord>& game_;
  Json& series_;
  MatchHooks hooks_;
};

// Builds the engine on the session's match record and series tally and makes a first empty record.
std::unique_ptr<SessionGame> installMatchEngine(DS& ds, std::shared_ptr<GameRecord>& game, Json& series,
                                                MatchHooks hooks = {});

}  // namespace morvane
