#include "src/ext/_USER/user_server.hpp"

#include <algorithm>
#include <cmath>

#include "lib/_APP.hpp"
#include "lib/_HTTP.hpp"
#include "lib/cowork.hpp"
#include "lib/facebookEx.hpp"
#include "lib/fileSystem.hpp"
#include "lib/i18n.hpp"
#include "lib/vantleEx.hpp"
#include "src/_SESSION.hpp"
#include "src/_USER.hpp"

namespace morvane {

namespace {

constexpr const char* kTag = "_USER";
constexpr const char* kMarkerFile = "sync.es";

struct ErrorTexts {
  const char* error;
  const char* title;
  const char* upload;
  const char* lock;
};
constexpr ErrorTexts kErrorTexts[] = {
    {"user_is_locked", "請稍候再登入", "帳號目前正在其他裝置進行比賽中", "帳號目前在其他裝置上進行比賽中"},
    {"device_is_not_login", "請重新登入", "帳號已被其他裝置登入", "帳號已被其他裝置登入"},
    {"user_not_found", "請重新登入", "找不玩家資料", "找不玩家資料"},
};

void setErrorTexts(HttpEvent& e, bool forLock) {
  if (!e.isFailed) return;
  for (const ErrorTexts& t : kErrorTexts) {
    if (e.error != t.error) continue;
    e.errorTitle = _(t.title);
    e.errorMsg = _(forLock ? t.lock : t.upload);
  }
}

// The tester guard: a tester's session never writes to the production server.
void guardTester(const char* message) {
  const Session* session = findSession();
  if (!session || !session->test || toNumber(*session->test).value_or(0) != 1) return;
  if (APP().isProductionUrl(APP().url.api)) throw ProgrammingError(kTag, message);
}

bool accepted(const HttpEvent& e) { return !e.isError && !e.isFailed; }

Json markerFile() {
  const Json m = fileLayer().loadData(kMarkerFile, nullptr, "doc", true, false);
  return m.is_object() ? m : Json::object();
}

double numberIn(const Json& m, const char* key) {
  const std::optional<double> n = m.contains(key) ? toNumber(m[key]) : std::nullopt;
  return n && std::isfinite(*n) && *n > 0 ? *n : 0;
}

std::optional<SyncMarker> markerIn(const Json& m) {
  const auto uid = m.find("uid");
  if (uid == m.end() || !uid->is_string()) return std::nullopt;
  return SyncMarker{uid->get<std::string>(), numberIn(m, "save")};
}

double nextNumber(const User& user, const Json& file) { return std::max(user.data().saveNo, numberIn(file, "last")) + 1; }

// Rewrites the file `before` was read from with the marker given (or a clear one); the highest
// number handed out never goes down.
bool writeMarkerFile(const Json& before, const std::optional<SyncMarker>& marker, double last) {
  Json m{{"last", numberJson(std::max(last, numberIn(before, "last")))}};
  if (marker) {
    m["uid"] = marker->uid;
    m["save"] = numberJson(marker->save);
  }
  return fileLayer().saveData(kMarkerFile, m, "doc", true, false);
}

// The refusal of a request that would name another account than the session's; nothing is sent.
HttpEvent notThisAccount(HttpOptions opt) {
  HttpEvent e;
  e.opt = std::move(opt);
  e.isError = true;
  e.error = "userdata_is_not_session_user";
  e.errorTitle = _("請重新登入");
  e.errorMsg = _("找不玩家資料");
  return e;
}

// Whether the server took the record a reply answers: a lock or unlock that went through while the
// server kept a newer record says so with `stale`.
bool recordTaken(const HttpEvent& e) {
  if (!accepted(e)) return false;
  if (!e.json || !e.json->is_object()) return true;
  const auto data = e.json->find("data");
  return data == e.json->end() || !data->is_object() || data->value("stale", Json(0)) != Json(1);
}

HttpOptions post(const std::string& path, Json fields) {
  return {.url = APP().url.api + path, .method = "POST", .data = std::move(fields), .json = true};
}

// `uid`, `did`, `userdata`, `version` and `language`; `withSocial`: the seven social fields too. The
// packed copy sent takes the device's next number, so no two requests carry the same one; the
// record itself keeps the number of its last save.
std::optional<RecordRequest> recordRequest(User& user, const std::string& path, bool withSocial) {
  const std::optional<std::string> uid = requestUid(user);
  if (!uid) return std::nullopt;
  // The number is on the disk before it leaves, so that no later start hands it out again.
  const Json file = markerFile();
  const double number = nextNumber(user, file);
  writeMarkerFile(file, markerIn(file), number);
  Json packed = user.pack();
  packed["saveNo"] = numberJson(number);
  const Session* session = findSession();
  Json f{{"uid", *uid},
         {"did", session ? session->did : ""},
         {"userdata", packed.dump()},
         {"version", APP().version},
         {"language", activeLanguage().value_or("")}};
  if (withSocial) f.update(socialFields(user));
  return RecordRequest{post(path, std::move(f)), *uid, number};
}

void logReply(const std::string& what, const HttpEvent& e) {
  if (logEnabled()) logText("[_USER] " + what + ": " + eventLog(e).dump());
}

}  // namespace

// ---------------------------------------------------------------- marker

std::optional<SyncMarker> readSyncMarker() { return markerIn(markerFile()); }

double nextRecordNumber(const User& user) { return nextNumber(user, markerFile()); }

bool markUnsynced(const std::string& uid, double number) {
  return writeMarkerFile(markerFile(), SyncMarker{uid, number}, number);
}

bool isUnsynced(const std::string& uid) {
  const std::optional<SyncMarker> m = readSyncMarker();
  return m && m->uid == uid;
}

void noteAccepted(const std::string& uid, double number) {
  const std::optional<SyncMarker> m = readSyncMarker();
  if (m && m->uid == uid && m->save <= number) clearUnsynced();
}

void clearUnsynced() { writeMarkerFile(markerFile(), std::nullopt, 0); }

// ---------------------------------------------------------------- channel

HttpEvent RecordChannel::send(const Build& build) {
  const std::uint64_t ticket = nextTicket_++;
  queue_.push_back(ticket);
  // Leaves the channel usable when the task is cancelled while it waits.
  struct Turn {
    RecordChannel& c;
    std::uint64_t ticket;
    bool sending = false;
    ~Turn() {
      std::erase(c.queue_, ticket);
      if (sending) c.inFlight_ = false;
      c.startPending();
    }
  } turn{*this, ticket};
  WAIT([&] { return inFlight_ || queue_.front() != ticket; });
  inFlight_ = true;
  turn.sending = true;
  pending_.reset();  // this request carries a newer record than the pending upload would
  const std::optional<RecordRequest> req = build();
  if (!req) return notThisAccount({});
  HttpSlot& slot = HTTP();
  slot.request(req->opt);
  WAIT(slot);
  HttpEvent e = slot.event;
  if (req->uid && recordTaken(e)) noteAccepted(*req->uid, req->number);
  return e;
}

void RecordChannel::sendNoWait(Build build) {
  pending_ = std::move(build);
  startPending();
}

void RecordChannel::startPending() {
  if (inFlight_ || !queue_.empty() || !pending_) return;
  const Build build = std::move(*pending_);
  pending_.reset();
  std::optional<RecordRequest> req = build();
  if (!req) {
    if (logEnabled()) logText("[_USER] upload: the record is not the signed-in account's, nothing sent");
    return;
  }
  inFlight_ = true;
  HttpOptions opt = std::move(req->opt);
  opt.onComplete = [this, alive = std::weak_ptr<bool>(alive_), uid = req->uid, number = req->number](const HttpEvent& e) {
    if (!alive.lock()) return;
    logReply("upload", e);
    if (uid && recordTaken(e)) noteAccepted(*uid, number);
    inFlight_ = false;
    startPending();
  };
  httpRequest(std::move(opt));
}

RecordChannel& recordChannel(User& user) {
  if (!user.recordChannel) user.recordChannel = std::make_shared<RecordChannel>();
  return *user.recordChannel;
}

// ---------------------------------------------------------------- operations

std::string fieldText(const Json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number()) return numberToText(v.get<double>());
  return "";
}

