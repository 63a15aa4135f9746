/*
 * Sends invitation requests to the server and hands the invite link to the device's share
 * function. The four server operations build their fields, add the room password and go through
 * postInvite, which waits on the shared HTTP slot. Sharing sends no request: it takes the code
 * from the current match record and checks it before it enters a link.
 */
#include "src/ext/_SESSION/session_invite.hpp"

#include <algorithm>

#include "engine/core/device.hpp"
#include "engine/services/native.hpp"
#include "lib/_APP.hpp"
#include "lib/_HTTP.hpp"
#include "lib/cowork.hpp"
#include "lib/vantleEx.hpp"
#include "src/_SESSION.hpp"
#include "src/_USER.hpp"
#include "src/ext/_LIVE_CONFIG.hpp"
#include "src/ext/_SESSION/game_record.hpp"
#include "src/ext/_USER/user_server.hpp"

namespace morvane {

namespace {

// The event is returned by value, so the caller's copy stays as it is when the slot serves its
// next request.
HttpEvent postInvite(const std::string& path, Json fields) {
  HttpSlot& slot = HTTP();
  slot.request({.url = APP().url.api + path, .method = "POST", .data = std::move(fields), .json = true});
  WAIT(slot);
  return slot.event;
}

// Without a live config the password is empty and the request is still sent.
std::string roomPassword() {
  const LiveConfig* config = findLiveConfig();
  return config ? config->pwd : std::string();
}

// The request fields of an answer to an invitation: the code, the player and the room password.
Json answerFields(const std::string& iid) {
  const UserAttrs& attrs = USER().data().attrs;
  return Json{{"iid", iid},
              {"uid", fieldText(attrs.get("uid"))},
              {"name", fieldText(attrs.get("name"))},
              {"fbid", fieldText(attrs.get("fbid"))},
              {"pwd", roomPassword()}};
}

// The code leaves the app inside a URL: only a code of digits does.
bool isShareableCode(const std::string& iid) {
  // The empty test is needed because all_of is true for an empty range. "1234" passes; "", "12a"
  // and "1&x=2" do not.
  return !iid.empty() && std::all_of(iid.begin(), iid.end(), [](char c) { return c >= '0' && c <= '9'; });
}

GameRecord* currentGame() {
  // The pointer form of any_cast gives null for another type where the reference form would throw.
  // The result is a borrowed pointer: the shared pointer in globals keeps the record alive.
  const std::any* v = globals().peek("_GAME");
  const auto* p = v ? std::any_cast<std::shared_ptr<GameRecord>>(v) : nullptr;
  return p ? p->get() : nullptr;
}

}  // namespace

// The code is put in without URL escaping, so it must be one that needs none; shareInvite makes
// sure of that.
std::string inviteLink(const std::string& iid) { return APP().url.invite + "?iid=" + iid; }

HttpEvent Session::setInvite(const Json& fields) {
  // The password goes in first and the caller's fields after it, so a "pwd" among them replaces
  // it. Fields that are no object are ignored.
  Json request{{"pwd", roomPassword()}};
  if (fields.is_object())
    for (auto it = fields.begin(); it != fields.end(); ++it) request[it.key()] = it.value();
  HttpEvent e = postInvite("invite/set_invite.php", std::move(request));
  // The record leaves the request fields out: they carry the room password.
  if (logEnabled()) logText("[_SESSION] setInvite: " + eventLogRecord(e).dump());
  return e;
}

HttpEvent Session::getInvite(const std::string& iid) {
  return postInvite("invite/get_invite.php", Json{{"iid", iid}, {"pwd", roomPassword()}});
}

HttpEvent Session::acceptInvite(const std::string& iid, const Json& rid) {
  Json fields = answerFields(iid);
  // The room id is passed on with the type the caller gave it; a rejection carries no such field.
  fields["rid"] = rid;
  return postInvite("invite/accept_invite.php", std::move(fields));
}

HttpEvent Session::rejectInvite(const std::string& iid) {
  return postInvite("invite/reject_invite.php", answerFields(iid));
}

void Session::shareInvite() {
  const GameRecord* game = currentGame();
  // Without a match, a code or a code made of digits, nothing is shared and the caller is not
  // told.
  if (!game || !game->iid || !isShareableCode(*game->iid)) return;
  const std::string link = inviteLink(*game->iid);
  if (eng::device().isIos())
    eng::native().shareUrl(link);
  else
    eng::native().shareText(link);
}

void installSessionInvite(Session& session) {
  session.define("setInvite", [](Session& s, const Json& args) { return eventLogRecord(s.setInvite(args)); });
  session.define("getInvite", [](Session& s, const Json& args) {
    // A code may also arrive as another Json value, such as a number, and is then turned into
    // text.
    return eventLogRecord(s.getInvite(args.is_string() ? args.get<std::string>() : fieldText(args)));
  });
  session.define("shareInvite", [](Session& s, const Json&) {
    s.shareInvite();
    return Json();
  });
}

}  // namespace morvane
