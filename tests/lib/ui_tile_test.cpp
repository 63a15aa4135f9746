/*
 * Tests the two kinds of home tile, _TILE and _TILE_V2, for touch, locking, badges, geometry and
 * pictures. The fixture's make() builds either kind with recording handlers and gives it its box,
 * after which touches go through the scene driver and the clock is advanced to let fades finish.
 * Tests that cover both kinds loop over kKinds and remove each tile before the next takes its
 * place.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "lib/ui/_TILE.hpp"
#include "lib/ui/highlight.hpp"
#include "lib/ui_core.hpp"
#include "tests/lib/ui_support.hpp"

namespace {

using namespace morvane;
using eng::TouchPhase;

// Names the 12 × 6 picture that UiRuntime writes to its documents root, so these tiles need no
// shipped art.
const Json kPicture = {{"t", "_IMG"}, {"path", "d.png"}, {"dir", "doc"}};

using MakeTile = std::function<std::shared_ptr<Tile>(TileOptions)>;
// Index 0 is _TILE and index 1 is _TILE_V2; several tests pick a kind by that position. The
// spelled-out return type gives both factories the same signature.
const std::vector<std::pair<const char*, MakeTile>> kKinds = {
    {"_TILE", [](TileOptions o) -> std::shared_ptr<Tile> { return TILE(std::move(o)); }},
    {"_TILE_V2", [](TileOptions o) -> std::shared_ptr<Tile> { return TILE_V2(std::move(o)); }}};

// A tile of 100 × 80 at (-50, -40) in the shown scene whose handlers record their calls.
struct HomeTilesTouch : ::testing::Test {
  morvane::testing::UiRuntime ui;
  std::vector<std::string> calls;

  // Title, subtitle and handlers passed in o are overwritten. The picture is filled in when o has
  // neither img nor imgObject.
  std::shared_ptr<Tile> make(const MakeTile& kind = kKinds[0].second, TileOptions o = {}) {
    o.title = "好友";
    o.subtitle = "FRIENDS";
    if (o.img.is_null() && !o.imgObject) o.img = kPicture;
    o.onPress = [this](eng::TouchEvent&) { calls.push_back("press"); };
    o.onRelease = [this](eng::TouchEvent&) { calls.push_back("release"); };
    o.onCancel = [this](eng::TouchEvent&) { calls.push_back("cancel"); };
    auto tile = kind(std::move(o));
    // The box runs from (-50, -40) to (50, 40), so the default touch point (0, 0) hits its middle.
    tile->onResize({.x = -50, .y = -40, .w = 100, .h = 80});
    return tile;
  }
  eng::DisplayPtr highlightOf(const std::shared_ptr<Tile>& tile) const {
    const HighlightState* s = highlightState(tile);
    // The state holds the highlight weakly: the result is null both before a press and after the
    // faded object is gone.
    return s ? s->activeHighlight.lock() : nullptr;
  }
  bool cancelling(const std::shared_ptr<Tile>& tile) const {
    const HighlightState* s = highlightState(tile);
    return s && s->isHighlightCancelling;
  }
  void touch(TouchPhase phase, double x = 0, double y = 0) { ui.sb.driver.touch(phase, x, y); }
  // The tile must have a badge, since it is dereferenced without a check. "(none)" stands for a
  // label that is absent or of another type.
  static std::string badgeText(const Tile& tile) {
    auto label = std::dynamic_pointer_cast<BitmapLabel>(field(*tile.badge, "label"));
    return label ? label->text() : "(none)";
  }
};

TEST_F(HomeTilesTouch, PressHighlightsTheTileAndReleaseKeepsIt) {
  auto tile = make();
  const double w = tile->width(), h = tile->height();
  touch(TouchPhase::Began);
  EXPECT_EQ(calls, std::vector<std::string>{"press"});
  eng::DisplayPtr hl = highlightOf(tile);
  ASSERT_TRUE(hl);
  EXPECT_EQ(hl->parent(), tile.get());
  EXPECT_EQ(hl->blendMode(), eng::BlendMode::Add);
  // The highlight is 1 narrower and 6 lower than the tile but starts at the same top left corner.
  EXPECT_EQ(hl->width(), w - 1);
  EXPECT_EQ(hl->height(), h - 6);
  EXPECT_EQ(hl->contentBounds().xMin, -50);
  EXPECT_EQ(hl->contentBounds().yMin, -40);
  touch(TouchPhase::Ended);
  EXPECT_EQ(calls, (std::vector<std::string>{"press", "release"}));
  ui.sb.driver.advance(300);
  // A release does not start the fade; the same object is still there 300 ms later.
  EXPECT_EQ(highlightOf(tile), hl) << "the tile module hides it";
  EXPECT_FALSE(cancelling(tile));
}

TEST_F(HomeTilesTouch, SlidingOffFadesAndCancelsNeverReleases) {
  auto tile = make();
  touch(TouchPhase::Began);
  // Still within the box, so the press goes on. The next move, to x = 120, is well past the right
  // edge at 50.
  touch(TouchPhase::Moved, 10, 10);
  EXPECT_FALSE(cancelling(tile));
  touch(TouchPhase::Moved, 120, 0);
  EXPECT_TRUE(cancelling(tile));
  touch(TouchPhase::Ended, 120, 0);
  // The cancel takes the place of the release, so the touch ending outside adds no call.
  EXPECT_EQ(calls, (std::vector<std::string>{"press", "cancel"}));
  ui.sb.driver.advance(150);
  EXPECT_FALSE(highlightOf(tile));
}

TEST_F(HomeTilesTouch, ALockedTileSwallowsTouchesAndGreysItsPicture) {
  for (const auto& [name, kind] : kKinds) {
    SCOPED_TRACE(name);
    calls.clear();
    auto tile = make(kind);
    tile->lock();
    // Kept in its own pointer so that it can still be asked after unlock() whether it was removed.
    const auto cover = tile->rectLock;
    ASSERT_TRUE(cover);
    EXPECT_EQ(tile->indexOf(cover.get()), 6);
    EXPECT_EQ(cover->x(), -0.5);
    EXPECT_EQ(cover->width(), 100);
    // 5 less than the height of 80. A later doResize() gives the cover the full height, as
    // DoResizeTable shows.
    EXPECT_EQ(cover->height(), 75);
    EXPECT_EQ(cover->fill().color, (eng::Color{0, 0.05, 0.05, 0.5}));
    ASSERT_TRUE(tile->picture());
    ASSERT_TRUE(tile->picture()->fill().effect);
    EXPECT_EQ(tile->picture()->fill().effect->name, "filter.grayscale");
    EXPECT_FALSE(tile->title->isVisible());
    EXPECT_FALSE(tile->subtitle->isVisible());
    // Not every kind has this shadow, hence the check for null.
    if (tile->containerShadow) {
      EXPECT_FALSE(tile->containerShadow->isVisible());
    }
    if (auto* v2 = dynamic_cast<TileV2*>(tile.get())) {
      // Locking hides the title and subtitle but leaves the underline of _TILE_V2 showing.
      EXPECT_TRUE(v2->underline->isVisible());
    }
    touch(TouchPhase::Began);
    touch(TouchPhase::Ended);
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(highlightOf(tile));
    tile->lock(0.8);
    EXPECT_EQ(tile->rectLock, cover) << "locking a locked tile does nothing";

    tile->unlock();
    EXPECT_TRUE(cover->isRemoved());
    EXPECT_FALSE(tile->picture()->fill().effect);
    EXPECT_TRUE(tile->title->isVisible());
    EXPECT_TRUE(tile->subtitle->isVisible());
    touch(TouchPhase::Began);
    touch(TouchPhase::Ended);
    EXPECT_EQ(calls, (std::vector<std::string>{"press", "release"}));
    // The next kind is built at the same place, so this tile must not stay there to take its
    // touches.
    tile->removeSelf();
  }
}

TEST_F(HomeTilesTouch, BadgeCountsAndFades) {
  auto tile = make();
  const int children = tile->childCount();
  tile->showBadge(1500);
  ASSERT_TRUE(tile->badge);
  // Counts are capped at 999 on the label.
  EXPECT_EQ(badgeText(*tile), "999");
  EXPECT_EQ(tile->indexOf(tile->badge.get()), 6);
  tile->showBadge(5);
  tile->showBadge(5);
  EXPECT_EQ(tile->childCount(), children + 1) << "one badge";
  EXPECT_EQ(badgeText(*tile), "5");

  // A count of 0 acts like hideBadge(): the badge fades first and tile->badge stays set until the
  // fade is over.
  tile->showBadge(0);
  ui.sb.driver.advance(50);
  ASSERT_TRUE(tile->badge);
  EXPECT_LT(tile->badge->alpha(), 1);
  tile->hideBadge();  // meanwhile: still one removal
  auto fading = tile->badge;
  // 50 + 70 = 120 ms after the fade began it is complete, and the second request has not prolonged
  // it.
  ui.sb.driver.advance(70);
  EXPECT_FALSE(tile->badge);
  EXPECT_TRUE(fading->isRemoved());
  EXPECT_EQ(tile->childCount(), children);

  // A count within the fade calls the fade off.
  tile->showBadge(3);
  tile->showBadge(0);
  ui.sb.driver.advance(50);
  tile->showBadge(5);
  // Long enough for the earlier fade to have ended, had it not been called off.
  ui.sb.driver.advance(200);
  ASSERT_TRUE(tile->badge);
  EXPECT_EQ(tile->badge->alpha(), 1);
  EXPECT_EQ(badgeText(*tile), "5");
  EXPECT_EQ(tile->childCount(), children + 1);
  tile->hideBadge();
  tile->hideBadge();
  ui.sb.driver.advance(200);
  EXPECT_EQ(tile->childCount(), children);
  tile->hideBadge();  // without a badge: nothing
}

TEST_F(HomeTilesTouch, ABadgeMadeBeforeTheLockLiesAboveIt) {
  auto tile = make();
  tile->showBadge(2);
  tile->lock();
  EXPECT_GT(tile->indexOf(tile->badge.get()), tile->indexOf(tile->rectLock.get()));
  // The cover goes in at position 6, where the badge was, and pushes the badge up. The lock
  // therefore leaves the count in front.
  EXPECT_EQ(tile->indexOf(tile->rectLock.get()), 6);
}

TEST_F(HomeTilesTouch, DoResizeTable) {
  struct Case {
    // For a height of 80 the container takes 80 - 4 = 76 in _TILE and 80 - 3 = 77 in _TILE_V2.
    const char* kind;
    double containerH, subtitleY;
  };
  const Case cases[] = {{"_TILE", 76, 27}, {"_TILE_V2", 77, 29}};
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(cases[i].kind);
    auto tile = make(kKinds[i].second);
    tile->showBadge(4);
    tile->lock();
    // Read before the resize because _TILE_V2 keeps its shadow width, while _TILE sets it to 100 -
    // 2 = 98.
    const double shadowW = tile->shadow->width();
    tile->doResize({.x = 10, .y = 20, .w = 100, .h = 80, .a = 0.5});
    EXPECT_EQ(tile->x(), 10);
    EXPECT_EQ(tile->alpha(), 0.5);
    EXPECT_EQ(tile->container->width(), 99);
    EXPECT_EQ(tile->container->height(), cases[i].containerH);
    EXPECT_EQ(tile->shadow->y(), 77);
    EXPECT_EQ(tile->shadow->width(), i == 0 ? 98 : shadowW);
    // The badge hangs on the bottom right corner: 100 - 14 = 86 and 80 - 16 = 64.
    EXPECT_EQ(tile->badge->x(), 86);
    EXPECT_EQ(tile->badge->y(), 64);
    EXPECT_EQ(tile->rectLock->height(), 80);
    EXPECT_EQ(tile->title->x(), 4);
    EXPECT_EQ(tile->subtitle->x(), 6);
    EXPECT_EQ(tile->subtitle->y(), cases[i].subtitleY);
    // The picture covers the box.
    const eng::Bounds pic = tile->picture()->contentBounds(), box = tile->container->contentBounds();
    // A 2:1 picture that keeps its proportions must be 152 × 76 to cover a box of 99 × 76, so it
    // sticks out at the sides.
    EXPECT_LE(pic.xMin, box.xMin);
    EXPECT_LE(pic.yMin, box.yMin);
    EXPECT_GE(pic.xMax, box.xMax);
    EXPECT_GE(pic.yMax, box.yMax);
    if (auto* v2 = dynamic_cast<TileV2*>(tile.get())) {
      EXPECT_EQ(v2->underline->x(), 0);
      EXPECT_EQ(v2->underline->y(), 4 + *tile->opt.titleFontSize + 6);
      // Both texts get 8 added, so the wider of the two decides the length of the line.
      EXPECT_EQ(v2->underline->width(),
                std::max(tile->title->width() + 4 + 4, tile->subtitle->width() + 2 + 6));
    } else {
      EXPECT_EQ(tile->containerShadow->width(), 100);
      EXPECT_EQ(tile->containerShadow->x(), -0.5);
    }
    tile->removeSelf();
  }
}

TEST_F(HomeTilesTouch, PicturesAndTheirAlignment) {
  auto tile = make();
  auto first = tile->picture();
  ASSERT_TRUE(first);
  tile->setImg(kPicture);
  EXPECT_EQ(tile->container->childCount(), 2) << "_TILE keeps the earlier picture";
  // picture() gives the first child, so the new picture has to go in before the old one to be
  // found.
  EXPECT_NE(tile->picture(), first) << "the new one is the first child";

  // At 10 × 40 it has to be scaled up to the width of the box and then far exceeds its height,
  // which is what makes top and bottom differ.
  morvane::testing::UiRuntime::png(ui.roots.documents() + "/tall.png", 10, 40);
  const Json tall = {{"t", "_IMG"}, {"path", "tall.png"}, {"dir", "doc"}};
  for (const char* how : {"top", "bottom"}) {
    SCOPED_TRACE(how);
    // The static cast relies on kKinds[1] making a TileV2.
    auto v2 = std::static_pointer_cast<TileV2>(make(kKinds[1].second, {.img = tall, .imgAling = how}));
    const eng::Bounds pic = v2->picture()->contentBounds(), box = v2->container->contentBounds();
    EXPECT_GT(pic.height(), box.height());
    EXPECT_NEAR(pic.centre().x, box.centre().x, 1e-9);
    if (std::string(how) == "top") {
      EXPECT_NEAR(pic.yMin, box.yMin, 1e-9);
    } else {
      EXPECT_NEAR(pic.yMax, box.yMax, 1e-9);
    }
    v2->setImg(kPicture);
    EXPECT_EQ(v2->container->childCount(), 1) << "_TILE_V2 replaces its picture";
    EXPECT_EQ(field(*v2->container, "img"), v2->picture());
    // The named field, the weak pointer and picture() must all move to the new picture together.
    EXPECT_EQ(v2->img.lock(), v2->picture());
    v2->removeSelf();
  }
}

}  // namespace
