// `_HTTP`: the single slot through which coroutine code makes one request (or download) at a time.
// A task calls `request` (or `download`), waits with WAIT(HTTP()) while `isWaiting` is true, and
// reads the outcome in `event`. Code that needs parallel requests calls httpRequest directly.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "lib/httpEx.hpp"

namespace morvane {

class HttpSlot {
 public:
  HttpSlot();
  HttpSlot(const HttpSlot&) = delete;
  HttpSlot& operator=(const HttpSlot&) = delete;

  bool isWaiting = false;
  // The last outcome: a copy of the request's event, or the download's event itself; the start
  // record of a download while it runs; {phase "init"} at first and when a call begins.
  HttpEvent event;
  HttpHandle lastNetworkHandle = 0;         // the pending request's handle
  std::optional<HttpOptions> lastNetworkOpt;  // its options as sent

  // Starts httpRequest through the slot. A call while the slot waits is a programming error.
  std::optional<HttpStart<HttpOptions>> request(HttpOptions opt = {});
  // Starts httpDownload through the slot. A call while the slot waits is a programming error.
  void download(DownloadOptions opt);
  // Cancels the request of `handle` (0: the slot's pending request), then resets the slot.
  void cancel(HttpHandle handle = 0);
  // Idle, with the cancel record in `event`.
  void reset();

  std::string urlencode(std::string_view text, bool spaceAs20 = false) const;
  std::string urldecode(std::string_view text, bool spaceAs20 = false) const;
  void buildQueryString(HttpOptions& opt) const;

 private:
  // Begins a use of the slot; outcomes of earlier uses (cancelled, reset) leave the slot alone.
  std::uint64_t begin(const char* doubleCallText);
  bool isCurrent(std::uint64_t use) const { return use == use_; }
  void clearPending();

  std::uint64_t use_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // outcomes after the slot is gone do nothing
};

// Declares the global "_HTTP" and gives it.
HttpSlot& loadHttp();
// The slot (the global "_HTTP"); raises when it was not loaded.
HttpSlot& HTTP();

}  // namespace morvane
