/*
 * Checks how a set of options is applied to display objects, and how touches, focus and removal
 * behave afterwards. Options arrive as a record or as Json, and set turns them into position,
 * colours, scale, parent and handlers; extra state such as fields, values and the focus flag is
 * read back through findObjectData. Touch tests send phases through the driver or straight to the
 * input dispatcher and compare the order in which handlers ran. The fixtures create the engine
 * before the driver and the stage reference, because both depend on it.
 */
#include <gtest/gtest.h>

#include <limits>

#include "engine/driver/driver.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/text.hpp"
#include "lib/display.hpp"
#include "lib/ui_core.hpp"

namespace {

using namespace morvane;
using eng::TouchPhase;

// Members are initialised in the order they are declared, so engine has to stay first: driver is
// built from it and the stage is looked up after it.
struct DisplayTest : ::testing::Test {
  eng::Engine engine;
  eng::Driver driver{engine};
  eng::Stage& stage = eng::stage();

  std::shared_ptr<eng::Rect> rect(double w = 40, double h = 40) { return std::make_shared<eng::Rect>(w, h); }
  static eng::Color fillColor(const eng::DisplayObject& o) { return o.fill().color; }
};

TEST_F(DisplayTest, PlacementByEdgeUsesTheSizeAndBottomAndRightWin) {
  auto r = rect(30, 40);
  set(r, {.top = -100});
  // Positions are centres while top is an edge: -100 plus half the height of 40 gives -80.
  EXPECT_EQ(r->y(), -80);
  set(r, {.top = -100, .bottom = 100});
  // top alone would give -80 again; bottom wins with 100 - 20 = 80.
  EXPECT_EQ(r->y(), 80);
  set(r, {.left = 0, .right = 50});
  // right wins over left: 50 minus half the width of 30 gives 35.
  EXPECT_EQ(r->x(), 35);
  EXPECT_EQ(r->y(), 80);  // only the known coordinate moves

  SetOptions opt{.wh = 20, .h = 60, .xy = eng::Point{5, 6}, .offset = eng::Point{1, -1}};
  set(r, opt);
  EXPECT_EQ(r->width(), 20);
  EXPECT_EQ(r->height(), 20);  // wh wins over h
  // The offset is added to xy: 5 + 1 = 6 across and 6 - 1 = 5 down.
  EXPECT_EQ(r->x(), 6);
  EXPECT_EQ(r->y(), 5);
  // set writes into the record it is given. The x kept there is the 5 from before the offset, so
  // the record and the object differ by that offset.
  EXPECT_EQ(opt.width, 20);  // the record receives its resolved values
  EXPECT_EQ(opt.x, 5);

  set(r, {.width = 100, .anchor = eng::Point{0, 0}, .left = 10});
  // The new width counts, not the old 20: left 10 plus half of 100 gives 60.
  EXPECT_EQ(r->x(), 60);  // by the content size, whatever the anchor
  EXPECT_EQ(r->anchorX(), 0);
}

TEST_F(DisplayTest, ColoursTintBgFillColorBorderAndGradient) {
  auto r = rect();
  set(r, {.tint = 0});
  // The number 0 as a tint ends as opaque white, not black.
  EXPECT_EQ(fillColor(*r), (eng::Color{1, 1, 1, 1}));
  set(r, {.bg = "#ff0000", .fillColor = "#0000ff"});
  // fillColor wins when bg is given as well.
  EXPECT_EQ(fillColor(*r), (eng::Color{0, 0, 1, 1}));
  SetOptions opt{.bg = {0, 255, 0}, .tint = "#ff0000"};
  set(r, opt);
  // bg wins over tint. Its channels run from 0 to 255 and are stored from 0 to 1, so 255 becomes
  // 1.
  EXPECT_EQ(fillColor(*r), (eng::Color{0, 1, 0, 1}));
  // The winning bg is written back as the tint, in its original 0 to 255 form.
  EXPECT_EQ(opt.tint.value, Json::parse("[0, 255, 0]"));

  set(r, {.border = BorderOption{}});
  // An empty border option still draws a border, white and 2 wide by default.
  EXPECT_EQ(r->stroke(), (eng::Stroke{{1, 1, 1, 1}, 2}));
  set(r, {.border = BorderOption{.width = 3, .color = "#000"}});
  EXPECT_EQ(r->stroke(), (eng::Stroke{{0, 0, 0, 1}, 3}));

  set(r, {.gradient = GradientRef{"red_1", "tb_lr"}});
  ASSERT_EQ(r->fill().kind, eng::Paint::Kind::Gradient);
  const eng::LinearGradient& g = r->fill().gradient;
  EXPECT_EQ(g.color1, (eng::Color{0.8, 0, 0.2, 1}));
  EXPECT_EQ(g.color2, (eng::Color{0.2, 0.2, 0.2, 1}));
  // The direction gives the end points within a unit square: "tb_lr" runs from corner (0, 0) to
  // corner (1, 1), "lr" ends at (1, 0) and "tb" at (0, 1).
  EXPECT_EQ(g.p1, (eng::Point{0, 0}));
  EXPECT_EQ(g.p2, (eng::Point{1, 1}));
  // An unknown gradient name or a malformed colour raises an error; neither is skipped in silence.
  EXPECT_THROW(set(r, {.gradient = "no_such"}), ProgrammingError);
  EXPECT_THROW(set(r, {.tint = "#zz"}), ProgrammingError);

  EffectOption grey{.name = "filter.grayscale", .params = {{"level", 0.5}}};
  SetOptions withEffect{.effect = grey};
  set(r, withEffect);
  ASSERT_TRUE(r->fill().effect);
  EXPECT_EQ(r->fill().effect->name, "filter.grayscale");
  EXPECT_EQ(r->fill().effect->param("level"), 0.5);
  // A record that has been applied no longer names its effect, and an option without a name is
  // what removes an effect in the next step. Build a new record for each use.
  EXPECT_FALSE(withEffect.effect->name);  // taken out of the record
  set(r, {.effect = EffectOption{}});
  EXPECT_FALSE(r->fill().effect);
  auto group = std::make_shared<eng::Group>();
  set(group, {.effect = grey});
  EXPECT_FALSE(group->fill().effect);  // a group has no fill

  // Gradient colours take the same forms as other colours; the plain number 255 becomes white.
  addGradientColor("mine", "#000", 255);
  set(r, {.gradient = "mine"});
  EXPECT_EQ(r->fill().gradient.color2, (eng::Color{1, 1, 1, 1}));
  EXPECT_EQ(r->fill().gradient.p2, (eng::Point{0, 1}));  // "tb" by default
}

TEST_F(DisplayTest, ScaleIsAbsoluteAndAZeroScaleStays) {
  auto r = rect();
  set(r, {.scale = 2});
  set(r, {.scale = 2});
  // Applied twice, a scale of 2 stays 2; a relative scale would have reached 4.
  EXPECT_EQ(r->xScale(), 2);
  EXPECT_EQ(r->yScale(), 2);
  set(r, {.scale = ScaleValue{1, 3}, .rotation = 45});
  EXPECT_EQ(r->xScale(), 1);
  EXPECT_EQ(r->yScale(), 3);
  EXPECT_EQ(r->rotation(), 45);
  // A scale of 0 on one axis is kept even against an explicit xScale. The other axis is not
  // affected, and there yScale 6 wins over the common scale 5.
  r->setXScale(0);
  set(r, {.scale = 5, .xScale = 4, .yScale = 6});
  EXPECT_EQ(r->xScale(), 0);
  EXPECT_EQ(r->yScale(), 6);
}

// A name in the parent has three states. Held by a current child, it stays with that child; held
// by an object that has left, it is cleared but not given to the newcomer; empty, it goes to the
// next object that asks. After a part moves away it therefore takes two registrations to fill the
// name again.
TEST_F(DisplayTest, IdRegistrationInTheParent) {
  auto parent = std::make_shared<eng::Group>();
  auto elsewhere = std::make_shared<eng::Group>();
  auto first = rect(), second = rect(), third = rect();
  set(first, {.id = "title", .parent = parent.get()});
  EXPECT_EQ(field(*parent, "title"), first);

  set(second, {.id = "title", .parent = parent.get(), .index = 1});
  EXPECT_EQ(field(*parent, "title"), first);  // an existing child keeps the name
  EXPECT_EQ(parent->child(1), second);
  // The object still gets its own id, although the parent's field stays with the first one.
  EXPECT_EQ(second->id(), "title");

  elsewhere->insert(first);  // the named part moves away
  set(third, {.id = "title", .parent = parent.get()});
  EXPECT_EQ(field(*parent, "title"), nullptr);  // cleared, and the new object is not stored
  auto fourth = rect();
  set(fourth, {.id = "title", .parent = parent.get()});
  EXPECT_EQ(field(*parent, "title"), fourth);  // an empty name is taken again

  auto top = rect();
  set(top, {.parent = parent.get(), .zindex = 2, .index = 1});
  // zindex wins over index: the object lands at position 2, not 1.
  EXPECT_EQ(parent->child(2), top);
}

TEST_F(DisplayTest, TextValueAttrAndDataForm) {
  auto label = std::make_shared<eng::Text>(eng::TextStyle{.text = "a"});
  set(label, {.text = "新的", .alpha = 0.5, .isVisible = false, .value = 7, .attr = {{"kind", "coin"}}});
  EXPECT_EQ(label->text(), "新的");
  EXPECT_EQ(label->alpha(), 0.5);
  EXPECT_FALSE(label->isVisible());
  EXPECT_EQ(findObjectData(*label)->value, 7);
  EXPECT_EQ(findObjectData(*label)->attr["kind"], "coin");

  auto r = rect(10, 20);
  set(r, Json::parse(R"({"w": "30", "top": -100, "left": 0, "fillColor": "#00ff00", "rotation": 90,
                         "gradient": ["blue_2", "lr"], "blendMode": "add", "id": "box"})"));
  // The text "30" is read as a number, and the edges use the new size: left 0 + 15 = 15 and top
  // -100 + 10 = -90.
  EXPECT_EQ(r->width(), 30);
  EXPECT_EQ(r->y(), -90);
  EXPECT_EQ(r->x(), 15);
  EXPECT_EQ(r->rotation(), 90);
  EXPECT_EQ(r->fill().gradient.p2, (eng::Point{1, 0}));
  EXPECT_EQ(r->blendMode(), eng::BlendMode::Add);
  EXPECT_EQ(r->id(), "box");
  // A null object is accepted and handed back, so a caller need not check first.
  EXPECT_EQ(set(nullptr, SetOptions{}), nullptr);

  // Values of the wrong kind are left out, not guessed at.
  set(r, Json::parse(R"({"x": {}, "y": "abc", "scale": [1], "gradient": 5, "border": "x", "anchor": [0],
                         "alpha": null, "isVisible": 1, "id": [], "attr": 3})"));
  // The checks from here on expect what the object had before: earlier settings such as x 15 and
  // id "box" survive, and untouched ones such as alpha keep their defaults.
  EXPECT_EQ(r->x(), 15);
  EXPECT_EQ(r->y(), -90);
  EXPECT_EQ(r->xScale(), 1);
  EXPECT_EQ(r->stroke().width, 0);
  EXPECT_EQ(r->alpha(), 1);
  EXPECT_TRUE(r->isVisible());
  EXPECT_EQ(r->id(), "box");
}

// Positions out of the int range keep their side; a text that is no finite number is left out.
TEST_F(DisplayTest, DataFormPositionsOutOfRange) {
  // A plain cast of 1e12 to int would be undefined, so the expected results are the limits of int.
  const SetOptions o = setOptionsFromJson(Json::parse(R"({"zindex": 1e12, "index": -1e12})"));
  EXPECT_EQ(o.zindex, std::numeric_limits<int>::max());
  EXPECT_EQ(o.index, std::numeric_limits<int>::min());
  for (const char* text : {"nan", "inf", "-inf"})
    EXPECT_EQ(setOptionsFromJson(Json{{"zindex", text}}).zindex, std::nullopt) << text;

  auto group = std::make_shared<eng::Group>();
  auto below = rect(), top = rect();
  group->insert(below);
  set(top, SetOptions{.parent = group.get(), .zindex = setOptionsFromJson(Json{{"zindex", 1e12}}).zindex});
  // One child is present, so a position at the int maximum means the end, which is 2.
  EXPECT_EQ(group->child(2), top);
}

// Counts its finalizer calls in an int owned by the test. The pointer is borrowed, so the counter
// has to outlive the object.
struct Finalized : eng::Rect, HasFinalize {
  Finalized(int* count) : eng::Rect(4, 4), count_(count) {}
  void finalize() override { ++*count_; }
  int* count_;
};

// Counts calls of its own removal and then hands over to the base. Without that last call the
// object would be counted but never taken out of its parent.
struct OwnRemoval : eng::Rect {
  OwnRemoval(int* count) : eng::Rect(4, 4), count_(count) {}
  void removeSelf() override {
    ++*count_;
    eng::Rect::removeSelf();
  }
  int* count_;
};

TEST_F(DisplayTest, RemoveAllChildrenRunsEveryFinalizerAndOwnRemoval) {
  auto root = std::make_shared<eng::Group>();
  int finalized = 0, ownRemovals = 0;
  for (int g = 0; g < 10; ++g) {
    auto group = std::make_shared<eng::Group>();
    set(group, {.id = "g" + std::to_string(g), .parent = root.get()});
    for (int i = 0; i < 9; ++i) {
      auto leaf = std::make_shared<Finalized>(&finalized);
      set(leaf, {.alpha = 0.5});
      set(leaf, {.parent = group.get()});  // set twice: the finalizer still runs once
    }
    set(std::make_shared<OwnRemoval>(&ownRemovals), {.parent = group.get()});
  }
  ASSERT_TRUE(field(*root, "g3"));
  removeAllChildren(root.get());
  EXPECT_EQ(root->childCount(), 0);
  // 10 groups with 9 leaves each give 90, and one OwnRemoval in each group gives 10. Both kinds
  // sit two levels down, so the removal has to descend into the groups.
  EXPECT_EQ(finalized, 90);
  EXPECT_EQ(ownRemovals, 10);
  EXPECT_EQ(findObjectData(*root)->fields.size(), 0u);
  // An already empty group and a null one are both accepted and run no finalizer again.
  removeAllChildren(root.get());
  removeAllChildren(nullptr);
  EXPECT_EQ(finalized, 90);
}

TEST_F(DisplayTest, HitTestIsStrictWithAMargin) {
  // The box spans 0 to 10 on both axes and its edges do not count as inside. A margin of {1, 0}
  // widens x alone: 10 is then below 11 and hits, while y = 0 is still on the edge and misses.
  const eng::Bounds b{0, 0, 10, 10};
  EXPECT_TRUE(hitTest(5, 5, b));
  EXPECT_FALSE(hitTest(10, 5, b));
  EXPECT_FALSE(hitTest(5, 0, b));
  EXPECT_TRUE(hitTest(10, 5, b, {1, 0}));
  EXPECT_FALSE(hitTest(5, 0, b, {1, 0}));
  EXPECT_TRUE(hitTest(-0.5, -0.5, b, {1, 1}));
}

// Adds a 40 by 40 button on the stage whose handlers append to calls. It is centred at (0, 0), so
// it reaches from -20 to 20 on both axes. The handlers return nothing; tests that need a refusal
// set their own.
struct TouchTest : DisplayTest {
  std::vector<std::string> calls;
  std::shared_ptr<eng::Rect> button = rect(40, 40);

