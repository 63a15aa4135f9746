/*
 * Runs the SERVER() calls against a local server: log posts, the version check and player
 * profiles. Log tests wait for a line in the debug log and then read the server's logs table, so
 * both ends are looked at. Version tests put a fault or a fixed body on version/ and run the check
 * as a task, because it suspends its caller until there is an outcome. The check goes through the
 * shared HTTP() slot, whose event can be read afterwards, while profile calls report through their
 * own callbacks and may overlap.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/device.hpp"
#include "lib/_SERVER.hpp"
#include "lib/cowork.hpp"
#include "server/database.hpp"
#include "tests/harness/http_calls.hpp"

namespace {

using morvane::AppVersionCheck;
using morvane::HttpEvent;
using morvane::Json;
using morvane::ServerCalls;
using morvane::testing::HttpRig;
using Fault = morvane::server::Fault;

class Server : public ::testing::Test {
 protected:
  HttpRig rig;
  ServerCalls& calls = morvane::SERVER();

  struct LogRow {
    std::string kind, uid, tag, content;
  };
  // Rows come in id order, so rows[0] is the oldest. The columns of the SELECT must stay in the
  // order of LogRow's fields, since they are copied by position. A NULL turns into "", so the
  // tests cannot tell the two apart.
  std::vector<LogRow> logs() {
    morvane::server::Database db(rig.server.dataDir() + "/server.sqlite");
    std::vector<LogRow> out;
    for (const auto& row : db.query("SELECT kind, uid, tag, content FROM logs ORDER BY id"))
      out.push_back({row.at(0).value_or(""), row.at(1).value_or(""), row.at(2).value_or(""), row.at(3).value_or("")});
    return out;
  }
  // Compares whole lines. The tests do not clear the log, so waiting twice for the same line
  // within one test would be satisfied by its first appearance.
  bool logged(const std::string& line) {
    return std::find(rig.rt.log.begin(), rig.rt.log.end(), line) != rig.rt.log.end();
  }

  // The task fills in result while stepUntil moves the engine. If it never ends, the "(none)"
  // value makes the caller's comparison fail instead of reading an empty optional.
  AppVersionCheck checkVersion() {
    std::optional<AppVersionCheck> result;
    morvane::SYNC([&] { result = calls.checkAppVersion(); });
    EXPECT_TRUE(rig.stepUntil([&] { return result.has_value(); })) << "the check never ended";
    return result.value_or(AppVersionCheck{"(none)", nullptr});
  }
  // The body is sent as it stands, which lets a test answer with shapes the real endpoint would
  // not give.
  void versionReply(const std::string& body) {
    rig.server.switches().setFault("version/", {.kind = Fault::Kind::Body, .body = body});
  }
};

TEST_F(Server, LogsPostTheTagTheContentTextAndThePlayersUid) {
  calls.logEvent(Json{{"a", 1}});
  // Waiting here before the second post fixes the order of the two rows.
  ASSERT_TRUE(rig.stepUntil([&] { return logged("[_SERVER:logEvent] success"); }));
  // playerUid is a function, not a value, and it is set between the two posts: the first row has
  // no uid and the second has 42.
  calls.playerUid = [] { return std::optional<std::string>("42"); };
  calls.logError("facebookEx", "token lost");
  ASSERT_TRUE(rig.stepUntil([&] { return logged("[_SERVER:logError] success"); }));

  const auto rows = logs();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].kind, "event");
  EXPECT_EQ(rows[0].tag, "");
  EXPECT_EQ(rows[0].content, R"({"a":1})");
  EXPECT_EQ(rows[0].uid, "") << "no player yet: no uid";
  EXPECT_EQ(rows[1].kind, "error");
  EXPECT_EQ(rows[1].tag, "facebookEx");
  // Content is stored as JSON text even for a plain string, so the quotation marks belong to the
  // stored value.
  EXPECT_EQ(rows[1].content, R"("token lost")");
  EXPECT_EQ(rows[1].uid, "42");
}

TEST_F(Server, ACrashReportCarriesTheAppAndDeviceAndTheError) {
  eng::device().setModel("Pixel 2");
  eng::device().setPlatformName("Android");
  eng::device().setPlatformVersion("8.1");
  calls.logCrash({.message = "attempt to index nil", .stackTrace = "at src.home:12"});
  // A crash report is sent as an error log with the tag "crash", which is why the line to wait for
  // names logError.
  ASSERT_TRUE(rig.stepUntil([&] { return logged("[_SERVER:logError] success"); }));
  const auto rows = logs();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].tag, "crash");
  // Parsed before comparing, so the order of the keys in the stored text does not matter.
  EXPECT_EQ(Json::parse(rows[0].content), (Json{{"version", morvane::APP().version},
                                                {"model", "Pixel 2"},
                                                {"platform", "Android"},
                                                {"pVersion", "8.1"},
                                                {"errorMessage", "attempt to index nil"},
                                                {"stackTrace", "at src.home:12"}}));
}

TEST_F(Server, ALostLogIsOnlyWrittenToTheDebugLog) {
  rig.server.switches().setFault("log/event_2.php", {.kind = Fault::Kind::Status500});
  calls.logEvent("pve", Json{{"stage", 3}});
  // The failure shows up as a debug line and nowhere else: the call does not throw, and no row is
  // written.
  ASSERT_TRUE(rig.stepUntil([&] { return logged("[_SERVER:logEvent] failed"); }));
  EXPECT_TRUE(logs().empty());
}

TEST_F(Server, VersionCheckComparesNumericPartsOfThePlatformsStoreVersion) {
  // The ios field decides which key of the reply counts: "i" when it is true, "a" when it is
  // false.
  struct Case {
    std::string app, body;
    bool ios;
    AppVersionCheck want;
  };
  // Parts are compared as whole numbers, not as decimals. From 0.938, the store version 0.1000 is
  // newer because 1000 > 938, while 0.94 is older because 94 < 938. An extra part, as in 0.938.1,
  // makes a version newer. A numeric version is accepted and handed back as a number, so 2 is
  // expected and not "2". A missing key for the platform, or data that is no record, means no new
  // version.
  const std::vector<Case> cases = {
      {"0.938", R"({"code":1,"data":{"a":"0.1000","i":"0.1"}})", false, {"new_version", "0.1000"}},
      {"0.938", R"({"code":1,"data":{"a":"0.94","i":"0.94"}})", false, {"no_new_version", 0}},
      {"0.938", R"({"code":1,"data":{"a":"0.938"}})", false, {"no_new_version", 0}},
      {"0.938", R"({"code":1,"data":{"a":"0.938.1"}})", false, {"new_version", "0.938.1"}},
      {"1.2", R"({"code":1,"data":{"a":2}})", false, {"new_version", 2}},
      {"0.938", R"({"code":1,"data":{"i":"9"}})", false, {"no_new_version", 0}},
      {"0.938", R"({"code":1,"data":{"i":"9"}})", true, {"new_version", "9"}},
      {"0.938", R"({"code":1,"data":"9"})", false, {"no_new_version", 0}},
  };
  for (const Case& c : cases) {
    morvane::APP().version = c.app;
    eng::device().setSimulatedOs(c.ios ? "ios" : "android");
    versionReply(c.body);
    const AppVersionCheck got = checkVersion();
    EXPECT_EQ(got.result, c.want.result) << c.app << " " << c.body;
    EXPECT_EQ(got.version, c.want.version) << c.app << " " << c.body;
  }
}

TEST_F(Server, VersionCheckAsksWithTheLanguageAndPrintsInEveryBuild) {
  // With debug off, the line about the version must still reach the log.
  morvane::APP().debug = false;
  rig.server.switches().clearFaults();
  const AppVersionCheck got = checkVersion();
  EXPECT_EQ(got.result, "no_new_version") << "the local server answers the app's own version";
  EXPECT_TRUE(logged("[_SERVER] checkAppVersion: 0.938"));
  // The check leaves its options in the slot's event, so the address and the timeout it used can
  // be read back here.
  EXPECT_EQ(morvane::HTTP().event.opt.url, rig.server.apiBase() + "version/?lang=zh_tw");
  EXPECT_DOUBLE_EQ(*morvane::HTTP().event.opt.timeout, 3);
}

TEST_F(Server, EveryFailedVersionCheckLetsTheStartGoOn) {
  const std::vector<Fault> faults = {{.kind = Fault::Kind::Status500}, {.kind = Fault::Kind::NotJson},
                                     {.kind = Fault::Kind::NoData},    {.kind = Fault::Kind::Code0},
                                     {.kind = Fault::Kind::Code3},     {.kind = Fault::Kind::Body, .body = "[1]"},
                                     {.kind = Fault::Kind::Body, .body = "\"0.1\""}};
  // Version 0 is older than any version a reply could name. With the body "0.1", for example, a
  // check that took it for a version would answer new_version, so these passes cannot succeed by a
  // lucky comparison.
  morvane::APP().version = "0";
  for (const Fault& f : faults) {
    rig.server.switches().setFault("version/", f);
    const AppVersionCheck got = checkVersion();
    EXPECT_EQ(got.result, "no_new_version") << static_cast<int>(f.kind) << " " << f.body;
    EXPECT_EQ(got.version, 0);
  }
  // Unreachable: offline towards another host, then a port where nothing listens.
  morvane::APP().url.api = "http://api.example/";
  eng::net::setConnection({.isConnected = false});
  EXPECT_EQ(checkVersion().result, "no_new_version");
  morvane::APP().url.api = "http://127.0.0.1:9/";
  EXPECT_EQ(checkVersion().result, "no_new_version");
}

TEST_F(Server, AVersionCheckThatTimesOutLetsTheStartGoOn) {
  morvane::APP().version = "0";
  // The reply itself is normal but comes after 3600 ms, later than the timeout of 3 seconds that
  // the check asks for.
  rig.server.switches().setFault("version/", {.kind = Fault::Kind::None, .delayMs = 3600});
  const AppVersionCheck got = checkVersion();
  EXPECT_EQ(got.result, "no_new_version");
  EXPECT_TRUE(morvane::HTTP().event.isTimeout);
}

TEST_F(Server, ProfilesOfKnownAndUnknownPlayers) {
  std::optional<HttpEvent> known, unknown;
  ASSERT_TRUE(calls.getPlayerProfile("1", [&](const HttpEvent& e) { known = e; }));
  // Started while the first profile is still pending. The slot's own request() would refuse this,
  // so profile calls do not occupy the slot.
  calls.getPlayerProfile("999999", [&](const HttpEvent& e) { unknown = e; });
  ASSERT_TRUE(rig.stepUntil([&] { return known && unknown; }));

  ASSERT_FALSE(known->isError) << known->error;
  const auto profile = morvane::readPlayerProfile(*known);
  ASSERT_TRUE(profile);
  EXPECT_EQ(profile->lv, 3);
  EXPECT_EQ(profile->c1, (std::vector<std::pair<double, double>>{{12, 3}, {8, 4}, {5, 5}, {9, 2}, {7, 1}, {3, 6}}));

  EXPECT_FALSE(unknown->isError);
  // An unknown player is a refusal by the server, not a transport error, and there is no profile
  // to read from it.
  EXPECT_TRUE(unknown->isFailed);
  EXPECT_EQ(unknown->error, "user_not_found");
  EXPECT_FALSE(morvane::readPlayerProfile(*unknown));
}

TEST_F(Server, AProfileRequestCanBeCancelledWithItsHandle) {
  bool reported = false;
  const auto started = calls.getPlayerProfile("1", [&](const HttpEvent&) { reported = true; });
  ASSERT_TRUE(started);
  // Cancelling by handle also works for a call that the slot is not waiting for.
  morvane::HTTP().cancel(started->handle);
  for (int i = 0; i < 30; ++i) rig.rt.engine.step();
  EXPECT_FALSE(reported);
}

TEST(PlayerProfile, CategoryPairsReadAsNumbersOrNumericTexts) {
  // Only json is set; the other fields keep their defaults, so the reader is tested on the reply's
  // data alone.
  const auto eventWith = [](Json data) {
    HttpEvent e;
    e.json = Json{{"code", 1}, {"data", std::move(data)}};
    return e;
  };
  // The middle entry of both inputs is no pair and reads as {0, 0}. It is not dropped, because the
  // position identifies the category: without it, {5, 1} would move from the third place to the
  // second.
  const std::vector<std::pair<double, double>> want{{12, 3}, {0, 0}, {5, 1}};
  const Json asTexts{{"lv", "7"}, {"c1", {{"12", "3"}, "bad", {"5", "1"}}}};
  const Json asNumbers{{"lv", 7}, {"c1", {{12, 3}, {1}, {5, 1}}}};
  // Data may be a record or a text that holds one. Numbers are tried in both forms, numeric texts
  // in the second.
  for (const Json& data : {Json(asTexts.dump()), Json(asNumbers.dump()), asNumbers}) {
    const auto p = morvane::readPlayerProfile(eventWith(data));
    ASSERT_TRUE(p) << data;
    EXPECT_EQ(p->lv, 7) << data;
    EXPECT_EQ(p->c1, want) << data;
  }
  // A text that is not JSON and an array give no profile. An empty record does give one, with no
  // category pairs.
  EXPECT_FALSE(morvane::readPlayerProfile(eventWith("not json")));
  EXPECT_FALSE(morvane::readPlayerProfile(eventWith(Json::array())));
  const auto bare = morvane::readPlayerProfile(eventWith(Json::object()));
  ASSERT_TRUE(bare);
  EXPECT_TRUE(bare->c1.empty());
}

}  // namespace
