/*
 * Builds home screen tiles, sizes them and runs their badge, lock cover and touches. makeTile goes
 * in a fixed order: build makes the parts, setImg puts the picture into the container, the touch
 * protocol is installed, and the set options come last. doResize then places the parts and records
 * the size in `laidOut_`, from which a badge or lock cover made later takes its own. Both exist
 * only while needed, and their pointers double as the state: null means not shown or not locked.
 */
#include "lib/ui/_TILE.hpp"

#include <algorithm>
#include <utility>

#include "lib/timing.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/ui/decor.hpp"
#include "lib/ui/highlight.hpp"
#include "lib/ui/primitives.hpp"
#include "lib/uiEx.hpp"
#include "lib/ui_core.hpp"

namespace morvane {

namespace {

constexpr int kBadgePosition = 6;  // child position of the badge and the lock cover
constexpr double kBadgeMax = 999;

// A picture of the resources anchored at its top-left corner; the engine's placeholder of that
// height when the file is missing.
eng::DisplayPtr artImage(const std::string& path, double height, double alpha, eng::Group* parent) {
  SetOptions look{.height = height, .anchor = eng::Point{0, 0}, .alpha = alpha, .parent = parent};
  eng::DisplayPtr img = IMG(ImgOptions{.image = {.texture = ImgTexture(path)}, .set = look});
  // Without an image object from IMG a plain one takes its place, so the callers can size and move
  // the result without a null check.
  if (!img) img = set(std::make_shared<eng::Image>(path, "", eng::Size{64, height}), look);
  return img;
}

}  // namespace

// ---------------------------------------------------------------- construction

void makeTile(const std::shared_ptr<Tile>& tile, TileOptions o) {
  tile->opt = std::move(o);
  TileOptions& opt = tile->opt;
  // Both font sizes must be settled here, since build dereferences them.
  if (!opt.titleFontSize) opt.titleFontSize = getFontSize("+5");
  if (!opt.subtitleFontSize) opt.subtitleFontSize = getFontSize("-4");
  tile->build();
  // A description wins over a ready object. Either is taken out of `opt` as it is used, so the
  // options do not hold on to the picture. setImg is virtual, so a tile module's own version runs.
  if (!opt.img.is_null()) {
    Json img = std::move(opt.img);
    opt.img = nullptr;
    tile->setImg(img);
  } else if (opt.imgObject) {
    tile->setImg(std::exchange(opt.imgObject, nullptr));
  }
  // The handlers are kept on the tile itself, so they hold it weakly; a shared pointer would keep
  // it alive for good. Once the tile is gone they answer true.
  std::weak_ptr<Tile> weak = tile;
  installTouchProtocol(
      *tile,
      [weak](eng::TouchEvent& e) {
        auto t = weak.lock();
        return t ? t->press(e) : true;
      },
      [weak](eng::TouchEvent& e) {
        auto t = weak.lock();
        return t ? t->release(e) : true;
      },
      [weak](eng::TouchEvent& e) {
        auto t = weak.lock();
        return t ? t->cancel(e) : true;
      });
  SetOptions s = opt.set;
  opt.set = {};
  // Touch handlers in the set options are dropped: the tile calls only the three in `opt`.
  s.onPress = s.onRelease = s.onCancel = {};
  defaultParentOf(s);
  set(tile, std::move(s));
}

std::shared_ptr<Tile> TILE(TileOptions options) {
  auto tile = std::make_shared<Tile>();
  makeTile(tile, std::move(options));
  return tile;
}

// The V2 look has no container shadow, has white titles at full alpha and gains an underline. The
// cast to TileV2 works because build runs on a finished object; in the constructor of Tile it
// would give null.
void Tile::build() {
  shadow = artImage("img/ui/shadow/tile_drop.png", 5, 0.3, this);
  container = CONTAINER({.width = 64, .height = 64, .set = {.anchor = eng::Point{0, 0}, .parent = this}});
  if (!v2_) containerShadow = artImage("img/ui/shadow/tile.png", 64, 1, this);
  const ColorValue white = v2_ ? ColorValue{1, 1, 1} : ColorValue{};
  title = LABEL({.text = opt.title.value_or(""),
                 .align = "left",
                 .fontSize = *opt.titleFontSize,
                 .color = white,
                 .set = {.anchor = eng::Point{0, 0}, .alpha = v2_ ? 1 : 0.9, .parent = this}});
  subtitle = BITMAP_LABEL({.text = opt.subtitle.value_or(""),
                           .font = "droid",
                           .fontSize = *opt.subtitleFontSize,
                           .align = "left",
                           .spacing = 1,
                           .color = white,
                           .set = {.anchor = eng::Point{0, 0}, .alpha = v2_ ? 1 : 0.7, .parent = this}});
  placeTitles();
  if (auto* v2 = dynamic_cast<TileV2*>(this))
    v2->underline = RECT({.set = {.width = 1, .height = 1, .anchor = eng::Point{0, 0},
                                  .fillColor = ColorValue{1, 1, 1, 0.5}, .parent = this}});
}

// The subtitle hangs from the title, so the title must be placed first. The default offsets put
// them at (4, 4) and (6, 27), or (6, 29) for V2.
void Tile::placeTitles() {
  title->setPosition(opt.titleOffset.x, opt.titleOffset.y);
  subtitle->setPosition(title->x() + opt.subtitleOffset.x, title->y() + opt.subtitleOffset.y + (v2_ ? 2 : 0));
}

// ---------------------------------------------------------------- layout

void Tile::doResize(const TileRect& r) {
  // Kept for showBadge and lock, which may come long after the layout. For a tile of 100 by 80 the
  // steps below give a shadow 98 wide at y 77, a container of 99 by 76 and a badge at (86, 64).
  laidOut_ = eng::Size{r.w, r.h};
  setPosition(r.x, r.y);
  setAlpha(r.a);
  shadow->setWidth(r.w - 2);
  shadow->setY(r.h - 3);
  container->setSize(r.w - 1, r.h - 4);
  // The fit depends on the container's size, so it is done again after each change of it.
  if (eng::DisplayPtr pic = picture()) scaleToFit(pic.get(), *container, 0.01);
  placeTitles();
  containerShadow->setWidth(r.w);
  containerShadow->setPosition(-0.5, -0.5);
  if (badge) badge->setPosition(r.w - 14, r.h - 16);
  if (rectLock) rectLock->setSize(r.w, r.h);
}

// ---------------------------------------------------------------- picture

eng::DisplayPtr Tile::picture() const { return container ? container->child(1) : nullptr; }

void Tile::setImg(const Json& description) {
  Json d = description;
  // Only an object can carry a z-index; other descriptions go on unchanged.
  if (d.is_object()) d["zindex"] = 1;
  toui(container.get(), d);
}

void Tile::setImg(const eng::DisplayPtr& object) {
  // Goes in as the first child, so picture() finds the newest one. It is fitted to the box at the
  // next doResize.
  if (object) container->insert(1, object);
}

// ---------------------------------------------------------------- badge and lock

void Tile::showBadge(double count) {
  // Written as a negation so that NaN hides the badge too.
  if (!(count > 0)) {
    hideBadge();
    return;
  }
  const std::string text = numberToText(std::min(count, kBadgeMax));
  if (badge) {
    // A fade under way is called off: the badge stays.
    transition::cancel(std::exchange(badgeFade_, nullptr));
    // A cancelled fade may have left the badge half transparent.
    badge->setAlpha(1);
    if (auto label = std::dynamic_pointer_cast<BitmapLabel>(field(*badge, "label"))) label->setText(text);
    return;
  }
  // Before the first doResize there is no recorded size, so the group's own is used.
  const eng::Size size = laidOut_.value_or(eng::Size{width(), height()});
  badge = GROUP({.set = {.x = size.width - 14, .y = size.height - 16, .parent = this, .index = kBadgePosition}});
  if (v2_)
    ROUND_RECT({.corner = 1, .set = {.width = 20, .height = 15, .fillColor = "#b00", .parent = badge.get()}});
  else
    RECT({.set = {.width = 20, .height = 13, .fillColor = "#b00", .parent = badge.get()}});
  BITMAP_LABEL({.text = text,
                .font = "title",
                .fontSize = v2_ ? 14.0 : 12.0,
                .spacing = 0,
                .color = ColorValue{0.9, 0.8, 0.8},
                .set = {.id = "label", .parent = badge.get()}});
}

void Tile::hideBadge() {
  // One fade at a time: a second call while it runs changes nothing. The badge stays in place
  // until the fade ends, so showBadge can still take it back.
  if (!badge || badgeFade_) return;
  std::weak_ptr<Tile> weak = std::static_pointer_cast<Tile>(shared_from_this());
  badgeFade_ = transition::play(badge, TransitionParams{.alpha = 0, .time = 100, .onComplete = [weak] {
                                                          auto self = weak.lock();
                                                          if (!self || !self->badge) return;
                                                          // Both fields are emptied, so the next showBadge
                                                          // builds a new badge and a later hideBadge is not
                                                          // held up by a finished fade.
                                                          self->badgeFade_ = nullptr;
                                                          std::exchange(self->badge, nullptr)->removeSelf();
                                                        }});
}

void Tile::setTitlesVisible(bool on) {
  title->setVisible(on);
  subtitle->setVisible(on);
  if (containerShadow) containerShadow->setVisible(on);
}

void Tile::lock(double alpha) {
  // A locked tile keeps its first cover; a new alpha takes effect only after unlock.
  if (rectLock) return;
  const eng::Size size = laidOut_.value_or(eng::Size{width(), height()});
  rectLock = RECT({.set = {.width = size.width,
                           .height = size.height - 5,
                           .anchor = eng::Point{0, 0},
                           .x = -0.5,
                           .y = -0.5,
                           .fillColor = ColorValue{0, 0.05, 0.05, alpha},
                           .noTouch = true,
                           .parent = this,
                           .index = kBadgePosition}});
  // Greys the picture present now; one set while locked is not greyed here.
  if (eng::DisplayPtr pic = picture()) pic->setFillEffect(eng::FillEffect{.name = "filter.grayscale"});
  setTitlesVisible(false);
}

void Tile::unlock() {
  if (!rectLock) return;
  std::exchange(rectLock, nullptr)->removeSelf();
  // Clears whatever fill effect the picture has, not only the grey.
  if (eng::DisplayPtr pic = picture()) pic->setFillEffect(std::nullopt);
  setTitlesVisible(true);
}

// ---------------------------------------------------------------- touch

bool Tile::press(eng::TouchEvent& e) {
  // The highlight comes up before the caller's handler, whatever that returns. Without a handler
  // the press counts as handled, as in release and cancel.
  auto self = std::static_pointer_cast<Tile>(shared_from_this());
  showHighlight(self, *this,
                HighlightOptions{.padding = {-1, -6}, .corner = 0, .anchor = eng::Point{0, 0}});
  return opt.onPress ? opt.onPress(e) : true;
}

bool Tile::release(eng::TouchEvent& e) { return opt.onRelease ? opt.onRelease(e) : true; }

bool Tile::cancel(eng::TouchEvent& e) {
  // Takes away the highlight that press put up, before the caller hears of the cancel.
  morvane::hideHighlight(shared_from_this());
  return opt.onCancel ? opt.onCancel(e) : true;
}

}  // namespace morvane
