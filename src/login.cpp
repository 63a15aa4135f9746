/*
 * Lets the user retry a refused login without restarting the app. Building the parts comes first,
 * then prepare fills in the reason handed over with the scene change; a press swaps the button for
 * the spinner and logs in from a task. A failure goes through showError, which brings the button
 * back for another try, while a success leaves for "reload". The title, spinner and button are
 * shared by these steps, so each step must set their visibility and alpha itself.
 */
#include "src/login.hpp"

#include <memory>

#include "lib/cowork.hpp"
#include "lib/i18n.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui/_ROUND_BUTTON.hpp"
#include "lib/ui/primitives.hpp"
#include "lib/ui_core.hpp"
#include "src/_SESSION.hpp"
#include "src/startUpParts.hpp"

namespace morvane {

namespace {

// The scene "login": why this device cannot use the account now, and one button that tries the
// server login again; a success restarts the app's state through "reload".
class ReloginScene : public Scene {
 public:
  using Scene::Scene;

  std::shared_ptr<Label> title;
  std::shared_ptr<Spinner> loading;
  std::shared_ptr<eng::Group> btnLogin;
  TaskRef task;

  void build();
  void prepare(const SceneParams& params);
  void press();
  // Title: the given one, else the result's, else "非常抱歉"; text likewise with "請重新登入".
  void showError(const ResultRecord& r, const std::string& givenTitle = {}, const std::string& givenText = {});

  bool running_ = false;  // a press is being answered
};

// Gives "" for a missing member, a non-string value or a record that is no object, so the caller
// needs one empty test before using its default text.
std::string textField(const Json& record, const char* name) {
  if (!record.is_object()) return {};
  const auto it = record.find(name);
  return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

void ReloginScene::build() {
  RECT({.set = {.width = W() + 4, .height = H() + 4, .fillColor = ColorValue{kAppBackground.r, kAppBackground.g, kAppBackground.b, 1},
                .id = "bg", .parent = this}});
  addLogo(*this, 0.4, 90);
  title = LABEL({.text = "", .fontSize = 18.0, .color = "#ffffff", .set = {.y = -70, .id = "title", .parent = this}});
  loading = addSpinner(*this, 0);
  // The scene owns the button and the button owns this callback, so a strong pointer would form a
  // cycle and the scene would never be freed.
  std::weak_ptr<Scene> weak = self();
  btnLogin = ROUND_BUTTON({.onRelease =
                               [weak](eng::TouchEvent&) {
                                 if (auto s = std::static_pointer_cast<ReloginScene>(weak.lock())) s->press();
                               },
                           .width = 160,
                           .height = 40,
                           .text = _("登入"),
                           .set = {.y = 30, .id = "btnLogin", .parent = this}});
}

void ReloginScene::prepare(const SceneParams& params) {
  hideStatusBarNow();
  // `login` may be absent, in which case both texts are empty and the defaults below apply.
  const Json login = params.data.is_object() ? params.data.value("login", Json(nullptr)) : Json(nullptr);
  std::string t = textField(login, "errorTitle"), m = textField(login, "errorMsg");
  if (t.empty()) t = _("帳號已被其他裝置登入");
  if (m.empty()) m = _("請重新登入");
  title->setText(t);
  // An earlier press may have left the title transparent and the button hidden, so both are
  // restored on entry.
  title->setAlpha(1);
  btnLogin->setVisible(true);
  btnLogin->setAlpha(1);
  loading->hide(m);  // the message on the spinner's line, the gear hidden
}

// Drops presses while one is being answered. The flag is set before the task starts, so a second
// tap cannot slip in ahead of it.
void ReloginScene::press() {
  if (running_) return;
  running_ = true;
  std::weak_ptr<Scene> weak = self();
  task = SYNC(
      [weak] {
        // The strong pointer keeps the scene alive across the wait and the server call below.
        auto s = std::static_pointer_cast<ReloginScene>(weak.lock());
        if (!s) return;
        // Clears running_ on every way out, including an exception, so the button cannot stay
        // dead. It is declared after `s` and therefore destroyed before it, while the scene still
        // exists.
        struct Done {
          ReloginScene& scene;
          ~Done() { scene.running_ = false; }
        } done{*s};
        s->btnLogin->setVisible(false);
        s->title->setAlpha(0);
        s->loading->show(_("登入中"));
        WAIT(1000);
        const SignResult r = SESSION().login();
        if (r.isError) return s->showError(r);
        // No error but another result counts as the account being in a match, so fixed texts
        // replace whatever the result carries.
        if (r.result != "login_success") return s->showError(r, _("非常抱歉"), _("帳號目前進行比賽中，請稍候再登入"));
        storyboard().gotoScene("reload", {.effect = "fadeIn"});
      },
      "login");
}

void ReloginScene::showError(const ResultRecord& r, const std::string& givenTitle, const std::string& givenText) {
  // Each text is chosen on its own: a given title can stand beside the result's message, and a
  // default fills in just the one still empty.
  std::string t = givenTitle.empty() ? r.errorTitle : givenTitle;
  std::string m = givenText.empty() ? r.errorMsg : givenText;
  if (t.empty()) t = _("非常抱歉");
  if (m.empty()) m = _("請重新登入");
  title->setText(t);
  transition(title, {.alpha = 1, .time = 500});
  loading->hide(m);
  // Transparent before visible, so the button fades in instead of flashing at full strength.
  btnLogin->setAlpha(0);
  btnLogin->setVisible(true);
  transition(btnLogin, {.alpha = 1, .time = 500});
}

}  // namespace

void registerReloginScene() {
  registerSceneModule("src.login", [] {
    auto scene = newRoadScene<ReloginScene>();
    // The matchmaking overlay comes here with the screen locked: free it a second after showing.
    scene->on("onEnter", [](Scene& me) { me.delay(1000, [](const eng::TimerEvent&) { unlockScreen(true); }); });
    return ScenePtr(scene);
  });
}

}  // namespace morvane
