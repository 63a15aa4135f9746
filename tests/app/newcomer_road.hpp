// A newcomer's phone against the seeded local server: each start is a fresh engine on the same
// document roots, running the entry script as `make run` does. Frames are stepped only once the
// HTTP transfers in flight are done, so answers land in the frame after their request; the run log
// notes every request and every change of the display order with the frame time, so two runs with
// the same seeds give the same log.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/driver/driver.hpp"
#include "engine/io/files.hpp"
#include "engine/net/http.hpp"
#include "engine/render/renderer.hpp"
#include "lib/_APP.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui/_PROGRESS.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/_SESSION.hpp"
#include "src/dialog/tutor.hpp"
#include "src/ext/_SESSION/game_record.hpp"
#include "src/main.hpp"
#include "tests/harness/match_standins.hpp"
#include "tests/harness/local_server.hpp"

namespace morvane::testing {

// The seeded server in the replay scenario where the coach misses every question.
inline server::ServerOptions newcomerServerOptions() {
  server::ServerOptions o;
  o.seed = 79079;
  return o;
}

class NewcomerPhone {
 public:
  // Starts the game on `folder`'s "documents" and "temporary" (made when missing).
  NewcomerPhone(test::LocalServerFixture& server, const std::string& folder) : server_(server) {
    for (const char* sub : {"documents", "temporary"}) std::filesystem::create_directories(folder + "/" + sub);
    eng::io::setRoots({folder + "/documents", MORVANE_RES_DIR, folder + "/temporary"});
    engine.wall().set(1767139200);  // 2025-12-31
    setLogOutput([this](const std::string& text) { log.push_back(text); });
    renderer.installHooks();
    Json settings = readSettings();
    settings["test"] = true;
    const std::string api = server.apiBase();
    runMain({.settings = settings, .configure = [api](AppConfig& app) {
               app.env = "local";
               app.url.api = api;
               app.url.log = api + "log/";
               app.url.test = api + "_test/";
             }});
    watchRequests();
  }
  ~NewcomerPhone() {
    setLogOutput([](const std::string&) {});
    if (auto* http = engine.findService<eng::net::Http>()) http->observer = nullptr;
  }
  NewcomerPhone(const NewcomerPhone&) = delete;
  NewcomerPhone& operator=(const NewcomerPhone&) = delete;

  eng::Engine engine;
  eng::Driver driver{engine};
  eng::Renderer renderer;
  std::vector<std::string> log;     // the debug log
  std::vector<std::string> runLog;  // "<ms> <METHOD> <path>" and "<ms> order <scenes>"

  void frame(double ms = eng::kFrameMs) {
    watchRequests();
    if (auto* http = engine.findService<eng::net::Http>()) http->settle(APP().expire.http);
    engine.step(ms);
    std::string order;
    for (const std::string& id : storyboard().displayOrder) order += (order.empty() ? "" : ",") + id;
    if (order != order_) {
      order_ = order;
      note("order " + order);
    }
  }
  bool stepUntil(const std::function<bool()>& done, int limit = 3000, double ms = eng::kFrameMs) {
    for (int i = 0; i < limit && !done(); ++i) frame(ms);
    return done();
  }
  void advance(double ms, double frameMs = eng::kFrameMs) {
    for (double t = 0; t < ms; t += frameMs) frame(frameMs);
  }

  std::string mainScene() const {
    const auto& order = storyboard().displayOrder;
    return order.empty() ? "" : order.front();
  }
  bool reachMain(const std::string& id, int frames = 3000) {
    return stepUntil([&] { return mainScene() == id && !isScreenLocked(); }, frames);
  }
  bool shown(const std::string& scene) const {
    ScenePtr s = storyboard().getScene(scene);
    return s && s->lifecycle == SceneDef::shown;
  }
  double bar(const std::string& path) {
    auto p = std::dynamic_pointer_cast<Progress>(driver.find(path));
    return p ? p->barWidth() / p->widthMax * 100 : -1;
  }
  bool logged(const std::string& prefix) const {
    for (const std::string& line : log)
      if (line.rfind(prefix, 0) == 0) return true;
    return false;
  }

 private:
  // The HTTP client is made by the start-up: its requests are noted from the first frame it exists.
  void watchRequests() {
    auto* http = engine.findService<eng::net::Http>();
    if (!http || http->observer) return;
    http->observer = [this](const std::string& method, const std::string& url) {
      const std::size_t at = url.find("/morvane-server/");
      note(method + " " + (at == std::string::npos ? url : url.substr(at)));
    };
  }
  void note(const std::string& what) { runLog.push_back(std::to_string(static_cast<long long>(engine.nowMs())) + " " + what); }