Json socialFields(const User& user) {
  const UserRecord& r = user.data();
  const Json* collection = r.attrs.table("collection");
  const auto stat = [&](const char* name) { return r.stat.contains(name) ? r.stat[name] : Json(0); };
  return Json{{"fbid", fieldText(r.attrs.get("fbid"))},
              {"lv", numberJson(r.lv())},
              {"play", stat("playTotal")},
              {"win", stat("winTotal")},
              {"stage", stat("stage")},
              {"collection", collection && collection->is_array() ? collection->size() : 0},
              {"rank", 0}};
}

std::string packedText(const User& user) { return user.pack().dump(); }

std::optional<std::string> requestUid(const User& user) {
  const std::string own = fieldText(user.data().attrs.get("uid"));
  const Session* session = findSession();
  if (!session || session->uid.empty()) return own;
  if (own != session->uid) return std::nullopt;
  return session->uid;
}

Json eventLog(const HttpEvent& event) {
  Json j = eventLogRecord(event);
  j.erase("response");  // a reply may carry the record, with its secrets
  return j;
}

HttpEvent backupUser(User& user, const std::string& src, const std::optional<Json>& packed) {
  const Session* session = findSession();
  const Json fields{{"uid", fieldText(user.data().attrs.get("uid"))},
                    {"did", session ? session->did : ""},
                    {"fbid", fieldText(user.data().attrs.get("fbid"))},
                    {"userdata", packed ? packed->dump() : packedText(user)},
                    {"src", src},
                    {"version", APP().version},
                    {"language", activeLanguage().value_or("")}};
  HttpSlot& slot = HTTP();
  slot.request(post("session/backup_userdata.php", fields));
  WAIT(slot);
  logReply("backup", slot.event);
  return slot.event;
}

