// The lobby's command handlers: bullet comments, kicks, seats, rematch requests and rule changes.
#include "lib/_CMD.hpp"
#include "lib/_NET.hpp"
#include "lib/i18n.hpp"
#include "lib/timing.hpp"
#include "lib/vantleEx.hpp"
#include "src/_SESSION.hpp"
#include "src/dialog/message.hpp"
#include "src/dialog/room_dialogs.hpp"
#include "src/ext/live/room_live.hpp"
#include "src/lobby/lobby.hpp"
#include "src/ui/barr.hpp"
#include "src/ui/roundPicture.hpp"

namespace morvane {

namespace {

// Reads one member as text whatever the sender's type: "42" and 42 both give "42", so a numeric
// uid still matches the string keys of banUserList. A missing member, a boolean, a null or data
// that is no object gives "", which callers treat as absent.
std::string field(const Json& data, const char* key) {
  const Json v = data.is_object() ? data.value(key, Json()) : Json();
  return v.is_string() ? v.get<std::string>() : v.is_number() ? v.dump() : "";
}

void alert2(const char* title, const char* desc) {
  storyboard().showOverlay("dialog.alert2", SceneParams{.options = dialog::AlertOptions{
                                                            .title = _(title), .desc = _(desc),
                                                            .icon = {.texture = "img/head/sad.png", .wh = 32}}});
}

}  // namespace

// Each handler's name is "exec_" plus a command's action, and most pass the command on to the
// method that does the work. The lambdas hold a bare `this`, so they must not run after the lobby
// is gone.
void Lobby::installHandlers() {
  setHandler("exec_barr", [this](CommandTarget&, Command& c, double) {
    // Messages from a kicked user are dropped here; execKickByHost fills the list this reads.
    if (GAME().banUserList.contains(field(c.data, "uid"))) return;
    barrLayer->addMessage(c.data);
  });
  setHandler("exec_kick_by_host", [this](CommandTarget&, Command& c, double) { execKickByHost(c); });
  setHandler("exec_rematch", [this](CommandTarget&, Command& c, double) { execRematch(c); });
  setHandler("exec_rule_changed", [this](CommandTarget&, Command& c, double) { execRuleChanged(c); });
  setHandler("exec_user_enter_game", [this](CommandTarget&, Command& c, double) { execUserEnter(c); });
  setHandler("exec_user_exit_game", [this](CommandTarget&, Command& c, double) { execUserExit(c); });
  setHandler("exec_update_online_user", [](CommandTarget&, Command&, double) {});
  setHandler("exec_answer", [](CommandTarget&, Command& c, double) {
    // An answer is passed on just when keepsFirstRoundAnswer accepts it for the current match
    // record; otherwise the handler leaves it alone.
    if (match::keepsFirstRoundAnswer(GAME(), c)) CommandQueue::pass(c);
  });
}

// Runs for the kicked user and for everybody else in the room. The ban is recorded first, because
// exec_barr and execUserEnter look it up later; then the own uid decides between leaving and a
// mere notice.
void Lobby::execKickByHost(const Command& c) {
  GameRecord& g = GAME();
  const std::string who = field(c.data, "who");
  if (who.empty()) return;
  g.banUserList[who] = true;
  // The live hook's uid goes before the record's own uid when the hook is set, so the comparison
  // uses the identity the live room knows.
  const auto& own = live::liveHooks().base.ownUid;
  if (who == (own ? own() : g.uid)) {
    // The session keeps this under the match id, apart from the per-match banUserList. Without a
    // session or an id there is nothing to key it by, and the user still leaves.
    if (Session* s = findSession(); s && g.iid) s->banInviteList[*g.iid] = true;
    alert2("你被踢出比賽了", "無法再加入同一場比賽");
    return leaveGame();
  }
  barrLayer->add(_F("\"%s\"已經被踢出比賽", match::peerText(field(c.data, "name"))), "0", "burst");
}

void Lobby::execUserEnter(const Command& c) {
  const std::string role = field(c.data, "role");
  if (role != "host" && role != "pa" && role != "pb") return;
  const std::string local = localRole(role);
  const Json user = seatUser(local);
  // An entry whose seat has no holder in the record is ignored, so no seat is drawn from the
  // command alone.
  if (user.is_null()) return;
  GameRecord& g = GAME();
  // A kicked user who took the freed seat again is kicked again at once.
  const std::string uid = field(user, "uid");
  // The host's device alone answers with a kick, and never for the host's own role. It returns
  // even when `_NET` is not loaded, so the banned user is not drawn in the seat and the start
  // button is not reconsidered.
  if (g.isHost && role != "host" && g.banUserList.contains(uid)) {
    if (globals().peek("_NET")) NET().kick(uid, field(user, "name"));
    return;
  }
  if (local == "host") {
    if (host) host->joined(user);
  } else if (Seat* s = seatOf(local)) {
    s->joined(user);
  }
  showStartIfReady();
}

// The host's exit ends the match for whoever is in the room, while a player's exit just frees a
// seat. Audience roles fall out at the role check.
void Lobby::execUserExit(const Command& c) {
  const std::string role = field(c.data, "role");
  if (role != "host" && role != "pa" && role != "pb") return;
  const std::string local = localRole(role);
  if (local == "host") {
    alert2("比賽已經取消", "主持人取消比賽");
    return leaveGame();
  }
  const Json user = seatUser(local);
  if (!user.is_null())
    barrLayer->add(_F("\"%s\"已離開比賽", match::peerText(field(user, "name"))), "0", "burst");
  if (Seat* s = seatOf(local)) s->left();
  const GameRecord& g = GAME();
  // Both seats are read from the match record, not from the widgets: with `pa` present and `pb`
  // empty the host loses the start button until execUserEnter runs showStartIfReady again.
  if (g.isHost && (!g.pa || !g.pb)) buttons->hideBtnStart();
}

void Lobby::execRematch(const Command& c) {
  const std::string role = field(c.data, "role");
  if (role != "host" && role != "pa" && role != "pb") return;
  const GameRecord& g = GAME();
  if (role == "host") {
    barrLayer->add(_("主持人已經準備好再來一場"), "0", "radio");
    if (host) host->joined(seatUser("host"));
  } else {
    const std::string local = localRole(role);
    const Json user = seatUser(local);
    barrLayer->add(_F("%s 已經準備好再來一場", match::peerText(field(user, "name"))), "0", "radio");
    if (Seat* s = seatOf(local)) s->joined(user);
  }
  // The three rematch flags are read here, not set: a command for `pa` alone shows its notice, and
  // the button waits until host, `pa` and `pb` have all agreed.
  if (g.isHost && g.host_rematch && g.pa_rematch && g.pb_rematch) buttons->showBtnStart();
}

void Lobby::execRuleChanged(const Command& c) {
  const Json old = c.data.value("old", Json::object()), fresh = c.data.value("new", Json::object());
  const std::vector<std::string> lines = dialog::ruleNotices(old, fresh);
  for (const std::string& line : lines) barrLayer->add(line, "0", "burst");
  // No notice means no visible change, so the rule line is neither rewritten nor animated.
  if (lines.empty()) return;
  const GameRecord& g = GAME();
  // A change may carry just some members. With {"round": 5} and a current time of 10 the line
  // shows 5 rounds and 10 seconds; a value that is not an integer, such as "5", also falls back to
  // the record.
  const auto number = [&](const char* key, int fallback) {
    const Json v = fresh.is_object() ? fresh.value(key, Json()) : Json();
    return v.is_number_integer() ? v.get<int>() : fallback;
  };
  buttons->rule->setText(ruleLine(g.rule.privacy.value_or("public"), number("round", g.rule.round), number("time", g.rule.time)));
  // A second change within the 500 ms would otherwise leave two tweens driving the same scale.
  eng::cancelTween(rulePop_);
  buttons->rule->setScale(1.5, 1.5);
  rulePop_ = transition::play(buttons->rule, TransitionParams{.xScale = 1, .yScale = 1, .time = 500});
}

}  // namespace morvane
