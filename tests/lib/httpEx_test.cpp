#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lib/cipher.hpp"
#include "lib/httpEx.hpp"
#include "tests/harness/error_text.hpp"
#include "tests/harness/http_calls.hpp"

namespace {

using morvane::HttpEvent;
using morvane::HttpOptions;
using morvane::Json;
using morvane::testing::CallRecord;
using morvane::testing::HttpRig;
using morvane::testing::requestToEnd;
using Fault = morvane::server::Fault;

// ---------------------------------------------------------------- encoding

TEST(HttpEncoding, PercentEncodingOfTextsAndItsReverse) {
  EXPECT_EQ(morvane::urlencode("a b\n"), "a+b%0D%0A");
  EXPECT_EQ(morvane::urlencode("a b\n", true), "a%20b%0D%0A");
  EXPECT_EQ(morvane::urlencode("Az09-_.~"), "Az09-_.~");
  EXPECT_EQ(morvane::urlencode("&=+/?%中"), "%26%3D%2B%2F%3F%25%E4%B8%AD");
  EXPECT_EQ(morvane::urlencode(""), "");

  for (const std::string text : {"a b\nc", "&=+/?% 中文\n\n", "100%", "%zz%4"}) {
    EXPECT_EQ(morvane::urldecode(morvane::urlencode(text)), text) << text;
    EXPECT_EQ(morvane::urldecode(morvane::urlencode(text, true), true), text) << text;
  }
  EXPECT_EQ(morvane::urldecode("a+b%20c"), "a b c");
  EXPECT_EQ(morvane::urldecode("a+b%20c", true), "a+b c");
}

TEST(HttpEncoding, FormFieldsListsAndNumbers) {
  EXPECT_EQ(morvane::formEncode(Json{{"f", {1, 2, 3}}}), "f[]=1&f[]=2&f[]=3");
  EXPECT_EQ(morvane::formEncode(Json{{"r", {{"x", "a b"}, {"y", 2}}}}), "r[]=a+b&r[]=2") << "a record's keys are dropped";
  EXPECT_EQ(morvane::formEncode(Json{{"n", 0.1}, {"big", 1e19}, {"whole", 3.0}, {"t", true}}),
            "n=0.1&big=1e+19&whole=3&t=true");
  EXPECT_EQ(morvane::formEncode(Json{{"gone", nullptr}, {"empty", Json::array()}, {"a", ""}}), "a=");
  EXPECT_EQ(morvane::formEncode(Json::object()), "");
}

TEST(HttpEncoding, QueryGoesIntoTheUrlForGetAndDeleteAndIntoTheBodyOtherwise) {
  struct Case {
    std::string method, url;
    std::optional<Json> data;
    std::string wantUrl;
    std::optional<std::string> wantBody;
  };
  const std::vector<Case> cases = {
      {"GET", "http://h/p?a=1", Json{{"b", 2}}, "http://h/p?a=1&b=2", std::nullopt},
      {"GET", "http://h/p", Json{{"b", 2}}, "http://h/p?b=2", std::nullopt},
      {"GET", "http://h/p?a=1", std::nullopt, "http://h/p?a=1", std::nullopt},
      {"GET", "http://h/p", Json::object(), "http://h/p", std::nullopt},
      {"DELETE", "http://h/p", Json{{"k", "a b"}}, "http://h/p?k=a+b", std::nullopt},
      {"POST", "http://h/p", Json{{"k", "a b"}}, "http://h/p", "k=a+b"},
      {"POST", "http://h/p", Json::object(), "http://h/p", ""},
      {"POST", "http://h/p", std::nullopt, "http://h/p", std::nullopt},
  };
  for (const Case& c : cases) {
    HttpOptions opt{.url = c.url, .method = c.method, .data = c.data};
    morvane::buildQueryString(opt);
    EXPECT_EQ(opt.url, c.wantUrl) << c.method << " " << c.url;
    EXPECT_EQ(opt.body, c.wantBody) << c.method << " " << c.url;
  }
}

// ---------------------------------------------------------------- against the local server

class Http : public ::testing::Test {
 protected:
  HttpRig rig{morvane::testing::delaySecond(50)};  // `delay` = 20 answers after one second

