/*
 * Takes the app from its launch image to the next scene: startUp runs as one task that loads the
 * session, checks version, recovery and login, preloads resources and then moves on. The steps
 * pass data through `opt`: checkRecovery stores its record and a first choice of `nextScene`,
 * login reads that record and may replace the choice, and gotoNextScene acts on the result. Their
 * order is therefore fixed. When a check in startUp returns false, the sequence ends there and no
 * scene change follows. The bar and the spinner share one place on screen and take turns, the
 * spinner standing in while a failed request is tried again.
 */
#include "src/loading.hpp"

#include <memory>

#include "engine/core/device.hpp"
#include "engine/core/engine.hpp"
#include "engine/services/analytics.hpp"
#include "lib/_APP.hpp"
#include "lib/_DS.hpp"
#include "lib/_R.hpp"
#include "lib/_SERVER.hpp"
#include "lib/audioEx.hpp"
#include "lib/cowork.hpp"
#include "lib/dialogs.hpp"
#include "lib/facebookEx.hpp"
#include "lib/i18n.hpp"
#include "lib/launchImage.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui/_PROGRESS.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "lib/worker.hpp"
#include "src/_R.hpp"
#include "src/_SESSION.hpp"
#include "src/_USER.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"
#include "src/ext/_USER/user_server.hpp"
#include "src/startUpParts.hpp"
#include "src/ui/_STATUSBAR.hpp"

namespace morvane {

namespace {

constexpr double kBarSpeed = 50;  // the bar's own time; showProgress waits it plus 1 ms

// The scene "loading": it keeps `opt` (nextScene, isTest, checkRecovery, login) and runs the start-up
// sequence as one task. Each step that asks the server retries inside itself, as a loop, for as
// long as the player confirms the failure's alert.
class LoadingScene : public Scene {
 public:
  using Scene::Scene;

  // Also the outbox of the sequence: the records under `checkRecovery` and `login` travel with it
  // as the parameters of the next scene.
  Json opt = Json::object();
  eng::DisplayPtr shadow;
  std::shared_ptr<Progress> progress;
  std::shared_ptr<Spinner> spinner;
  TaskRef task;

  void build();
  void prepare(const SceneParams& params);
  void startUp();
  void showProgress(double value, double ms = kBarSpeed);
  // Shows the failure; with `retry` true waits for the alert, then makes ready to try again. False
  // when the start must go no further (the environment alert).
  bool showError(const Json& record, bool retry);
  bool checkAppVersion();
  bool checkRecovery();
  bool login();
  bool preloadTutor();
  void gotoNextScene();

