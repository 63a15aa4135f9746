/*
 * Checks how widgets are built, filed by id, given their images and taken down again. A widget is
 * made in the active scene and filed there under its id; passing it to a group or container moves
 * both the object and its entry. Images draw on counted textures, plain files or sheets prepared
 * beforehand, and a source that cannot be found gives null instead of a widget, which parents
 * skip. The last test builds a scene from nearly all of these, removes it and compares the object
 * and listener counts.
 */
#include <gtest/gtest.h>

#include "engine/display/text.hpp"
#include "lib/ui/_GROUP.hpp"
#include "lib/ui/_IMG.hpp"
#include "lib/motion.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui/decor.hpp"
#include "lib/ui/highlight.hpp"
#include "lib/ui/layout.hpp"
#include "lib/ui/primitives.hpp"
#include "tests/lib/ui_support.hpp"

namespace {

using namespace morvane;

struct UiStructure : ::testing::Test {
  morvane::testing::UiRuntime ui;
  static eng::DisplayPtr rect(const std::string& id) {
    return RECT({.set = {.width = 10, .height = 10, .id = id}});
  }
};

TEST_F(UiStructure, GroupTakesChildrenAndFilesThemById) {
  eng::DisplayPtr title = rect("title");
  ASSERT_EQ(title->parent(), ui.scene.get());  // made in the active scene first
  EXPECT_EQ(field(*ui.scene, "title"), title);
  eng::DisplayPtr other = rect("");
  // Two of the four children are null, one literally and one from a missing texture; they are
  // skipped without leaving a gap, so other becomes child 2.
  auto dialog = GROUP({.children = {nullptr, title, IMG(ImgOptions{.image = {.texture = "missing.png"}}), other},
                       .set = {.x = 5, .id = "dialog"}});
  EXPECT_EQ(dialog->parent(), ui.scene.get());
  EXPECT_EQ(field(*ui.scene, "dialog"), dialog);
  // The entry moves with the child; left behind, the scene would name an object that now belongs
  // to the dialog.
  EXPECT_EQ(field(*ui.scene, "title"), nullptr);
  EXPECT_EQ(field(*dialog, "title"), title);
  ASSERT_EQ(dialog->childCount(), 2);
  EXPECT_EQ(dialog->child(1), title);
  EXPECT_EQ(dialog->child(2), other);
  EXPECT_EQ(dialog->x(), 5);

  // A scene entry naming something else under the same id stays.
  eng::DisplayPtr keep = rect("keep");
  // Made directly, so it never entered the scene. Grouping it must not erase an entry that has the
  // same id but points to keep.
  auto loose = std::make_shared<eng::Rect>(1, 1);
  loose->setId("keep");
  GROUP({.children = {loose}});
  EXPECT_EQ(field(*ui.scene, "keep"), keep);
}

// Every child is taken in, also after one that could not be made.
TEST_F(UiStructure, ContainerTakesEveryChildAndClips) {
  eng::DisplayPtr a = rect("a"), b = rect("b");
  // The missing image comes first on purpose: stopping at a null child would lose both a and b.
  auto box = CONTAINER({.children = {IMG(ImgOptions{.image = {.path = "none.png"}}), a, b}, .wh = 40});
  EXPECT_EQ(box->childCount(), 2);
  EXPECT_EQ(a->parent(), box.get());
  EXPECT_EQ(b->parent(), box.get());
  EXPECT_EQ(box->width(), 40);
  EXPECT_EQ(box->height(), 40);
  auto plain = CONTAINER({.w = 60, .h = 12});
  EXPECT_EQ(plain->width(), 60);
  EXPECT_EQ(plain->height(), 12);
  EXPECT_EQ(CONTAINER()->width(), 100);
  EXPECT_EQ(CONTAINER()->height(), 30);
}

TEST_F(UiStructure, ImageSourcesInOrder) {
  // The two files differ in width, 24 for a.png and 10 for b.png, so the width tells which source
  // was used. A texture goes before a path.
  auto tex = IMG(ImgOptions{.image = {.texture = "a.png", .path = "b.png"}});
  ASSERT_TRUE(tex);
  EXPECT_TRUE(std::dynamic_pointer_cast<TextureImage>(tex));
  EXPECT_EQ(tex->width(), 24);
  EXPECT_EQ(ui.textureCount("a.png"), 1);

  auto file = IMG("b.png");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->width(), 10);
  EXPECT_EQ(ui.textureCount("b.png"), 0);  // not through the cache
  EXPECT_FALSE(IMG("missing.png"));        // no placeholder
  EXPECT_TRUE(IMG(ImgOptions{.image = {.dir = "doc", .file = "d.png"}}));
  EXPECT_FALSE(IMG(ImgOptions{}));

