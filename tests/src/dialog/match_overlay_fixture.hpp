// The real matchmaking overlay and versus intro on one client of the lock-step cluster: the real
// "dialog.match" and "dialog.vs" registered before the cluster adds its stand-ins (so they win), the
// bitmap fonts and particle types of the manifest (the particles updated every frame), the data sets as `_DS`, plain scenes to return
// to, a recording "login" scene, and a probe plug-in that `open` mixes in for the mode "probe".
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/text.hpp"
#include "engine/particles/particles.hpp"
#include "engine/render/renderer.hpp"
#include "lib/_CMD.hpp"
#include "lib/_R.hpp"
#include "lib/cowork.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui/_ROUND_BUTTON.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/_R.hpp"
#include "src/dialog/match.hpp"
#include "tests/harness/match_cluster.hpp"
#include "tests/harness/match_standins.hpp"

namespace morvane::testing {

inline bool registerRealOverlays() {
  registerMatchOverlays();
  return true;
}

struct OverlayWorld : ::testing::Test {
  bool real = registerRealOverlays();
  MatchCluster cluster;
  ClusterClient& user = cluster.add("u1");
  std::vector<std::string> logins;     // the login scene's entries
  std::vector<std::string> probeCalls;  // the probe plug-in's hooks, in order

  OverlayWorld() {
    user.installMatchEngine();
    cluster.with(user, [&] {
      declareGlobal("_DS", std::shared_ptr<DS>(&user.ds, [](DS*) {}));
      Json manifest = makeResourceManifest();
      Json wanted{{"bitmapFont", manifest["bitmapFont"]}, {"sheet", manifest["sheet"]}, {"particle", manifest["particle"]}};
      loadR().preloadAll(wanted);
      eng::Fx::startUpdates();  // as the start-up does: the pot's particles move
      for (const char* path : {"src.home", "src.stageList"})
        registerSceneModule(path, [] { return ScenePtr(storyboard().newScene<Scene>()); });
      registerSceneModule("src.login", [this] {
        ScenePtr s = storyboard().newScene<Scene>();
        s->on("onEnter", [this](Scene& scene) {
          logins.push_back(scene.id());
          uiCore().locker.unlockScreen();  // as the login scene does
        });
        return s;
      });
      registerModule("src.test.match_probe", [this] {
        return std::any(std::function<void(match::MatchDialogScreen&)>([this](match::MatchDialogScreen& d) {
          for (const char* hook : {"onMatchCancel", "onMatchError", "onMatchOpening"})
            d.setHook(hook, [this, hook] { probeCalls.push_back(hook); });
          d.setHandler("exec_match", [&d](CommandTarget&, Command&, double) {
            d.bg().showCancelButton("取消");
            WAIT(1e9);  // searching until the test ends it
          });
        }));
      });
    });
  }

  template <class F>
  auto with(F&& f) {
    return cluster.with(user, std::forward<F>(f));
  }
  // A fresh match record of the mode, and the main scene, then the overlay shown.
  void open(const std::string& mode, const std::string& main = "home") {
    with([&] {
      GAME().mode = mode;
      storyboard().gotoScene(main);
    });
    cluster.step();
    with([&] {
      ScenePtr s = storyboard().showOverlay("dialog.match");
      // The probe has no plug-in path of its own: it is mixed in before the overlay enters.
      if (mode == "probe") std::dynamic_pointer_cast<MatchDialog>(s)->mixInPlugin("src.test.match_probe");
    });
  }
  std::shared_ptr<MatchDialog> dialog() {
    return with([] { return std::dynamic_pointer_cast<MatchDialog>(storyboard().getScene("dialog.match")); });
  }
  std::string status() {
    return with([&] {
      auto t = std::dynamic_pointer_cast<eng::Text>(user.driver->find("dialog.match.status"));
      return t ? t->text() : std::string("<none>");
    });
  }
  std::string mainScene() {
    return with([] {
      auto s = storyboard().getScene("#main");
      return s ? s->id() : std::string();
    });
  }
  void shoot(const std::string& file) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(MORVANE_BUILD_DIR) / "screens";
    fs::create_directories(dir);
    with([&] {
      eng::Renderer renderer;
      renderer.installHooks();
      ASSERT_TRUE(renderer.render(eng::stage(), true));
      ASSERT_TRUE(renderer.screenshot((dir / file).string()));
    });
  }
};

}  // namespace morvane::testing
