/*
 * Runs the short effects drawn over the screens, keeps the resource displays current and handles
 * the swipe that goes back a scene. Effects that vanish share one pattern: a transition or motion
 * moves an object, and its end callback removes that object through a weak pointer. A flight also
 * owns a named emitter, numbered from a counter in the shared Util object and dropped together
 * with the flying object. A swipe keeps its state in one record, which the touch listener and the
 * snap-back callback share. The module must be loaded before the global is used; loading also
 * hooks up the resource refresh.
 */
#include "src/ext/_UTIL.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "engine/core/engine.hpp"
#include "engine/display/image.hpp"
#include "engine/particles/particles.hpp"
#include "lib/display.hpp"
#include "lib/fileSystem.hpp"
#include "lib/helpers.hpp"
#include "lib/motion.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/timing.hpp"
#include "lib/ui_core.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui/_SCROLLVIEW.hpp"
#include "lib/ui/primitives.hpp"
#include "lib/vantleEx.hpp"
#include "src/_USER.hpp"
#include "src/data/avatar.hpp"
#include "src/ext/_USER/user_resource.hpp"

namespace morvane {

namespace {

constexpr const char* kTag = "_UTIL";
constexpr int kTrailNames = 5000;  // trail names run from 1 to this, then start again

// Rises by 60 and fades to 0.3 over 1500 ms, then goes.
void floatAway(const eng::DisplayPtr& object) {
  // The callback holds the object weakly, so it does not keep alive something its parent has
  // already dropped; in that case there is nothing left to remove. An object at y 100 ends at y
  // 40.
  std::weak_ptr<eng::DisplayObject> weak = object;
  transition::play(object, TransitionParams{.y = object->y() - 60,
                                            .alpha = 0.3,
                                            .time = 1500,
                                            .onComplete = [weak] {
                                              if (auto o = weak.lock()) o->removeSelf();
                                            }});
}

std::string amountText(const Json& amount) {
  // A number is formatted and a string is kept as written. Any other type gives empty text, so the
  // reward then shows a bare "x".
  if (amount.is_number()) return numberToText(amount.get<double>());
  if (amount.is_string()) return amount.get<std::string>();
  return "";
}

// One floating reward: the picture with "x" and the amount beside it, centred on x.
void showReward(const Json& info, double x, double y) {
  // Read without checks, so the record must have passed describable first: indexing a const Json
  // by a missing key is not allowed.
  const Json& pic = info["pic"];
  const double scale = pic.contains("scale") && pic["scale"].is_number() ? pic["scale"].get<double>() : 1;
  auto group = std::make_shared<eng::Group>();
  eng::stage().insert(group);
  group->setPosition(x, y);
  auto image = IMG(ImgOptions{.image = {.path = pic["path"].get<std::string>()},
                              .set = {.scale = ScaleValue(0.7 * scale), .parent = group.get()}});
  // Half the drawn width, where the label starts. The absolute value keeps it positive for a
  // mirrored picture, and without a picture the label starts at the group's origin.
  const double half = image ? image->width() * std::abs(image->xScale()) / 2 : 0;
  const std::string amount = info.contains("amount") ? amountText(info["amount"]) : "";
  BITMAP_LABEL(BitmapLabelOptions{.text = "x" + amount,
                                  .font = "number",
                                  .fontSize = 30,
                                  .set = {.anchor = eng::Point{0, 0.5}, .x = half, .y = 0, .parent = group.get()}});
  // picture and label together centred on x
  const eng::Bounds box = group->localBox();
  // With a picture 60 wide (-30 to 30) and a label 40 wide (30 to 70), the box centre is 20, so
  // the group moves to x - 20 and the pair looks centred. The label must already be in the group
  // when the box is measured.
  group->setX(x - box.centre().x);
  floatAway(group);
}

// The precondition of showReward: an object whose "pic" holds a non-empty text "path". The tests
// run in this order because each one relies on the one before it.
bool describable(const Json& info) {
  if (!info.is_object()) return false;
  const auto pic = info.find("pic");
  return pic != info.end() && pic->is_object() && pic->contains("path") && (*pic)["path"].is_string() &&
         !(*pic)["path"].get_ref<const std::string&>().empty();
}

}  // namespace

// ---------------------------------------------------------------- resource displays

const std::vector<std::string>& resourceInfoSceneIds() {
  // A dialog that shows resources is refreshed by updateAllResourceInfo only if its id is in this
  // list.
  static const std::vector<std::string> ids = {
      "dialog.profile",    "dialog.avatarList",       "dialog.itemList",   "dialog.skillList",
      "dialog.shop",       "dialog.resourceNotEnough", "dialog.buyBooster", "dialog.recommandBooster",
      "dialog.safeVendor", "dialog.safeList",         "dialog.useTicket"};
  return ids;
}

void Util::updateAllResourceInfo() {
  if (Storyboard* board = findStoryboard()) {
    for (const std::string& id : resourceInfoSceneIds()) {
      // A scene that is not loaded is skipped. Otherwise at most one interface is called: the
      // strongbox list first, then the wallet of a full-screen frame, then the scene's own. A
      // framed dialog that has no frame at the moment falls through to its own update.
      ScenePtr scene = board->getScene(id);
      if (!scene) continue;
      if (auto* safes = dynamic_cast<HasUpdateSafeInfo*>(scene.get())) {
        safes->updateSafeInfo();
        continue;
      }
      if (auto* framed = dynamic_cast<HasFullscreenDialog*>(scene.get()))
        if (HasResourceUpdate* frame = framed->fullscreenDialog()) {
          frame->update();
          continue;
        }
      if (auto* own = dynamic_cast<HasResourceUpdate*>(scene.get())) own->update();
    }
  }
  // Outside the board check, so the status bar is refreshed even when there is no storyboard yet.
  updateStatusBar(true);
}

void updateStatusBar(bool now) {
  Globals& g = globals();
  if (!g.isDeclared("_STATUSBAR")) return;
  const std::any* bar = g.peek("_STATUSBAR");
  // The pointer form of any_cast gives null on another type instead of throwing. The match is
  // exact: the global must hold an eng::DisplayPtr itself, not a shared pointer to a derived
  // class.
  const auto* object = bar ? std::any_cast<eng::DisplayPtr>(bar) : nullptr;
  if (object && *object)
    if (auto* status = dynamic_cast<HasStatusBarUpdate*>(object->get())) status->update(now);
}

// ---------------------------------------------------------------- fly

eng::DisplayPtr Util::fly(const std::string& what, FlyOptions options) {
  const char* sheet = nullptr;
  const char* type = nullptr;
  double scale = 1;
  // Any other name throws here, before a trail number is used or a sprite is made.
  if (what == "coin") sheet = "coin", type = "fly_coin_gold_flare", scale = 0.35;
  else if (what == "token") sheet = "token", type = "fly_token_flare", scale = 0.4;
  else throw ProgrammingError(kTag, "resource: \"" + what + "\" not found in _R");
  if (!options.parent) options.parent = storyboard().getLayer("hud");
  const std::string trail = newTrail();
  auto sprite = SPRITE(SpriteOptions{.name = sheet, .set = {.scale = ScaleValue(scale), .parent = options.parent}});
  sprite->play();
  // With an empty name the sprite flies bare. Otherwise the emitter made by newTrail gets its
  // particles, joins the sprite's parent so that both share one coordinate space, and is told to
  // follow the sprite before it starts.
  if (!trail.empty()) {
    eng::Fx::attach(trail, type, double(dice(1, 3)), 99999, 0);  // game time: the library runs at the speed
    if (auto group = eng::Fx::emitterGroup(trail)) insertInto(*options.parent, group);
    eng::Fx::follow(trail, sprite);
    eng::Fx::start(trail);
  }
  return flyObject(sprite, trail, options);
}

eng::DisplayPtr Util::fly(const eng::DisplayPtr& object, FlyOptions options) {
  if (!object) throw ProgrammingError(kTag, "fly: nothing to fly");
  // The emitter made here gets no particles attached, so no trail shows. It still uses up a
  // number, and flyObject deletes it at the end as it does the others.
  return flyObject(object, newTrail(), options);
}

std::string Util::newTrail() {
  // Counted up before use: the first flight gets 1, and the one after 5000 gets 1 again. The
  // number moves on even when the name turns out to be taken, so the next flight tries another
  // one.
  if (++counter_ > kTrailNames) counter_ = 1;
  std::string name = "emtGoldFlare" + std::to_string(counter_);
  if (eng::Fx::createEmitter(name, 0, 0, 0, false, true, false)) return name;
  // A flight of the same number is still on its way: this one goes without a trail of its own.
  ps("[_UTIL] fly: the trail \"" + name + "\" is still in use");
  return "";
}

eng::DisplayPtr Util::flyObject(const eng::DisplayPtr& object, const std::string& trail, FlyOptions& o) {
  // The trail goes at the flight's end, or with the object when that is removed first: its motion
  // then never ends, and a looping trail would live on under its name.
  auto dropTrail = [trail, done = std::make_shared<bool>(trail.empty())] {
    if (std::exchange(*done, true)) return;
    // Fetched while the name still exists; after the deletion the group could no longer be looked
    // up by it.
    auto group = eng::Fx::emitterGroup(trail);
    eng::Fx::deleteEmitter(trail);
    if (group) group->removeSelf();
  };
  object->addListener("finalize", [dropTrail](eng::Event&) {
    dropTrail();
    // Returns false so that the event is not claimed and other finalize listeners still get it.
    return false;
  });
  std::weak_ptr<eng::DisplayObject> weak = object;
  // Values the caller left out are filled in here: about 1700 to 2000 ms and 270 to 450 degrees,
  // so that several coins sent at once do not move in step. The start and control points are
  // passed on even when empty, for the motion to choose.
  motion().play(object, MotionOptions{.x1 = o.x1,
                                      .y1 = o.y1,
                                      .x2 = o.x2,
                                      .y2 = o.y2,
                                      .cx1 = o.cx1,
                                      .cy1 = o.cy1,
                                      .cx2 = o.cx2,
                                      .cy2 = o.cy2,
                                      .path = "bezier",
                                      .easing = o.easing ? o.easing : eng::easing::outQuad,
                                      .time = o.time.value_or(1800 + double(dice(-100, 200))),
                                      .rotation = o.rotation.value_or(360 + double(dice(-90, 90))),
                                      .timeFadein = o.timeFadein.value_or(200),
                                      .timeFadeout = o.timeFadeout.value_or(200),
                                      .onComplete =
                                          [dropTrail, weak, onComplete = std::move(o.onComplete)] {
                                            // The trail goes first, so the finalize event that
                                            // follows the removal finds the flag set and does
                                            // nothing. The caller's callback comes last and runs
                                            // even if the object is already gone.
                                            dropTrail();
                                            if (auto obj = weak.lock()) obj->removeSelf();
                                            if (onComplete) onComplete();
                                          },
                                      .showPath = o.showPath});
  return object;
}

// ---------------------------------------------------------------- floating rewards

void Util::showFlyingItem(const Json& items, double x, double y) {
  // A text entry is shown by itself and never reaches the user's record lookup; a value that is
  // not a string is shown as its JSON text.
  if (items.is_object() && items.value("type", Json()) == "text") {
    const Json value = items.value("value", Json(""));
    auto label = GLOW_LABEL(EffectLabelOptions{.text = value.is_string() ? value.get<std::string>() : value.dump(),
                                               .fontSize = "-1",
                                               .color = "#eee",
                                               .glowColor = "yellow",
                                               .set = {.x = 0, .y = y, .parent = &eng::stage()}});
    floatAway(label);
    return;
  }
  // A single record becomes a list of one, so the loop below handles both forms.
  Json list = items.is_array() ? items : Json::array({items});
  User& user = USER();
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Json found = user.call("getRsInfo", Json::array({list[i]}));
    if (!found.is_array() || found.empty() || !describable(found[0])) continue;  // still counts in i
    Json info = found[0];
    if (i == 0) {
      showReward(info, x, y);
      continue;
    }
    // Rewards appear 700 ms apart by their place in the list: index 2 comes at 1400 ms. A skipped
    // entry leaves its gap. The record is captured by value because the list is gone when the
    // timer fires.
    timer::delay(double(i) * 700, [info, x, y](const eng::TimerEvent&) { showReward(info, x, y); });
  }
}

