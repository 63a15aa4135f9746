/*
 * Exercises the display tree: child order, moving and removing, coordinates, text and image sizes,
 * and the lifetime of objects. Children are shared pointers, and removal is final, whereas
 * inserting into another group only moves the object. Most tests create an engine first because
 * stage(), the text measurer and the image size reader belong to the surrounding context. Expected
 * coordinates are worked out by hand from position, rotation, scale and anchor. The image tests
 * write small hand-made files, so header reading is checked without real pictures.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/core/device.hpp"
#include "engine/display/group.hpp"
#include "engine/display/image.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/snapshot.hpp"
#include "engine/display/text.hpp"

namespace {

using namespace eng;

// Lists the ids from the bottom child to the top one, the order of children().
std::vector<std::string> ids(const Group& g) {
  std::vector<std::string> out;
  for (auto& c : g.children()) out.push_back(c->id());
  return out;
}

std::shared_ptr<Rect> rect(const std::string& id, double w = 10, double h = 10) {
  auto r = std::make_shared<Rect>(w, h);
  r->setId(id);
  return r;
}

TEST(DisplayTree, InsertPositionsCountFromOneAtTheBottomAndMovesBetweenParents) {
  Engine e;
  auto g = std::make_shared<Group>();
  auto other = std::make_shared<Group>();
  g->insert(rect("a"));
  g->insert(rect("c"));
  // Whatever stands at the position moves up: "c" goes from 2 to 3.
  g->insert(2, rect("b"));
  g->insert(99, rect("d"));  // clamped on top
  g->insert(1, rect("z"));
  EXPECT_EQ(ids(*g), (std::vector<std::string>{"z", "a", "b", "c", "d"}));
  EXPECT_EQ(g->child(2)->id(), "a");
  // Positions run from 1 to the child count; one past the end gives null instead of throwing.
  EXPECT_EQ(g->child(6), nullptr);

  // Moving "z" to the front gives a, b, c, d, z. Only then is child 4 "d", which goes to the back,
  // so the order of these two calls matters.
  g->toFront(g->child(1).get());
  g->toBack(g->child(4).get());
  EXPECT_EQ(ids(*g), (std::vector<std::string>{"d", "a", "b", "c", "z"}));

  int finalized = 0;
  auto b = g->child(3);
  b->addListener("finalize", [&](Event&) { return ++finalized, false; });
  other->insert(b);  // moving is not removing
  EXPECT_EQ(b->parent(), other.get());
  EXPECT_EQ(ids(*g), (std::vector<std::string>{"d", "a", "c", "z"}));
  EXPECT_EQ(finalized, 0);
  EXPECT_FALSE(b->isRemoved());

  EXPECT_THROW(b->parent()->insert(other), std::invalid_argument);  // into itself
  EXPECT_THROW(other->insert(nullptr), std::invalid_argument);
}

TEST(DisplayTree, RemovalFinalizesTheSubtreeExactlyOnceAndHandlesSeeItGone) {
  Engine e;
  auto root = std::make_shared<Group>();
  auto inner = std::make_shared<Group>();
  auto leaf = rect("leaf");
  auto snap = std::make_shared<Snapshot>(20, 20);
  auto inSnap = rect("inSnap");
  // A snapshot keeps its content in an inner group, so removal has to reach through that group as
  // well.
  snap->group()->insert(inSnap);
  inner->insert(leaf);
  inner->insert(snap);
  root->insert(inner);
  stage().insert(root);

  std::vector<std::string> order;
  // Raw pointers on purpose: a shared pointer held by a listener would keep the object alive and
  // spoil the expiry check at the end.
  const std::vector<std::pair<DisplayObject*, std::string>> named = {
      {root.get(), "root"}, {inner.get(), "inner"}, {leaf.get(), "leaf"}, {snap.get(), "snap"}, {inSnap.get(), "inSnap"}};
  for (auto& [o, name] : named)
    o->addListener("finalize", [&order, o = o, name = name](Event& ev) {
      EXPECT_EQ(ev.target, o);
      EXPECT_TRUE(o->isRemoved());
      order.push_back(name);
      return false;
    });
  std::weak_ptr<DisplayObject> weakLeaf = leaf;
  leaf.reset();

  root->removeSelf();
  // Repeated removal must be harmless and must not run the listeners again, which the exact list
  // below proves.
  root->removeSelf();
  stage().remove(root);
  // A parent comes before its children, and siblings follow in the order they were inserted.
  EXPECT_EQ(order, (std::vector<std::string>{"root", "inner", "leaf", "snap", "inSnap"}));
  EXPECT_EQ(stage().childCount(), 0);
  // The leaf's own handle is gone, but the remaining handles to the removed tree still keep it
  // alive, so lock() gives an object here.
  EXPECT_TRUE(weakLeaf.lock()->isRemoved());
  EXPECT_THROW(stage().insert(root), std::invalid_argument);
  root.reset();
  inner.reset();
  snap.reset();
  EXPECT_TRUE(weakLeaf.expired());  // nothing keeps a removed subtree alive
}

TEST(DisplayTree, StageOriginIsTheContentCentreAndFollowsTheScreen) {
  Engine e;
  device().setPixelSize(640, 960);
  // 640 x 960 pixels give 320 x 480 content, with its centre at (160, 240). The next size gives
  // 360 x 480, so only x moves.
  EXPECT_EQ(stage().x(), 160);
  EXPECT_EQ(stage().y(), 240);
  device().setPixelSize(768, 1024);
  EXPECT_EQ(stage().x(), 180);
  EXPECT_EQ(stage().y(), 240);
  EXPECT_EQ(stage().contentToStage({180, 240}), (Point{0, 0}));
}

TEST(DisplayTree, CoordinatesFollowPositionRotationScaleAndAnchors) {
  Engine e;
  auto g = std::make_shared<Group>();
  g->setPosition(100, 50);
  g->setRotation(90);  // clockwise: local +x points down the screen
  g->setScale(2, 2);
  auto r = rect("r", 20, 10);
  r->setPosition(10, 0);
  r->setAnchor(0, 0);
  g->insert(r);
  stage().insert(g);

  // The point sits at (10, 0) in the group, (20, 0) after scaling and (0, 20) after the clockwise
  // turn; adding (100, 50) gives (100, 70). The opposite corner goes from (30, 10) through (60,
  // 20) and (-20, 60) to (80, 110).
  const Point p = r->localToStage({0, 0});
  EXPECT_NEAR(p.x, 100, 1e-9);
  EXPECT_NEAR(p.y, 70, 1e-9);
  const Point back = r->stageToLocal(p);
  EXPECT_NEAR(back.x, 0, 1e-9);
  EXPECT_NEAR(back.y, 0, 1e-9);
  const Bounds b = r->contentBounds();
  EXPECT_NEAR(b.xMin, 80, 1e-9);
  EXPECT_NEAR(b.xMax, 100, 1e-9);
  EXPECT_NEAR(b.yMin, 70, 1e-9);
  EXPECT_NEAR(b.yMax, 110, 1e-9);
  EXPECT_EQ(g->contentBounds(), b);
  // The group's own scale and rotation do not count: the child is 20 wide, though it covers 40
  // units down the screen.
  EXPECT_NEAR(g->width(), 20, 1e-9);  // extent of the children in the group's own units
}

TEST(DisplayTree, ContainerCentresItsBoxAndItsChildren) {
  Engine e;
  auto c = std::make_shared<Container>(100, 40);
  c->setAnchor(0, 0);
  c->setPosition(10, 10);
  auto r = rect("r", 10, 10);
  c->insert(r);
  stage().insert(c);
  EXPECT_EQ(c->contentBounds(), (Bounds{10, 10, 110, 50}));
  // The container's children start from the middle of its box: 10 + 100 / 2 = 60 and 10 + 40 / 2 =
  // 30.
  EXPECT_EQ(r->localToStage({0, 0}), (Point{60, 30}));
  // With anchor 0 the left edge stays at 10 and the right edge moves from 110 to 60.
  c->setWidth(50);
  EXPECT_EQ(c->contentBounds(), (Bounds{10, 10, 60, 50}));
}

TEST(DisplayTree, EverySetterBumpsTheDisplayVersion) {
  Engine e;
  auto r = std::make_shared<Rect>(10, 10);
  auto t = std::make_shared<Text>(TextStyle{.text = "a"});
  r->setMask(Mask{.file = "m.png"});
  stage().insert(std::make_shared<Rect>(5, 5));  // so that r->toBack() below moves r
  // The list runs in order and each entry sets a value that differs from the current one. The
  // stage insert has to come before the move to the back, which needs a parent and a sibling.
  const std::vector<std::function<void()>> changes = {
      [&] { r->setX(1); }, [&] { r->setY(1); }, [&] { r->setXScale(2); }, [&] { r->setYScale(2); },
      [&] { r->setRotation(5); }, [&] { r->setAlpha(0.5); }, [&] { r->setVisible(false); },
      [&] { r->setHitTestable(true); }, [&] { r->setAnchorX(0); }, [&] { r->setAnchorY(0); },
      [&] { r->setWidth(3); }, [&] { r->setHeight(3); }, [&] { r->setBlendMode(BlendMode::Add); },
      [&] { r->setFillColor({1, 0, 0, 1}); }, [&] { r->setFillEffect(FillEffect{.name = "filter.grayscale"}); },
      [&] { r->setStroke({0, 0, 0, 1}, 2); }, [&] { r->setMaskX(3); }, [&] { r->setMaskScaleY(2); },
      [&] { r->setMaskRotation(9); }, [&] { t->setText("b"); }, [&] { t->setFontSize(20); },
      [&] { stage().insert(r); }, [&] { r->toBack(); },
  };
  for (std::size_t i = 0; i < changes.size(); ++i) {
    const auto before = displayVersion();
    changes[i]();
    // Only growth is required; a setter may raise the version by more than one.
    EXPECT_GT(displayVersion(), before) << "change " << i;
  }
}

TEST(DisplayTree, TextIsMeasuredByTheFakeMetricsAndReMeasuredOnChange) {
  Engine e;
  Text t(TextStyle{.text = "ab中文", .size = 20});
  EXPECT_NEAR(t.width(), 2 * 11 + 2 * 20, 1e-9);
  EXPECT_NEAR(t.height(), 24, 1e-9);
  t.setText("中文\n中");
  EXPECT_NEAR(t.width(), 40, 1e-9);
  EXPECT_NEAR(t.height(), 48, 1e-9);
  t.setWrapWidth(50);
  t.setText("中文字");  // the third character passes 50
  // Two characters take 40, and a third would need 60, so it wraps. A wrapped text reports the
  // wrap width, not its longest line.
  EXPECT_NEAR(t.width(), 50, 1e-9);
  EXPECT_NEAR(t.height(), 48, 1e-9);

  struct Fixed : TextMeasurer {
    Size measure(const TextStyle&) const override { return {7, 3}; }
  };
  // The text itself is untouched, yet its size must follow the new measurer; a size remembered
  // from the old one would fail here.
  setTextMeasurer(std::make_shared<Fixed>());
  EXPECT_EQ(t.width(), 7);
  EXPECT_EQ(t.height(), 3);
}

TEST(DisplayTree, MissingImageHasAPlaceholderSizeAndARealOneReadsItsHeader) {
  Engine e;
  Image missing("nothing.png", "/nonexistent", Size{64, 32});
  EXPECT_FALSE(missing.found());
  EXPECT_EQ(missing.width(), 64);
  EXPECT_EQ(missing.height(), 32);
  Image plain("nothing.png", "/nonexistent");
  EXPECT_EQ(plain.width(), Image::kPlaceholderSize);

  // Replaces the reading of real headers, so /res/a.png need not exist. The path arrives as
  // folder, slash and name.
  setImageSizeReader([](const std::string& path) -> std::optional<Size> {
    if (path == "/res/a.png") return Size{12, 34};
    return std::nullopt;
  });
  Image real("a.png", "/res");
  EXPECT_TRUE(real.found());
  EXPECT_EQ(real.naturalSize(), (Size{12, 34}));
  real.setWidth(24);
  // Setting a width changes the drawn size only; the natural size stays what the header said.
  EXPECT_EQ(real.width(), 24);
  EXPECT_EQ(real.naturalSize().width, 12);
}

}  // namespace

namespace {

TEST(DisplayTree, ObjectsWhoseListenersHoldThemDoNotOutliveTheEngine) {
  std::weak_ptr<eng::DisplayObject> weak;
  {
    eng::Engine e;
    auto r = std::make_shared<eng::Rect>(10, 10);
    // The listener holds the object that owns it, a cycle that reference counting alone cannot
    // free. The engine must break it when it ends.
    r->addListener("touch", [r](eng::Event&) { return r->isVisible(); });
    eng::stage().insert(r);
    weak = r;
  }
  EXPECT_TRUE(weak.expired());
}

}  // namespace

namespace {

void writeFile(const std::string& path, const std::string& bytes) {
  // The temporary stream closes at the end of the statement, so the bytes are written out before
  // the caller reads the file.
  std::ofstream(path, std::ios::binary) << bytes;
}

TEST(ImageHeaders, PngAndJpegSizesAreReadAndDamagedFilesGiveNothing) {
  const std::string dir = ::testing::TempDir();
  // PNG: signature, IHDR length and type, width 300, height 2.
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string("\0\0\0\x0dIHDR", 8) +
                          std::string("\0\0\x01\x2c\0\0\0\x02", 8) + std::string(5, '\0');
  // JPEG: SOI, an APP0 segment to skip, then SOF0 with height 480 and width 640.
  const std::string jpeg = std::string("\xff\xd8\xff\xe0\0\x04\0\0\xff\xc0\0\x11\x08\x01\xe0\x02\x80", 17);
  // The PNG cut at 20 bytes ends after the width and before the height. The JPEG cut at 12 ends
  // after the frame segment's length, before its dimensions.
  const struct {
    const char* name;
    std::string bytes;
    std::optional<eng::Size> size;
  } cases[] = {
      {"a.png", png, eng::Size{300, 2}},
      {"b.jpg", jpeg, eng::Size{640, 480}},
      {"short.png", png.substr(0, 20), std::nullopt},
      {"cut.jpg", jpeg.substr(0, 12), std::nullopt},
      {"zero.jpg", std::string("\xff\xd8\xff\xe0\0\x01", 6), std::nullopt},  // length below 2
      {"text.png", "not an image at all", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(dir + "/" + c.name, c.bytes);
    EXPECT_EQ(eng::readImageHeaderSize(dir + "/" + c.name), c.size);
  }
  EXPECT_EQ(eng::readImageHeaderSize(dir + "/absent.png"), std::nullopt);

  eng::Engine e;
  eng::Image img("a.png", dir);
  EXPECT_TRUE(img.found());
  EXPECT_EQ(img.width(), 300);
  eng::ImageSheet sheet("a.png", dir, 100, 1, 4);  // three columns fit in 300
  // Frames count from 1 and fill row by row: 1 to 3 lie in the first row, and 4 starts the second
  // at y = 1.
  EXPECT_EQ(sheet.frame(4), (eng::SheetFrame{0, 1, 100, 1}));
}

}  // namespace
