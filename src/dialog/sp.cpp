/*
 * Builds two tap-driven overlay scenes and records the stone choice in the match record. The rune
 * overlay creates its content in onCreate, and its button hands the rune token over to the scene
 * named "room" before closing. The stone overlay builds in beforeEnter, where its typed options
 * arrive, and its buttons' press, cancel and release handlers work on one shared StoneParts. A
 * release passes through spStoneUpdate before the overlay hides, and beforeExit stops the beam
 * however the overlay is left. Handlers refer to scenes and widgets weakly, because they are
 * stored inside objects those scenes own.
 */
#include "src/dialog/sp.hpp"

#include <algorithm>

#include "lib/_DS.hpp"
#include "src/data/item.hpp"
#include "lib/cowork.hpp"
#include "lib/i18n.hpp"
#include "lib/timing.hpp"
#include "lib/ui/_BASE_BUTTON.hpp"
#include "lib/ui/_EMITTER.hpp"
#include "lib/ui/_ROUND_BUTTON.hpp"
#include "lib/ui/_GLOW_LABEL.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/ui/primitives.hpp"
#include "lib/ui_core.hpp"
#include "lib/uiEx.hpp"
#include "lib/vantleEx.hpp"
#include "src/ext/_SESSION/game_record.hpp"
#include "src/room/room.hpp"
#include "src/ui/room/clock.hpp"
#include "src/ui/room/picture.hpp"
#include "src/ui/room/rune.hpp"

