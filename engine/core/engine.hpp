// The engine loop: one thread, 60 frames a second, two injectable clocks, one seedable random
// source, frame listeners, per-frame pumps (network, rooms) and the unhandled-error hook.
//
// One Engine is current at a time (tests make a fresh one per case); everything in the engine layer
// and the game reaches it through eng::engine().
#pragma once

#include <cstdint>
#include <ctime>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <typeinfo>
#include <vector>

namespace eng {

inline constexpr double kFrameMs = 1000.0 / 60.0;

// Local or UTC calendar fields of a wall-clock time (seconds since the epoch).
struct TimeFields {
  int year = 1970;
  int month = 1;   // 1..12
  int day = 1;     // 1..31
  int hour = 0;
  int min = 0;
  int sec = 0;
  int wday = 5;    // 1 = Sunday .. 7 = Saturday
  int yday = 1;    // 1..366
  bool isdst = false;
};

// Wall clock in seconds. Real by default; tests set it (also backwards) and advance it.
class WallClock {
 public:
  double now() const;
  void set(double seconds);     // from now on virtual, starting at `seconds`
  void advance(double seconds);  // virtual only: moves the virtual time
  void useReal();
  bool isVirtual() const { return virtual_.has_value(); }

  TimeFields toLocal(double t) const;
  TimeFields toUtc(double t) const;
  // Normalises out-of-range fields the way mktime does (day 32 is the next month's first).
  double fromLocal(const TimeFields& f) const;
  std::string format(const std::string& pattern, double t) const;  // strftime pattern, local time

 private:
  std::optional<double> virtual_;
};

// The one random source. Deterministic for a seed on every platform (our own mapping to ranges).
class Rng {
 public:
  explicit Rng(std::uint64_t seed = 0x4d6f7276616e65ULL) { this->seed(seed); }
  void seed(std::uint64_t s);
  std::uint64_t next();
  // Both ends inclusive; lo > hi are swapped.
  std::int64_t uniformInt(std::int64_t lo, std::int64_t hi);
  double uniform01();  // [0, 1)

 private:
  std::mt19937_64 gen_;
};

struct FrameEvent {
  double timeMs = 0;   // frame clock at this frame
  std::uint64_t frame = 0;
};

struct ErrorInfo {
  std::string message;
  std::string stackTrace;
};

using ListenerId = std::uint64_t;

// Thrown through a stack that must unwind to its root, such as a cancelled task's: the engine's
// guards let it pass instead of reporting it, so a listener run inside a task cannot stop the unwind.
struct ForcedUnwind {
  virtual ~ForcedUnwind() = default;
};

// An ordered list of callbacks that tolerates adding and removing during its own dispatch:
// callbacks added during a dispatch first run at the next one; removed ones never run again.
template <class... Args>
class CallbackList {
 public:
  using Fn = std::function<void(Args...)>;
  ListenerId add(Fn fn) {
    entries_.push_back({++lastId_, std::make_shared<Fn>(std::move(fn))});
    return lastId_;
  }
  bool remove(ListenerId id) {
    for (auto& e : entries_)
      if (e.id == id && e.fn) {
        e.fn.reset();
        dirty_ = true;
        return true;
      }
    return false;
  }
  bool contains(ListenerId id) const {
    for (auto& e : entries_)
      if (e.id == id && e.fn) return true;
    return false;
  }
  std::size_t size() const {
    std::size_t n = 0;
    for (auto& e : entries_) n += e.fn ? 1 : 0;
    return n;
  }
  // `call` invokes one callback; it is given each live one in order.
  template <class Call>
  void dispatch(Call&& call) {
    const std::size_t n = entries_.size();
    ++depth_;
    for (std::size_t i = 0; i < n && i < entries_.size(); ++i) {
      std::shared_ptr<Fn> fn = entries_[i].fn;  // keeps the callback alive while it runs
      if (fn) call(*fn);
    }
    if (--depth_ == 0 && dirty_) compact();
  }
  void clear() {
    for (auto& e : entries_) e.fn.reset();
    dirty_ = true;
    if (depth_ == 0) compact();
  }

