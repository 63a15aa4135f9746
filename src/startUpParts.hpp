// What the scenes of the start-up road share: the logo and the version line of the loading and
// intro scenes, the spinner, hiding the status bar on entry, and alerts a task waits on.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "lib/base.hpp"
#include "lib/cowork.hpp"
#include "lib/result.hpp"
#include "lib/storyboardEx.hpp"
#include "src/dialog/message.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"
#include "src/ui/loading.hpp"

namespace morvane {

// A scene of the start-up road of type S (with `build()`, `prepare(const SceneParams&)` and a
// `TaskRef task`): removed once left, built on creation, prepared at each entry, and, with `run`,
// running it as the scene's one task after entering. The scene's task is marked cancelled when the
// scene is destroyed.
template <class S>
std::shared_ptr<S> newRoadScene(void (S::*run)() = nullptr, const char* tag = "") {
  auto scene = storyboard().newScene<S>();
  scene->isAutoRemove = true;
  scene->on("onCreate", [](Scene& me) { static_cast<S&>(me).build(); });
  scene->on("beforeEnter", [](Scene& me, const SceneParams& p) { static_cast<S&>(me).prepare(p); });
  if (run)
    scene->on("afterEnter", [run, tag](Scene& me) {
      std::weak_ptr<Scene> weak = me.self();
      static_cast<S&>(me).task = SYNC(
          [weak, run] {
            if (auto live = std::static_pointer_cast<S>(weak.lock())) ((*live).*run)();
          },
          tag);
    });
  scene->on("onDestroy", [](Scene& me) {
    if (auto& task = static_cast<S&>(me).task) task->cancel = true;
  });
  return scene;
}

// The app's background colour, behind the re-login and reload scenes.
inline constexpr eng::Color kAppBackground{0.145, 0.145, 0.192, 1};

// The logo (the language's "logo.png"), `below` the safe top at `scale`.
eng::DisplayPtr addLogo(Scene& scene, double scale, double below);
// The logo as the loading and intro scenes place it: 0.5 and 70 below the safe top; 0.4 and 55 on
// wide screens.
eng::DisplayPtr addStartLogo(Scene& scene);
// `version` of `_APP`, font size 10, 15 below the safe top.
eng::DisplayPtr addVersionLabel(Scene& scene);
// The gear spinner of the kit, with the id `loading`.
std::shared_ptr<Spinner> addSpinner(Scene& scene, double y);
// Hides the status bar at once, when there is one.
void hideStatusBarNow();
// The back key's question "離開遊戲?"; its yes button closes the app.
void askExitGame();

// Goes to the scene; while no module serves it yet (a screen not built), says so on the console and
// stays. False then.
bool gotoBuiltScene(const std::string& name, GotoOptions options = {}, SceneParams params = {});

// Shows "dialog.alert" with these options (the typed record) and, inside a task, waits until it is
// hidden. Outside a task it only shows it.
void showAlertAndWait(dialog::AlertOptions options);
// The same for "dialog.confirm" or "dialog.confirm2", whose buttons play their sound and close it;
// true when its yes button closed it.
bool askAndWait(const std::string& sceneName, dialog::ConfirmOptions options, const std::string& yesSound = "click_3",
                const std::string& noSound = "click_2");
// The picture of an error record as the alerts take it ({texture, wh}).
dialog::IconOption iconOf(const Json& icon);

// The options of the tutorial match: a stage match, the tutorial's.
GameOptions tutorialMatch();

// A failure record as a data record (`isError`, `isFailed`, `error`, `errorTitle`, `errorMsg` and
// the extra fields given).
Json failureRecord(const ResultRecord& r, Json extra = Json::object());

}  // namespace morvane
