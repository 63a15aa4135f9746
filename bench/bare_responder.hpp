// The bare side of the server benchmarks: a Boost.Beast responder that answers each path with a
// fixed body and no other work, on as many threads as the game server uses.
#pragma once

#include <map>
#include <memory>
#include <string>

namespace morvane::bench {

struct FixedReply {
  std::string contentType = "text/plain";
  std::string body;
};

class BareResponder {
 public:
  // `replies` maps a target's path (the text before any "?") to its answer; other paths get 404.
  BareResponder(int threads, std::map<std::string, FixedReply> replies);
  ~BareResponder();
  BareResponder(const BareResponder&) = delete;
  BareResponder& operator=(const BareResponder&) = delete;
  int port() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace morvane::bench
