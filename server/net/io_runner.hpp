// The threads that serve connections: each runs an asio io_context of its own, so that a
// connection's reads, handlers and writes stay on one thread and no lock or wake-up is shared
// between threads. Every listener of the process (the game's HTTP server, the room server) may be
// opened on the first context; accepted connections are spread over all of them. Each thread has a
// pool of handler fibers (see handler_fibers.hpp).
#pragma once

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include "server/net/handler_fibers.hpp"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace morvane::server::net {

namespace asio = boost::asio;

class IoRunner {
 public:
  explicit IoRunner(int threads);
  ~IoRunner();  // stops and joins
  IoRunner(const IoRunner&) = delete;
  IoRunner& operator=(const IoRunner&) = delete;

  asio::io_context& context() { return *contexts_.front(); }
  // The context for the next accepted connection, in turn.
  asio::io_context& next();

  // Ends every pending operation's wait and joins the threads, then lets every handler fiber that
  // waits on other work run to its end once that work is done; handlers not yet run are destroyed
  // with the contexts.
  void stop();

 private:
  using Work = asio::executor_work_guard<asio::io_context::executor_type>;
  std::vector<std::unique_ptr<asio::io_context>> contexts_;
  std::vector<std::unique_ptr<FiberPool>> pools_;  // one per context, ended before it
  std::vector<Work> work_;
  std::vector<std::thread> threads_;
  std::atomic<unsigned> turn_{0};
};

}  // namespace morvane::server::net
