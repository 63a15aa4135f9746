// "dialog.loginFacebook": signs the player in with the social network and binds the player record
// to that account on the game server. When the server holds a record bound to the account and it
// differs from the device's, the player chooses which one stands (src/dialog/loginFacebook_choice).
//
// The flow runs as the scene's own task once the dialog is shown: hiding the dialog cancels it at
// its next wait, and no sign-in, link, backup or upload starts once the dialog began to close.
// A social step unanswered for 30 s (wall clock) ends as a failed sign-in.
#include "src/dialog/loginFacebook_scene.hpp"

#include "engine/core/engine.hpp"
#include "lib/_APP.hpp"
#include "lib/cowork.hpp"
#include "lib/facebookEx.hpp"
#include "lib/i18n.hpp"
#include "lib/uiEx.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/_SESSION.hpp"
#include "src/_USER.hpp"
#include "src/dialog/panel.hpp"
#include "src/ext/_USER/user_server.hpp"
#include "src/intro.hpp"
#include "src/startUpParts.hpp"
#include "src/ui/pictureSource.hpp"

namespace morvane::dialog {

namespace {

// Runs a sign-in as one long coroutine that waits on the social SDK and the game server in turn
// and stops at the first failure. The outcome is written to the dialog's data before a callback
// runs, so the callbacks read the result from there. After waits the flow asks live() whether the
// dialog still stands, because it can begin to close during any of them. The flow ends in an error
// with a button, a finish callback, or the card choice, after which the buttons drive the rest.
constexpr double kBackdrop = 0.59, kShownMs = 300, kSyncMs = 500, kFadeMs = 300, kExitMs = 200;
constexpr double kSocialLimitS = 30;

// Null stands for three cases alike: the record is no object, the field is absent, or the field
// holds null. Callers need test only for null.
Json fieldIn(const Json& record, const char* name) {
  if (!record.is_object()) return nullptr;
  const auto it = record.find(name);
  return it == record.end() ? Json(nullptr) : *it;
}

// A cancel is shaped as an error so that it travels through onError; the code "login_cancelled" is
// what tells it from a real failure.
ResultRecord cancelRecord() {
  return {.isError = true, .error = "login_cancelled", .errorMsg = _("登入已取消"), .errorTitle = _("取消已登入")};
}

ResultRecord socialTimeout() {
  return {.isError = true, .error = "login_failed", .errorMsg = _("無法登入 FACEBOOK"), .errorTitle = _("登入失敗")};
}

Json resultJson(const ResultRecord& r) { return failureRecord(r); }

// The social client the start-up loaded (it holds the SDK's listener); loaded here only without one.
Facebook& socialClient() {
  Facebook* loaded = findFacebook();
  return loaded ? *loaded : loadFacebook();
}

// Runs a social step as a task of its own, so that the flow can give up on an SDK that never
// answers; the late result of an abandoned step is dropped.
FacebookResult socialStep(std::function<FacebookResult()> step) {
  // The result slot is shared between the flow and the task. A late answer can then still be
  // written after this function has returned, without touching a dead stack frame.
  auto out = std::make_shared<std::optional<FacebookResult>>();
  TaskRef task = SYNC([out, step] { *out = step(); }, "dialog.loginFacebook:social");
  const eng::WallClock& wall = eng::engine().wall();
  const double start = wall.now();
  // The wait ends with an answer or when the limit has passed: a step begun at wall time 100 is
  // given up at 130.
  WAIT([&] { return !out->has_value() && wall.now() - start < kSocialLimitS; });
  if (out->has_value()) return **out;
  CANCEL(task);
  FacebookResult r;
  // Only the error part is assigned; the data field stays as constructed, so the caller sees a
  // failure without a profile.
  static_cast<ResultRecord&>(r) = socialTimeout();
  return r;
}

}  // namespace

bool LoginFacebookScene::live() const { return !closing && lifecycle == SceneDef::shown; }

void LoginFacebookScene::setEvent(const ResultRecord& r) { opt.data["event"] = resultJson(r); }

// hide is called only when no callback was given. A callback therefore receives the dialog still
// open and decides itself when it closes.
void LoginFacebookScene::finish(const std::function<void(Scene&)>& callback) {
  if (callback)
    callback(*this);
  else
    hide();
}

// Stores the failure first, because onError is called later from pressOk and reads the event from
// the dialog's data. The button is made visible at alpha 0 and then faded in.
void LoginFacebookScene::showError(const ResultRecord& r) {
  setEvent(r);
  if (logEnabled()) logText("[dialog.loginFacebook] error: " + r.error);
  const ErrorMessage m = Session::getErrorMessage(r);
  spinner->hide(m.message);
  btnOk->setVisible(true);
  btnOk->setAlpha(0);
  transition(btnOk, {.alpha = 1, .time = kFadeMs});
}

void LoginFacebookScene::pressOk() {
  playSound("click_2");
  finish(callbacks.onError);
}

// Backs up, links, then records the result, in that order. The link call differs from the one in
// overwrite only in its last argument, which decides whose record stands.
bool LoginFacebookScene::restore() {
  if (!live()) return false;
  User& user = USER();
  // The device's record is kept on the server before the cloud record replaces it.
  const HttpEvent backup = backupUser(user, "facebook");
  if (backup.isError || backup.isFailed) {
    showError(backup);
    return false;
  }
  // The backup call may have taken a while. If the dialog began to close meanwhile, the flow stops
  // here with the account not yet linked.
  if (!live()) return false;
  const HttpEvent linked = SESSION().linkFacebook(fbData(), false);
  if (linked.isError || linked.isFailed) {
    showError(linked);
    return false;
  }
  // Set only after the link succeeded, so a callback that finds "recovery" can rely on the cloud
  // record having been taken.
  opt.data["syncBy"] = "recovery";
  setEvent(linked);
  return true;
}

// Shows its own error and returns false, so callers just leave. It does not set "syncBy": runFlow
// also uses it for a plain link where no choice was made, and choose sets the field itself.
bool LoginFacebookScene::overwrite() {
  if (!live()) return false;
  const HttpEvent linked = SESSION().linkFacebook(fbData(), true);
  if (linked.isError || linked.isFailed) {
    showError(linked);
    return false;
  }
  setEvent(linked);
  return true;
}

Json LoginFacebookScene::fbData() const { return fieldIn(opt.data, "fbData"); }

// Signs in socially, asks the server for a record bound to the account, and then takes one of four
// ways: restore without asking, offer the choice, sign in fresh, or link the device's record.
void LoginFacebookScene::runFlow() {
  Facebook& fb = socialClient();
  const FacebookResult login = socialStep([&fb] {
    // The logout is waited for before the login starts, so the two don't overlap on the same
    // client.
    fb.logout();
    WAIT(fb);
    return fb.login();
  });
  if (!live()) return;
  // An answer without a profile object counts as a failure even if the SDK reports none, since the
  // steps below read the id and token from it.
  if (login.isError || login.isFailed || !login.data || !login.data->is_object()) {
    ResultRecord r = login;
    // Such an answer carries no error text of its own, so it takes the same record as a timeout.
    if (!r.isError && !r.isFailed) r = socialTimeout();
    return showError(r);
  }
  const Json profile = *login.data;
  opt.data["fbData"] = profile;
  if (logEnabled()) logText("[dialog.loginFacebook] fbData: " + redactSecrets(profile).dump());

  const SignResult checked =
      SESSION().checkFacebook(fieldIn(profile, "id"), fieldText(fieldIn(profile, "token_for_business")));
  if (!live()) return;
  if (checked.isError || checked.isFailed) return showError(checked);
  // Stays empty when the server holds no record for this account; that emptiness later selects the
  // fresh sign-in over the link.
  std::optional<Json> cloud;
  if (const Json userdata = fieldIn(checked.serverData, "userdata"); !userdata.is_null()) {
    cloud = recordFromReply(userdata);
    // A record that is present but can't be read ends the flow. Treating it as absent would lead
    // to a fresh sign-in although the account already has a record.
    if (!cloud) return showError(invalidReply(checked));
    opt.data["userdata"] = *cloud;
  }

  User& user = USER();
  // A missing switch reads as null, which is not true, so the comparison is skipped unless the
  // caller asked for it.
  if (fieldIn(opt.data, "shouldCheckSyncData") == true && cloud) {
    const SyncSide device = deviceSide(user), remote = cloudSide(*cloud, user);
    const std::vector<std::string> diff = syncDifferences(device, remote);
    if (logEnabled()) logText("[dialog.loginFacebook] uid " + device.uid + " / " + remote.uid);
    const bool fbidDiffers = std::find(diff.begin(), diff.end(), "fbid") != diff.end();
    // The device already carries a valid social id and it is not the one in the cloud record, so
    // the cloud record is restored without a question. With an empty or invalid device id the
    // differences go to the choice instead.
    if (fbidDiffers && Facebook::checkUserId(Json(device.fbid))) {
      spinner->show(_("資料同步中"));
      WAIT(kSyncMs);
      if (!restore()) return;
      return finish(callbacks.onRecoverySuccess);
    }
    // With no differences there is nothing to choose, and the flow goes on to the link below.
    if (!diff.empty()) return showChoice(device, remote);
  }

  if (!live()) return;
  if (!cloud) {
    const SignResult signed_ = SESSION().signinFacebook(profile);
    if (!live()) return;
    if (signed_.isError || signed_.isFailed) return showError(signed_);
    if (!live()) return;
    // The server's reply is merged with fields taken from the social profile; the profile's
    // "token_for_business" is stored under the name "btoken".
    const ResultRecord merged = syncAllData(signed_.serverData,
                                            Json{{"fbid", fieldText(fieldIn(profile, "id"))},
                                                 {"name", fieldText(fieldIn(profile, "name"))},
                                                 {"btoken", fieldText(fieldIn(profile, "token_for_business"))},
                                                 {"gender", fieldText(fieldIn(profile, "gender"))},
                                                 {"locale", fieldText(fieldIn(profile, "locale"))},
                                                 {"timezone", fieldText(fieldIn(profile, "timezone"))}});
    if (merged.isError || merged.isFailed) return showError(merged);
    // Written only after the merge succeeded, so onSuccess never sees the event of a half-done
    // sign-in.
    setEvent(signed_);
  } else if (!overwrite()) {
    return;
  }
  if (!live()) return;
  spinner->hide();
  finish(callbacks.onSuccess);
}

void LoginFacebookScene::cancelChoice() {
  playSound("click_2");
  std::weak_ptr<Scene> weak = self();
  choiceTask = SYNC(
      [weak] {
        auto s = std::static_pointer_cast<LoginFacebookScene>(weak.lock());
        if (!s || !s->live()) return;
        Facebook& fb = socialClient();
        fb.logout();
        WAIT(fb);
        if (!s->live()) return;
        // The logout is finished before the cancel is reported, so onError runs with the social
        // session already ended.
        s->setEvent(cancelRecord());
        s->finish(s->callbacks.onError);
      },
      "dialog.loginFacebook:cancel");
}

void LoginFacebookScene::build() {
  bg = backdrop();
  bg->setId("bg");
  bg->setAlpha(kBackdrop);
  insert(bg);
  spinner = std::dynamic_pointer_cast<Spinner>(
      UI({.options = {{"path", "ui.loading"}, {"id", "loading"}, {"msg", "連線中"}, {"color", "#ffffff"}}, .parent = this}));
  std::weak_ptr<Scene> weak = self();
  btnOk = button("btnOk", _("確認"), [weak] {
    if (auto s = std::static_pointer_cast<LoginFacebookScene>(weak.lock()); s && s->lifecycle == SceneDef::shown)
      s->pressOk();
  });
  btnOk->setY(60);
  // Stays hidden until showError needs it; on the way to success the player never sees it.
  btnOk->setVisible(false);
  insert(btnOk);
}

ScenePtr makeLoginFacebook() {
  auto scene = storyboard().newScene<LoginFacebookScene>();
  scene->isAutoRemove = true;
  for (const char* sound : {"blip", "click", "click_2"}) declareSound(sound);
  scene->build();

  scene->on("beforeEnter", [](Scene& base, const SceneParams& p) {
    auto& s = static_cast<LoginFacebookScene&>(base);
    // The pointer form of any_cast gives null for options of another type instead of throwing. The
    // callbacks then stay empty, and finish simply hides the dialog.
    if (const auto* given = std::any_cast<LoginFacebookOptions>(&p.options)) s.callbacks = *given;
    // The defaults are laid down first and the caller's keys go over them: data with just
    // "shouldCheckSyncData" set to true changes the switch and keeps the default event.
    Json data{{"shouldCheckSyncData", false}, {"event", Json{{"isError", false}}}};
    if (p.data.is_object())
      for (const auto& [key, value] : p.data.items()) data[key] = value;
    s.opt.data = std::move(data);
    // Called after the data is in place, so the callback can read or change it before the flow
    // uses it.
    if (s.callbacks.onBefore) s.callbacks.onBefore(s);
    s.spinner->show(_("連線中"));
  });
  scene->on("onEnter", [](Scene&) { WAIT(kShownMs); });
  // The flow starts here and not earlier because live() demands the shown state; before that, its
  // first check would end it.
  scene->on("afterEnter", [](Scene& base) {
    auto& s = static_cast<LoginFacebookScene&>(base);
    std::weak_ptr<Scene> weak = s.self();
    s.flow = SYNC(
        [weak] {
          if (auto live = std::static_pointer_cast<LoginFacebookScene>(weak.lock())) live->runFlow();
        },
        "dialog.loginFacebook:flow");
  });
  scene->on("beforeExit", [](Scene& base) {
    auto& s = static_cast<LoginFacebookScene&>(base);
    // The flow belongs to the dialog: nothing of it goes on once the dialog closes.
    s.closing = true;
    // The flow's task is marked as cancelled, while a running choice task is not; that one stops
    // through the closing flag, which live() reads.
    if (s.flow) s.flow->cancel = true;
  });
  scene->on("onExit", [](Scene& base) {
    auto& s = static_cast<LoginFacebookScene&>(base);
    for (const eng::DisplayPtr& o : s.children()) s.transition(o, {.alpha = 0, .time = kExitMs});
    // The exit lasts as long as the fade, so the children aren't removed halfway through it.
    WAIT(kExitMs);
  });
  // The back key is consumed without effect, so the player can't leave in the middle of a link.
  scene->on("onAndroidBack", [](Scene&) { return true; });
  return scene;
}

void registerLoginFacebookDialog() { registerSceneModule("src.dialog.loginFacebook", [] { return makeLoginFacebook(); }); }

}  // namespace morvane::dialog