  // Three frames of 8 fit the 24 points of a.png. An entry here only describes the sheet; IMG
  // finds no frames until preloadSheet() has built them.
  ui.r.sheet["strip"] = Json{{"sheet", {{"path", "a.png"}, {"width", 8}, {"height", 8}, {"numFrames", 3}}}};
  EXPECT_FALSE(IMG(ImgOptions{.image = {.sheetName = "strip"}}));  // not built by the image
  ui.r.preloadSheet("strip");
  auto frame = IMG(ImgOptions{.image = {.sheetName = "strip", .idx = 3}});
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->width(), 8);
  // Frames count from 1, so 4 is past the end of three.
  EXPECT_FALSE(IMG(ImgOptions{.image = {.sheetName = "strip", .sheetIdx = 4}}));
  // sheetIdx goes before idx, so its invalid 0 fails the image although idx 1 exists.
  EXPECT_FALSE(IMG(ImgOptions{.image = {.sheetName = "strip", .sheetIdx = 0, .idx = 1}}));
}

TEST_F(UiStructure, TextureReferencesAreGivenBackOnce) {
  auto one = IMG(ImgOptions{.image = {.texture = "a.png"}});
  // A bare name and one given with "res" lead to the same entry, so the count reaches 2.
  auto two = IMG(ImgOptions{.image = {.texture = ImgTexture("a.png", "res")}});
  EXPECT_EQ(ui.textureCount("a.png"), 2);
  one->removeSelf();
  // The second removal must give nothing back, or the count would drop to 0 while two still shows
  // the texture.
  one->removeSelf();
  EXPECT_EQ(ui.textureCount("a.png"), 1);
  EXPECT_TRUE(ui.r.getTexture("a.png"));
  two->removeSelf();
  EXPECT_FALSE(ui.r.getTexture("a.png"));
  EXPECT_FALSE(IMG(ImgOptions{.image = {.texture = "missing.png"}}));
  // A failed load must not leave an empty entry behind under its name.
  EXPECT_TRUE(ui.r.texture["res"].empty());
}

TEST_F(UiStructure, HolderSwapsItsImageInPlace) {
  auto made = IMG(ImgOptions{.image = {.texture = "a.png"},
                             .dynamic = true,
                             .set = {.x = 30, .tint = "#f00", .id = "logo"}});
  // The dynamic option wraps the image in a holder. Position and id belong to the holder and stay
  // through a swap, while the image inside sits at 0.
  auto holder = std::dynamic_pointer_cast<ImgHolder>(made);
  ASSERT_TRUE(holder);
  EXPECT_EQ(field(*ui.scene, "logo"), holder);
  EXPECT_EQ(holder->x(), 30);
  ASSERT_TRUE(holder->img());
  EXPECT_EQ(holder->img()->fill().color, (eng::Color{1, 0, 0, 1}));  // look keys go to the image
  EXPECT_EQ(holder->img()->x(), 0);

  EXPECT_TRUE(holder->setImg("b.png"));
  // Swapping gives the old texture back at once, without waiting for the holder to go.
  EXPECT_EQ(ui.textureCount("a.png"), 0);
  EXPECT_EQ(holder->childCount(), 1);
  EXPECT_EQ(holder->img()->width(), 10);
  // Without a source the holder is emptied and reports false, as it does for a missing file; it
  // remains usable in both cases.
  EXPECT_FALSE(holder->setImg());
  EXPECT_EQ(holder->childCount(), 0);
  EXPECT_FALSE(holder->img());
  EXPECT_FALSE(holder->setImg("missing.png"));
  EXPECT_EQ(holder->childCount(), 0);
}

