// A runtime for the settings screen and the redeem service's dialogs: the system dialogs' world
// (local server, `_USER`), the session of account 1 on its device "1", the settings screens
// registered, and recording stand-ins for the scenes they lead to that belong elsewhere (the soft
// restart, the release checklist, the developer help panel, the simulator).
#pragma once

#include <string>
#include <vector>

#include "engine/core/device.hpp"
#include "lib/fileSystem.hpp"
#include "src/_SESSION.hpp"
#include "src/dialog/system/systemScreens.hpp"
#include "src/ext/_USER/user_server.hpp"
#include "tests/src/dialog/system_dialogs_fixture.hpp"

namespace morvane::testing {

struct SettingsWorld : SystemDialogWorld {
  Session& session = loadSession(ds);
  std::vector<std::string> entered;  // the stand-ins, as each was entered
  std::vector<SceneParams> enteredWith;
  Json sessionFileAtReload;          // the session file as the soft restart found it

  SettingsWorld() {
    eng::device().setSimulator(false);
    eng::device().setSimulatedOs("android");
    dialog::registerSettingsScreens();
    for (const char* name : {"src.reload", "src.dialog.help", "src.simulator", "src.dialog.releaseCheck"}) standIn(name);
    signIn("1", "1");
  }

  void signIn(const std::string& uid, const std::string& did) {
    session.uid = uid;
    session.did = did;
    user->data().attrs.set("uid", uid);
    user->save();
  }

  void standIn(const std::string& name) {
    registerSceneModule(name, [this, name] {
      ScenePtr s = storyboard().newScene();
      s->isAutoRemove = true;
      s->on("beforeEnter", [this, name](Scene&, const SceneParams& p) {
        entered.push_back(name);
        enteredWith.push_back(p);
        if (name == "src.reload") sessionFileAtReload = fileLayer().loadData("_SESSION.es", nullptr, "doc", true, true);
      });
      return s;
    });
  }
  bool wasEntered(const std::string& name) const {
    return std::find(entered.begin(), entered.end(), name) != entered.end();
  }

  // Opens a scene and waits (answering requests) until it is shown.
  ScenePtr open(const std::string& name) {
    ScenePtr s = board.showOverlay(name);
    EXPECT_TRUE(until([&] { return s->lifecycle == SceneDef::shown; })) << name;
    return s;
  }
  bool closed(const ScenePtr& s) { return until([&] { return s->lifecycle == SceneDef::dead; }); }

  // The server's row of a code: {claimed, claimed_by}.
  std::pair<std::string, std::string> codeRow(const std::string& code) {
    server::Database db(server.dataDir() + "/server.sqlite");
    const auto rows = db.query("SELECT claimed, claimed_by FROM redeem_codes WHERE code = ?", {code});
    if (rows.empty()) return {"<none>", ""};
    return {rows[0].at(0).value_or(""), rows[0].at(1).value_or("")};
  }
};

}  // namespace morvane::testing
