/*
 * Drives the Facebook client against a local HTTP server standing in for the Graph, with a
 * scripted SDK fake for device mode and a saved token file for simulator mode. The fixture fixes
 * the clock and points the Graph address at that server before a test loads the client. Calls that
 * wait for an answer go through run(), which starts them inside a task and steps the rig until a
 * result appears. Outcomes are then read from the returned result, the client's public flags, the
 * token file, the SDK's call record and the server's log table. Tests that need the SDK fake call
 * device() before load(), so init() already sees device mode.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/core/device.hpp"
#include "engine/io/files.hpp"
#include "engine/services/social.hpp"
#include "lib/cowork.hpp"
#include "lib/facebookEx.hpp"
#include "lib/fileSystem.hpp"
#include "server/database.hpp"
#include "tests/harness/http_rig.hpp"

namespace {

using morvane::AccessToken;
using morvane::APP;
using morvane::Facebook;
using morvane::FacebookResult;
using morvane::HttpEvent;
using morvane::Json;
using morvane::testing::HttpRig;
using Fault = morvane::server::Fault;

// Token expiry and cache ages below are offsets from this fixed time, so the tests never depend on
// the real clock.
constexpr double kNow = 1700000000;

class SocialClient : public ::testing::Test {
 protected:
  HttpRig rig;

  SocialClient() {
    // The clock, Graph address and cache age are set before a test calls load(). The trailing
    // slash lets paths such as "me/friends" be appended directly.
    rig.rt.engine.wall().set(kNow);
    APP().url.graph = rig.server.origin() + "/";
    APP().expire.facebookFriendList = 600;
  }
  // No access token may reach the debug log, whatever the test did.
  ~SocialClient() override {
    // Both token helpers start their text with "dev-token-", so one search for that prefix finds a
    // leak of any person's token. This runs after the test body, when the whole log has been
    // collected.
    for (const std::string& line : rig.rt.log) EXPECT_EQ(line.find("dev-token-"), std::string::npos) << line;
  }

  // Device mode: the SDK fake takes the simulator's place.
  eng::SocialSdk& device() {
    eng::device().setSimulator(false);
    return eng::socialSdk();
  }
  Facebook& load() {
    Facebook& fb = morvane::loadFacebook();
    fb.init();
    return fb;
  }
  // Carries no declined permissions, so when one is refused in a device test the refusal must come
  // from the Graph. It expires one day after kNow.
  static eng::SocialToken sdkToken(const std::string& person) {
    return {.token = "dev-token-" + person, .expiration = kNow + 86400, .grantedPermissions = {"public_profile", "user_friends"}};
  }
  // Simulator-side token; a test passes declined permissions here when the token itself should
  // name them.
  static AccessToken fileToken(const std::string& person, std::vector<std::string> declined = {}) {
    return {.token = "dev-token-" + person, .expiration = kNow + 86400, .declinedPermissions = std::move(declined)};
  }
  template <class F>
  FacebookResult run(F fn) {
    // Stays empty until the task finishes, which separates "not ended yet" from a result holding
    // an error. If the call never ends, the test is marked failed and a default result is returned
    // so its remaining checks can still run.
    std::optional<FacebookResult> out;
    morvane::SYNC([&] { out = fn(); });
    EXPECT_TRUE(rig.stepUntil([&] { return out.has_value(); })) << "the call never ended";
    return out.value_or(FacebookResult{});
  }
  bool tokenFileExists() { return morvane::fileLayer().exists("facebook.es", "doc"); }
  // Reads the server's own database file, so it shows what really arrived there and not what the
  // client meant to send. A NULL content becomes an empty string.
  std::vector<std::string> serverErrorLogs() {
    morvane::server::Database db(rig.server.dataDir() + "/server.sqlite");
    std::vector<std::string> out;
    for (const auto& row : db.query("SELECT content FROM logs WHERE kind = 'error' ORDER BY id")) out.push_back(row.at(0).value_or(""));
    return out;
  }
};

// Zero counts as no id both as a number and as text, and so do null and the empty string.
TEST_F(SocialClient, CheckUserIdTellsARealIdFromNone) {
  const struct {
    Json id;
    bool expected;
  } cases[] = {{nullptr, false}, {0, false}, {"", false}, {"0", false}, {"123", true}, {123, true}};
  for (const auto& c : cases) EXPECT_EQ(Facebook::checkUserId(c.id), c.expected) << c.id.dump();
}

TEST_F(SocialClient, LoginWithAValidTokenOpensNoSignInButChecksOnlineAndFetchesTheProfile) {
  eng::SocialSdk& sdk = device();
  Facebook& fb = load();
  // A valid token is already present, so login() must go straight on to the online checks; the
  // zero "login" count below proves that no dialog was opened.
  sdk.setToken(sdkToken("100001"));
  const FacebookResult ok = run([&] { return fb.login(); });
  ASSERT_FALSE(ok.isError) << ok.error;
  ASSERT_TRUE(ok.data.has_value());
  EXPECT_EQ((*ok.data)["id"], "100001");
  EXPECT_EQ((*ok.data)["name"], "測試人員");
  EXPECT_EQ(sdk.count("login"), 0);

  // The token names no declined permission, but the Graph says "user_friends" is declined.
  sdk.setToken(sdkToken("100003"));
  const FacebookResult refused = run([&] { return fb.login(); });
  EXPECT_EQ(refused.error, "get_online_permissions_failed");
  EXPECT_EQ(refused.errorMsg, "無法取得朋友名單授權");
  EXPECT_EQ(refused.errorTitle, "非常抱歉");
  EXPECT_EQ(refused.permission, "user_friends");
  // The refusal marks the client for a new sign-in, although this call itself opened none.
  EXPECT_TRUE(fb.shouldRelogin);
  EXPECT_EQ(sdk.count("login"), 0);
}

TEST_F(SocialClient, AProfileWithoutNameFailsAndTheNextLoginSignsInAgain) {
  eng::SocialSdk& sdk = device();
  Facebook& fb = load();
  sdk.setToken(sdkToken("100001"));
  // The answer is valid JSON with the right id and lacks only the name, so a check on the id alone
  // would let it pass.
  rig.server.switches().setFault("graph/me", {.kind = Fault::Kind::Body, .body = R"({"id":"100001"})"});
  const FacebookResult r = run([&] { return fb.login(); });
  EXPECT_EQ(r.error, "get_me_failed");
  EXPECT_EQ(r.errorMsg, "Facebook 連線失敗");
  EXPECT_EQ(r.errorTitle, "登入失敗");
  EXPECT_TRUE(fb.shouldRelogin);
  EXPECT_FALSE(fb.isAuth());

  // With the fault still set, the second login would fail on its profile too, whatever the sign-in
  // gave.
  rig.server.switches().clearFaults();
  sdk.scriptLogin({.token = sdkToken("100001")});
  const FacebookResult again = run([&] { return fb.login(); });
  EXPECT_FALSE(again.isError) << again.error;
  // Fatal on purpose: the iterator found below is dereferenced without a check, which needs at
  // least one recorded "login".
  ASSERT_EQ(sdk.count("login"), 1);
  EXPECT_FALSE(fb.shouldRelogin);
  const auto& asked = sdk.calls();
  const auto login = std::find_if(asked.begin(), asked.end(), [](const eng::SocialCall& c) { return c.name == "login"; });
  EXPECT_EQ(login->args, (std::vector<std::string>{"public_profile", "user_friends"}));
}

TEST_F(SocialClient, SignInFailuresOfflineChangeNothingOthersDropTheToken) {
  // The first two rows are the offline cases, recognised once by the network error text in the
  // response and once by the connection flag. The other two, a Graph error and a cancel, must ask
  // for a new sign-in.
  const struct {
    eng::SocialLoginScript script;
    std::string error, title;
    bool relogin;
  } cases[] = {
      {{.outcome = eng::SocialLoginScript::Outcome::Failed, .response = "net::ERR_NAME_NOT_RESOLVED"},
       "no_internet_connection", "登入失敗", false},
      {{.outcome = eng::SocialLoginScript::Outcome::Failed, .isConnected = false}, "no_internet_connection", "登入失敗", false},
      {{.outcome = eng::SocialLoginScript::Outcome::Failed, .response = "{\"error\":{\"message\":\"boom\"}}"},
       "login_failed", "登入失敗", true},
      {{.outcome = eng::SocialLoginScript::Outcome::Cancelled}, "login_cancelled", "登入已取消", true},
  };
  eng::SocialSdk& sdk = device();
  Facebook& fb = load();
  for (const auto& c : cases) {
    // The flag outlives a call, so without this reset a true left by one row could hide a wrong
    // result in the next.
    fb.shouldRelogin = false;
    sdk.scriptLogin(c.script);
    const FacebookResult r = run([&] { return fb.login(); });
    EXPECT_EQ(r.error, c.error) << c.script.response;
    EXPECT_EQ(r.errorTitle, c.title) << c.script.response;
    EXPECT_EQ(fb.shouldRelogin, c.relogin) << c.script.response;
  }
}

TEST_F(SocialClient, AnEmptyFriendListWithTheFriendPermissionDeclinedFails) {
  Facebook& fb = load();
  // Here the token itself names the declined permission, so the failure is
  // "check_offline_permissions_failed" and not the online one that login() reports when the Graph
  // names it.
  fb.setAccessToken(fileToken("100003", {"user_friends"}));
  const FacebookResult r = run([&] { return fb.getFriendList(); });
  EXPECT_EQ(r.error, "check_offline_permissions_failed");
  EXPECT_EQ(r.errorMsg, "無法取得朋友名單授權");
  EXPECT_EQ(r.errorTitle, "非常抱歉");
  EXPECT_EQ(r.permission, "user_friends");
  EXPECT_TRUE(fb.shouldRelogin);
  // Dropping the token also removes its file, so a later start can't pick it up again.
  EXPECT_FALSE(tokenFileExists());
}

TEST_F(SocialClient, AFriendListOf250GivesTheFirst200IdsAndSavesThem) {
  Facebook& fb = load();
  fb.setAccessToken(fileToken("100008"));
  const FacebookResult r = run([&] { return fb.getFriendList(); });
  ASSERT_FALSE(r.isError) << r.error;
  // The ids run on from 200001, so the first 200 of the 250 end at 200200. Fatal because front()
  // and back() need a filled list.
  ASSERT_EQ(r.data->size(), 200u);
  EXPECT_EQ(r.data->front(), "200001");
  EXPECT_EQ(r.data->back(), "200200");
  // The saved copy is read enciphered and without a backup, and must equal the cut list, not the
  // full one.
  EXPECT_EQ(morvane::fileLayer().loadData("fb_friends.es", nullptr, "doc", true, false), *r.data);
  EXPECT_EQ(fb.lastGetFriendListTime, kNow);
}

TEST_F(SocialClient, FriendListTwiceWithinTheCacheAgeAsksTheGraphOnce) {
  Facebook& fb = load();
  fb.setAccessToken(fileToken("100001"));
  const Json friends = Json::array({"100002", "100003"});
  EXPECT_EQ(run([&] { return fb.getFriendList(); }).data, friends);

  // From now on every Graph friend request fails: only the saved list can answer.
  rig.server.switches().setFault("graph/me/friends", {.kind = Fault::Kind::Status500});
  // The list is 599 seconds old, one below the configured 600, so it still counts as fresh.
  rig.rt.engine.wall().advance(599);
  const FacebookResult cached = run([&] { return fb.getFriendList(); });
  EXPECT_FALSE(cached.isError) << cached.error;
  EXPECT_EQ(cached.data, friends);

  // With the clock set back the age is negative: the saved list is not taken for fresh.
  rig.rt.engine.wall().set(kNow - 100);
  // The age is now -100. A plain "less than 600" test would accept it, and the Graph error shows
  // that the request was really made.
  EXPECT_EQ(run([&] { return fb.getFriendList(); }).error, "get_friend_list_failed");
}

TEST_F(SocialClient, AGraphRefusalKeepsOnlyItsMessageAndLogsNoToken) {
  Facebook& fb = load();
  fb.setAccessToken(fileToken("999999"));
  const FacebookResult r = run([&] { return fb.getFriendList(); });
  EXPECT_EQ(r.error, "get_friend_list_failed");
  EXPECT_EQ(r.errorMsg, "Facebook 連線失敗");
  EXPECT_EQ(r.errorTitle, "稍候再試");
  // Only the Graph's message text is kept, since a whole response or request address could carry
  // the token.
  EXPECT_EQ(fb.lastError, "[facebookEx:listener:isError:response] failed: Invalid OAuth access token.");
  EXPECT_TRUE(fb.shouldRelogin);
  EXPECT_FALSE(tokenFileExists());
  // The error report reaches the server some steps after the call has ended, so its log table has
  // to be waited for.
  ASSERT_TRUE(rig.stepUntil([&] { return !serverErrorLogs().empty(); }));
  for (const std::string& content : serverErrorLogs()) EXPECT_EQ(content.find("dev-token-"), std::string::npos) << content;
}

TEST_F(SocialClient, RequestWithoutATokenEndsAtOnceWithInvalidLogin) {
  Facebook& fb = load();
  // Called without run(), because with no token the request ends before it returns. The event is
  // therefore filled at once, and the returned reference is the client itself.
  Facebook& same = fb.request("me");
  EXPECT_EQ(&same, &fb);
  EXPECT_FALSE(fb.isWaiting);
  EXPECT_TRUE(fb.event.isError);
  EXPECT_TRUE(fb.event.invalidLogin);
  EXPECT_EQ(fb.event.action, "request:me");
}

TEST_F(SocialClient, TheSimulatorTokenFileIsClearedWhenUnusable) {
  // No device() call here, so the token comes from the file. Expiry equal to the current time
  // already counts as expired, while the last row, 100 seconds ahead and written as text, must
  // still be read as a number.
  const struct {
    const char* what;
    Json saved;
    bool usable;
  } cases[] = {
      {"not a record", Json::array({1}), false},
      {"no token", Json{{"expiration", kNow + 10}}, false},
      {"expired", Json{{"token", "dev-token-100001"}, {"expiration", kNow}}, false},
      {"valid, numbers as texts", Json{{"token", "dev-token-100001"}, {"expiration", "1700000100"}}, true},
  };
  Facebook& fb = load();
  for (const auto& c : cases) {
    morvane::fileLayer().saveData("facebook.es", c.saved, "doc", false, false);
    // Must come before the file check: isAuth() is what reads the saved token and deletes the file
    // when it can't be used.
    EXPECT_EQ(fb.isAuth(), c.usable) << c.what;
    EXPECT_EQ(tokenFileExists(), c.usable) << c.what;
  }
}

TEST_F(SocialClient, AnEmptyConfiguredTokenFailsTheSignInAndAConfiguredOneSignsIn) {
  Facebook& fb = load();
  // An empty text has to fail like a refused sign-in and must not be saved as a token.
  APP().facebook["simulatorAccessToken"] = "";
  const FacebookResult failed = run([&] { return fb.login(); });
  EXPECT_EQ(failed.error, "login_failed");
  EXPECT_EQ(failed.errorMsg, "無法登入 FACEBOOK");
  EXPECT_EQ(failed.errorTitle, "登入失敗");
  EXPECT_FALSE(tokenFileExists());

  APP().facebook["simulatorAccessToken"] = "dev-token-100002";
  const FacebookResult ok = run([&] { return fb.login(); });
  ASSERT_FALSE(ok.isError) << ok.error;
  EXPECT_EQ((*ok.data)["name"], "林小華");
  const std::optional<AccessToken> kept = fb.getAccessToken();
  ASSERT_TRUE(kept.has_value());
  // 172800 seconds are two days, counted from the time of the sign-in.
  EXPECT_EQ(kept->expiration, kNow + 172800);
  EXPECT_EQ(kept->grantedPermissions, (std::vector<std::string>{"public_profile", "user_friends"}));
}

TEST_F(SocialClient, PicturesAreKeptTenDaysAndOnlyDigitIdsAreFetched) {
  Facebook& fb = load();
  std::vector<HttpEvent> done;
  const morvane::PictureOptions opt{.onComplete = [&](const HttpEvent& e) { done.push_back(e); }};
  // A value comes back only when a request was started; a cached picture or a refused id gives
  // none.
  EXPECT_TRUE(fb.getPicture("100001", opt).has_value());
  ASSERT_TRUE(rig.stepUntil([&] { return done.size() == 1; }));
  EXPECT_FALSE(done[0].isError);
  EXPECT_FALSE(done[0].cached);
  EXPECT_TRUE(eng::io::exists(eng::io::pathFor("fb_pic/100001.jpg", eng::io::Dir::Temporary)));

  // 864000 seconds are ten days, so the picture is still ten seconds inside its limit.
  rig.rt.engine.wall().advance(864000 - 10);
  // A number works as an id too. The cached answer calls onComplete inside getPicture(), which is
  // why the count is checked without stepping.
  EXPECT_FALSE(fb.getPicture(100001, opt).has_value());
  ASSERT_EQ(done.size(), 2u);
  EXPECT_TRUE(done[1].cached);

  // A path climbing out of the folder, a letter among digits, an empty id and 33 digits. The id
  // becomes part of a file name, so these must yield neither a request nor a path.
  for (const char* id : {"../x", "12a", "", "123456789012345678901234567890123"}) {
    EXPECT_FALSE(fb.getPicture(id, opt).has_value()) << id;
    EXPECT_FALSE(fb.getPicPathInfo(id).path.has_value()) << id;
  }
  // Gives a wrongly started request time to report before the count is checked again.
  rig.rt.engine.advance(200);
  EXPECT_EQ(done.size(), 2u);
  // The path is worked out from the id alone; no picture for 42 was fetched.
  EXPECT_EQ(fb.getPicPathInfo("42").path, "fb_pic/42.jpg");
}

TEST_F(SocialClient, TheSdkFakeRecordsTheDialogAndItsOutcome) {
  eng::SocialSdk& sdk = device();
  Facebook& fb = load();
  // The SDK reports its start through the engine, so the success line appears only after a step.
  rig.rt.engine.step();
  EXPECT_NE(std::find(rig.rt.log.begin(), rig.rt.log.end(), "[facebookEx] init success"), rig.rt.log.end());

  // Scripted outcomes are used up in order: the first dialog is cancelled, the second completes.
  sdk.scriptDialog({.didComplete = false});
  sdk.scriptDialog({.didComplete = true, .response = "fbconnect://success?request=1"});
  fb.showAppRequestsDialog();
  ASSERT_TRUE(rig.stepUntil([&] { return !fb.isWaiting; }));
  EXPECT_TRUE(fb.event.isError);
  EXPECT_TRUE(fb.event.isCancelled);
  fb.showAppRequestsDialog("來玩", "APP_USERS");
  ASSERT_TRUE(rig.stepUntil([&] { return !fb.isWaiting; }));
  EXPECT_FALSE(fb.event.isError);
  EXPECT_EQ(fb.event.action, "dialog:showAppRequestsDialog");
  const auto& calls = sdk.calls();
  std::vector<std::vector<std::string>> dialogs;
  for (const auto& c : calls)
    if (c.name == "showDialog") dialogs.push_back(c.args);
  // The first entry shows the defaults used when no argument is given, the second the message and
  // filter passed in.
  EXPECT_EQ(dialogs, (std::vector<std::vector<std::string>>{
                         {"requests", "You should download this game!", "APP_NON_USERS"}, {"requests", "來玩", "APP_USERS"}}));
}

}  // namespace
