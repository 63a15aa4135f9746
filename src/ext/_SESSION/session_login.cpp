/*
 * Takes a player from device or social profile to a logged-in account, and keeps the session and
 * the local record in step with the server. Most requests go through post, while linking uses the
 * record channel; replies become a SignResult whose error flags and result word tell screens what
 * happened. The sign-in calls leave storing the account to their caller, and login then works from
 * the stored uid and did. Wherever a server record replaces the local one, the reply is checked in
 * full first, then the record is loaded and both session and record are saved.
 */
#include "src/ext/_SESSION/session_login.hpp"

#include "engine/core/device.hpp"
#include "lib/_APP.hpp"
#include "lib/_HTTP.hpp"
#include "lib/cowork.hpp"
#include "lib/facebookEx.hpp"
#include "lib/i18n.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/vantleEx.hpp"
#include "src/_SESSION.hpp"
#include "src/_USER.hpp"
#include "src/ext/_USER/user_server.hpp"

namespace morvane {

namespace {

constexpr const char* kTag = "_SESSION";

// Ties a server error code to its title and message. The texts are kept untranslated, since _()
// can run only when an error is shown, not in a constexpr table.
struct ErrorTexts {
  const char* error;
  const char* title;
  const char* message;
};
constexpr ErrorTexts kLoginTexts[] = {
    {"user_is_locked", "請稍候再登入", "帳號目前正在其他裝置進行比賽中"},
    {"user_not_found", "嚴重錯誤", "使用者尚未註冊"},
    {"device_not_found", "嚴重錯誤", "裝置尚未註冊"},
};

// A code that is not in the table leaves the event's own title and message as they are.
void setLoginTexts(HttpEvent& e) {
  for (const ErrorTexts& t : kLoginTexts) {
    if (e.error != t.error) continue;
    e.errorTitle = _(t.title);
    e.errorMsg = _(t.message);
  }
}

// A missing field, a null field and a record that is no object all give null, so callers can read
// any reply without checking its shape first. The result is a copy and does not depend on the
// record's life.
Json field(const Json& record, const char* name) {
  if (!record.is_object()) return nullptr;
  const auto it = record.find(name);
  return it == record.end() ? Json(nullptr) : *it;
}

// Points into the event's own json, so it is valid only while that event lives unchanged. A "data"
// that is present but null gives a pointer to null, not a null pointer.
const Json* replyData(const HttpEvent& e) {
  if (!e.json || !e.json->is_object()) return nullptr;
  const auto it = e.json->find("data");
  return it == e.json->end() ? nullptr : &*it;
}

// The path is relative to the API base. The event is copied out of the shared slot, which the next
// request will reuse.
HttpEvent post(const std::string& path, Json fields) {
  HttpSlot& slot = HTTP();
  slot.request({.url = APP().url.api + path, .method = "POST", .data = std::move(fields), .json = true});
  WAIT(slot);
  if (logEnabled()) logText(std::string("[_SESSION] ") + path + ": " + eventLog(slot.event).dump());
  return slot.event;
}

SignResult fromEvent(const HttpEvent& e) {
  SignResult r;
  // Fills just the HttpEvent part; the result word, the server data and the recovery flags keep
  // their defaults.
  static_cast<HttpEvent&>(r) = e;
  return r;
}

// Clears the error flag, code and message, sets the given word and copies the reply's data into
// serverData. A reply without data leaves serverData at its default.
SignResult succeeded(const HttpEvent& e, const char* result) {
  SignResult r = fromEvent(e);
  r.isError = false;
  r.error.clear();
  r.errorMsg.clear();
  r.result = result;
  if (const Json* data = replyData(e)) r.serverData = *data;
  return r;
}

// Sign-ins change neither the session nor the record: the calling screen does.
SignResult signin(const std::string& path, Json fields) {
  const HttpEvent e = post(path, std::move(fields));
  // An error or a refusal goes back without a result word, which is how callers tell it from
  // "signin_success".
  if (e.isError || e.isFailed) return fromEvent(e);
  return succeeded(e, "signin_success");
}

Json resultJson(const SignResult& r) {
  Json j = eventLog(r);
  // The word is added only when one was set, so a plain failure has no "result" key.
  if (!r.result.empty()) j["result"] = r.result;
  return j;
}

}  // namespace

// The record travels as JSON text inside the JSON reply, so it is decoded a second time here.
// Anything but text that decodes to an object gives nothing, and callers then leave the local
// record alone.
std::optional<Json> recordFromReply(const Json& userdata) {
  if (!userdata.is_string()) return std::nullopt;
  std::optional<Json> record = decodeJson(userdata.get<std::string>());
  if (!record || !record->is_object()) return std::nullopt;
  return record;
}

// Turns an event that arrived well but carries unusable data into an error. It works on its own
// copy and keeps the fields it does not set.
HttpEvent invalidReply(HttpEvent event) {
  event.isError = true;
  event.isFailed = false;
  event.error = "userdata_is_invalid";
  event.errorMsg = _("伺服器回應格式錯誤");
  event.errorTitle = _("請稍候再試");
  return event;
}

// From now on getDeviceId gives this id instead of the device's own, even when it is empty: the
// test there is whether one was set.
void Session::setTestDid(const std::string& id) { APP().vars.testDid = id; }

std::string Session::getDeviceId() const {
  if (APP().vars.testDid) return *APP().vars.testDid;
  const std::string& id = eng::device().deviceId();
  // Two values the device can report do not count as an id and become empty text. Both comparisons
  // belong to the condition, as || binds tighter than ?:.
  return id == "Not Supported Yet" || id == "9774d56d682e549c" ? "" : id;
}

ErrorMessage Session::getErrorMessage(const Json& record) {
  // Gives the first name that holds a non-empty text, else the translated default. An empty server
  // text therefore never blanks the dialog.
  const auto textOr = [&](std::initializer_list<const char*> names, const char* def) {
    for (const char* n : names) {
      const Json v = field(record, n);
      if (v.is_string() && !v.get_ref<const std::string&>().empty()) return v.get<std::string>();
    }
    return std::string(_(def));
  };
  ErrorMessage m;
  const Json icon = field(record, "icon");
  m.icon = icon.is_null() ? Json{{"texture", "img/head/wow.png"}, {"wh", {32, 32}}} : icon;
  m.title = textOr({"title", "errorTitle"}, "再試一次");
  m.message = textOr({"msg", "errorMsg"}, "伺服器錯誤");
  const std::string error = fieldText(field(record, "error"));
  // For the codes below only "title" can replace the fixed title; "errorTitle" is not looked at.
  // Maintenance keeps the message chosen above, while the other two replace it with a local text
  // whatever the record says.
  if (error == "server_maintenance") {
    m.title = textOr({"title"}, "非常抱歉");
  } else if (error == "user_is_locked") {
    m.title = textOr({"title"}, "稍候再試");
    m.message = _("帳號目前進行比賽中，請稍候再登入");
  } else if (error == "reach_didlist_limit") {
    m.title = textOr({"title"}, "非常抱歉");
    m.message = _("帳號綁定裝置超過系統上限");
  }
  return m;
}

ErrorMessage Session::getErrorMessage(const ResultRecord& r) {
  // The title goes in as "errorTitle", so for the three special codes this overload ends with
  // their fixed titles.
  return getErrorMessage(Json{{"error", r.error}, {"errorTitle", r.errorTitle}, {"errorMsg", r.errorMsg}});
}

SignResult Session::checkRecovery() {
  // A session that already has an account and a device answers from its own state and sends no
  // request. The environment is compared first: an account saved under another one is reported as
  // an error instead of a sign-in.
  if (!uid.empty() && !did.empty()) {
    SignResult r;
    if (APP().env != env) {
      r.isError = true;
      r.result = "env_mismatch";
    } else {
      r.result = isLogin == 0 ? "not_login" : "already_signin";
    }
    return r;
  }
  const HttpEvent e = post("session/check_recovery.php", Json{{"did", getDeviceId()}});
  if (e.isError || e.isFailed) return fromEvent(e);
  SignResult r = succeeded(e, "can_not_recovery");
  // The word is refined step by step: no user leaves "can_not_recovery", a user gives
  // "can_recovery", and a user with a usable fbid gives "can_fb_recovery" with both flags set.
  const Json user = field(r.serverData, "user");
  if (!user.is_null()) {
    r.canRecovery = true;
    r.result = "can_recovery";
    if (Facebook::checkUserId(field(user, "fbid"))) {
      r.canRecoveryFB = true;
      r.result = "can_fb_recovery";
    }
  }
  return r;
}

// An id that is given is used even when empty; the device's own id is the default only when none
// was passed.
SignResult Session::signinGuest(std::optional<std::string> id) {
  return signin("session/signin_guest.php", Json{{"did", id ? *id : getDeviceId()}});
}

SignResult Session::signinDevice(std::optional<std::string> id) {
  return signin("session/signin_device.php", Json{{"did", id ? *id : getDeviceId()}});
}

// Profile fields are read through field(), so a profile that lacks some of them still gives a full
// request.
SignResult Session::signinFacebook(const Json& profile, std::optional<std::string> id) {
  return signin("session/signin_facebook.php", Json{{"fbid", fieldText(field(profile, "id"))},
                                                    {"name", fieldText(field(profile, "name"))},
                                                    {"btoken", fieldText(field(profile, "token_for_business"))},
                                                    {"gender", fieldText(field(profile, "gender"))},
                                                    {"locale", fieldText(field(profile, "locale"))},
                                                    {"timezone", fieldText(field(profile, "timezone"))},
                                                    {"did", id ? *id : getDeviceId()}});
}

// Works in three steps: upload unsynced saves, ask the server to log in, then take over its
// record. The given uid and did serve the requests and are not stored in the session. The
// environment is checked before anything is sent, and a mismatch throws.
SignResult Session::login(std::optional<std::string> givenUid, std::optional<std::string> givenDid) {
  if (APP().env != env) throw ProgrammingError(kTag, "使用者資料環境錯誤");
  const std::string u = givenUid ? *givenUid : uid;
  User& user = USER();
  // Saves that the server never accepted go up first, or the server's older copy would replace them.
  if (isUnsynced(u)) {
    if (fieldText(user.data().attrs.get("uid")) != u) {
      // Not this account's record (both saved files unreadable leave the default one): it is never
      // sent under this account's name, and the server's copy is all there is.
      if (logEnabled()) logText("[_SESSION] login: the saved record is not account " + u + "'s, nothing uploaded");
    } else {
      const HttpEvent up = *uploadUser(user, false);
      // These two refusals do not end the login: the local record is backed up and the server's
      // copy then takes its place.
      const bool takenOver = up.isFailed && (up.error == "device_is_not_login" || up.error == "user_is_locked");
      if (takenOver) {
        // The server's copy replaces the local record only once a backup holds it; else the local
        // record and its marker stay for the next login.
        HttpEvent backup = backupUser(user, "app");
        if (backup.isError || backup.isFailed) {
          if (backup.isFailed) setLoginTexts(backup);
          SignResult r = fromEvent(backup);
          // A refused backup is reported like a refused login, with texts and the result word; an
          // error such as a lost connection goes back as it is.
          if (backup.isFailed) r.result = "login_failed";
          return r;
        }
      } else if (up.isFailed && up.error == kOlderRecord) {
        // The server holds a newer record than this one: its copy is loaded below.
      } else if (up.isError || up.isFailed) {
        // Any other trouble ends the login here, before the server's copy could replace saves that
        // were not accepted.
        return fromEvent(up);
      }
    }
  }
  HttpEvent e = post("session/login.php", Json{{"uid", u}, {"did", givenDid ? *givenDid : did}});
  if (e.isFailed) {
    setLoginTexts(e);
    SignResult r = fromEvent(e);
    r.result = "login_failed";
    return r;
  }
  if (e.isError) return fromEvent(e);
  const Json* data = replyData(e);
  std::optional<Json> record;
  // A reply without userdata, or with null, is a valid login that keeps the local record. Userdata
  // that is present but unreadable is an error, found while session and record are still
  // untouched.
  if (data && data->is_object() && data->contains("userdata") && !(*data)["userdata"].is_null()) {
    record = recordFromReply((*data)["userdata"]);
    if (!record) return fromEvent(invalidReply(e));
  }
  if (record) user.load(std::move(*record));
  isLogin = 1;
  save();
  user.save();
  // Moving the value out above leaves the optional engaged, so this still tells whether the reply
  // had a record. Without one the marker stays for the next login.
  if (record) clearUnsynced();  // the saved record is the server's copy
  SignResult r = fromEvent(e);
  r.result = "login_success";
  return r;
}

// Only asks: neither the session nor the record changes. A user in the reply means the profile is
// "already_linked".
SignResult Session::checkFacebook(const Json& fbid, const std::string& btoken) {
  const HttpEvent e =
      post("session/check_facebook.php", Json{{"fbid", fieldText(fbid)}, {"did", did}, {"btoken", btoken}});
  if (e.isError || e.isFailed) return fromEvent(e);
  SignResult r = succeeded(e, "not_linked");
  if (!field(r.serverData, "user").is_null()) r.result = "already_linked";
  return r;
}

HttpEvent Session::linkFacebook(const Json& profile, bool overwrite) {
  User& user = USER();
  // The record is packed when the channel calls this, so the request carries its state at that
  // time. It holds references to locals of linkFacebook and must not be kept after the call.
  const auto build = [&]() -> std::optional<RecordRequest> {
    Json packed = user.pack();
    // The profile goes into the packed copy, not into the live record, so a failed link leaves the
    // player's data unchanged.
    packed["fbid"] = fieldText(field(profile, "id"));
    packed["name"] = fieldText(field(profile, "name"));
    packed["btoken"] = fieldText(field(profile, "token_for_business"));
    // update() replaces equal keys, so the profile's values win over those from socialFields.
    Json fields = socialFields(user);
    fields.update(Json{{"fbid", packed["fbid"]},
                       {"name", packed["name"]},
                       {"btoken", packed["btoken"]},
                       {"gender", fieldText(field(profile, "gender"))},
                       {"locale", fieldText(field(profile, "locale"))},
                       {"timezone", fieldText(field(profile, "timezone"))},
                       {"did", did},
                       {"uid", uid},
                       {"userdata", packed.dump()},
                       {"overwrite", overwrite ? Json(1) : Json("")}});
    // The server keeps or takes the record as linking decides, so the reply never clears the marker.
    return RecordRequest{
        .opt = {.url = APP().url.api + "session/link_facebook.php", .method = "POST", .data = fields, .json = true},
        .uid = std::nullopt,
        .number = 0};
  };
  HttpEvent e = recordChannel(user).send(build);
  if (logEnabled()) logText("[_SESSION] linkFacebook: " + eventLog(e).dump());
  if (e.isFailed) return e;
  if (e.isError) {
    setLoginTexts(e);
    return e;
  }
  const Json* data = replyData(e);
  const std::string newUid = data ? fieldText(field(*data, "uid")) : "";
  std::optional<Json> record = data ? recordFromReply(field(*data, "userdata")) : std::nullopt;
  // Both the account id and a readable record are required before anything local changes; one
  // without the other would mix two accounts.
  if (newUid.empty() || !record) return invalidReply(e);
  user.load(std::move(*record));
  // Set after load(), so the account id of the reply wins over one inside the loaded record.
  user.set("uid", newUid);
  uid = newUid;
  isLogin = 1;
  save();
  user.save();
  clearUnsynced();
  return e;
}

// Takes over a record from a reply the caller already has, so it sends nothing. A bad reply
// changes nothing and gives an error. On success the session and the record are both saved before
// the reload scene opens.
ResultRecord Session::restoreFromRedeem(const Json& reply) {
  const std::string newUid = fieldText(field(reply, "uid"));
  std::optional<Json> record = recordFromReply(field(reply, "userdata"));
  if (newUid.empty() || !record) return invalidReply({});
  User& user = USER();
  user.load(std::move(*record));
  user.set("uid", newUid);
  uid = newUid;
  save();
  user.save();
  storyboard().gotoScene("src.reload", {.effect = "fadeIn"});
  return {};
}

// Both calls send the session's own uid and did and leave isLogin as it is.
HttpEvent Session::lockUser() { return post("session/lock_user.php", Json{{"uid", uid}, {"did", did}}); }
HttpEvent Session::unlockUser() { return post("session/unlock_user.php", Json{{"uid", uid}, {"did", did}}); }

void installSessionLogin(Session& session) {
  session.define("getDeviceId", [](Session& s, const Json&) { return Json(s.getDeviceId()); });
  session.define("checkRecovery", [](Session& s, const Json&) { return resultJson(s.checkRecovery()); });
  // By name, login runs with the session's stored uid and did; the arguments are ignored.
  session.define("login", [](Session& s, const Json&) { return resultJson(s.login()); });
  session.define("lockUser", [](Session& s, const Json&) { return eventLog(s.lockUser()); });
  session.define("unlockUser", [](Session& s, const Json&) { return eventLog(s.unlockUser()); });
}

}  // namespace morvane
