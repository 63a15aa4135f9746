// The room-service core of the live and duel modes: the NetService that mirrors a room's properties
// and messages into the match record and queues commands for the scene in front. A mode configures
// it (its seats, which seat is the host, its own step actions) and may override a few decisions.
//
// Every notification first passes the writer filter: the filter keeps the last accepted property
// table of the room; a key that the change's writer may not write (the writer table below) keeps its
// old value, and a value of the wrong form is refused and keeps the old one. A table without a
// writer (the first table of a room, or one fetched from the service after a rejoin) is the
// service's own and is taken as it is, values checked.
//
// Writer table ("host" = the mode's host seat holder: the live `host`, the duel `pa`):
//   host             set by lock, value's uid = writer; removed by its holder
//   pa, pb           set by lock, value's uid = writer; removed by the holder or the host
//                    (a seat is refused to a writer that the table names in another seat)
//   rule, stepNo, stepAction, roundNow, q, host_rematch   the host (host_rematch only removed
//                    in a mode without a `host` key)
//   aa / ab          the pa / pb holder; the host only []
//   giveup           by lock, value = writer, from the host or a seat holder
//   noresponse       with an accepted giveup; "both" or a seat's or the host's uid
//                    (both removed only by the host's game-start write)
//   pa_rematch, pb_rematch   that seat's holder; removed by the host
//   prize            "<writer>:item#chest_N=1" / "<writer>:item#chest_free=1" by lock from a seat
//                    holder or the host; "" (or removed) by the sponsor, a seat holder or the host
//   any other key    nobody
// Messages: "kick" from the host, "chat" from a seat holder, "barr" from any member; `uid` becomes the
// sender the service names.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lib/_NET.hpp"
#include "lib/base.hpp"
#include "src/ext/_SESSION/game_record.hpp"

namespace morvane {
class SessionGame;
}

namespace morvane::match {

// What the core uses of the session, the player record and the screens; an absent hook is skipped
// (or gives the neutral value noted).
struct ServiceHooks {
  // The match engine on the current record (setPlayer, removePlayer, initRematch); required.
  std::function<SessionGame*()> engine;
  std::function<std::string()> ownUid;                  // `_USER.uid`
  std::function<void(const std::string& iid)> banInvite;  // into `_SESSION.banInviteList`
  // An operation of the player record (`returnsOnlinePrize`, `removeOnlinePrize`,
  // `getOnlinePrizeInfo`); absent: null.
  std::function<Json(const std::string& op, const Json& args)> user;
  std::function<void()> saveUser;
  // The alert "比賽已取消" / "超過比賽等待時間" (icon "img/head/sad.png", 32).
  std::function<void()> alertTimeout;
  // `leaveGame` of the main scene, when it has one.
  std::function<void()> leaveGame;
  // A room-look row (as JSON) of a code, or null; a stage row of a code, or null.
  std::function<Json(const std::string& code)> roomRow;
  std::function<std::shared_ptr<data::StageRecord>(const std::string& code)> stageRow;
  // Whether a code of a kind ("music", "room", "stage", "qdb", "avatar") is known; absent: every
  // bare code ([A-Za-z0-9_-]) is.
  std::function<bool(const std::string& kind, const std::string& code)> knownCode;
  // The user's friend list from the cache only, or none.
  std::function<std::optional<Json>()> friendList;
  std::function<double()> wallClock;                    // seconds
  std::function<double()> lobbySuspend, roomSuspend;    // seconds; absent: 300, 20
};

struct ModeConfig {
  std::string mode;                   // "live", "pvf"
  std::string hostSeat = "host";      // the seat key whose holder is the host
  bool hostKey = true;                // the mode has a `host` seat key
};

// The core. Made shared: its handlers run in tasks that keep it alive.
class RoomService : public std::enable_shared_from_this<RoomService> {
 public:
  RoomService(ModeConfig config, ServiceHooks hooks);
  virtual ~RoomService() = default;

  // The handlers for `_NET:setService`.
  NetService netService();

  void on_room_info_changed(const Json& event);
  void on_game_step_changed(const Json& table);
  void on_cmd_received(const Json& event);
  void on_user_join_room();
  void on_user_leave_room();
  void on_self_exit_game();
  void on_resume_timeout();
  void on_self_recovery();

  // The prize chooser's pledge (inside a task): gives the previous pledge back, takes the chest into
  // escrow, saves, claims `prize` with a lock and unlocks it at once; a refused claim gives the chest
  // back (and saves). Whether the claim held.
  bool pledgePrize(const std::string& prize);

  // The writer filter alone: the table accepted after this change (see the header).
  const Json& filter(const Json& event);
  const Json& accepted() const { return accepted_; }
  // The room's owner from the room information (the matchmaking sets it): only the owner claims the host seat.
  void setOwner(std::string uid) { owner_ = std::move(uid); }
  // Whether a message from `sender` of that action passes the writer table.
  bool mayReceive(const std::string& action, const std::string& sender) const;

  const ModeConfig& config() const { return config_; }
  ServiceHooks& hooks() { return hooks_; }

 protected:
  GameRecord& game() const;
  SessionGame& engine() const;
  std::string ownUid() const;
  void queue(Json command, bool toBots = false);
  // Seats T's entry (host when `seat` is the mode's host seat), with the user's own role and local view.
  void seat(const std::string& seat, const Json& entry);

  // The host key vanished from T (check 6): default removes the seat outside nothing.
  virtual void onHostVanished(bool& step);
  // A playing seat was filled or changed from T (checks 2 to 5).
  virtual void onSeated(const std::string& key, const Json& entry);
  // A step action of the mode's own (step 4 of the step evaluation); true when it handled it.
  virtual bool onModeStep(const std::string& action, const Json& table);
  // The last step of a recovery that kept the user in the room.
  virtual void afterRecovery();

 private:
  void mergeAnswers(const Json& table, const std::string& seatKey, const std::string& list);
  void writeBack(const std::string& seatKey, const std::string& list);
  bool isHostUid(const std::string& uid, const Json& table) const;
  std::optional<Json> checkValue(const std::string& key, const Json& value, const Json& next) const;
  bool mayWrite(const std::string& writer, const std::string& key, const Json* value, const Json& prev,
                const Json& table, const Json& locks) const;
  void fail();

  ModeConfig config_;
  ServiceHooks hooks_;
  Json accepted_ = Json::object();
  std::string acceptedRid_;
  bool seeded_ = false;
  std::string owner_;
};

// The mode's room service on this engine. The matchmaking dialog calls installModeService on
// creation: it loads the module at servicePluginPath(mode) (whose result is a fresh
// `std::shared_ptr<RoomService>`), installs its handlers with `_NET:setService` and keeps it until
// the next installation replaces it (`_NET` holds the handlers only weakly). A mode without a
// registered service installs nothing and gives null; the one installed before stays.
std::shared_ptr<RoomService> installModeService(const std::string& mode);
// The service installed last on this engine, or null.
std::shared_ptr<RoomService> installedService();

// Away time of a recovery: an absence still open (`timeSuspend` above `timeResume`) counts as now −
// `timeSuspend`; none recorded counts 0.
double awayTime(const GameRecord& game, double now);

}  // namespace morvane::match
