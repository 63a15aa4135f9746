/*
 * Binds the live mode's room service to the running game: the session, the player record, the
 * friend list and the configuration reach it through one table of hooks built here. The service
 * changes three steps of the room-service core, namely a vanished host key, a newly seated player
 * and the host's reveal. The session and user hooks look their globals up at each call, so the
 * table can be built before either exists and then gives neutral values.
 */
#include "src/ext/live/service_live.hpp"

#include "lib/_APP.hpp"
#include "lib/_DS.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/vantleEx.hpp"
#include "src/_R.hpp"
#include "src/_SESSION.hpp"
#include "src/_USER.hpp"
#include "src/ext/_FRIENDLIST.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"
#include "src/ext/_SESSION/session_quiz.hpp"
#include "src/ext/live/match_live.hpp"
#include "src/ext/match/match_screens.hpp"
#include "src/ext/match/matchmaking.hpp"

namespace morvane::live {

LiveService::LiveService(match::ServiceHooks hooks)
    : RoomService(match::ModeConfig{.mode = "live", .hostSeat = "host", .hostKey = true}, std::move(hooks)) {}

void LiveService::onHostVanished(bool& step) {
  const GameRecord& g = game();
  if (g.state == "lobby" || g.state == "fin") return RoomService::onHostVanished(step);
  // Leaving out the base call here is what keeps the seat; the flag goes back to the caller
  // through the reference.
  step = true;
}

void LiveService::onSeated(const std::string&, const Json& entry) { match::kickStranger(game(), entry, ownUid(), hooks()); }

// False tells the caller that the action was not taken here. The table is ignored: with `roundNow`
// at 3 the queue gets "reveal" with round 3, whatever round the room holds.
bool LiveService::onModeStep(const std::string& action, const Json&) {
  if (action != "reveal") return false;
  queue(Json{{"action", "reveal"}, {"round", game().roundNow}});
  return true;
}

std::shared_ptr<LiveService> makeLiveService(match::ServiceHooks hooks) {
  return std::make_shared<LiveService>(std::move(hooks));
}

bool knownRoomCode(const std::string& kind, const std::string& code) {
  if (kind == "music") return isManifestMusic(code);
  if (kind == "qdb") return isBankCode(code);
  if (kind == "room" || kind == "stage" || kind == "avatar") {
    const std::any* v = globals().peek("_DS");
    // The pointer form of `any_cast` yields null for another stored type instead of throwing, so
    // the return below covers a missing global, a wrong type and an empty pointer alike.
    const auto* ds = v ? std::any_cast<std::shared_ptr<DS>>(v) : nullptr;
    return ds && *ds && (*ds)->find(kind, std::string_view(code)) != nullptr;
  }
  return false;
}

match::ServiceHooks sessionServiceHooks() {
  match::ServiceHooks h;
  // A plain pointer without ownership, null while there is no session.
  h.engine = []() -> SessionGame* {
    Session* s = findSession();
    return s ? &s->match() : nullptr;
  };
  h.ownUid = []() -> std::string {
    // The `_USER` check stands first so that USER() is not called while that global is absent.
    if (!globals().peek("_USER") || !USER().hasRecord()) return "";
    const Json uid = USER().data().attrs.get("uid");
    return uid.is_string() ? uid.get<std::string>() : "";
  };
  h.banInvite = [](const std::string& iid) {
    if (Session* s = findSession()) s->banInviteList[iid] = true;
  };
  h.user = [](const std::string& op, const Json& args) -> Json {
    return globals().peek("_USER") ? USER().call(op, args) : Json();
  };
  h.saveUser = [] {
    if (globals().peek("_USER")) USER().save();
  };
  h.alertTimeout = [] {
    storyboard().showOverlay("dialog.alert", SceneParams{.data = Json{{"icon", {{"texture", "img/head/sad.png"}, {"wh", 32}}},
                                                                       {"title", "比賽已取消"},
                                                                       {"desc", "超過比賽等待時間"}}});
  };
  h.leaveGame = [] {
    // The main scene's own `leaveGame`: the lobby and the results scene have one.
    const auto scene = storyboard().getScene("#main");
    // A cast of a null scene gives null too, so with neither type on "#main" nothing happens.
    if (auto* lobby = dynamic_cast<match::WaitingRoomScreen*>(scene.get())) lobby->leaveGame();
    else if (auto* room = dynamic_cast<match::RoomScreen*>(scene.get())) room->leaveGame();
  };
  // No session and no such row both come out as JSON null; a caller cannot tell them apart.
  h.roomRow = [](const std::string& code) -> Json {
    Session* s = findSession();
    if (!s) return nullptr;
    const auto row = s->ds().find("room", code);
    return row ? row->toJson() : Json();
  };
  // Null also when the row found is not a stage record, since the cast then fails.
  h.stageRow = [](const std::string& code) -> std::shared_ptr<data::StageRecord> {
    Session* s = findSession();
    return s ? std::dynamic_pointer_cast<data::StageRecord>(s->ds().find("stage", code)) : nullptr;
  };
  h.knownCode = knownRoomCode;
  h.friendList = [] { return FRIENDLIST().getFriendList(true); };
  h.wallClock = [] { return eng::engine().wall().now(); };
  h.lobbySuspend = [] { return APP().expire.lobbySuspend; };
  h.roomSuspend = [] { return APP().expire.roomSuspend; };
  return h;
}

}  // namespace morvane::live
