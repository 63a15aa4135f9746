// "src.test.unittest.testScene": the main scenes opened as overlays, looked at and closed. They pass
// when they run through and leave no more memory or listeners behind than the runner allows.
#include "lib/cowork.hpp"
#include "lib/display.hpp"
#include "lib/i18n.hpp"
#include "lib/storyboardEx.hpp"
#include "src/_SESSION.hpp"
#include "src/home.hpp"
#include "src/test/unittest/modules.hpp"
#include "src/ui/_STATUSBAR.hpp"
#include "src/ui/tile/bank.hpp"

namespace morvane::unittest {

namespace {

ScenePtr open(const std::string& name, SceneParams params = {}) {
  ScenePtr scene = storyboard().showOverlay(name, std::move(params));
  scene->wait("shown");
  return scene;
}

// The tutorial and the feature-unlock splash, when the scene brought them up.
void closeTutorAndUnlock() {
  for (const char* name : {"dialog.tutor", "dialog.unlock"})
    if (ScenePtr s = storyboard().getScene(name)) {
      s->wait("shown");
      s->hide();
      s->wait("hidden");
    }
}

// Scenes that stay loaded when hidden are removed by the check.
void hideAndRemove(const ScenePtr& scene) {
  scene->hide();
  scene->wait("hidden");
  storyboard().removeScene(scene);
  scene->wait("dead");
}

// Scenes that remove themselves once hidden.
void lookAndClose(const std::string& name, SceneParams params = {}) {
  ScenePtr scene = open(name, std::move(params));
  WAIT(300);
  scene->hide();
  scene->wait("dead");
  TEST_SUCCESS();
}

void test_scene_home(SelfTestModule&) {
  ScenePtr scene = open("home");
  closeTutorAndUnlock();
  if (auto* home = dynamic_cast<HomeScene*>(scene.get()); home && home->layout) {
    const char* id = SESSION().isSwitchOn("home_v2") ? "ui.tile.v2.bank" : "ui.tile.bank";
    eng::DisplayPtr tile = field(*home->layout, id);
    if (auto* bank = dynamic_cast<BankTileParts*>(tile.get())) {
      for (double coins : {10, 50, 100, 500}) {
        bank->getCoin(coins);
        WAIT(1000);
      }
      bank->getCoin(0);
      WAIT(2000);
    }
  }
  hideAndRemove(scene);
  TEST_SUCCESS();
}

void test_scene_stageList(SelfTestModule&) {
  ScenePtr scene = open("stageList");
  WAIT(500);
  closeTutorAndUnlock();
  hideAndRemove(scene);
  TEST_SUCCESS();
}

}  // namespace

std::shared_ptr<SelfTestModule> makeTestScene() {
  auto m = std::make_shared<SelfTestModule>("src.test.unittest.testScene");
  m->isTextBoxVisible = false;
  m->systemMemoryCheckLimit = 135;
  m->init = [](SelfTestModule&) {
    SESSION().load();
    setLanguage("zh_tw");
  };
  m->cleanup = [](SelfTestModule&) {
    if (auto bar = findStatusBar()) bar->hide(true);
  };
  m->check("test_scene_home", test_scene_home);
  m->check("test_scene_friendList", [](SelfTestModule&) { lookAndClose("friendList"); });
  m->check("test_scene_stageList", test_scene_stageList);
  m->check("test_scene_login", [](SelfTestModule&) { lookAndClose("login"); });
  m->check("test_scene_intro", [](SelfTestModule&) { lookAndClose("intro"); });
  m->check("test_scene_loading", [](SelfTestModule&) { lookAndClose("loading", {.data = Json{{"isTest", true}}}); });
  return m;
}

}  // namespace morvane::unittest