// ---------------------------------------------------------------- small animations

void Util::bounceUp(const eng::DisplayPtr& object, double y, double alpha, double rotation) {
  if (!object) return;
  const auto step = [](double to, double time) {
    return TransitionParams{.y = to, .time = time, .easing = eng::easing::outQuad};
  };
  // The object comes to rest 10 below the y that was passed: for y 100 it goes to 100, 115, 108,
  // 111 and then 110, in 700 ms. Alpha and rotation are set by the first step only.
  TransitionChain chain;
  chain.steps.push_back(
      TransitionParams{.y = y, .alpha = alpha, .rotation = rotation, .time = 300, .easing = eng::easing::outQuad});
  chain.steps.push_back(step(y + 15, 100));
  chain.steps.push_back(step(y + 8, 100));
  chain.steps.push_back(step(y + 11, 100));
  chain.steps.push_back(step(y + 10, 100));
  transition::play(object, std::move(chain));
}

void Util::shake(const eng::DisplayPtr& object, double amount, double time) {
  if (!object) return;
  // The rest position is read before the object is displaced. It jumps by the amount at once, and
  // the elastic easing swings it back to this y.
  const double y = object->y();
  object->setY(y + amount);
  transition::play(object, TransitionParams{.y = y, .time = time, .easing = eng::easing::outElastic});
}

