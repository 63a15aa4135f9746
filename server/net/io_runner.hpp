// One asio io_context and the threads that run it. Every listener of the process (the game's HTTP
// server, the room server) may be opened on the same context.
#pragma once

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <optional>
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

  asio::io_context& context() { return io_; }

  // Ends every pending operation's wait and joins the threads; handlers not yet run are destroyed
  // with the context.
  void stop();

 private:
  asio::io_context io_;
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work_;
  std::vector<std::thread> threads_;
};

}  // namespace morvane::server::net
