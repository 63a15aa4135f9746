/*
 * Runs a matchmaking attempt as one straight sequence inside the dialog's `exec_match` handler,
 * writing its results into the shared game record as it goes. A step that fails shows its message
 * through the dialog, or sends the user to login, and ends the run. The flag saying that the
 * invite code points at this run's room is shared with the dialog's cancel and error hooks, so
 * whichever ends the attempt first releases the code. The order matters: the code is resolved
 * before the room, the room's checks come before the seat claims, and the claims decide who writes
 * the opening state. The helpers at the end also serve the friends-only check made when a player
 * is seated later.
 */
#include "src/ext/match/matchmaking.hpp"

#include "lib/_CMD.hpp"
#include "lib/_NET.hpp"
#include "lib/cowork.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/vantleEx.hpp"
#include "src/_SESSION.hpp"
#include "src/_USER.hpp"
#include "src/ext/_FRIENDLIST.hpp"
#include "src/ext/_LIVE_CONFIG.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"

namespace morvane::match {

namespace {

constexpr double kErrorDelayMs = 800;

// Ids may come as strings or integers; both become one string form, so 42 and "42" compare equal.
// Null, fractions, booleans and objects give "", which callers treat as a missing value.
std::string text(const Json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number_integer()) return v.dump();
  return "";
}

Json dataOf(const HttpEvent& e) {
  return e.json && e.json->is_object() ? e.json->value("data", Json()) : Json();
}

bool failed(const HttpEvent& e) { return e.isError || e.isFailed; }

std::string messageOf(const HttpEvent& e) { return e.errorMsg + "，" + e.errorTitle; }

// Codes not listed here fall through to the general connection message, so an unfamiliar error
// still shows something.
std::string joinErrorText(const std::string& error) {
  if (error == "room_is_full") return "已達人數上限";
  if (error == "room_not_found") return "找不到比賽";
  if (error == "room_is_deleted") return "比賽已結束";
  if (error == "no_internet_connection_with_wifi") return "無法連上網際網路";
  if (error == "lookup_connection_refused") return "對戰伺服器維修中，請稍候再試";
  return "無法連線對戰伺服器";
}

// Zero counts as no room because releasing a code writes `rid` 0: `text` turns it into "0", and
// the next user of that code creates a new room instead of joining.
bool noRoom(const std::optional<std::string>& rid) { return !rid || rid->empty() || *rid == "0"; }

// One run of the matchmaking; `bound` is set once the code names the room this run created.
struct Run {
  MatchDialogScreen& dialog;
  const MatchmakingMode& mode;
  const MatchmakingHooks& hooks;
  const ServiceHooks& record;
  // A reference to the flag in the installed state, so the dialog's leave hooks see a binding made
  // in the middle of a run.
  bool& bound;

  // `record.engine` must be set before a run starts; both accessors call it and dereference the
  // result unchecked.
  GameRecord& g() const { return record.engine()->game(); }
  SessionGame& engine() const { return *record.engine(); }

  // Every failure after the binding releases the code first: joiners must not wait for an opener
  // that is gone (the dialog's error state stops this thread).
  void error(const std::string& message) {
    if (bound && hooks.setInvite) {
      // Cleared before the request, so a leave that follows the error finds nothing bound and does
      // not release the code a second time.
      bound = false;
      const GameRecord& game = g();
      if (game.iid) hooks.setInvite(Json{{"iid", *game.iid}, {"rid", 0}});
    }
    dialog.showError(message);
  }

  // Creates (no rid) or joins; false when it failed (the error is shown).
  bool join(const std::string& uid, const std::optional<std::string>& rid) {
    const bool creating = noRoom(rid);
    // A creation sends the user limit and no room id; a join sends the room id and no limit.
    const Json r = NET().joinGame(uid, creating ? std::nullopt : rid,
                                  creating ? std::optional<int>(mode.userLimit) : std::nullopt);
    if (!r.value("isError", false)) return true;
    const std::string code = text(r.value("error", Json()));
    // An expired login changes scene instead of showing an error; the caller still gets false and
    // stops.
    if (code == "auth_error") {
      dialog.gotoLoginScene();
      return false;
    }
    if (creating || mode.joinErrorWaits) WAIT(kErrorDelayMs);
    error(joinErrorText(code));
    return false;
  }

