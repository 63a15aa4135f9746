// A client with the game's data sets and `_SESSION` loaded against the local server, fresh document
// folders, a way to run session calls in a task to their end, and the server's stored records.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/device.hpp"
#include "engine/net/http.hpp"
#include "lib/cowork.hpp"
#include "lib/fileSystem.hpp"
#include "lib/storyboardEx.hpp"
#include "server/database.hpp"
#include "src/_SESSION.hpp"
#include "src/_USER.hpp"
#include "src/data/data_sets.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"
#include "src/ext/_USER/user_server.hpp"
#include "tests/harness/http_rig.hpp"

namespace morvane::testing {

struct SessionWorld : ::testing::Test {
  HttpRig rig;
  DS ds;
  Session& session;

  SessionWorld() : session((data::addGameDataSets(ds), loadSession(ds))) {
    APP().env = "local";
    eng::device().setDeviceId("device-a");
  }

  User& user() { return USER(); }

  // A stage match of `stage` (a boss quest by index from 1, when given) as `initGame` makes it.
  void stageMatch(const std::string& stage, std::optional<int> quest = std::nullopt) {
    GameOptions o;
    o.mode = "pve";
    o.stage = stage;
    if (quest) o.quest = *quest;
    session.match().initGame(o);
  }

  // Runs `f` in a task and steps until it has returned; a programming error becomes its text.
  template <class F>
  auto run(F f) -> decltype(f()) {
    std::optional<decltype(f())> out;
    std::string raised;
    bool done = false;
    SYNC([&] {
      try {
        out = f();
      } catch (const ProgrammingError& e) {
        raised = e.what();
      }
      done = true;
    });
    EXPECT_TRUE(rig.stepUntil([&] { return done; }, 6000)) << "the call never returned";
    lastError = raised;
    return out ? *out : decltype(f()){};
  }
  std::string lastError;

  // Signs this device in as the seeded account 5 (social id 100001) and loads its server record.
  void signInAsTester() {
    session.load();
    session.uid = "5";
    session.did = "tester5";
    session.isLogin = 1;
    session.env = "local";
    ASSERT_EQ(run([&] { return session.login(); }).result, "login_success");
  }

  // The social profile of the seeded account 5.
  static Json testerProfile() {
    return Json{{"id", "100001"}, {"name", "測試人員"}, {"token_for_business", "bt-100001"},
                {"gender", "male"}, {"locale", "zh_TW"},  {"timezone", 8}};
  }

  // Signed in as account 5, whose server record holds 555 coins: this device then saved 4321 during
  // a match whose unlock failed, and another device ("device-b") signed in to the account.
  void takenOverElsewhere() {
    signInAsTester();
    user().data().setCoin(555);
    ASSERT_FALSE(run([&] { return *uploadUser(user()); }).isError);
    ASSERT_FALSE(run([&] { return lockUserRecord(user()); }).isError);
    user().data().setCoin(4321);
    user().save();
    rig.server.switches().setFault("session/unlock_user.php", {server::Fault::Kind::Status500});
    run([&] { return unlockUserRecord(user()); });
    rig.server.switches().clearFaults();
    rig.server.advance(301);  // the lock left behind expires
    const SignResult other = run([&] { return session.signinFacebook(testerProfile(), "device-b"); });
    ASSERT_EQ(other.result, "signin_success") << other.error;
  }

  // After takenOverElsewhere: the next start logs in, a backup from the app holds the local 4321
  // coins, and the record is the server's copy with 555.
  void expectLoginBacksUpAndLoadsTheServersCopy() {
    session.load();
    EXPECT_EQ(run([&] { return session.login(); }).result, "login_success");
    std::string backedUp;
    EXPECT_EQ(backupSources("5", &backedUp), std::vector<std::string>{"app"});
    EXPECT_EQ(coinOf(Json::parse(backedUp)), 4321);
    EXPECT_EQ(user().data().coin(), 555);
    EXPECT_FALSE(isUnsynced("5"));
  }

  // One frame; an answer on its way is waited for first, so it arrives within the frame.
  void frame() {
    if (eng::net::http().pending() > 0) eng::net::http().waitForActivity(200);
    rig.rt.engine.step();
  }
  bool until(const std::function<bool()>& ok, int limit = 3000) {
    for (int i = 0; i < limit && !ok(); ++i) frame();
    return ok();
  }
  ScenePtr scene(const std::string& name) { return storyboard().getScene(name); }
  bool shown(const std::string& name) {
    ScenePtr s = scene(name);
    return s && s->lifecycle == SceneDef::shown;
  }

  bool idle() { return !recordChannel(user()).isBusy(); }
  void settle() { ASSERT_TRUE(rig.stepUntil([&] { return idle(); }, 6000)); }

  Json saved(const std::string& name) { return fileLayer().loadData(name, nullptr, "doc", true, false); }

  // The server's stored record of an account, decoded.
  Json serverRecord(const std::string& uid) {
    server::Database db(rig.server.dataDir() + "/server.sqlite");
    const auto row = db.one("SELECT userdata FROM accounts WHERE uid = ?", {std::stoll(uid)});
    return row && row->at(0) ? Json::parse(*row->at(0)) : Json();
  }
  std::vector<std::string> backupSources(const std::string& uid, std::string* lastRecord = nullptr) {
    server::Database db(rig.server.dataDir() + "/server.sqlite");
    std::vector<std::string> out;
    for (const auto& r : db.query("SELECT src, userdata FROM backups WHERE uid = ? ORDER BY id", {std::stoll(uid)})) {
      out.push_back(r[0].value_or(""));
      if (lastRecord) *lastRecord = r[1].value_or("");
    }
    return out;
  }
  static double coinOf(const Json& packed) {
    return packed.is_object() && packed.contains("coin") ? toNumber(packed["coin"]).value_or(-1) : -1;
  }

  std::string logText() const {
    std::string all;
    for (const auto& line : rig.rt.log) all += line + "\n";
    return all;
  }
};

}  // namespace morvane::testing
