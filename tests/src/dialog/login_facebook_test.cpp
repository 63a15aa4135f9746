// The social sign-in dialog: the comparison with the cloud record, the choice, restore and link,
// the first sign-in, and the ways it ends (cancel, errors, an SDK that never answers, a hide).
#include <gtest/gtest.h>

#include "src/ext/_USER/user_server.hpp"
#include "tests/src/dialog/login_facebook_fixture.hpp"

namespace morvane::testing {
namespace {

using FacebookSync = LoginFacebookWorld;

// The device's record as a packed one, with the given fields over it.
Json packedWith(User& user, const Json& fields) {
  Json p = user.pack();
  for (const auto& [k, v] : fields.items()) p[k] = v;
  return p;
}

TEST_F(FacebookSync, CoinsExperienceAndStatisticsAreComparedByValue) {
  User& u = *user;
  u.data().stat["playTotal"] = 9;
  u.data().stat["winTotal"] = 7;
  u.data().stat["stage"] = 3;
  u.data().stat["quest"] = 2;
  u.data().setCoin(1200);
  u.data().setExp(50);
  u.data().attrs.set("fbid", "100001");
  const Json same = u.pack();
  ASSERT_TRUE(same["stat"].is_array()) << "the packed statistics are a list";
  const auto statIndex = [&](const std::string& name) {
    const DefineList& d = u.getStatDefine();
    for (std::size_t i = 0; i < d.size(); ++i)
      if (d[i].name == name) return i;
    return d.size();
  };
  const struct {
    const char* what;
    std::function<void(Json&)> change;
    std::vector<std::string> expected;
  } cases[] = {
      {"the same record", [](Json&) {}, {}},
      {"coins as the text 1200", [](Json& p) { p["coin"] = "1200"; }, {}},
      {"experience as a text", [](Json& p) { p["exp"] = "50"; }, {}},
      {"another uid only", [](Json& p) { p["uid"] = "77"; }, {}},
      {"other coins", [](Json& p) { p["coin"] = "1201"; }, {"coin"}},
      {"fewer plays", [&](Json& p) { p["stat"][statIndex("playTotal")] = 8; }, {"plays"}},
      {"more wins", [&](Json& p) { p["stat"][statIndex("winTotal")] = 8; }, {"wins"}},
      {"no statistics", [](Json& p) { p.erase("stat"); }, {"plays", "wins", "stage", "quest"}},
      {"the social id as a number", [](Json& p) { p["fbid"] = 100001; }, {}},
      {"another social id", [](Json& p) { p["fbid"] = "100002"; }, {"fbid"}},
      {"another name and level", [](Json& p) { p["name"] = "X"; p["lv"] = 3; }, {"lv", "name"}},
  };
  for (const auto& c : cases) {
    Json cloud = same;
    c.change(cloud);
    EXPECT_EQ(dialog::syncDifferences(dialog::deviceSide(u), dialog::cloudSide(cloud, u)), c.expected) << c.what;
  }
}

TEST_F(FacebookSync, OnlyTheUidDifferingLinksTheDeviceRecordOverTheCloudWithoutAChoice) {
  device("5", "tester5", packedWith(*user, {{"uid", "5"}, {"fbid", "100001"}, {"name", "測試人員"}}));
  user->data().setCoin(4321);
  setCloud("5", packedWith(*user, {{"uid", "77"}}));
  scriptSignIn();
  open(true);
  ASSERT_TRUE(until([&] { return !calls.empty(); })) << message();
  EXPECT_EQ(calls, (std::vector<std::string>{"onSuccess"}));
  EXPECT_FALSE(part(dialog, "choice"));
  EXPECT_TRUE(asked("session/link_facebook.php"));
  EXPECT_FALSE(dialog->opt.data.contains("syncBy"));
  EXPECT_EQ(dialog->opt.data["fbData"]["id"], "100001");
  EXPECT_EQ(cloud("5")["coin"], "4321") << "the device's record stands on the server";
}

TEST_F(FacebookSync, ARecordNeverBoundOffersTheTwoCards) {
  device("5", "tester5", packedWith(*user, {{"uid", "5"}, {"fbid", ""}, {"name", "測試人員"}}));
  setCloud("5", packedWith(*user, {{"fbid", "100001"}}));
  scriptSignIn();
  open(true);
  ASSERT_TRUE(choiceShown());
  EXPECT_TRUE(part(dialog, "choice.cardLocal"));
  EXPECT_EQ(text(dialog, "choice.lblTitle"), "發現之前綁定的雲端紀錄");
  EXPECT_EQ(text(dialog, "choice.cardLocal.btnUse"), "使用目前記錄");
  EXPECT_EQ(text(dialog, "choice.cardCloud.btnUse"), "使用雲端紀錄");
  EXPECT_FALSE(asked("session/link_facebook.php")) << "nothing is linked before the player chooses";
  const std::vector<std::string> played = sounds();
  EXPECT_NE(std::find(played.begin(), played.end(), "blip"), played.end());
}

TEST_F(FacebookSync, ADeviceBoundToAnotherPersonIsRestoredAfterABackup) {
  device("6", "tester6", packedWith(*user, {{"uid", "6"}, {"fbid", "100002"}, {"name", "林小華"}}));
  user->data().setCoin(55);
  Json cloudRecord = packedWith(*user, {{"uid", "5"}, {"fbid", "100001"}, {"name", "測試人員"}, {"coin", "777"}});
  setCloud("5", cloudRecord);
  scriptSignIn();
  open(true);
  ASSERT_TRUE(until([&] { return !calls.empty(); })) << message();
  EXPECT_EQ(calls, (std::vector<std::string>{"onRecoverySuccess"}));
  EXPECT_EQ(dialog->opt.data["syncBy"], "recovery");
  EXPECT_FALSE(part(dialog, "choice")) << "no question";
  EXPECT_EQ(backupSources("6"), (std::vector<std::string>{"facebook"})) << "the device's record was kept first";
  EXPECT_EQ(user->data().coin(), 777);
  EXPECT_EQ(session.uid, "5");
}

TEST_F(FacebookSync, WithoutTheComparisonTheDeviceRecordGoesOverTheCloudOne) {
  device("5", "tester5", packedWith(*user, {{"uid", "5"}, {"fbid", ""}, {"coin", "10"}}));
  setCloud("5", packedWith(*user, {{"coin", "999"}, {"fbid", "100001"}}));
  scriptSignIn();
  open(false);
  ASSERT_TRUE(until([&] { return !calls.empty(); })) << message();
  EXPECT_EQ(calls, (std::vector<std::string>{"onSuccess"}));
  EXPECT_EQ(cloud("5")["coin"], "10");
}

TEST_F(FacebookSync, TheChoiceAsksFirstAndKeepsTheCardsOnCancelThenRestoresTheCloudRecord) {
  device("5", "tester5", packedWith(*user, {{"uid", "5"}, {"fbid", ""}}));
  user->data().setCoin(31);
  setCloud("5", packedWith(*user, {{"fbid", "100001"}, {"coin", "2000000"}, {"lv", 12}}));
  scriptSignIn();
  open(true);
  ASSERT_TRUE(choiceShown());
  EXPECT_EQ(text(dialog, "choice.cardCloud.lblLv"), "等級:12");
  shoot("login-facebook-choice.png");
  EXPECT_EQ(text(dialog, "choice.cardLocal.lblCoin"), "金幣：" + formatMoneyEx(31.0));
  EXPECT_EQ(text(dialog, "choice.cardCloud.lblCoin"), "金幣：" + formatMoneyEx(2000000.0));
  ASSERT_TRUE(until([&] { return driver.tap(in(dialog, "choice.cardCloud.btnUse")); }));
  ASSERT_TRUE(answer("btnNo"));
  ASSERT_TRUE(until([&] { return !board.getScene("dialog.confirm"); }));
  EXPECT_TRUE(part(dialog, "choice.cardCloud")) << "the cards stay";
  EXPECT_FALSE(asked("session/link_facebook.php"));

  until([] { return false; }, 30);
  ASSERT_TRUE(driver.tap(in(dialog, "choice.cardCloud.btnUse")));
  ASSERT_TRUE(until([&] { return board.getScene("dialog.confirm") != nullptr; }));
  EXPECT_EQ(dialog::confirmOptions(*board.getScene("dialog.confirm"))->title, "還原雲端紀錄?");
  ASSERT_TRUE(answer("btnYes"));
  ASSERT_TRUE(until([&] { return !calls.empty(); })) << message();
  EXPECT_EQ(calls, (std::vector<std::string>{"onRecoverySuccess"}));
  EXPECT_EQ(dialog->opt.data["syncBy"], "recovery");
  EXPECT_EQ(backupSources("5"), (std::vector<std::string>{"facebook"}));
  EXPECT_EQ(user->data().coin(), 2000000);
}

TEST_F(FacebookSync, KeepingTheDeviceRecordOverwritesTheCloudOne) {
  device("5", "tester5", packedWith(*user, {{"uid", "5"}, {"fbid", ""}, {"coin", "31"}}));
  setCloud("5", packedWith(*user, {{"fbid", "100001"}, {"coin", "2000000"}}));
  scriptSignIn();
  open(true);
  ASSERT_TRUE(choiceShown());
  ASSERT_TRUE(until([&] { return driver.tap(in(dialog, "choice.cardLocal.btnUse")); }));
  ASSERT_TRUE(until([&] { return board.getScene("dialog.confirm") != nullptr; }));
  EXPECT_EQ(dialog::confirmOptions(*board.getScene("dialog.confirm"))->title, "使用目前記錄?");
  ASSERT_TRUE(answer("btnYes"));
  ASSERT_TRUE(until([&] { return !calls.empty(); })) << message();
  EXPECT_EQ(calls, (std::vector<std::string>{"onOverwriteSuccess"}));
  EXPECT_EQ(dialog->opt.data["syncBy"], "overwrite");
  EXPECT_EQ(cloud("5")["coin"], "31");
  EXPECT_TRUE(backupSources("5").empty()) << "nothing of the device's is replaced";
}

TEST_F(FacebookSync, CancellingTheChoiceSignsOutAndEndsWithTheCancelRecord) {
  device("5", "tester5", packedWith(*user, {{"uid", "5"}, {"fbid", ""}}));
  setCloud("5", packedWith(*user, {{"fbid", "100001"}}));
  scriptSignIn();
  open(true);
  ASSERT_TRUE(choiceShown());
  const int logouts = eng::socialSdk().count("logout");
  ASSERT_TRUE(until([&] { return driver.tap(in(dialog, "choice.btnCancel")); }));
  ASSERT_TRUE(until([&] { return !calls.empty(); }));
  EXPECT_EQ(calls, (std::vector<std::string>{"onError"}));
  EXPECT_EQ(event()["error"], "login_cancelled");
  EXPECT_EQ(event()["errorTitle"], "取消已登入");
  EXPECT_EQ(event()["errorMsg"], "登入已取消");
  EXPECT_EQ(eng::socialSdk().count("logout"), logouts + 1);
  EXPECT_FALSE(FACEBOOK().isAuth());
}

TEST_F(FacebookSync, ACancelledLoginShowsItsRecordAndConfirmEnds) {
  eng::socialSdk().scriptLogin({.outcome = eng::SocialLoginScript::Outcome::Cancelled});
  open(true);
  ASSERT_TRUE(errorShown());
  EXPECT_EQ(event()["error"], "login_cancelled");
  EXPECT_EQ(message(), "取消登入 FACEBOOK");
  EXPECT_EQ(text(dialog, "btnOk"), "確認");
  EXPECT_TRUE(calls.empty());
  ASSERT_TRUE(driver.tap(in(dialog, "btnOk")));
  ASSERT_TRUE(until([&] { return !calls.empty(); }));
  EXPECT_EQ(calls, (std::vector<std::string>{"onError"}));
  EXPECT_FALSE(asked("session/check_facebook.php"));
}

TEST_F(FacebookSync, TheBusinessTokenProvesThePersonToANewDevice) {
  const struct {
    const char* what;
    std::string did, btoken;
    bool userdata;
  } cases[] = {{"the bound device", "tester5", "", true},
               {"a new device with the token", "fresh-1", "bt-100001", true},
               {"a new device with another person's token", "fresh-1", "bt-100002", false},
               {"a new device without a token", "fresh-1", "", false}};
  for (const auto& c : cases) {
    session.did = c.did;
    std::optional<SignResult> r;
    SYNC([&] { r = session.checkFacebook("100001", c.btoken); });
    ASSERT_TRUE(until([&] { return r.has_value(); })) << c.what;
    EXPECT_EQ(r->result, "already_linked") << c.what;
    EXPECT_EQ(r->serverData.contains("userdata"), c.userdata) << c.what;
  }
}

TEST_F(FacebookSync, ANewDeviceSeesTheCloudRecordOfThePersonOnItsCard) {
  device("", "fresh-1", user->pack());
  scriptSignIn();
  open(true);
  ASSERT_TRUE(choiceShown()) << message();
  EXPECT_EQ(text(dialog, "choice.cardCloud.lblLv"), "等級:12");
  EXPECT_EQ(text(dialog, "choice.cardLocal.lblLv"), "等級:1");
}

TEST_F(FacebookSync, ACloudRecordThatIsNoRecordEndsAsAnErrorAndChangesNothing) {
  device("5", "tester5", packedWith(*user, {{"uid", "5"}, {"fbid", "100001"}}));
  const Json before = user->pack();
  server.switches().setFault("session/check_facebook.php",
                             {.kind = server::Fault::Kind::Body,
                              .body = R"({"code":1,"data":{"user":{"uid":"5","fbid":"100001"},"userdata":"[]"}})"});
  scriptSignIn();
  open(true);
  ASSERT_TRUE(errorShown());
  EXPECT_EQ(message(), "伺服器回應格式錯誤");
  EXPECT_EQ(event()["error"], "userdata_is_invalid");
  EXPECT_EQ(user->pack(), before);
  EXPECT_EQ(session.uid, "5");
  EXPECT_FALSE(asked("session/link_facebook.php"));
  EXPECT_FALSE(asked("session/backup_userdata.php"));
}

TEST_F(FacebookSync, AHideOnceShownStopsTheFlowBeforeItReachesTheServer) {
  device("5", "tester5", packedWith(*user, {{"uid", "5"}, {"fbid", "100001"}}));
  setCloud("5", packedWith(*user, {{"coin", "999"}}));
  scriptSignIn();
  board.showOverlay("dialog.loginFacebook");  // no options: comparison off, the link would overwrite
  dialog = board.getScene("dialog.loginFacebook");
  ASSERT_TRUE(until([&] { return asked("session/check_facebook.php"); }));
  dialog->hide();
  const std::size_t atHide = requests.size();
  ASSERT_TRUE(gone(dialog, 600));
  until([] { return false; }, 120);
  EXPECT_EQ(requests.size(), atHide) << requests.back();
  EXPECT_EQ(cloud("5")["coin"], "999") << "the cloud record is untouched";
}

TEST_F(FacebookSync, AnSdkThatNeverAnswersEndsAsAFailedLoginAfterThirtySeconds) {
  eng::socialSdk().init([](const eng::SocialSdkEvent&) {});  // its answers reach no one
  open(true);
  ASSERT_TRUE(until([&] { return dialog->lifecycle == SceneDef::shown; }));
  auto& wall = ui.sb.rt.engine.wall();
  const double start = wall.now();
  for (int s = 0; s < 29; ++s) {
    wall.advance(1);
    until([] { return false; }, 6);
  }
  EXPECT_FALSE(shown("btnOk")) << "not yet";
  wall.advance(2);
  ASSERT_TRUE(errorShown());
  EXPECT_GE(wall.now() - start, 30);
  EXPECT_EQ(event()["error"], "login_failed");
  EXPECT_EQ(message(), "無法登入 FACEBOOK");
  ASSERT_TRUE(driver.tap(in(dialog, "btnOk")));
  ASSERT_TRUE(until([&] { return !calls.empty(); }));
  EXPECT_EQ(calls, (std::vector<std::string>{"onError"}));
}

TEST_F(FacebookSync, AFirstSignInMakesTheAccountAndUploadsTheRecord) {
  device("", "fresh-2", packedWith(*user, {{"coin", "321"}}));
  scriptSignIn("100008");
  open(true);
  ASSERT_TRUE(until([&] { return !calls.empty(); })) << message();
  EXPECT_EQ(calls, (std::vector<std::string>{"onSuccess"}));
  EXPECT_EQ(session.isLogin, 1);
  ASSERT_FALSE(session.uid.empty());
  EXPECT_EQ(user->get("fbid"), "100008");
  EXPECT_EQ(user->get("uid"), session.uid);
  EXPECT_EQ(cloud(session.uid)["coin"], "321") << "the record went up";
}

}  // namespace
}  // namespace morvane::testing
