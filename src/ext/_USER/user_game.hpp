// The `user_game` module of `_USER`: applies match outcomes to the player record and keeps the stage progress operations.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "lib/base.hpp"

namespace morvane {

class User;
class Scene;

// The boss log: the last boss battle of the player and the losses against that boss. Saved in the
// player record as a list of eight numbers in the order of the fields below; a position not yet
// written is null in that list.
struct BossLog {
  std::optional<double> stageId;  // the stage's id (its position in the stage table)
  std::optional<double> questId;  // the quest's id (its position in the stage's quest list)
  double win = 0;        // the quest's win count after the battle
  double goal = 0;       // the wins needed to beat the boss
  double lose = 0;       // losses and give-ups in a row without any booster
  double loseTotal = 0;  // losses and give-ups since this boss became the logged one
  double userScore = 0;
  double bossScore = 0;

  // The record with the eight named fields (`stageId` and `questId` null when none).
  Json toJson() const;
};

// The log of the current record; an empty one is created when the record lacks it.
BossLog getBossLog(User& user);
// Updates the log from the current match when it is a boss battle; does nothing otherwise.
void setBossLog(User& user);
// Stores n as `lose`, leaving every other position as it is.
void setBossLogLoseCounter(User& user, double n);

// ---------------------------------------------------------------- what the screens provide

// A results scene that flies the room prize's picture to a seat ("p1" or "p2"), slowly with "slow".
class PrizeFlyer {
 public:
  virtual ~PrizeFlyer() = default;
  virtual void flyPrizeToUser(const std::string& seat, const std::string& speed) = 0;
};

// The results tutorial: the module "src.ext.tutor.tutor_fin" gives this `play`, which shows the
// one-time explanation over the given results scene and returns (inside a task) when the player
// has tapped through it.
using ResultsTutorialPlay = std::function<void(Scene& fin)>;

// Adds the module's operations:
//   win, lose, draw, giveup, disconnect, calloff () -> nothing; apply the current match's outcome for
//     the user, then save, unlock the record on the server (through the ordered record channel, so
//     a refused unlock leaves the save marked for upload) and refresh the status bar. Inside a task.
//     A match record takes one outcome: a repeat only writes a debug line.
//   addPlayRecord (result) -> nothing; the statistics of a stage match ("win", "lose", "draw",
//     "giveup", "disconnect", "cancel")
//   getBossLog () -> the boss log record (BossLog::toJson)
//   setBossLog () -> nothing; see setBossLog
//   setBossLogLoseCounter (n) -> nothing; see setBossLogLoseCounter
//   logEvent () -> nothing; sends the stage match's log record (tag "pve") without waiting
//   showFinAnimation (scene name) -> nothing; see showFinAnimation
//   getFirstActiveQuest (stage: a row, code or id) -> the stage's first quest below its goal, or nothing
//   getFirstActiveStage () -> the last stage before the first one that is locked, disabled or
//     invisible, or nothing when the first one is
//   unlockQuest (stage, quest), both defaulting to the current match's -> nothing; applies a beaten
//     quest's unlock list and marks a stage whose quests are all beaten as passed
void installUserGame(User& user);

// The outcome ("win", "lose", "draw", "giveup", "disconnect" or "calloff") applied to the player
// record and the match record only: the operation of that name without its save, unlock and
// status-bar refresh, once per match record as the operation. Does not wait.
void applyOutcome(User& user, const std::string& outcome);

// The match log record of the current stage match (what `logEvent` sends).
Json pveLogRecord(User& user);

// Opens the result dialogs of the current match over the results scene `fin` in their order and
// returns when the last one is closed; inside a task, with the screen locked by the caller. Each
// dialog unlocks the screen once it has been open 500 ms; the lock is taken back at the end.
void showFinAnimation(User& user, Scene& fin);

}  // namespace morvane