 private:
  struct Entry {
    ListenerId id;
    std::shared_ptr<Fn> fn;
  };
  void compact() {
    std::erase_if(entries_, [](const Entry& e) { return !e.fn; });
    dirty_ = false;
  }
  std::vector<Entry> entries_;
  ListenerId lastId_ = 0;
  int depth_ = 0;
  bool dirty_ = false;
};

struct EngineOptions {
  bool virtualClock = true;         // headless runs and tests; the window uses the real clock
  std::uint64_t seed = 0x4d6f7276616e65ULL;
};

class Engine {
 public:
  explicit Engine(EngineOptions opts = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // --- clocks and randomness
  double nowMs() const { return nowMs_; }  // frame clock, ms since start
  std::uint64_t frameCount() const { return frame_; }
  bool virtualClock() const { return opts_.virtualClock; }
  WallClock& wall() { return wall_; }
  Rng& rng() { return rng_; }

  // --- frame listeners: called once per frame, in the order they were added
  ListenerId onFrame(std::function<void(const FrameEvent&)> fn);
  void removeFrame(ListenerId id);
  std::size_t frameListenerCount() const { return frameListeners_.size(); }

  // Pumps run first in every frame step (network, rooms, audio): engine services register them.
  ListenerId addPump(std::function<void()> fn);
  void removePump(ListenerId id);

  // Engine services that run after the pumps and before the frame listeners (timers, tweens).
  ListenerId addStepper(std::function<void(double nowMs)> fn);
  void removeStepper(ListenerId id);

  // Renderers and windows run after the frame listeners.
  ListenerId addPresenter(std::function<void()> fn);
  void removePresenter(ListenerId id);

  // --- stepping
  void step();                 // one frame of kFrameMs
  void step(double frameMs);   // one frame of the given length (virtual clock)
  void advance(double ms);     // frames of kFrameMs until `ms` have passed (at least one)
  // Runs frames in real time until requestExit(), or `maxFrames` frames when > 0.
  void run(std::uint64_t maxFrames = 0);
  void requestExit() { exitRequested_ = true; }
  bool exitRequested() const { return exitRequested_; }

  // The real loop calls this with the time left until the next frame; network services replace it
  // with a wait on their sockets so that a loopback answer is seen within the frame.
  void setIdleWait(std::function<void(double ms)> fn);
  // While `holding()` is true (the window is suspended) the real loop steps and draws nothing: it
  // calls `wait(ms)` instead (the window waits for its events there) and the frame clock stands still.
  void setHold(std::function<bool()> holding, std::function<void(double ms)> wait);

  // --- unhandled errors: any exception escaping a callback the engine runs ends up here
  ListenerId onUnhandledError(std::function<void(const ErrorInfo&)> fn);
  void removeUnhandledError(ListenerId id);
  void reportError(const ErrorInfo& info);
  void reportException(std::exception_ptr ep, const std::string& where = {});
  // Runs fn; an exception escaping it is reported and swallowed. Returns false when one escaped.
  bool guard(const std::function<void()>& fn, const char* where = nullptr);
  std::size_t unhandledErrorCount() const { return errorCount_; }

  // --- services that hang off this engine (stage, timers, tweens, input, device): made on first use
  // as T(Engine&), destroyed with the engine in reverse order of creation, so a new Engine starts clean.
  template <class T>
  T& service() {
    if (T* found = findService<T>()) return *found;
    auto made = std::make_shared<T>(*this);  // may itself create other services first
    services_.push_back({&typeid(T), made});
    return *made;
  }
  template <class T>
  T* findService() const {
    for (auto& s : services_)
      if (*s.type == typeid(T)) return static_cast<T*>(s.ptr.get());
    return nullptr;
  }

 private:
  struct Service {
    const std::type_info* type;
    std::shared_ptr<void> ptr;
  };
  std::vector<Service> services_;
  EngineOptions opts_;
  double nowMs_ = 0;
  std::uint64_t frame_ = 0;
  bool exitRequested_ = false;
  WallClock wall_;
  Rng rng_;
  CallbackList<> pumps_;
  CallbackList<double> steppers_;
  CallbackList<const FrameEvent&> frameListeners_;
  CallbackList<> presenters_;
  CallbackList<const ErrorInfo&> errorListeners_;
  std::function<void(double)> idleWait_;
  std::function<bool()> holding_;
  std::function<void(double)> holdWait_;
  std::size_t errorCount_ = 0;
};

// The current engine. Throws std::logic_error when none exists.
Engine& engine();
bool hasEngine();

// Makes `engine` the current one for the guard's lifetime, then restores the one that was current
// (or, when that one ended meanwhile, the newest live engine). Several engines in one process (the
// clients of a test cluster) each hold one while they are stepped, pumped or driven.
class CurrentEngine {
 public:
  explicit CurrentEngine(Engine& engine);
  ~CurrentEngine();
  CurrentEngine(const CurrentEngine&) = delete;
  CurrentEngine& operator=(const CurrentEngine&) = delete;

 private:
  Engine* previous_;
};

// A short trace of the calling stack (function names where the binary has them).
std::string currentStackTrace(int skip = 1);
// The stack where the exception object at `object` was thrown on this thread (nullptr: the latest
// throw), for reports made where it is caught; "" when it is not among the recent throws.
std::string thrownStackTrace(const void* object);
// The frames of a trace as text, one line each, starting at `skip`.
std::string symbolizeFrames(void* const* frames, int count, int skip);

}  // namespace eng
