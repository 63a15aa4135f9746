/*
 * Runs the sign-in screen and merges the account the server returns into the local session and
 * user. A button starts one of three ways (social network, device restore, guest) as a task; each
 * signs in, passes the reply to syncAllData() and, on success, goes on to the home scene or the
 * tutorial match. An error at any of these stages goes to showError(), which uncovers the buttons
 * so the player can try again. syncAllData() checks the reply before it changes anything and saves
 * only after the upload has succeeded.
 */
#include "src/intro.hpp"

#include <memory>

#include "engine/core/device.hpp"
#include "engine/core/engine.hpp"
#include "lib/_APP.hpp"
#include "lib/audioEx.hpp"
#include "lib/cowork.hpp"
#include "lib/facebookEx.hpp"
#include "lib/i18n.hpp"
#include "lib/launchImage.hpp"
#include "lib/ui/_GROUP.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/ui/_ROUND_BUTTON.hpp"
#include "lib/ui/primitives.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/_SESSION.hpp"
#include "src/_USER.hpp"
#include "src/dialog/panel.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"
#include "src/ext/_USER/user_server.hpp"
#include "src/startUpParts.hpp"
#include "src/ui/_STATUSBAR.hpp"

namespace morvane {

namespace {

constexpr double kButtonW = 220, kButtonH = 40;

// Null stands for a missing field and for a record that is no object, so lookups can be chained: a
// field of a missing record is null again.
Json fieldOf(const Json& record, const char* name) {
  if (!record.is_object()) return nullptr;
  const auto it = record.find(name);
  return it == record.end() ? Json(nullptr) : *it;
}

// Only booleans and numbers can be true: null, and text such as "1", count as false.
bool isTrue(const Json& v) { return v.is_boolean() ? v.get<bool>() : (v.is_number() && v.get<double>() != 0); }

// showError() knows this result by its `error` code and shows its own text for it.
ResultRecord envMismatch() {
  ResultRecord r;
  r.isError = true;
  r.error = "env_mismatch";
  r.errorMsg = _("測試版不可與正式版紀錄混用");
  return r;
}

class IntroScene : public Scene {
 public:
  using Scene::Scene;

  // The parameters of the latest entry; singinGuest() reads the recovery record from here again.
  Json opt = Json::object();
  std::shared_ptr<eng::Group> groupFunction;
  std::shared_ptr<eng::Group> btnSigninFB, btnSinginDevice, btnSigninGuest;
  eng::DisplayPtr rectLoading;
  std::shared_ptr<Spinner> loading;
  TaskRef task;

  void build();
  void prepare(const SceneParams& params);
  void enter();
  // Starts a sign-in way as the scene's one task; ignored while one runs.
  void start(void (IntroScene::*way)());
  void signinFacebook();
  void singinDevice();
  void singinGuest();
  void gotoNextScene();
  void showError(const ResultRecord& r);
  bool onBack();