 private:
  // True from retryPrepare until the next failure or a successful retry. A step that succeeds
  // tests it to know whether the bar has to be brought back.
  bool spinnerShown_ = false;
  void barBack();
  void retryPrepare();
};

// Any value but 1 counts as not played. preloadTutor and gotoNextScene both ask this, so the
// tutorial match is prepared under the same condition that sends the player to "room".
bool firstPlayDone() { return userFlag("firstPlay") == 1; }

void LoadingScene::build() {
  launchImage::create(this);
  const double bottom = BOTTOM(0);
  shadow = IMG(ImgOptions{.image = {.texture = ImgTexture("img/ui/shadow/shadow_loading.png")},
                          .set = {.width = eng::device().actualContentWidth(),
                                  .anchor = eng::Point{0.5, 1},
                                  .y = bottom,
                                  .alpha = 0,
                                  .id = "shadow",
                                  .parent = this}});
  // One height for both the bar and the spinner, so that the spinner appears where the bar fades
  // out.
  const double barY = BOTTOM(IS_WIDE_SCREEN() ? 20 : 25);
  progress = PROGRESS({.width = 60,
                       .height = 5,
                       .background = ColorValue{0, 0, 0, 0},
                       .color = "#ffffff",
                       .border = BorderOption{.width = 1, .color = ColorValue{1, 1, 1, 0.4}},
                       .padding = 2,
                       .speed = kBarSpeed,
                       .set = {.y = barY, .id = "progress", .parent = this}});
  spinner = addSpinner(*this, barY);
}

// Puts the scene back to its starting state. The caller's data is laid over the defaults key by
// key, so {"isTest": true} still leaves `nextScene` at "intro"; data that is not an object is
// ignored.
void LoadingScene::prepare(const SceneParams& params) {
  hideStatusBarNow();
  opt = Json{{"nextScene", "intro"}, {"isTest", false}};
  if (params.data.is_object()) opt.update(params.data);
  progress->setVisible(false);
  progress->setValue(0);
  if (shadow) shadow->setAlpha(0);
}

// Suspends the task until the bar's movement is over, so that the next value starts from a bar at
// rest. With the default time this is 51 ms.
void LoadingScene::showProgress(double value, double ms) {
  progress->setValue(value, 100, ms);
  WAIT(ms + 1);
}

void LoadingScene::barBack() {
  transition(progress, {.alpha = 1, .time = 200});
}

// The fixed second keeps repeated requests apart when the player confirms one alert after another,
// and gives the spinner time to be seen.
void LoadingScene::retryPrepare() {
  transition(progress, {.alpha = 0, .time = 200});
  spinner->show();
  spinnerShown_ = true;
  WAIT(1000);
}

// The spinner goes first, because the failure may come from a retry that is still showing it. On
// the ordinary path the return value is simply `retry`, given after the alert is closed and the
// retry pause is over.
bool LoadingScene::showError(const Json& record, bool retry) {
  spinner->hide();
  spinnerShown_ = false;
  barBack();
  // The code can arrive under either key: checkRecovery puts the sign result under "result", while
  // other records may carry it as "error".
  if (record.value("result", "") == "env_mismatch" || record.value("error", "") == "env_mismatch") {
    const auto exitApp = [](Scene&) { eng::engine().requestExit(); };
    showAlertAndWait({.title = _("請完整解除再重新安裝APP"),
                      .desc = _(APP().env == "local" ? "開發版不可與正式版紀錄混用" : "測試版不可與正式版紀錄混用"),
                      .onYes = exitApp,
                      .isAutoCancel = true,
                      .isBackExit = true});
    return false;
  }
  const ErrorMessage m = Session::getErrorMessage(record);
  showAlertAndWait({.title = m.title, .desc = m.message, .icon = iconOf(m.icon), .isAutoCancel = false, .isBackExit = true});
  if (retry) retryPrepare();
  return retry;
}

// Only "new_version" stops the start; any other result lets it continue. The alert cannot be
// dismissed by a tap outside its button, so the player stays on it until the app is updated or
// left.
bool LoadingScene::checkAppVersion() {
  if (SERVER().checkAppVersion().result != "new_version") return true;
  // The button opens the store page and is ready again at once: the alert stays up.
  const auto toStore = [](Scene&) { gotoAppStore(); };
  dialog::AlertOptions o{.title = _("好消息，程式更新了!"),
                         .desc = _("立刻安裝最新版本"),
                         .icon = {.texture = "img/head/happy.png", .wh = 32},
                         .onYes = toStore,
                         .isAutoCancel = false,
                         .isBackExit = true};
  storyboard().showOverlay("dialog.alert", {.options = std::move(o)});
  return false;
}

// Asks until the server gives an answer that is not an error, then stores it for login and for the
// next scene. It returns false only when showError refuses another try.
bool LoadingScene::checkRecovery() {
  ps("[loading] checkRecovery...");
  for (;;) {
    const SignResult r = SESSION().checkRecovery();
    if (r.isError) {
      if (!showError(failureRecord(r, {{"result", r.result}}), r.result != "env_mismatch")) return false;
      continue;
    }
    if (spinnerShown_) {
      spinner->hide();
      spinnerShown_ = false;
      barBack();
      // Longer than the 200 ms fade in barBack, so the bar is fully visible before showProgress
      // moves it again.
      WAIT(300);
    }
    Json record = failureRecord(r, {{"canRecovery", r.canRecovery}, {"canRecoveryFB", r.canRecoveryFB},
                                    {"serverData", r.serverData}});
    if (!r.result.empty()) record["result"] = r.result;
    opt["checkRecovery"] = record;
    // A provisional choice. "not_login" leads to "login" and everything else to "intro", but for
    // "already_signin" login() replaces it with "home", or with "login" when signing in is
    // refused.
    opt["nextScene"] = r.result == "not_login" ? "login" : "intro";
    return true;
  }
}

// Must follow checkRecovery, whose record it reads; without "already_signin" there it does nothing
// and keeps the scene already chosen. It never returns false, since errors stay in the loop.
bool LoadingScene::login() {
  if (opt["checkRecovery"].value("result", "") != "already_signin") return true;
  ps("[loading] login...");
  for (;;) {
    const SignResult r = SESSION().login();
    Json record = failureRecord(r);
    if (!r.result.empty()) record["result"] = r.result;
    opt["login"] = record;
    if (r.isError) {
      showError(record, true);
      continue;
    }
    // A refused login is an answer and not an error, so it is not retried: the player is sent to
    // sign in by hand.
    if (r.result == "login_failed") {
      opt["nextScene"] = "login";
      return true;
    }
    if (spinnerShown_) {
      spinner->hide();
      spinnerShown_ = false;
      barBack();
      WAIT(300);
    }
    opt["nextScene"] = "home";
    if (APP().debug) {
      const Session& s = SESSION();
      const User& user = USER();
      ps("[_SESSION] login...login_success", "uid:" + s.uid, "did:" + s.did,
         "fbid:" + fieldText(user.data().attrs.get("fbid")), "name:" + fieldText(user.data().attrs.get("name")));
    }
    return true;
  }
}

// Fetches the tutorial's quiz ahead of time for a player who has not finished the first play. The
// match is set up anew on every attempt, so a retry does not build on what a failed one left. A
// null record counts as a failure too, only without title or text.
bool LoadingScene::preloadTutor() {
  if (firstPlayDone()) return true;
  ps("[loading] preload tutor...");
  for (;;) {
    Session& session = SESSION();
    session.match().initGame(tutorialMatch());
    const std::shared_ptr<GameRecord> g = session.getQuiz();
    if (g && !g->isError) return true;
    ResultRecord failure;
    failure.isError = true;
    if (g) {
      failure.errorTitle = g->errorTitle;
      failure.errorMsg = g->errorMsg;
    }
    showError(failureRecord(failure), true);
  }
}

// Unknown names fall through to "intro". "home" is redirected while the first play is open: with
// `nextScene` "home" and the flag not 1, the player lands in "room", which gets no parameters from
// here.
void LoadingScene::gotoNextScene() {
  const std::string next = opt.value("nextScene", "intro");
  const SceneParams params{.data = opt};
  if (next == "login") return (void)gotoBuiltScene("login", {.effect = "fadeOut", .time = 500}, params);
  if (next == "home") {
    if (!firstPlayDone()) {
      AUDIO().play("music", "play_2");
      return (void)gotoBuiltScene("room", {.effect = "fadeOut", .time = 500});
    }
    return (void)gotoBuiltScene("home", {.effect = "fadeOut", .time = 500}, params);
  }
  gotoBuiltScene("intro", {}, params);
}

// The session is loaded before anything else because later steps read it. The shared launch image
// is removed only after this scene has its own content up.
void LoadingScene::startUp() {
  startUpSession().load();  // 1
  addVersionLabel(*this);   // 2
  addStartLogo(*this);
  launchImage::remove();
  const std::string& env = APP().env;  // 3
  if (env == "local" || env == "dev")
    LABEL({.text = env == "local" ? "TEST:LOCAL" : "TEST:DEV", .fontSize = 25.0, .color = "#ffffff",
           .set = {.y = -150, .id = "env", .parent = this}});
  WAIT(200);  // 4
  if (shadow) transition(shadow, {.alpha = 1, .time = 500, .easing = eng::easing::outQuad});  // 5
  WAIT(500);
  // Set to zero while the bar is still hidden, so it appears empty.
  showProgress(0);  // 6
  progress->setVisible(true);
  if (!IS_SIMULATOR()) loadFacebook().publishInstall();  // 7
  const AppConfig& app = APP();  // 8
  // Any system other than iOS uses the "android" entry. A missing entry or key ends up as an empty
  // string, not as an exception.
  const Json keys = app.statwell.value(OS() == "ios" ? "ios" : "android", Json::object());
  eng::analytics().init(keys.value("game_key", ""), keys.value("secret_key", ""), app.version, app.debug);
  showProgress(20);                  // 9
  if (!checkAppVersion()) return;    // 10
  showProgress(40);                  // 11
  if (!checkRecovery()) return;      // 12
  if (!login()) return;
  ps("[loading] preload resource...");  // 13
  R().preloadAll(resourceManifest());
  showProgress(60);                  // 14
  worker().load();                   // 16 (the warm-up labels of 15 are not needed by our text shaders)
  worker().wakeup();
  loadStatusBar();                   // 17: made when missing, updated at once
  // Loading the status bar also updates it, so it is hidden again; this scene runs without one.
  hideStatusBarNow();
  preloadTutor();                    // 18
  showProgress(100);                 // 19
  // A test run does all the duties and fills the bar, but stays on this scene.
  if (opt.value("isTest", false)) return;  // 20
  // The timer holds the scene weakly: if the scene is destroyed within the 100 ms, the callback
  // does nothing.
  std::weak_ptr<Scene> weak = self();  // 21
  delay(100, [weak](const eng::TimerEvent&) {
    if (auto s = std::static_pointer_cast<LoadingScene>(weak.lock())) s->gotoNextScene();
  });
}

}  // namespace

Session& startUpSession() {
  if (Session* session = findSession()) return *session;
  return loadSession(singleton<DS>("_DS"));
}

// startUp does not call this; it performs the same duties itself, spread between its own steps,
// and also wakes the jobs. A duty added here has to be added there as well.
void runStartUpDuties() {
  startUpSession().load();
  ps("[loading] preload resource...");
  R().preloadAll(resourceManifest());
  worker().load();
  loadStatusBar();
}

void registerLoadingScene() {
  registerSceneModule("src.loading", [] { return ScenePtr(newRoadScene(&LoadingScene::startUp, "loading")); });
}

}  // namespace morvane
