// "src.test.unittest.testSession": the session record's server calls against a server on this
// machine only. The checks change the configuration's version and the session's identity; cleanup
// puts back what init found, so later requests of the run go out as before.
#include "lib/_APP.hpp"
#include "lib/_SERVER.hpp"
#include "lib/fileSystem.hpp"
#include "lib/vantleEx.hpp"
#include "src/_SESSION.hpp"
#include "src/_USER.hpp"
#include "src/ext/_SESSION/game_record.hpp"
#include "src/ext/_SESSION/session_snapshot.hpp"
#include "src/ext/_USER/user_server.hpp"
#include "src/test/unittest/modules.hpp"

namespace morvane::unittest {

namespace {

const char* const kLoopback = "127.0.0.1";

// The test person the server knows as linked: the test table's first social account, with its
// business token from the settings key "testPersonToken" (a secret, never in code).
struct TestPerson {
  std::string id, name, token;
};
TestPerson testPerson() {
  const AppConfig& app = APP();
  std::string token;
  if (app.record.is_object()) {
    const Json t = app.record.value("testPersonToken", Json());
    if (t.is_string()) token = t.get<std::string>();
  }
  return {app.fbid_1, app.name_1, token};
}

// What the checks change, as init found it.
struct Found {
  std::string version, uid, did;
};

int envelopeCode(const HttpEvent& e) {
  if (!e.json || !e.json->is_object()) return 0;
  const Json code = e.json->value("code", Json(0));
  return code.is_number() ? code.get<int>() : (code.is_string() ? std::atoi(code.get<std::string>().c_str()) : 0);
}

bool hasUserdata(const Json& serverData) { return serverData.is_object() && serverData.contains("userdata"); }

void test_save_snapshot(SelfTestModule&) {
  const std::optional<std::string> saved = saveSnapshot("test");
  assert_(saved == "test", "the snapshot is named test");
  FILE files = fileLayer();
  files.setSnapshotDir();
  assert_(files.exists("snapshot/test", "doc"), "snapshot/test exists under the documents");
  files.setSnapshotDir("test");
  TEST_SUCCESS();
}

void test_check_app_version(SelfTestModule&) {
  APP().version = "0";
  AppVersionCheck older = SERVER().checkAppVersion();
  assert_(older.result == "new_version", "version 0: " + older.result);
  assert_(toNumber(older.version).value_or(0) > 0, "a server version above 0");
  APP().version = "999";
  AppVersionCheck newer = SERVER().checkAppVersion();
  assert_(newer.result == "no_new_version", "version 999: " + newer.result);
  assert_(toNumber(newer.version).value_or(0) < 999, "a second result below 999");
  TEST_SUCCESS();
}

void test_check_recovery(SelfTestModule&) {
  const SignResult r = SESSION().checkRecovery();
  assert_(!r.isError, "checkRecovery: " + r.error + " " + r.errorMsg);
  TEST_SUCCESS();
}

void test_lock_unlock(SelfTestModule&) {
  assert_(envelopeCode(SESSION().lockUser()) != 0, "lockUser");
  assert_(envelopeCode(SESSION().unlockUser()) != 0, "unlockUser");
  TEST_SUCCESS();
}

void test_check_facebook(SelfTestModule&) {
  const SignResult none = SESSION().checkFacebook("1");
  assert_(!none.isError && none.result == "not_linked" && !hasUserdata(none.serverData), "social id 1: not linked");
  const TestPerson p = testPerson();
  const SignResult linked = SESSION().checkFacebook(p.id, p.token);
  assert_(!linked.isError && linked.result == "already_linked", "the test person: " + linked.result);
  assert_(hasUserdata(linked.serverData), "the test person's record comes with the reply");
  TEST_SUCCESS();
}

void test_upload(SelfTestModule&) {
  SESSION().uid = "1";
  SESSION().did = "1";
  const std::optional<HttpEvent> e = uploadUser(USER());
  assert_(e && envelopeCode(*e) != 0, "upload");
  TEST_SUCCESS();
}

void test_login(SelfTestModule&) {
  assert_(envelopeCode(SESSION().login("1", "1")) != 0, "login");
  TEST_SUCCESS();
}

void test_signin_guest(SelfTestModule&) {
  assert_(!SESSION().signinGuest("1").isError, "signinGuest");
  TEST_SUCCESS();
}

void test_signin_device(SelfTestModule&) {
  assert_(!SESSION().signinDevice("1").isError, "signinDevice");
  TEST_SUCCESS();
}

void test_signin_facebook(SelfTestModule&) {
  const TestPerson p = testPerson();
  const SignResult r = SESSION().signinFacebook(Json{{"id", p.id}, {"name", p.name}, {"token_for_business", p.token}}, "1");
  ps("[testSession] signinFacebook:", r.result);
  assert_(!r.isError, "signinFacebook: " + r.error);
  TEST_SUCCESS();
}

void test_get_quiz(SelfTestModule&) {
  const std::shared_ptr<GameRecord> game = SESSION().getQuiz({.mode = "pve"});
  assert_(game && !game->isError, "getQuiz pve");
  Json shown = Json::array();
  for (Json q : game->quiz) {
    if (q.is_object()) {
      q.erase("replay");
      q.erase("avatar");
    }
    shown.push_back(std::move(q));
  }
  ps("[testSession] quiz:", shown.dump());
  TEST_SUCCESS();
}

}  // namespace

std::shared_ptr<SelfTestModule> makeTestSession() {
  auto m = std::make_shared<SelfTestModule>("src.test.unittest.testSession");
  m->systemMemoryCheckLimit = 1000;
  auto found = std::make_shared<Found>();
  m->init = [found](SelfTestModule&) {
    const AppUrls& url = APP().url;
    ps("[testSession] api:", url.api, "test:", url.test, "log:", url.log);
    if (url.api.find(kLoopback) == std::string::npos)
      throw ProgrammingError("", std::string("只可於單機(") + kLoopback + ")測試");
    *found = {APP().version, SESSION().uid, SESSION().did};
  };
  m->cleanup = [found](SelfTestModule&) {
    APP().version = found->version;
    SESSION().uid = found->uid;
    SESSION().did = found->did;
  };
  m->check("test_save_snapshot", test_save_snapshot);
  m->check("test_check_app_version", test_check_app_version);
  m->check("test_check_recovery", test_check_recovery);
  m->check("test_lock_unlock", test_lock_unlock);
  m->check("test_check_facebook", test_check_facebook);
  m->check("test_upload", test_upload);
  m->check("test_login", test_login);
  m->check("test_signin_guest", test_signin_guest);
  m->check("test_signin_device", test_signin_device);
  m->check("test_signin_facebook", test_signin_facebook);
  m->check("test_get_quiz", test_get_quiz);
  return m;
}

}  // namespace morvane::unittest
