#include "lib/_HTTP.hpp"

#include "lib/vantleEx.hpp"

namespace morvane {

namespace {

constexpr const char* kRequestTwice = "http:request()不可同時呼叫多次, 請以 httpRequest() 取代";
constexpr const char* kDownloadTwice = "http:download()不可同時呼叫多次, 請以 httpDownload() 取代";

HttpEvent phaseRecord(const char* phase) {
  HttpEvent e;
  e.phase = phase;
  return e;
}

// Runs `caller` and then `settle`; settles also when the caller's callback throws, so that a failing
// callback never leaves the slot waiting for ever.
template <class Settle>
void callThenSettle(const HttpCallback& caller, const HttpEvent& e, Settle settle) {
  try {
    if (caller) caller(e);
  } catch (...) {
    settle();
    throw;
  }
  settle();
}

}  // namespace

HttpSlot::HttpSlot() : event(phaseRecord("init")) {}

std::uint64_t HttpSlot::begin(const char* doubleCallText) {
  if (isWaiting) throw ProgrammingError("", doubleCallText);
  isWaiting = true;
  event = phaseRecord("init");
  return ++use_;
}

void HttpSlot::clearPending() {
  lastNetworkHandle = 0;
  lastNetworkOpt.reset();
}

std::optional<HttpStart<HttpOptions>> HttpSlot::request(HttpOptions opt) {
  if (logEnabled()) logText("[http] request");
  const std::uint64_t use = begin(kRequestTwice);
  // The caller's callback runs first, while the slot still reads as waiting; then the slot takes a
  // copy of the event and is idle before the caller's onComplete runs.
  auto wrap = [this, use, alive = std::weak_ptr<bool>(alive_)](HttpCallback caller) -> HttpCallback {
    return [this, use, alive, caller = std::move(caller)](const HttpEvent& e) {
      callThenSettle(caller, e, [&] {
        if (!alive.lock() || !isCurrent(use)) return;
        event = e;
        clearPending();
        isWaiting = false;
      });
    };
  };
  opt.onError = wrap(std::move(opt.onError));
  opt.onSuccess = wrap(std::move(opt.onSuccess));
  auto started = httpRequest(std::move(opt));
  if (started && isCurrent(use) && isWaiting) {
    lastNetworkHandle = started->handle;
    lastNetworkOpt = started->opt;
  }
  return started;
}

void HttpSlot::download(DownloadOptions opt) {
  const std::uint64_t use = begin(kDownloadTwice);
  const std::weak_ptr<bool> alive = alive_;
  opt.onComplete = [this, use, alive, caller = std::move(opt.onComplete)](const HttpEvent& e) {
    const bool mine = alive.lock() && isCurrent(use);
    if (mine) {
      event = e;
      clearPending();
    }
    callThenSettle(caller, e, [&] {
      if (mine && alive.lock() && isCurrent(use)) isWaiting = false;
    });
  };
  opt.onDownload = [this, use, alive, caller = std::move(opt.onDownload)](const HttpEvent& start) {
    if (alive.lock() && isCurrent(use)) event = start;
    if (caller) caller(start);
  };
  try {
    httpDownload(std::move(opt));
  } catch (...) {
    // Whatever raised before an outcome (the caller's onBefore, say) leaves the slot usable.
    if (isCurrent(use)) {
      clearPending();
      isWaiting = false;
    }
    throw;
  }
}

void HttpSlot::cancel(HttpHandle handle) {
  httpCancel(handle != 0 ? handle : lastNetworkHandle);
  reset();
}

void HttpSlot::reset() {
  clearPending();
  isWaiting = false;
  event = phaseRecord("canceled");
  event.isCancelled = true;
  ++use_;  // what is still under way belongs to a use that has ended
}

std::string HttpSlot::urlencode(std::string_view text, bool spaceAs20) const {
  return morvane::urlencode(text, spaceAs20);
}
std::string HttpSlot::urldecode(std::string_view text, bool spaceAs20) const {
  return morvane::urldecode(text, spaceAs20);
}
void HttpSlot::buildQueryString(HttpOptions& opt) const { morvane::buildQueryString(opt); }

HttpSlot& loadHttp() {
  ModuleLoad loading;
  return declareGlobal("_HTTP", std::make_shared<HttpSlot>());
}

HttpSlot& HTTP() { return singleton<HttpSlot>("_HTTP"); }

}  // namespace morvane
