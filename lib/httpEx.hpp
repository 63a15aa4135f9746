// The HTTP client of the game: `httpRequest` turns an options record into a form-encoded (optionally
// enciphered) request and the platform's answer into an HttpEvent, classifying statuses, JSON and the
// game server's {code, data} envelope into errors, handled failures and maintenance notices;
// `httpDownload` fetches a file into a directory of the file layer, with a file cache and a start
// delay. Callers never look at raw statuses.
//
// Every outcome arrives on the loop, through onError or onSuccess and then onComplete; only a call
// that ends before reaching the network (empty URL, no connection, a cache hit) reports before it
// returns. An empty URL is a programming error, raised after its callbacks have run.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/timer.hpp"
#include "engine/net/http.hpp"
#include "lib/base.hpp"
#include "lib/result.hpp"

namespace morvane {

using HttpHandle = eng::net::RequestId;  // 0 is no request

struct HttpEvent;
struct DownloadOptions;
using HttpCallback = std::function<void(const HttpEvent&)>;

struct HttpOptions {
  std::string url{};               // trimmed before use
  std::string method = "GET";      // upper-cased before use
  std::optional<Json> data{};      // the payload fields; none sends nothing
  eng::net::Headers headers{};     // passed as given; "If-None-Match" makes the request conditional
  bool json = false;               // decode the reply and, unless noCheckJsonCode, apply the envelope
  bool noCheckJsonCode = false;
  bool encrypt = false;            // send `_es` (the enciphered JSON of data) and `_time` instead
  // 500 or more is milliseconds, less is seconds; absent: `http` of `expire` of `_APP`, else 20000.
  // The options as sent hold seconds.
  std::optional<double> timeout{};
  std::function<void(HttpOptions&)> onBefore{};  // after defaults and time-out, before encoding
  HttpCallback onError{}, onSuccess{}, onComplete{};
  std::optional<std::string> body{};  // set by the client for methods other than GET and DELETE
  Json extra = Json::object();     // the caller's own further fields: not sent, kept on the event's opt

  bool isConditional() const { return headers.get("If-None-Match").has_value(); }
};

struct DownloadOptions {
  std::string url{};               // trimmed
  std::string path{};              // relative to the directory, trimmed; may hold sub-folders, no ".."
  std::string dir = "tmp";         // "doc", "res" or "tmp" of the file layer, trimmed ("url": refused)
  std::string method = "GET";
  Json data = Json::object();      // query fields (the body for methods other than GET and DELETE)
  double timeout = 30000;          // as for requests; the options as sent hold seconds
  bool cache = false;              // serve a present file instead of downloading
  double expire = 0;               // with cache: maximum age in seconds; 0 or less never goes stale
  double delay = 0;                // ms before the download starts, divided by the speed factor
  std::function<void(DownloadOptions&)> onBefore{};
  HttpCallback onError{}, onSuccess{}, onComplete{};
  HttpCallback onDelay{};          // the start record with the delay's timer
  HttpCallback onDownload{};       // the start record with the download's handle
  std::optional<std::string> body{};
};

// The outcome of a request or a download, and the start records of downloads.
struct HttpEvent : ResultRecord {
  int status = 0;                  // HTTP status; -1 when none arrived (a time-out), 0 before a call
  std::string phase;               // "init", "canceled", "ended" (downloads), "" for requests
  std::string response;            // the body, or the platform's failure text
  eng::net::Headers responseHeaders;
  std::optional<Json> json;        // only when json was asked and the body decoded
  bool isConnected = false;        // the device was online when the call was sent
  bool isWifi = false;             // the device was not on a mobile network then
  bool isTimeout = false;
  bool isCancelled = false;
  eng::net::Failure failure = eng::net::Failure::kNone;  // the network failure's kind, when one ended it
  std::optional<bool> isModified;  // conditional requests only: true for a new body (status 200)
  HttpOptions opt;                 // the request's options as sent

  // Downloads.
  std::string url, dir, path;
  bool cached = false;
  std::shared_ptr<const DownloadOptions> downloadOpt;  // the download's options as sent
  HttpHandle handle = 0;           // start record of a download
  eng::TimerHandle timer;          // start record of a delayed download
};

template <class Options>
struct HttpStart {
  HttpHandle handle = 0;
  Options opt;
};

// Percent-encoding: line feeds become CR LF, every byte but ASCII letters, digits, space, "-", "_",
// "." and "~" becomes "%XX", then spaces become "%20" (with `spaceAs20`) or "+".
std::string urlencode(std::string_view text, bool spaceAs20 = false);
// The reverse: "%20" (with the flag) or "+" (without) is a space, "%XX" a byte, CR LF a line feed.
std::string urldecode(std::string_view text, bool spaceAs20 = false);
// "name=value&..." of a record of fields; a field holding a list or record becomes one "name[]=value"
// per element. Numbers take the game's decimal form.
std::string formEncode(const Json& data);
// Puts the form text of `data` into the URL's query (GET and DELETE) or the body (other methods).
// No data changes nothing.
void buildQueryString(HttpOptions& opt);
// A time-out option in seconds: 500 or more is milliseconds.
double timeoutSeconds(double value);

// Sends the request. Nothing when it ended before reaching the network (no connection).
std::optional<HttpStart<HttpOptions>> httpRequest(HttpOptions opt);
// Cancels the request or download of the handle: its callbacks do not run. 0 does nothing.
void httpCancel(HttpHandle handle);
// Starts the download. Nothing when the file came from the cache, when the device is offline, when
// a delay was set, or when the path does not lie inside the directory ("invalid_path", reported
// through the callbacks like every early failure).
std::optional<HttpStart<DownloadOptions>> httpDownload(DownloadOptions opt);

// JSON from outside: nothing for text that is not JSON, is null, or is nested too deep to handle.
std::optional<Json> decodeJson(std::string_view text);

// The event in JSON for logs and tools: the result and reply fields, and of the options only the
// method and the URL without its query (which may carry tokens).
Json eventLogRecord(const HttpEvent& event);

}  // namespace morvane