void Util::showTempLabel(const std::string& text, double time, double scale) {
  auto label = LABEL(LabelOptions{.text = text, .set = {.x = 0, .y = 0, .parent = storyboard().getLayer("overlay")}});
  std::weak_ptr<eng::DisplayObject> weak = label;
  transition::play(label, TransitionParams{.xScale = scale,
                                           .yScale = scale,
                                           .time = time,
                                           .onComplete = [weak] {
                                             if (auto o = weak.lock()) o->removeSelf();
                                           }});
}

// ---------------------------------------------------------------- swipe back

bool isSwipingBack(const Scene& scene) {
  const ObjectData* d = findObjectData(scene);
  // A scene without data, or without the mark, counts as not being swiped.
  return d && d->attr.value("isSwipingBack", false);
}

namespace {

void setSwipingBack(Scene& scene, bool on) { objectData(scene).attr["isSwipingBack"] = on; }

// What swipeBack calls on its target, each only when the target has it.
struct SwipeTargetOps {
  bool isScrollView = false;  // binds the touch to itself
  std::function<void()> onSwipeBack, sleep, wakeup;
  std::function<eng::DisplayPtr()> pressedRow;                 // the row the touch began on
  std::function<void(const eng::DisplayPtr& row)> cancelRow;  // onTouchCancel, then the row is forgotten
  std::function<void()> stopView;                             // the view at rest again after a snap-back
};

SwipeTargetOps swipeTargetOps(const eng::DisplayPtr& target) {
  SwipeTargetOps ops;
  if (!target) return ops;
  // Captures a raw pointer, so this entry may be called only while the caller holds the target;
  // the touch listener does so for the length of an event. The scroll view entries lock a weak
  // pointer instead and may be called later.
  if (auto* s = dynamic_cast<HasSwipeBack*>(target.get())) ops.onSwipeBack = [s] { s->onSwipeBack(); };
  auto view = std::dynamic_pointer_cast<ScrollView>(target);
  if (!view) return ops;
  std::weak_ptr<ScrollView> weak = view;
  ops.isScrollView = true;
  ops.sleep = [weak] {
    if (auto v = weak.lock()) v->sleep();
  };
  ops.wakeup = [weak] {
    if (auto v = weak.lock()) v->wakeup();
  };
  ops.pressedRow = [weak]() -> eng::DisplayPtr {
    auto v = weak.lock();
    // Null when the view has no cancel handler, so the listener then has no row to cancel.
    return v && v->onTouchCancel ? v->activeTarget.lock() : nullptr;
  };
  ops.cancelRow = [weak](const eng::DisplayPtr& row) {
    auto v = weak.lock();
    if (!v || !v->onTouchCancel) return;
    // Forgotten before the handler runs, so the next move finds no pressed row and the same row is
    // not cancelled twice.
    v->activeTarget.reset();
    v->onTouchCancel({row});
  };
  ops.stopView = [weak] {
    if (auto v = weak.lock()) v->isScrollStop = true;
  };
  return ops;
}

// Where the touches of the target arrive: a scroll view's reach its background.
eng::DisplayPtr listenedObject(Scene& scene, const eng::DisplayPtr& target) {
  if (!target) return scene.shared_from_this();
  if (auto* view = dynamic_cast<ScrollView*>(target.get())) return view->_background;
  return target;
}

// One gesture of swipeBack.
struct Swipe {
  // Held weakly because the listener, which lives on the listened object, owns this record: a
  // strong pointer back would form a cycle and neither would be freed.
  std::weak_ptr<Scene> scene;
  eng::DisplayWeak listened;
  eng::DisplayWeak target;  // as given: a scroll view, another object, or nothing
  std::string backId;
  // Empty until a touch begins, and again once a swipe has been judged; moves and ends that arrive
  // without it are ignored.
  std::optional<double> startMs;
  std::optional<bool> horizontal;  // decided on the first move
  bool announced = false;          // onSwipeBack and sleep called for this gesture
};

}  // namespace

