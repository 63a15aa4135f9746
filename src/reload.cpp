/*
 * Tears the app's modules down and sets them up again behind a loading bar, then opens the chosen
 * start scene. The scene's task drives this in a fixed order: drop the cached files, note the
 * snapshot directory, remove scenes and modules, set the services up again, and hand over to
 * finish() on a timer. The worker sleeps from the start of the removal until the last step of the
 * set-up. The kept list decides which modules under "src." and "lib." live through it.
 */
#include <algorithm>
#include <memory>

#include "engine/core/device.hpp"
#include "lib/_R.hpp"
#include "lib/cowork.hpp"
#include "lib/fileSystem.hpp"
#include "lib/i18n.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui/_PROGRESS.hpp"
#include "lib/ui/primitives.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "lib/worker.hpp"
#include "src/_R.hpp"
#include "src/_SESSION.hpp"
#include "src/ext/_BADGE.hpp"
#include "src/login.hpp"
#include "src/startUpParts.hpp"
#include "src/ui/_STATUSBAR.hpp"

namespace morvane {

namespace {


bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

bool kept(const std::string& path) {
  const auto& list = reloadKeptModules();
  return std::find(list.begin(), list.end(), path) != list.end();
}

// A module the reload unloads: under "src." or "lib.", not in the kept list.
bool replaced(const std::string& path) { return (startsWith(path, "src.") || startsWith(path, "lib.")) && !kept(path); }

// Typed options are taken first and the JSON fields then override them one by one, so a "startup"
// string in the data wins over the typed value. A field that is absent or of the wrong type leaves
// the earlier value in place.
ReloadOptions reloadOptions(const SceneParams& params) {
  ReloadOptions o;
  if (const auto* typed = std::any_cast<ReloadOptions>(&params.options)) o = *typed;
  const Json& d = params.data;
  if (!d.is_object()) return o;
  if (const auto s = d.find("startup"); s != d.end() && s->is_string()) o.startup = s->get<std::string>();
  if (const auto k = d.find("keep"); k != d.end() && k->is_object()) {
    if (const auto a = k->find("all"); a != k->end() && a->is_boolean()) o.keepAll = a->get<bool>();
    if (const auto b = k->find("_BADGE"); b != k->end() && b->is_boolean()) o.keepBadge = b->get<bool>();
  }
  return o;
}

void resetRoot() {
  auto& root = storyboard().root;
  root->setPosition(0, 0);
  root->setScale(1, 1);
}

FILE& files() { return singleton<FILE>("_FILE"); }

class ReloadScene : public Scene {
 public:
  using Scene::Scene;

  ReloadOptions opt;
  std::shared_ptr<Progress> progress;
  TaskRef task;

  void build() {
    RECT({.set = {.width = W() + 4, .height = H() + 4,
                  .fillColor = ColorValue{kAppBackground.r, kAppBackground.g, kAppBackground.b, 1}, .noTouch = true,
                  .id = "bg", .parent = this}});
    LABEL({.text = "LOADING", .fontSize = 10.0, .color = "#ffffff", .set = {.y = -25, .id = "label", .parent = this}});
    progress = PROGRESS({.width = 60, .height = 5, .color = "#ffffff", .padding = 2,
                         .set = {.y = -10, .id = "progress", .parent = this}});
  }

  void prepare(const SceneParams& params) {
    opt = reloadOptions(params);
    hideStatusBarNow();
    resetRoot();
    progress->setValue(0);
  }

  void run() {
    resetRoot();  // 1
    for (double value : {10.0, 20.0, 30.0}) {  // 2: the bar jumps
      // The first wait is longer, so the bar reaches 10, 20 and 30 at 200, 300 and 400 ms.
      WAIT(value == 10 ? 200 : 100);
      progress->setValue(value);
    }
    WAIT(100);
    // keepAll spares both the cache files and the badges, while keepBadge spares the badges only.
    if (!opt.keepAll)  // 3
      for (const std::string& name : reloadCacheFiles()) files().delete_(name, "doc");
    // Noted before the teardown, so that reloadReloadAll can hand the same directory back after
    // i18nInit().
    const std::optional<std::string> snapshot = files().getSnapshotDir();  // 4
    reloadRemoveAll(this);  // 5
    ps("[scene.reload] onRemove...");
    progress->setValue(100);
    WAIT(100);  // 6
    reloadReloadAll(snapshot, opt.keepAll || opt.keepBadge);  // 7
    ps("[scene.reload] onPreload...");
    progress->setValue(100);
    WAIT(200);
    WAIT(100);  // 8
    // The timer holds only a weak pointer: a scene destroyed within these 100 ms is not kept
    // alive, and finish() is then not called.
    std::weak_ptr<Scene> weak = self();  // 9
    delay(100, [weak](const eng::TimerEvent&) {
      if (auto s = std::static_pointer_cast<ReloadScene>(weak.lock())) s->finish();
    });
  }

  void finish() {
    resetRoot();
    if (opt.onReset) opt.onReset();
    loadStatusBar();
    hideStatusBarNow();
    unlockScreen(true);
    storyboard().gotoScene(opt.startup, {.effect = "fadeOut", .time = 200});
  }
};

}  // namespace

void reloadRemoveAll(const Scene* keep) {
  worker().sleep();
  Storyboard& board = storyboard();
  for (const ScenePtr& scene : board.loadedScenes())
    if (scene.get() != keep && replaced(scene->path)) board.removeScene(scene);
  // The names are collected first, so that unloading cannot disturb the walk over loadedModules().
  std::vector<std::string> modules;
  for (const std::string& path : loadedModules())
    if (replaced(path)) modules.push_back(path);
  // Modules under "src." go before those under "lib.", and each group keeps its own order: lib.a,
  // src.b, lib.c, src.d becomes src.b, src.d, lib.a, lib.c.
  std::stable_partition(modules.begin(), modules.end(), [](const std::string& p) { return startsWith(p, "src."); });
  for (const std::string& path : modules) unloadModule(path);
}

void reloadReloadAll(const std::optional<std::string>& snapshot, bool keepBadges) {
  i18nInit();
  files().setSnapshotDir(snapshot);
  SESSION().load();
  if (!keepBadges) {
    BadgeStore& badges = BADGE();
    badges.reset();
    badges.save();
  }
  R().preloadAll(resourceManifest());
  Worker& jobs = worker();
  jobs.load();
  jobs.wakeup();
}

const std::vector<std::string>& reloadCacheFiles() {
  static const std::vector<std::string> names = {
      "rank_list.es",     "fb_friends.es",      "server_friends.es", "server_friends_2.es", "gem.es",
      "ancoin.es",        "live_config.es",     "live_config.es.bk", "jar-zh_tw_2.es",      "jar-zh_tw_2.es.bk"};
  return names;
}

const std::vector<std::string>& reloadKeptModules() {
  static const std::vector<std::string> names = {"lib.fileSystem", "lib.audioEx", "lib.facebookEx", "lib._CMD", "lib._R",
                                                 "src._R",         "src._APP",    "src._IAP",       "src.ext._DEF"};
  return names;
}

void registerReloadScene() {
  registerSceneModule("src.reload", [] { return ScenePtr(newRoadScene(&ReloadScene::run, "reload")); });
}

}  // namespace morvane
