// "dialog.reconnectRoom": the connection-lost screen. A blue full-screen page with the title on a
// white band, the alert icon, the description and one button; the button and the back key call
// `onYes` with the dialog when given, then hide it.
#include "engine/core/device.hpp"
#include "lib/cowork.hpp"
#include "lib/i18n.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui/_ROUND_BUTTON.hpp"
#include "lib/ui_core.hpp"
#include "src/dialog/band_dialog.hpp"
#include "src/dialog/match_dialogs.hpp"
#include "src/dialog/panel.hpp"

namespace morvane::dialog {

namespace {

// Drives a page with a single way out through four scene handlers that share one ReconnectState.
// beforeEnter has to run first: it reads the options, clears the press latch and builds the page
// with the title and the icon in their starting positions. onEnter then brings both to rest, and
// onExit fades the page group that holds everything. The button and the back key meet in press,
// which lets one press through.
struct ReconnectState {
  ReconnectRoomOptions opt;
  bool pressed = false;
  std::shared_ptr<eng::Group> root;
  std::shared_ptr<Label> labelTitle;
  eng::DisplayPtr icon;
};

// The typed options are read before the three texts are taken from p.data; the other way round,
// the assignment of the typed options would overwrite those texts.
ReconnectRoomOptions reconnectOptions(const SceneParams& p) {
  ReconnectRoomOptions o = typedOptions<ReconnectRoomOptions>(p);
  takeText(p.data, "title", o.title);
  takeText(p.data, "desc", o.desc);
  takeText(p.data, "btnDesc", o.btnDesc);
  return o;
}

void press(Scene& s, ReconnectState& st) {
  // The back key comes here without a test of its own, so both conditions matter: pressed prevents
  // a second onYes call, and the lifecycle test refuses a press once the scene is past shown. The
  // latch is set before onYes runs, so a press made from inside the callback does nothing.
  if (st.pressed || s.lifecycle > SceneDef::shown) return;
  st.pressed = true;
  if (st.opt.onYes) st.opt.onYes(s);
  s.hide();
}

void build(Scene& s, const std::shared_ptr<ReconnectState>& st) {
  auto rootPtr = dialogRoot(s, "dialog.reconnectRoom");
  eng::Group& root = *rootPtr;
  st->root = std::make_shared<eng::Group>();
  st->root->setId("page");
  root.insert(st->root);
  auto bg = std::make_shared<eng::Rect>(eng::device().actualContentWidth() + 4, eng::device().actualContentHeight() + 4);
  bg->setId("bg");
  fillGradient(*bg, "blue_1", "tb");
  bg->addListener("touch", [](eng::Event&) { return true; });
  bg->addListener("tap", [](eng::Event&) { return true; });
  st->root->insert(bg);
  const double bandY = -H() / 4;
  auto band = std::make_shared<eng::Rect>(eng::device().actualContentWidth() + 4, 80);
  band->setId("band");
  band->setFillColor({1, 1, 1, 100.0 / 255});
  band->setY(bandY);
  st->root->insert(band);
  // Starts a full W() to the right of its resting place; onEnter slides it to x = 0.
  st->labelTitle = LABEL({.text = _(st->opt.title), .fontSize = getFontSize() + 20,
                          .set = {.x = W(), .y = bandY, .id = "labelTitle", .parent = st->root.get()}});
  st->icon = picture("img/icon/alert.png", 24, 24);
  st->icon->setId("icon");
  st->icon->setAlpha(0);
  st->icon->setY(-20);
  st->root->insert(st->icon);
  LABEL({.text = _(st->opt.desc), .width = W() - 40, .fontSize = getFontSize() - 1,
         .set = {.x = 0, .y = 0, .alpha = 0.7, .id = "labelDesc", .parent = st->root.get()}});
  iconButton(*st->root, "btnLeave", _(st->opt.btnDesc), "img/icon/yes.png", 0, 150, pressOf(s, st, &press), 120, 36);
}

}  // namespace

ScenePtr makeReconnectRoom() {
  ScenePtr scene = storyboard().newScene();
  scene->isAutoRemove = true;
  auto st = std::make_shared<ReconnectState>();
  scene->on("beforeEnter", [st](Scene& s, const SceneParams& p) {
    st->opt = reconnectOptions(p);
    st->pressed = false;
    build(s, st);
  });
  scene->on("onEnter", [st](Scene& s) {
    s.transition(st->labelTitle, {.x = 0, .time = 300, .easing = eng::easing::outQuad});
    bounceIcon(st->icon, -30);  // settles 40 above the centre
    WAIT(300);
  });
  scene->on("onExit", [st](Scene& s) {
    // The wait below equals the fade time, so the handler does not return before the fade has had
    // its 500 ms.
    s.transition(st->root, {.alpha = 0, .time = 500});
    WAIT(500);
  });
  scene->on("onAndroidBack", [st](Scene& s) {
    press(s, *st);
    return true;
  });
  return scene;
}

}  // namespace morvane::dialog
