#include "server/net/io_runner.hpp"

#include <algorithm>

namespace morvane::server::net {

IoRunner::IoRunner(int threads) : io_(std::max(1, threads)), work_(asio::make_work_guard(io_)) {
  for (int i = 0; i < std::max(1, threads); ++i) threads_.emplace_back([this] { io_.run(); });
}

IoRunner::~IoRunner() { stop(); }

void IoRunner::stop() {
  work_.reset();
  io_.stop();
  for (std::thread& t : threads_)
    if (t.joinable()) t.join();
  threads_.clear();
}

}  // namespace morvane::server::net