  void answerWith(Fault fault) { rig.server.switches().setFault("_test/test_http.php", std::move(fault)); }
  HttpEvent get(HttpOptions opt) {
    if (opt.url.empty()) opt.url = rig.selfTest();
    return requestToEnd(rig, std::move(opt));
  }
};

TEST_F(Http, FieldsListsAndTextsArriveAsSentByGetAndPost) {
  const Json data{{"input", "a b&c=d+e\n中"}, {"list", {1, 2, 3}}, {"idx", 5}};
  for (const char* method : {"GET", "POST"}) {
    const Json mine{{"friendRow", 3}};  // a caller's own field rides along, unsent
    const HttpEvent e = get({.method = method, .data = data, .json = true, .extra = mine});
    ASSERT_FALSE(e.isError) << method << " " << e.error;
    EXPECT_EQ(e.status, 200);
    const Json& echo = (*e.json)["data"];
    EXPECT_EQ(echo["input"], "a b&c=d+e\n中") << method;
    EXPECT_EQ(echo["list"], (Json{"1", "2", "3"})) << method;
    EXPECT_EQ(echo["idx"], "5") << method;
    EXPECT_EQ(e.error, "");
    EXPECT_EQ(e.errorMsg, "");
    EXPECT_EQ(e.opt.method, method);
    EXPECT_EQ(e.opt.extra, mine) << method;
    EXPECT_FALSE(echo.contains("friendRow")) << method;
  }
}

TEST_F(Http, EnvelopeCodesAndShapesClassifyRowByRow) {
  struct Row {
    std::string body;
    bool json, noCheck;
    bool isError, isFailed;
    std::string error, errorMsg, errorTitle;
  };
  const std::string deep = std::string(20000, '[') + std::string(20000, ']');
  const std::vector<Row> rows = {
      {R"({"code":0})", true, false, true, false, "json_code_0", "伺服器回傳錯誤", "請稍候再試"},
      {R"({"code":0,"data":{"error":"E"}})", true, false, true, false, "E", "伺服器回傳錯誤", "請稍候再試"},
      {R"({"code":0,"data":{"error":"E","errorMsg":"M","errorTitle":"T"}})", true, false, true, false, "E", "M", "T"},
      {R"({"code":1,"data":{"a":1}})", true, false, false, false, "", "", ""},
      {R"({"code":1})", true, false, true, false, "server_data_is_nil", "伺服器回應格式錯誤", "請稍候再試"},
      {R"({"code":1,"data":null})", true, false, true, false, "server_data_is_nil", "伺服器回應格式錯誤", "請稍候再試"},
      {R"({"code":1})", true, true, false, false, "", "", ""},
      {R"({"code":2,"data":{"error":"user_not_found"}})", true, false, false, true, "user_not_found", "伺服器處理錯誤", "請稍候再試"},
      {R"({"code":2,"data":{"errorMsg":"M","errorTitle":"T"}})", true, false, false, true, "json_code_2", "M", "請稍候再試"},
      {R"({"code":"2","data":{}})", true, false, false, true, "json_code_2", "伺服器處理錯誤", "請稍候再試"},
      {R"({"code":2})", true, false, true, true, "server_data_is_nil", "伺服器回應格式錯誤", "請稍候再試"},
      {R"({"code":3,"data":{}})", true, false, true, false, "server_maintenance", "停機維護中，請稍候再試", "非常抱歉"},
      {R"({"code":3,"data":{"errorMsg":"M"}})", true, false, true, false, "server_maintenance", "M", "非常抱歉"},
      {R"({"code":7,"data":"x"})", true, false, false, false, "", "", ""},
      {R"({"data":{}})", true, false, false, false, "", "", ""},
      {"[]", true, false, true, false, "server_data_is_nil", "伺服器回應格式錯誤", "請稍候再試"},
      {"[]", true, true, false, false, "", "", ""},
      {"123", true, false, true, false, "json_is_not_table", "伺服器回應格式錯誤", "請稍候再試"},
      {"null", true, false, true, false, "json_is_nil", "伺服器回應格式錯誤", "請稍候再試"},
      {"<b>Fatal error</b>", true, false, true, false, "json_is_nil", "伺服器回應格式錯誤", "請稍候再試"},
      {deep, true, true, true, false, "json_is_nil", "伺服器回應格式錯誤", "請稍候再試"},
      {"<b>Fatal error</b>", false, false, false, false, "", "", ""},
  };
  for (const Row& r : rows) {
    answerWith({.kind = Fault::Kind::Body, .body = r.body});
    const HttpEvent e = get({.json = r.json, .noCheckJsonCode = r.noCheck});
    const std::string what = r.body.substr(0, 60) + (r.json ? " json" : "") + (r.noCheck ? " noCheck" : "");
    EXPECT_EQ(e.isError, r.isError) << what;
    EXPECT_EQ(e.isFailed, r.isFailed) << what;
    EXPECT_EQ(e.error, r.error) << what;
    EXPECT_EQ(e.errorMsg, r.errorMsg) << what;
    EXPECT_EQ(e.errorTitle, r.errorTitle) << what;
    EXPECT_EQ(e.status, 200) << what;
    EXPECT_EQ(e.response, r.body) << what;
    EXPECT_EQ(e.json.has_value(), r.json && r.error != "json_is_nil") << what;
  }
}

TEST_F(Http, BadStatusesAndTransportFailuresAreErrorsWithTheirTexts) {
  answerWith({.kind = Fault::Kind::Status500});
  HttpEvent e = get({.json = true});
  EXPECT_TRUE(e.isError);
  EXPECT_EQ(e.status, 500);
  EXPECT_EQ(e.error, "server_error");
  EXPECT_EQ(e.errorMsg, "伺服器回應錯誤");
  EXPECT_EQ(e.errorTitle, "請稍候再試");
  EXPECT_FALSE(e.json) << "a bad status is not decoded";

  // A loopback port that nobody listens on refuses the connection.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), len), 0);
  ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  const std::string refused = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/x";
  e = get({.url = refused, .json = true});
  ::close(fd);
  EXPECT_TRUE(e.isError);
  EXPECT_FALSE(e.isTimeout);
  EXPECT_EQ(e.status, -1);
  EXPECT_EQ(e.error, "server_error");
  EXPECT_EQ(e.errorMsg, "連線伺服器錯誤");
  EXPECT_EQ(e.errorTitle, "請稍候再試");
}

TEST_F(Http, OfflineRequestsFailAtOnceUnlessTheyAreLocal) {
  struct Case {
    bool mobile;
    std::string error, msg;
  };
  for (const Case& c : {Case{false, "no_internet_connection_with_wifi", "無法連上網際網路"},
                        Case{true, "no_internet_connection_without_wifi", "網路不穩定"}}) {
    eng::net::setConnection({.isConnected = false, .isMobile = c.mobile});
    CallRecord rec;
    const auto started = morvane::httpRequest(morvane::testing::recorded(HttpOptions{.url = "http://game.example/x"}, rec));
    EXPECT_FALSE(started) << "nothing was sent";
    EXPECT_EQ(rec.order, (std::vector<std::string>{"error", "complete"})) << "reported before returning";
    ASSERT_TRUE(rec.event);
    EXPECT_EQ(rec.event->error, c.error);
    EXPECT_EQ(rec.event->errorMsg, c.msg);
    EXPECT_EQ(rec.event->errorTitle, "請稍候再試");
    EXPECT_FALSE(rec.event->isConnected);
    EXPECT_EQ(rec.event->isWifi, !c.mobile);
  }
  // The local server stands in for the network: it is reached while offline.
  const HttpEvent e = get({.json = true});
  EXPECT_FALSE(e.isError) << e.error;
  EXPECT_TRUE(e.isConnected);
  EXPECT_TRUE(e.isWifi);
}

TEST_F(Http, TimeOutsBelow500AreSecondsAndFromThereMilliseconds) {
  struct Case {
    double given;
    double seconds;
    bool timesOut;  // against a reply that takes one second
  };
  const std::vector<Case> cases = {{30, 30, false}, {499, 499, false}, {500, 0.5, true}, {2000, 2, false}};
  std::vector<CallRecord> recs(cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    double beforeEncoding = -1;
    morvane::httpRequest(morvane::testing::recorded(
        HttpOptions{.url = rig.selfTest(),
                    .data = Json{{"delay", 20}},
                    .json = true,
                    .timeout = cases[i].given,
                    .onBefore = [&](HttpOptions& o) { beforeEncoding = *o.timeout; }},
        recs[i]));
    EXPECT_DOUBLE_EQ(beforeEncoding, cases[i].seconds) << cases[i].given;
  }
  ASSERT_TRUE(rig.stepUntil([&] { return std::all_of(recs.begin(), recs.end(), [](auto& r) { return r.done(); }); }));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const HttpEvent& e = *recs[i].event;
    EXPECT_DOUBLE_EQ(*e.opt.timeout, cases[i].seconds) << cases[i].given;
    EXPECT_EQ(e.isTimeout, cases[i].timesOut) << cases[i].given;
    if (cases[i].timesOut) {
      EXPECT_EQ(e.error, "server_timeout");
      EXPECT_EQ(e.errorMsg, "伺服器沒有回應");
      EXPECT_EQ(e.errorTitle, "請稍候再試");
      EXPECT_EQ(e.status, -1);
      EXPECT_EQ(e.response, "Timed out");
    } else {
      EXPECT_FALSE(e.isError) << cases[i].given << " " << e.error;
    }
  }
  // Without a time-out the configuration's `http` entry (10000 ms) holds.
  EXPECT_DOUBLE_EQ(*get({}).opt.timeout, 10);
}