void Util::swipeBack(Scene& scene, const eng::DisplayPtr& target, const std::string& backSceneId) {
  Storyboard& board = scene.board();
  // Loaded at the start so that the drag can already show the scene beside this one.
  board.loadScene(backSceneId);
  ps("_UTIL:swipeBack:" + scene.id());
  auto swipe = std::make_shared<Swipe>();
  swipe->scene = scene.self();
  const eng::DisplayPtr listened = listenedObject(scene, target);
  swipe->listened = listened;
  swipe->target = target;
  swipe->backId = backSceneId;
  listened->addListener("touch", [swipe](eng::Event& event) {
    auto& e = static_cast<eng::TouchEvent&>(event);
    ScenePtr scene = swipe->scene.lock();
    eng::DisplayPtr listened = swipe->listened.lock();
    if (!scene || !listened) return false;
    eng::DisplayPtr target = swipe->target.lock();
    // Built again for each event, since the target may have gone since the last one; then there is
    // nothing to call and the gesture works on the scene alone.
    const SwipeTargetOps ops = swipeTargetOps(target);
    const auto takeFocus = [&] {
      // A scroll view binds the touch to itself, so the focus is not taken from it here.
      if (!ops.isScrollView) eng::stage().setTouchFocus(listened, e.id);
    };
    const double dx = e.x - e.startX, dy = e.y - e.startY;
    switch (e.phase) {
      case eng::TouchPhase::Began:
        swipe->horizontal.reset();
        swipe->announced = false;
        swipe->startMs = e.timeMs;
        setSwipingBack(*scene, false);
        takeFocus();
        // A scroll view's own listener on the same object may come after this one: it must see
        // the touch begin and end, so those pass on there.
        return !ops.isScrollView;
      case eng::TouchPhase::Moved: {
        if (!swipe->startMs) return false;
        takeFocus();
        // Settled once per gesture: a first move of 6 across and 4 down is a swipe, while 5 and 5
        // is a tie and counts as vertical. Later moves cannot change it, so a scroll does not turn
        // into a swipe halfway.
        if (!swipe->horizontal) {
          // |dx / dt| against |dy / dt|: the same time on both sides
          swipe->horizontal = std::abs(dx) > std::abs(dy);
        }
        if (!*swipe->horizontal) {
          setSwipingBack(*scene, false);
          return false;
        }
        const eng::DisplayPtr pressed = ops.pressedRow ? ops.pressedRow() : nullptr;  // before sleep forgets it
        // The target is told and put to sleep at the first horizontal move only, not at each one.
        if (!swipe->announced) {
          swipe->announced = true;
          if (ops.onSwipeBack) ops.onSwipeBack();
          if (ops.sleep) ops.sleep();
          setSwipingBack(*scene, true);
          // an asleep view lets the touch go: the rest of the gesture stays here
          if (ops.isScrollView && !eng::stage().touchFocus()) eng::stage().setTouchFocus(listened, e.id);
        }
        if (pressed && ops.cancelRow) ops.cancelRow(pressed);
        // With a screen 640 wide and a drag of 120, this scene stands at 120 and the back scene at
        // -520, edge to edge. A drag to the left is clamped to 0 and moves nothing.
        scene->setX(std::clamp(dx, 0.0, W()));
        if (ScenePtr back = scene->board().getScene(swipe->backId)) {
          back->setVisible(true);
          back->setX(scene->x() - W());
        }
        return true;
      }
      // A cancelled touch is judged like a finished one, by the speed it had.
      case eng::TouchPhase::Ended:
      case eng::TouchPhase::Cancelled: {
        setSwipingBack(*scene, false);
        eng::stage().setTouchFocus(nullptr);
        if (!swipe->startMs) return false;
        // A vertical gesture belongs to the target: the scene is put at 0 and the event passes on.
        if (swipe->horizontal && !*swipe->horizontal) {
          scene->setX(0);
          return false;
        }
        const double dt = e.timeMs - *swipe->startMs;
        swipe->startMs.reset();
        if (dx == 0) return !ops.isScrollView;  // no horizontal travel: nowhere to go
        // Average speed over the whole gesture, in units per ms. When no time has passed the
        // division is avoided, and the sign of the travel alone decides.
        const double speed = dt > 0 ? dx / dt : dx > 0 ? INFINITY : -INFINITY;
        // Speed decides, not distance: 150 in 500 ms is 0.3 and goes back, 150 in 1000 ms is 0.15
        // and snaps back. A swipe to the left is negative and also snaps back.
        if (speed > 0.2) {
          scene->board().gotoScene(swipe->backId, GotoOptions{.effect = "slideRight", .time = 500, .keepDesPosition = true});
          return false;
        }
        // The lock goes back when the snap-back ends, and also when its scene is removed first.
        auto lock = std::make_shared<ScreenLock>(uiCore().locker.hold());
        if (ScenePtr back = scene->board().getScene(swipe->backId))
          transition::play(back, TransitionParams{.x = -W(), .time = 200, .easing = eng::easing::outQuad});
        transition::play(scene, TransitionParams{.x = 0,
                                                 .time = 200,
                                                 .easing = eng::easing::outQuad,
                                                 .onComplete = [swipe, lock] {
                                                   // Looked up afresh, since the target may have been
                                                   // removed during the 200 ms. Waking the view undoes
                                                   // the sleep from the start of the swipe.
                                                   const SwipeTargetOps ops = swipeTargetOps(swipe->target.lock());
                                                   if (ops.wakeup) ops.wakeup();
                                                   if (ops.stopView) ops.stopView();
                                                   lock->release();
                                                 }});
        return false;
      }
    }
    return false;
  });
}

