// The in-process room service: the room core behind direct links, for tests and bots in one process.
//
// Test controls act on the connections by the uid they signed in as (learnt from their connect
// message) and on the core's clock (CoreOptions::clock, seconds):
// - setDelay: what the service sends to that client (answers and notifications) reaches it `ms`
//   later, in the order sent;
// - dropSilently: the client's connection goes dead both ways without a word to either side, so the
//   service and the client each find out only by their heartbeat silence limits;
// - refuseConnects: until the given clock time every new connection ends at once.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/rooms/client.hpp"
#include "engine/rooms/core.hpp"

namespace eng::rooms {

// The controls shared by the hub and its links.
struct HubControls {
  std::function<double()> clock;  // seconds, the core's
  std::map<std::string, double> delayMs;
  std::map<std::string, bool> dropped;
  double refuseUntil = -1;  // seconds
  // Told of every frame a signed-in client sends (its uid and the text), for run logs of tests.
  std::function<void(const std::string& uid, const std::string& text)> observer;

  double nowMs() const { return clock ? clock() * 1000 : 0; }
  double delayOf(const std::string& uid) const {
    const auto it = delayMs.find(uid);
    return it == delayMs.end() ? 0 : it->second;
  }
  bool isDropped(const std::string& uid) const {
    const auto it = dropped.find(uid);
    return it != dropped.end() && it->second;
  }
};

class Hub {
 public:
  // With an engine, the core's heartbeats and clean-up run once a frame; otherwise call tick().
  explicit Hub(CoreOptions options, Engine* engine = nullptr);
  ~Hub();
  Hub(const Hub&) = delete;
  Hub& operator=(const Hub&) = delete;

  // A link whose frames land in `inbox`; nothing when the connection limit is reached.
  std::unique_ptr<Link> attach(std::shared_ptr<Inbox> inbox);
  void tick() { core_.tick(); }
  Core& core() { return core_; }

  // --- test controls (see the top of this file)
  void setDelay(const std::string& uid, double ms) { controls_->delayMs[uid] = ms; }
  void dropSilently(const std::string& uid, bool on = true) { controls_->dropped[uid] = on; }
  void refuseConnects(double untilSeconds) { controls_->refuseUntil = untilSeconds; }
  void observe(std::function<void(const std::string& uid, const std::string& text)> fn) {
    controls_->observer = std::move(fn);
  }

 private:
  std::shared_ptr<HubControls> controls_;
  Core core_;
  Engine* engine_;
  ListenerId pumpId_ = 0;
};

}  // namespace eng::rooms
