// Sign-in, devices, the signed-in device and match locks, driven over HTTP.
#include "tests/server/http.hpp"

#include "server/database.hpp"

namespace morvane::test {
namespace {

class Session : public ::testing::Test {
 protected:
  LocalServerFixture server;
  Http http{server.port()};

  Answer call(const std::string& path, const Json& fields) { return http.post(api("session/" + path), fields); }
  Answer login(const Device& d) { return call("login.php", {{"uid", d.uid}, {"did", d.did}}); }
  Answer upload(const Device& d, const std::string& userdata) {
    return call("set_userdata.php", {{"uid", d.uid}, {"did", d.did}, {"userdata", userdata}, {"version", "0.938"}});
  }
  Answer lock(const Device& d) { return call("lock_user.php", {{"uid", d.uid}, {"did", d.did}}); }
  Answer unlock(const Device& d) { return call("unlock_user.php", {{"uid", d.uid}, {"did", d.did}}); }
  // Signs in as a seeded person of the social fixture, whose business token is "bt-" + the id.
  Device facebook(const std::string& fbid, const std::string& did) {
    const Answer a = call("signin_facebook.php", {{"fbid", fbid}, {"name", "玩家"}, {"btoken", "bt-" + fbid}, {"did", did}});
    EXPECT_EQ(a.code(), 1) << a.body;
    return a.code() == 1 ? Device{a.data()["uid"], a.data()["did"]} : Device{};
  }
  static void refused(const Answer& a, const std::string& error) {
    EXPECT_EQ(a.code(), 2) << a.body;
    EXPECT_EQ(a.error(), error) << a.body;
    EXPECT_TRUE(a.data().contains("errorMsg") && a.data().contains("errorTitle")) << a.body;
  }
};

TEST_F(Session, GuestSignsInLogsInAndIsFoundForRecovery) {
  const Device d = signInGuest(http, "device-a");
  EXPECT_EQ(d.did, "device-a");
  Answer a = login(d);
  EXPECT_EQ(a.code(), 1);
  EXPECT_FALSE(a.data().contains("userdata"));  // a new account has no record yet
  a = call("check_recovery.php", {{"did", "device-a"}});
  EXPECT_EQ(a.data()["user"]["uid"], d.uid);
  EXPECT_EQ(a.data()["user"]["fbid"], "0");
  EXPECT_FALSE(call("check_recovery.php", {{"did", "unknown"}}).data().contains("user"));

  ASSERT_EQ(upload(d, record(7)).code(), 1);
  EXPECT_EQ(login(d).data()["userdata"], record(7));  // kept as sent, returned as a string
  a = call("signin_device.php", {{"did", "device-a"}});
  EXPECT_EQ(a.data()["uid"], d.uid);
  EXPECT_EQ(a.data()["userdata"], record(7));
}

TEST_F(Session, DevicesWithoutAnIdAreNeverBoundOrMatched) {
  for (const char* none : {"", "Not Supported Yet", "9774d56d682e549c"}) {
    const Device a = signInGuest(http, none);
    const Device b = signInGuest(http, none);
    EXPECT_FALSE(a.did.empty());
    EXPECT_NE(a.did, none);
    EXPECT_NE(a.did, b.did);
    EXPECT_NE(a.uid, b.uid);
    EXPECT_FALSE(call("check_recovery.php", {{"did", none}}).data().contains("user")) << none;
    refused(call("signin_device.php", {{"did", none}}), "device_not_found");
    refused(login({a.uid, none}), "device_not_found");
    refused(upload({a.uid, none}, record(1)), "device_is_not_login");
  }
}

TEST_F(Session, AGuestOnABoundDeviceLeavesTheOtherAccountAlone) {
  const Device fresh = signInGuest(http, "1");  // device "1" belongs to the fixture account 1
  EXPECT_NE(fresh.uid, "1");
  EXPECT_NE(fresh.did, "1");
  EXPECT_EQ(login({"1", "1"}).code(), 1);
  EXPECT_EQ(call("signin_device.php", {{"did", "1"}}).data()["uid"], "1");
}

TEST_F(Session, LoginRefusalsCarryTheirCodes) {
  const Device d = signInGuest(http, "device-a");
  const Device other = signInGuest(http, "device-b");
  const struct {
    Device who;
    const char* error;
  } cases[] = {
      {{"999999", "device-a"}, "user_not_found"}, {{"abc", "device-a"}, "user_not_found"},
      {{"", "device-a"}, "user_not_found"},        {{d.uid, "never-seen"}, "device_not_found"},
      {{d.uid, other.did}, "device_not_found"},    {{"1", "device-a"}, "device_not_found"},
  };
  for (const auto& c : cases) refused(login(c.who), c.error);
  EXPECT_EQ(login(d).data().size(), 0u);
}

TEST_F(Session, ALockRefusesOtherDevicesUntilUnlockedOrExpired) {
  const Device a = facebook("100003", "phone-a");
  const Device b = facebook("100003", "phone-b");  // the same account on a second device
  ASSERT_EQ(a.uid, b.uid);
  ASSERT_EQ(login(a).code(), 1);
  ASSERT_EQ(lock(a).code(), 1);
  EXPECT_EQ(lock(a).code(), 1);  // a cancelled match leaves the lock; the same device locks again
  refused(login(b), "user_is_locked");
  refused(call("signin_device.php", {{"did", b.did}}), "user_is_locked");
  EXPECT_EQ(upload(a, record(2)).code(), 1);  // the locking device goes on uploading
  refused(upload(b, record(3)), "user_is_locked");
  refused(lock(b), "user_is_locked");

  ASSERT_EQ(unlock(a).code(), 1);
  EXPECT_EQ(login(b).code(), 1);  // b is now the signed-in device
  refused(upload(a, record(3)), "device_is_not_login");
  refused(lock(a), "device_is_not_login");
  refused(unlock(a), "device_is_not_login");

  ASSERT_EQ(lock(b).code(), 1);
  server.advance(299);
  refused(login(a), "user_is_locked");
  server.advance(2);  // the lock of a match that never ended has expired
  EXPECT_EQ(login(a).code(), 1);
  EXPECT_EQ(lock(a).code(), 1);
}

TEST_F(Session, UploadsAndLocksCheckTheirCaller) {
  const Device d = signInGuest(http, "device-a");
  ASSERT_EQ(login(d).code(), 1);
  refused(upload({"424242", d.did}, record(1)), "user_not_found");
  refused(lock({"424242", d.did}), "user_not_found");
  refused(unlock({"x1", d.did}), "user_not_found");
  for (const std::string& bad : {std::string("not json"), std::string("[1,2]"), std::string(""),
                                 std::string(600 * 1024, 'x')})
    refused(upload(d, bad), "invalid_field");
  refused(http.post(api("session/set_userdata.php"), {{"uid", Json::array({d.uid})}, {"did", d.did}, {"userdata", record(1)}}),
          "invalid_field");
  const std::string sent = record(5, ",\"name\":\"測試 & 玩家\\n第二行\"");
  ASSERT_EQ(upload(d, sent).code(), 1);
  EXPECT_EQ(login(d).data()["userdata"], sent);
  EXPECT_EQ(call("backup_userdata.php", {{"uid", d.uid}, {"did", d.did}, {"userdata", sent}, {"src", "redeem"}}).code(), 1);
  refused(call("backup_userdata.php", {{"uid", d.uid}, {"did", "elsewhere"}, {"userdata", sent}}), "device_not_found");
}

TEST_F(Session, ARecordOlderThanTheStoredOneIsNeverStored) {
  const Device d = signInGuest(http, "device-a");
  ASSERT_EQ(login(d).code(), 1);
  const auto numbered = [](int lv, int n) { return record(lv, ",\"saveNo\":" + std::to_string(n)); };
  const auto stored = [&] { return Json::parse(login(d).data()["userdata"].get<std::string>())["lv"]; };
  const struct {
    std::string sent;
    bool taken;
    int lvAfter;
  } uploads[] = {
      {record(1), true, 1},        // the first record of an account
      {record(2), true, 2},        // neither has a number: no order to keep
      {numbered(3, 5), true, 3},   // a numbered record replaces one without
      {numbered(4, 6), true, 4},
      {numbered(9, 6), false, 4},  // the same number again: a replay
      {numbered(9, 5), false, 4},  // an older one arriving late
      {record(9), false, 4},       // a record without a number reads as 0
      {numbered(7, 7), true, 7},
  };
  for (const auto& u : uploads) {
    SCOPED_TRACE(u.sent);
    const Answer a = upload(d, u.sent);
    if (u.taken) EXPECT_EQ(a.code(), 1) << a.body;
    else refused(a, "userdata_is_older");
    EXPECT_EQ(stored(), u.lvAfter);
  }
  // A lock and an unlock carrying an older record still take and release the lock, keep the
  // newer record and say so.
  for (const char* path : {"lock_user.php", "unlock_user.php"}) {
    const Answer a = call(path, {{"uid", d.uid}, {"did", d.did}, {"userdata", numbered(1, 3)}});
    EXPECT_EQ(a.code(), 1) << a.body;
    EXPECT_EQ(a.data().value("stale", 0), 1) << path;
    EXPECT_EQ(stored(), 7);
  }
  const Answer newer = call("unlock_user.php", {{"uid", d.uid}, {"did", d.did}, {"userdata", numbered(8, 8)}});
  EXPECT_FALSE(newer.data().contains("stale"));
  EXPECT_EQ(stored(), 8);
}

TEST_F(Session, AnAccountKeepsTwentyBackupsWhateverTheirSources) {
  const Device d = signInGuest(http, "device-b");
  for (int i = 0; i < 60; ++i)
    ASSERT_EQ(call("backup_userdata.php", {{"uid", d.uid}, {"did", d.did}, {"userdata", record(i)},
                                           {"src", "src" + std::to_string(i)}})
                  .code(),
              1);
  server::Database db(server.dataDir() + "/server.sqlite");
  const auto rows = db.query("SELECT userdata FROM backups WHERE uid = ? ORDER BY id", {std::stoll(d.uid)});
  ASSERT_EQ(rows.size(), 20u);
  EXPECT_EQ(rows.front()[0], record(40));  // the newest twenty
  EXPECT_EQ(rows.back()[0], record(59));
}

TEST_F(Session, SocialSignInIsCheckedAndLinksGiveTheRecordOnlyToItsOwner) {
  const Device a = facebook("100004", "phone-a");
  ASSERT_EQ(login(a).code(), 1);
  ASSERT_EQ(upload(a, record(9)).code(), 1);
  refused(call("signin_facebook.php", {{"fbid", "100004"}, {"btoken", "forged"}, {"did", "thief"}}),
          "facebook_not_verified");
  refused(call("signin_facebook.php", {{"fbid", "55x"}, {"did", "d"}}), "invalid_field");

  Answer c = call("check_facebook.php", {{"fbid", "100004"}});
  EXPECT_EQ(c.data()["user"]["uid"], a.uid);
  EXPECT_FALSE(c.data().contains("userdata"));  // the caller is not bound to that account
  c = call("check_facebook.php", {{"fbid", "100004"}, {"did", "phone-a"}});
  EXPECT_EQ(c.data()["userdata"], record(9));
  EXPECT_FALSE(call("check_facebook.php", {{"fbid", "1"}}).data().contains("user"));
  EXPECT_TRUE(call("check_facebook.php", {{"fbid", "100001"}}).data().contains("user"));

  const Device guest = signInGuest(http, "shared-phone");  // a device of another account
  const Device social = facebook("100004", "shared-phone");
  EXPECT_EQ(social.uid, a.uid);
  EXPECT_NE(social.did, "shared-phone");
  EXPECT_EQ(login(guest).code(), 1);  // the guest keeps its device

  const Device again = facebook("100004", "phone-b");
  EXPECT_EQ(again.uid, a.uid);
  EXPECT_EQ(call("signin_facebook.php", {{"fbid", "100004"}, {"btoken", "bt-100004"}, {"did", "phone-c"}})
                .data()["userdata"],
            record(9));
}

// Social ids are public (friend lists show them): only the seeded person's business token signs in
// as a social id, and an id the fixture does not know is claimed by nobody.
TEST_F(Session, ASocialLinkIsNeverMadeWithoutItsPersonsToken) {
  const Device g = signInGuest(http, "guest-t");
  const struct {
    const char* fbid;
    const char* btoken;
  } cases[] = {{"100007", ""}, {"100007", "bt-100006"}, {"100007", "dev-token-100007"}, {"555005", "bt-555005"},
               {"555005", "anything"}, {"100001", "bt-100002"}};
  for (const auto& c : cases) {
    refused(call("signin_facebook.php", {{"fbid", c.fbid}, {"btoken", c.btoken}, {"did", "phone-t"}}),
            "facebook_not_verified");
    refused(call("link_facebook.php",
                 {{"fbid", c.fbid}, {"btoken", c.btoken}, {"did", g.did}, {"uid", g.uid}, {"userdata", record(3)}}),
            "facebook_not_verified");
  }
  for (const char* fbid : {"100007", "555005"})
    EXPECT_FALSE(call("check_facebook.php", {{"fbid", fbid}}).data().contains("user")) << fbid;
  EXPECT_EQ(call("signin_facebook.php", {{"fbid", "100001"}, {"btoken", "bt-100001"}, {"did", "phone-t"}}).data()["uid"],
            "5");
}

TEST_F(Session, LinkingKeepsOrReplacesTheLinkedRecord) {
  const Device g = signInGuest(http, "guest-g");
  ASSERT_EQ(login(g).code(), 1);
  ASSERT_EQ(upload(g, record(4)).code(), 1);
  const auto link = [&](const Device& d, const std::string& userdata, const char* overwrite) {
    return call("link_facebook.php", {{"fbid", "100005"}, {"name", "阿明"}, {"btoken", "bt-100005"}, {"did", d.did},
                                      {"uid", d.uid}, {"userdata", userdata}, {"overwrite", overwrite}, {"lv", 4},
                                      {"play", 10}, {"win", 6}, {"stage", 2}, {"collection", 3}, {"rank", 0}});
  };
  Answer a = link(g, record(40), "");  // not linked yet: the account keeps its record
  ASSERT_EQ(a.code(), 1) << a.body;
  EXPECT_EQ(a.data()["uid"], g.uid);
  EXPECT_EQ(a.data()["userdata"], record(4));

  const Device h = signInGuest(http, "guest-h");
  ASSERT_EQ(login(h).code(), 1);
  a = link(h, record(50), "");  // restore the cloud record on this device
  EXPECT_EQ(a.data()["uid"], g.uid);
  EXPECT_EQ(a.data()["userdata"], record(4));
  const Device moved{a.data()["uid"], h.did};  // the device now signs in as the linked account
  a = link(moved, record(50), "1");  // keep this device's record instead
  EXPECT_EQ(a.data()["uid"], g.uid);
  EXPECT_EQ(a.data()["userdata"], record(50));
  EXPECT_EQ(login({g.uid, "guest-h"}).data()["userdata"], record(50));
  refused(link(h, record(1), "1"), "device_not_found");  // guest-h no longer belongs to h
}

TEST(SessionLimits, ABindingBeyondTheDeviceLimitIsRefused) {
  server::ServerOptions options;
  options.deviceLimit = 2;
  LocalServerFixture server(options);
  Http http(server.port());
  const auto signIn = [&](const char* did) {
    return http.post(api("session/signin_facebook.php"), {{"fbid", "100006"}, {"btoken", "bt-100006"}, {"did", did}});
  };
  EXPECT_EQ(signIn("p1").code(), 1);
  EXPECT_EQ(signIn("p2").code(), 1);
  EXPECT_EQ(signIn("p3").error(), "reach_didlist_limit");
  EXPECT_EQ(signIn("p1").code(), 1);  // a device already bound signs in as before
}

TEST(SessionRestart, AccountsSurviveARestart) {
  LocalServerFixture server;
  Device d;
  {
    Http http(server.port());
    d = signInGuest(http, "keeper");
    ASSERT_EQ(http.post(api("session/set_userdata.php"), {{"uid", d.uid}, {"did", d.did}, {"userdata", record(11)}}).code(), 1);
  }
  server.restart();
  Http http(server.port());
  EXPECT_EQ(http.post(api("session/login.php"), {{"uid", d.uid}, {"did", d.did}}).data()["userdata"], record(11));
}

}  // namespace
}  // namespace morvane::test
