// "dialog.beatBoss": the boss beaten for good. The boss slides in from the left with its parting
// line; a card with the title "闖關成功" and what the win unlocked rises over two turning sun rays.
#include <cmath>

#include "lib/_DS.hpp"
#include "lib/i18n.hpp"
#include "lib/timing.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui/_ROUND_BUTTON.hpp"
#include "lib/ui/kit.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/_USER.hpp"
#include "src/data/item.hpp"
#include "src/dialog/announce.hpp"
#include "src/dialog/lottery.hpp"
#include "src/dialog/panel.hpp"
#include "src/ext/_UTIL.hpp"
#include "src/ui/bossTalk.hpp"

namespace morvane::dialog {

namespace {

// The height at which the card rests, below the centre. The rays are centred 40 above it.
constexpr double kCardY = 120;

// One record per scene, shared by its handlers. The handles in `turns` do double duty: a null one
// tells turnForever to stop.
struct BeatBossState {
  std::shared_ptr<data::AvatarRecord> boss;
  std::shared_ptr<eng::Rect> bg;
  eng::DisplayPtr rays[2];
  eng::TweenHandle turns[2];
  std::shared_ptr<BossTalk> talk;
  std::shared_ptr<eng::Group> card;
  eng::DisplayPtr icon, title;
  std::shared_ptr<RoundButton> btnYes;
};

// Turns `o` from `from` to `to` degrees every `periodMs`, again and again, until the turn is
// cancelled or the object is gone.
void turnForever(const std::shared_ptr<BeatBossState>& st, int which, double from, double to, double periodMs) {
  eng::DisplayPtr o = st->rays[which];
  if (!o) return;
  // Each round starts again at `from`. Both calls span exactly 360 degrees, such as 90 to 450, so
  // the jump back cannot be seen.
  o->setRotation(from);
  // The state holds the tween handle and the tween holds this callback, so a strong pointer could
  // keep the state alive through its own animation.
  std::weak_ptr<BeatBossState> held = st;
  st->turns[which] = transition::play(o, TransitionParams{.rotation = to, .time = periodMs, .onComplete = [held, which, from, to, periodMs] {
                                                            if (auto live = held.lock(); live && live->turns[which])
                                                              turnForever(live, which, from, to, periodMs);
                                                          }});
}

// Clearing the handles matters as much as cancelling: a completion that still arrives finds null
// and does not begin another round.
void stopTurns(BeatBossState& st) {
  for (auto& t : st.turns) {
    transition::cancel(t);
    t = nullptr;
  }
}

// Clears the scene and stops earlier turns before building, so entering again neither doubles the
// objects nor leaves an old turn running. Everything is placed in its starting position here, for
// enter to animate.
void build(Scene& s, const std::shared_ptr<BeatBossState>& st, const SceneParams& p) {
  loadUiKit();
  removeAllChildren(&s);
  stopTurns(*st);
  // Data that is no object gives a null avatar, which beatenBoss answers with its fallback.
  st->boss = beatenBoss(p.data.is_object() ? p.data.value("avatar", Json()) : Json());
  st->bg = backdrop();
  st->bg->setId("bg");
  st->bg->setAlpha(0);
  s.insert(st->bg);
  st->rays[0] = IMG(ImgOptions{.image = {.path = "img/ui/dialog/beatBoss/ray_1.png"},
                               .set = {.y = kCardY - 40, .blendMode = "add", .alpha = 0, .id = "ray1", .parent = &s}});
  st->rays[1] = IMG(ImgOptions{.image = {.path = "img/ui/dialog/beatBoss/ray_2.png"},
                               .set = {.y = kCardY - 40, .blendMode = "add", .alpha = 0, .id = "ray2", .parent = &s}});

  st->talk = std::make_shared<BossTalk>();
  st->talk->setId("bossTalk");
  s.insert(st->talk);
  st->talk->init(BossTalkOptions{.avatar = st->boss, .talk = "last"});

  st->card = std::make_shared<eng::Group>();
  st->card->setId("card");
  s.insert(st->card);
  IMG(ImgOptions{.image = {.path = "img/ui/glow.png"}, .set = {.y = -40, .scale = 2.0, .blendMode = "add", .alpha = 0.6, .id = "glow", .parent = st->card.get()}});
  st->icon = IMG(ImgOptions{.image = {.path = "img/icon/archive.png"}, .set = {.wh = 72, .y = -60, .id = "icon", .parent = st->card.get()}});
  st->title = LABEL({.text = _("闖關成功"), .fontSize = 30.0, .color = ColorValue{1, 0.86, 0.3},
                     .set = {.y = 0, .id = "title", .parent = st->card.get()}});
  LABEL({.text = beatBossRewardLine(*st->boss), .fontSize = 17.0, .set = {.y = 36, .id = "reward", .parent = st->card.get()}});
  std::weak_ptr<Scene> weak = s.self();
  st->btnYes = ROUND_BUTTON({.onRelease =
                                 [weak](eng::TouchEvent&) {
                                   playSound("click");
                                   // A release while the dialog is still entering or already
                                   // leaving plays the sound but does not hide it.
                                   if (auto live = weak.lock(); live && live->lifecycle == SceneDef::shown) live->hide();
                                 },
                             .width = 120,
                             .height = 36,
                             .text = _("確定"),
                             .fontSize = 16.0,
                             .bg = ColorValue{0.95, 0.6, 0.2, 1},
                             .set = {.y = 84, .id = "btnYes", .parent = st->card.get()}});
  // The card waits half a screen height below its resting place, and the title a full screen width
  // to the right.
  st->card->setPosition(0, kCardY + H() / 2);
  st->title->setX(W());
}

// The parts arrive staggered: the title starts 200 ms in, while the card is still rising. The
// waits add up to 300 ms, so this step returns before the title stops at 450 ms and before the
// rays and backdrop finish fading in.
void enter(Scene& s, const std::shared_ptr<BeatBossState>& st) {
  s.transition(st->bg, {.alpha = 0.9, .time = 500});
  s.transition(st->rays[0], {.alpha = 0.5, .time = 600});
  s.transition(st->rays[1], {.alpha = 0.2, .time = 700});
  // One turn takes 40 seconds for the first ray and 10 for the second, so the second runs four
  // times as fast in the same direction.
  turnForever(st, 0, 90, 450, 40000);
  turnForever(st, 1, 0, 360, 10000);
  s.transition(st->card, {.y = kCardY, .time = 250, .easing = eng::easing::outQuad});
  st->talk->show();
  WAIT(200);
  s.transition(st->title, {.x = 0, .time = 250, .easing = eng::easing::outQuad});
  if (st->icon) UTIL().bounceUp(st->icon, st->icon->y());
  WAIT(100);
}

// The rays go on turning while they fade; they are stopped in afterExit, not here.
void leave(Scene& s, BeatBossState& st) {
  st.talk->hide();
  s.transition(st.card, {.y = kCardY + 60, .alpha = 0, .time = 300});
  s.transition(st.bg, {.alpha = 0, .time = 500});
  for (const auto& ray : st.rays) s.transition(ray, {.alpha = 0, .time = 400});
  WAIT(400);
}

}  // namespace

// Accepts either a bare code or an object with a `code` field. An empty, unknown or missing code
// ends at "miko", so the dialog can open without a usable avatar.
std::shared_ptr<data::AvatarRecord> beatenBoss(const Json& avatar) {
  DS& ds = lotteryDataSets();
  Json code = avatar;
  if (avatar.is_object()) code = avatar.value("code", Json());
  if (code.is_string() && !code.get_ref<const std::string&>().empty())
    if (auto row = data::findAvatar(ds, code.get<std::string>())) return row;
  return data::findAvatar(ds, "miko");
}

// Names the first entry of the prize only, even if it lists several. A boss without a prize gets
// the general line about a new look.
std::string beatBossRewardLine(const data::AvatarRecord& boss) {
  if (!boss.prize) return _("新造型已解鎖");
  const std::vector<RsEntry> entries = DS::parseRs(*boss.prize);
  std::string name;
  if (!entries.empty()) {
    const RsEntry& first = entries.front();
    // The item row of that code; coins, safes and the like have none, so the display name of the
    // resource stands in, and the bare code when even that is missing.
    const std::string code = first.code.is_string() ? first.code.get<std::string>() : first.type;
    if (auto item = data::findItem(lotteryDataSets(), code)) name = _(item->name);
    else if (User* user = findUserRecord()) {
      const Json info = user->call("getRsInfo", Json::array({*boss.prize}));
      if (info.is_array() && !info.empty() && info[0].value("name", Json()).is_string()) name = _(info[0]["name"].get<std::string>());
    }
    if (name.empty()) name = code;
  }
  return _F("獲得: %s", name);
}

ScenePtr makeBeatBoss() {
  ScenePtr scene = storyboard().newScene();
  scene->isAutoRemove = true;
  declareSound("click");
  // The handlers share this state by pointer, so it lives as long as the scene keeps them.
  auto st = std::make_shared<BeatBossState>();
  scene->on("beforeEnter", [st](Scene& s, const SceneParams& p) { build(s, st, p); });
  scene->on("onEnter", [st](Scene& s) { enter(s, st); });
  scene->on("onExit", [st](Scene& s) { leave(s, *st); });
  scene->on("afterExit", [st](Scene&) { stopTurns(*st); });
  // Covers a scene destroyed without a full exit. After a normal exit it only meets handles that
  // are already null.
  scene->on("onDestroy", [st](Scene&) { stopTurns(*st); });
  // Back goes through the button, so it gives the same sound and the same check as a tap. It is
  // consumed even while the dialog is moving.
  scene->on("onAndroidBack", [st](Scene& s) {
    if (s.lifecycle == SceneDef::shown && st->btnYes) st->btnYes->trigger();
    return true;
  });
  return scene;
}

void registerBeatBossDialog() { registerSceneModule("src.dialog.beatBoss", makeBeatBoss); }

}  // namespace morvane::dialog
