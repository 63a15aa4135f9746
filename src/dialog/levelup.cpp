// "dialog.levelup": the player reached a new level. The emblem grows under a spotlight with the
// level, the level's prize text and, when the prize gives something, its icon and amount. A tap
// anywhere or the back key ends it (`onYes`, else the screen hides).
#include "lib/i18n.hpp"
#include "lib/timing.hpp"
#include "lib/ui/_BITMAP_LABEL.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui/kit.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/_USER.hpp"
#include "src/dialog/announce.hpp"
#include "src/dialog/panel.hpp"
#include "src/dialog/unlock.hpp"
#include "src/ext/_UTIL.hpp"

namespace morvane::dialog {

namespace {

// The emblem is built at scale 0.001 and `enter` grows it to kEmblemScale; kEmblemY also places
// the glow, and the spotlight sits 60 above it, so the three move together when it changes.
constexpr double kEmblemY = -130, kEmblemScale = 0.45;

// Shared by the scene's handlers: `build` fills it before the entry, `enter` and `leave` animate
// the parts it holds, and `press` reads `opt`. The picture members and the spotlight are kept here
// because they are needed after `build` has returned.
struct LevelUpState {
  LevelUpOptions opt;
  std::shared_ptr<eng::Group> root;
  eng::DisplayPtr bg, glow, emblem;
  std::shared_ptr<EmitterWidget> spotLight;
};

// Each value is taken from the first source that has it: the typed options, then the `data`
// record, then the user record, then level 1 or a null prize. With no options and data {"lv": 7},
// the level is 7 and the user record is asked for the prize of level 7. Both optionals are set on
// return, which `build` relies on when it dereferences them.
LevelUpOptions fill(const SceneParams& p) {
  LevelUpOptions o;
  if (const auto* given = std::any_cast<LevelUpOptions>(&p.options)) o = *given;
  if (p.data.is_object()) {
    if (!o.lv && p.data.value("lv", Json()).is_number()) o.lv = p.data["lv"].get<double>();
    // A `prize` key holding null still counts as given, so the user record is not asked and the
    // screen shows no prize.
    if (!o.prize && p.data.contains("prize")) o.prize = p.data["prize"];
  }
  User* user = findUserRecord();
  // The level has to be settled before the prize, because the prize is looked up by level.
  if (!o.lv) o.lv = user ? user->data().lv() : 1;
  if (!o.prize) o.prize = user ? user->call("getLevelUpPrize", Json::array({numberJson(*o.lv)})) : Json();
  return o;
}

void press(Scene& s, LevelUpState& st) {
  // Presses during the entry or exit are dropped. An `onYes` takes the place of hide(), so closing
  // the scene is then left to it.
  if (s.lifecycle != SceneDef::shown) return;
  if (st.opt.onYes) st.opt.onYes(s);
  else s.hide();
}

void build(Scene& s, LevelUpState& st, const SceneParams& p) {
  loadUiKit();
  // Clears what an earlier build left, so a scene that is entered again does not stack a second
  // set of pictures.
  removeAllChildren(&s);
  st.opt = fill(p);
  st.root = std::make_shared<eng::Group>();
  st.root->setId("root");
  s.insert(st.root);
  eng::Group* root = st.root.get();
  std::weak_ptr<Scene> weak = s.self();
  // `st` is captured by reference: the scene's handlers hold the state, so once the weak scene has
  // been locked the state is there too. The weak pointer keeps the backdrop from owning the scene
  // that contains it.
  auto black = backdrop([weak, &st] {
    if (auto live = weak.lock()) press(*live, st);
  });
  black->setId("bgbg");
  black->setAlpha(0.85);
  root->insert(black);
  // The full-screen picture that closes the screen when tapped.
  st.bg = IMG(ImgOptions{.image = {.path = "img/ui/dialog/levelup/bg.jpg"},
                         .set = {.width = W(), .height = H(), .alpha = 0.55, .isHitTestable = true, .id = "bg", .parent = root}});
  // The picture lies over the backdrop and takes the tap itself; when there is no picture, the
  // backdrop still closes the screen.
  if (st.bg) st.bg->addListener("tap", [weak, &st](eng::Event&) {
    if (auto live = weak.lock()) press(*live, st);
    return true;
  });
  st.glow = IMG(ImgOptions{.image = {.path = "img/ui/glow.png"},
                           .set = {.y = kEmblemY, .scale = 2.4, .blendMode = "add", .alpha = 0, .id = "glow", .parent = root}});
  st.spotLight = makeSpotLight("dialog.levelup.spotLight", *root, kEmblemY - 60);
  st.emblem = IMG(ImgOptions{.image = {.path = "img/icon/levelup.png"},
                             .set = {.y = kEmblemY, .scale = 0.001, .id = "emblem", .parent = root}});
  LABEL({.text = _("等級提升"), .fontSize = 34.0, .color = ColorValue{1, 0.88, 0.35}, .set = {.y = -20, .id = "title", .parent = root}});
  BITMAP_LABEL({.text = "LEVEL UP", .font = "droid", .fontSize = 20, .spacing = 6.0,
                .set = {.y = 20, .id = "lblLevelUp", .parent = root}});
  // The cast drops a fraction, so a level of 7.9 reads as 7.
  LABEL({.text = _F("第 %d 級", static_cast<int>(*st.opt.lv)), .fontSize = 20.0, .set = {.y = 56, .id = "level", .parent = root}});
  const Json& prize = *st.opt.prize;
  // Without a prize record the screen ends with the level line; the emblem and its animation do
  // not depend on it.
  if (!prize.is_object()) return;
  if (prize.value("desc", Json()).is_string())
    LABEL({.text = _(prize["desc"].get<std::string>()), .fontSize = 17.0, .color = ColorValue{0.75, 0.95, 1},
           .set = {.y = 92, .id = "desc", .parent = root}});
  const Json gift = prize.value("gift", Json());
  User* user = findUserRecord();
  if (gift.is_null() || !user) return;
  const Json info = user->call("getRsInfo", Json::array({gift}));
  // The gift is drawn from the first entry of the answer alone, and an answer of another shape
  // leaves out the icon and the amount.
  if (!info.is_array() || info.empty() || !info[0].is_object()) return;
  const Json& first = info[0];
  const Json pic = first.value("pic", Json::object());
  IMG(ImgOptions{.image = {.path = "img/ui/glow.png"}, .set = {.y = 150, .scale = 1.0, .blendMode = "add", .alpha = 0.5, .id = "giftGlow", .parent = root}});
  if (pic.value("path", Json()).is_string())
    IMG(ImgOptions{.image = {.path = pic["path"].get<std::string>()}, .set = {.wh = 56, .y = 150, .id = "giftIcon", .parent = root}});
  // A missing or non-numeric amount is shown as "x1".
  const Json amount = first.value("amount", Json(1));
  LABEL({.text = "x" + numberToText(amount.is_number() ? amount.get<double>() : 1), .fontSize = 18.0,
         .set = {.x = 44, .y = 164, .id = "giftAmount", .parent = root}});
}

void enter(Scene& s, LevelUpState& st) {
  st.root->setAlpha(0);
  s.transition(st.root, {.alpha = 1, .time = 500});
  // The sound, the spotlight and the emblem start 200 ms into the root's 500 ms fade. The last
  // wait is 200 ms longer than the emblem's own 500 ms, so the whole entry takes 900 ms.
  WAIT(200);
  playSound("levelup");
  if (st.spotLight) st.spotLight->start();
  s.transition(st.glow, {.alpha = 0.5, .time = 500});
  s.transition(st.emblem, {.xScale = kEmblemScale, .yScale = kEmblemScale, .time = 500, .easing = eng::easing::outBack});
  WAIT(700);
}

void leave(Scene& s, LevelUpState& st) {
  s.transition(st.root, {.alpha = 0, .time = 500});
  WAIT(500);
  // Stopped after the fade, so the light does not vanish while the root is still visible.
  if (st.spotLight) st.spotLight->stop();
}

}  // namespace

ScenePtr makeLevelUp() {
  ScenePtr scene = storyboard().newScene();
  scene->isAutoRemove = true;
  declareSound("levelup");
  auto st = std::make_shared<LevelUpState>();
  scene->on("beforeEnter", [st](Scene& s, const SceneParams& p) { build(s, *st, p); });
  scene->on("onEnter", [st](Scene& s) { enter(s, *st); });
  scene->on("onExit", [st](Scene& s) { leave(s, *st); });
  // Covers a scene that is destroyed without having run its exit; after a normal exit this is a
  // second stop.
  scene->on("onDestroy", [st](Scene&) {
    if (st->spotLight) st->spotLight->stop();
  });
  scene->on("onAndroidBack", [st](Scene& s) {
    press(s, *st);
    return true;
  });
  return scene;
}

void registerLevelUpDialog() { registerSceneModule("src.dialog.levelup", makeLevelUp); }

}  // namespace morvane::dialog
