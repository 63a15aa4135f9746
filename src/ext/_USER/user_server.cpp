/*
 * Sends the player record to the game server and keeps a small marker file counting the saves the
 * server has not accepted yet. Uploads and locks share the user's one `RecordChannel`, which lets
 * a single request run at a time, reads the marker and only then packs the record. An accepted
 * reply clears the marker only when no further save was counted in the meantime. Backups bypass
 * the channel and leave the marker alone. Calls that wait need a task to run in; a no-wait upload
 * finishes in a callback.
 */
#include "src/ext/_USER/user_server.hpp"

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

// A server error code with the text keys for its title and for its message, which is worded
// differently for an upload and for a lock.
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

// An error code that is not in the table leaves the event's title and message as they came.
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
  // No session, no `test` value, or one that does not read as 1 lets the call through.
  if (!session || !session->test || toNumber(*session->test).value_or(0) != 1) return;
  if (APP().isProductionUrl(APP().url.api)) throw ProgrammingError(kTag, message);
}

// Both flags must be clear; this test alone decides whether a reply may clear the marker.
bool accepted(const HttpEvent& e) { return !e.isError && !e.isFailed; }

// `uid`, `did`, `userdata`, `version` and `language`; `withSocial`: the seven social fields too.
Json recordFields(const User& user, bool withSocial) {
  const Session* session = findSession();
  Json f{{"uid", fieldText(user.data().attrs.get("uid"))},
         {"did", session ? session->did : ""},
         {"userdata", packedText(user)},
         {"version", APP().version},
         {"language", activeLanguage().value_or("")}};
  if (withSocial) f.update(socialFields(user));
  return f;
}

HttpOptions post(const std::string& path, Json fields) {
  return {.url = APP().url.api + path, .method = "POST", .data = std::move(fields), .json = true};
}

void logReply(const std::string& what, const HttpEvent& e) {
  if (logEnabled()) logText("[_USER] " + what + ": " + eventLog(e).dump());
}

}  // namespace

// ---------------------------------------------------------------- marker

std::optional<SyncMarker> readSyncMarker() {
  const Json m = fileLayer().loadData(kMarkerFile, nullptr, "doc", true, false);
  if (!m.is_object()) return std::nullopt;
  const auto uid = m.find("uid");
  const double saves = m.contains("saves") ? toNumber(m["saves"]).value_or(0) : 0;
  // The empty object written by clearUnsynced() has no `uid`, so it reads as no marker, as does a
  // count of 0 or less.
  if (uid == m.end() || !uid->is_string() || saves <= 0) return std::nullopt;
  return SyncMarker{uid->get<std::string>(), saves};
}

void markUnsynced(const std::string& uid) {
  const std::optional<SyncMarker> now = readSyncMarker();
  // The file holds one record's marker at a time: {A, 2} becomes {A, 3} after another save of A,
  // but {B, 1} after a save of B.
  const double saves = now && now->uid == uid ? now->saves + 1 : 1;
  fileLayer().saveData(kMarkerFile, Json{{"uid", uid}, {"saves", saves}}, "doc", true, false);
}

bool isUnsynced(const std::string& uid) {
  const std::optional<SyncMarker> m = readSyncMarker();
  return m && m->uid == uid;
}

// `sent` is the marker as it stood when the request was built. If it was sent at count 3 and a
// save during the request made it 4, the counts differ and the marker stays, because the server
// has not seen that save.
void clearUnsynced(const std::optional<SyncMarker>& sent) {
  if (!sent) return;
  const std::optional<SyncMarker> now = readSyncMarker();
  if (now && now->uid == sent->uid && now->saves == sent->saves) clearUnsynced();
}

void clearUnsynced() { fileLayer().saveData(kMarkerFile, Json::object(), "doc", true, false); }

// ---------------------------------------------------------------- channel

