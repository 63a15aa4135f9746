// The in-process room service: the room core behind direct links, for tests and bots in one process.
#pragma once

#include <memory>

#include "engine/core/engine.hpp"
#include "engine/rooms/client.hpp"
#include "engine/rooms/core.hpp"

namespace eng::rooms {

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

 private:
  Core core_;
  Engine* engine_;
  ListenerId pumpId_ = 0;
};

}  // namespace eng::rooms
