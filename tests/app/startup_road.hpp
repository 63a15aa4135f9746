// The start-up road under test: a run of the entry script against the local server, with the
// scenes the road hands over to ("home", "room") recorded, saved sessions prepared through the
// server, and the alerts and scenes read back.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "lib/_APP.hpp"
#include "lib/cowork.hpp"
#include "lib/fileSystem.hpp"
#include "lib/ui_core.hpp"
#include "src/_SESSION.hpp"
#include "src/_USER.hpp"
#include "src/dialog/message.hpp"
#include "src/intro.hpp"
#include "tests/app/startup_fixture.hpp"

namespace morvane::testing {

struct RoadRun : StartUpRun {
  using StartUpRun::StartUpRun;

  // The scenes entered, in order, each with the data it was given.
  std::vector<std::pair<std::string, Json>> entered;

  // The paths of the recording scenes; the start registers them again over the game's own (the real
  // home scenes), so the road's hand-over is what the tests read.
  std::vector<std::string> recorded;

  // A scene of the test's own under `path` that records its entries.
  void recordScene(const std::string& path) {
    if (std::find(recorded.begin(), recorded.end(), path) == recorded.end()) recorded.push_back(path);
    registerSceneModule(path, [this] {
      ScenePtr scene = storyboard().newScene();
      scene->isAutoRemove = true;
      scene->on("beforeEnter", [this](Scene& me, const SceneParams& p) { entered.emplace_back(me.id(), p.data); });
      return scene;
    });
  }

  void start(std::function<void(AppConfig&)> configure = {}) {
    StartUpRun::start([this, configure](AppConfig& app) {
      const std::vector<std::string> paths = recorded;
      for (const std::string& path : paths) recordScene(path);
      if (configure) configure(app);
    });
  }

  // Starts on a quiet scene of its own: the session and the player record are loaded and nothing
  // has asked the server; the screen is free.
  void startIdle(std::function<void(AppConfig&)> configure = {}) {
    recordScene("src.home");
    recordScene("src.home_v2");  // the second home layout, on by default
    recordScene("src.room");
    recordScene("src.roadIdle");
    start([configure](AppConfig& app) {
      app.startup = "roadIdle";
      if (configure) configure(app);
    });
    ASSERT_TRUE(stepUntil([&] { return mainScene() == "src.roadIdle" && !isScreenLocked(); }, 900));
  }

  // Runs `fn` as a task to its end.
  void runTask(const std::function<void()>& fn) {
    bool done = false;
    std::string error;
    SYNC([&] {
      try {
        fn();
      } catch (const std::exception& e) {
        error = e.what();
      }
      done = true;
    });
    ASSERT_TRUE(stepUntil([&] { return done; }, 3000)) << "the task did not end\n" << tail();
    ASSERT_EQ(error, "") << "the task raised";
  }

  // A guest account made at the server for this device and saved as signed in; `firstPlay` 1 when
  // the tutorial match was played.
  void saveSignedIn(bool tutorialPlayed) {
    runTask([&] {
      const SignResult r = SESSION().signinGuest();
      ASSERT_FALSE(r.isError || r.isFailed) << r.error;
      const ResultRecord merged = syncAllData(r.serverData);
      ASSERT_FALSE(merged.isError || merged.isFailed) << merged.error;
    });
    USER().data().flag["firstPlay"] = tutorialPlayed ? 1 : 0;
    ASSERT_TRUE(USER().save());
  }

  // The saved session with `env` and `isLogin` as given (the device's account unchanged).
  void saveSession(const std::string& env, double isLogin) {
    const Session& s = SESSION();
    ASSERT_TRUE(fileLayer().saveData("_SESSION.es",
                                     Json{{"uid", s.uid}, {"did", s.did}, {"isLogin", isLogin}, {"env", env}, {"sys", s.sys}},
                                     "doc", true, true));
  }

  std::string mainScene() const {
    const auto& order = storyboard().displayOrder;
    return order.empty() ? "" : order.front();
  }
  bool reachMain(const std::string& id, int frames = 2400) {
    return stepUntil([&] { return mainScene() == id && !isScreenLocked(); }, frames);
  }
  // The alert while it is shown, else null.
  const dialog::AlertOptions* alert() const {
    ScenePtr scene = storyboard().getScene("dialog.alert");
    return scene && scene->lifecycle == SceneDef::shown ? dialog::alertOptions(*scene) : nullptr;
  }
  bool waitAlert(int frames = 2400) {
    return stepUntil([&] { return alert() != nullptr; }, frames);
  }
  // Presses the shown alert's button (past its entry lock); with `untilGone`, steps until the
  // alert has closed and is removed.
  void pressAlert(bool untilGone = false) {
    advance(600);
    ASSERT_TRUE(driver.tap("'src.dialog.alert'.btnYes"));
    advance(100);  // the button acts a moment after its release
    if (untilGone) {
      ASSERT_TRUE(stepUntil([] { return storyboard().getScene("dialog.alert") == nullptr; }));
      frame();  // the task that waited on it goes on
    }
  }
  // The last lines of the log, for failure messages.
  std::string tail(std::size_t lines = 60) const {
    std::string text;
    for (std::size_t i = log.size() > lines ? log.size() - lines : 0; i < log.size(); ++i) text += log[i] + "\n";
    return text;
  }
  long sessionRequests() const {
    long n = 0;
    for (const std::string& line : log) n += line.rfind("[_SESSION] session/", 0) == 0;
    return n;
  }
};

struct RoadWorld : ::testing::Test, RoadRun {};

}  // namespace morvane::testing