TEST_F(Http, EncryptedBodiesCarryOnlyEsAndTimeAndDecipherToTheFields) {
  rig.rt.engine.wall().set(1522000123.75);
  const Json data{{"a", 3}, {"b", "x y&z"}, {"c", {1, 2}}, {"d", {{"k", true}}}};
  for (const char* method : {"GET", "POST"}) {
    const HttpEvent e = get({.method = method, .data = data, .json = true, .encrypt = true});
    ASSERT_FALSE(e.isError) << e.error;
    const Json& sent = *e.opt.data;
    EXPECT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent["_time"], 1522000123);
    EXPECT_EQ(morvane::opensslDecode(std::optional<std::string_view>(sent["_es"].get<std::string>())), data.dump());
    EXPECT_EQ((*e.json)["data"], data) << method << ": the server deciphers the fields with their JSON types";
  }
  // Without data nothing is enciphered and nothing is sent.
  const HttpEvent none = get({.method = "POST", .json = true, .encrypt = true});
  EXPECT_FALSE(none.opt.data);
  EXPECT_FALSE(none.opt.body);
  EXPECT_FALSE(none.isError) << none.error;
}

TEST_F(Http, ConditionalRequestsTellNewFromUnchangedAndFailOnOtherStatuses) {
  const std::string url = rig.server.apiBase() + "update/update_data.lua";
  const HttpEvent first = get({.url = url});
  ASSERT_EQ(first.status, 200);
  EXPECT_FALSE(first.isModified.has_value()) << "a request without If-None-Match is not conditional";
  const std::string etag = first.responseHeaders.get("ETag").value_or("");
  ASSERT_FALSE(etag.empty());

  const HttpEvent same = get({.url = url, .headers = {{"If-None-Match", etag}}});
  EXPECT_EQ(same.status, 304);
  EXPECT_FALSE(same.isError);
  EXPECT_EQ(same.isModified, false);

  const HttpEvent changed = get({.url = url, .headers = {{"If-None-Match", "\"older\""}}});
  EXPECT_EQ(changed.status, 200);
  EXPECT_FALSE(changed.isError);
  EXPECT_EQ(changed.isModified, true);
  EXPECT_EQ(changed.response, first.response);

  rig.server.switches().setFault("update/update_data", {.kind = Fault::Kind::Status500});
  const HttpEvent broken = get({.url = url, .headers = {{"If-None-Match", etag}}});
  EXPECT_EQ(broken.status, 500);
  EXPECT_TRUE(broken.isError) << "a failure never counts as a success";
  EXPECT_EQ(broken.error, "server_error");
  EXPECT_EQ(broken.errorMsg, "伺服器回應錯誤");
  EXPECT_EQ(broken.isModified, false);
}

