// Settings of the local game server and the switches that tests flip while it runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace morvane::server {

// A forced answer for one endpoint, so that every failure path of the client can be driven.
struct Fault {
  enum class Kind {
    None,
    Code0,       // envelope code 0 with `data.error` (when `error` is set)
    Code2,       // handled refusal: code 2 with `data.error` = `error` and the refusal's texts
    Code3,       // maintenance, code 3
    NoData,      // code 1 without `data`
    Status500,   // HTTP 500
    NotJson,     // status 200 with a body that is not JSON
    Body,        // status 200 with `body` as it is (any envelope a test needs)
  };
  Kind kind = Kind::None;
  std::string error{}; // Code0 / Code2: the machine code sent in `data.error`
  int delayMs = 0;     // wait this long before answering (any kind, also None)
  std::string body{};  // Body: the reply text
};

enum class PurchaseMode { Verified, Refused, Unreachable };

// How the update package leaves the server: as signed, or changed after signing.
enum class UpdateTamper { None, Body, Signature };

// Everything a test may switch while the server runs; safe to use from any thread.
class Switches {
 public:
  // `endpoint` is a route key ("iap/"), or a route key, "#" and one action ("iap/#verify_iap").
  void setFault(const std::string& endpoint, Fault fault);
  void clearFaults();
  Fault fault(const std::string& endpoint) const;
  // Whether any fault is set: while none is, requests skip the lookups.
  bool anyFault() const { return anyFault_.load(std::memory_order_acquire); }

  void setPurchaseMode(PurchaseMode mode);
  PurchaseMode purchaseMode() const;

  // "" builds replays from the rule level; a scenario name ("random", "all_timeout", "all_correct",
  // "all_min", "all_wrong", "1_correct" .. "4_correct") forces that scenario for every opponent.
  void setReplayScenario(std::string scenario);
  std::string replayScenario() const;

  void setUpdateTamper(UpdateTamper tamper);
  UpdateTamper updateTamper() const;
  // What the update route was asked: how many times, and the "If-None-Match" of the last request.
  void noteUpdateRequest(std::optional<std::string> ifNoneMatch);
  int updateRequests() const;
  std::optional<std::string> lastUpdateIfNoneMatch() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, Fault> faults_;
  std::atomic<bool> anyFault_{false};
  PurchaseMode purchase_ = PurchaseMode::Verified;
  std::string scenario_;
  UpdateTamper tamper_ = UpdateTamper::None;
  int updateRequests_ = 0;
  std::optional<std::string> updateIfNoneMatch_;
};

// One serving thread per core, at least 2 and at most 8.
int defaultIoThreads();

struct ServerOptions {
  std::string dataDir{};          // folder of the SQLite file (created when missing)
  std::string contentDir{};       // seeded content: question banks, seed records, images, signing key
  std::string updatePackagePath{};  // the update package served; "" = the build's copy of the game's
  std::string settingsPath{};     // the settings file holding the cipher key; "" = the default lookup
  std::string rulePath{};         // the client's rule table file; "" = the default lookup, else built-in rows
  std::string appVersion = "0.938";  // answered by the version check
  std::string roomAddress = "127.0.0.1";  // answered by the room-service lookup
  int lockExpirySeconds = 300;  // a lock older than this no longer holds the account
  int deviceLimit = 5;          // devices one account may be bound to
  int delaySecondMs = 1000;     // length of one second of the self-check endpoint's `delay`
  // Threads that serve connections: each reads its connections' requests, runs their handlers and
  // writes the replies.
  int ioThreads = defaultIoThreads();
  int connectionsPerAddress = 1024;  // open connections one peer address may hold; more are closed
  int headerTimeoutMs = 15000;  // a connection that sends no whole request header in this time is closed
  int bodyTimeoutMs = 10000;    // a body not complete in this time is refused (400)
  std::uint64_t seed = 20180324;  // seeds question picks and replays (never ids or codes)
  std::function<std::int64_t()> clock{};  // Unix seconds; empty = the system clock
};

// Default places of the content folder and the settings file of this build.
std::string defaultContentDir();
std::string defaultUpdatePackagePath();
// Where morvane-server keeps its database when no --data is given: a folder of the build tree,
// apart from the seeded content.
std::string defaultDatabaseDir();
// Why `dataDir` cannot hold the database ("" when it can): it is missing, or it is the content
// folder or inside it (the seed data stays as it is committed).
std::string dataDirProblem(const std::string& dataDir, const std::string& contentDir);
std::string defaultSettingsPath();  // the game's own: MORVANE_SETTINGS, else res/settings.json

}  // namespace morvane::server
