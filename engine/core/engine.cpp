/*
 * Drives the frame loop, keeps wall time and random numbers, and turns exceptions into error
 * reports. The loop calls step, which moves the frame clock and then runs four listener lists in a
 * fixed order, each callback inside guard, so one that throws is reported and the next still runs.
 * Reports go to the error listeners, or to stderr when there are none. Free functions find the
 * current engine through one shared pointer, which engine construction, destruction and the
 * CurrentEngine scope keep up to date.
 */
#include "engine/core/engine.hpp"

#include <execinfo.h>
#include <cxxabi.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace eng {

namespace {
Engine* g_current = nullptr;

// Every live engine, oldest first: the newest is current, also when engines end out of order.
std::vector<Engine*>& liveEngines() {
  // Built on first use, so it is ready even for an engine constructed during static
  // initialisation.
  static std::vector<Engine*> live;
  return live;
}

// std::tm counts years from 1900 and months, weekdays and days of the year from 0; the fields here
// count from 1, so Sunday is 1. A negative (unknown) daylight flag becomes false.
TimeFields fieldsOf(const std::tm& tm) {
  TimeFields f;
  f.year = tm.tm_year + 1900;
  f.month = tm.tm_mon + 1;
  f.day = tm.tm_mday;
  f.hour = tm.tm_hour;
  f.min = tm.tm_min;
  f.sec = tm.tm_sec;
  f.wday = tm.tm_wday + 1;
  f.yday = tm.tm_yday + 1;
  f.isdst = tm.tm_isdst > 0;
  return f;
}
}  // namespace

// ---------------------------------------------------------------- wall clock

double WallClock::now() const {
  if (virtual_) return *virtual_;
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

void WallClock::set(double seconds) { virtual_ = seconds; }

void WallClock::advance(double seconds) {
  // On real time, the first advance pins the clock at the present moment; from then on it stands
  // still between calls until useReal.
  if (!virtual_) virtual_ = now();
  *virtual_ += seconds;
}

void WallClock::useReal() { virtual_.reset(); }

TimeFields WallClock::toLocal(double t) const {
  // floor, not a plain cast, keeps times before 1970 in the right second: -0.5 becomes -1, where a
  // cast would give 0.
  std::time_t tt = static_cast<std::time_t>(std::floor(t));
  std::tm tm{};
  localtime_r(&tt, &tm);
  return fieldsOf(tm);
}

TimeFields WallClock::toUtc(double t) const {
  std::time_t tt = static_cast<std::time_t>(std::floor(t));
  std::tm tm{};
  gmtime_r(&tt, &tm);
  return fieldsOf(tm);
}

double WallClock::fromLocal(const TimeFields& f) const {
  std::tm tm{};
  tm.tm_year = f.year - 1900;
  tm.tm_mon = f.month - 1;
  tm.tm_mday = f.day;
  tm.tm_hour = f.hour;
  tm.tm_min = f.min;
  tm.tm_sec = f.sec;
  // -1 lets mktime work out daylight saving from the date; the isdst, wday and yday of the input
  // are not read. mktime also normalises fields out of range, so 32 January becomes 1 February.
  tm.tm_isdst = -1;
  return static_cast<double>(std::mktime(&tm));
}

std::string WallClock::format(const std::string& pattern, double t) const {
  std::time_t tt = static_cast<std::time_t>(std::floor(t));
  std::tm tm{};
  localtime_r(&tt, &tm);
  char buf[256];
  // strftime returns 0 when the text does not fit the buffer, so an overlong result comes back as
  // an empty string.
  std::size_t n = std::strftime(buf, sizeof buf, pattern.c_str(), &tm);
  return std::string(buf, n);
}

// ---------------------------------------------------------------- random

void Rng::seed(std::uint64_t s) { gen_.seed(s); }

std::uint64_t Rng::next() { return gen_(); }

// Both bounds are inclusive and may come in either order. Equal bounds still consume a draw, which
// matters for replaying a seeded sequence.
std::int64_t Rng::uniformInt(std::int64_t lo, std::int64_t hi) {
  if (lo > hi) std::swap(lo, hi);
  const std::uint64_t span = static_cast<std::uint64_t>(hi) - static_cast<std::uint64_t>(lo);
  // For the full 64-bit range, span + 1 would wrap to 0 and the modulo below would divide by zero.
  if (span == UINT64_MAX) return static_cast<std::int64_t>(next());
  const std::uint64_t range = span + 1;
  // Rejection sampling keeps every value equally likely and the sequence platform-independent.
  const std::uint64_t limit = UINT64_MAX - (UINT64_MAX % range);
  // With a range of 10, UINT64_MAX % 10 is 5, so the top six values are drawn again and the rest
  // divide evenly into tens.
  std::uint64_t v;
  do v = next();
  while (v >= limit);
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(lo) + v % range);  // wraps, never overflows
}

