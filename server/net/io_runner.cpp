#include "server/net/io_runner.hpp"

#include <algorithm>

namespace morvane::server::net {

IoRunner::IoRunner(int threads) {
  const int n = std::max(1, threads);
  for (int i = 0; i < n; ++i) {
    // One thread per context: asio may then leave out its locking between threads.
    contexts_.push_back(std::make_unique<asio::io_context>(1));
    work_.push_back(asio::make_work_guard(*contexts_.back()));
  }
  for (auto& io : contexts_) threads_.emplace_back([io = io.get()] { io->run(); });
}

IoRunner::~IoRunner() { stop(); }

asio::io_context& IoRunner::next() {
  return *contexts_[turn_.fetch_add(1, std::memory_order_relaxed) % contexts_.size()];
}

void IoRunner::stop() {
  work_.clear();
  for (auto& io : contexts_) io->stop();
  for (std::thread& t : threads_)
    if (t.joinable()) t.join();
  threads_.clear();
}

}  // namespace morvane::server::net
