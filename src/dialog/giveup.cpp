// "dialog.giveup": "投降?" over a band across the screen, the giving-up character sliding in from the
// left. "確定" runs `onYes` with the dialog, once per showing, and leaves the dialog on screen; without
// `onYes` it surrenders here ("click_2", `giveup` of `_NET`, "fin" once settled) and closes. "取消",
// a backdrop tap and the back key close with "click_2".
#include "lib/cowork.hpp"
#include "lib/helpers.hpp"
#include "lib/i18n.hpp"
#include "lib/ui/_ROUND_BUTTON.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/dialog/band_dialog.hpp"
#include "src/dialog/match_dialogs.hpp"
#include "src/dialog/panel.hpp"

namespace morvane::dialog {

namespace {

// The panel rests centred at -20, so its top edge is at -120. The character is 160 high after
// scaling and centred at -190, which puts its feet at -110, just over that edge.
constexpr double kPanelHeight = 200, kPanelY = -20, kFaceSize = 32, kAvatarY = -190;

// Owned by the scene's event handlers through a shared pointer, and filled anew by beforeEnter at
// each showing.
struct GiveUpState {
  DialogCallback onYes;
  bool pressed = false;  // "確定" acts once per showing
  std::shared_ptr<eng::Rect> bg;
  eng::DisplayPtr filter, face, avatar, avatarShadow;
  std::shared_ptr<eng::Group> dialog;
  std::shared_ptr<eng::Text> title, desc;
};

// Two option types can carry the callback. The pointer form of any_cast gives null for a type that
// does not match, so options of another kind fall through to the surrender done here.
DialogCallback onYesOf(const SceneParams& p) {
  if (const auto* o = std::any_cast<GiveUpOptions>(&p.options)) return o->onYes;
  if (const auto* o = std::any_cast<ConfirmOptions>(&p.options)) return o->onYes;
  return nullptr;
}

void cancel(Scene& s) {
  // Cancelling already works while the dialog slides in; once it is hiding, further taps are
  // ignored.
  if (s.lifecycle != SceneDef::shown && s.lifecycle != SceneDef::showing) return;
  playSound("click_2");
  s.hide();
}

void confirm(Scene& s, GiveUpState& st) {
  if (st.pressed || (s.lifecycle != SceneDef::shown && s.lifecycle != SceneDef::showing)) return;
  // Set before the callback runs, so a second tap during its work does nothing.
  st.pressed = true;
  // The caller's callback takes over completely: no sound is played and the dialog is not hidden
  // here.
  if (st.onYes) return st.onYes(s);
  playSound("click_2");
  // "fin" is queued from the callback of portGiveup, while the dialog hides at once without
  // waiting for it.
  portGiveup([] { portQueue(Json{{"action", "fin"}}); });
  s.hide();
}

// `held` is weak because the state owns the dialog group and the group owns the button's closure;
// a strong pointer there would keep all three alive in a circle.
void build(Scene& s, GiveUpState& st, std::weak_ptr<GiveUpState> held) {
  auto rootPtr = dialogRoot(s, "dialog.giveup");
  eng::Group& root = *rootPtr;
  std::weak_ptr<Scene> weak = s.self();
  const auto no = [weak] {
    if (auto live = weak.lock()) cancel(*live);
  };
  st.bg = backdrop(no);
  st.bg->setFillColor({0.2, 0.05, 0.25, 1});
  st.bg->setAlpha(0.2);
  root.insert(st.bg);

  st.dialog = std::make_shared<eng::Group>();
  st.dialog->setId("dialog");
  auto panel = band(kPanelHeight, "skies", "tb_lr");
  st.dialog->insert(panel);
  st.face = picture("img/head/sad.png", kFaceSize, kFaceSize);
  st.face->setId("face");
  st.face->setAlpha(0);
  st.face->setY(-kPanelHeight / 2 + 20);
  st.dialog->insert(st.face);
  st.title = line(_("投降?"), getFontSize() + 7, {1, 1, 0.8, 1});
  st.title->setId("title");
  // Starts one screen width to the right; onEnter slides it to the centre.
  st.title->setPosition(W(), -36);
  st.dialog->insert(st.title);
  st.desc = line(_("立刻結束比賽"), getFontSize() - 1);
  st.desc->setId("desc");
  st.desc->setY(-4);
  st.desc->setAlpha(0);
  st.dialog->insert(st.desc);
  iconButton(*st.dialog, "btnNo", _("取消"), "img/icon/no.png", -60, 50, no);
  iconButton(*st.dialog, "btnYes", _("確定"), "img/icon/yes.png", 60, 50, [weak, held] {
    auto live = weak.lock();
    auto state = held.lock();
    if (live && state) confirm(*live, *state);
  });
  // Starts below the screen. onEnter raises it to kPanelY, and onExit sends it out over the top.
  st.dialog->setY(H() / 2 + kPanelHeight);
  root.insert(st.dialog);

  // The character stands on the panel's top edge, its shadow behind it.
  st.avatarShadow = picture("img/avatar/giveup/m.png", 240, 320);
  st.avatarShadow->setId("avatarShadow");
  // The shadow is the same picture tinted black. The colour interface is asked for at run time,
  // because the display pointer type does not offer it.
  if (auto* tint = dynamic_cast<HasColor*>(st.avatarShadow.get())) tint->setColor(ColorValue{0, 0, 0, 1});
  st.avatarShadow->setAlpha(0.3);
  st.avatar = picture("img/avatar/giveup/m.png", 240, 320);
  st.avatar->setId("avatar");
  // The shadow is inserted first and so lies behind the character. Both are anchored at the left
  // edge and 120 wide after scaling, so starting 130 left of the screen hides them entirely.
  for (const auto& a : {st.avatarShadow, st.avatar}) {
    a->setScale(0.5, 0.5);
    a->setAnchor(0, 0.5);
    a->setPosition(-W() / 2 - 130, kAvatarY);
    root.insert(a);
  }

  st.filter = picture("img/ui/shadow/shadow_dialog.png", W(), H());
  st.filter->setId("filter");
  st.filter->setAlpha(0);
  // The filter covers the whole screen above everything else; without this it would catch the taps
  // meant for the buttons and the backdrop.
  st.filter->setHitTestable(false);
  root.insert(st.filter);
}

}  // namespace

ScenePtr makeGiveUp() {
  ScenePtr scene = storyboard().newScene();
  scene->isAutoRemove = true;
  declareSound("click_2");
  auto st = std::make_shared<GiveUpState>();
  scene->on("beforeEnter", [st](Scene& s, const SceneParams& p) {
    st->onYes = onYesOf(p);
    // Reset together with the callback, so the button works again at a new showing.
    st->pressed = false;
    build(s, *st, st);
  });
  scene->on("onEnter", [st](Scene& s) {
    const double left = -W() / 2;
    s.transition(st->bg, {.alpha = 0.6, .time = 400, .easing = eng::easing::outQuad});
    s.transition(st->filter, {.alpha = 0.4, .time = 300, .easing = eng::easing::outQuad});
    s.transition(st->dialog, {.y = kPanelY, .time = 300, .easing = eng::easing::outQuad});
    s.transition(st->avatar, {.x = left + 50, .time = 400, .easing = eng::easing::outExpo});
    // The shadow ends 10 to the right of the character and 6 lower, and arrives 100 ms later.
    s.transition(st->avatarShadow, {.x = left + 60, .y = kAvatarY + 6, .time = 500, .easing = eng::easing::outExpo});
    WAIT(300);
    s.transition(st->title, {.x = 0, .time = 300, .easing = eng::easing::outQuad});
    s.transition(st->desc, {.alpha = 1, .time = 300});
    bounceIcon(st->face, -70);  // settles 80 above the panel's centre
    WAIT(200);
  });
  scene->on("onExit", [st](Scene& s) {
    const double out = -W() / 2 - 130;
    s.transition(st->avatar, {.x = out, .time = 400, .easing = eng::easing::outQuad});
    s.transition(st->avatarShadow, {.x = out, .time = 400, .easing = eng::easing::outQuad});
    s.transition(st->dialog, {.y = -H() / 2 - kPanelHeight, .time = 400, .easing = eng::easing::inQuad});
    s.transition(st->filter, {.alpha = 0, .time = 400});
    s.transition(st->bg, {.alpha = 0, .time = 400});
    // Slightly longer than the 400 ms transitions, so they finish before the exit handler returns.
    WAIT(450);
  });
  scene->on("onAndroidBack", [](Scene& s) {
    cancel(s);
    return true;
  });
  return scene;
}

}  // namespace morvane::dialog
