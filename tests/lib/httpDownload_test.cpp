#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/io/files.hpp"
#include "lib/fileSystem.hpp"
#include "lib/httpEx.hpp"
#include "tests/harness/error_text.hpp"
#include "tests/harness/http_calls.hpp"

namespace {

using morvane::DownloadOptions;
using morvane::HttpEvent;
using morvane::testing::CallRecord;
using morvane::testing::HttpRig;
using morvane::testing::recorded;

class Download : public ::testing::Test {
 protected:
  HttpRig rig{morvane::testing::delaySecond(50)};
  morvane::FILE files;

  std::string coinUrl(const std::string& extra = "") const { return rig.selfTest("download=1" + extra); }
  std::string pathOf(const std::string& name) const { return *files.getPath(name, "tmp"); }

  // Starts the download and steps until it completes.
  CallRecord downloadToEnd(DownloadOptions opt) {
    CallRecord rec;
    morvane::httpDownload(recorded(std::move(opt), rec));
    EXPECT_TRUE(rig.stepUntil([&] { return rec.done(); })) << "no answer";
    return rec;
  }
};

TEST_F(Download, FailedDownloadsLeaveNoFileAndAreNeverServedFromTheCache) {
  for (const char* failure : {"server_error_404", "server_error_500"}) {
    const CallRecord rec = downloadToEnd({.url = coinUrl(std::string("&test_error=") + failure), .path = "coin.png"});
    EXPECT_EQ(rec.order, (std::vector<std::string>{"error", "complete"})) << failure;
    const HttpEvent& e = *rec.event;
    EXPECT_TRUE(e.isError);
    EXPECT_EQ(e.error, "server_error");
    EXPECT_EQ(e.errorMsg, "伺服器回應錯誤");
    EXPECT_EQ(e.errorTitle, "");
    EXPECT_EQ(e.status, failure == std::string("server_error_404") ? 404 : 500);
    EXPECT_FALSE(files.exists("coin.png", "tmp")) << failure;
  }
  // A download cut off by its time-out leaves nothing behind either.
  const CallRecord slow = downloadToEnd({.url = coinUrl("&delay=20"), .path = "slow/coin.png", .timeout = 500});
  EXPECT_TRUE(slow.event->isError);
  EXPECT_TRUE(eng::io::list(pathOf("slow")).value_or(std::vector<std::string>{}).empty());

  // So the cache has nothing to serve: the file is fetched.
  const CallRecord good = downloadToEnd({.url = coinUrl(), .path = "coin.png", .cache = true});
  EXPECT_EQ(good.order, (std::vector<std::string>{"success", "complete"}));
  const HttpEvent& e = *good.event;
  EXPECT_FALSE(e.isError);
  EXPECT_FALSE(e.cached);
  EXPECT_EQ(e.status, 200);
  EXPECT_EQ(e.phase, "ended");
  EXPECT_EQ(e.dir, "tmp");
  EXPECT_EQ(e.path, "coin.png");
  EXPECT_EQ(e.url, coinUrl());
  EXPECT_TRUE(eng::io::imageLoadable(pathOf("coin.png")).ok);
}

TEST_F(Download, ThePresentFileServesUntilItExpires) {
  const std::string path = pathOf("logo/zh_tw_2/coin.png");
  ASSERT_TRUE(eng::io::mkdirs(pathOf("logo/zh_tw_2")));
  ASSERT_TRUE(eng::io::writeAll(path, "kept"));
  const double written = eng::io::attributes(path)->modification;
  const DownloadOptions cached{.url = coinUrl(), .path = "logo/zh_tw_2/coin.png", .cache = true};

  // No expiry: served at once, also offline, without a request.
  eng::net::setConnection({.isConnected = false});
  CallRecord rec;
  EXPECT_FALSE(morvane::httpDownload(recorded(cached, rec)));
  EXPECT_EQ(rec.order, (std::vector<std::string>{"success", "complete"})) << "reported before returning";
  EXPECT_TRUE(rec.event->cached);
  EXPECT_EQ(rec.event->path, "logo/zh_tw_2/coin.png");
  EXPECT_EQ(eng::net::http().pending(), 0u);
  eng::net::setConnection({});

  DownloadOptions aging = cached;
  aging.expire = 600;
  rig.rt.engine.wall().set(written + 300);
  CallRecord young;
  morvane::httpDownload(recorded(aging, young));
  EXPECT_TRUE(young.done() && young.event->cached) << "300 s old with 600 s to live";

  rig.rt.engine.wall().set(written + 900);
  rig.rt.log.clear();
  const CallRecord stale = downloadToEnd(aging);
  EXPECT_FALSE(stale.event->cached);
  EXPECT_FALSE(stale.event->isError);
  EXPECT_EQ(rig.rt.log.front(), "cache expire: tmp:logo/zh_tw_2/coin.png");
  EXPECT_NE(eng::io::readAll(path), "kept");

  // Without the cache a present file is always fetched.
  ASSERT_TRUE(eng::io::writeAll(path, "kept"));
  DownloadOptions plain = cached;
  plain.cache = false;
  EXPECT_TRUE(morvane::httpDownload(plain));
  EXPECT_EQ(eng::net::http().pending(), 1u);
}

using FileTimesDownloadCache = Download;

TEST_F(FileTimesDownloadCache, AgesFollowTheVirtualClockAndAFutureStampHasExpired) {
  auto& wall = rig.rt.engine.wall();
  wall.set(2'000'000);
  const DownloadOptions aging{.url = coinUrl(), .path = "coin.png", .cache = true, .expire = 600};
  const CallRecord first = downloadToEnd(aging);
  ASSERT_FALSE(first.event->isError);
  EXPECT_FALSE(first.event->cached);
  EXPECT_EQ(eng::io::attributes(pathOf("coin.png"))->modification, 2'000'000) << "stamped on arrival";

  wall.advance(599);
  CallRecord young;
  morvane::httpDownload(recorded(aging, young));
  EXPECT_TRUE(young.done() && young.event->cached);
  wall.advance(2);
  EXPECT_FALSE(downloadToEnd(aging).event->cached) << "601 s old";

  ASSERT_TRUE(eng::io::setModification(pathOf("coin.png"), wall.now() + 3600));
  const CallRecord future = downloadToEnd(aging);
  EXPECT_FALSE(future.event->cached) << "a file stamped later than now has expired";
  EXPECT_FALSE(future.event->isError);
}

TEST_F(Download, OfflineDownloadsFailAtOnceWithTheirOwnTexts) {
  struct Case {
    bool mobile;
    std::string error, msg;
  };
  for (const Case& c : {Case{false, "no_internet_connection_with_wifi", "無法連上網際網路"},
                        Case{true, "no_internet_connection_without_wifi", "網路不穩定，請稍候再試"}}) {
    eng::net::setConnection({.isConnected = false, .isMobile = c.mobile});
    CallRecord rec;
    EXPECT_FALSE(morvane::httpDownload(recorded(DownloadOptions{.url = "http://cdn.example/a.png", .path = "a.png"}, rec)));
    EXPECT_EQ(rec.order, (std::vector<std::string>{"error", "complete"}));
    EXPECT_EQ(rec.event->error, c.error);
    EXPECT_EQ(rec.event->errorMsg, c.msg);
    EXPECT_EQ(rec.event->errorTitle, "稍候再試");
    EXPECT_FALSE(rec.event->isConnected);
    EXPECT_EQ(rec.event->isWifi, !c.mobile);
  }
}

TEST_F(Download, BlankUrlOrPathReportsAndThenRaises) {
  for (const DownloadOptions& bad : {DownloadOptions{.url = "  ", .path = "coin.png"},
                                     DownloadOptions{.url = "http://127.0.0.1/x", .path = " "},
                                     DownloadOptions{.url = "http://127.0.0.1/x", .path = "a", .dir = " "}}) {
    CallRecord rec;
    EXPECT_EQ(morvane::testing::errorOf([&] { morvane::httpDownload(recorded(bad, rec)); }),
              "[http] url 或 path 或 dir 為空字串");
    EXPECT_EQ(rec.order, (std::vector<std::string>{"error", "complete"}));
    EXPECT_EQ(rec.event->error, "url_or_path_or_dir_is_nil");
  }
}

TEST_F(Download, FoundationPathsOutsideTheDirectoryAreRefused) {
  struct Case {
    std::string path, dir;
  };
  const std::string outside = pathOf("..") + "/escaped.png";
  for (const Case& c : {Case{"../escaped.png", "tmp"}, Case{"logo/../../escaped.png", "tmp"}, Case{"logo/..", "tmp"},
                        Case{outside, "tmp"}, Case{outside, "url"}, Case{"coin.png", "url"}}) {
    CallRecord rec;
    EXPECT_FALSE(morvane::httpDownload(recorded(DownloadOptions{.url = coinUrl(), .path = c.path, .dir = c.dir}, rec)));
    EXPECT_EQ(rec.order, (std::vector<std::string>{"error", "complete"})) << c.path;
    EXPECT_EQ(rec.event->error, "invalid_path") << c.path;
    EXPECT_EQ(eng::net::http().pending(), 0u) << c.path;
  }
  rig.stepUntil([] { return false; }, 60);
  EXPECT_FALSE(eng::io::exists(outside));
  // Sub-folders and names holding dots stay allowed.
  const CallRecord ok = downloadToEnd({.url = coinUrl(), .path = "logo/..a/b..png"});
  EXPECT_FALSE(ok.event->isError);
  EXPECT_TRUE(eng::io::exists(pathOf("logo/..a/b..png")));
}

TEST(DownloadDelay, StartsAfterTheDelayDividedByTheSpeed) {
  HttpRig rig{morvane::testing::delaySecond(50), true, 2};
  std::vector<std::string> seen;
  double startedAt = -1;
  CallRecord rec;
  const double calledAt = rig.rt.engine.nowMs();
  const auto started = morvane::httpDownload(recorded(
      DownloadOptions{.url = rig.selfTest("download=1"),
                      .path = "coin.png",
                      .delay = 200,
                      .onDelay = [&](const HttpEvent& e) { seen.push_back(e.timer && e.timer->isActive() ? "delay" : "?"); },
                      .onDownload = [&](const HttpEvent& e) {
                        seen.push_back(e.handle != 0 ? "download" : "?");
                        startedAt = rig.rt.engine.nowMs();
                      }},
      rec));
  EXPECT_FALSE(started);
  EXPECT_EQ(seen, (std::vector<std::string>{"delay"})) << "told the timer before returning";
  ASSERT_TRUE(rig.stepUntil([&] { return rec.done(); }));
  EXPECT_EQ(seen, (std::vector<std::string>{"delay", "download"}));
  EXPECT_GE(startedAt - calledAt, 100);
  EXPECT_LT(startedAt - calledAt, 200) << "200 ms at speed 2";
  EXPECT_FALSE(rec.event->isError);
}

}  // namespace
