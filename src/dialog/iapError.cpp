// "dialog.iapError": a purchase the order service did not verify. It apologises and offers, with
// "好的", a support mail that carries what the support staff need to find the order; "不了" and the
// back key only close it. The backdrop does not react to taps.
#include "engine/core/device.hpp"
#include "engine/services/native.hpp"
#include "lib/_APP.hpp"
#include "lib/cowork.hpp"
#include "lib/httpEx.hpp"
#include "lib/i18n.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/_SESSION.hpp"
#include "src/_USER.hpp"
#include "src/dialog/dialogs.hpp"
#include "src/dialog/message.hpp"
#include "src/dialog/panel.hpp"
#include "src/ext/_USER/user_server.hpp"

namespace morvane::dialog {

namespace {

// Builds one scene whose handlers share a single ErrorParts. beforeEnter merges the options,
// builds the band and fills that state; onEnter and onExit then animate the stored objects, so
// they depend on beforeEnter having run. Both buttons and the back key end in answer(), which
// accepts one answer per showing, hides the scene and, for "好的", sends the mail put together by
// iapSupportMail(). What the mail quotes is read back from the scene's own options, not from the
// widgets.
Json iapErrorDefaults() {
  return Json{{"title", "訂單重複或驗證失敗"}, {"msg", "請通知客服人員為您處理"}, {"orderId", "0000.0000"},
              {"returnCode", "000"},        {"icon", {{"texture", "img/head/sad.png"}, {"wh", 32}}},
              {"bg", "skies"},              {"bgDir", "tb_lr"}};
}

// An order id or return code may arrive as text or as a number. Null, objects, arrays and booleans
// all give "", which beforeEnter takes as a missing title or message.
std::string valueText(const Json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number()) return numberToText(v.get<double>());
  return "";
}

struct ErrorParts {
  std::shared_ptr<eng::Rect> bg;
  std::shared_ptr<eng::Group> dialog;
  std::shared_ptr<eng::Text> title, msg;
  eng::DisplayPtr icon;
  IapErrorOptions typed;
  bool answered = false;
};

void answer(Scene& scene, ErrorParts& parts, bool mail) {
  // Presses during the entry or exit slide are dropped by the lifecycle test, and a second press
  // by the flag, so one showing sends at most one mail.
  if (parts.answered || scene.lifecycle != storyboard().def.shown) return;
  parts.answered = true;
  scene.hide();
  if (mail) {
    const SupportMail m = iapSupportMail(valueText(scene.opt.data["orderId"]), valueText(scene.opt.data["returnCode"]));
    sendMail(m.subject, m.body);
  }
}

}  // namespace

SupportMail iapSupportMail(const std::string& orderId, const std::string& returnCode) {
  return {"Morvane-內購問題回報", serviceLines() + "訂單編號:\n" + orderId + "\n驗證代碼:" + returnCode + "\n\n"};
}

ScenePtr makeIapError() {
  ScenePtr scene = storyboard().newScene();
  scene->isAutoRemove = true;
  auto parts = std::make_shared<ErrorParts>();

  scene->on("beforeEnter", [parts](Scene& s, const SceneParams& p) {
    Json opt = mergeOptions(iapErrorDefaults(), p.data);
    // An empty title or message shows the default one.
    if (valueText(opt["title"]).empty()) opt["title"] = iapErrorDefaults()["title"];
    if (valueText(opt["msg"]).empty()) opt["msg"] = iapErrorDefaults()["msg"];
    // answer() reads orderId and returnCode from here, so the merged record has to be stored
    // before a button can be pressed.
    s.opt.data = opt;
    // Cleared first, so that a showing without IapErrorOptions does not run the callback of an
    // earlier one. The pointer form of any_cast gives null on another type instead of throwing.
    parts->typed = {};
    if (const auto* typed = std::any_cast<IapErrorOptions>(&p.options)) parts->typed = *typed;
    s.opt.options = parts->typed;
    parts->answered = false;
    parts->bg = backdrop();
    parts->bg->setAlpha(0);
    s.insert(parts->bg);

    auto dialog = std::make_shared<eng::Group>();
    dialog->setId("dialog");
    dialog->insert(band(130, opt.value("bg", "skies"), opt.value("bgDir", "tb_lr")));
    const double wh = opt["icon"].value("wh", 32.0);
    auto pic = picture(opt["icon"].value("texture", ""), wh, wh);
    pic->setId("icon");
    // 65 is half the band's height of 130. With the default wh of 32 the icon's y is -65 - 16 + 6
    // = -75.
    pic->setPosition(0, -65 - wh / 2 + 6);
    dialog->insert(pic);
    auto title = line(_(valueText(opt["title"])), 18, {1, 1, 0.8, 1});
    title->setId("title");
    title->setY(-30);
    fitWidth(*title, W() - 20);
    auto msg = line(_(valueText(opt["msg"])), 14);
    msg->setId("msg");
    msg->setY(2);
    fitWidth(*msg, W() - 20);
    dialog->insert(title);
    dialog->insert(msg);
    parts->title = title;
    parts->msg = msg;
    parts->icon = pic;
    auto no = button("btnNo", _("不了"), [&s, parts] { answer(s, *parts, false); });
    no->setPosition(-60, 40);
    auto yes = button("btnYes", _("好的"), [&s, parts] { answer(s, *parts, true); });
    yes->setPosition(60, 40);
    dialog->insert(no);
    dialog->insert(yes);
    dialog->setY(H() / 2 + 80);
    s.insert(dialog);
    parts->dialog = dialog;
  });

  scene->on("onEnter", [parts](Scene& s) {
    // The resting place is read before the icon is moved down by 20, since the last transition
    // brings it back to exactly this y.
    const double iconY = parts->icon->y();
    parts->title->setAlpha(0);
    parts->msg->setAlpha(0);
    parts->icon->setAlpha(0);
    parts->icon->setY(iconY + 20);
    s.transition(parts->bg, {.alpha = 0.7, .time = 500});
    s.transition(parts->dialog, {.y = -20, .time = 300, .easing = eng::easing::outQuad});
    // The title, message and icon start while the band still has 100 ms to slide. 200 + 300 ms
    // also covers the backdrop's 500 ms fade.
    WAIT(200);
    parts->title->setX(-W() / 2);
    s.transition(parts->title, {.x = 0, .alpha = 1, .time = 300, .easing = eng::easing::outQuad});
    s.transition(parts->msg, {.alpha = 1, .time = 300});
    s.transition(parts->icon, {.y = iconY, .alpha = 1, .time = 300, .easing = eng::easing::outBack});
    WAIT(300);
  });

  scene->on("onExit", [parts](Scene& s) {
    s.transition(parts->dialog, {.y = -H() / 2 - 100, .time = 300});
    s.transition(parts->bg, {.alpha = 0, .time = 500});
    WAIT(300);
    // Runs once the band has slid out, with 200 ms of the backdrop's fade left for the last wait.
    // A caller's callback replaces hiding the highlight; it does not come on top of it.
    if (parts->typed.onComplete) parts->typed.onComplete(s);
    else s.board().hideTopSceneHighlight();
    WAIT(200);
  });

  scene->on("onAndroidBack", [parts](Scene& s) {
    answer(s, *parts, false);
    // Returned even when answer() ignored the press.
    return true;
  });
  return scene;
}

void registerPurchaseDialogs() {
  registerMessageDialogs();
  registerSceneModule("src.dialog.thanks", makeThanks);
  registerSceneModule("src.dialog.iapError", makeIapError);
}

}  // namespace morvane::dialog
