// Each self-check module of the runtime core run through the runner against the local server.
#include "tests/selfcheck/selfcheck_fixture.hpp"

namespace morvane::testing {
namespace {

using SelfCheck = SelfCheckRun;

TEST_F(SelfCheck, testVantleEx) {
  openRunner();
  runModuleThroughRunner(*this, "src.test.unittest.testVantleEx", 18);
}

TEST_F(SelfCheck, testFileSystem) {
  openRunner();
  runModuleThroughRunner(*this, "src.test.unittest.testFileSystem", 7);
}

TEST_F(SelfCheck, testI18n) {
  openRunner();
  runModuleThroughRunner(*this, "src.test.unittest.testI18n", 2);
}

TEST_F(SelfCheck, testCowork) {
  openRunner();
  runModuleThroughRunner(*this, "src.test.unittest.testCowork", 4);
}

// Without an https page set, test_https is reported skipped and not counted.
TEST_F(SelfCheck, testHttp) {
  openRunner();
  // A first run makes what the HTTP client keeps for the whole process (its pool's connections and
  // their buffers, sized by the first requests of each kind), as a developer's session has by the
  // time the runner opens; the second run is the one measured, so a check that leaks still fails.
  ASSERT_TRUE(run({"src.test.unittest.testHttp"}));
  clearLog();
  runModuleThroughRunner(*this, "src.test.unittest.testHttp", 14);
  EXPECT_TRUE(reported("...SKIPPED (no https page set)")) << report();
}

TEST_F(SelfCheck, testEncrypt) {
  openRunner();
  runModuleThroughRunner(*this, "src.test.unittest.testEncrypt", 3);
}

TEST_F(SelfCheck, testData) {
  openRunner();
  runModuleThroughRunner(*this, "src.test.unittest.testData", 6);
}

TEST_F(SelfCheck, testDS) {
  openRunner();
  runModuleThroughRunner(*this, "src.test.unittest.testDS", 6);
}

TEST_F(SelfCheck, testImg) {
  openRunner();
  runModuleThroughRunner(*this, "src.test.unittest.testImg", 3);
}

// Against the local server's social network; the simulator signs in as the test person.
TEST_F(SelfCheck, testFacebook) {
  openRunner([this](AppConfig& app) {
    app.url.graph = server.origin() + "/";
    app.facebook["simulatorAccessToken"] = "dev-token-" + app.fbid_1;
  });
  // As for testHttp: the first run makes what the HTTP client keeps for the process; the second
  // is measured.
  ASSERT_TRUE(run({"src.test.unittest.testFacebook"}));
  clearLog();
  runModuleThroughRunner(*this, "src.test.unittest.testFacebook", 2);
}

// The module refuses a test base that is not on the loopback address.
TEST_F(SelfCheck, testHttpRefusesAnotherHost) {
  openRunner();
  APP().url.test = "http://example.com/_test/";
  ASSERT_TRUE(run({"src.test.unittest.testHttp"}));
  EXPECT_EQ(result(), "[TEST FAILED]");
  EXPECT_EQ(testErrors(), (std::vector<std::string>{"TEST ERROR:只可於單機(127.0.0.1)測試"}));
}

}  // namespace
}  // namespace morvane::testing