// Keeps the top 53 bits, as many as a double holds exactly, so the result can be 0 but never 1.
double Rng::uniform01() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

// ---------------------------------------------------------------- engine

Engine::Engine(EngineOptions opts) : opts_(opts), rng_(opts.seed) {
  liveEngines().push_back(this);
  g_current = this;
}

Engine::~Engine() {
  while (!services_.empty()) services_.pop_back();  // newest first: later services may use earlier ones
  auto& live = liveEngines();
  // Runs after the services are gone, so their destructors still find this engine in the live
  // list.
  std::erase(live, this);
  if (g_current == this) g_current = live.empty() ? nullptr : live.back();
}

ListenerId Engine::onFrame(std::function<void(const FrameEvent&)> fn) {
  return frameListeners_.add(std::move(fn));
}
void Engine::removeFrame(ListenerId id) { frameListeners_.remove(id); }

ListenerId Engine::addPump(std::function<void()> fn) { return pumps_.add(std::move(fn)); }
void Engine::removePump(ListenerId id) { pumps_.remove(id); }

ListenerId Engine::addStepper(std::function<void(double)> fn) { return steppers_.add(std::move(fn)); }
void Engine::removeStepper(ListenerId id) { steppers_.remove(id); }

ListenerId Engine::addPresenter(std::function<void()> fn) { return presenters_.add(std::move(fn)); }
void Engine::removePresenter(ListenerId id) { presenters_.remove(id); }

ListenerId Engine::onUnhandledError(std::function<void(const ErrorInfo&)> fn) {
  return errorListeners_.add(std::move(fn));
}
void Engine::removeUnhandledError(ListenerId id) { errorListeners_.remove(id); }

void Engine::setIdleWait(std::function<void(double)> fn) { idleWait_ = std::move(fn); }

void Engine::setHold(std::function<bool()> holding, std::function<void(double)> wait) {
  holding_ = std::move(holding);
  holdWait_ = std::move(wait);
}

void Engine::step() { step(kFrameMs); }

// The clock and frame number move first, so callbacks see the new time. The order is pumps,
// steppers, frame listeners, presenters: what is presented includes the changes made earlier in
// the same frame.
void Engine::step(double frameMs) {
  nowMs_ += frameMs;
  ++frame_;
  pumps_.dispatch([&](auto& fn) { guard(fn, "pump"); });
  const double now = nowMs_;
  steppers_.dispatch([&](auto& fn) { guard([&] { fn(now); }, "stepper"); });
  const FrameEvent ev{nowMs_, frame_};
  frameListeners_.dispatch([&](auto& fn) { guard([&] { fn(ev); }, "enterFrame"); });
  presenters_.dispatch([&](auto& fn) { guard(fn, "present"); });
}

void Engine::advance(double ms) {
  const double target = nowMs_ + ms;
  // Runs at least one frame, even for 0 ms, and overshoots to a whole frame. The tolerance stops
  // rounding in the summed times from adding an extra one.
  do step();
  while (nowMs_ + 1e-9 < target);
}

void Engine::run(std::uint64_t maxFrames) {
  using namespace std::chrono;
  // Drops an exit request left from before this call; maxFrames of 0 means no limit.
  exitRequested_ = false;
  const auto start = steady_clock::now();
  const double startMs = nowMs_;
  std::uint64_t frames = 0;
  double heldMs = 0;  // real time spent held, which the frame clock skips
  while (!exitRequested_ && (maxFrames == 0 || frames < maxFrames)) {
    if (opts_.virtualClock) {
      step();
    } else {
      // A held pass neither steps nor counts towards maxFrames. Its time is later taken off the
      // elapsed time, so the frame clock does not jump on release.
      if (holding_ && holding_()) {
        const auto t0 = steady_clock::now();
        if (holdWait_) holdWait_(100);
        else std::this_thread::sleep_for(milliseconds(100));
        heldMs += duration<double, std::milli>(steady_clock::now() - t0).count();
        continue;
      }
      // Real clock: the frame time is the elapsed time since run() began.
      const double elapsed = duration<double, std::milli>(steady_clock::now() - start).count() - heldMs;
      // Steps by whatever brings the frame clock level with real time, so a slow frame is followed
      // by one longer step, not several. The max keeps the clock from running backwards.
      step(std::max(0.0, startMs + elapsed - nowMs_));
      // Due times count from the start of the run, so sleep errors do not add up; a late frame
      // leaves nothing to wait for.
      const double nextDue = (frames + 1) * kFrameMs + heldMs;
      double left = nextDue - duration<double, std::milli>(steady_clock::now() - start).count();
      // The wait may end early, so the remainder is measured again and an exit request is noticed
      // between waits.
      while (left > 0.05 && !exitRequested_) {
        if (idleWait_) idleWait_(left);
        else std::this_thread::sleep_for(duration<double, std::milli>(left));
        left = nextDue - duration<double, std::milli>(steady_clock::now() - start).count();
      }
    }
    ++frames;
  }
}