  void SetUp() override {
    set(button, {.onPress = [this](eng::TouchEvent&) { calls.push_back("press"); },
                 .onRelease = [this](eng::TouchEvent&) { calls.push_back("release"); },
                 .onCancel = [this](eng::TouchEvent&) { calls.push_back("cancel"); },
                 .parent = &stage});
  }
};

TEST_F(TouchTest, MovingOutCancelsAndNoReleaseFollows) {
  driver.touch(TouchPhase::Began, 0, 0);
  EXPECT_EQ(stage.touchFocus(), button);
  EXPECT_TRUE(findObjectData(*button)->isFocus);
  driver.touch(TouchPhase::Moved, 10, 10);  // still inside
  driver.touch(TouchPhase::Moved, 100, 0);
  // Leaving the button gives up the focus at once, so the end of the touch below finds nothing to
  // release.
  EXPECT_EQ(stage.touchFocus(), nullptr);
  driver.touch(TouchPhase::Ended, 100, 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"press", "cancel"}));

  // The cancelled touch leaves no state behind: a new tap runs a complete press and release.
  driver.tap(0, 0);
  EXPECT_EQ(calls, (std::vector<std::string>{"press", "cancel", "press", "release"}));
}

TEST_F(TouchTest, TheTutorialSlotRunsAfterAReleaseThatWasNotRefused) {
  int tutor = 0;
  auto forward = [&](TouchPhase phase) {
    eng::TouchEvent e;
    e.phase = phase;
    // The slot travels with the first phase alone, so the later release can run it only if the
    // press has stored it.
    if (phase == TouchPhase::Began) e.tutor = [&](eng::TouchEvent&) { ++tutor; };
    return eng::input().dispatchTouch(*button, e);
  };
  forward(TouchPhase::Began);
  EXPECT_EQ(tutor, 0);
  forward(TouchPhase::Ended);
  EXPECT_EQ(tutor, 1);
  forward(TouchPhase::Ended);  // no focus: nothing runs
  EXPECT_EQ(tutor, 1);

  set(button, {.onRelease = [](eng::TouchEvent&) { return false; }});
  forward(TouchPhase::Began);
  // A release handler that returns false refuses the release: the dispatch reports false and the
  // slot stored by the press before it does not run.
  EXPECT_FALSE(forward(TouchPhase::Ended));
  EXPECT_EQ(tutor, 1);
  EXPECT_TRUE(uiCore().tutorRelease);  // kept for the next release
}

