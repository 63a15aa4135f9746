// Handlers on fibers of their io thread. A request's handler runs on a small stackful fiber of the
// thread that read it; a handler that waits for work done on another thread (its write's commit)
// parks its fiber, and the thread goes on serving its other connections until the fiber is woken,
// on that same thread again, so everything the handler touches stays on one thread.
#pragma once

#include "server/net/http_session.hpp"

#include <boost/asio/io_context.hpp>

#include <cstdint>
#include <memory>
#include <mutex>
#include <condition_variable>
#include <vector>

namespace morvane::server::net {

class FiberPool;

// A handler's fiber, as the code it runs sees it.
struct HandlerFiber;

// The fiber this thread runs now; null on an ordinary thread, or where parking is not possible.
HandlerFiber* currentFiber();
// On the fiber: back to the io loop until wake() is called (which may already have happened).
void park(HandlerFiber& fiber);
// From any thread, once for each park: resumes the fiber on its own io thread. Touches nothing of
// the parked fiber's stack.
void wake(HandlerFiber& fiber);

// Wraps a handler so that it runs on a fiber of the io thread that calls it; called on a thread
// that has no pool, it runs the handler directly.
Handler onFibers(Handler inner);

// One io thread's fibers, kept for the next request once their handler has ended.
class FiberPool {
 public:
  explicit FiberPool(boost::asio::io_context& io);
  ~FiberPool();  // finishes first
  FiberPool(const FiberPool&) = delete;
  FiberPool& operator=(const FiberPool&) = delete;

  // Makes this the pool of the calling thread while the scope lives (the io thread's loop).
  class Scope {
   public:
    explicit Scope(FiberPool& pool);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
  };
  static FiberPool* current();

  // On the pool's thread: runs the handler on a fiber until it ends or parks.
  void run(const Handler& handler, Request req, std::function<void(Response)> done);

  // After the io loop has ended: waits until every parked fiber has been woken, runs each to its
  // end on the calling thread (a further wait then blocks it), and ends every fiber. The wakes
  // posted to the stopped io context are never run.
  void finish();

 private:
  friend void park(HandlerFiber&);
  friend void wake(HandlerFiber&);
  void enter(HandlerFiber& f);
  void resume(HandlerFiber& f);

  boost::asio::io_context& io_;
  std::vector<std::unique_ptr<HandlerFiber>> fibers_;
  std::vector<HandlerFiber*> idle_;
  bool finishing_ = false;
  // Parks and wakes counted, so that finish() knows when no waker touches this pool any more.
  std::mutex counts_;
  std::condition_variable woken_;
  std::uint64_t parks_ = 0, wakes_ = 0;
};

}  // namespace morvane::server::net