void Util::reflect(const eng::DisplayPtr& object, ReflectOptions o) {
  if (!object) return;
  const double h = object->height(), w = object->width();
  ps("[_UTIL] [reflect] h: " + numberToText(h) + ", w: " + numberToText(w));
  double k, s;
  // k is the cotangent and s the sine of the angle, rounded for the two usual angles and computed
  // for the others.
  if (o.angle == 60) k = 0.58, s = 0.87;
  else if (o.angle == 45) k = 1, s = 0.71;
  else {
    const double rad = o.angle * std::numbers::pi / 180;
    k = 1 / std::tan(rad);
    s = std::sin(rad);
  }
  // How far the band must start from the centre to clear the corners. For 100 by 100 at 60
  // degrees: (50 + 50 * 0.58) * 0.87, about 69.
  const double d = (h / 2 + w / 2 * k) * s;
  object->setMask(eng::Mask{.file = "img/ui/mask/mask_scanline.png",
                            .baseDir = fileLayer().getDir(DirCode()).value_or(""),
                            .offsetX = -d,
                            .scaleY = 0.01,
                            .rotation = -o.angle});
  object->setAlpha(0.3);
  std::weak_ptr<eng::DisplayObject> weak = object;
  TransitionChain chain;
  // The band widens on its way to the middle and narrows on its way out to the other side, each in
  // half the time, so the shine crosses the object once.
  chain.steps.push_back(
      TransitionParams{.maskX = 0, .maskScaleY = o.band, .time = o.time / 2, .easing = eng::easing::inSine});
  chain.steps.push_back(
      TransitionParams{.maskX = d, .maskScaleY = 0.01, .time = o.time / 2, .easing = eng::easing::outSine});
  chain.onComplete = [weak, remove = o.remove] {
    if (auto obj = weak.lock(); obj && remove) obj->removeSelf();
  };
  transition::play(object, std::move(chain));
}