TEST_F(TouchTest, PressWhileFocusedIsSwallowedAndFalsePassesTheEventOn) {
  std::vector<std::string> below;
  auto under = rect(100, 100);
  set(under, {.onPress = [&](eng::TouchEvent&) { below.push_back("press"); }});
  // Index 1 is the back of the stage, so the button lies in front and this larger rectangle sees a
  // touch only when the button lets it pass.
  stage.insert(1, under);
  set(button, {.onPress = [&](eng::TouchEvent&) {
                 calls.push_back("press");
                 return false;
               }});
  EXPECT_FALSE(findObjectData(*button)->onRelease);  // handlers are replaced as a set
  driver.touch(TouchPhase::Began, 0, 0);
  EXPECT_EQ(below, (std::vector<std::string>{"press"}));  // the refused press went on
}

TEST_F(DisplayTest, NoTouchBlocksEverythingBelowEvenWhenTransparent) {
  int pressed = 0;
  set(rect(), {.onPress = [&](eng::TouchEvent&) { ++pressed; }, .parent = &stage});
  // Added after the small rectangle, so it lies in front of it and covers the screen.
  auto cover = rect(W(), H());
  set(cover, {.alpha = 0, .noTouch = true, .onPress = [&](eng::TouchEvent&) { ++pressed; }, .parent = &stage});
  EXPECT_TRUE(driver.tap(0, 0));
  // This point is outside the small rectangle, so the cover itself takes the touch. The count
  // stays 0, which shows that the cover's own press handler does not run either.
  EXPECT_TRUE(driver.tap(100, 100));
  EXPECT_EQ(pressed, 0);
}