HttpEvent RecordChannel::send(const Build& build, bool clears) {
  // Tickets keep waiting calls in the order they were made; the front of the queue is the next to
  // send.
  const std::uint64_t ticket = nextTicket_++;
  queue_.push_back(ticket);
  // Leaves the channel usable when the task is cancelled while it waits.
  struct Turn {
    RecordChannel& c;
    std::uint64_t ticket;
    bool sending = false;
    // Runs on every way out, including an exception from `build`. The flag is released only by the
    // call that set it; a call cancelled while still queued would otherwise open the channel
    // during someone else's request.
    ~Turn() {
      std::erase(c.queue_, ticket);
      if (sending) c.inFlight_ = false;
      c.startPending();
    }
  } turn{*this, ticket};
  // Both tests are needed: a no-wait upload occupies the channel without holding a ticket, and a
  // free channel still belongs to the oldest ticket.
  WAIT([&] { return inFlight_ || queue_.front() != ticket; });
  inFlight_ = true;
  turn.sending = true;
  pending_.reset();  // this request carries a newer record than the pending upload would
  // Read before the record is packed, so a save counted from here on makes the later comparison
  // fail and keeps the marker.
  const std::optional<SyncMarker> marker = readSyncMarker();
  HttpSlot& slot = HTTP();
  slot.request(build());
  WAIT(slot);
  HttpEvent e = slot.event;
  if (clears && accepted(e)) clearUnsynced(marker);
  return e;
}

// Overwrites an upload that is still waiting, so at most one is pending; a request already in
// flight is not affected.
void RecordChannel::sendNoWait(Build build, bool clears) {
  pending_ = Pending{std::move(build), clears};
  startPending();
}

void RecordChannel::startPending() {
  // Waiting calls go before the pending upload. Returning here loses nothing, since the end of
  // each send or reply calls this again.
  if (inFlight_ || !queue_.empty() || !pending_) return;
  Pending job = std::move(*pending_);
  // Emptied before the request starts, so that a sendNoWait() during it is kept as a new pending
  // upload.
  pending_.reset();
  inFlight_ = true;
  const std::optional<SyncMarker> marker = readSyncMarker();
  HttpOptions opt = job.build();
  opt.onComplete = [this, alive = std::weak_ptr<bool>(alive_), marker, clears = job.clears](const HttpEvent& e) {
    // The reply may arrive after the channel is destroyed. The weak pointer has then expired, and
    // `this` must not be touched, so this check comes first.
    if (!alive.lock()) return;
    logReply("upload", e);
    if (clears && accepted(e)) clearUnsynced(marker);
    // Must be cleared before startPending(), which returns at once while a request is in flight.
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
  // A counter the record does not hold is sent as 0.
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

Json eventLog(const HttpEvent& event) {
  Json j = eventLogRecord(event);
  j.erase("response");  // a reply may carry the record, with its secrets
  return j;
}

// `packed` replaces only the record text; `uid` and `fbid` still come from the current record. An
// accepted backup does not count as a sync, so the marker stays.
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
  // Throws before anything is queued, so a refused upload leaves the channel as it was.
  guardTester("開發版不可上傳正式環境");
  // Captures the user by reference and packs when run, so a delayed upload carries the record as
  // it is at sending time. The user must outlive the wait.
  const auto build = [&user] {
    return post("session/set_userdata.php", recordFields(user, Facebook::checkUserId(user.data().attrs.get("fbid"))));
  };
  if (noWait) {
    // The caller gets no event here; the reply is logged and used for the marker in
    // startPending().
    recordChannel(user).sendNoWait(build, true);
    return std::nullopt;
  }
  HttpEvent e = recordChannel(user).send(build, true);
  setErrorTexts(e, false);
  logReply("upload", e);
  return e;
}

namespace {

// Locking and unlocking carry the whole record too, so an accepted one clears the marker just as
// an upload does.
HttpEvent sendLock(User& user, const char* path, const char* guardText) {
  guardTester(guardText);
  HttpEvent e = recordChannel(user).send(
      [&user, path] { return post(path, recordFields(user, fieldText(user.data().attrs.get("fbid")) != "")); }, true);
  setErrorTexts(e, true);
  logReply(path, e);
  return e;
}

// A no-wait upload has no event and gives null.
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
    // Only a literal true selects the no-wait form; any other argument waits for the reply.
    return eventJson(uploadUser(u, a.is_boolean() && a.get<bool>()));
  });
  user.define("lock", [](User& u, const Json&) { return eventJson(lockUserRecord(u)); });
  user.define("unlock", [](User& u, const Json&) { return eventJson(unlockUserRecord(u)); });
}

}  // namespace morvane
