// The game service on each platform against the recording fake: sign-in, unlocks, the list and
// cloud snapshots.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/device.hpp"
#include "engine/services/game_services.hpp"
#include "lib/cipher.hpp"
#include "src/_GS.hpp"
#include "tests/harness/runtime.hpp"

namespace morvane::testing {
namespace {

// Runs the game service against the recording fake on one simulated platform per test, and
// compares the calls the fake received with the state the service reports. The platform is set
// before init or loadData, since it decides which calls go out. Requests are followed by settle
// where the answer comes in a later frame. The done counter rises with each onDone of an unlock,
// so it shows dropped requests as well as answered ones.
struct GameServicesWorld : ::testing::Test {
  Runtime rt;
  GameService& gs = loadGS();
  eng::GameServices& fake = eng::gameServices();
  int done = 0;

  void onDevice(const std::string& os) {
    eng::device().setSimulator(false);
    eng::device().setSimulatedOs(os);
  }
  void settle() {
    for (int i = 0; i < 10; ++i) rt.engine.step();
  }
  void unlock(const std::string& key) {
    gs._unlockAchievement(key, [this] { ++done; });
  }
};

TEST_F(GameServicesWorld, GameServicesInTheSimulatorAreNeverConnected) {
  gs.init();
  EXPECT_TRUE(gs.isInit);
  EXPECT_FALSE(gs.isWaiting);
  EXPECT_FALSE(gs.checkConnected());
  unlock("iap");
  gs.showAchievementList();
  gs.loadData("slot", "none", false);
  settle();
  // The empty list covers init as well as the three requests, so isInit being true does not mean
  // that a service was reached.
  EXPECT_TRUE(fake.calls().empty());
  EXPECT_EQ(done, 0);
  EXPECT_EQ(gs.event["isError"], true);
}

TEST_F(GameServicesWorld, GameServicesOnAndroidSignInOnceAndSendTheKeysIds) {
  onDevice("android");
  gs.init();
  EXPECT_TRUE(gs.isWaiting);
  settle();
  EXPECT_TRUE(gs.isInit);
  EXPECT_TRUE(gs.checkConnected());
  EXPECT_EQ(fake.count("login"), 1);
  // Read by position: another call recorded ahead of the login would shift this index.
  EXPECT_EQ(fake.calls()[1].args, std::vector<std::string>{"false"});  // silent

  unlock("coll_10");
  EXPECT_EQ(fake.count("unlockAchievement"), 0);  // on the next frame
  // The last character is the letter O where the key above has a zero.
  unlock("coll_1O");                               // no id: dropped, no onDone
  settle();
  EXPECT_EQ(fake.unlocked(), std::vector<std::string>{"CgkIdev13_coll_10"});
  EXPECT_EQ(done, 1);
  fake.setUnlockFails(true);
  unlock("ans_5");  // onDone after a failed answer too
  settle();
  // count holds attempts and unlocked() holds successes, so the failed ans_5 raises only the
  // first.
  EXPECT_EQ(fake.count("unlockAchievement"), 2);
  EXPECT_EQ(fake.unlocked().size(), 1u);
  EXPECT_EQ(done, 2);

  // The service's own state counts: a user who signed out is not connected.
  gs.showAchievementList();
  fake.setConnected(false);
  EXPECT_FALSE(gs.checkConnected());
  gs.showAchievementList();
  EXPECT_EQ(fake.count("showAchievements"), 1);
}

TEST_F(GameServicesWorld, GameServicesAndroidSignInFailureLeavesItInitialisedButNotConnected) {
  onDevice("android");
  fake.setLoginFails(true);
  gs.init();
  settle();
  // isInit and isWaiting look the same as after a successful sign-in; only isConnected tells the
  // two apart.
  EXPECT_TRUE(gs.isInit);
  EXPECT_FALSE(gs.isConnected);
  EXPECT_FALSE(gs.isWaiting);
  EXPECT_FALSE(gs.checkConnected());
  unlock("iap");
  settle();
  EXPECT_EQ(fake.count("unlockAchievement"), 0);
  EXPECT_EQ(fake.count("login"), 1);  // no retry
}

TEST_F(GameServicesWorld, GameServicesOnIosSendTheKeyItself) {
  onDevice("ios");
  gs.init();
  settle();
  EXPECT_TRUE(gs.checkConnected());
  EXPECT_EQ(fake.count("login"), 0);
  unlock("coll_10");
  settle();
  ASSERT_EQ(fake.count("unlock"), 1);
  // The key that Android turned into CgkIdev13_coll_10 goes out unchanged here.
  EXPECT_EQ(fake.calls().back().args, (std::vector<std::string>{"coll_10", "100", "true"}));
  EXPECT_EQ(done, 1);

  // Snapshots are Android's: loading ends at once without data, saving writes nothing.
  gs.saveData("slot", Json{{"a", 1}}, false);
  gs.loadData("slot", "none", false);
  EXPECT_FALSE(gs.isWaiting);
  EXPECT_FALSE(gs.event.contains("data"));
  EXPECT_EQ(fake.count("openSnapshot"), 0);
}

TEST_F(GameServicesWorld, GameServicesSnapshotsRoundTripWithTheCipher) {
  onDevice("android");
  gs.init();
  settle();
  gs.saveData("slot", Json{{"coin", 5}}, true);
  settle();
  const eng::CloudSnapshot& stored = fake.snapshots()["slot"];
  EXPECT_EQ(stored.description, "Save slot: slot");
  // The text was stored encoded because saveData got true; the load below must pass true as well
  // to read it.
  EXPECT_EQ(opensslDecode(std::string_view(stored.contents)), R"({"coin":5})");

  gs.loadData("slot", "none", true);
  EXPECT_TRUE(gs.isWaiting);
  settle();
  EXPECT_FALSE(gs.isWaiting);
  EXPECT_EQ(gs.event["data"], (Json{{"coin", 5}}));
  // A text that does not decode, and a snapshot that is missing, give the default.
  fake.snapshots()["bad"] = {"not json", ""};
  gs.loadData("bad", "none", false);
  settle();
  EXPECT_EQ(gs.event["data"], "none");
  gs.loadData("missing", "none", false);
  settle();
  EXPECT_EQ(gs.event["data"], "none");
  // Asked with contains, because the subscript that created "bad" above would add the very entry
  // that must be absent.
  EXPECT_FALSE(fake.snapshots().contains("missing"));
}

TEST_F(GameServicesWorld, GameServicesLoadDataWhileNotConnectedEndsAtOnce) {
  onDevice("android");
  gs.loadData("slot", "none", false);  // before init
  EXPECT_FALSE(gs.isWaiting);
  // The whole event is compared, so a leftover data field would fail too.
  EXPECT_EQ(gs.event, (Json{{"isError", true}}));
}

}  // namespace
}  // namespace morvane::testing