// Names in the directories of downloads and saved files must stay inside them.
TEST_F(UiStructure, RefusesNamesLeavingTheirDirectory) {
  struct Case {
    const char* name;
    const char* dir;
    bool made;
  };
  // The name itself is judged, not where it ends up: "x/../d.png" would lead back inside and is
  // still refused. Two dots within a name, as in "a..b.png", are no step upwards.
  const Case cases[] = {{"d.png", "doc", true},          {"../documents/d.png", "doc", false},
                        {"x/../d.png", "doc", false},    {"/etc/passwd", "doc", false},
                        {"..", "tmp", false},            {"a..b.png", "doc", true},
                        {"a.png", "res", true}};
  // The file has to exist, or the allowed name would fail for the wrong reason.
  morvane::testing::UiRuntime::png(ui.roots.documents() + "/a..b.png", 4, 4);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " in " + c.dir);
    EXPECT_EQ(bool(IMG(ImgOptions{.image = {.dir = c.dir, .path = c.name}})), c.made);
  }
  // The same rule holds for a source given as a texture.
  EXPECT_FALSE(IMG(ImgOptions{.image = {.texture = ImgTexture("../resources/a.png", "doc")}}));
}

TEST_F(UiStructure, PrimitivesAndDataForms) {
  auto plain = RECT({.set = {.w = 20, .h = 6}});
  EXPECT_EQ(plain->kind(), eng::DisplayKind::Rect);
  EXPECT_EQ(plain->width(), 20);
  // Giving a corner at all selects the rounded shape, even with 0; without one, RECT makes a plain
  // rectangle.
  auto zero = std::dynamic_pointer_cast<eng::RoundedRect>(RECT({.corner = 0}));
  ASSERT_TRUE(zero);
  EXPECT_EQ(zero->radius(), 0);
  EXPECT_EQ(ROUND_RECT()->radius(), 5);
  EXPECT_EQ(CIRCLE()->radius(), 20);

  // The data form accepts numbers written as text: "3" becomes radius 3, and "7" below becomes x
  // 7.
  auto data = makeWidget("_RECT", Json{{"corner", "3"}, {"wh", 12}, {"id", "r"}});
  auto rr = std::dynamic_pointer_cast<eng::RoundedRect>(data);
  ASSERT_TRUE(rr);
  EXPECT_EQ(rr->radius(), 3);
  EXPECT_EQ(rr->width(), 12);
  EXPECT_EQ(field(*ui.scene, "r"), data);
  auto group = GROUP({});
  auto img = makeWidget("_IMG", Json{{"texture", {{"path", "a.png"}}}, {"x", "7"}}, group.get());
  ASSERT_TRUE(img);
  EXPECT_EQ(img->parent(), group.get());
  EXPECT_EQ(img->x(), 7);
  // A missing resource gives null, whereas an unknown widget name or a sprite without a name is a
  // mistake in the calling code and throws.
  EXPECT_FALSE(makeWidget("_IMG", Json{{"sheet", "nope"}}));
  EXPECT_THROW(makeWidget("_NOPE", Json::object()), ProgrammingError);

  ui.r.sheet["strip"] = Json{{"sheet", {{"path", "a.png"}, {"width", 8}, {"height", 8}, {"numFrames", 3}}},
                             {"seq", {{{"name", "run"}, {"start", 1}, {"count", 3}, {"time", 300}}}}};
  auto sprite = SPRITE({.name = "strip"});
  EXPECT_FALSE(sprite->isPlaying());
  ASSERT_EQ(sprite->sequences().size(), 1u);
  EXPECT_EQ(sprite->sequences()[0].name, "run");
  // Sequences passed in replace those of the sheet, hence 2 and not 3.
  auto own = SPRITE({.name = "strip", .seq = Json{{{"name", "a"}, {"start", 2}, {"count", 1}}, {{"name", "b"}}}});
  EXPECT_EQ(own->sequences().size(), 2u);
  EXPECT_THROW(SPRITE({}), ProgrammingError);
}