// Records its focus look in the same log the handlers write to, so one comparison covers the order
// of both.
struct Look : eng::Rect, HasFocusLook {
  Look() : eng::Rect(10, 10) {}
  void focus() override { log.push_back("look on"); }
  void unfocus() override { log.push_back("look off"); }
  std::vector<std::string> log;
};

TEST_F(DisplayTest, FocusAndUnfocusRunTheLookThenTheHandlers) {
  auto b = std::make_shared<Look>();
  set(b, {.onPress = [&](eng::TouchEvent&) { b->log.push_back("press"); },
          .onCancel = [&](eng::TouchEvent&) { b->log.push_back("cancel"); }});
  // Built by hand with nothing but a target, to call focus and unfocus without any driver input.
  eng::TouchEvent e;
  e.target = b.get();
  focus(e);
  EXPECT_EQ(stage.touchFocus(), b);
  EXPECT_TRUE(findObjectData(*b)->isFocus);
  // Taking the focus away counts as a cancel: onCancel runs, after the look has been switched off.
  unfocus(e);
  EXPECT_EQ(stage.touchFocus(), nullptr);
  EXPECT_FALSE(findObjectData(*b)->isFocus);
  EXPECT_EQ(b->log, (std::vector<std::string>{"look on", "press", "look off", "cancel"}));
}

TEST_F(DisplayTest, EdgeHelpersOfAnObjectAreItsOwnBox) {
  auto r = rect(100, 60);
  // The box is centred on 0, so the edges are half the size away, and the first argument moves
  // inwards: RIGHT is 50 - 10 = 40, TOP is -30 + 5 = -25. Without an object the screen takes the
  // place of the box.
  EXPECT_EQ(LEFT(0, *r), -50);
  EXPECT_EQ(RIGHT(10, *r), 40);
  EXPECT_EQ(TOP(5, *r), -25);
  EXPECT_EQ(BOTTOM(5, *r), 25);
  EXPECT_EQ(TOP(10), -CY() + 10);
  EXPECT_EQ(RIGHT(), CX());
}

}  // namespace