  void operator()() {
    GameRecord& game = g();
    const Json me = hooks.userSeat ? hooks.userSeat() : Json::object();
    const std::string uid = text(me.value("uid", Json()));
    // 1.
    dialog.bg().showCancelButton("取消");
    // 2. The invite code.
    if (!game.iid || game.iid->empty()) {
      // Sending only the mode asks for a new code; the later calls that bind or release it send
      // `iid` and `rid` together.
      const HttpEvent e = hooks.setInvite(Json{{"mode", mode.mode}});
      if (failed(e)) return error(messageOf(e));
      const std::string iid = text(dataOf(e).value("iid", Json()));
      if (iid.empty()) return error("錯誤的邀請碼");
      game.iid = iid;
    } else {
      const HttpEvent e = hooks.getInvite(*game.iid);
      if (failed(e)) return error(messageOf(e));
      // A null `rid` means the code is refused, while 0 passes on as a valid code without a room.
      const Json rid = dataOf(e).value("rid", Json());
      if (rid.is_null()) return error("錯誤的邀請碼");
      game.rid = text(rid);
    }
    // 3. Kicked from this match before: no room is joined.
    if (hooks.isBanned && hooks.isBanned(*game.iid)) return error("被列入黑名單，無法加入比賽");
    // 4. The room: created (and the code bound to it) when the code names none yet.
    if (noRoom(game.rid)) {
      // A plain return is enough, since `join` has already shown the error or moved to login.
      if (!join(uid, std::nullopt)) return;
      game.rid = NET().rid;
      const HttpEvent b = hooks.setInvite(Json{{"iid", *game.iid}, {"rid", *game.rid}});
      if (!failed(b)) {
        // Set only once the binding succeeded, so an earlier failure never releases a code that
        // may point at someone else's room.
        bound = true;
      } else if (b.error == "invite_is_bound") {
        // Another guest bound the code first: leave the own room and join the bound one, once.
        NET().leaveGame();
        const HttpEvent again = hooks.getInvite(*game.iid);
        const Json rid = failed(again) ? Json() : dataOf(again).value("rid", Json());
        if (noRoom(rid.is_null() ? std::nullopt : std::optional<std::string>(text(rid)))) return error("無法連線對戰伺服器");
        game.rid = text(rid);
        // `bound` stays false on this path: the code names the other guest's room, and a later
        // error or cancel must leave that binding alone.
        if (!join(uid, game.rid)) return;
      } else {
        return error("無法連線對戰伺服器");
      }
    } else if (!join(uid, game.rid)) {
      return;
    }
    // 5.
    const std::optional<Json> info = NET().getRoomInfo(true);
    // A missing reply, an error reply and a reply without `data` all become null, so the one check
    // below refuses them together.
    const Json data = info && !info->value("isError", false) ? info->value("data", Json()) : Json();
    if (!data.is_object() || !data.value("propertyTable", Json()).is_object()) return error("無法連線對戰伺服器");
    // A copy taken before the claims; the later steps read this snapshot, which the locks do not
    // change.
    const Json T = data["propertyTable"];
    const std::string owner = text(data.value("owner", Json()));
    if (const auto svc = hooks.service ? hooks.service() : installedService()) svc->setOwner(owner);
    // 6.
    if (T.contains("stepNo") && !(T["stepNo"].is_number() && T["stepNo"].get<double>() == 0))
      return error("比賽正在進行中，無法加入");
    // 7. Friends-only rooms, by the host's social id.
    const Json hostFbid =
        T.contains(mode.hostSeat) && T[mode.hostSeat].is_object() ? T[mode.hostSeat].value("fbid", Json()) : Json();
    // The check applies only when the host seat holds a valid social id; a rule without `privacy`
    // counts as public.
    if (validSocialId(hostFbid) && T.contains("rule") && T["rule"].is_object() &&
        T["rule"].value("privacy", Json("public")) != "public") {
      // The user needs a valid social id too, and a missing friend list refuses entry.
      const bool friendOk = validSocialId(me.value("fbid", Json())) && hooks.friendList &&
                            isFriend(hooks.friendList(), hostFbid);
      if (!friendOk) return error("比賽限定好友才能參加");
    }
    // 8. Seat claims: the owner's host seat, then a free seat or the user's own; a refused claim
    // shows nothing.
    const auto claim = [&](const std::string& key) { return !NET().lock(Json{{key, me}}).value("isError", true); };
    // A key absent from the snapshot is free. With `pa` held by uid "7", user "7" may claim `pa`
    // again, while user "8" passes over it and tries `pb`.
    const auto mayClaim = [&](const std::string& key) {
      return !T.contains(key) || (T[key].is_object() && text(T[key].value("uid", Json())) == uid);
    };
    std::string claimed;
    // The empty check stops a user without a uid from matching a room without an owner. A refused
    // host claim falls through to the mode's other seats.
    if (!owner.empty() && owner == uid && claim(mode.hostSeat)) {
      claimed = mode.hostSeat;
      game.isHost = true;
    }
    for (const std::string& key : mode.seats)
      if (claimed.empty() && mayClaim(key) && claim(key)) claimed = key;
    const bool opened = !claimed.empty() && claimed == mode.hostSeat;
    if (claimed.empty()) {
      if (mode.noSeat) return error(*mode.noSeat);
      game.isAudience = true;
    }
    // 9.
    if (data.value("joinedUsersTable", Json()).is_array()) game.onlineUser = static_cast<int>(data["joinedUsersTable"].size());
    // 10. The people of the table as read before the claims. A returning user's own seat is left to
    // the service: the claim's notification seats it with the user's role and local view, which it
    // would not do for a seat already on the record.
    for (const char* key : {"host", "pa", "pb"}) {
      // With a host seat of `pa`, a `host` entry is ignored and the `pa` entry is seated as both
      // host and player.
      if (std::string(key) == "host" && mode.hostSeat != "host") continue;
      if (!T.contains(key) || !T[key].is_object() || text(T[key].value("uid", Json())).empty()) continue;
      if (key == claimed && text(T[key]["uid"]) == uid) continue;
      SeatOptions o;
      o.uid = text(T[key]["uid"]);
      o.fbid = text(T[key].value("fbid", Json("")));
      o.name = text(T[key].value("name", Json("")));
      o.avatar = text(T[key].value("avatar", Json("")));
      o.isHost = key == mode.hostSeat;
      if (std::string(key) != "host") o.isPlayer = true, o.pa = std::string(key) == "pa", o.pb = std::string(key) == "pb";
      engine().setPlayer(o);
    }
    // 11. A guest copies the room's rule.
    if (!game.isHost && T.contains("rule") && T["rule"].is_object()) {
      const Json& rule = T["rule"];
      // Only fields present in the room's rule enter the patch, so the merge leaves the others as
      // they were.
      Json patch = Json::object();
      for (const char* f : {"time", "round", "privacy", "music", "room", "stage"})
        if (rule.contains(f)) patch[f] = rule[f];
      game.rule.merge(patch);
      if (rule.contains("room") && record.roomRow) {
        Json row = record.roomRow(text(rule["room"]));
        // An unknown room code falls back to the `tutor` row, whereas an unknown stage below keeps
        // the current one.
        game.room = row.is_null() ? record.roomRow("tutor") : row;
      }
      if (rule.contains("stage") && record.stageRow)
        if (auto stage = record.stageRow(text(rule["stage"]))) game.stage = stage;
    }
    // 12.
    game.prize = text(T.value("prize", Json("")));
    // 13. The opener writes the room's opening state; rounds and seconds come from the saved settings.
    if (opened) {
      game.stepNo = 0;
      game.stepAction = "lobby";
      // Without the hook, the room opens with 5 rounds of 10 seconds.
      const auto [round, time] = hooks.liveConfig ? hooks.liveConfig() : std::pair<int, int>{5, 10};
      game.rule.merge(Json{{"round", round}, {"time", time}});
      const Json rule = game.rule.toJson();
      // Read back from the record after the merge, so the room receives the same rounds and
      // seconds the opener holds locally.
      Json opening{{"round", game.rule.round}, {"time", game.rule.time}};
      for (const char* f : {"privacy", "stage", "music", "room"})
        if (rule.contains(f) && !rule[f].is_null()) opening[f] = rule[f];
      // The stage on the record overrides the rule's own, so this must follow the loop.
      if (game.stage) opening["stage"] = game.stage->code;
      NET().setRoomInfo(Json{{"stepNo", 0}, {"stepAction", "lobby"}, {"roundNow", 0}, {"rule", opening}, {"prize", ""},
                             {"aa", Json::array()}, {"ab", Json::array()}});
      if (hooks.getQuizsetList) {
        // The room is already open here; a failure goes through `error`, which releases the code
        // if this run bound it.
        const HttpEvent q = hooks.getQuizsetList();
        if (failed(q)) return error(messageOf(q));
      }
    }
    // 14.
    game.state = "lobby";
    WAIT(100);
    if (hooks.gotoScene) hooks.gotoScene(mode.scene);
    WAIT(600);
    dialog.hide();
  }
};

}  // namespace