TEST_F(UiStructure, GroupColourReachesChildrenThatHaveIt) {
  struct Tinted : eng::Rect, HasColor {
    Tinted() : eng::Rect(1, 1) {}
    // Records each call, so the comparisons below also fail if a child is coloured twice.
    void setColor(const ColorValue& c) override { seen.push_back(c.value); }
    std::vector<Json> seen;
  };
  auto t1 = std::make_shared<Tinted>(), t2 = std::make_shared<Tinted>();
  // Puts t2 one level deeper, to show that the colour is passed on through nested groups.
  auto inner = GROUP({.children = {t2}});
  auto group = GROUP({.children = {t1, IMG("b.png"), inner}});
  group->setColor("#ffc");
  EXPECT_EQ(t1->seen, std::vector<Json>{"#ffc"});
  EXPECT_EQ(t2->seen, std::vector<Json>{"#ffc"});
}

}  // namespace

namespace {

using namespace morvane;

// A scene full of widgets (effect labels subscribed to it, a texture image, a grid with a
// highlight, a glow and a motion) leaves no display object and no frame listener behind.
TEST(UiStructureLeaks, RemovingASceneFullOfWidgets) {
  morvane::testing::UiRuntime ui;
  auto build = [](Scene& s) {
    s.on("onCreate", [](Scene& scene) {
      auto title = LABEL({.text = "標題", .set = {.id = "title"}});
      GROUP({.children = {title, GLOW_LABEL({.text = "光", .glowColor = "blue"}), OUTLINE_LABEL({.text = "框"}),
                          IMG(ImgOptions{.image = {.texture = "a.png"}})},
             .set = {.id = "dialog"}});
      CONTAINER({.children = {SHADOW_LABEL({.text = "影"}), MONEY_LABEL({.text = "1"}), SPACING_LABEL({.text = "ab"})}});
      auto list = GROUP({});
      // Captured by reference and set on each draw, so after drawGrid() it holds the fourth cell.
      // With empty data it would stay null and could not be highlighted.
      std::shared_ptr<KitGroup> last;
      drawGrid({.data = Json::array({1, 2, 3, 4}), .parent = list.get(), .col = 2, .onDrawItem = [&](const LayoutItem& it) -> LayoutDrawn {
                  last = GROUP({.children = {RECT({.set = {.width = 40, .height = 20}})}, .set = {.parent = it.parent}});
                  return last;
                }});
      scene.showHighlight(*last);
      auto star = CIRCLE({});
      showGlowEffect(star, 100, 0, 100, 0, 1);
      // Far longer than the test runs, so the motion, like the glow, is still active when the
      // scene is removed and has to be ended by the removal.
      motion().play(star, {.x = 50, .time = 100000});
    });
  };
  // An empty scene goes through the same round first; if that one fails, the cause lies in the
  // handling of scenes and not in the widgets.
  ui.sb.scene("warm");
  ui.sb.scene("full", build);
  for (const char* name : {"t.warm", "t.full"}) {
    // Both counts are taken before the scene is entered, so everything built for it must be gone
    // again at the end.
    const std::size_t listeners = ui.sb.rt.engine.frameListenerCount();
    const std::int64_t objects = eng::liveDisplayObjectCount();
    ui.sb.board.gotoScene(name);
    ui.sb.settle();
    // The scene is left before it is removed, and settle() after each step lets the change finish
    // before the next begins.
    ui.sb.board.gotoScene("t.ui");
    ui.sb.settle();
    ui.sb.board.removeScene(name);
    ui.sb.settle();
    EXPECT_EQ(ui.sb.rt.engine.frameListenerCount(), listeners) << name;
    EXPECT_EQ(eng::liveDisplayObjectCount(), objects) << name;
  }
  // Nothing called removeSelf() on the image; taking down the scene alone must give its texture
  // back.
  EXPECT_EQ(ui.textureCount("a.png"), 0);
}

}  // namespace