// ---------------------------------------------------------------- tables

std::vector<SectorPosition> Util::getSectorPosition(int count) {
  switch (count) {
    case 1: return {{0, 0, 0}};
    case 2: return {{-5, 0, -10}, {5, 0, 10}};
    case 3: return {{-7, 0, -10}, {0, -3, 0}, {7, 0, 10}};
    case 4: return {{-10, 0, -20}, {-3, -3, -10}, {3, -3, 10}, {10, 0, 20}};
    case 5: return {{-10, 0, -25}, {-3, -3, -15}, {0, -5, 0}, {3, -3, 15}, {10, 0, 25}};
    // Serves six and every count without a case of its own, so 0 or 9 also gives six places; a
    // caller must not index by its own count beyond that. All the tables mirror x and rotation
    // about the middle.
    default: return {{-13, 0, -30}, {-6, -3, -20}, {-3, -5, -5}, {3, -5, 5}, {6, -3, 20}, {13, 0, 30}};
  }
}

std::string Util::getAvatarRingColor(const data::AvatarRecord* avatar) {
  // No avatar and a model without a colour both give an empty text, which ends at the last return.
  const std::string colour = avatar && avatar->model.color ? *avatar->model.color : "";
  if (colour == "blue") return "#3A86C5";
  if (colour == "green") return "#57A666";
  if (colour == "purple") return "#745CA4";
  if (colour == "yellow") return "#FFF054";
  return "#A93430";  // red, orange and any other colour
}

