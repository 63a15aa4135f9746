/*
 * Runs one io_context per thread and hands the contexts out in rotation. Stopping has a fixed
 * order: the loops end, the threads are joined, and only then are the fiber pools finished, on the
 * calling thread.
 */
#include "server/net/io_runner.hpp"

#include <algorithm>

namespace morvane::server::net {

IoRunner::IoRunner(int threads) {
  const int n = std::max(1, threads);
  for (int i = 0; i < n; ++i) {
    // One thread per context: asio may then leave out its locking between threads.
    contexts_.push_back(std::make_unique<asio::io_context>(1));
    pools_.push_back(std::make_unique<FiberPool>(*contexts_.back()));
    // Without this guard run() would return as soon as its context had nothing pending.
    work_.push_back(asio::make_work_guard(*contexts_.back()));
  }
  for (std::size_t i = 0; i < contexts_.size(); ++i)
    threads_.emplace_back([io = contexts_[i].get(), pool = pools_[i].get()] {
      const FiberPool::Scope scope(*pool);
      io->run();
    });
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
  for (auto& pool : pools_) pool->finish();
}

}  // namespace morvane::server::net