bool validSocialId(const Json& id) {
  if (id.is_null()) return false;
  if (id.is_number()) return id.get<double>() != 0;
  if (id.is_string()) return !id.get_ref<const std::string&>().empty() && id.get<std::string>() != "0";
  return false;
}

bool isFriend(const std::optional<Json>& list, const Json& fbid) {
  // A missing list answers false, so callers treat an unknown friendship as none.
  if (!validSocialId(fbid) || !list || !list->is_array()) return false;
  for (const Json& f : *list)
    if (f.is_object() && validSocialId(f.value("fbid", Json())) && text(f["fbid"]) == text(fbid)) return true;
  return false;
}

void kickStranger(const GameRecord& g, const Json& entry, const std::string& ownUid, const ServiceHooks& hooks) {
  if (!g.isHost || !g.host || g.host->uid != ownUid || !validSocialId(Json(g.host->fbid)) ||
      g.rule.privacy.value_or("public") == "public")
    return;
  const std::string uid = text(entry.value("uid", Json()));
  if (uid.empty() || uid == ownUid) return;
  // A player without a valid social id counts as a stranger, and with no friend list at hand any
  // other player reaching this line is kicked.
  if (!isFriend(hooks.friendList ? hooks.friendList() : std::nullopt, entry.value("fbid", Json())))
    NET().kick(uid, text(entry.value("name", Json(""))));
}

