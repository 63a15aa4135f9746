// A fresh engine on which the entry script runs against the local server: fresh file roots, the log
// captured, the device chosen per test before the script starts.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/device.hpp"
#include "engine/core/engine.hpp"
#include "engine/driver/driver.hpp"
#include "engine/net/http.hpp"
#include "lib/_APP.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/vantleEx.hpp"
#include "src/main.hpp"
#include "tests/harness/local_server.hpp"
#include "tests/harness/temp_roots.hpp"

namespace morvane::testing {

struct StartUpRun {
  test::LocalServerFixture server;
  eng::Engine engine;
  TempRoots roots;
  eng::Driver driver{engine};
  std::vector<std::string> log;

  explicit StartUpRun(server::ServerOptions serverOptions = {}) : server(std::move(serverOptions)) {
    engine.wall().set(1767139200);  // 2025-12-31
    setLogOutput([this](const std::string& text) { log.push_back(text); });
  }
  // Tasks still running are unwound with the engine, after `log` is gone: what they print then goes
  // nowhere.
  ~StartUpRun() {
    setLogOutput([](const std::string&) {});
  }

  // Runs the entry script with the test table, the url bases on the local server and `configure`.
  void start(std::function<void(AppConfig&)> configure = {}) {
    const Json dev = readSettings();
    Json settings = dev;
    settings["test"] = true;
    const std::string api = server.apiBase();
    runMain({.settings = settings, .configure = [&, configure, api](AppConfig& app) {
               app.env = "local";
               app.url.api = api;
               app.url.log = api + "log/";
               app.url.test = api + "_test/";
               if (configure) configure(app);
             }});
  }

  bool logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
  // The position of the first line that starts with `prefix`; -1 when there is none.
  long lineOf(const std::string& prefix) const {
    for (std::size_t i = 0; i < log.size(); ++i)
      if (log[i].rfind(prefix, 0) == 0) return static_cast<long>(i);
    return -1;
  }
  long count(const std::string& line) const { return std::count(log.begin(), log.end(), line); }
  // One frame; first the transfers in flight are waited for (in real time, up to the request
  // time-out), so that a loaded machine cannot let a request's virtual time-out pass meanwhile.
  void frame() {
    if (auto* http = engine.findService<eng::net::Http>()) http->settle(APP().expire.http);
    engine.step();
  }
  bool stepUntil(const std::function<bool()>& done, int limit = 600) {
    for (int i = 0; i < limit && !done(); ++i) frame();
    return done();
  }
  // Frames of the engine's length until `ms` have passed, each settled like `frame`.
  void advance(double ms) {
    for (double t = 0; t < ms; t += eng::kFrameMs) frame();
  }
  // Whether the initialisation script has run: it installs the scene-id hook.
  bool initRan() const { return bool(storyboard().onGetSceneId); }
};

// The fixture of the tests; a test that runs several start-ups makes a StartUpRun for each.
struct StartUpWorld : ::testing::Test, StartUpRun {};

}  // namespace morvane::testing