std::optional<HttpEvent> uploadUser(User& user, bool noWait) {
  guardTester("開發版不可上傳正式環境");
  const auto build = [&user] {
    return recordRequest(user, "session/set_userdata.php", Facebook::checkUserId(user.data().attrs.get("fbid")));
  };
  if (noWait) {
    recordChannel(user).sendNoWait(build);
    return std::nullopt;
  }
  HttpEvent e = recordChannel(user).send(build);
  setErrorTexts(e, false);
  logReply("upload", e);
  return e;
}

namespace {

HttpEvent sendLock(User& user, const char* path, const char* guardText) {
  guardTester(guardText);
  HttpEvent e = recordChannel(user).send(
      [&user, path] { return recordRequest(user, path, fieldText(user.data().attrs.get("fbid")) != ""); });
  setErrorTexts(e, true);
  logReply(path, e);
  return e;
}

Json eventJson(const std::optional<HttpEvent>& e) { return e ? eventLog(*e) : Json(nullptr); }

}  // namespace

HttpEvent lockUserRecord(User& user) { return sendLock(user, "session/lock_user.php", "開發版不可鎖定正式環境"); }
HttpEvent unlockUserRecord(User& user) {
  return sendLock(user, "session/unlock_user.php", "開發版不可解除鎖定正式環境");
}

void installUserServer(User& user) {
  recordChannel(user);
  user.define("backup", [](User& u, const Json& a) {
    const std::string src = a.is_object() && a.contains("src") ? fieldText(a["src"]) : "app";
    const std::optional<Json> packed =
        a.is_object() && a.contains("packed") ? std::optional<Json>(a["packed"]) : std::nullopt;
    return eventJson(backupUser(u, src, packed));
  });
  user.define("upload", [](User& u, const Json& a) {
    return eventJson(uploadUser(u, a.is_boolean() && a.get<bool>()));
  });
  user.define("lock", [](User& u, const Json&) { return eventJson(lockUserRecord(u)); });
  user.define("unlock", [](User& u, const Json&) { return eventJson(unlockUserRecord(u)); });
}

}  // namespace morvane