void installMatchmaking(MatchDialogScreen& dialog, MatchmakingMode mode, MatchmakingHooks hooks, ServiceHooks record) {
  // Shared by the hooks and the handler through a `shared_ptr`, which keeps the callbacks alive
  // after this function returns.
  struct State {
    MatchmakingMode mode;
    MatchmakingHooks hooks;
    ServiceHooks record;
    bool bound = false;
  };
  auto s = std::make_shared<State>(State{std::move(mode), std::move(hooks), std::move(record)});
  // Leaving after the code was bound to this run's room releases the code, so that joiners do not
  // wait for an opener that is gone.
  const auto leave = [s] {
    // The code is released before the room is left; leaving happens whether or not anything was
    // bound.
    if (s->bound && s->hooks.setInvite) {
      s->bound = false;
      const GameRecord* g = s->record.engine ? &s->record.engine()->game() : nullptr;
      if (g && g->iid) s->hooks.setInvite(Json{{"iid", *g->iid}, {"rid", 0}});
    }
    NET().leaveGame();
  };
  const std::string tag = s->mode.tag;
  dialog.setHook("onMatchOpening", [] { CMD().clear(); });
  dialog.setHook("onMatchCancel", [leave, tag] { SYNC(leave, tag + ":cancel"); });
  dialog.setHook("onMatchError", [leave, tag] { SYNC(leave, tag + ":error"); });
  dialog.setHook("onResume", [&dialog] { dialog.showError("連線已取消"); });
  dialog.setHandler("exec_match", [s, &dialog](CommandTarget&, Command&, double) {
    // Reset at the start, so a binding left by an earlier successful run is not released by this
    // one's failure.
    s->bound = false;
    Run{dialog, s->mode, s->hooks, s->record, s->bound}();
  });
}

MatchmakingHooks sessionMatchmakingHooks() {
  // `service` stays empty, so a run falls back to the installed service. The lambdas look up the
  // session and user when called, not when the hooks are built.
  MatchmakingHooks h;
  h.setInvite = [](const Json& fields) { return SESSION().setInvite(fields); };
  h.getInvite = [](const std::string& iid) { return SESSION().getInvite(iid); };
  h.getQuizsetList = [] { return LIVE_CONFIG().getQuizsetList(); };
  h.isBanned = [](const std::string& iid) {
    const Json& list = SESSION().banInviteList;
    // An entry counts as a ban unless its value is exactly false.
    return list.contains(iid) && list[iid] != Json(false);
  };
  h.userSeat = []() -> Json {
    const User& user = USER();
    const Json nick = user.data().attrs.get("nick");
    // An empty or non-string `nick` gives way to `name`.
    const Json name = nick.is_string() && !nick.get_ref<const std::string&>().empty() ? nick : user.data().attrs.get("name");
    const auto& avatar = user.data().avatar;
    return Json{{"uid", user.data().attrs.get("uid")}, {"fbid", text(user.data().attrs.get("fbid"))}, {"name", text(name)},
                {"avatar", avatar ? avatar->code : "user_1"}};
  };
  h.friendList = [] { return FRIENDLIST().getFriendList(true); };
  h.liveConfig = [] {
    return std::pair<int, int>{static_cast<int>(LIVE_CONFIG().round), static_cast<int>(LIVE_CONFIG().time)};
  };
  h.gotoScene = [](const std::string& scene) { storyboard().gotoScene(scene); };
  return h;
}

}  // namespace morvane::match