TEST_F(Http, ABlankUrlReportsAndThenRaises) {
  CallRecord rec;
  const std::string raised = morvane::testing::errorOf(
      [&] { morvane::httpRequest(morvane::testing::recorded(HttpOptions{.url = " \t "}, rec)); });
  EXPECT_EQ(raised, "[http] url為空字串");
  EXPECT_EQ(rec.order, (std::vector<std::string>{"error", "complete"}));
  ASSERT_TRUE(rec.event);
  EXPECT_TRUE(rec.event->isError);
  EXPECT_EQ(rec.event->error, "url_is_nil");
  EXPECT_EQ(rec.event->errorMsg, "");
}

TEST_F(Http, ACancelledRequestNeverReports) {
  CallRecord rec;
  const auto started = morvane::httpRequest(
      morvane::testing::recorded(HttpOptions{.url = rig.selfTest(), .data = Json{{"delay", 2}}}, rec));
  ASSERT_TRUE(started);
  morvane::httpCancel(started->handle);
  morvane::httpCancel(0);
  for (int i = 0; i < 30; ++i) rig.rt.engine.step();
  EXPECT_TRUE(rec.order.empty());
  EXPECT_EQ(eng::net::http().pending(), 0u);
}

TEST_F(Http, FailureLogsLeaveTheQueryOut) {
  answerWith({.kind = Fault::Kind::Status500});
  get({.data = Json{{"access_token", "SECRET-TOKEN"}}});
  const auto& log = rig.rt.log;
  EXPECT_NE(std::find(log.begin(), log.end(), "[httpRequest] ERROR"), log.end());
  for (const std::string& line : log) EXPECT_EQ(line.find("SECRET-TOKEN"), std::string::npos) << line;
}

}  // namespace
