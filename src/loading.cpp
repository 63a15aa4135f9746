#include "src/loading.hpp"

#include <memory>

#include "lib/_DS.hpp"
#include "lib/_R.hpp"
#include "lib/launchImage.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/vantleEx.hpp"
#include "lib/worker.hpp"
#include "src/_R.hpp"
#include "src/_SESSION.hpp"
#include "src/ui/_STATUSBAR.hpp"

namespace morvane {

Session& startUpSession() {
  if (Session* session = findSession()) return *session;
  return loadSession(singleton<DS>("_DS"));
}

void runStartUpDuties() {
  startUpSession().load();
  ps("[loading] preload resource...");
  R().preloadAll(resourceManifest());
  worker().load();
  loadStatusBar();
}

void registerLoadingScene() {
  registerSceneModule("src.loading", [] {
    ScenePtr scene = storyboard().newScene();
    scene->on("onCreate", [](Scene& me) { launchImage::create(&me); });
    // The scene's own picture is on screen now: the shared one can go.
    scene->on("onEnter", [](Scene&) { launchImage::remove(); });
    scene->on("afterEnter", [](Scene&) {
      runStartUpDuties();
      // Printed in every build: the screens the loading scene hands over to are not built yet.
      printText("[loading] start-up done: the screens after the loading scene are not built yet, so the game stops here");
    });
    return scene;
  });
}

}  // namespace morvane
