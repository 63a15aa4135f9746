#include "server/net/handler_fibers.hpp"

#include "engine/core/fiber_stack.hpp"

#include <boost/asio/post.hpp>
#include <boost/context/fiber.hpp>

#include <memory>

namespace morvane::server::net {

namespace ctx = boost::context;
using eng::fiber::asanFinishSwitch;
using eng::fiber::asanStartSwitch;

namespace {

// As much as a thread's own stack: a handler may recurse deeply (a regular expression over a long
// path). The stack is mapped lazily, so a fiber holds only the pages it has touched.
constexpr std::size_t kStackBytes = 8 * 1024 * 1024;

thread_local FiberPool* threadPool = nullptr;
thread_local HandlerFiber* running = nullptr;  // the fiber this thread runs, where it may park

}  // namespace

struct HandlerFiber {
  FiberPool* pool = nullptr;
  ctx::fiber fiber;  // the fiber while it does not run
  ctx::fiber loop;   // inside: the io loop to go back to
  const Handler* handler = nullptr;
  Request req;
  std::function<void(Response)> done;
  bool parked = false;  // left the loop waiting for wake()
  bool quit = false;    // ends the fiber once its handler is over
  const void* stackBottom = nullptr;
  std::size_t stackSize = 0;
  const void* loopBottom = nullptr;
  std::size_t loopSize = 0;

  // On the fiber: back to the loop, until entered again.
  void leave() {
    void* fake = nullptr;
    asanStartSwitch(&fake, loopBottom, loopSize);
    ctx::fiber back = std::move(loop).resume();
    asanFinishSwitch(fake, &loopBottom, &loopSize);
    loop = std::move(back);
  }

  // The fiber's life: one handler after another, kept between them.
  ctx::fiber body(ctx::fiber&& caller) {
    asanFinishSwitch(nullptr, &loopBottom, &loopSize);
    loop = std::move(caller);
    for (;;) {
      if (quit) break;
      (*handler)(std::move(req), std::move(done));
      req = Request{};
      handler = nullptr;
      leave();
    }
    asanStartSwitch(nullptr, loopBottom, loopSize);  // this stack is done: no fake stack kept
    return std::move(loop);
  }
};

HandlerFiber* currentFiber() { return running; }

void park(HandlerFiber& f) {
  {
    std::lock_guard lock(f.pool->counts_);
    ++f.pool->parks_;
  }
  f.parked = true;
  f.leave();
}

void wake(HandlerFiber& f) {
  FiberPool& pool = *f.pool;
  boost::asio::post(pool.io_, [&f] { f.pool->resume(f); });
  // Counted last, under the lock: once finish() has seen every wake, no waker is inside the pool.
  std::lock_guard lock(pool.counts_);
  ++pool.wakes_;
  pool.woken_.notify_all();
}

Handler onFibers(Handler inner) {
  auto shared = std::make_shared<const Handler>(std::move(inner));
  return [shared](Request req, std::function<void(Response)> done) {
    FiberPool* pool = FiberPool::current();
    // A handler that calls another on its own fiber (none does today) runs it in place.
    if (!pool || running) return (*shared)(std::move(req), std::move(done));
    pool->run(*shared, std::move(req), std::move(done));
  };
}

FiberPool::FiberPool(boost::asio::io_context& io) : io_(io) {}

FiberPool::~FiberPool() { finish(); }

FiberPool::Scope::Scope(FiberPool& pool) { threadPool = &pool; }
FiberPool::Scope::~Scope() { threadPool = nullptr; }

FiberPool* FiberPool::current() { return threadPool; }

void FiberPool::run(const Handler& handler, Request req, std::function<void(Response)> done) {
  HandlerFiber* f = nullptr;
  if (!idle_.empty()) {
    f = idle_.back();
    idle_.pop_back();
  } else {
    auto made = std::make_unique<HandlerFiber>();
    f = made.get();
    f->pool = this;
    eng::fiber::GuardedStack stack(kStackBytes, &f->stackBottom, &f->stackSize);
    f->fiber = ctx::fiber(std::allocator_arg, std::move(stack), [f](ctx::fiber&& caller) { return f->body(std::move(caller)); });
    fibers_.push_back(std::move(made));
  }
  f->handler = &handler;
  f->req = std::move(req);
  f->done = std::move(done);
  enter(*f);
}

// Runs the fiber until it parks or its handler ends; an ended one is kept for the next request.
void FiberPool::enter(HandlerFiber& f) {
  f.parked = false;
  HandlerFiber* outer = running;
  running = finishing_ ? nullptr : &f;
  void* fake = nullptr;
  asanStartSwitch(&fake, f.stackBottom, f.stackSize);
  ctx::fiber back = std::move(f.fiber).resume();
  asanFinishSwitch(fake, nullptr, nullptr);
  f.fiber = std::move(back);
  running = outer;
  if (!f.parked && f.fiber) idle_.push_back(&f);
}

void FiberPool::resume(HandlerFiber& f) { enter(f); }

void FiberPool::finish() {
  if (finishing_) return;
  finishing_ = true;
  {
    std::unique_lock lock(counts_);
    woken_.wait(lock, [this] { return wakes_ == parks_; });
  }
  // The woken fibers whose resume was never run go on to their end; the io context is stopped,
  // so what they answer is dropped with it.
  for (auto& f : fibers_)
    if (f->parked) enter(*f);
  for (auto& f : fibers_) {
    f->quit = true;
    if (f->fiber) enter(*f);
  }
  idle_.clear();
  fibers_.clear();
}

}  // namespace morvane::server::net
