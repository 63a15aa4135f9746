/*
 * Builds the strip with the level, coins and gems, and keeps its labels in step with the player's
 * record. An update copies the record into the target fields, then either writes both counts at
 * once or starts tasks that step the shown counts toward the targets. Those tasks share the shown
 * values and a generation number, which lets an immediate update end earlier rolls. Showing and
 * hiding share one tween handle, so a new slide replaces the one before it. The module must be
 * registered before the loader can build the bar and store it in the global, where later lookups
 * find it.
 */
#include "src/ui/_STATUSBAR.hpp"

#include <cmath>

#include "lib/audioEx.hpp"
#include "lib/helpers.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/timing.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/ui/primitives.hpp"
#include "lib/uiEx.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/_USER.hpp"

namespace morvane {

namespace {

constexpr const char* kModule = "src.ui._STATUSBAR";
constexpr const char* kGlobal = "_STATUSBAR";
// With the strip 30 high, an 18 high box leaves 6 above and 6 below it.
constexpr double kBoxHeight = 18;
constexpr double kLvWidth = 81, kBarWidth = 43;
constexpr eng::Color kLvIdle{0.1, 0.1, 0.1, 1}, kLvPressed{0.25, 0.25, 0.25, 1};
constexpr eng::Color kBoxIdle{0.25, 0.25, 0.25, 1}, kBoxPressed{0.5, 0.5, 0.5, 1};

void playClick() { AUDIO().play("sound", "click_3"); }

// The box of a tap area: it takes the press (acting at once) and shows the pressed look until the
// release or a cancel.
std::shared_ptr<eng::RoundedRect> tapBox(StatusGroup& group, double w, eng::Color idle, eng::Color pressed,
                                         std::function<void()> act) {
  auto box = ROUND_RECT({.corner = 4, .set = {.width = w, .height = kBoxHeight, .id = "box", .parent = &group}});
  box->setFillColor(idle);
  // The box owns these handlers, so they hold it weakly: a shared pointer captured here would form
  // a cycle and the box would never be freed.
  std::weak_ptr<eng::RoundedRect> weak = box;
  auto restore = [weak, idle](eng::TouchEvent&) {
    if (auto b = weak.lock()) b->setFillColor(idle);
  };
  set(box, SetOptions{.onPress = [weak, pressed, act](eng::TouchEvent&) {
                        if (auto b = weak.lock()) b->setFillColor(pressed);
                        playClick();
                        act();
                      },
                      .onRelease = restore,
                      .onCancel = restore});
  return box;
}

// The given x is the middle of the tap area. Everything put into the group later is placed
// relative to that middle, so the left half has negative x values.
std::shared_ptr<StatusGroup> makeGroup(StatusBar& bar, const char* id, double x) {
  auto group = std::make_shared<StatusGroup>();
  group->setId(id);
  group->setX(x);
  bar.insert(group);
  return group;
}

std::shared_ptr<eng::DisplayObject> icon(StatusGroup& group, const char* path, double x, double size) {
  auto image = IMG(ImgOptions{.image = {.path = path}, .set = {.width = size, .height = size, .x = x, .parent = &group}});
  return image;
}

void openOverlay(const std::string& name, Json data = nullptr) {
  storyboard().showOverlay(name, SceneParams{.data = std::move(data)});
}

// Only a result of boolean true from the player's unlock check opens the safe list. With no
// record, no such function or another result, the tap opens the shop on its coin tab.
void openCoin() {
  User* user = findUserRecord();
  const bool safe = user && user->has("isFunctionUnlocked") &&
                    user->call("isFunctionUnlocked", Json::array({"safe"})) == Json(true);
  if (safe) openOverlay("dialog.safeList");
  else openOverlay("dialog.shop", Json{{"tabValue", "coin"}});
}

}  // namespace

StatusBar::StatusBar() = default;

// A roll would notice the removal by itself, but only after its current wait; cancelling ends it
// now. The slide is cancelled too, so no tween goes on moving a removed bar.
void StatusBar::onFinalize() {
  for (const TaskRef& t : rolls_) CANCEL(t);
  rolls_.clear();
  eng::cancelTween(slide_);
}

// The step shrinks with the distance, so a large change is quick and the end is still seen
// counting. From 0 to 12345 the distance exceeds 10000, so the first step jumps to 2345. The next
// adds 5000 and gives 7345, then steps of 1000 lead to 11345, then come 500, 100 and so on down to
// 1.
double StatusBar::rollStep(double shown, double target) {
  const double d = std::abs(target - shown);
  const double dir = target > shown ? 1 : -1;
  if (d > 10000) return target - dir * 10000;
  double step = 1;
  for (double s : {5000.0, 1000.0, 500.0, 100.0, 50.0, 10.0, 5.0})
    if (d > s) {
      step = s;
      break;
    }
  // A step above 1 is picked only when the distance is greater than it, so the value cannot
  // overshoot. The target itself is returned when at most 1 is left, which also ends fractional
  // distances exactly.
  return d <= step ? target : shown + dir * step;
}

std::size_t StatusBar::rolling() const {
  std::size_t n = 0;
  // Finished tasks have id 0 and stay in the list until the next update drops them, so the list's
  // size alone would count too many.
  for (const TaskRef& t : rolls_) n += taskId(t) != 0;
  return n;
}

void StatusBar::write(Counter which) {
  if (which == Counter::Coin) groupCoin->text->setText(formatMoney(coinShow));
  else groupGem->text->setText(numberToText(std::round(gemShow)));
}

// Reading the record again at each step lets a running roll follow a change made meanwhile, also
// one in the other direction. Returning false is what ends the loop in startRoll.
bool StatusBar::stepCounter(bool coins) {
  User* user = findUserRecord();
  if (!user) return false;
  const double target = coins ? user->data().coin() : user->data().gem();
  double& shown = coins ? coinShow : gemShow;
  (coins ? coin : gem) = target;
  if (shown == target) return false;
  shown = rollStep(shown, target);
  write(coins ? Counter::Coin : Counter::Gem);
  return true;
}

void StatusBar::startRoll(Counter which) {
  std::weak_ptr<eng::DisplayObject> weak = shared_from_this();
  // The roll remembers the generation it was started in. An immediate update raises the number, so
  // an older roll finds a mismatch when it wakes and leaves without touching the values that
  // update has set.
  const std::uint64_t generation = generation_;
  rolls_.push_back(SYNC(
      [weak, generation, which] {
        for (;;) {
          auto self = std::static_pointer_cast<StatusBar>(weak.lock());
          // These checks come before the step because the bar may have been freed, removed or
          // updated at once during the wait.
          if (!self || self->isRemoved() || self->generation_ != generation) return;
          if (!self->stepCounter(which == Counter::Coin)) return;
          self.reset();  // the bar is not held across the wait
          WAIT(kStepMs);
        }
      },
      "statusbar roll"));
}

void StatusBar::update(bool atOnce) {
  User* user = findUserRecord();
  if (!user) return;
  const UserRecord& record = user->data();
  coin = record.coin();
  gem = record.gem();
  const double level = record.lv();
  groupLv->text->setText("LV:" + numberToText(level));
  // The level text shares the 81-wide area with the experience bar: a long one is narrowed to fit.
  const double room = kLvWidth - kBarWidth - 10;
  // The scale returns to 1 before the width is checked, so a narrowing made for a longer level
  // does not stay on a text that now fits. The room is 81 - 43 - 10 = 28, so a text 35 wide is
  // drawn at 0.8 of its width and at full height.
  groupLv->text->setScale(1, 1);
  if (groupLv->text->width() > room) groupLv->text->setScale(room / groupLv->text->width(), 1);
  double done = 0, span = 1;
  if (user->has("getUserExpInfo") && level >= 1) {
    try {
      const Json info = user->call("getUserExpInfo", Json::array({level}));
      // Element 1 is the experience at which the level starts and element 2 the amount the level
      // takes. With 100 and 50, a player with 120 experience fills 20 of 50.
      span = toNumber(info[2]).value_or(1);
      done = record.exp() - toNumber(info[1]).value_or(0);
    } catch (const ProgrammingError&) {
      done = 0;  // a level beyond the table: an empty bar
    }
  }
  // Experience below the level's start shows as an empty bar, and a span of zero or less is
  // replaced by 1 so that the bar has a positive maximum.
  groupLv->progress->setValue(std::max(0.0, done), span > 0 ? span : 1);

  // Finished rolls are dropped here, before new ones are added, so the list does not grow with
  // each change of the counts.
  std::erase_if(rolls_, [](const TaskRef& t) { return taskId(t) == 0; });
  if (atOnce) {
    // Older rolls are invalidated first. The shown values then equal the targets, so nothing is
    // left to roll.
    ++generation_;
    coinShow = coin;
    gemShow = gem;
    write(Counter::Coin);
    write(Counter::Gem);
    return;
  }
  // A count already at its target gets no task.
  if (coinShow != coin) startRoll(Counter::Coin);
  if (gemShow != gem) startRoll(Counter::Gem);
}

// The visible flag is set before the move, since an invisible bar could not be seen sliding in.
// The callback holds the bar weakly and so does not keep it alive for the length of the slide.
void StatusBar::slide(double fromY, double toY, bool hideAtEnd) {
  eng::cancelTween(slide_);
  setY(fromY);
  setVisible(true);
  std::weak_ptr<eng::DisplayObject> weak = shared_from_this();
  slide_ = transition::play(shared_from_this(), TransitionParams{.y = toY, .time = kSlideMs, .onComplete = [weak, hideAtEnd] {
                                                                   if (auto self = weak.lock(); self && hideAtEnd)
                                                                     self->setVisible(false);
                                                                 }});
}

void StatusBar::show(bool immediate) {
  // The bar is placed by its middle, so half its height, 15, below the safe top makes its upper
  // edge touch that line. The slide starts at 15 above it.
  const double rest = TOP(kHeight / 2, "safe");
  if (immediate) {
    eng::cancelTween(slide_);
    setY(rest);
    setVisible(true);
    return;
  }
  if (isVisible()) return;
  slide(TOP(-kHeight / 2, "safe"), rest, false);
}

void StatusBar::hide(bool immediate) {
  if (immediate) {
    eng::cancelTween(slide_);
    setVisible(false);
    return;
  }
  if (!isVisible()) return;
  // The slide starts from the current y, so a bar caught halfway does not jump. The end is
  // measured from the plain top and not the safe one, so the strip leaves the whole screen.
  slide(y(), TOP(-kHeight / 2), true);
}

void StatusBar::drop(DropOptions o) {
  std::weak_ptr<eng::DisplayObject> weak = shared_from_this();
  // The bar and the layer are looked up when the delay has passed, because either may be gone by
  // then.
  timer::delay(o.delay, [weak, o](const eng::TimerEvent&) {
    auto self = std::static_pointer_cast<StatusBar>(weak.lock());
    eng::Group* hud = storyboard().getLayer("hud");
    if (!self || self->isRemoved() || !hud) return;
    struct Fall {
      double amount;
      const char* icon;
      double x;
    };
    // The pieces are put on the layer, not in the bar, so they can fall below the strip. A group's
    // x can be used there because the bar stands at x 0.
    for (const Fall& f : {Fall{o.coin, "img/icon/coin.png", self->groupCoin->x()},
                          Fall{o.gem, "img/icon/gem.png", self->groupGem->x()}}) {
      if (f.amount == 0) continue;
      const double top = TOP(35), bottom = TOP(120);
      auto image = IMG(ImgOptions{.image = {.path = f.icon},
                                  .set = {.width = 36, .height = 36, .x = f.x - 20, .y = top, .id = "drop", .parent = hud}});
      auto label = BITMAP_LABEL({.text = "-" + numberToText(f.amount), .font = "number", .fontSize = 24,
                                 .set = {.x = f.x + 18, .y = top, .id = "drop", .parent = hud}});
      for (const eng::DisplayPtr& fall : {image, eng::DisplayPtr(label)}) {
        if (!fall) continue;
        std::weak_ptr<eng::DisplayObject> w = fall;
        TransitionParams p{.y = bottom, .alpha = 0, .time = 1500, .easing = eng::easing::inSine,
                           .onComplete = [w] {
                             // Each piece removes itself once it has faded out, so nothing is left
                             // on the layer.
                             if (auto d = w.lock()) d->removeSelf();
                           }};
        // Only the icon turns while falling; the amount stays upright and readable.
        if (fall == image) p.rotation = 80;
        transition::play(fall, std::move(p));
      }
    }
  });
}

void registerStatusBarModule() {
  registerModule(kModule, [] {
    return std::any(UiConstructor([](UiRecord&) -> eng::DisplayPtr {
      auto bar = std::make_shared<StatusBar>();
      // The bar starts invisible, which is also what lets the first show without `immediate` slide
      // it in.
      bar->setVisible(false);
      bar->background = std::make_shared<eng::Rect>(W(), StatusBar::kHeight);
      bar->background->setFillColor({0.06, 0.06, 0.08, 1});
      bar->background->setId("background");
      bar->insert(bar->background);
      set(bar->background, SetOptions{.noTouch = true});

      // The level: 81 wide, 10 from the left edge.
      const double lvWidth = kLvWidth;
      bar->groupLv = makeGroup(*bar, "groupLv", -W() / 2 + 10 + lvWidth / 2);
      bar->groupLv->box = tapBox(*bar->groupLv, lvWidth, kLvIdle, kLvPressed, [] { openOverlay("dialog.profile"); });
      bar->groupLv->text = BITMAP_LABEL({.text = "LV:", .font = "number", .fontSize = 20, .align = "left",
                                         .set = {.anchor = eng::Point{0, 0.5}, .x = -lvWidth / 2 + 2, .id = "text",
                                                 .parent = bar->groupLv.get()}});
      // The bar's middle is at 40.5 - 21.5 - 4 = 15, so it covers -6.5 to 36.5. The label starts
      // at -38.5 and may be 28 wide, ending at -10.5, which leaves 4 between them.
      bar->groupLv->progress = PROGRESS({.width = kBarWidth, .height = 8, .padding = 3,
                                         .set = {.x = lvWidth / 2 - kBarWidth / 2 - 4, .id = "progress",
                                                 .parent = bar->groupLv.get()}});

      // The coins: centred, the width left between the level and the gems.
      const double coinWidth = W() - 182;
      // The 182 is twice 91, the 10 margin plus the 81 of the level. For a width of 320 the box is
      // 138 wide and covers -69 to 69; the level ends at -69 and the gems start at 74.
      bar->groupCoin = makeGroup(*bar, "groupCoin", 0);
      bar->groupCoin->box = tapBox(*bar->groupCoin, coinWidth, kBoxIdle, kBoxPressed, openCoin);
      icon(*bar->groupCoin, "img/icon/coin.png", -coinWidth / 2 + 9, 20);
      bar->groupCoin->text = BITMAP_LABEL({.text = "0", .font = "number", .fontSize = 18,
                                           .set = {.id = "text", .parent = bar->groupCoin.get()}});
      icon(*bar->groupCoin, "img/icon/add.png", coinWidth / 2 - 9, 16);

      // The gems: 80 wide, 6 from the right edge.
      const double gemWidth = 80;
      bar->groupGem = makeGroup(*bar, "groupGem", W() / 2 - 6 - gemWidth / 2);
      bar->groupGem->box = tapBox(*bar->groupGem, gemWidth, kBoxIdle, kBoxPressed,
                                  [] { openOverlay("dialog.shop", Json{{"tabValue", "gem"}}); });
      bar->groupGem->text = BITMAP_LABEL({.text = "0", .font = "number", .fontSize = 18,
                                          .set = {.x = -4, .id = "text", .parent = bar->groupGem.get()}});
      icon(*bar->groupGem, "img/icon/gem.png", -gemWidth / 2 + 9, 20);
      icon(*bar->groupGem, "img/icon/add.png", gemWidth / 2 - 9, 16);

      bar->setPosition(0, TOP(StatusBar::kHeight / 2, "safe"));
      return bar;
    }));
  });
}

std::shared_ptr<StatusBar> findStatusBar() {
  const std::any* v = globals().peek(kGlobal);
  // The cast succeeds only for a value stored as exactly a display pointer; with another type it
  // gives null. The second cast then rejects display objects that are not a status bar.
  const auto* p = v ? std::any_cast<eng::DisplayPtr>(v) : nullptr;
  return p ? std::dynamic_pointer_cast<StatusBar>(*p) : nullptr;
}

void loadStatusBar() {
  Globals& g = globals();
  g.global(kGlobal);
  if (!g.peek(kGlobal)) {
    if (!hasModule(kModule)) registerStatusBarModule();
    auto made = UI({.options = {{"path", kModule}, {"id", kGlobal}}, .parent = storyboard().getLayer("hud")});
    if (!made) throw ProgrammingError(kGlobal, "the module made no status bar");
    g.global(kGlobal, made);
  }
  // This runs also when the global already existed. Passing true puts the real counts in place
  // without a roll up from 0.
  updateStatusBar(true);
}

}  // namespace morvane
