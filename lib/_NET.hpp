// `_NET`: the room layer of the live and duel matches. It joins, leaves and rejoins rooms through the
// wrapper, publishes the player's own moves as room properties, sends room messages, and hands every
// room notification to the installed NetService, each handler in a task of its own.
//
// Received messages carry `_from`, the sender the service names; receivers trust it, never `uid`.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/tesselEx.hpp"

namespace morvane {

// What the room layer reads and writes of the current match record: `mode`, `host`, `pa`, `pb`,
// `aa`, `ab`, `au`, `giveup`, `noresponse`, `host_rematch`, `pa_rematch`, `pb_rematch`,
// `banUserList`; null for a field that is unset. The match record installs it.
class NetMatch {
 public:
  virtual ~NetMatch() = default;
  virtual Json get(std::string_view field) const = 0;
  virtual void set(std::string_view field, Json value) = 0;
};

struct NetService;
using NetHandler = std::function<void(NetService& service, const Json& argument)>;
// Callback name to handler; a missing handler is skipped.
struct NetService {
  std::map<std::string, NetHandler> handlers;
};

struct BarrOptions {
  std::string msg;
  std::optional<Json> user{};   // a player record: `uid`, `name`, `fbid`, `avatar` (a code or a record with `code`)
  std::optional<int> limit{};   // characters; 30 when none
  Json fields = Json::object();  // further fields of the message (`uid`, `name`, `fbid`, `bubble` ...)
};

class Net {
 public:
  explicit Net(std::shared_ptr<Tessel> tessel);
  ~Net();
  Net(const Net&) = delete;
  Net& operator=(const Net&) = delete;

  std::string uid;
  std::string rid;
  bool isRejoin = false;
  std::shared_ptr<NetService> service = std::make_shared<NetService>();
  // The current match record; nothing when there is none.
  std::function<NetMatch*()> game{};

  Tessel& tessel() { return *tessel_; }

  void addService(const std::string& name, NetHandler handler);
  void addService(const NetService& handlers);
  void removeService(const std::optional<std::string>& name = std::nullopt);
  void setService(NetService replacement);
  void callService(const std::string& name, Json argument = nullptr);

  bool isConnected() const { return tessel_->isConnected(); }
  // These wait (inside a task).
  Json joinGame(const std::string& uid, std::optional<std::string> rid, std::optional<int> maxUser);
  void leaveGame(bool deleteRoom = false);
  Json rejoin(std::optional<std::string> uid = std::nullopt, std::optional<std::string> rid = std::nullopt,
              int tries = 100, double intervalMs = 500);
  std::optional<Json> getRoomInfo(bool wait) { return tessel_->getRoomInfo(wait); }
  Json lock(const Json& properties) { return tessel_->lock(properties); }
  Json unlock(const std::vector<std::string>& keys) { return tessel_->unlock(keys); }

  // These never wait; writes made while disconnected are lost.
  void setRoomInfo(const Json& properties, const std::vector<std::string>& removeKeys = {});
  void removeRoomInfo(const std::vector<std::string>& keys);
  void send(Json message);
  // `round` counts from 1.
  void answer(const std::string& uid, const Json& answer, int round, const Json& time);
  // The end marks (`giveup`, and `noresponse` in the same write) are a claim: one lock of the room,
  // which only the first claim of a match wins (the keys stay locked until the host's game start
  // removes them). The record takes the marks once the claim is settled, then `settled` runs (the
  // callers queue "fin" there): the own marks when the room took them; the room's marks when it
  // refused them or gave no answer in time while they were known; else, as when not connected, only
  // the own silence (`giveup` and `noresponse` both the own uid), which is claimed after the next
  // rejoin. A claim naming another side as silent that the room refuses while it holds no marks
  // (the room still hears that side) marks nothing and runs no `settled`: the match goes on.
  // A device claims once: while its record holds a mark, further calls only run `settled`.
  // Stage mode keeps the marks local.
  void giveup(std::function<void()> settled = nullptr);
  void noresponse(const std::string& who, std::function<void()> settled = nullptr);
  bool isClaiming() const { return claiming_; }
  // The own silence waits to be claimed after the next rejoin.
  bool hasPendingSilence() const { return pendingSilence_; }
  void rematch();
  void kick(const std::string& uid, const std::string& name);
  void barr(BarrOptions options);
  void testAbnormalDisconnect() { tessel_->testAbnormalDisconnect(); }

  // The wrapper's forwarded events.
  void onEvent(const Json& event);

 private:
  std::string ownUid() const;
  std::optional<std::string> seatOf(const NetMatch& g, const std::string& who) const;
  void claim(Json marks, std::function<void()> settled);
  // Inside a task: the lock and what the record takes from its answer.
  void settleClaim(const Json& marks);
  // The room's marks as this device last saw them, or asked of the room; null when it holds none.
  Json roomMarks(bool ask);
  Json askRoomMarks();
  void adoptMarks(const Json& marks);
  // After a rejoin: the own silence recorded while away, unless the room holds marks by then.
  void claimSilence();
  void recordSilence();
  void runSettled();

  std::shared_ptr<Tessel> tessel_;
  bool claiming_ = false;
  bool pendingSilence_ = false;
  std::vector<std::function<void()>> settled_;
  Json seenMarks_ = nullptr;  // `giveup` and `noresponse` of the last property table, when it had a `giveup`
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Makes the wrapper (initialised) for code that only loads it.
std::shared_ptr<Tessel> loadTessel();
// Loads `_BOT` when it is not loaded, makes the wrapper and declares the global "_NET".
Net& loadNet();
// The global "_NET"; raises when it was not loaded.
Net& NET();

}  // namespace morvane
