/*
 * Requests and downloads take the same route: their options are trimmed and normalised, onBefore
 * may edit them, placeForm writes the fields into the URL or the body, and the engine gets the
 * call together with a lambda that owns a copy of the options. When the answer comes, classify or
 * onDownloadAnswer turns it into an HttpEvent, and report runs the callbacks stored in those
 * options. No state is kept here between calls, so an event must carry its options before it is
 * reported. The connection is read once per call, before sending, and the event's flags describe
 * that moment.
 */
#include "lib/httpEx.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "lib/_APP.hpp"
#include "lib/cipher.hpp"
#include "lib/fileSystem.hpp"
#include "lib/helpers.hpp"
#include "lib/i18n.hpp"
#include "lib/timing.hpp"
#include "lib/vantleEx.hpp"

namespace morvane {

namespace {

// Applies when findApp gives no configuration; being 500 or more, it becomes 20 seconds in
// timeoutSeconds.
constexpr double kDefaultTimeoutMs = 20000;

std::string upper(std::string s) {
  // The cast to unsigned char is needed because toupper is undefined for the negative values a
  // plain char can hold.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s.empty() ? "GET" : s;
}

// ASCII letters and digits and "-_.~", whatever the C locale says.
bool isUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
         c == '.' || c == '~';
}

// -1 marks a character that is no hex digit, which lets urldecode tell it from the digit 0.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
  // The search resumes behind the inserted text, so a replacement that contains `from` is not
  // replaced again. `from` must not be empty: an empty match is found everywhere and the loop
  // would not end.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::string formValue(const Json& v) {
  // Only strings and dumped JSON need escaping here; booleans are plain words.
  if (v.is_string()) return urlencode(v.get_ref<const std::string&>());
  if (v.is_number()) return numberToText(v.get<double>());
  if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
  // Nested lists, records and nulls travel as compact JSON text. The replace handler substitutes
  // bytes that are not valid UTF-8, where the default handler would throw.
  return urlencode(v.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// Puts the form text of `data` into the URL (GET, DELETE) or the body: shared by both kinds of call.
void placeForm(const std::string& method, std::string& url, const std::optional<Json>& data,
               std::optional<std::string>& body) {
  if (!data) return;
  const std::string text = formEncode(*data);
  if (method == "GET" || method == "DELETE") {
    // A URL that already has a query is extended: "a?x=1" with the field b=2 becomes "a?x=1&b=2",
    // while "a" becomes "a?b=2".
    if (!text.empty()) url += (url.find('?') == std::string::npos ? "?" : "&") + text;
  } else {
    // Assigned even when the text is empty, so a body set earlier is replaced whenever data is
    // present.
    body = text;
  }
}

Json encrypted(const Json& data) {
  const std::string text = data.dump(-1, ' ', false, Json::error_handler_t::replace);
  // The result is itself a record of two fields, so formEncode handles it like ordinary data. If
  // the cipher yields nothing, `_es` is sent as empty text.
  return Json{{"_es", opensslEncode(std::optional<std::string_view>(text)).value_or("")},
              {"_time", static_cast<long long>(std::floor(eng::engine().wall().now()))}};
}

double defaultTimeout() {
  const AppConfig* app = findApp();
  return app ? app->expire.http : kDefaultTimeoutMs;
}

// `error` is a fixed code that callers can compare, so it is not translated; message and title go
// through the active language table. Empty texts skip the lookup and stay empty.
void setError(ResultRecord& r, std::string error, std::string_view msg, std::string_view title) {
  r.isError = true;
  r.error = std::move(error);
  r.errorMsg = msg.empty() ? "" : _(msg);
  r.errorTitle = title.empty() ? "" : _(title);
}

// The no-connection record; requests and downloads word it differently.
struct OfflineTexts {
  std::string_view wifiMsg, mobileMsg, title;
};
constexpr OfflineTexts kRequestOffline{"無法連上網際網路", "網路不穩定", "請稍候再試"};
constexpr OfflineTexts kDownloadOffline{"無法連上網際網路", "網路不穩定，請稍候再試", "稍候再試"};

// The caller passes the same connection snapshot it tested, so the chosen wording matches the
// state that stopped the call.
void setOffline(HttpEvent& e, eng::net::Connection c, const OfflineTexts& texts) {
  e.isConnected = false;
  e.isWifi = !c.isMobile;
  if (e.isWifi) setError(e, "no_internet_connection_with_wifi", texts.wifiMsg, texts.title);
  else setError(e, "no_internet_connection_without_wifi", texts.mobileMsg, texts.title);
}

// Runs the outcome callbacks of an event: onError or onSuccess, then onComplete.
void report(const HttpEvent& e, const HttpCallback& onError, const HttpCallback& onSuccess,
            const HttpCallback& onComplete) {
  // Only isError selects the callback. A reply with isFailed alone, such as envelope code 2 with
  // data, therefore goes to onSuccess.
  const HttpCallback& outcome = e.isError ? onError : onSuccess;
  if (outcome) outcome(e);
  if (onComplete) onComplete(e);
}

void reportRequest(const HttpEvent& e) { report(e, e.opt.onError, e.opt.onSuccess, e.opt.onComplete); }

void logFailure(const HttpEvent& e) {
  if (!logEnabled()) return;
  ps("[httpRequest] ERROR");
  pr(eventLogRecord(e));
}

// Without a "?" find returns npos, and substr then yields the whole URL.
std::string withoutQuery(const std::string& url) { return url.substr(0, url.find('?')); }

// ---------------------------------------------------------------- classifying a reply

// A text field of a record: texts as they are, numbers in decimal; nothing for anything else.
std::optional<std::string> textField(const Json* record, const char* name) {
  if (!record || !record->is_object()) return std::nullopt;
  const auto it = record->find(name);
  if (it == record->end()) return std::nullopt;
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number()) return numberToText(it->get<double>());
  return std::nullopt;
}

// The server's own error fields replace the defaults of codes 0 and 3.
void overrideFromData(HttpEvent& e, const Json* data) {
  if (auto v = textField(data, "error")) e.error = *v;
  // Server messages are looked up in the language table too, so a server may send a key; a text
  // without an entry is shown as it is.
  if (auto v = textField(data, "errorMsg")) e.errorMsg = _(*v);
  if (auto v = textField(data, "errorTitle")) e.errorTitle = _(*v);
}

// Needs e.json to be set, and classify lets only objects and arrays through. An array has neither
// code nor data, so it ends as "server_data_is_nil".
void applyEnvelope(HttpEvent& e) {
  const Json& j = *e.json;
  const Json* data = nullptr;
  std::optional<double> code;
  if (j.is_object()) {
    // A null `data` counts as absent, which the final check relies on.
    if (auto it = j.find("data"); it != j.end() && !it->is_null()) data = &*it;
    if (auto it = j.find("code"); it != j.end()) code = toNumber(*it);
  }
  // Comparing an empty optional with a number is false, so a missing or unusable code matches none
  // of these branches.
  if (code == 0) {
    setError(e, "json_code_0", "伺服器回傳錯誤", "請稍候再試");
    overrideFromData(e, data);
  } else if (code == 2) {
    // isError stays false: code 2 is a refusal the game handles itself, with the reason in the
    // error fields. Without data the last check below still turns it into an error.
    e.isFailed = true;
    if (data) {
      e.error = textField(data, "error").value_or("json_code_2");
      e.errorMsg = textField(data, "errorMsg").value_or(_("伺服器處理錯誤"));
      e.errorTitle = _("請稍候再試");
    }
  } else if (code == 3) {
    setError(e, "server_maintenance", "停機維護中，請稍候再試", "非常抱歉");
    overrideFromData(e, data);
  }
  // Runs last and only when no error is set, so a code 0 or 3 reply without data keeps its more
  // precise error.
  if (!e.isError && !data) setError(e, "server_data_is_nil", "伺服器回應格式錯誤", "請稍候再試");
}

// Checks run from the outside in: transport failure, status, JSON decoding, JSON shape, envelope.
// The first one that fails decides the error and returns, so later steps can rely on the earlier
// ones.
HttpEvent classify(const eng::net::Answer& a, const HttpOptions& sent, eng::net::Connection atSend, bool local) {
  HttpEvent e;
  e.status = a.status;
  e.response = a.response;
  e.responseHeaders = a.responseHeaders;
  e.failure = a.failure;
  e.isConnected = atSend.isConnected;
  e.isWifi = !atSend.isMobile;
  e.opt = sent;
  const bool conditional = sent.isConditional();
  // Starts as false so that a 304 leaves "not modified"; for unconditional requests the field
  // stays absent.
  if (conditional) e.isModified = false;
  // A loopback call may succeed while the device is offline, so its success overrides the flags
  // taken at sending.
  if (local && !a.isError) e.isConnected = e.isWifi = true;

  if (a.isError) {
    // A time-out is recognised by the response text, which holds the platform's failure text when
    // isError is set.
    if (a.response == eng::net::kTimedOut) {
      e.isTimeout = true;
      setError(e, "server_timeout", "伺服器沒有回應", "請稍候再試");
    } else {
      setError(e, "server_error", "連線伺服器錯誤", "請稍候再試");
    }
    return e;
  }
  // Only 200 is new content. A conditional request also accepts 304 (nothing new); any other status
  // is a failure for it as for every request.
  if (a.status == 200) {
    if (conditional) e.isModified = true;
  } else if (!(conditional && a.status == 304)) {
    setError(e, "server_error", "伺服器回應錯誤", "請稍候再試");
    return e;
  }
  if (!sent.json) return e;
  e.json = decodeJson(a.response);
  if (!e.json) {
    setError(e, "json_is_nil", "伺服器回應格式錯誤", "請稍候再試");
    return e;
  }
  // Valid JSON may also be a bare value: "5" decodes, but it has no fields to read and is rejected
  // here.
  if (!e.json->is_object() && !e.json->is_array()) {
    setError(e, "json_is_not_table", "伺服器回應格式錯誤", "請稍候再試");
    return e;
  }
  if (!sent.noCheckJsonCode) applyEnvelope(e);
  return e;
}

// ---------------------------------------------------------------- downloads

bool servedFromCache(const DownloadOptions& opt, const FILE& files) {
  if (!opt.cache || !files.exists(opt.path, opt.dir)) return false;
  if (opt.expire <= 0) return true;
  // The path can be dereferenced because exists has already found the file under the same path and
  // directory.
  const auto attr = eng::io::attributes(*files.getPath(opt.path, opt.dir));
  const double now = eng::engine().wall().now();
  // A file stamped later than now (the clock was set back) counts as expired.
  if (attr && attr->modification <= now && attr->modification + opt.expire > now) return true;
  if (logEnabled()) logText("cache expire: " + opt.dir + ":" + opt.path);
  return false;
}

// A path relative to its directory that never leaves it (sub-folders are fine).
bool staysInside(std::string_view path) {
  // Compares whole segments between slashes: "a/../b" is refused, while "a..b" passes. The check
  // is on the text alone and does not touch the disk.
  if (path.starts_with('/')) return false;
  for (std::size_t start = 0; start <= path.size();) {
    // The last segment has no slash behind it; min turns npos into the end of the path, and the
    // next start then lies beyond it and ends the loop.
    const std::size_t slash = std::min(path.find('/', start), path.size());
    if (path.substr(start, slash - start) == "..") return false;
    start = slash + 1;
  }
  return true;
}

HttpEvent downloadRecord(const std::shared_ptr<const DownloadOptions>& opt) {
  HttpEvent e;
  e.url = opt->url;
  e.dir = opt->dir;
  e.path = opt->path;
  e.downloadOpt = opt;
  return e;
}

// The callbacks are reached through the event, so downloadOpt must be set, as downloadRecord does.
void reportDownload(const HttpEvent& e) {
  const DownloadOptions& o = *e.downloadOpt;
  report(e, o.onError, o.onSuccess, o.onComplete);
}

void onDownloadAnswer(const eng::net::DownloadAnswer& a, const std::shared_ptr<const DownloadOptions>& opt,
                      eng::net::Connection atStart) {
  HttpEvent e = downloadRecord(opt);
  e.status = a.status;
  e.phase = a.phase;
  e.isConnected = atStart.isConnected;
  e.isWifi = !atStart.isMobile;
  // Any status but 200 is a failure here, 304 included, since downloads have no conditional form.
  if (a.isError || a.status != 200) {
    if (logEnabled()) {
      logText("download failed: " + opt->dir + ":" + opt->path);
      logText("(" + withoutQuery(opt->url) + ")");
    }
    e.isError = true;
    e.error = "server_error";
    e.errorMsg = _("伺服器回應錯誤");
    reportDownload(e);
  } else if (a.phase == "ended") {
    // An answer with status 200 in another phase reports nothing: the file is not complete yet.
    reportDownload(e);
  }
}

// Called directly or from the delay timer. The lambda's shared pointer keeps the options alive
// until the answer, after httpDownload has long returned.
HttpHandle startDownload(const std::shared_ptr<const DownloadOptions>& opt, const std::string& fullPath,
                         eng::net::Connection atStart) {
  eng::net::DownloadRequest req{opt->url, opt->method, {}, opt->body.value_or(""), opt->timeout, fullPath};
  const HttpHandle id = eng::net::http().download(std::move(req), [opt, atStart](const eng::net::DownloadAnswer& a) {
    onDownloadAnswer(a, opt, atStart);
  });
  // Runs after the engine has given the handle, so the callback can store it for httpCancel. For a
  // delayed download this is how the caller gets the handle.
  if (opt->onDownload) {
    HttpEvent start;
    start.handle = id;
    start.downloadOpt = opt;
    opt->onDownload(start);
  }
  return id;
}

}  // namespace

