/*
 * Carries out requests and downloads on one curl multi handle, keeping their Transfer objects in a
 * list from start to report. request() sets up a Transfer, and start() numbers it and hands it to
 * curl; curl's callbacks then fill in its answer, and collect() and finish() mark it ready. The
 * done callbacks run from pump() alone, which takes ready transfers off the list first. A download
 * is a request whose body goes to a temporary file, renamed to its target when pump() reports it.
 * Curl holds raw pointers into a Transfer, so it must not move.
 */
#include "engine/net/http.hpp"

#include <curl/curl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "engine/io/files.hpp"

namespace eng::net {

namespace {

constexpr const char* kOffline = "The network connection is offline";

bool equalsNoCase(std::string_view a, std::string_view b) {
  // The size test comes first because std::equal reads as many characters from b as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // Without the cast a negative char would be undefined behaviour in tolower.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return std::string(s);
}

void initCurlOnce() {
  // Both the constructor and isLoopbackUrl() come through here, so whichever runs first sets curl
  // up.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CURLM* multiOf(void* p) { return static_cast<CURLM*>(p); }

double elapsedMs(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

std::optional<std::string> Headers::get(std::string_view name) const {
  // Names may repeat, as with Set-Cookie: the earliest added wins here, and the rest are reached
  // through items().
  for (const auto& [k, v] : items_)
    if (equalsNoCase(k, name)) return v;
  return std::nullopt;
}

bool isLoopbackUrl(std::string_view url) {
  initCurlOnce();
  CURLU* u = curl_url();
  if (!u) return false;
  char* host = nullptr;
  const std::string text(url);
  bool loopback = false;
  if (curl_url_set(u, CURLUPART_URL, text.c_str(), 0) == CURLUE_OK &&
      curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK && host) {
    const std::string h = host;
    loopback = equalsNoCase(h, "localhost") || h == "[::1]" || h == "::1" ||
               (h.rfind("127.", 0) == 0 && h.find_first_not_of("0123456789.") == std::string::npos);
  }
  curl_free(host);
  curl_url_cleanup(u);
  return loopback;
}

// ---------------------------------------------------------------- transfers

struct Http::Transfer {
  RequestId id = 0;
  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  std::string body;
  char errorBuffer[CURL_ERROR_SIZE] = {};

  Answer answer;  // filled as the transfer runs
  bool ready = false;  // finished, waiting for its report

  std::function<void(const Answer&)> onAnswer;
  // Downloads only.
  std::function<void(const DownloadAnswer&)> onDownload;
  std::string path, tempPath;
  std::FILE* file = nullptr;
  std::string writeError;

  // The easy handle must have left the multi handle by now. It is cleaned up before the header
  // list, which curl uses without copying. A tempPath that is still set means the download never
  // reached its target, so the file is deleted.
  ~Transfer() {
    if (easy) curl_easy_cleanup(easy);
    if (headerList) curl_slist_free_all(headerList);
    if (file) std::fclose(file);
    if (!tempPath.empty()) ::unlink(tempPath.c_str());
  }

  static size_t onBody(char* data, size_t size, size_t n, void* self) {
    auto* t = static_cast<Transfer*>(self);
    // Curl takes a return value other than this length as a failure and ends the transfer.
    const size_t len = size * n;
    if (!t->file) {
      t->answer.response.append(data, len);
      return len;
    }
    if (std::fwrite(data, 1, len, t->file) != len) {
      t->writeError = std::strerror(errno);
      return 0;  // makes curl stop with a write error
    }
    return len;
  }

  static size_t onHeader(char* data, size_t size, size_t n, void* self) {
    auto* t = static_cast<Transfer*>(self);
    const std::string_view line(data, size * n);
    if (line.rfind("HTTP/", 0) == 0) {
      t->answer.responseHeaders = {};  // a new response (after "100 Continue" or a redirect)
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
      t->answer.responseHeaders.add(trimmed(line.substr(0, colon)), trimmed(line.substr(colon + 1)));
    }
    return size * n;
  }
};

namespace {

// At least 1 ms (also for NaN), at most what a 32-bit long holds: a huge value must not wrap.
long timeoutMs(double seconds) {
  // Curl reads a timeout of 0 as no limit, hence the lower bound: 0.0004 s is 0.4 ms and becomes 1
  // ms.
  const double ms = seconds * 1000;
  return ms >= 1 ? static_cast<long>(std::min(ms, 2147483647.0)) : 1L;
}

// Sets the easy handle up for one request; false when curl refuses an option.
bool configure(CURL* easy, const std::string& url, const std::string& method, const Headers& headers,
               const std::string& body, double timeoutSec, curl_slist** list) {
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeoutMs(timeoutSec));
  if (method == "GET") {
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  } else if (method == "HEAD") {
    // A HEAD answer has no body although it may state a length; NOBODY keeps curl from waiting for
    // one.
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
  } else {
    if (method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    if (!body.empty() || method == "POST") {
      // Curl does not copy this data, so `body` must outlive the transfer; request() passes the
      // Transfer's own string. The explicit size lets a body contain zero bytes. For methods like
      // PUT this option selects a POST, while CUSTOMREQUEST replaces the method word. A body given
      // with GET or HEAD is not sent.
      curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    }
  }
  *list = curl_slist_append(*list, "Expect:");  // no 100-continue round trip for large bodies
  for (const auto& [k, v] : headers.items()) {
    // Curl sends a header with an empty value only when it is written "Name;", since "Name:" would
    // remove that header instead.
    const std::string line = v.empty() ? k + ";" : k + ": " + v;
    *list = curl_slist_append(*list, line.c_str());
  }
  // The list is not copied either, which is why it is stored in the Transfer and freed by its
  // destructor.
  return curl_easy_setopt(easy, CURLOPT_HTTPHEADER, *list) == CURLE_OK;
}

std::string upper(std::string s) {
  // configure() compares method names exactly, so "post" has to arrive as "POST".
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s.empty() ? "GET" : s;
}

}  // namespace

Http::Http(Engine& engine) : engine_(engine) {
  initCurlOnce();
  multi_ = curl_multi_init();
  if (!multi_) throw std::runtime_error("curl_multi_init failed");
  // Both do nothing once this object is gone, so an Http may end before its engine.
  engine_.addPump([this, alive = std::weak_ptr<bool>(alive_)] {
    if (alive.lock()) pump();
  });
  engine_.setIdleWait([this, alive = std::weak_ptr<bool>(alive_)](double ms) {
    if (alive.lock()) waitForActivity(ms);
    else std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms));
  });
}

Http::~Http() {
  // Handles leave the multi handle before the transfers clean them up, and the multi handle goes
  // last. Unfinished requests end here without a report.
  for (auto& t : transfers_)
    if (t->easy) curl_multi_remove_handle(multiOf(multi_), t->easy);
  transfers_.clear();
  curl_multi_cleanup(multiOf(multi_));
}

// Counts finished transfers too, until pump() has taken them off the list.
std::size_t Http::pending() const { return transfers_.size(); }

RequestId Http::request(Request req, std::function<void(const Answer&)> done) {
  if (observer) observer(req.method, req.url);
  auto t = std::make_unique<Transfer>();
  t->onAnswer = std::move(done);
  t->body = std::move(req.body);
  const std::string url = trimmed(req.url);
  // Connection status is read once, here; going offline later does not stop transfers already
  // running. A refused request is queued as ready rather than answered at once, so its callback
  // still comes from pump().
  if (!connection_.isConnected && !isLoopbackUrl(url)) {
    t->answer.response = kOffline;
    t->answer.isError = true;
    t->answer.failure = Failure::kOther;
    t->ready = true;
    return start(std::move(t));
  }
  t->easy = curl_easy_init();
  if (!t->easy || !configure(t->easy, url, upper(req.method), req.headers, t->body, req.timeoutSec,
                             &t->headerList)) {
    t->answer.response = "The request could not be set up";
    t->answer.isError = true;
    t->answer.failure = Failure::kOther;
    t->ready = true;
  }
  return start(std::move(t));
}

RequestId Http::download(DownloadRequest req, std::function<void(const DownloadAnswer&)> done) {
  if (observer) observer("GET", req.url);
  Request plain{std::move(req.url), std::move(req.method), std::move(req.headers), std::move(req.body),
                req.timeoutSec};
  const std::string path = req.path;
  // The plain request carries the transfer; its body goes to the file, settled when it reports.
  RequestId id = request(std::move(plain), nullptr);
  // start() appends to the list, so the new transfer is the last one. Curl moves no data before
  // the next perform call, which leaves time to set the file before onBody() runs.
  Transfer& t = *transfers_.back();
  t.path = path;
  t.onDownload = std::move(done);
  if (t.ready) return id;  // refused before it began: nothing to open
  const auto slash = path.rfind('/');
  // A path like "/a.bin" has its slash at 0 and needs no folder made.
  if (slash != std::string::npos && slash > 0) io::mkdirs(path.substr(0, slash));
  // The body is written here first, so whatever was at the target path stays until the finished
  // file is renamed over it.
  auto temp = io::makeTempBeside(path);
  t.file = temp ? std::fopen(temp->c_str(), "wb") : nullptr;
  if (!t.file) {
    // The reason is read before unlink, which may change errno.
    const std::string why = std::strerror(errno);
    if (temp) ::unlink(temp->c_str());
    t.answer = {true, -1, why, {}};
    t.ready = true;
    // Curl must not run this transfer, but it stays in the list so that pump() reports the
    // failure.
    curl_multi_remove_handle(multiOf(multi_), t.easy);
    return id;
  }
  t.tempPath = *temp;
  return id;
}

RequestId Http::start(std::unique_ptr<Transfer> t) {
  // Ids begin at 1, leaving 0 free to mean no request.
  t->id = ++lastId_;
  if (t->easy) {
    // Lets collect() get from curl's easy handle back to the Transfer.
    curl_easy_setopt(t->easy, CURLOPT_PRIVATE, t.get());
    curl_easy_setopt(t->easy, CURLOPT_ERRORBUFFER, t->errorBuffer);
    curl_easy_setopt(t->easy, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    curl_easy_setopt(t->easy, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(t->easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    curl_easy_setopt(t->easy, CURLOPT_HEADERDATA, t.get());
    if (!t->ready) curl_multi_add_handle(multiOf(multi_), t->easy);
  }
  transfers_.push_back(std::move(t));
  return lastId_;
}

void Http::cancel(RequestId id) {
  auto it = std::find_if(transfers_.begin(), transfers_.end(), [&](auto& t) { return t->id == id; });
  if (it == transfers_.end()) return;
  // A running handle has to be detached before the erase destroys it. From inside its own callback
  // a transfer is already off the list, so cancelling it there does nothing.
  if ((*it)->easy) curl_multi_remove_handle(multiOf(multi_), (*it)->easy);
  transfers_.erase(it);  // the destructor removes a download's partial file
}

void Http::finish(Transfer& t, int code) {
  curl_multi_remove_handle(multiOf(multi_), t.easy);
  t.ready = true;
  long status = 0;
  curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
  if (code == CURLE_OK) {
    // CURLE_OK means an HTTP answer arrived, whatever it says: a 404 ends here with status 404 and
    // isError false.
    t.answer.status = static_cast<int>(status);
    return;
  }
  t.answer.isError = true;
  t.answer.status = -1;
  t.answer.failure = code == CURLE_COULDNT_CONNECT         ? Failure::kRefused
                     : code == CURLE_OPERATION_TIMEDOUT    ? Failure::kTimedOut
                     : code == CURLE_COULDNT_RESOLVE_HOST  ? Failure::kNameNotResolved
                                                           : Failure::kOther;
  // The text replaces any part of the body received so far. A write error goes before curl's own
  // message because it names the cause, such as a full disk.
  if (code == CURLE_OPERATION_TIMEDOUT) t.answer.response = kTimedOut;
  else if (!t.writeError.empty()) t.answer.response = t.writeError;
  else if (t.errorBuffer[0]) t.answer.response = t.errorBuffer;
  else t.answer.response = curl_easy_strerror(static_cast<CURLcode>(code));
}

void Http::collect() {
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(multiOf(multi_), &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    char* t = nullptr;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
    // The result is passed by value because finish() removes the handle, after which curl's
    // message is no longer valid.
    if (t) finish(*reinterpret_cast<Transfer*>(t), msg->data.result);
  }
}

namespace {

// Closes a finished download's file and moves it into place on status 200.
DownloadAnswer settleDownload(const Answer& a, std::FILE*& file, std::string& tempPath,
                              const std::string& path) {
  DownloadAnswer out{a.isError, a.status, "ended", a.isError ? a.response : "", path};
  // Closing flushes buffered data, so a full disk may show up only now.
  const bool closedOk = std::fclose(file) == 0;
  file = nullptr;
  if (!out.isError && !closedOk) out.isError = true, out.errorText = std::strerror(errno);
  if (!out.isError && out.status != 200)
    out.isError = true, out.errorText = "HTTP status " + std::to_string(out.status);
  if (!out.isError) {
    if (auto moved = io::rename(tempPath, path)) {
      // The file has its final name now; clearing this keeps the destructor from trying to delete
      // the old one.
      tempPath.clear();
      io::stampWritten(path);
    } else {
      out.isError = true, out.errorText = moved.error;
    }
  }
  return out;  // on failure the transfer's destructor removes the temporary file
}

}  // namespace

void Http::pump() {
  int running = 0;
  curl_multi_perform(multiOf(multi_), &running);
  collect();
  // Headless runs step a virtual clock: let this frame's idle time wait for the sockets, as the
  // real loop does between frames, so that a loopback answer arrives within the frame.
  if (engine_.virtualClock()) {
    const auto began = std::chrono::steady_clock::now();
    auto anyReady = [&] {
      return std::any_of(transfers_.begin(), transfers_.end(), [](auto& t) { return t->ready; });
    };
    // Ends when a transfer is ready, when none is left or when a frame's length of real time has
    // passed.
    while (!transfers_.empty() && !anyReady() && elapsedMs(began) < kFrameMs) {
      waitForActivity(kFrameMs - elapsedMs(began));
      collect();
    }
  }
  // Report finished transfers one at a time: a callback may start or cancel others.
  for (;;) {
    auto it = std::find_if(transfers_.begin(), transfers_.end(), [](auto& t) { return t->ready; });
    if (it == transfers_.end()) break;
    // The transfer leaves the list before its callback runs, and the search starts afresh each
    // time, so changes to the list do no harm. A request refused inside a callback is ready at
    // once and gets reported in this same loop.
    std::unique_ptr<Transfer> t = std::move(*it);
    transfers_.erase(it);
    if (t->onDownload) {
      // Without an open file the download was refused or could not begin, and the answer already
      // holds the reason.
      const DownloadAnswer a = t->file ? settleDownload(t->answer, t->file, t->tempPath, t->path)
                                       : DownloadAnswer{true, t->answer.status, "ended", t->answer.response, t->path};
      engine_.guard([&] { t->onDownload(a); }, "download");
    } else if (t->onAnswer) {
      engine_.guard([&] { t->onAnswer(t->answer); }, "http");
    }
  }
}

void Http::waitForActivity(double ms) {
  if (transfers_.empty()) {
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(std::max(0.0, ms)));
    return;
  }
  int running = 0;
  // Whole milliseconds only: 0.7 becomes 0, so the poll returns at once and the caller's loop
  // comes round again. Transfers that end here are marked ready by the next collect().
  curl_multi_poll(multiOf(multi_), nullptr, 0, std::max(0, static_cast<int>(ms)), nullptr);
  curl_multi_perform(multiOf(multi_), &running);
}

bool Http::settle(double maxMs) {
  const auto began = std::chrono::steady_clock::now();
  auto allReady = [&] {
    return std::all_of(transfers_.begin(), transfers_.end(), [](auto& t) { return t->ready; });
  };
  int running = 0;
  curl_multi_perform(multiOf(multi_), &running);
  collect();
  while (!allReady() && elapsedMs(began) < maxMs) {
    // Waits in slices of at most 50 ms, the last one cut to what remains. No callbacks run here,
    // and with no transfers the loop is skipped and the result is true.
    waitForActivity(std::min(maxMs - elapsedMs(began), 50.0));
    collect();
  }
  return allReady();
}

Http& http() { return engine().service<Http>(); }

}  // namespace eng::net