namespace morvane::dialog {

namespace {

constexpr double kSpFadeMs = 150;

// The fades every superpower overlay makes, waited for.
void fades(Scene& scene, double inMs, double outMs) {
  // Alpha is forced to 0 first, so the fade starts from transparent whatever the scene had before.
  // Each WAIT equals its transition's time, so the handler ends together with the fade.
  scene.on("onEnter", [inMs](Scene& s) {
    s.setAlpha(0);
    s.transition(s.self(), {.alpha = 1, .time = inMs, .easing = eng::easing::outQuad});
    WAIT(inMs);
  });
  scene.on("onExit", [outMs](Scene& s) {
    s.transition(s.self(), {.alpha = 0, .time = outMs, .easing = eng::easing::outQuad});
    WAIT(outMs);
  });
}

// Null when there is no "room" scene or when it is not a MatchRoom, so callers test the result
// before using it.
std::shared_ptr<MatchRoom> matchRoom() { return std::dynamic_pointer_cast<MatchRoom>(storyboard().getScene("room")); }

ScenePtr makeSp() {
  auto scene = storyboard().newScene<Scene>();
  scene->isAutoRemove = true;
  scene->on("onCreate", [](Scene& s) {
    std::weak_ptr<Scene> weak = s.self();
    // The first child carries the scene's id, so driver paths read "dialog.sp.btnUse".
    auto root = std::make_shared<eng::Group>();
    root->setId("dialog.sp");
    s.insert(root);
    auto close = [weak](eng::TouchEvent&) {
      if (auto me = weak.lock()) me->hide();
    };
    IMG(ImgOptions{.image = {.texture = ImgTexture("img/bg/b3.png")},
                   .set = {.width = W(), .height = H(), .alpha = 0.9, .onRelease = close, .id = "bg", .parent = root.get()}});
    // The overlay lines up with the match clock when there is one, otherwise it sits 80 below the
    // top. The labels, plates and button are placed at fixed offsets from this y.
    auto room = matchRoom();
    const double y = room && room->roundClock ? room->roundClock->y() : TOP(80);
    // The cast gives null if the widget is not a RuneToken; the overlay then still works, only
    // without a rune to hand over.
    auto rune = std::dynamic_pointer_cast<RuneToken>(UI({.options = Json{{"path", "ui.room.rune"}}, .parent = root.get()}));
    if (rune) rune->setY(y);
    GLOW_LABEL(EffectLabelOptions{.text = _("答對額外分數+200"), .fontSize = 0, .glowColor = "yellow",
                                  .set = {.y = y + 50, .id = "lblScore", .parent = root.get()}});
    GLOW_LABEL(EffectLabelOptions{.text = _("靈石x1"), .fontSize = 0, .glowColor = "blue",
                                  .set = {.y = y + 100, .id = "lblStone", .parent = root.get()}});
    // Four additive plates, each 5 smaller in width and height than the last, from 210x80 down to
    // 195x65. Their light adds up where they overlap, so the glow fades outwards in steps around
    // the 185x55 button.
    for (auto [w, h] : {std::pair{210.0, 80.0}, {205.0, 75.0}, {200.0, 70.0}, {195.0, 65.0}})
      IMG(ImgOptions{.image = {.texture = ImgTexture("img/ui/_round_button_ex.png")},
                     .set = {.width = w, .height = h, .y = y + 170, .tint = ColorValue("#ccffff"), .blendMode = "add",
                             .alpha = 0.8, .parent = root.get()}});
    std::weak_ptr<RuneToken> weakRune = rune;
    // The dark plate is the button's own background, so the button's whole face takes the tap
    // (a bare button core has no area and the backdrop under it would take the release).
    ROUND_BUTTON(ButtonOptions{
        .onRelease =
            [weak, weakRune](eng::TouchEvent&) {
              auto me = weak.lock();
              if (!me) return;
              auto r = weakRune.lock();
              // The room is looked up again at release, since it may have gone since the overlay
              // was created. If the room, its root or the rune is missing, the overlay just
              // closes.
              if (auto room = matchRoom(); room && r && room->root) {
                // The rune moves from the overlay into the match scene, where it is removed with it.
                r->setId("rune");
                // The insert comes before hide: the overlay is auto-removed, and a rune still
                // inside it would go too. moveTo follows the insert, so the flight starts with the
                // rune already in the match scene.
                room->root->insert(r);
                r->moveTo(room->pic1);
              }
              me->hide();
            },
        .width = 185, .height = 55, .text = _("發動"), .color = ColorValue("#ffffff80"), .colorPress = ColorValue("#ffffff"),
        .colorBorder = ColorValue{0, 0, 0, 0}, .bg = ColorValue{0, 0, 0, 0.4}, .bgPress = ColorValue{0, 0, 0, 0.4},
        .corner = 10,
        .set = {.y = y + 170, .id = "btnUse", .parent = root.get()}});
  });
  // The back key closes the overlay as a tap on the backdrop does, leaving the rune where it is.
  scene->on("onAndroidBack", [](Scene& s) {
    s.hide();
    return true;
  });
  fades(*scene, kSpFadeMs, kSpFadeMs);
  return scene;
}

}  // namespace

// An absent "_DS", a value of another type or a missing item falls through to 3, while an item
// with amount 0 yields 0. A negative amount is clamped to 0, and the cast drops any fraction.
int spStoneRetain() {
  if (const std::any* ds = globals().peek("_DS"))
    if (const auto* p = std::any_cast<std::shared_ptr<DS>>(ds); p && *p)
      if (auto item = data::findItem(**p, "magicMine")) return std::max(0, static_cast<int>(item->amount.get()));
  return 3;
}

// Splits 90 % of the width into k equal slots and returns the centre of slot i, measured from the
// screen's middle. For k = 3 that is -0.3 W, 0 and 0.3 W; for k = 2, -0.225 W and 0.225 W; a
// single choice sits at 0. k must not be 0.
double spChoiceX(int i, int k) { return 0.9 * W() / k * (i - (k + 1) / 2.0); }

// The match record is written before the callback runs, so onUpdate already sees the new value
// there and in `use`. When the scene's options are not SpStoneOptions, only the record changes.
void spStoneUpdate(Scene& dialog, int stones) {
  GameRecord& g = GAME();
  // Created only when absent, so an existing magicMine keeps its other contents.
  if (!g.magicMine) g.magicMine = GameRecord::MagicMine{};
  g.magicMine->now = stones;
  if (auto* o = std::any_cast<SpStoneOptions>(&dialog.opt.options)) {
    o->use = stones;
    if (o->onUpdate) o->onUpdate(dialog, stones);
  }
}

// The state changes even without a ring; only the animation depends on it.
void SpMagicCircle::start() {
  state = "charging";
  if (ring) transition::play(ring, TransitionParams{.alpha = 1, .xScale = 1.2, .yScale = 1.2, .time = 100});
}
void SpMagicCircle::cancel() {
  state = "idle";
  if (ring) transition::play(ring, TransitionParams{.alpha = 0.5, .xScale = 1, .yScale = 1, .time = 50});
}
// The ring grows to 1.6 while fading to nothing.
void SpMagicCircle::use() {
  state = "used";
  if (ring) transition::play(ring, TransitionParams{.alpha = 0, .xScale = 1.6, .yScale = 1.6, .time = 300});
}

namespace {

// What a choice's press, moving off and release do to the overlay's shared parts.
struct StoneParts {
  // Weak references, so the handlers sharing this record do not keep the widgets alive after the
  // overlay is gone.
  std::weak_ptr<EmitterWidget> beam;
  eng::DisplayWeak icon, light;
  eng::TimerHandle beamTimer;  // the rate's fall 400 ms into a press
};

// Animates the icon and its light together over the same time; `lightAlpha` affects the light
// alone, and a part that no longer exists is skipped.
void stoneLook(StoneParts& parts, double iconScale, double lightScale, double lightAlpha, double ms) {
  if (auto icon = parts.icon.lock()) transition::play(icon, TransitionParams{.xScale = iconScale, .yScale = iconScale, .time = ms});
  if (auto light = parts.light.lock())
    transition::play(light, TransitionParams{.alpha = lightAlpha, .xScale = lightScale, .yScale = lightScale, .time = ms});
}

void fadeHint(const eng::DisplayWeak& hint, double alpha) {
  if (auto h = hint.lock()) transition::play(h, TransitionParams{.alpha = alpha, .time = 100});
}

// The timer is cancelled along with the beam, otherwise a rate change left over from an earlier
// press could reach the emitter during the next one.
void stopBeam(StoneParts& parts) {
  timer::cancel(parts.beamTimer);
  parts.beamTimer = nullptr;
  if (auto e = parts.beam.lock()) e->stop();
}

ScenePtr makeStones() {
  auto scene = storyboard().newScene<Scene>();
  scene->isAutoRemove = true;
  // Shared ownership: the button handlers and beforeExit each hold this record, and they must see
  // the same beam and timer.
  auto parts = std::make_shared<StoneParts>();
  scene->on("beforeEnter", [parts](Scene& s, const SceneParams& p) {
    // A second entry finds the children already there and keeps them instead of building a
    // duplicate set.
    if (s.childCount() > 0) return;
    // Null when the options hold another type or nothing; the overlay is then shown normally. The
    // pointer refers into `p`, so it is used only within this handler and not captured.
    const auto* o = std::any_cast<SpStoneOptions>(&p.options);
    std::weak_ptr<Scene> weak = s.self();
    auto root = std::make_shared<eng::Group>();
    root->setId("dialog.sp_1");
    s.insert(root);
    RECT({.set = {.width = W(), .height = H(), .fillColor = {0, 0, 0, 0.7},
                  .onRelease = [weak](eng::TouchEvent&) {
                    if (auto me = weak.lock()) me->hide();
                  },
                  .id = "bg", .parent = root.get()}});
    // The stone with its light and the beam emitter, 50 below the top.
    auto item = std::make_shared<eng::Group>();
    item->setId("item");
    item->setY(TOP(50));
    root->insert(item);
    // The light is inserted before the icon and so lies behind it. Light scale 0.7 at alpha 0.1
    // and icon scale 0.4 are the resting look that onCancel restores; change them in both places.
    parts->light = IMG(ImgOptions{.image = {.texture = ImgTexture("img/particle/snow.png")},
                                  .set = {.scale = 0.7, .blendMode = "add", .alpha = 0.1, .id = "imglight", .parent = item.get()}});
    parts->icon = IMG(ImgOptions{.image = {.texture = ImgTexture("img/item/magic_4.png")},
                                 .set = {.scale = 0.4, .id = "icon", .parent = item.get()}});
    // The emitter stays idle until a press starts it.
    parts->beam = EMITTER(EmitterOptions{
        .name = "emtSpDialog",
        .particle = Json::array({{{"name", "spBeam"}, {"rate", 5}}, {{"name", "spCloud"}, {"rate", 20}}}),
        .autoStart = false, .set = {.id = "emtSpDialog", .parent = item.get()}});
    const int retain = spStoneRetain();
    GLOW_LABEL(EffectLabelOptions{.text = "/" + std::to_string(retain), .fontSize = -1, .color = ColorValue("#ddd"),
                                  .glowColor = "blue", .set = {.y = TOP(90), .id = "num", .parent = root.get()}});
    // At most three circles however many stones are held: 5 stones give 3 choices, 2 give 2. With
    // 0 the loop adds nothing and the overlay can only be closed.
    const int k = std::min(retain, 3);
    for (int i = 1; i <= k; ++i) {
      auto circle = std::make_shared<SpMagicCircle>();
      circle->setId("spSymbol_" + std::to_string(i));
      circle->setPosition(spChoiceX(i, k), TOP(200));
      circle->ring = CIRCLE({.radius = 30, .set = {.fillColor = {0.5, 0.7, 1, 0.5}, .parent = circle.get()}});
      root->insert(circle);
      // The bonus is 50 * (1 + i): 100 % for one stone, 150 % for two, 200 % for three. It is
      // appended after _F, so its percent sign is not part of the format string. The hint starts
      // transparent and shows only during a press.
      eng::DisplayWeak hint = GLOW_LABEL(EffectLabelOptions{
          .text = _F("消耗 %d 顆靈石\n分數 +", i) + std::to_string(50 * (1 + i)) + "%", .color = ColorValue("#bbb"),
          .glowColor = "blue",
          .set = {.x = spChoiceX(i, k), .y = TOP(120), .alpha = 0, .id = "spHint_" + std::to_string(i), .parent = root.get()}});
      std::weak_ptr<SpMagicCircle> weakCircle = circle;
      // A transparent round button over the circle; its faint fill gives it an area to tap.
      ROUND_BUTTON(ButtonOptions{
          .onPress =
              [parts, weakCircle, hint](eng::TouchEvent&) {
                // Clears what an earlier press left behind before the beam is set up again.
                stopBeam(*parts);
                if (auto e = parts->beam.lock()) {
                  e->set("spBeam", Json{{"speed", -10}, {"emissionLine", 1}, {"life", 1000}});
                  // The press opens with rate 50, and the timer below halves it to 25 after 400 ms
                  // if the finger is still down.
                  e->change("spBeam", 50, 0);
                  e->start();
                  std::weak_ptr<EmitterWidget> weakBeam = e;
                  parts->beamTimer = timer::delay(400, [weakBeam](const eng::TimerEvent&) {
                    if (auto b = weakBeam.lock()) b->change("spBeam", 25, 0);
                  });
                }
                fadeHint(hint, 1);
                if (auto c = weakCircle.lock()) c->start();
                // The icon swells from 0.4 to 1.2 while the light shrinks a little and doubles its
                // alpha from 0.1 to 0.2.
                stoneLook(*parts, 1.2, 0.6, 0.2, 100);
              },
          .onCancel =
              [parts, weakCircle, hint](eng::TouchEvent&) {
                stopBeam(*parts);
                fadeHint(hint, 0);
                if (auto c = weakCircle.lock()) c->cancel();
                stoneLook(*parts, 0.4, 0.7, 0.1, 50);
              },
          .onRelease =
              [weak, parts, weakCircle, hint, i](eng::TouchEvent&) {
                stopBeam(*parts);
                if (auto c = weakCircle.lock()) c->use();
                fadeHint(hint, 0);
                // The icon settles at 0.36, slightly under its resting 0.4, as the overlay closes.
                stoneLook(*parts, 0.9 * 0.4, 0.7, 0.1, 100);
                if (auto me = weak.lock()) {
                  // Recorded before hide, so onUpdate receives a dialog that has not begun to
                  // leave. If the scene is already gone, nothing is recorded.
                  spStoneUpdate(*me, i);
                  me->hide();
                }
              },
          .width = 60, .height = 60, .noText = true, .colorBorder = ColorValue("#ffffff1a"), .bg = ColorValue("#ffffff01"),
          .bgPress = ColorValue("#ffffff01"), .corner = 30,
          .set = {.x = spChoiceX(i, k), .y = TOP(200), .id = "use_" + std::to_string(i), .parent = root.get()}});
    }
    // Hidden only after the whole tree is built, so a tutorial still finds the circles and buttons
    // by id.
    if (o && o->isTutor) s.setVisible(false);
  });
  // Covers leaving in mid-press, when neither onCancel nor onRelease may follow; the pending timer
  // goes as well.
  scene->on("beforeExit", [parts](Scene&) { stopBeam(*parts); });
  // A simulator shortcut: pressing "e" jumps to the home scene. On a device, or for other keys and
  // phases, it returns false.
  scene->on("onKey", [](Scene&, const SceneParams& p) {
    if (!IS_SIMULATOR() || !p.key || p.key->phase != "down" || p.key->keyName != "e") return false;
    storyboard().gotoScene("home");
    return true;
  });
  fades(*scene, 100, 200);
  return scene;
}

}  // namespace

void registerSuperpowerDialogs() {
  registerSceneModule("src.dialog.sp", makeSp);
  registerSceneModule("src.dialog.sp_1", makeStones);
}

}  // namespace morvane::dialog
