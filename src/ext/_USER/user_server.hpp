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

// "sync.es" in the documents folder, enciphered: the record (`uid`) whose saves the server has not
// accepted yet, and how many saves were made since the server last accepted one.
struct SyncMarker {
  std::string uid;
  double saves = 0;
};
// The marker; nothing when it is clear (no file or one that cannot be read).
std::optional<SyncMarker> readSyncMarker();
// Every save of the record sets it for the record's `uid`.
void markUnsynced(const std::string& uid);
// True when the marker is set for this `uid` (a marker of another record counts as clear).
bool isUnsynced(const std::string& uid);
// Clears it when it is still the marker `sent` was read as (no save came after the request was
// packed); nothing clears `sent` itself when it was empty.
void clearUnsynced(const std::optional<SyncMarker>& sent);
// Clears it: the saved record is the server's copy.
void clearUnsynced();

// ---------------------------------------------------------------- the ordered channel

// Every request that carries the record goes through here, one at a time, in the order asked: a
// later upload can then never be overtaken by an older one. Waiting calls queue behind the request
// in flight and go through the `_HTTP` slot; a no-wait upload is sent at once when the channel is
// idle, else it waits as the one pending upload, which later ones replace and which packs the
// record only when it is sent. A waiting call drops the pending upload: it carries a newer record.
class RecordChannel {
 public:
  // Builds the request as it is sent (the record is packed then).
  using Build = std::function<HttpOptions()>;

  RecordChannel() = default;
  RecordChannel(const RecordChannel&) = delete;
  RecordChannel& operator=(const RecordChannel&) = delete;

  // Inside a task: sends when its turn comes and waits for the reply. With `clears`, an accepted
  // request clears the unsynced marker as read when the request was built.
  HttpEvent send(const Build& build, bool clears);
  // Returns at once; the reply is only used for the marker.
  void sendNoWait(Build build, bool clears);
  bool isBusy() const { return inFlight_ || !queue_.empty() || pending_.has_value(); }

 private:
  struct Pending {
    Build build;
    bool clears = false;
  };
  void startPending();

  bool inFlight_ = false;
  std::list<std::uint64_t> queue_;  // tickets of the waiting calls, in order
  std::uint64_t nextTicket_ = 0;
  std::optional<Pending> pending_;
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
