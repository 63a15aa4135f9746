// The `user_server` module of `_USER`: syncs the player record with the game server: upload, backup
// and the server locks, all record-carrying requests in one ordered channel, and the saved marker of
// saves the server has not accepted yet.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>

#include "lib/httpEx.hpp"

namespace morvane {

class User;

// ---------------------------------------------------------------- the unsynced marker

// "sync.es" in the documents folder, enciphered. It holds the highest record number this device has
// handed out (`last`) and, while the server has not accepted a save, the marker: the record (`uid`)
// and the number of its newest save (`save`). A marker written by an older build has no number (0).
struct SyncMarker {
  std::string uid;
  double save = 0;
};
// The marker; nothing when it is clear (no file, one that cannot be read, or no `uid` in it).
std::optional<SyncMarker> readSyncMarker();
// The number the next save or record-carrying request of the current record takes: above the
// record's own and above every number this device handed out, so it only grows.
double nextRecordNumber(const User& user);
// Sets the marker for the save numbered `number` of the record `uid`; a save calls it before it
// writes the record. Whether the marker reached the disk.
bool markUnsynced(const std::string& uid, double number);
// True when the marker is set for this `uid` (a marker of another record counts as clear).
bool isUnsynced(const std::string& uid);
// The server accepted the record `uid` numbered `number`: the marker is cleared unless it covers a
// later save of that record.
void noteAccepted(const std::string& uid, double number);
// Clears it: the saved record is the server's copy.
void clearUnsynced();

// The refusal of a record older than (or as old as) the one the server holds. The server keeps its
// record; the client keeps its marker and does not send the same record again.
inline constexpr const char* kOlderRecord = "userdata_is_older";

// ---------------------------------------------------------------- the ordered channel

// One request that carries the record.
struct RecordRequest {
  HttpOptions opt;
  // The record it carries (`uid` and number), when an accepted reply may clear the unsynced marker.
  std::optional<std::string> uid;
  double number = 0;
};

// Every request that carries the record goes through here, one at a time, in the order asked: a
// later upload can then never be overtaken by an older one. Waiting calls queue behind the request
// in flight and go through the `_HTTP` slot; a no-wait upload is sent at once when the channel is
// idle, else it waits as the one pending upload, which later ones replace and which packs the
// record only when it is sent. A waiting call drops the pending upload: it carries a newer record.
class RecordChannel {
 public:
  // Builds the request as it is sent (the record is packed then); nothing when the record may not
  // be sent (it belongs to another account than the session's).
  using Build = std::function<std::optional<RecordRequest>()>;

  RecordChannel() = default;
  RecordChannel(const RecordChannel&) = delete;
  RecordChannel& operator=(const RecordChannel&) = delete;

  // Inside a task: sends when its turn comes and waits for the reply.
  HttpEvent send(const Build& build);
  // Returns at once; the reply is only used for the marker.
  void sendNoWait(Build build);
  bool isBusy() const { return inFlight_ || !queue_.empty() || pending_.has_value(); }

 private:
  void startPending();

  bool inFlight_ = false;
  std::list<std::uint64_t> queue_;  // tickets of the waiting calls, in order
  std::uint64_t nextTicket_ = 0;
  std::optional<Build> pending_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The record's ordered channel (made by the module's installer).
RecordChannel& recordChannel(User& user);

// ---------------------------------------------------------------- operations

// A text field as it is, a number in the game's decimal form (ids may arrive as numbers); "" else.
std::string fieldText(const Json& v);
// `fbid`, `lv`, `play`, `win`, `stage`, `collection` (pieces owned) and `rank` (0) of the record.
Json socialFields(const User& user);
// The record as its packed JSON text.
std::string packedText(const User& user);
// The account a record-carrying request names: the session's uid, or the record's own while the
// session has none. Nothing when the record's uid is not the session's: a record is never sent
// under another account's name.
std::optional<std::string> requestUid(const User& user);
// An event for a log line: the result fields, without the request's fields or the reply's body.
Json eventLog(const HttpEvent& event);

// Inside a task. `src` "app" unless named; `packed`: the record to back up, else the current one.
HttpEvent backupUser(User& user, const std::string& src = "app", const std::optional<Json>& packed = std::nullopt);
// With `noWait` nothing is returned and the caller goes on at once; otherwise inside a task.
std::optional<HttpEvent> uploadUser(User& user, bool noWait = false);
HttpEvent lockUserRecord(User& user);
HttpEvent unlockUserRecord(User& user);

// Adds `backup`, `upload`, `lock` and `unlock` to the object.
void installUserServer(User& user);

}  // namespace morvane
