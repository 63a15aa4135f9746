// The `session_game` module of `_SESSION`: the match engine installed on the session's `game` and
// `series`.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "lib/base.hpp"

namespace morvane {

class Session;
class SessionGame;
class User;
struct GameOptions;
struct GameRecord;

// Installs the match engine (reached through `Session::match`) with the player record's services as
// its hooks, which makes and publishes a first empty record. Adds as operations `initGame` and
// `setGame` (options record, see gameOptionsFromJson), `initRematch`, `refereeGame`, `refereeLive`,
// `refereePvf`, `refereePve`, `isFin` (-> true or false), `getGameResultTitle` (-> the text) and `fin`
// (on `_USER`; inside a task, as the outcome waits for the server).
void installSessionGame(Session& session);

// Options from a record: `mode`, `stage` (a code), `quest` (an index from 1), `rlv`, `rule` (merged key
// by key), `room`, `music`, `iid`, `rid`, `backSceneId` and the flags `isHost`, `isPlayer`,
// `isAudience`, `isTutor`. Keys of another type are ignored; anything but a record gives no options.
GameOptions gameOptionsFromJson(const Json& j);

// ---------------------------------------------------------------- referee and results
// The user is the record's `uid`; a seat without a uid is empty, and an empty seat matches no uid.

// Once per record: scores p1 and p2 over the rule's rounds, applies the mode's rules, lets the
// higher score win where they decided nothing (equal scores: "draw"), counts the match in the
// series (live and duel, both seats filled) and marks the record refereed. Later calls change
// nothing, even when the marks changed meanwhile.
void refereeGame(SessionGame& match);
// The mode rules: the first that applies sets `reason`, `winner` and `loser`; none leaves them.
void refereeLive(GameRecord& g);
void refereePvf(GameRecord& g);
void refereePve(GameRecord& g);
// Someone gave up, or the current round is beyond the rule's last.
bool isFin(const GameRecord& g);
// The headline of the results from the local view: "?" for a mode other than pve, pvf and live.
std::string getGameResultTitle(const GameRecord& g);

// What `fin` changes beyond the match record: the player record, the game service and the room.
class FinPort {
 public:
  virtual ~FinPort() = default;
  virtual void setFlag(const std::string& name, double value) = 0;
  virtual double stat(const std::string& name) = 0;
  virtual void setStat(const std::string& name, double value) = 0;
  virtual double achievement(const std::string& name) = 0;
  virtual void setAchievement(const std::string& name, double value) = 0;
  virtual void unlockAchievement(const std::string& name) = 0;
  // The player record's outcome operation of that name ("win", "lose", "draw", "giveup",
  // "disconnect", "calloff"); inside a task.
  virtual void outcome(const std::string& name) = 0;
  // `returnsOnlinePrize("reserved")`: whether this device's own pledge came back.
  virtual bool returnReservedPrize() = 0;
  // The pledge was spent (a winner draws from it).
  virtual void forgetPrize() = 0;
  virtual void clearRoomPrize() = 0;  // room property `prize` ""
  virtual void saveRecord() = 0;      // save and upload after a change of belongings
};

// The port on the player record, the room layer `_NET` (when loaded) and the given achievement hook
// (nothing when empty).
std::unique_ptr<FinPort> userFinPort(User& user, std::function<void(const std::string&)> unlockAchievement);

// Settles the refereed result for the user. A user who holds no seat (the live host, the audience)
// only watched: without a winner the prize this device pledged comes back (and then the room prize is
// cleared); with a winner the winner's draw settles it. A player: `firstPlay`, in stage mode the
// streak and score statistics and the streak achievements "ans_5" to "ans_10" (each once), then
// exactly one outcome call.
void fin(SessionGame& match, FinPort& port);

}  // namespace morvane
