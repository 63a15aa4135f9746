// "src.test.unittest.testHttp": the HTTP client against the self-check endpoint of the test url
// base: how replies become events, encrypted bodies, lists, downloads with their cache, cancels,
// time-outs and the single request slot.
#include "engine/net/http.hpp"
#include "lib/_APP.hpp"
#include "lib/_HTTP.hpp"
#include "lib/cowork.hpp"
#include "lib/fileSystem.hpp"
#include "lib/helpers.hpp"
#include "lib/vantleEx.hpp"
#include "src/test/unittest/modules.hpp"

namespace morvane::unittest {

namespace {

// Drives the HTTP client against an endpoint that echoes data or produces a requested failure, and
// judges the resulting events. Requests take two routes: free calls that may overlap and finish in
// their callbacks, and the single shared slot, where a request is followed by WAIT and then a look
// at the slot's event. A request on an occupied slot raises, so slot checks wait for one reply
// before sending the next. The module's init rejects a test url that lacks the loopback address.
const char* const kLoopback = "127.0.0.1";

std::string endpoint(const std::string& query = "") {
  // The query gets its question mark here, so callers pass it bare: "download=1" ends the url in
  // test_http.php?download=1. Further fields are appended by the caller with an ampersand.
  return APP().url.test + "test_http.php" + (query.empty() ? "" : "?" + query);
}
// Lets a value echoed as text compare equal to the number sent. What cannot be converted becomes
// -1, which matches none of the values sent, as they start at 1.
double number(const Json& v) { return toNumber(v).value_or(-1); }
const Json& echo(const HttpEvent& e) {
  // Static because a reference is returned. In the other case the result points into the event and
  // lives only as long as that event's JSON.
  static const Json none;
  return e.json && e.json->contains("data") ? (*e.json)["data"] : none;
}

// The public page of test_https, a setting; none: the check is skipped.
std::optional<std::string> httpsPage() {
  const Json& r = APP().record;
  if (r.is_object() && r.contains("selfCheck") && r["selfCheck"].is_object()) {
    // The null fallback fails the is_string test, so an absent, non-text or empty setting all
    // count as no page.
    const Json& page = r["selfCheck"].value("httpsPage", Json());
    if (page.is_string() && !page.get<std::string>().empty()) return page.get<std::string>();
  }
  return std::nullopt;
}

void test_https(SelfTestModule&) {
  // Without a connection the check counts as passed and nothing is sent.
  if (!eng::net::connection().isConnected) return TEST_SUCCESS();
  HttpSlot& slot = HTTP();
  // The dereference relies on makeTestHttp, which registers this check only when httpsPage() gives
  // a value.
  slot.request({.url = *httpsPage()});
  WAIT(slot);
  assert_(!slot.event.isError, "test_https: " + slot.event.error);
  TEST_SUCCESS();
}

// Concurrent httpRequest calls, one per data record; `each` checks a reply with its index, and
// success is reported once every reply has arrived. The check waits for them, so that its memory
// is measured after the transfers are done.
void concurrently(const std::vector<Json>& data, const HttpOptions& common,
                  std::function<void(const HttpEvent&, std::size_t)> each) {
  // Shared by all the callbacks and the wait below, so every reply counts down the same number.
  auto left = std::make_shared<std::size_t>(data.size());
  for (std::size_t i = 0; i < data.size(); ++i) {
    HttpOptions opt = common;
    opt.url = endpoint();
    opt.data = data[i];
    // Replies may arrive in any order; the captured index ties each one to the record it was sent
    // with.
    opt.onComplete = [left, each, i](const HttpEvent& e) {
      const bool last = --*left == 0;  // counted first: a failed check must not hold the wait
      each(e, i);
      // Comes after `each`, so a failed assertion on the final reply throws before success is
      // reported.
      if (last) TEST_SUCCESS();
    };
    httpRequest(std::move(opt));
  }
  // The predicate tells whether to go on waiting. With 0 records no callback exists, so no success
  // would be reported.
  WAIT([left] { return *left > 0; });
}

void test_http_async_encrypt(SelfTestModule&) {
  std::vector<Json> data;
  for (int i = 1; i <= 10; ++i) data.push_back(Json{{"a", i}, {"b", i}});
  concurrently(data, {.json = true, .encrypt = true, .timeout = 60000}, [](const HttpEvent& e, std::size_t i) {
    assert_(!e.isError && e.status == 200, "encrypted request: " + e.error);
    // The event's options show the data as sent: the record has been replaced by an envelope, so
    // its own fields must not appear beside it.
    assert_(e.opt.data && e.opt.data->contains("_es") && e.opt.data->contains("_time"), "sent as _es and _time");
    assert_(!e.opt.data->contains("a") && !e.opt.data->contains("b"), "no plain field sent");
    // Indexes start at 0 and the records at 1: the reply with i = 3 has to echo a = 4 and b = 4.
    const int n = static_cast<int>(i) + 1;
    assert_(echo(e) == Json{{"a", n}, {"b", n}}, "echo of an encrypted record");
  });
}

void test_http_error_check(SelfTestModule&) {
  // What one simulated server answer has to turn into. An unset optional is not checked, while an
  // empty text is: it demands that the event carry no error text.
  struct Row {
    std::string testError;
    bool json;
    bool isError;
    std::optional<bool> isFailed;
    std::optional<std::string> error, errorMsg;
  };
  // The row "server_failed" is the one where isError stays false and isFailed is true: the server
  // handled the request and reported a failure. For "php_error" only the message is fixed, not the
  // error code.
  const std::vector<Row> rows = {
      {"server_error_404", false, true, {}, "server_error", "伺服器回應錯誤"},
      {"server_error_500", false, true, {}, "server_error", "伺服器回應錯誤"},
      {"json_is_nil", true, true, {}, "json_is_nil", "伺服器回應格式錯誤"},
      {"json_is_not_table", true, true, {}, "json_is_not_table", "伺服器回應格式錯誤"},
      {"json_code_0", true, true, {}, "json_code_0", "伺服器回傳錯誤"},
      {"php_error", true, true, {}, {}, "伺服器回應格式錯誤"},
      {"server_custom_error", true, true, {}, "server_custom_error", {}},
      {"server_maintenance", true, true, {}, "server_maintenance", "停機維護中，請稍候再試"},
      {"server_maintenance_custom_error", true, true, {}, "server_maintenance", "17:30~19:30進行停機維護\n造成不便，敬請見諒"},
      {"server_failed", true, false, true, "server_failed", "伺服器處理錯誤"},
      {"server_data_is_nil", true, true, {}, "server_data_is_nil", "伺服器回應格式錯誤"},
      {"success_not_json", false, false, {}, "", ""},
      {"success_json", true, false, {}, "", ""},
  };
  HttpSlot& slot = HTTP();
  // The refused call must not occupy the slot, or the request that follows would raise too.
  assert_error([&] { slot.request({.url = "    "}); }, "a url of blanks raises");
  // The endpoint's delay of 5 outlasts the time-out of 1000, so the client gives up first.
  slot.request({.url = endpoint(), .data = Json{{"delay", 5}}, .json = true, .timeout = 1000});
  WAIT(slot);
  assert_(slot.event.error == "server_timeout" && slot.event.errorMsg == "伺服器沒有回應", "the time-out");
  for (const Row& r : rows) {
    slot.request({.url = endpoint(), .data = Json{{"test_error", r.testError}}, .json = r.json});
    WAIT(slot);
    const HttpEvent& e = slot.event;
    assert_(e.isError == r.isError, r.testError + ": isError");
    if (r.isFailed) assert_(e.isFailed == *r.isFailed, r.testError + ": isFailed");
    if (r.error) assert_(e.error == *r.error, r.testError + ": error " + e.error);
    if (r.errorMsg) assert_(e.errorMsg == *r.errorMsg, r.testError + ": errorMsg " + e.errorMsg);
    // rfind from position 0 is a prefix test; it picks "success_not_json" and "success_json" and
    // none of the server rows.
    if (r.testError.rfind("success", 0) == 0) assert_(e.status == 200, r.testError + ": status");
    if (r.testError == "success_json") assert_(echo(e) == Json{{"a", 1}, {"b", 2}}, "success_json: data");
  }
  TEST_SUCCESS();
}

void test_http_download_sync(SelfTestModule&) {
  const FILE files = fileLayer();
  HttpSlot& slot = HTTP();
  const std::string coin = endpoint("download=1");
  // Removed first, so that the file found later can only come from this check's download.
  files.delete_("coin.png", "tmp");
  assert_(!files.exists("coin.png", "tmp"), "no coin.png before");
  assert_error([&] { slot.download({.url = " ", .path = "coin.png"}); }, "a url of blanks raises");
  assert_error([&] { slot.download({.url = coin, .path = " "}); }, "a path of blanks raises");
  // These start with an ampersand because the url already has a query, giving
  // ?download=1&test_error=server_error_404.
  for (const char* failure : {"&test_error=server_error_404", "&test_error=server_error_500"}) {
    slot.download({.url = coin + failure, .path = "coin.png"});
    WAIT(slot);
    assert_(slot.event.error == "server_error" && slot.event.errorMsg == "伺服器回應錯誤", failure);
  }
  slot.download({.url = coin, .path = "coin.png"});
  WAIT(slot);
  // No directory was passed, yet the file is expected in "tmp", so that is the default for
  // downloads.
  assert_(files.exists("coin.png", "tmp") && !slot.event.cached, "downloaded");
  // The file from the previous call is still there, so this one has to be answered from it. An
  // expire of 0 must not make the cached file count as outdated.
  slot.download({.url = coin, .path = "coin.png", .cache = true, .expire = 0});
  WAIT(slot);
  assert_(files.exists("coin.png", "tmp") && slot.event.cached, "served from the cache");
  files.delete_("coin.png", "tmp");
  TEST_SUCCESS();
}

void test_http_download_async(SelfTestModule&) {
  const std::string coin = endpoint("download=1");
  assert_error([&] { httpDownload({.url = " ", .path = "coin.png"}); }, "a url of blanks raises");
  assert_error([&] { httpDownload({.url = coin, .path = " "}); }, "a path of blanks raises");
  // Four completions are expected: two failures, one download and one cached call.
  auto left = std::make_shared<int>(4);
  // Called after the assertions of a completion, so one that fails is not counted and success is
  // not reported. The function itself does not wait; the fourth completion reports.
  auto counted = [left] {
    if (--*left == 0) TEST_SUCCESS();
  };
  for (const char* failure : {"&test_error=server_error_404", "&test_error=server_error_500"})
    httpDownload({.url = coin + failure, .path = "coin.png", .onError = [counted](const HttpEvent& e) {
                    assert_(e.error == "server_error" && e.errorMsg == "伺服器回應錯誤", "download error");
                    counted();
                  }});
  httpDownload({.url = coin, .path = "coin.png", .onSuccess = [coin, counted](const HttpEvent& e) {
                  assert_(fileLayer().exists("coin.png", "tmp") && !e.cached, "downloaded");
                  counted();
                  // Started from inside the first success because the cache can only answer once
                  // the file is on disk.
                  httpDownload({.url = coin, .path = "coin.png", .cache = true,
                                .onComplete = [counted](const HttpEvent& cached) {
                                  const FILE files = fileLayer();
                                  assert_(files.exists("coin.png", "tmp") && cached.cached, "served from the cache");
                                  // Deleted only here, in the last link of the chain; any earlier
                                  // and the cached call would find no file.
                                  files.delete_("coin.png", "tmp");
                                  counted();
                                }});
                }});
}

void getOrPost(const std::string& method) {
  std::vector<Json> data;
  for (int i = 1; i <= 20; ++i) data.push_back(Json{{"input", i}, {"idx", i}});
  // Each reply is compared with the data in its own event's options, so the order of arrival does
  // not matter. Both sides go through number(), as the echo may hold text where a number was sent.
  concurrently(data, {.method = method, .json = true}, [method](const HttpEvent& e, std::size_t) {
    assert_(!e.isError && e.status == 200, method + ": " + e.error);
    assert_(number(echo(e)["input"]) == number((*e.opt.data)["input"]), method + ": echoed input");
    assert_(number(echo(e)["idx"]) == number((*e.opt.data)["idx"]), method + ": echoed idx");
  });
}
void test_http_async_get(SelfTestModule&) { getOrPost("GET"); }
void test_http_async_post(SelfTestModule&) { getOrPost("POST"); }

void test_http_async_array(SelfTestModule&) {
  std::vector<Json> data;
  for (int i = 1; i <= 20; ++i) data.push_back(Json{{"input", {1, 2, 3}}, {"idx", i}});
  concurrently(data, {.json = true}, [](const HttpEvent& e, std::size_t i) {
    assert_(!e.isError && e.status == 200, "array: " + e.error);
    const Json& input = echo(e)["input"];
    assert_(input.is_array() && input.size() == 3, "the list came back as a list");
    // Position k has to hold k + 1, so a list with its elements reordered fails even though its
    // size is right.
    for (int k = 0; k < 3; ++k) assert_(number(input[k]) == k + 1, "the list in its order");
    assert_(number(echo(e)["idx"]) == static_cast<double>(i + 1), "idx as sent");
  });
}

void test_http_sync(SelfTestModule&) {
  HttpSlot& slot = HTTP();
  for (int i = 1; i <= 20; ++i) {
    slot.request({.url = endpoint(), .data = Json{{"input", i}, {"idx", i}}, .json = true});
    // Frees the slot for the next pass; without it the second request would raise.
    WAIT(slot);
    assert_(!slot.event.isError && slot.event.status == 200, "sync: " + slot.event.error);
    assert_(number(echo(slot.event)["input"]) == i && number(echo(slot.event)["idx"]) == i, "sync: echo");
  }
  TEST_SUCCESS();
}

void cancelFiveTimes(bool withHandle) {
  HttpSlot& slot = HTTP();
  for (int i = 0; i < 5; ++i) {
    // The delay of 10 exceeds the time-out of 3000, and the cancel comes after 100, so it reaches
    // a request that is still pending.
    const auto started = slot.request({.url = endpoint(), .data = Json{{"delay", 10}}, .json = true, .timeout = 3000});
    WAIT(100);
    // A handle of 0 names no particular request and has to cancel whatever the slot is waiting
    // for. It is also what is passed when request() returned nothing.
    slot.cancel(withHandle && started ? started->handle : 0);
    // Checked before any WAIT: cancel itself has to end the waiting state, not a later callback.
    assert_(!slot.isWaiting, "the wait ends at once");
    WAIT(slot);
    const HttpEvent& e = slot.event;
    // A cancel is not an error: status 0 and isCancelled tell it apart from a time-out, which has
    // isError set and status -1.
    assert_(!e.isError && e.status == 0 && e.phase == "canceled" && e.isCancelled, "the cancel record");
  }
  TEST_SUCCESS();
}
void test_http_sync_cancel(SelfTestModule&) { cancelFiveTimes(true); }
void test_http_sync_cancel_2(SelfTestModule&) { cancelFiveTimes(false); }

void test_http_concurrent(SelfTestModule&) {
  HttpSlot& slot = HTTP();
  slot.request({.url = endpoint(), .data = Json{{"input", 1}, {"idx", 1}}, .json = true,
                .onComplete = [](const HttpEvent& e) {
                  assert_(e.status == 200 && number(echo(e)["input"]) == 1, "the first request");
                  TEST_SUCCESS();
                }});
  // No WAIT stands between the first request and these calls, so the slot is still taken and each
  // of the 20 has to raise without disturbing the first.
  for (int i = 0; i < 20; ++i)
    assert_error([&] { slot.request({.url = endpoint(), .json = true}); }, "a second request while one is pending");
  // Gives the first request time to finish; success is reported from its callback.
  WAIT(1000);
}

void test_http_mix(SelfTestModule&) {
  HttpSlot& slot = HTTP();
  for (int i = 1; i <= 20; ++i) {
    const Json data{{"input", i}, {"idx", i}};
    // Empty until the direct reply arrives, which the second wait tests. A strong capture would
    // close a ring, from this optional to the event, its options, the callback and back, and the
    // memory would not be released.
    auto direct = std::make_shared<std::optional<HttpEvent>>();
    auto inEvent = std::make_shared<bool>(false);
    httpRequest({.url = endpoint(), .data = data, .json = true,
                 // Weakly: the kept event carries this callback in its options.
                 .onComplete = [weak = std::weak_ptr(direct)](const HttpEvent& e) {
                   if (auto d = weak.lock()) *d = e;
                 }});
    slot.request({.url = endpoint(), .data = data, .json = true, .onComplete = [inEvent](const HttpEvent& e) {
                    *inEvent = HTTP().event.status == 200 && HTTP().event.json == e.json;
                  }});
    // The two transfers may finish in either order, so both are waited for before anything is
    // compared.
    WAIT(slot);
    WAIT([direct] { return !direct->has_value(); });
    assert_(*inEvent, "the reply is in the slot's event inside its onComplete");
    // Both routes carried the same data, so one assertion serves the kept event and the slot's
    // own.
    for (const HttpEvent* e : {&**direct, &slot.event})
      assert_(e->status == 200 && number(echo(*e)["input"]) == i && number(echo(*e)["idx"]) == i, "mix: echo");
  }
  TEST_SUCCESS();
}

void test_http_timeout(SelfTestModule&) {
  HttpSlot& slot = HTTP();
  slot.request({.url = endpoint(), .data = Json{{"delay", 5}}, .json = true, .timeout = 1000});
  WAIT(slot);
  const HttpEvent& e = slot.event;
  assert_(e.isError && e.isTimeout && e.status == -1 && e.response == "Timed out", "the time-out");
  // The counterpart: a delay of 1 fits within 5000, so a slow reply still counts as a success. It
  // also shows that the slot is usable after a time-out.
  slot.request({.url = endpoint(), .data = Json{{"delay", 1}}, .json = true, .timeout = 5000});
  WAIT(slot);
  assert_(!slot.event.isError && slot.event.status == 200, "within the time-out: " + slot.event.error);
  TEST_SUCCESS();
}

void test_golbal(SelfTestModule&) {
  assert_(globals().isDeclared("_HTTP"), "_HTTP declared");
  TEST_SUCCESS();
}

}  // namespace

std::shared_ptr<SelfTestModule> makeTestHttp() {
  auto m = std::make_shared<SelfTestModule>("src.test.unittest.testHttp");
  m->init = [](SelfTestModule&) {
    // Compares the text of the url, so one spelled with a host name such as localhost is refused
    // as well.
    if (APP().url.test.find(kLoopback) == std::string::npos)
      throw ProgrammingError("", std::string("只可於單機(") + kLoopback + ")測試");
  };
  m->cleanup = [](SelfTestModule&) {};
  // Decided while the module is built, so the settings have to be loaded before this function is
  // called.
  if (httpsPage())
    m->check("test_https", test_https);
  else
    m->skip("test_https", "no https page set");
  m->check("test_http_async_encrypt", test_http_async_encrypt);
  m->check("test_http_error_check", test_http_error_check);
  m->check("test_http_download_sync", test_http_download_sync);
  m->check("test_http_download_async", test_http_download_async);
  m->check("test_http_async_get", test_http_async_get);
  m->check("test_http_async_post", test_http_async_post);
  m->check("test_http_async_array", test_http_async_array);
  m->check("test_http_sync", test_http_sync);
  m->check("test_http_sync_cancel", test_http_sync_cancel);
  m->check("test_http_sync_cancel_2", test_http_sync_cancel_2);
  m->check("test_http_concurrent", test_http_concurrent);
  m->check("test_http_mix", test_http_mix);
  m->check("test_http_timeout", test_http_timeout);
  m->check("test_golbal", test_golbal);
  return m;
}

}  // namespace morvane::unittest
