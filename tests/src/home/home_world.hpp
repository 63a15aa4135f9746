// The home scenes under test: the widget runtime with the player record, the badges, the job
// runner and the status bar; recording scenes for the dialogs and screens the tiles open that are
// not built yet; the scene id hook that serves the second grid for "home" while `v2` is set.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "lib/worker.hpp"
#include "src/_USER.hpp"
#include "src/dialog/message.hpp"
#include "src/_R.hpp"
#include "src/ext/_BADGE.hpp"
#include "engine/particles/particles.hpp"
#include "src/ext/_UTIL.hpp"
#include "src/home.hpp"
#include "src/ui/_STATUSBAR.hpp"
#include "src/ui/tile/bank.hpp"
#include "src/ui/tile/homeTile.hpp"
#include "tests/src/ui/widget_world.hpp"

namespace morvane::testing {

struct HomeWorld {
  WidgetWorld w;
  User& user = loadUser(*w.ds);
  std::vector<std::string> opened;  // the recording scenes, as each was entered
  std::vector<SceneParams> params;  // what each was shown with
  bool v2 = true;

  HomeWorld() {
    user.reset();
    registerStatusBarModule();
    loadStatusBar();
    loadUtil();
    // The sheets, the number font and the bank's particles, as the start-up loads them.
    const Json full = makeResourceManifest();
    Json particles = Json::object();
    for (const char* t : {"bank_coin", "bank_flare"}) particles[t] = full["particle"][t];
    Json manifest = {{"sheet", full["sheet"]}, {"bitmapFont", {"number"}}, {"particle", particles}};
    w.r.preloadAll(manifest);
    eng::Fx::startUpdates();
    for (const char* name : {"dialog.profile", "dialog.shop", "dialog.safeList", "dialog.itemList", "dialog.skillList",
                             "dialog.liveMenu", "dialog.confirm", "dialog.ads.watchAds"})
      record(name, true);
    record("stageList", false);
    record("friendList", false);
    registerHomeScenes();
    w.sb.board.onGetSceneId = [this](const std::string& name) {
      return SceneId{name, name == "src.home" && v2 ? "src.home_v2" : name};
    };
  }

  void record(const std::string& name, bool overlay) {
    registerSceneModule("src." + name, [this, name, overlay] {
      ScenePtr scene = storyboard().newScene();
      scene->isAutoRemove = true;
      scene->on("beforeEnter", [this, name](Scene&, const SceneParams& p) {
        opened.push_back(name);
        params.push_back(p);
      });
      (void)overlay;
      return scene;
    });
  }

  std::shared_ptr<HomeScene> home() { return std::dynamic_pointer_cast<HomeScene>(w.sb.board.getScene("src.home")); }
  std::shared_ptr<HomeScene> open() {
    w.sb.board.gotoScene("home");
    w.sb.settle();
    return home();
  }
  template <class T = Tile>
  std::shared_ptr<T> tile(const std::string& id) {
    auto h = home();
    return h ? std::dynamic_pointer_cast<T>(field(*h->layout, id)) : nullptr;
  }
  void setFlag(const char* name, double v) { user.data().flag[name] = v; }
  void closeOverlays() {
    w.sb.board.hideOverlay();
    w.sb.settle();
  }
  eng::Driver& driver() { return w.sb.driver; }
};

}  // namespace morvane::testing