 private:
  // Set by start() before the task exists and cleared when the way ends, however it ends.
  bool running_ = false;  // a sign-in way runs
  void busy();
  void idle();
};

void IntroScene::build() {
  launchImage::create(this);
  IMG(ImgOptions{.image = {.texture = ImgTexture("img/ui/shadow/shadow_loading.png")},
                 .set = {.width = eng::device().actualContentWidth(),
                         .anchor = eng::Point{0.5, 1},
                         .y = BOTTOM(0),
                         .id = "shadow",
                         .parent = this}});
  addStartLogo(*this);
  addVersionLabel(*this);
  groupFunction = GROUP({.set = {.id = "groupFunction", .parent = this}});
  std::weak_ptr<Scene> weak = self();
  // The handler holds the scene weakly: the scene owns the buttons, so a strong pointer here would
  // form a cycle and keep both alive.
  const auto way = [weak](void (IntroScene::*w)()) {
    return [weak, w](eng::TouchEvent&) {
      if (auto s = std::static_pointer_cast<IntroScene>(weak.lock())) s->start(w);
    };
  };
  // The social network and device buttons share one place, since prepare() shows exactly one of
  // them.
  const double fbY = BOTTOM(100, "safe"), guestY = BOTTOM(50, "safe");
  btnSigninFB = ROUND_BUTTON({.onRelease = way(&IntroScene::signinFacebook),
                              .width = kButtonW,
                              .height = kButtonH,
                              .text = _("Facebook 登入"),
                              .bg = ColorValue{0.231, 0.349, 0.596, 1},  // the social network's blue
                              .set = {.y = fbY, .id = "btnSigninFB", .parent = groupFunction.get()}});
  // The network's icon at the button's left end, clear of the label.
  IMG(ImgOptions{.image = {.texture = ImgTexture("img/icon/facebook.png")},
                 .set = {.wh = 22, .x = -kButtonW / 2 + 22, .id = "icon", .parent = btnSigninFB.get()}});
  btnSinginDevice = ROUND_BUTTON({.onRelease = way(&IntroScene::singinDevice),
                                  .width = kButtonW,
                                  .height = kButtonH,
                                  .text = _("裝置紀錄還原"),
                                  .bg = ColorValue{0.85, 0.55, 0.15, 1},
                                  .set = {.y = fbY, .id = "btnSinginDevice", .parent = groupFunction.get()}});
  btnSigninGuest = ROUND_BUTTON({.onRelease = way(&IntroScene::singinGuest),
                                 .width = kButtonW,
                                 .height = kButtonH,
                                 .text = _("直接開始"),
                                 .bg = ColorValue{0.18, 0.62, 0.42, 1},
                                 .set = {.y = guestY, .id = "btnSigninGuest", .parent = groupFunction.get()}});
  rectLoading = RECT({.set = {.width = W() + 4, .height = H() + 4, .fillColor = "#000000", .alpha = 0.5,
                              .isVisible = false, .noTouch = true, .id = "rectLoading", .parent = this}});
  loading = addSpinner(*this, 0);
}

void IntroScene::prepare(const SceneParams& params) {
  // Starts from an empty object so that nothing from an earlier entry's parameters remains.
  opt = Json::object();
  if (params.data.is_object()) opt.update(params.data);
  AUDIO().play("music", "main");
  const Json record = fieldOf(opt, "checkRecovery");
  // With canRecovery set, canRecoveryFB decides: set, it shows the social network button; not set,
  // the device button. With a record whose canRecovery is false, the social network button shows.
  const bool canRecovery = isTrue(fieldOf(record, "canRecovery"));
  const bool canRecoveryFB = isTrue(fieldOf(record, "canRecoveryFB"));
  // A linked account is taken over only through the social network, an unlinked one only by the
  // device restore; no record at all offers the restore.
  const bool restore = record.is_null() || (canRecovery && !canRecoveryFB);
  btnSigninFB->setVisible(!restore);
  btnSinginDevice->setVisible(restore);
  btnSigninGuest->setVisible(true);
  // gotoNextScene() leaves the cover up when it succeeds, so a second entry has to take it down
  // here.
  rectLoading->setVisible(false);
  rectLoading->setHitTestable(false);
  // Half a screen down and transparent: the start of the slide that enter() plays.
  groupFunction->setPosition(0, H() / 2);
  groupFunction->setAlpha(0);
}

void IntroScene::enter() {
  transition(groupFunction, {.y = 0, .alpha = 1, .time = 500, .easing = eng::easing::outQuad});
}

void IntroScene::start(void (IntroScene::*way)()) {
  if (running_) return;  // the cover is up: one way at a time
  // Set before the task is made, so a second tap is refused even if the task has not begun.
  running_ = true;
  std::weak_ptr<Scene> weak = self();
  task = SYNC(
      [weak, way] {
        // Declared before `done`, so it is destroyed after it and the scene is still there when
        // the flag is cleared.
        auto s = std::static_pointer_cast<IntroScene>(weak.lock());
        if (!s) return;
        struct Done {
          IntroScene& scene;
          ~Done() { scene.running_ = false; }
        } done{*s};
        ((*s).*way)();
      },
      "intro");
}

void IntroScene::busy() {
  loading->show();
  // An earlier run may have left the alpha at 0.5; without the reset the cover would appear at
  // once instead of fading in.
  rectLoading->setAlpha(0);
  rectLoading->setVisible(true);
  rectLoading->setHitTestable(true);
  transition(rectLoading, {.alpha = 0.5, .time = 200});
}

void IntroScene::idle() {
  loading->hide();
  rectLoading->setVisible(false);
  rectLoading->setHitTestable(false);  // it swallows touches even while invisible otherwise
}

void IntroScene::showError(const ResultRecord& r) {
  // The cover and spinner go first, so the buttons can be used again once the alert is closed. The
  // alert waits, so this must run inside the task.
  idle();
  if (r.error == "env_mismatch") {
    showAlertAndWait({.title = _("請選擇 \"直接開始\""),
                      .desc = _(APP().env == "local" ? "開發版不可與正式版紀錄混用" : "測試版不可與正式版紀錄混用"),
                      .isAutoCancel = false});
    return;
  }
  const ErrorMessage m = Session::getErrorMessage(r);
  showAlertAndWait({.title = m.title, .desc = m.message, .icon = iconOf(m.icon), .isAutoCancel = false, .isBackExit = false});
}

void IntroScene::signinFacebook() {
  // The cover stays up through the login, the sign-in and the merge; a failure in any of them
  // takes it down through showError().
  busy();
  dialog::playSound("click");
  const FacebookResult fb = loadFacebook().login();
  if (fb.isError || fb.isFailed || !fb.data) {
    // A copy, because the login result is const; the title is always replaced, the message only
    // when it is empty.
    ResultRecord r = fb;
    r.errorTitle = _("登入失敗");
    if (r.errorMsg.empty()) r.errorMsg = _("請稍候再試");
    return showError(r);
  }
  // Points into `fb`, which must live until the fields below have been read.
  const Json& profile = *fb.data;
  const SignResult signed_ = SESSION().signinFacebook(profile);
  if (signed_.isError || signed_.isFailed) return showError(signed_);
  // The user's names for the profile values, as text: `id` becomes `fbid` and `token_for_business`
  // becomes `btoken`. syncAllData() writes them over the same fields of the server's record.
  const Json fields = {{"fbid", fieldText(fieldOf(profile, "id"))},
                       {"name", fieldText(fieldOf(profile, "name"))},
                       {"btoken", fieldText(fieldOf(profile, "token_for_business"))},
                       {"gender", fieldText(fieldOf(profile, "gender"))},
                       {"locale", fieldText(fieldOf(profile, "locale"))},
                       {"timezone", fieldText(fieldOf(profile, "timezone"))}};
  const ResultRecord merged = syncAllData(signed_.serverData, fields);
  if (merged.isError || merged.isFailed) return showError(merged);
  gotoNextScene();
}

void IntroScene::singinDevice() {
  busy();
  dialog::playSound("click");
  // Longer than the cover's 200 ms fade, so the fade has its full time before the sign-in starts.
  WAIT(500);
  const SignResult signed_ = SESSION().signinDevice();
  if (signed_.isError || signed_.isFailed) return showError(signed_);
  const ResultRecord merged = syncAllData(signed_.serverData);
  if (merged.isError || merged.isFailed) return showError(merged);
  gotoNextScene();
}

void IntroScene::singinGuest() {
  dialog::playSound("click");
  const Json record = fieldOf(opt, "checkRecovery");
  // Going on as guest would overwrite a cloud record, so the player must agree twice. The
  // questions come before busy(), so a refusal can simply return: there is no cover to take down
  // and nothing has changed.
  if (isTrue(fieldOf(record, "canRecovery"))) {
    const bool linked = isTrue(fieldOf(record, "canRecoveryFB"));
    const dialog::IconOption doubt{.texture = "img/head/doubt.png", .wh = 32};
    if (!askAndWait("dialog.confirm", {.title = _(linked ? "發現曾有 Facebook 帳號連結" : "發現雲端紀錄"),
                                       .desc = _(linked ? "若要繼承紀錄，請使用FB登入" : "若要還原紀錄，請使用其他方式登入"),
                                       .icon = doubt,
                                       .btnTextYes = _("繼續"),
                                       .btnTextNo = _("取消")}))
      return;
    if (!askAndWait("dialog.confirm2", {.title = _("確定要重新開始？"),
                                        .desc = _("舊的雲端紀錄將被覆蓋！"),
                                        .icon = {.texture = "img/head/wow.png", .wh = 32},
                                        .btnTextYes = _("是的"),
                                        .btnTextNo = _("不了")}))
      return;
  }
  busy();
  WAIT(500);
  const SignResult signed_ = SESSION().signinGuest();
  if (signed_.isError || signed_.isFailed) return showError(signed_);
  const ResultRecord merged = syncAllData(signed_.serverData);
  if (merged.isError || merged.isFailed) return showError(merged);
  gotoNextScene();
}

void IntroScene::gotoNextScene() {
  updateStatusBar(true);
  // The flag is read from the user as merged by syncAllData(), so a restored record can lead
  // straight home.
  if (userFlag("firstPlay") == 1) {
    loading->hide();
    WAIT(200);
    dialog::playSound("start");
    gotoBuiltScene("home", {.effect = "fadeOut", .time = 1000});
    return;
  }
  Session& session = SESSION();
  // The match must be set up before getQuiz() asks for its game.
  session.match().initGame(tutorialMatch());
  const std::shared_ptr<GameRecord> g = session.getQuiz();
  // No game at all gives an error without text; otherwise the title and message are passed on. The
  // account is already merged and saved by now, so a failure here does not undo the sign-in.
  if (!g || g->isError) {
    ResultRecord r;
    r.isError = true;
    if (g) {
      r.errorTitle = g->errorTitle;
      r.errorMsg = g->errorMsg;
    }
    return showError(r);
  }
  loading->hide();
  WAIT(200);
  dialog::playSound("start");
  AUDIO().play("music", "play_2", {.rewind = true});
  gotoBuiltScene("room", {.effect = "fadeOut", .time = 500});
}

bool IntroScene::onBack() {
  askExitGame();
  return true;
}

}  // namespace

ResultRecord syncAllData(const Json& serverData, const std::optional<Json>& profileFields) {
  // The later steps change the session and the user; the copy keeps the reply fixed while they do.
  const Json data = serverData;  // 1
  std::optional<Json> record;
  // Without user data `record` stays empty and the local user is uploaded under the new uid; data
  // that cannot be read as a record ends the merge.
  const Json userdata = fieldOf(data, "userdata");
  if (!userdata.is_null()) {
    record = recordFromReply(userdata);
    if (!record) return invalidReply({});
  }
  const std::string uid = fieldText(fieldOf(data, "uid")), did = fieldText(fieldOf(data, "did"));
  // Both ids are required, and this is tested while the session and the user are still untouched.
  if (uid.empty() || did.empty()) return invalidReply({});
  if (record) {  // 2
    const std::string env = fieldText(fieldOf(*record, "env"));
    // A record that names no environment is accepted and gets the app's in step 6; one that names
    // another is refused before anything changes.
    if (!env.empty() && env != APP().env) return envMismatch();
  }
  Session& session = SESSION();
  User& user = USER();
  // What steps 3 to 6 change, put back when a later step fails: no half-merged account stays.
  const double oldLogin = session.isLogin;
  const std::string oldUid = session.uid, oldDid = session.did;
  // Packed before step 3, so it holds the user as it was before the merge.
  const Json oldRecord = user.pack();
  // Undoes only the values in memory. That is enough because both save calls come after the
  // upload.
  const auto restore = [&] {
    session.isLogin = oldLogin;
    session.uid = oldUid;
    session.did = oldDid;
    user.load(oldRecord);
  };
  session.isLogin = 1;  // 3
  session.did = did;
  session.uid = uid;
  // Moves the record out, so `record` must not be read after this; the environment test has to
  // stay above.
  if (record) user.load(std::move(*record));  // 4
  // After the load, so fresh profile values win over those in the server's record.
  if (profileFields && profileFields->is_object())  // 5
    for (const auto& [name, value] : profileFields->items()) user.set(name, value);
  // Last of the changes, so neither the loaded record nor a profile field can override the uid and
  // environment that are uploaded.
  user.set("uid", uid);  // 6
  user.set("env", APP().env);
  const std::optional<HttpEvent> up = uploadUser(user);  // 7
  // Each kind of failure restores first; an empty result is reported as an invalid reply, another
  // failure is returned as it came.
  if (!up || up->isError || up->isFailed) {
    restore();
    if (!up) return invalidReply({});
    return *up;
  }
  // Reached only after a good upload, so what is saved matches what the server was sent. The empty
  // result returned below means success.
  session.save();  // 8
  user.save();
  return {};
}

void registerIntroScene() {
  registerSceneModule("src.intro", [] {
    // The handlers take a plain Scene; the casts hold because this builder makes an IntroScene.
    auto scene = newRoadScene<IntroScene>();
    scene->on("onEnter", [](Scene& me) { static_cast<IntroScene&>(me).enter(); });
    scene->on("onAndroidBack", [](Scene& me) { return static_cast<IntroScene&>(me).onBack(); });
    return ScenePtr(scene);
  });
}

}  // namespace morvane
