// The choice of "dialog.loginFacebook" when the cloud record differs from the device's: two cards
// slide in from the sides, the device's record on the left and the cloud record on the right, each
// with the button that keeps it after a confirmation.
#include <cmath>

#include "lib/cowork.hpp"
#include "lib/display.hpp"
#include "lib/helpers.hpp"
#include "lib/i18n.hpp"
#include "lib/ui_core.hpp"
#include "lib/ui/_ROUND_BUTTON.hpp"
#include "src/dialog/loginFacebook_scene.hpp"
#include "src/dialog/message.hpp"
#include "src/dialog/panel.hpp"
#include "src/startUpParts.hpp"

namespace morvane::dialog {

namespace {

// Builds the two cards and carries out the decision taken on them. Button handlers reach the scene
// through a weak pointer and do nothing once the dialog is no longer live. A pick runs as a task:
// it asks for confirmation, slides the cards out, calls the scene's restore or overwrite, and then
// reports through the matching callback. Cards and their parts are found again by their ids, so
// the ids here must agree between the code that builds and the code that animates.
constexpr double kCardW = 140, kCardH = 200, kCardX = 78, kSlideMs = 500, kFadeMs = 300, kSyncMs = 500;

// Looks at direct children only and gives null when none has the id, which callers check before
// animating.
eng::DisplayPtr childById(const eng::Group& g, const std::string& id) {
  for (const eng::DisplayPtr& c : g.children())
    if (c->id() == id) return c;
  return nullptr;
}

// NaN and infinity become 0, because llround gives no usable result for them. Halves round away
// from zero: 2.5 shows as 3.
int whole(double v) { return static_cast<int>(std::llround(std::isfinite(v) ? v : 0)); }

struct CardLook {
  const char* id;
  const char* gradient;
  const char* button;
  double side;  // -1 left, 1 right
};

std::shared_ptr<eng::Group> card(const CardLook& look, const SyncSide& side, std::function<void()> onUse) {
  auto g = std::make_shared<eng::Group>();
  g->setId(look.id);
  auto plate = std::make_shared<eng::RoundedRect>(kCardW, kCardH, 8);
  plate->setId("plate");
  fillGradient(*plate, look.gradient, "tb");
  plate->setStroke({1, 1, 1, 0.6}, 1);
  // Returning true keeps touches and taps on the card from reaching what lies behind it.
  plate->addListener("touch", [](eng::Event&) { return true; });
  plate->addListener("tap", [](eng::Event&) { return true; });
  g->insert(plate);
  const auto add = [&](const char* id, const std::string& text, double x, double y) {
    auto l = line(text, 12);
    l->setId(id);
    l->setPosition(x, y);
    // A text gets at most 140 - 12 = 128 units, so a long coin amount doesn't run over the card's
    // edge.
    fitWidth(*l, kCardW - 12);
    g->insert(l);
  };
  add("lblLv", _F("等級:%d", whole(side.lv)), 0, -72);
  auto coinIcon = picture("img/icon/coin.png", 16, 16);
  // The icon sits at x -70 + 18 = -52, at the left side of a card whose origin is its centre.
  coinIcon->setPosition(-kCardW / 2 + 18, -40);
  g->insert(coinIcon);
  add("lblCoin", _F("金幣：%s", formatMoneyEx(side.coin)), 10, -40);
  auto gemIcon = picture("img/icon/gem.png", 16, 16);
  gemIcon->setPosition(-kCardW / 2 + 18, -12);
  g->insert(gemIcon);
  add("lblGem", _F("寶石：%d", whole(side.gem)), 10, -12);
  add("lblRecord", _F("戰績：%d戰 %d勝", whole(side.plays), whole(side.wins)), 0, 18);
  auto use = ROUND_BUTTON({.onRelease = [onUse = std::move(onUse)](eng::TouchEvent&) { onUse(); },
                           .width = kCardW - 20,
                           .height = 30,
                           .text = _(look.button),
                           .fontSize = 14.0,
                           .bg = ColorValue{1, 1, 1, 0.2},
                           .set = {.id = "btnUse"}});
  use->setY(68);
  g->insert(use);
  // The pale light the card loses as it comes in.
  auto light = std::make_shared<eng::RoundedRect>(kCardW, kCardH, 8);
  light->setId("light");
  light->setFillColor({1, 1, 1, 0.8});
  // Inserted last so that it covers the whole card; showChoice finds it by id and fades it out
  // during the slide.
  g->insert(light);
  return g;
}

struct Pick {
  const char* title;
  const char* desc;
  bool overwrite;
};

void choose(LoginFacebookScene& s, const Pick& pick) {
  playSound("click");
  if (s.choiceTask && taskId(s.choiceTask) != 0) return;  // a confirmation is already open
  std::weak_ptr<Scene> weak = s.self();
  // The pick is copied into the task, since the array in showChoice is gone by the time a button
  // is pressed. Its texts point to string literals, which outlive both.
  s.choiceTask = SYNC(
      [weak, pick] {
        auto scene = std::static_pointer_cast<LoginFacebookScene>(weak.lock());
        if (!scene || !scene->live()) return;
        if (!askAndWait("dialog.confirm", {.title = _(pick.title), .desc = _(pick.desc)})) return;  // the cards stay
        // Asked again because the confirmation may have stayed open for any length of time.
        if (!scene->live()) return;
        ScreenLock held = uiCore().locker.hold();
        LoginFacebookScene& me = *scene;
        if (me.choice) {
          for (const char* id : {"cardLocal", "cardCloud"})
            if (eng::DisplayPtr c = childById(*me.choice, id))
              me.transition(c, {.x = c->x() < 0 ? -W() : W(), .time = kFadeMs, .easing = eng::easing::inQuad});
          for (const char* id : {"lblTitle", "btnCancel"})
            if (eng::DisplayPtr o = childById(*me.choice, id)) me.transition(o, {.alpha = 0, .time = kFadeMs});
        }
        me.spinner->show(_("資料同步中"));
        WAIT(kSyncMs);
        if (!me.live()) return;
        if (pick.overwrite) {
          // overwrite, like restore below, has already put its error on screen, so the task only
          // has to end.
          if (!me.overwrite()) return;
          me.opt.data["syncBy"] = "overwrite";
        } else if (!me.restore()) {
          return;
        }
        me.spinner->hide();
        // The lock covers the slide, the wait and the server calls, and is given back before the
        // callback, which may want to take input or open another scene.
        held.release();
        me.finish(pick.overwrite ? me.callbacks.onOverwriteSuccess : me.callbacks.onRecoverySuccess);
      },
      "dialog.loginFacebook:choice");
}

}  // namespace

// Ends the flow's own work: runFlow returns after this call, and what follows starts from the
// three buttons.
void LoginFacebookScene::showChoice(const SyncSide& device, const SyncSide& cloud) {
  spinner->hide();
  playSound("blip");
  choice = std::make_shared<eng::Group>();
  choice->setId("choice");
  insert(choice);
  std::weak_ptr<Scene> weak = self();
  // Wraps a handler so that it runs only on a live scene. The weak pointer also avoids a cycle, as
  // the buttons that hold these handlers belong to the scene.
  const auto run = [weak](std::function<void(LoginFacebookScene&)> fn) {
    return [weak, fn] {
      if (auto s = std::static_pointer_cast<LoginFacebookScene>(weak.lock()); s && s->live()) fn(*s);
    };
  };
  auto title = line(_("發現之前綁定的雲端紀錄"), 18);
  title->setId("lblTitle");
  title->setY(-kCardH / 2 - 50);
  choice->insert(title);
  auto cancel = button("btnCancel", _("取消"), run([](LoginFacebookScene& s) { s.cancelChoice(); }));
  cancel->setY(kCardH / 2 + 50);
  choice->insert(cancel);
  for (const eng::DisplayPtr& o : {eng::DisplayPtr(title), eng::DisplayPtr(cancel)}) {
    o->setAlpha(0);
    transition(o, {.alpha = 1, .time = kFadeMs});
  }
  const CardLook looks[] = {{"cardLocal", "blue_2", "使用目前記錄", -1}, {"cardCloud", "red_5", "使用雲端紀錄", 1}};
  // Both arrays go by the same index: 0 is the device's card and overwrites the cloud, 1 is the
  // cloud's card and restores it. Reordering just one of them would make a button keep the wrong
  // record.
  const Pick picks[] = {{"使用目前記錄?", "之前的雲端紀錄將被覆蓋", true}, {"還原雲端紀錄?", "目前的遊戲紀錄將被覆蓋", false}};
  for (int i = 0; i < 2; ++i) {
    const Pick pick = picks[i];
    auto c = card(looks[i], i == 0 ? device : cloud, run([pick](LoginFacebookScene& s) { choose(s, pick); }));
    // The card starts a full width out, at -W() or W(), and slides in to -78 or 78.
    c->setX(looks[i].side * W());
    choice->insert(c);
    transition(c, {.x = looks[i].side * kCardX, .time = kSlideMs, .easing = eng::easing::outQuad});
    if (eng::DisplayPtr light = childById(*c, "light")) transition(light, {.alpha = 0, .time = kSlideMs});
  }
}

}  // namespace morvane::dialog