  test::LocalServerFixture& server_;
  std::string order_;
};

// The first run from a fresh phone to the idle home: loading, the intro's guest start, the tutorial
// match won, its results, the home's bank step. `at` is told each checkpoint ("loading", "intro",
// "room", "tutor-1" .. "tutor-3", "fin-tutor", "home-bank", "gift" when the bank offers its video gift,
// "home") while the screen is there.
// "" when the run got home, else where it stopped.
inline std::string playFirstRun(NewcomerPhone& p, const std::function<void(const std::string&)>& at = {}) {
  const auto check = [&at](const std::string& point) {
    if (at) at(point);
  };
  // A tutorial step waits for its tap.
  const auto tutorArmed = [] {
    auto t = std::dynamic_pointer_cast<dialog::TutorPresenter>(storyboard().getScene("dialog.tutor"));
    return t && t->lifecycle == SceneDef::shown && t->isRunning && !t->isLocking;
  };
  if (!p.stepUntil([&] { return p.bar("'src.loading'.progress") >= 60; })) return "loading at 60";
  check("loading");
  if (!p.reachMain("src.intro")) return "intro";
  p.advance(600);  // the buttons slide in
  check("intro");
  if (!p.driver.tap("'src.intro'.btnSigninGuest")) return "guest button";
  if (!p.reachMain("src.room", 6000)) return "room";
  check("room");
  if (hasModule("src.ext.tutor.tutor_pve"))
    for (int i = 1; i <= 3; ++i) {
      if (!p.stepUntil(tutorArmed, 1200)) return "tutorial step " + std::to_string(i);
      p.advance(800);
      check("tutor-" + std::to_string(i));
      if (!p.driver.tap(CX(), CY())) return "tutorial tap " + std::to_string(i);
      if (!p.stepUntil([&] { return !tutorArmed(); }, 10)) return "tutorial tap taken " + std::to_string(i);
    }
  GameRecord& game = *SESSION().game;
  for (int round = 1; round <= 4; ++round) {
    if (!p.stepUntil([&] { return game.roundNow == round && game.timeNow == 2; }, 4000))
      return "round " + std::to_string(round) + " (at round " + std::to_string(game.roundNow) + ", second " +
             std::to_string(game.timeNow) + (isScreenLocked() ? ", locked)" : ")");
    if (!tapRoomOption(p.driver, game.quiz.at(round - 1).at("o").at(0))) return "answer " + std::to_string(round);
  }
  if (!p.stepUntil([&] { return p.mainScene() == "src.fin"; }, 4000)) return "results";
  if (hasModule("src.ext.tutor.tutor_fin")) {
    if (!p.stepUntil(tutorArmed, 2400)) return "results tutorial";
    p.advance(800);
    check("fin-tutor");
    // Each step ended by a tap, until the presenter has gone.
    const auto tutorGone = [] { return !storyboard().getScene("dialog.tutor"); };
    for (int taps = 0; !tutorGone(); ++taps) {
      if (taps > 10) return std::string("results tutorial: its taps are not taken") + (isScreenLocked() ? " (locked)" : "");
      if (!p.driver.tap(CX(), CY())) return "results tutorial tap";
      if (!p.stepUntil([&] { return tutorGone() || tutorArmed(); }, 1200)) return "results tutorial step";
      p.advance(800);
    }
  }
  if (!p.stepUntil([&] { return p.driver.exists("'src.fin'.buttons.btnNew") && !isScreenLocked(); }, 2400)) return "教學完成";
  p.advance(300);
  if (!p.driver.tap("'src.fin'.buttons.btnNew")) return "教學完成 tap";
  if (!p.reachMain("src.home")) return "home";
  if (!p.stepUntil(tutorArmed, 1200)) return "bank step";
  p.advance(1200);  // the zoom settles, the arrow and title are in
  check("home-bank");
  const std::string bank = "'ui.tile.v2.bank'";
  if (!p.driver.tap(bank)) return "bank tap";
  if (!p.stepUntil([] { return !storyboard().getScene("dialog.tutor"); }, 1200)) return "bank step end";
  // While the bank shows its gift, a tap offers the video first; the newcomer declines it and taps
  // the bank again.
  if (p.stepUntil([&p] { return p.shown("dialog.ads.watchAds"); }, 60)) {
    check("gift");
    p.advance(800);
    if (!p.driver.tap("'src.dialog.ads.watchAds'.btnNo")) return "gift declined";
    if (!p.stepUntil([] { return !storyboard().getScene("dialog.ads.watchAds"); }, 1200)) return "gift closed";
    p.driver.advanceWall(2);  // the bank ignores a second tap within a second of the wall clock
    p.advance(100);
    if (!p.driver.tap(bank)) return "bank tap after the gift";
  }
  if (!p.stepUntil([] { return storyboard().displayOrder.size() == 1 && !isScreenLocked(); }, 1200)) {
    std::string order;
    for (const std::string& id : storyboard().displayOrder) order += " " + id;
    return "idle home:" + order + (isScreenLocked() ? " (locked)" : "");
  }
  p.advance(1500);
  check("home");
  return "";
}

}  // namespace morvane::testing
