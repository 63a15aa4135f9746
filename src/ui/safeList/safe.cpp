/*
 * Draws a strongbox tile and moves coins between its row and the cash. `build` lays out picture,
 * label and touch area and passes touches to the grid's callbacks. `open`, `close` and `firstOpen`
 * share one path: set `busy`, move the coins, save the user, refresh the grid, show the effects.
 * They work in tasks and hold tile and grid weakly, because either can vanish before a step runs.
 * The grid ignores releases on a busy tile, so a path that ends an action has to clear `busy`.
 */
#include "src/ui/safeList/safe.hpp"

#include "engine/display/shapes.hpp"
#include "lib/cowork.hpp"
#include "lib/helpers.hpp"
#include "lib/i18n.hpp"
#include "lib/motion.hpp"
#include "lib/timing.hpp"
#include "lib/ui/_EMITTER.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/ui/primitives.hpp"
#include "lib/uiEx.hpp"
#include "lib/vantleEx.hpp"
#include "src/_USER.hpp"
#include "src/dialog/panel.hpp"
#include "src/ui/safeList.hpp"

namespace morvane {

namespace {

constexpr const char* kModule = "src.ui.safeList.safe";
constexpr double kPictureY = -8, kLabelY = 30;

double cash() { return USER().data().coin(); }

void addCash(double amount) { USER().call("add", Json::array({"coin", amount})); }

// A burst of the particle type at the tile, removed once it has faded.
void burst(eng::Group& tile, const char* type, double rate, double durationMs) {
  auto emitter = EMITTER(EmitterOptions{.particle = {{"name", type}, {"rate", rate}},
                                        .loop = false,
                                        .autoStart = false,
                                        .set = {.y = kPictureY, .parent = &tile}});
  if (!emitter) return;
  emitter->start(durationMs);
  std::weak_ptr<eng::DisplayObject> weak = emitter;
  // The emitter stays 1500 ms longer than it emits, so the last particles can fade: a 200 ms burst
  // is removed after 1700 ms. The weak reference covers a tile that goes earlier.
  timer::delay(durationMs + 1500, [weak](const eng::TimerEvent&) {
    if (auto e = weak.lock()) e->removeSelf();
  });
}

// Runs `step` with the tile and the grid when both are still there.
template <class F>
bool withBoth(const std::weak_ptr<SafeTile>& tile, const std::weak_ptr<SafeGrid>& grid, F step) {
  // Both locks last while `step` runs, so neither object can vanish inside it. A step therefore
  // must not wait; the callers keep their waits outside.
  auto t = tile.lock();
  auto g = grid.lock();
  if (!t || !g) return false;
  step(*t, *g);
  return true;
}

std::weak_ptr<SafeGrid> weakGrid(SafeGrid& grid) {
  return std::static_pointer_cast<SafeGrid>(grid.shared_from_this());
}

}  // namespace

std::string safeAmountText(double amount) { return amount < 1000 ? numberToText(amount) : data::moneyText(amount); }

std::shared_ptr<SafeTile> SafeTile::make(SafeTileOptions options) {
  auto tile = std::make_shared<SafeTile>();
  tile->build(options);
  return tile;
}

bool SafeTile::inUse() const { return data && data->status == data::status::normal; }

void SafeTile::build(const SafeTileOptions& o) {
  data = o.data;
  // Set before `setText`, which fits the label to this width: a cell of 80 leaves 76 for the text.
  labelWidth_ = o.touchWidth - 4;
  setPosition(o.x, o.y);
  setId("groupSafe" + std::to_string(data ? data->id : 0));
  setVisible(data && data->status != data::status::disabled);

  pictureHolder = std::make_shared<eng::Group>();
  pictureHolder->setId("picture");
  pictureHolder->setY(kPictureY);
  insert(pictureHolder);
  label = BITMAP_LABEL({.text = "", .font = "safe", .fontSize = kFontSize, .set = {.y = kLabelY, .id = "label", .parent = this}});

  // Inserted after picture and label, so it lies over them. It has alpha 0, and `isHitTestable`
  // keeps it receiving touches all the same.
  auto area = std::make_shared<eng::Rect>(o.touchWidth, o.touchHeight);
  area->setId("touch");
  insert(area);
  // The touch area is a child of the tile, so its handlers hold the tile weakly to avoid a cycle.
  // An empty callback is skipped.
  std::weak_ptr<SafeTile> weak = std::static_pointer_cast<SafeTile>(shared_from_this());
  const auto handler = [weak](const std::function<void(SafeTile&)>& fn) {
    return TouchHandler([weak, fn](eng::TouchEvent&) {
      if (auto t = weak.lock(); t && fn) fn(*t);
    });
  };
  set(eng::DisplayPtr(area), SetOptions{.alpha = 0,
                                        .isHitTestable = true,
                                        .onPress = handler(o.onPressSafe),
                                        .onRelease = handler(o.onReleaseSafe),
                                        .onCancel = handler(o.onCancelSafe)});
  touch = area;

  if (!data) return;
  // In use, the picture is closed with coins and empty without; any other status shows the sale
  // frame.
  setImg(inUse() ? (data->coin > 0 ? data->sheetIdx.close : data->sheetIdx.empty) : kSafeSaleFrame);
  setText(data->coin, data->size);
  setGrey(inUse() && data->coin <= 0 && cash() <= 0);
}

void SafeTile::setImg(int frame) {
  frame_ = frame;
  if (picture) picture->removeSelf();
  picture = IMG(ImgOptions{.image = {.sheetName = "safe", .sheetIdx = frame},
                           .set = {.scale = ScaleValue(kPictureScale), .parent = pictureHolder.get()}});
  // The tint belonged to the picture just removed, so a greyed tile has to tint the new one too.
  if (picture && grey_) picture->setFillColor({0.5, 0.5, 0.5, 1});
}

void SafeTile::setText(double coins, double size) {
  if (!label) return;
  // A strongbox in use shows content and size, such as 500/800; one not in use shows just the
  // size, 800.
  label->setText(inUse() ? safeAmountText(coins) + "/" + safeAmountText(size) : safeAmountText(size));
  // A long amount is scaled down to the cell's width, so that neighbouring labels stay apart.
  label->setScale(1, 1);
  dialog::fitWidth(*label, labelWidth_);
}

void SafeTile::setGrey(bool grey) {
  grey_ = grey;
  if (picture) picture->setFillColor(grey ? eng::Color{0.5, 0.5, 0.5, 1} : eng::Color{1, 1, 1, 1});
}

// Sets the row to 0 before paying out, so a second call finds nothing: with 500 held, the first
// call returns 500 and the next 0. The negated comparison also turns away a NaN.
double SafeTile::withdrawCoins() {
  if (!data) return 0;
  const double c = data->coin;
  if (!(c > 0)) return 0;
  data->coin = 0;
  addCash(c);
  return c;
}

// The check for held coins comes first, so a filled strongbox gives 0 even without cash, and -1 is
// left for an empty one that can't be filled. With size 1000 and 300 in cash it takes 300 and
// leaves none; with 5000 in cash it takes 1000 and leaves 4000.
double SafeTile::depositCoins() {
  if (!data || data->coin > 0) return 0;
  const double have = cash();
  if (!(have > 0)) return -1;
  const double amount = data->size <= have ? data->size : have;
  data->coin = amount;
  addCash(-amount);
  return amount;
}

void SafeTile::open(SafeGrid& grid) {
  // Set before the task is started, so a second tap is refused from here on.
  busy = true;
  std::weak_ptr<SafeTile> tile = std::static_pointer_cast<SafeTile>(shared_from_this());
  std::weak_ptr<SafeGrid> owner = weakGrid(grid);
  SYNC(
      [tile, owner] {
        withBoth(tile, owner, [](SafeTile& t, SafeGrid& g) {
          if (t.withdrawCoins() <= 0) {
            t.busy = false;
            return;
          }
          USER().save();
          g.updateSafeInfo();
          t.setText(t.data->coin, t.data->size);
          t.openEffects();
          if (cash() > 0) g.setAllSafeImgStatus(true);
          t.busy = false;
        });
      },
      "safe:open");
}

// Starts the effects and returns without waiting; the added objects are removed by their own
// callbacks or timers, through weak references.
void SafeTile::openEffects() {
  auto light = IMG(ImgOptions{.image = {.path = "img/ui/light/light_bank.png"},
                              .set = {.width = 200, .height = 200, .y = kPictureY, .tint = {1, 0.8, 0.7},
                                      .blendMode = "add", .alpha = 0, .parent = this}});
  if (light) {
    std::weak_ptr<eng::DisplayObject> weak = light;
    transition::play(light, TransitionChain{.steps = {{.alpha = 0.7, .time = 100}, {.alpha = 0, .rotation = 3, .time = 800}},
                                            .onComplete = [weak] {
                                              if (auto o = weak.lock()) o->removeSelf();
                                            }});
  }
  if (auto sprite = SPRITE(SpriteOptions{.name = "light", .set = {.y = kPictureY, .blendMode = "add", .parent = this}})) {
    sprite->play();
    std::weak_ptr<eng::DisplayObject> weak = sprite;
    timer::delay(500, [weak](const eng::TimerEvent&) {
      if (auto o = weak.lock()) o->removeSelf();
    });
  }
  setImg(data->sheetIdx.empty);
  // The door flies off along a random curve, turning.
  if (eng::Group* into = parent()) {
    // The door goes into the tile's parent, so its start is given in the parent's coordinates. It
    // neither follows nor scales with the tile, which `firstOpen` has swollen at this moment.
    auto door = IMG(ImgOptions{.image = {.path = "img/safe/safe_" + data->color + "_door.png"},
                               .set = {.width = 70, .height = 70, .x = x(), .y = y() + kPictureY, .parent = into}});
    if (door) {
      std::weak_ptr<eng::DisplayObject> weak = door;
      const double side = dice(0, 1) ? 1 : -1;
      motion().play(door, MotionOptions{.x2 = x() + side * static_cast<double>(dice(80, 160)),
                                        .y2 = y() + static_cast<double>(dice(120, 220)),
                                        .time = 1000,
                                        .rotation = side * static_cast<double>(dice(360, 450)),
                                        .timeFadeout = 300,
                                        .onComplete = [weak] {
                                          if (auto o = weak.lock()) o->removeSelf();
                                        }});
    }
  }
  burst(*this, "safe_coin_open", 60, 200);
  burst(*this, "safe_flare_open", 50, 300);
  dialog::playSound("coin");
}

void SafeTile::close(SafeGrid& grid) {
  busy = true;
  std::weak_ptr<SafeTile> tile = std::static_pointer_cast<SafeTile>(shared_from_this());
  std::weak_ptr<SafeGrid> owner = weakGrid(grid);
  SYNC(
      [tile, owner] {
        bool carryOn = false;
        withBoth(tile, owner, [&carryOn](SafeTile& t, SafeGrid& g) {
          const double moved = t.depositCoins();
          // `showNotEnoughCoin` clears `busy` itself, after 500 ms.
          if (moved < 0) return t.showNotEnoughCoin();
          if (moved == 0) {
            t.busy = false;
            return;
          }
          USER().save();
          g.updateSafeInfo();
          t.setText(t.data->coin, t.data->size);
          t.setGrey(false);
          // Grey is lifted before this, as `setImg` would otherwise tint the new frame.
          t.setImg(t.data->sheetIdx.open);
          if (cash() <= 0) g.setAllSafeImgStatus(false);
          burst(t, "safe_coin_close", 100, 200);
          burst(t, "safe_flare_close", 50, 300);
          carryOn = true;
        });
        if (!carryOn) return;
        // The waits stand outside `withBoth`, so no strong reference is kept across them. The door
        // stays open for 400 + 100 ms, and its sound starts 100 ms before the closed frame
        // appears.
        WAIT(400);
        dialog::playSound("close_door");
        WAIT(100);
        auto t = tile.lock();
        if (!t) return;
        t->setImg(t->data->sheetIdx.close);
        // A nudge of 1 unit and back to the exact start; `busy` ends with it, so a tap can't
        // interrupt the closing.
        const double x0 = t->x(), y0 = t->y();
        std::weak_ptr<SafeTile> weak = tile;
        transition::play(t, TransitionChain{.steps = {{.x = x0 + 1, .y = y0 - 1, .time = 100}, {.x = x0, .y = y0, .time = 100}},
                                            .onComplete = [weak] {
                                              if (auto o = weak.lock()) o->busy = false;
                                            }});
      },
      "safe:close");
}

// Takes about 550 ms: a wait of 50, then 300 in which the tile swells, then 200 while it shrinks
// and the glow fades. The parameter `grid` is used only before the first wait; afterwards the weak
// references decide whether to go on.
void SafeTile::firstOpen(SafeGrid& grid) {
  busy = true;
  auto glow = IMG(ImgOptions{.image = {.sheetName = "safe", .sheetIdx = data->sheetIdx.close},
                             .set = {.y = kPictureY, .scale = ScaleValue(kPictureScale), .blendMode = "add", .alpha = 0,
                                     .parent = this}});
  std::weak_ptr<SafeTile> tile = std::static_pointer_cast<SafeTile>(shared_from_this());
  std::weak_ptr<SafeGrid> owner = weakGrid(grid);
  std::weak_ptr<eng::DisplayObject> weakGlow = glow;
  WAIT(50);
  if (auto t = tile.lock()) {
    transition::play(t, TransitionParams{.xScale = 1.3, .yScale = 1.3, .time = 200});
    if (auto g = weakGlow.lock()) transition::play(g, TransitionParams{.alpha = 0.3, .time = 200});
  }
  WAIT(300);
  if (!withBoth(tile, owner, [](SafeTile& t, SafeGrid& g) {
        if (t.withdrawCoins() > 0) {
          USER().save();
          g.updateSafeInfo();
          t.setText(t.data->coin, t.data->size);
          t.openEffects();
          if (cash() > 0) g.setAllSafeImgStatus(true);
        }
        // Stands outside the check, so the tile shrinks back even when there were no coins to
        // withdraw.
        transition::play(t.shared_from_this(), TransitionParams{.xScale = 1, .yScale = 1, .time = 200});
      }))
    return;
  if (auto g = weakGlow.lock()) transition::play(g, TransitionParams{.alpha = 0, .time = 200});
  WAIT(200);
  if (auto g = weakGlow.lock()) g->removeSelf();
  if (auto t = tile.lock()) t->busy = false;
}

void SafeTile::showNotEnoughCoin() {
  busy = true;
  if (eng::Group* into = parent()) {
    auto warning = IMG(ImgOptions{.image = {.path = _("language/zh_tw/safe_warning.png")},
                                  .set = {.x = x(), .y = y() - 20, .scale = ScaleValue(0.32), .alpha = 0.2, .parent = into}});
    if (warning) {
      std::weak_ptr<eng::DisplayObject> weak = warning;
      motion().play(warning, MotionOptions{.x2 = x(),
                                           .y2 = y() - 70,
                                           .cx1 = x() + 20,
                                           .cy1 = y() - 30,
                                           .cx2 = x() - 20,
                                           .cy2 = y() - 50,
                                           .time = 1100,
                                           .timeFadein = 500,
                                           .timeFadeout = 200,
                                           .onComplete = [weak] {
                                             if (auto o = weak.lock()) o->removeSelf();
                                           }});
    }
  }
  dialog::playSound("rival_wrong");
  std::weak_ptr<SafeTile> tile = std::static_pointer_cast<SafeTile>(shared_from_this());
  // Frees the tile after 500 ms, while the warning floats on until 1100 ms, so a new tap is taken
  // before it is gone.
  timer::delay(500, [tile](const eng::TimerEvent&) {
    if (auto t = tile.lock()) t->busy = false;
  });
}

void registerSafeTileModule() {
  registerModule(kModule, [] {
    return std::any(UiConstructor([](UiRecord& record) -> eng::DisplayPtr {
      SafeTileOptions o;
      // Without matching typed options the defaults apply: no row, hence a hidden tile with the id
      // groupSafe0 and no picture.
      if (const auto* typed = std::any_cast<SafeTileOptions>(&record.typed)) o = *typed;
      return SafeTile::make(std::move(o));
    }));
  });
}

}  // namespace morvane