void Engine::reportError(const ErrorInfo& info) {
  ++errorCount_;
  if (errorListeners_.size() == 0) {
    std::fprintf(stderr, "unhandled error: %s\n%s\n", info.message.c_str(), info.stackTrace.c_str());
    return;
  }
  errorListeners_.dispatch([&](auto& fn) {
    try {
      fn(info);
    } catch (...) {
      // An error listener that fails must not recurse into itself.
      std::fprintf(stderr, "unhandled-error listener failed\n");
    }
  });
}

void Engine::reportException(std::exception_ptr ep, const std::string& where) {
  ErrorInfo info;
  std::string thrownAt;  // the stack of the throw, when it was recorded
  try {
    std::rethrow_exception(ep);
  } catch (const std::exception& e) {
    info.message = e.what();
    // The cast to const void* gives the address of the complete thrown object, whatever its
    // derived type.
    thrownAt = thrownStackTrace(dynamic_cast<const void*>(&e));
  } catch (...) {
    info.message = "unknown exception";
    thrownAt = thrownStackTrace(nullptr);
  }
  info.stackTrace = (where.empty() ? std::string() : "in " + where + "\n") +
                    (thrownAt.empty() ? currentStackTrace(2) : thrownAt);
  reportError(info);
}

// Returns false after reporting an exception. ForcedUnwind must pass through unreported, so its
// handler has to stay ahead of the catch-all.
bool Engine::guard(const std::function<void()>& fn, const char* where) {
  try {
    fn();
    return true;
  } catch (const ForcedUnwind&) {
    throw;
  } catch (...) {
    reportException(std::current_exception(), where ? where : "");
    return false;
  }
}

Engine& engine() {
  if (!g_current) throw std::logic_error("eng::engine(): no engine exists");
  return *g_current;
}

bool hasEngine() { return g_current != nullptr; }

CurrentEngine::CurrentEngine(Engine& engine) : previous_(g_current) { g_current = &engine; }

CurrentEngine::~CurrentEngine() {
  const auto& live = liveEngines();
  // The previous engine may have ended inside this scope, so its pointer is only compared with the
  // live ones before being restored.
  if (previous_ && std::find(live.begin(), live.end(), previous_) != live.end()) g_current = previous_;
  else g_current = live.empty() ? nullptr : live.back();
}

std::string currentStackTrace(int skip) {
  void* frames[48];
  const int n = ::backtrace(frames, 48);
  // The extra 1 hides this function's own frame from the trace.
  return symbolizeFrames(frames, n, skip + 1);
}

std::string symbolizeFrames(void* const* frames, int n, int skip) {
  // Each frame is a return address: one byte back lies inside the call, so a call that never
  // returns (a throw) is named after its own function, not the one that follows it.
  std::vector<void*> calls(frames, frames + std::max(n, 0));
  for (void*& pc : calls) pc = static_cast<char*>(pc) - 1;
  char** symbols = ::backtrace_symbols(calls.data(), n);
  std::ostringstream out;
  // backtrace_symbols returns null on failure, which leaves the trace empty.
  for (int i = skip; i < n && symbols; ++i) {
    std::string line = symbols[i];
    // "binary(mangled+0x12) [0x...]": demangle the function name when there is one.
    const auto open = line.find('('), plus = line.find('+', open == std::string::npos ? 0 : open);
    // Needs at least one character between the bracket and the plus; "(+0x12)" has no name, so the
    // raw line is kept.
    if (open != std::string::npos && plus != std::string::npos && plus > open + 1) {
      const std::string mangled = line.substr(open + 1, plus - open - 1);
      int status = 0;
      char* dem = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
      if (status == 0 && dem) line = dem;
      std::free(dem);
    }
    out << "  " << line << "\n";
  }
  // The strings live in the same allocation as the array, so one free releases them all.
  std::free(symbols);
  return out.str();
}

}  // namespace eng