void Util::fillBackgroundColor(eng::DisplayObject& object, std::string_view gradient, std::string_view dir) {
  fillGradient(object, gradient, dir);
}

void Util::clearEmitter(const std::string& name) {
  // The emitter stays under its name after this, so it can be used again; deleteEmitter also frees
  // the name.
  if (!eng::Fx::find(name)) return;
  eng::Fx::stop(name);
  eng::Fx::clear(name);
}

void Util::deleteEmitter(const std::string& name) {
  if (!eng::Fx::find(name)) return;
  eng::Fx::stop(name);
  eng::Fx::clear(name);
  eng::Fx::deleteEmitter(name);
}

// ---------------------------------------------------------------- module

Util& loadUtil() {
  ModuleLoad loading;
  Util& util = declareGlobal("_UTIL", std::make_shared<Util>());
  // The hook looks the global up on each call instead of capturing the object, so it does nothing
  // when the global is missing or empty, and no reference can outlive the module.
  resourceInfoRefresh().updateAllResourceInfo = [] {
    if (const std::any* v = globals().peek("_UTIL"))
      if (const auto* p = std::any_cast<std::shared_ptr<Util>>(v); p && *p) (*p)->updateAllResourceInfo();
  };
  return util;
}

Util& UTIL() { return singleton<Util>("_UTIL"); }

}  // namespace morvane
