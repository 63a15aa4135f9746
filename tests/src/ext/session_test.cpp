// The session record, sign-in and linking, and the player record's sync with the local server.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/device.hpp"
#include "engine/services/game_services.hpp"
#include "lib/audioEx.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/vantleEx.hpp"
#include "src/_GS.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"
#include "tests/src/ext/session_fixture.hpp"

namespace {

using morvane::Json;
using morvane::Session;
using morvane::server::Fault;
using SessionTest = morvane::testing::SessionWorld;
using SignInTest = morvane::testing::SessionWorld;
using UserServerTest = morvane::testing::SessionWorld;

// Collects the member names in the order the object holds them, so the comparisons below check the
// order of the fields as well as their presence.
std::vector<std::string> keysOf(const Json& j) {
  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  return keys;
}

// Holds the same values as the fixture's `testerProfile`. Linking or signing in with it leads to
// the seeded account 5, which already has this social id.
const Json kProfile100001{{"id", "100001"}, {"name", "測試人員"}, {"token_for_business", "bt-100001"},
                          {"gender", "male"}, {"locale", "zh_TW"},  {"timezone", 8}};

// One load and one save are checked field by field, then a second round trip covers the optional
// `test` mark.
TEST_F(SessionTest, LoadMergesTheSavedSwitchesAndSaveWritesExactlyTheSavedFields) {
  std::vector<std::string> audio;
  // The hook is replaced before `load`, because `load` itself reports the switches. Each entry is
  // the channel name plus "+" for on or "-" for off.
  session.setAudioEnabled = [&](const std::string& channel, bool on) { audio.push_back(channel + (on ? "+" : "-")); };
  // `env` and `test` are left out of the file, so `load` has to give them their blank values.
  // `sys` names just two switches: one that overrides a default and one the defaults do not have.
  morvane::fileLayer().saveData("_SESSION.es",
                                Json{{"uid", "7"}, {"did", "d7"}, {"isLogin", 1}, {"sys", {{"music", false}, {"old", 3}}}},
                                "doc", true, false);
  // The address is kept because `load` must publish a new temporary object. Emptying the old one
  // in place would pass the content check but fail the address check.
  const Json* tmpBefore = &morvane::TMP();
  morvane::TMP()["left"] = 1;
  session.load();
  EXPECT_EQ(session.uid, "7");
  EXPECT_EQ(session.did, "d7");
  EXPECT_EQ(session.isLogin, 1);
  EXPECT_EQ(session.env, "");
  EXPECT_FALSE(session.test);
  EXPECT_EQ(session.sys["music"], false);
  EXPECT_EQ(session.sys["old"], 3);  // a name the defaults lack is kept
  for (const char* on : {"sound", "vibrate", "push", "chat", "ad", "home_v2"}) EXPECT_EQ(session.sys[on], true) << on;
  EXPECT_EQ(audio, (std::vector<std::string>{"sound+", "music-"}));
  EXPECT_EQ(morvane::TMP(), Json::object());
  EXPECT_NE(&morvane::TMP(), tmpBefore);
  // `load` also publishes a blank match record, and the session holds that same object. If the two
  // pointers differed, the match engine and the rest of the game would work on different records.
  const auto game = morvane::findGame();
  ASSERT_TRUE(game);
  EXPECT_EQ(game, session.game);
  EXPECT_EQ(game->mode, "");
  EXPECT_FALSE(game->isBroken);
  EXPECT_FALSE(game->isLevelup);
  EXPECT_FALSE(game->iid);
  EXPECT_FALSE(game->stage);
  EXPECT_FALSE(game->quest);
  EXPECT_EQ(game->prizeMortgage, "");

  // The session's own `env` is still "" at this point, so the "dev" found in the file shows that
  // `save` writes the application's environment.
  morvane::APP().env = "dev";
  session.save();
  Json file = saved("_SESSION.es");
  // `test` is absent here because the session carries no mark. It is written only once a loaded
  // file has brought it in.
  EXPECT_EQ(keysOf(file), (std::vector<std::string>{"uid", "did", "isLogin", "env", "sys"}));
  EXPECT_EQ(file["env"], "dev");
  // Eight is the six switches that came on by default, plus `music` and the unknown `old`: merged
  // names are written back too.
  EXPECT_EQ(file["sys"].size(), 8u);

  // A tester's session keeps its mark across loads and saves.
  file["test"] = 1;
  morvane::fileLayer().saveData("_SESSION.es", file, "doc", true, false);
  session.load();
  session.save();
  EXPECT_EQ(saved("_SESSION.es")["test"], 1);
}

// Uses the real audio service in place of the recording hook of the test above.
TEST_F(SessionTest, TheSavedSoundSwitchesReachTheAudioService) {
  morvane::AudioService& audio = morvane::loadAudioEx();
  morvane::fileLayer().saveData("_SESSION.es", Json{{"uid", "7"}, {"did", "d7"}, {"sys", {{"sound", false}}}}, "doc",
                                true, false);
  session.load();
  EXPECT_FALSE(audio.enabled.sound);
  EXPECT_TRUE(audio.enabled.music);
  // This file no longer mentions `sound`, which the previous load had turned off. It must come
  // back on, so each load starts from the defaults and not from the switches already in memory.
  morvane::fileLayer().saveData("_SESSION.es", Json{{"uid", "7"}, {"did", "d7"}, {"sys", {{"music", false}}}}, "doc",
                                true, false);
  session.load();
  EXPECT_TRUE(audio.enabled.sound);
  EXPECT_FALSE(audio.enabled.music);
}

TEST_F(SessionTest, AchievementsOfTheSessionReachTheGameService) {
  session.unlockAchievement("ans_5");  // no game service loaded: nothing to reach, nothing raised
  morvane::GameService& gs = morvane::loadGS();
  // The device is set up as a real iOS one before `init`, and the steps after `init` and after the
  // unlock give the service frames to finish its work.
  eng::device().setSimulator(false);
  eng::device().setSimulatedOs("ios");
  gs.init();
  for (int i = 0; i < 10; ++i) eng::engine().step();
  session.unlockAchievement("ans_5");
  for (int i = 0; i < 10; ++i) eng::engine().step();
  // Two unlocks were asked for but one arrives: the call made before the service was loaded is
  // dropped, not queued for later.
  ASSERT_EQ(eng::gameServices().count("unlock"), 1);
  EXPECT_EQ(eng::gameServices().calls().back().args.front(), "ans_5");
}

// The session's match engine: `initGame` with options replaces the published record, and scoring
// reads the user's own skill bonus from the player record.
TEST_F(SessionTest, MatchEngineRunsOnTheSessionsRecordWithTheUsersSkillBonus) {
  session.load();
  const auto first = session.game;
  session.call("initGame", Json{{"mode", "pvf"}, {"rule", {{"time", 10}, {"round", 5}}}, {"iid", "i9"}});
  // `initGame` must replace the record and not refill it, so a holder of the old pointer keeps the
  // old match unchanged.
  ASSERT_NE(session.game, first);
  EXPECT_EQ(morvane::findGame(), session.game);
  EXPECT_EQ(session.game->mode, "pvf");
  EXPECT_EQ(session.game->iid, "i9");

  // The level is set in the player record, and the bonus is then read back through the record's
  // own method, so the test does not depend on the numbers in the skill table.
  const auto skill = user().data().skillList.front();
  skill->lv.set(3);
  const double plus = user().call("getSkillPlus", Json::array({skill->id})).get<double>();
  ASSERT_GT(plus, 0);
  morvane::SeatOptions seat;
  seat.uid = "u1";
  seat.isPlayer = true;
  seat.pa = true;
  // The seat gets its own copy of the skill at level 3. It stays at 3 to the end of the test,
  // which lets the last check tell the seat's level from the record's.
  seat.skill = std::map<int, double>{{skill->id, 3}};
  seat.buff = std::vector<std::optional<double>>{0, 0, 0, 0};
  morvane::SessionGame& match = session.match();
  match.setPlayer(seat);
  // The only question belongs to the category of the raised skill; with another `c2id` this
  // skill's bonus would not be the one under test.
  session.game->quiz = Json::array({Json{{"c2id", skill->id}}});
  morvane::setAnswerAt(session.game->aa, 1, {1, 1});
  // Both the base of 100 and the bonus are doubled, and the result is rounded up. A bonus of 5,
  // for example, would give 2 * 105 = 210.
  EXPECT_EQ(match.getScore("pa", std::nullopt, std::nullopt, 1), static_cast<int>(std::ceil(2 * (100 + plus))));
  // Only the player record drops to level 0 while the seat still says 3. The score falls to 2 *
  // 100 = 200, so the bonus is looked up in the record at each scoring.
  skill->lv.set(0);
  EXPECT_EQ(match.getScore("pa", std::nullopt, std::nullopt, 1), 200) << "read at scoring time";
}

TEST_F(SignInTest, RecoveryCheckAndDeviceIds) {
  // With an account on the device no request goes out.
  const struct {
    // The last two rows differ only in `env`: the fixture runs the application as "local", so a
    // session from "dev" is an error, while a session that is merely logged out is not.
    double isLogin;
    const char* env;
    const char* result;
    bool isError;
  } known[] = {{0, "local", "not_login", false}, {1, "local", "already_signin", false}, {1, "dev", "env_mismatch", true}};
  for (const auto& c : known) {
    session.uid = "5";
    session.did = "tester5";
    session.isLogin = c.isLogin;
    session.env = c.env;
    const morvane::SignResult r = run([&] { return session.checkRecovery(); });
    EXPECT_EQ(r.result, c.result);
    EXPECT_EQ(r.isError, c.isError);
    // An empty address in the returned options is the proof that the answer came from the
    // session's state without a request.
    EXPECT_TRUE(r.opt.url.empty()) << c.result;
  }

  // Without a uid the check has to ask the server. `session.did` still holds "tester5" from the
  // loop above, yet the id sent follows the engine's device id.
  session.uid.clear();
  const struct {
    // The first two engine ids are not accepted as identities: they go out as an empty string, and
    // the answer is that nothing can be recovered. The other two are sent unchanged.
    const char* engineId;
    const char* sent;
    const char* result;
    bool fb;
  } fresh[] = {{"9774d56d682e549c", "", "can_not_recovery", false},
               {"Not Supported Yet", "", "can_not_recovery", false},
               {"1", "1", "can_recovery", false},  // account 1 has social id "0"
               {"tester5", "tester5", "can_fb_recovery", true}};
  for (const auto& c : fresh) {
    eng::device().setDeviceId(c.engineId);
    const morvane::SignResult r = run([&] { return session.checkRecovery(); });
    EXPECT_EQ((*r.opt.data)["did"], c.sent) << c.engineId;
    EXPECT_EQ(r.result, c.result) << c.engineId;
    // Both kinds of recovery set `canRecovery`. `canRecoveryFB` is set in addition only for the
    // account that has a real social id.
    EXPECT_EQ(r.canRecovery, std::string(c.result) != "can_not_recovery");
    EXPECT_EQ(r.canRecoveryFB, c.fb);
  }
  session.setTestDid("override");
  EXPECT_EQ(session.getDeviceId(), "override");
}

TEST_F(SignInTest, ErrorMessagesOfTheThreeKnownCodes) {
  const Json wow{{"texture", "img/head/wow.png"}, {"wh", {32, 32}}};
  // The rows fix the order of precedence. For the title it is `title`, then the text of a known
  // code, then `errorTitle`, then the default. A code may fix only one of the two texts:
  // `server_maintenance` replaces the title but still shows the record's `errorMsg`.
  const struct {
    Json record;
    const char* title;
    const char* message;
  } cases[] = {
      {Json::object(), "再試一次", "伺服器錯誤"},
      {{{"errorTitle", "T"}, {"errorMsg", "M"}}, "T", "M"},
      {{{"title", "A"}, {"errorTitle", "T"}, {"msg", "B"}, {"errorMsg", "M"}}, "A", "B"},
      {{{"error", "server_maintenance"}, {"errorTitle", "T"}, {"errorMsg", "M"}}, "非常抱歉", "M"},
      {{{"error", "user_is_locked"}, {"errorTitle", "T"}}, "稍候再試", "帳號目前進行比賽中，請稍候再登入"},
      {{{"error", "user_is_locked"}, {"title", "A"}}, "A", "帳號目前進行比賽中，請稍候再登入"},
      {{{"error", "reach_didlist_limit"}, {"errorMsg", "M"}}, "非常抱歉", "帳號綁定裝置超過系統上限"},
  };
  for (const auto& c : cases) {
    const morvane::ErrorMessage m = Session::getErrorMessage(c.record);
    EXPECT_EQ(m.title, c.title) << c.record.dump();
    EXPECT_EQ(m.message, c.message) << c.record.dump();
    EXPECT_EQ(m.icon, wow);
  }
  // An icon named in the record replaces the default picture.
  EXPECT_EQ(Session::getErrorMessage(Json{{"icon", "x.png"}}).icon, "x.png");
}

TEST_F(SignInTest, SigninsLeaveTheStateAloneAndLoginTakesTheServerRecord) {
  session.load();
  // The packed record is compared again after both sign-ins. They only return the server's data,
  // and it is for the caller to adopt the uid and device id.
  const Json before = user().pack();
  const morvane::SignResult guest = run([&] { return session.signinGuest(); });
  EXPECT_EQ(guest.result, "signin_success");
  EXPECT_FALSE(guest.serverData["uid"].get<std::string>().empty());
  const morvane::SignResult fb = run([&] { return session.signinFacebook(kProfile100001, "device-x"); });
  EXPECT_EQ(fb.result, "signin_success") << fb.error;
  EXPECT_EQ(fb.serverData["uid"], "5");
  EXPECT_EQ((*fb.opt.data)["btoken"], "bt-100001");
  EXPECT_EQ(session.uid, "");
  EXPECT_EQ(user().pack(), before);

  // An environment mismatch raises before anything is sent.
  session.uid = "5";
  session.did = "tester5";
  session.env = "dev";
  // `run` catches the raised error and keeps its text in `lastError`; the result it returns is
  // then just a default value.
  run([&] { return session.login(); });
  EXPECT_NE(lastError.find("使用者資料環境錯誤"), std::string::npos);

  session.env = "local";
  // The server refuses with a code here. `login` puts its own wording on `user_is_locked`, which
  // differs from the text `getErrorMessage` gives for the same code.
  rig.server.switches().setFault("session/login.php", {Fault::Kind::Code2, "user_is_locked"});
  morvane::SignResult r = run([&] { return session.login(); });
  EXPECT_EQ(r.result, "login_failed");
  EXPECT_EQ(r.errorTitle, "請稍候再登入");
  EXPECT_EQ(r.errorMsg, "帳號目前正在其他裝置進行比賽中");
  EXPECT_EQ(session.isLogin, 0);

  // The fault would refuse the next login as well, so it is removed first.
  rig.server.switches().clearFaults();
  r = run([&] { return session.login(); });
  EXPECT_EQ(r.result, "login_success");
  EXPECT_EQ(session.isLogin, 1);
  EXPECT_EQ(user().get("name"), "測試人員");
  // The test never calls `save` after this login, so the mark in the file was written by `login`
  // itself.
  EXPECT_EQ(saved("_SESSION.es")["isLogin"], 1);
  EXPECT_FALSE(morvane::isUnsynced("5"));
}

TEST_F(SignInTest, LinkingSendsTheProfileInThePackedCopyOnly) {
  session.load();
  const morvane::SignResult guest = run([&] { return session.signinGuest("guest-dev"); });
  // Signing in as a guest left the session untouched, so uid and device id are adopted by hand, in
  // the session and in the player record, before linking can act for that account.
  session.uid = guest.serverData["uid"];
  session.did = guest.serverData["did"];
  user().set("uid", session.uid);
  // The id is a number here on purpose: the packed copy must carry it as the string "100003".
  const Json profile{{"id", 100003}, {"name", "陳大文"}, {"token_for_business", "bt-100003"}};
  morvane::HttpEvent e = run([&] { return session.linkFacebook(profile, true); });
  ASSERT_FALSE(e.isError || e.isFailed) << e.error;
  const Json& sent = *e.opt.data;
  // The flag travels as 1 when set and as an empty string when not, as the second link below
  // shows.
  EXPECT_EQ(sent["overwrite"], 1);
  EXPECT_EQ(sent["rank"], 0);
  EXPECT_EQ(Json::parse(sent["userdata"].get<std::string>())["fbid"], "100003");
  EXPECT_EQ(user().get("fbid"), "100003");  // from the reply's record
  EXPECT_EQ(session.uid, guest.serverData["uid"]);

  // Without overwrite the server's record of an account linked elsewhere replaces the local one.
  e = run([&] { return session.linkFacebook(kProfile100001, false); });
  ASSERT_FALSE(e.isError || e.isFailed) << e.error;
  EXPECT_EQ((*e.opt.data)["overwrite"], "");
  // The profile belongs to account 5, so the session and the player record both move from the
  // guest to that account.
  EXPECT_EQ(session.uid, "5");
  EXPECT_EQ(user().get("uid"), "5");
  EXPECT_EQ(user().get("name"), "測試人員");

  // A refusal of the server keeps its own texts.
  const Json wrongToken{{"id", "100002"}, {"token_for_business", "forged"}};
  e = run([&] { return session.linkFacebook(wrongToken, true); });
  EXPECT_TRUE(e.isFailed);
  EXPECT_EQ(e.error, "facebook_not_verified");
  EXPECT_EQ(e.errorMsg, "Facebook 驗證失敗");
}

TEST_F(SignInTest, AMalformedRecordInAReplyChangesNothing) {
  signInAsTester();
  morvane::loadStoryboard();
  bool reloaded = false;
  morvane::registerSceneModule("src.reload", [&] {
    auto s = morvane::storyboard().newScene();
    s->on("onEnter", [&](morvane::Scene&, const morvane::SceneParams&) { reloaded = true; });
    return s;
  });
  // Live record and files are brought to a known, saved state first. Any partial change by a bad
  // reply then shows up as a difference from the snapshot.
  user().data().setCoin(321);
  user().save();
  session.save();
  const auto snapshot = [&] {
    return Json{{"user", saved("_USER.es")}, {"session", saved("_SESSION.es")}, {"live", user().pack()},
                {"uid", session.uid}};
  };
  const Json before = snapshot();
  // The reply carries the success code, so the record inside it is the only thing that can make
  // the call fail.
  const auto reply = [](const Json& data) { return Json{{"code", 1}, {"data", data}}.dump(); };
  // The first text is not valid JSON at all. The other two parse, but are not objects, so a check
  // that only catches parse errors would let them through.
  for (const char* bad : {"{", "[]", "5"}) {
    rig.server.switches().setFault("session/login.php", {Fault::Kind::Body, "", 0, reply({{"userdata", bad}})});
    const morvane::SignResult l = run([&] { return session.login(); });
    EXPECT_TRUE(l.isError) << bad;
    EXPECT_EQ(l.errorMsg, "伺服器回應格式錯誤");
    rig.server.switches().setFault("session/link_facebook.php",
                                   {Fault::Kind::Body, "", 0, reply({{"uid", "5"}, {"userdata", bad}})});
    EXPECT_TRUE(run([&] { return session.linkFacebook(kProfile100001, false); }).isError) << bad;
    // The redeem path takes the reply's data directly and sends no request, so it needs neither a
    // fault nor a task.
    EXPECT_TRUE(session.restoreFromRedeem(Json{{"uid", "5"}, {"userdata", bad}}).isError) << bad;
    EXPECT_EQ(snapshot(), before) << bad;
  }
  // Linking also needs the account's id, or the local record would be relabelled.
  rig.server.switches().setFault("session/link_facebook.php",
                                 {Fault::Kind::Body, "", 0, reply({{"uid", ""}, {"userdata", "{}"}})});
  EXPECT_TRUE(run([&] { return session.linkFacebook(kProfile100001, false); }).isError);
  EXPECT_EQ(snapshot(), before);

  // The coin amount comes as a string and must end up as the number 77.
  const morvane::ResultRecord ok = session.restoreFromRedeem(Json{{"uid", "5"}, {"userdata", R"({"coin":"77"})"}});
  EXPECT_FALSE(ok.isError);
  EXPECT_EQ(user().data().coin(), 77);
  // The reload is shown some frames after the call returns, so the engine is stepped until the
  // scene is entered.
  EXPECT_TRUE(rig.stepUntil([&] { return reloaded; }, 600));
}

TEST_F(UserServerTest, FieldsRefusalsAndTheTesterGuard) {
  signInAsTester();
  morvane::User& u = user();
  const std::vector<std::string> basic{"uid", "did", "userdata", "version", "language"};
  const std::vector<std::string> social{"uid", "did", "userdata", "version", "language", "fbid",
                                        "lv",  "play", "win",     "stage",   "collection", "rank"};
  // Twelve pieces are stored so that the check below can show that the request carries their
  // count, not the list.
  Json pieces = Json::array();
  for (int i = 0; i < 12; ++i) pieces.push_back(i + 1);
  u.set("collection", pieces);
  // An id of "0" is treated differently by the two kinds of call: the upload leaves the social
  // fields out, but lock and unlock still send them. An empty id leaves them out everywhere.
  const struct {
    const char* fbid;
    std::vector<std::string> upload, lock;
  } cases[] = {{"100001", social, social}, {"0", basic, social}, {"", basic, basic}};
  for (const auto& c : cases) {
    u.set("fbid", c.fbid);
    const morvane::HttpEvent up = *run([&] { return morvane::uploadUser(u); });
    EXPECT_FALSE(up.isError || up.isFailed) << up.error;
    EXPECT_EQ(keysOf(*up.opt.data), c.upload) << c.fbid;
    const morvane::HttpEvent lock = run([&] { return morvane::lockUserRecord(u); });
    EXPECT_EQ(keysOf(*lock.opt.data), c.lock) << c.fbid;
    const morvane::HttpEvent unlock = run([&] { return morvane::unlockUserRecord(u); });
    EXPECT_EQ(keysOf(*unlock.opt.data), c.lock) << c.fbid;
    if (c.lock == social) {
      EXPECT_EQ((*lock.opt.data)["collection"], 12);
      EXPECT_EQ((*lock.opt.data)["rank"], 0);
    }
  }

  // Only `user_is_locked` is worded differently for an upload than for a lock or unlock; the other
  // two codes share one text.
  const struct {
    const char* error;
    const char* title;
    const char* upload;
    const char* lock;
  } refusals[] = {{"user_is_locked", "請稍候再登入", "帳號目前正在其他裝置進行比賽中", "帳號目前在其他裝置上進行比賽中"},
                  {"device_is_not_login", "請重新登入", "帳號已被其他裝置登入", "帳號已被其他裝置登入"},
                  {"user_not_found", "請重新登入", "找不玩家資料", "找不玩家資料"}};
  for (const auto& r : refusals) {
    for (const char* path : {"session/set_userdata.php", "session/lock_user.php", "session/unlock_user.php"})
      rig.server.switches().setFault(path, {Fault::Kind::Code2, r.error});
    const morvane::HttpEvent up = *run([&] { return morvane::uploadUser(u); });
    EXPECT_TRUE(up.isFailed);
    EXPECT_EQ(up.errorTitle, r.title);
    EXPECT_EQ(up.errorMsg, r.upload);
    for (const auto& e : {run([&] { return morvane::lockUserRecord(u); }), run([&] { return morvane::unlockUserRecord(u); })}) {
      EXPECT_EQ(e.errorTitle, r.title);
      EXPECT_EQ(e.errorMsg, r.lock);
    }
  }
  rig.server.switches().clearFaults();

  // `backup` names its source "app" and has no tester guard.
  session.test = 1;
  // The value is a pattern with escaped dots. It matches the local server's address, which makes
  // that server count as production for the guard.
  morvane::APP().production_url = "127%.0%.0%.1";
  const morvane::HttpEvent b = run([&] { return morvane::backupUser(u); });
  EXPECT_FALSE(b.isError || b.isFailed) << b.error;
  EXPECT_EQ((*b.opt.data)["src"], "app");
  EXPECT_EQ(backupSources("5"), std::vector<std::string>{"app"});
  // The address of the last request, the backup, is remembered. If it is unchanged after the three
  // guarded calls, they raised before sending.
  const std::string slotUrl = morvane::HTTP().event.opt.url;
  run([&] { return morvane::uploadUser(u); });
  EXPECT_NE(lastError.find("開發版不可上傳正式環境"), std::string::npos) << lastError;
  run([&] { return morvane::lockUserRecord(u); });
  EXPECT_NE(lastError.find("開發版不可鎖定正式環境"), std::string::npos) << lastError;
  run([&] { return morvane::unlockUserRecord(u); });
  EXPECT_NE(lastError.find("開發版不可解除鎖定正式環境"), std::string::npos) << lastError;
  EXPECT_EQ(morvane::HTTP().event.opt.url, slotUrl);  // nothing was sent
  // This pattern no longer matches the local server, so the same marked session may upload again.
  morvane::APP().production_url = "production%.example";
  EXPECT_FALSE(run([&] { return morvane::uploadUser(u); })->isError);

  // A no-wait upload returns at once and leaves the slot to others.
  EXPECT_FALSE(morvane::uploadUser(u, true));
  EXPECT_FALSE(morvane::HTTP().isWaiting);
  // The lock is asked for without first waiting for the upload started above, and it must still
  // succeed.
  EXPECT_EQ(run([&] { return session.lockUser(); }).isError, false);
  settle();
}

TEST_F(UserServerTest, ASaveTheServerRefusedIsUploadedBeforeTheNextLogin) {
  signInAsTester();
  // The lock is held while the coins change, as in a match. The failing unlock then leaves 4321
  // only on this device, marked as unsynced.
  ASSERT_FALSE(run([&] { return morvane::lockUserRecord(user()); }).isError);
  user().data().setCoin(4321);
  user().save();
  rig.server.switches().setFault("session/unlock_user.php", {Fault::Kind::Status500});
  EXPECT_TRUE(run([&] { return morvane::unlockUserRecord(user()); }).isError);
  EXPECT_TRUE(morvane::isUnsynced("5"));
  rig.server.switches().clearFaults();

  session.load();
  // Login normally takes the server's record. If the pending save were not sent first, the older
  // copy would overwrite the 4321 coins.
  EXPECT_EQ(run([&] { return session.login(); }).result, "login_success");
  EXPECT_EQ(coinOf(serverRecord("5")), 4321);
  EXPECT_EQ(user().data().coin(), 4321);
  EXPECT_FALSE(morvane::isUnsynced("5"));
}

TEST_F(UserServerTest, AnotherDeviceTookOverSoTheLocalRecordIsBackedUp) {
  // The start is like the test above, but another device has signed in since. The pending save may
  // not replace the server's record any more and goes into a backup instead.
  takenOverElsewhere();
  expectLoginBacksUpAndLoadsTheServersCopy();
}

TEST_F(UserServerTest, RapidUploadsLandInOrderAndAWaitingUnlockLast) {
  signInAsTester();
  rig.server.switches().setFault("session/set_userdata.php", {Fault::Kind::None, "", 150});
  for (int coin = 1; coin <= 200; ++coin) {
    user().data().setCoin(coin);
    // Nothing waits for these uploads, so a new one is asked for while earlier ones may still be
    // under way. The server must end with the newest value, 200.
    morvane::uploadUser(user(), true);
  }
  settle();
  EXPECT_EQ(coinOf(serverRecord("5")), 200);

  for (int coin = 201; coin <= 400; ++coin) {
    user().data().setCoin(coin);
    morvane::uploadUser(user(), true);
  }
  // The second batch is deliberately not settled before the unlock. The unlock carries 999, and an
  // older upload landing after it would put the server back to 400 or less.
  const morvane::HttpEvent unlock = run([&] {
    user().data().setCoin(999);
    return morvane::unlockUserRecord(user());
  });
  EXPECT_FALSE(unlock.isError || unlock.isFailed) << unlock.error;
  // Settling before the read gives any straggling upload the chance to arrive, so the final check
  // covers that case too.
  settle();
  EXPECT_EQ(coinOf(serverRecord("5")), 999);
}

TEST_F(UserServerTest, TheBusinessTokenNeverReachesTheLog) {
  signInAsTester();
  // A marker that is easy to search for is used as the token. Saving it leaves the record
  // unsynced, so the login below has something to upload.
  user().set("btoken", "SECRET");
  user().save();
  // The log is emptied so that the search covers just the calls from here on: login, waiting and
  // no-wait upload, lock, unlock, backup, a failed upload and linking.
  rig.rt.log.clear();
  session.load();
  run([&] { return session.login(); });  // uploads the unsynced save first
  run([&] { return *morvane::uploadUser(user()); });
  morvane::uploadUser(user(), true);
  settle();
  run([&] { return morvane::lockUserRecord(user()); });
  run([&] { return morvane::unlockUserRecord(user()); });
  run([&] { return morvane::backupUser(user()); });
  // A failing upload is included because an error may be logged differently from a success.
  rig.server.switches().setFault("session/set_userdata.php", {Fault::Kind::Status500});
  run([&] { return *morvane::uploadUser(user()); });
  rig.server.switches().clearFaults();
  const Json profile{{"id", "100001"}, {"token_for_business", "SECRET"}};
  run([&] { return session.linkFacebook(profile, true); });
  const std::string log = logText();
  // These two finds show that the calls really were logged; without them an empty log would pass
  // the last check.
  EXPECT_NE(log.find("[_USER] upload"), std::string::npos);
  EXPECT_NE(log.find("linkFacebook"), std::string::npos);
  EXPECT_EQ(log.find("SECRET"), std::string::npos) << log;
}

}  // namespace