// ---------------------------------------------------------------- encoding

std::string urlencode(std::string_view text, bool spaceAs20) {
  std::string out;
  out.reserve(text.size() * 3);
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\n') {
      out += "%0D%0A";
    } else if (c == ' ') {
      out += spaceAs20 ? "%20" : "+";
    } else if (isUnreserved(c)) {
      out += ch;
    } else {
      // Room for "%", two digits and the terminating zero: the byte 0xE4 gives "%E4".
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

std::string urldecode(std::string_view text, bool spaceAs20) {
  // Spaces are restored before the percent codes. In the "+" form this keeps an encoded plus
  // intact: "a+b%2Bc" becomes "a b+c".
  std::string spaced = spaceAs20 ? replaceAll(std::string(text), "%20", " ") : replaceAll(std::string(text), "+", " ");
  std::string out;
  out.reserve(spaced.size());
  for (std::size_t i = 0; i < spaced.size(); ++i) {
    // An incomplete or malformed code, such as "%4" at the end or "%zz", is copied unchanged
    // instead of failing.
    if (spaced[i] == '%' && i + 2 < spaced.size() && hexValue(spaced[i + 1]) >= 0 && hexValue(spaced[i + 2]) >= 0) {
      out += static_cast<char>(hexValue(spaced[i + 1]) * 16 + hexValue(spaced[i + 2]));
      i += 2;
    } else {
      out += spaced[i];
    }
  }
  return replaceAll(std::move(out), "\r\n", "\n");
}

std::string formEncode(const Json& data) {
  std::string out;
  if (!data.is_object()) return out;
  for (const auto& [name, value] : data.items()) {
    // Null fields are left out entirely, and an empty list adds nothing: {"a":[1,2],"b":null}
    // gives "a[]=1&a[]=2".
    if (value.is_null()) continue;
    if (value.is_object() || value.is_array()) {
      for (const auto& element : value) out += name + "[]=" + formValue(element) + "&";
    } else {
      out += name + "=" + formValue(value) + "&";
    }
  }
  while (!out.empty() && out.back() == '&') out.pop_back();
  return out;
}

void buildQueryString(HttpOptions& opt) { placeForm(opt.method, opt.url, opt.data, opt.body); }

// Apply it once only: 600000 becomes 600 seconds, and a second pass would make that 0.6.
double timeoutSeconds(double value) { return value >= 500 ? value / 1000 : value; }

// ---------------------------------------------------------------- requests

std::optional<HttpStart<HttpOptions>> httpRequest(HttpOptions opt) {
  opt.url = trim(opt.url);
  opt.method = upper(opt.method);
  if (opt.url.empty()) {
    HttpEvent e;
    e.isError = true;
    e.error = "url_is_nil";
    // reportRequest takes the callbacks from the event's options, so they must be copied in before
    // it runs.
    e.opt = opt;
    reportRequest(e);
    throw ProgrammingError("http", "url為空字串");
  }
  opt.timeout = timeoutSeconds(opt.timeout.value_or(defaultTimeout()));
  // The hook sees the time-out in seconds and may still change the data, since encoding follows.
  // Nothing is normalised again afterwards: it must leave the method in upper case and the
  // time-out set.
  if (opt.onBefore) opt.onBefore(opt);
  // Must come before buildQueryString, or the plain fields would be the ones written into the URL
  // or body.
  if (opt.encrypt && opt.data) opt.data = encrypted(*opt.data);
  buildQueryString(opt);

  const eng::net::Connection conn = eng::net::connection();
  // A loopback address needs no network, so such a request is sent even when the device is
  // offline.
  const bool local = eng::net::isLoopbackUrl(opt.url);
  if (!conn.isConnected && !local) {
    HttpEvent e;
    e.opt = opt;
    setOffline(e, conn, kRequestOffline);
    logFailure(e);
    reportRequest(e);
    return std::nullopt;
  }
  eng::net::Request req{opt.url, opt.method, opt.headers, opt.body.value_or(""), *opt.timeout};
  // The lambda takes its own copy of the options, which leaves `opt` free to be moved into the
  // return value below.
  const HttpHandle id = eng::net::http().request(std::move(req), [sent = opt, conn, local](const eng::net::Answer& a) {
    const HttpEvent e = classify(a, sent, conn, local);
    if (e.isError) logFailure(e);
    reportRequest(e);
  });
  return HttpStart<HttpOptions>{id, std::move(opt)};
}

void httpCancel(HttpHandle handle) {
  if (handle == 0) return;
  eng::net::http().cancel(handle);
  if (logEnabled()) logText("[http] request cancelled");
}

// ---------------------------------------------------------------- downloads

std::optional<HttpStart<DownloadOptions>> httpDownload(DownloadOptions opt) {
  opt.url = trim(opt.url);
  opt.path = trim(opt.path);
  opt.dir = trim(opt.dir);
  opt.method = upper(opt.method);
  if (opt.url.empty() || opt.path.empty() || opt.dir.empty()) {
    // The record needs shared options even for this early failure, because reportDownload reads
    // the callbacks from them.
    HttpEvent e = downloadRecord(std::make_shared<const DownloadOptions>(opt));
    e.isError = true;
    e.error = "url_or_path_or_dir_is_nil";
    reportDownload(e);
    throw ProgrammingError("http", "url 或 path 或 dir 為空字串");
  }
  opt.timeout = timeoutSeconds(opt.timeout);
  // Runs before the path and cache checks, so a directory or path changed by the hook is checked
  // as well.
  if (opt.onBefore) opt.onBefore(opt);

  // The file must land inside a directory of the file layer: "url" names none, and a path that is
  // absolute or steps out with ".." (server-given names reach here) is refused. An unknown
  // directory code is the caller's mistake: reported like the others, then raised.
  const FILE files = fileLayer();
  std::optional<std::string> fullPath;
  std::optional<ProgrammingError> badCode;
  try {
    if (!DirCode(opt.dir).isUrl() && staysInside(opt.path)) fullPath = files.getPath(opt.path, opt.dir);
  } catch (const ProgrammingError& e) {
    // Kept instead of rethrown at once, so that the error callbacks run before the caller sees the
    // exception.
    badCode = e;
  }
  if (!fullPath) {
    HttpEvent e = downloadRecord(std::make_shared<const DownloadOptions>(opt));
    e.isError = true;
    e.error = "invalid_path";
    reportDownload(e);
    if (badCode) throw *badCode;
    return std::nullopt;
  }
  // Comes before the connection test, so a cached file is served offline too, and before the
  // encoding, so the event shows the URL without the data fields.
  if (servedFromCache(opt, files)) {
    HttpEvent e = downloadRecord(std::make_shared<const DownloadOptions>(opt));
    e.cached = true;
    reportDownload(e);
    return std::nullopt;
  }
  // placeForm takes an optional, and a download's data is always present: methods other than GET
  // and DELETE get their body from it, empty if there are no fields.
  std::optional<Json> data = opt.data;
  placeForm(opt.method, opt.url, data, opt.body);

  const eng::net::Connection conn = eng::net::connection();
  // Made only after placeForm, so that the engine and the events see the final URL and body.
  auto sent = std::make_shared<const DownloadOptions>(opt);
  if (!conn.isConnected && !eng::net::isLoopbackUrl(opt.url)) {
    HttpEvent e = downloadRecord(sent);
    setOffline(e, conn, kDownloadOffline);
    reportDownload(e);
    return std::nullopt;
  }
  if (opt.delay > 0) {
    HttpEvent start;
    start.downloadOpt = sent;
    // The timer outlives this call, so it owns all it needs. The connection is not read again when
    // it fires: the event's flags are those of the moment httpDownload was called.
    start.timer = timer::delay(opt.delay, [sent, path = *fullPath, conn](const eng::TimerEvent&) {
      startDownload(sent, path, conn);
    });
    // The caller gets no handle back for a delayed download; the timer in this record is what it
    // can hold on to.
    if (opt.onDelay) opt.onDelay(start);
    return std::nullopt;
  }
  const HttpHandle id = startDownload(sent, *fullPath, conn);
  return HttpStart<DownloadOptions>{id, std::move(opt)};
}

std::optional<Json> decodeJson(std::string_view text) {
  Json j = parseJson(text);
  // Parsing reports bad text as a discarded value, not an exception. A literal null is treated
  // alike, so classify gives "json_is_nil" for both.
  if (j.is_discarded() || j.is_null()) return std::nullopt;
  return j;
}

// ---------------------------------------------------------------- logging

Json eventLogRecord(const HttpEvent& e) {
  Json j{{"isError", e.isError},   {"isFailed", e.isFailed},       {"error", e.error},
         {"errorMsg", e.errorMsg}, {"errorTitle", e.errorTitle},   {"status", e.status},
         {"isConnected", e.isConnected}, {"isWifi", e.isWifi}};
  if (e.isTimeout) j["isTimeout"] = true;
  // Tests whether the field is present, not its value, so a 304 is logged as isModified false.
  if (e.isModified) j["isModified"] = *e.isModified;
  if (!e.response.empty()) j["response"] = e.response;
  j["opt"] = Json{{"method", e.opt.method}, {"url", withoutQuery(e.opt.url)}};
  return j;
}

}  // namespace morvane
