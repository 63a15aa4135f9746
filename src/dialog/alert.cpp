// "dialog.alert": the one-button notice. A band across the screen over a dark backdrop, with a
// picture above it, a title, a message and the button "確認", which closes it; a tap on the
// backdrop and the back key press the button.
#include "src/dialog/dialogs.hpp"

#include "lib/cowork.hpp"
#include "lib/i18n.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui_core.hpp"
#include "src/dialog/panel.hpp"

namespace morvane::dialog {

namespace {

Json alertDefaults() {
  return Json{{"title", ""},      {"msg", nullptr},       {"desc", ""},       {"icon", {{"texture", "img/head/smile.png"}, {"wh", 32}}},
              {"btnTextYes", "確認"}, {"isAutoCancel", true}, {"isBackExit", false}, {"bg", "skies"}, {"bgDir", "tb_lr"}};
}

struct AlertParts {
  std::shared_ptr<eng::Rect> bg;
  std::shared_ptr<eng::Group> dialog;
  std::shared_ptr<eng::DisplayObject> icon, title, msg;
  bool pressed = false;
};

void press(Scene& scene, AlertParts& parts) {
  if (parts.pressed || scene.lifecycle != storyboard().def.shown) return;
  parts.pressed = true;
  playSound("click_2");
  scene.hide();
}

}  // namespace

Json mergeOptions(Json defaults, const Json& given) {
  if (!given.is_object()) return defaults;
  for (auto it = given.begin(); it != given.end(); ++it) {
    Json& slot = defaults[it.key()];
    if (slot.is_object() && it->is_object()) slot = mergeOptions(slot, *it);
    else slot = *it;
  }
  return defaults;
}

ScenePtr makeAlert() {
  Storyboard& board = storyboard();
  ScenePtr scene = board.newScene();
  scene->isAutoRemove = true;
  auto parts = std::make_shared<AlertParts>();

  scene->on("beforeEnter", [parts](Scene& s, const SceneParams& p) {
    const Json opt = mergeOptions(alertDefaults(), p.data);
    s.opt.data = opt;
    const double screenW = W();
    parts->pressed = false;
    parts->bg = backdrop([&s, parts, autoCancel = opt.value("isAutoCancel", true)] {
      if (autoCancel) press(s, *parts);
    });
    parts->bg->setAlpha(0.2);
    s.insert(parts->bg);

    auto dialog = std::make_shared<eng::Group>();
    dialog->setId("dialog");
    dialog->insert(band(130, opt.value("bg", "skies"), opt.value("bgDir", "tb_lr")));
    const Json& icon = opt["icon"];
    const double wh = icon.value("wh", 32.0);
    const std::string texture = icon.contains("texture") ? icon.value("texture", "") : icon.value("path", "");
    auto pic = picture(texture, wh, wh);
    pic->setId("icon");
    pic->setPosition(0, -65 - wh / 2 + 6);
    dialog->insert(pic);
    const std::string message = opt["msg"].is_string() ? opt["msg"].get<std::string>() : opt.value("desc", "");
    auto title = line(_(opt.value("title", "")), 18, {1, 1, 0.8, 1});
    title->setId("title");
    title->setY(-30);
    fitWidth(*title, screenW - 20);
    auto msg = line(_(message), 14);
    msg->setId("msg");
    msg->setY(2);
    fitWidth(*msg, screenW - 20);
    dialog->insert(title);
    dialog->insert(msg);
    auto yes = button("btnYes", _(opt.value("btnTextYes", "確認")), [&s, parts] { press(s, *parts); });
    yes->setY(40);
    dialog->insert(yes);
    dialog->setPosition(0, H() / 2 + 80);
    dialog->setAlpha(0);
    s.insert(dialog);
    parts->dialog = dialog;
    parts->icon = pic;
    parts->title = title;
    parts->msg = msg;
    title->setX(screenW);
    msg->setAlpha(0);
  });

  scene->on("onEnter", [parts](Scene& s) {
    s.transition(parts->bg, {.alpha = 0.7, .time = 500});
    s.transition(parts->dialog, {.y = -20, .alpha = 1, .time = 300, .easing = eng::easing::outQuad});
    WAIT(200);
    s.transition(parts->title, {.x = 0, .time = 300, .easing = eng::easing::outQuad});
    s.transition(parts->msg, {.alpha = 1, .time = 300});
    s.transition(parts->icon, {.y = parts->icon->y() - 8, .time = 300, .easing = eng::easing::outBack});
    WAIT(300);
  });

  scene->on("onExit", [parts](Scene& s) {
    s.transition(parts->dialog, {.y = -H() / 2 - 100, .alpha = 0.2, .time = 300});
    s.transition(parts->bg, {.alpha = 0, .time = 500});
    WAIT(300);
    WAIT(200);
  });

  scene->on("onAndroidBack", [parts](Scene& s) {
    return backKey(s.opt.data.value("isBackExit", false), [&] { press(s, *parts); });
  });
  return scene;
}

}  // namespace morvane::dialog
