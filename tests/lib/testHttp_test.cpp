// The in-app self-checks of the HTTP client, run against the self-check endpoint of the local server.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "lib/_HTTP.hpp"
#include "lib/cipher.hpp"
#include "lib/cowork.hpp"
#include "lib/fileSystem.hpp"
#include "lib/helpers.hpp"
#include "tests/harness/error_text.hpp"
#include "tests/harness/http_calls.hpp"

namespace {

using morvane::DownloadOptions;
using morvane::HttpEvent;
using morvane::HttpOptions;
using morvane::HttpSlot;
using morvane::Json;
using morvane::SYNC;
using morvane::WAIT;
using morvane::testing::errorOf;
using morvane::testing::HttpRig;

double number(const Json& v) { return morvane::toNumber(v).value_or(-1); }

class HttpSelfCheck : public ::testing::Test {
 protected:
  // One `delay` second of the endpoint lasts 250 ms, so the checks' delays and time-outs keep
  // their proportions: delay 5 outlasts a 1000 ms time-out, delay 1 fits in 5000 ms.
  HttpRig rig{morvane::testing::delaySecond(250)};
  HttpSlot& slot = morvane::HTTP();
  morvane::FILE files;

  // Runs `body` as a task and steps until it has ended; what it raised fails the test.
  void inTask(const std::function<void()>& body, int frameLimit = 3000) {
    bool ended = false;
    std::string raised;
    SYNC([&] {
      try {
        body();
      } catch (const std::exception& e) {
        raised = e.what();
      }
      ended = true;
    });
    ASSERT_TRUE(rig.stepUntil([&] { return ended; }, frameLimit)) << "the check did not end";
    EXPECT_EQ(raised, "");
  }

  // Concurrent httpRequest calls, one per data record; the events in the order of the data.
  std::vector<HttpEvent> concurrently(const std::vector<Json>& data, const HttpOptions& common) {
    std::vector<std::optional<HttpEvent>> got(data.size());
    for (std::size_t i = 0; i < data.size(); ++i) {
      HttpOptions opt = common;
      opt.url = rig.selfTest();
      opt.data = data[i];
      opt.onComplete = [&got, i](const HttpEvent& e) { got[i] = e; };
      morvane::httpRequest(std::move(opt));
    }
    EXPECT_TRUE(rig.stepUntil([&] {
      for (auto& g : got)
        if (!g) return false;
      return true;
    }));
    std::vector<HttpEvent> out;
    for (auto& g : got) out.push_back(g.value_or(HttpEvent{}));
    return out;
  }
};

TEST_F(HttpSelfCheck, test_http_async_encrypt) {
  std::vector<Json> data;
  for (int i = 1; i <= 10; ++i) data.push_back(Json{{"a", i}, {"b", i}});
  const auto events = concurrently(data, {.json = true, .encrypt = true, .timeout = 60000});
  for (int i = 1; i <= 10; ++i) {
    const HttpEvent& e = events[i - 1];
    EXPECT_FALSE(e.isError) << e.error;
    EXPECT_EQ(e.status, 200);
    ASSERT_TRUE(e.opt.data);
    EXPECT_TRUE(e.opt.data->contains("_es") && e.opt.data->contains("_time"));
    EXPECT_FALSE(e.opt.data->contains("a") || e.opt.data->contains("b"));
    ASSERT_TRUE(e.json);
    EXPECT_EQ((*e.json)["data"], (Json{{"a", i}, {"b", i}}));
  }
}

TEST_F(HttpSelfCheck, test_http_error_check) {
  struct Row {
    std::string testError;
    bool json;
    bool isError;
    std::optional<bool> isFailed;
    std::optional<std::string> error, errorMsg;
  };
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
  inTask([&] {
    EXPECT_EQ(errorOf([&] { slot.request({.url = "    "}); }), "[http] url為空字串");

    slot.request({.url = rig.selfTest(), .data = Json{{"delay", 5}}, .json = true, .timeout = 1000});
    WAIT(slot);
    EXPECT_EQ(slot.event.error, "server_timeout");
    EXPECT_EQ(slot.event.errorMsg, "伺服器沒有回應");

    for (const Row& r : rows) {
      slot.request({.url = rig.selfTest(), .data = Json{{"test_error", r.testError}}, .json = r.json});
      WAIT(slot);
      const HttpEvent& e = slot.event;
      EXPECT_EQ(e.isError, r.isError) << r.testError;
      if (r.isFailed) {
        EXPECT_EQ(e.isFailed, *r.isFailed) << r.testError;
      }
      if (r.error) {
        EXPECT_EQ(e.error, *r.error) << r.testError;
      }
      if (r.errorMsg) {
        EXPECT_EQ(e.errorMsg, *r.errorMsg) << r.testError;
      }
      if (r.testError.rfind("success", 0) == 0) {
        EXPECT_EQ(e.status, 200) << r.testError;
      }
      if (r.testError == "success_json") {
        EXPECT_EQ((*e.json)["data"], (Json{{"a", 1}, {"b", 2}}));
      }
    }
  });
}

TEST_F(HttpSelfCheck, test_http_download_sync) {
  const std::string coin = rig.selfTest("download=1");
  files.delete_("coin.png", "tmp");
  EXPECT_FALSE(files.exists("coin.png", "tmp"));
  inTask([&] {
    EXPECT_NE(errorOf([&] { slot.download({.url = " ", .path = "coin.png"}); }), "(no error)");
    EXPECT_NE(errorOf([&] { slot.download({.url = coin, .path = " "}); }), "(no error)");
    for (const char* failure : {"&test_error=server_error_404", "&test_error=server_error_500"}) {
      slot.download({.url = coin + failure, .path = "coin.png"});
      WAIT(slot);
      EXPECT_EQ(slot.event.error, "server_error") << failure;
      EXPECT_EQ(slot.event.errorMsg, "伺服器回應錯誤") << failure;
    }
    slot.download({.url = coin, .path = "coin.png"});
    WAIT(slot);
    EXPECT_TRUE(files.exists("coin.png", "tmp"));
    EXPECT_FALSE(slot.event.cached);

    slot.download({.url = coin, .path = "coin.png", .cache = true, .expire = 0});
    WAIT(slot);
    EXPECT_TRUE(files.exists("coin.png", "tmp"));
    EXPECT_TRUE(slot.event.cached);
    files.delete_("coin.png", "tmp");
  });
  EXPECT_FALSE(files.exists("coin.png", "tmp"));
}

TEST_F(HttpSelfCheck, test_http_download_async) {
  const std::string coin = rig.selfTest("download=1");
  EXPECT_NE(errorOf([&] { morvane::httpDownload({.url = " ", .path = "coin.png"}); }), "(no error)");
  EXPECT_NE(errorOf([&] { morvane::httpDownload({.url = coin, .path = " "}); }), "(no error)");
  std::vector<std::string> seen;
  for (const char* failure : {"&test_error=server_error_404", "&test_error=server_error_500"})
    morvane::httpDownload({.url = coin + failure, .path = "coin.png", .onError = [&](const HttpEvent& e) {
                             seen.push_back(e.error + " " + e.errorMsg);
                           }});
  morvane::httpDownload({.url = coin, .path = "coin.png", .onSuccess = [&](const HttpEvent& e) {
                           seen.push_back(files.exists("coin.png", "tmp") && !e.cached ? "fetched" : "?");
                           morvane::httpDownload({.url = coin, .path = "coin.png", .cache = true,
                                                  .onComplete = [&](const HttpEvent& cached) {
                                                    seen.push_back(files.exists("coin.png", "tmp") && cached.cached ? "cached" : "?");
                                                    files.delete_("coin.png", "tmp");
                                                  }});
                         }});
  ASSERT_TRUE(rig.stepUntil([&] { return seen.size() == 4; }));
  // The replies come in any order; the cached download follows the plain one.
  EXPECT_EQ(std::erase(seen, "server_error 伺服器回應錯誤"), 2u);
  EXPECT_EQ(seen, (std::vector<std::string>{"fetched", "cached"}));
  EXPECT_FALSE(files.exists("coin.png", "tmp"));
}

TEST_F(HttpSelfCheck, test_http_async_get_post_and_array) {
  for (const char* method : {"GET", "POST"}) {
    std::vector<Json> data;
    for (int i = 1; i <= 20; ++i) data.push_back(Json{{"input", i}, {"idx", i}});
    const auto events = concurrently(data, {.method = method, .json = true});
    for (const HttpEvent& e : events) {
      ASSERT_FALSE(e.isError) << method << " " << e.error;
      EXPECT_EQ(e.status, 200);
      const Json& echo = (*e.json)["data"];
      EXPECT_EQ(number(echo["input"]), number((*e.opt.data)["input"])) << method;
      EXPECT_EQ(number(echo["idx"]), number((*e.opt.data)["idx"])) << method;
    }
  }
  std::vector<Json> lists;
  for (int i = 1; i <= 20; ++i) lists.push_back(Json{{"input", {1, 2, 3}}, {"idx", i}});
  const auto events = concurrently(lists, {.json = true});
  for (std::size_t i = 0; i < events.size(); ++i) {
    ASSERT_FALSE(events[i].isError) << events[i].error;
    const Json& echo = (*events[i].json)["data"];
    ASSERT_TRUE(echo["input"].is_array());
    ASSERT_EQ(echo["input"].size(), 3u);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(number(echo["input"][k]), k + 1);
    EXPECT_EQ(number(echo["idx"]), static_cast<double>(i + 1));
  }
}

TEST_F(HttpSelfCheck, test_http_sync) {
  inTask([&] {
    for (int i = 1; i <= 20; ++i) {
      slot.request({.url = rig.selfTest(), .data = Json{{"input", i}, {"idx", i}}, .json = true});
      WAIT(slot);
      ASSERT_FALSE(slot.event.isError) << slot.event.error;
      EXPECT_EQ(slot.event.status, 200);
      EXPECT_EQ(number((*slot.event.json)["data"]["input"]), i);
      EXPECT_EQ(number((*slot.event.json)["data"]["idx"]), i);
    }
  });
}

TEST_F(HttpSelfCheck, test_http_sync_cancel_with_and_without_the_handle) {
  for (const bool withHandle : {true, false}) {
    inTask([&] {
      for (int i = 0; i < 5; ++i) {
        const auto started = slot.request({.url = rig.selfTest(), .data = Json{{"delay", 10}}, .json = true, .timeout = 3000});
        morvane::WAIT(100);
        slot.cancel(withHandle ? started->handle : 0);
        const auto frame = rig.rt.engine.frameCount();
        WAIT(slot);
        EXPECT_EQ(rig.rt.engine.frameCount(), frame) << "the wait ends at once";
        EXPECT_FALSE(slot.event.isError);
        EXPECT_EQ(slot.event.status, 0);
        EXPECT_EQ(slot.event.phase, "canceled");
        EXPECT_TRUE(slot.event.isCancelled);
      }
    });
  }
}

TEST_F(HttpSelfCheck, test_http_concurrent) {
  std::optional<HttpEvent> first;
  slot.request({.url = rig.selfTest(), .data = Json{{"input", 1}, {"idx", 1}}, .json = true,
                .onComplete = [&](const HttpEvent& e) { first = e; }});
  for (int i = 0; i < 20; ++i)
    EXPECT_EQ(errorOf([&] { slot.request({.url = rig.selfTest(), .json = true}); }),
              "http:request()不可同時呼叫多次, 請以 httpRequest() 取代");
  rig.rt.engine.advance(1000);
  ASSERT_TRUE(rig.stepUntil([&] { return first.has_value(); }));
  EXPECT_EQ(first->status, 200);
  EXPECT_EQ(number((*first->json)["data"]["input"]), 1);
}

TEST_F(HttpSelfCheck, test_http_mix) {
  inTask([&] {
    for (int i = 1; i <= 20; ++i) {
      const Json data{{"input", i}, {"idx", i}};
      std::optional<HttpEvent> direct;
      bool inEventAlready = false;
      morvane::httpRequest({.url = rig.selfTest(), .data = data, .json = true,
                            .onComplete = [&](const HttpEvent& e) { direct = e; }});
      slot.request({.url = rig.selfTest(), .data = data, .json = true, .onComplete = [&](const HttpEvent& e) {
                      inEventAlready = slot.event.status == 200 && slot.event.json == e.json;
                    }});
      WAIT(slot);
      WAIT([&] { return !direct.has_value(); });
      EXPECT_TRUE(inEventAlready);
      for (const HttpEvent* e : {&*direct, &slot.event}) {
        EXPECT_EQ(e->status, 200);
        EXPECT_EQ(number((*e->json)["data"]["input"]), i);
        EXPECT_EQ(number((*e->json)["data"]["idx"]), i);
      }
    }
  });
}

TEST_F(HttpSelfCheck, test_http_timeout) {
  inTask([&] {
    slot.request({.url = rig.selfTest(), .data = Json{{"delay", 5}}, .json = true, .timeout = 1000});
    WAIT(slot);
    EXPECT_TRUE(slot.event.isError);
    EXPECT_TRUE(slot.event.isTimeout);
    EXPECT_EQ(slot.event.status, -1);
    EXPECT_EQ(slot.event.response, "Timed out");

    slot.request({.url = rig.selfTest(), .data = Json{{"delay", 1}}, .json = true, .timeout = 5000});
    WAIT(slot);
    EXPECT_FALSE(slot.event.isError) << slot.event.error;
    EXPECT_EQ(slot.event.status, 200);
  });
}

TEST_F(HttpSelfCheck, test_golbal) {
  EXPECT_TRUE(morvane::globals().isDeclared("_HTTP"));
  EXPECT_EQ(&morvane::HTTP(), &slot);
}

}  // namespace
