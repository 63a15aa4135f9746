/*
 * Sends touches, taps, keys and system events through the Driver or straight into input(), and
 * checks which listeners get them and in what order. Touch listeners write to a shared log, and
 * their return value decides whether the event travels on to the objects behind. Other tests ask
 * the hit test directly which objects lie under a point, or check how the Driver turns a dotted
 * path of ids into an object. Each test has its own Engine, which must exist before stage(),
 * input() or a Driver is used.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/device.hpp"
#include "engine/display/group.hpp"
#include "engine/display/shapes.hpp"
#include "engine/driver/driver.hpp"
#include "engine/input/input.hpp"

namespace {

using namespace eng;

// A stage with objects that log the touch phases they see.
class TouchFixture : public ::testing::Test {
 protected:
  // The square is centred on its position: size 20 at 0, 0 covers -10 to 10 on both axes. The
  // tests pick their touch points by this.
  std::shared_ptr<Rect> add(Group& parent, const std::string& id, double x, double y, double size,
                            bool consume) {
    auto r = std::make_shared<Rect>(size, size);
    r->setId(id);
    r->setPosition(x, y);
    listen(*r, consume);
    parent.insert(r);
    return r;
  }
  // Logs "id:phase" and returns consume, so true ends the event's journey and false lets it go on.
  // The listener keeps a reference to the object and to the fixture, so both must outlive any
  // event sent to it.
  void listen(DisplayObject& o, bool consume) {
    o.addListener("touch", [this, &o, consume](Event& ev) {
      auto* t = ev.as<TouchEvent>();
      EXPECT_EQ(t->target, &o);
      log.push_back(o.id() + ":" + touchPhaseName(t->phase));
      return consume;
    });
  }
  // Declared before the driver, which is built from a reference to it; members end in reverse
  // order, so the driver goes first.
  Engine engine;
  Driver driver{engine};
  std::vector<std::string> log;
};

TEST_F(TouchFixture, TouchesGoFrontToBackUntilConsumedThenToTheFocusOnly) {
  auto group = std::make_shared<Group>();
  group->setId("group");
  listen(*group, false);
  stage().insert(group);
  add(*group, "bottom", 0, 0, 40, true);
  add(*group, "top", 0, 0, 20, false);
  add(stage(), "elsewhere", 100, 100, 10, true);
  listen(stage(), false);
  stage().setId("stage");

  // The point lies in both squares. "top" is in front and lets the touch pass, "bottom" consumes
  // it, and so neither the group nor the stage logs anything.
  driver.touch(TouchPhase::Began, 5, 5);
  EXPECT_EQ(log, (std::vector<std::string>{"top:began", "bottom:began"}));
  log.clear();
  driver.touch(TouchPhase::Began, 15, 15);  // outside "top", inside "bottom"
  EXPECT_EQ(log, (std::vector<std::string>{"bottom:began"}));
  log.clear();
  driver.touch(TouchPhase::Began, 200, 200);  // nothing there: the stage is last
  EXPECT_EQ(log, (std::vector<std::string>{"stage:began"}));

  // With focus, later phases reach the focus object only, wherever the touch is.
  log.clear();
  auto top = driver.get("group.top");
  stage().setTouchFocus(top);
  driver.touch(TouchPhase::Moved, 100, 100);
  driver.touch(TouchPhase::Ended, 100, 100);
  // The listener of "top" returns false, yet nothing else is logged: under focus an unconsumed
  // touch does not go on to other objects.
  EXPECT_EQ(log, (std::vector<std::string>{"top:moved", "top:ended"}));

  // Focus may move to the parent; null gives hit-testing back.
  log.clear();
  stage().setTouchFocus(group);
  driver.touch(TouchPhase::Moved, 100, 100);
  stage().setTouchFocus(nullptr);
  driver.touch(TouchPhase::Moved, 100, 100);
  // The same touch at 100, 100 goes to the focused group first, and after the focus is cleared to
  // the object that really lies there.
  EXPECT_EQ(log, (std::vector<std::string>{"group:moved", "elsewhere:moved"}));

  // A removed focus object no longer captures touches.
  log.clear();
  stage().setTouchFocus(top);
  // The local pointer keeps the object alive, so it is leaving the stage that ends the focus, not
  // destruction. The touch at 15, 15 is hit-tested again and finds "bottom".
  top->removeSelf();
  driver.touch(TouchPhase::Ended, 15, 15);
  EXPECT_EQ(log, (std::vector<std::string>{"bottom:ended"}));
  EXPECT_EQ(stage().touchFocus(), nullptr);
}

TEST_F(TouchFixture, EventsCarryStartPointTimeAndId) {
  auto r = add(stage(), "r", 0, 0, 100, false);
  std::vector<TouchEvent> seen;
  r->addListener("touch", [&](Event& ev) {
    // Stores a copy, so the values can be compared after the dispatch is over.
    seen.push_back(*ev.as<TouchEvent>());
    return true;
  });
  driver.step(3);
  driver.touch(TouchPhase::Began, 1, 2, 7);
  driver.step();
  driver.touch(TouchPhase::Moved, 8, 9, 7);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].startX, 1);
  EXPECT_EQ(seen[1].startY, 2);
  EXPECT_EQ(seen[1].x, 8);
  EXPECT_EQ(seen[1].id, 7);
  // Three steps before the first touch and one between the two make four frames, about 66.7 ms.
  // Sending a touch does not itself move the clock on.
  EXPECT_NEAR(seen[1].timeMs, 4 * kFrameMs, 1e-9);
}

// One row of the table below: the settings of a parent group, those of its child, and whether a
// touch on the child should arrive. An object takes part if it is visible with an alpha above
// zero, or if it is marked hit-testable.
struct HitCase {
  const char* name;
  bool parentVisible;
  double parentAlpha;
  bool parentHitTestable;
  bool childVisible;
  double childAlpha;
  bool childHitTestable;
  bool childHit;
};

class HitTesting : public ::testing::TestWithParam<HitCase> {};

TEST_P(HitTesting, InvisibleAndHitTestableObjects) {
  const HitCase& c = GetParam();
  Engine engine;
  auto parent = std::make_shared<Group>();
  parent->setVisible(c.parentVisible);
  parent->setAlpha(c.parentAlpha);
  parent->setHitTestable(c.parentHitTestable);
  auto child = std::make_shared<Rect>(10, 10);
  child->setVisible(c.childVisible);
  child->setAlpha(c.childAlpha);
  child->setHitTestable(c.childHitTestable);
  parent->insert(child);
  stage().insert(parent);
  bool got = false;
  // The assignment both records the hit and returns true, which consumes the touch.
  child->addListener("touch", [&](Event&) { return got = true; });
  // Parent and child both sit at the origin, so the point is inside the child in every row and
  // only the flags decide.
  input().touch(TouchPhase::Began, 0, 0);
  EXPECT_EQ(got, c.childHit);
}

// A parent that does not take part hides its whole subtree, even a hit-testable child. A
// hit-testable parent opens the way, but the child must still pass by its own flags: with an
// invisible parent, a visible child is hit and an invisible one is not. The last argument turns
// the row names into test names, so they must be unique and hold no blanks or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Rules, HitTesting,
    ::testing::Values(HitCase{"plain", true, 1, false, true, 1, false, true},
                      HitCase{"invisibleChild", true, 1, false, false, 1, false, false},
                      HitCase{"transparentChild", true, 1, false, true, 0, false, false},
                      HitCase{"invisibleHitTestableChild", true, 1, false, false, 1, true, true},
                      HitCase{"transparentHitTestableChild", true, 1, false, true, 0, true, true},
                      HitCase{"invisibleParentExcludesSubtree", false, 1, false, true, 1, false, false},
                      HitCase{"transparentParentExcludesSubtree", true, 0, false, true, 1, false, false},
                      HitCase{"parentExcludesEvenHitTestableChild", false, 1, false, true, 1, true, false},
                      HitCase{"hitTestableParentLetsChildrenBeTested", false, 1, true, true, 1, false, true},
                      HitCase{"hitTestableParentKeepsChildRule", false, 1, true, false, 1, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HitTestingShapes, ContainersClipTheirChildrenAndMasksAreIgnored) {
  Engine engine;
  auto box = std::make_shared<Container>(20, 20);
  auto wide = std::make_shared<Rect>(100, 10);
  // The mask is scaled down to a hundredth; the hit at 5, 0 shows that it does not narrow the area
  // that can be touched.
  wide->setMask(Mask{.file = "hole.png", .scaleX = 0.01, .scaleY = 0.01});
  box->insert(wide);
  stage().insert(box);
  const auto at = [](double x, double y) {
    std::vector<DisplayObject*> out;
    for (auto& o : input().hitTest({x, y})) out.push_back(o.get());
    return out;
  };
  // The box covers -10 to 10 on both axes; the child covers -50 to 50 across but only -5 to 5
  // down. So 5, 0 is in both, 40, 0 is in the child but clipped away by the box, and 0, 8 is in
  // the box but below the child.
  EXPECT_EQ(at(5, 0), (std::vector<DisplayObject*>{wide.get(), box.get(), &stage()}));
  EXPECT_EQ(at(40, 0), (std::vector<DisplayObject*>{&stage()}));  // outside the clip box
  EXPECT_EQ(at(0, 8), (std::vector<DisplayObject*>{box.get(), &stage()}));  // in the box, off the child
}

// A pop-in button starts at scale 0: until it grows it covers no point, not even its own origin.
TEST(HitTestingShapes, ObjectsScaledToZeroAreNeverHit) {
  Engine engine;
  auto button = std::make_shared<Rect>(40, 40);
  button->setPosition(200, 200);
  button->setScale(0, 0);
  auto flat = std::make_shared<Group>();
  // One zero axis is enough to take out the whole subtree. A zero scale has no inverse, so a stage
  // point cannot be mapped back into the object's own coordinates.
  flat->setYScale(0);
  auto inFlat = std::make_shared<Rect>(40, 40);
  flat->insert(inFlat);
  stage().insert(button);
  stage().insert(flat);
  const auto at = [](Point p) {
    std::vector<DisplayObject*> out;
    for (auto& o : input().hitTest(p)) out.push_back(o.get());
    return out;
  };
  // These are the origin of the flat group, the origin of the button, and a point on the line to
  // which the flat group's child collapses.
  for (Point p : {Point{0, 0}, Point{200, 200}, Point{5, 0}})
    EXPECT_EQ(at(p), (std::vector<DisplayObject*>{&stage()})) << p.x << "," << p.y;
  button->setScale(1, 1);
  EXPECT_EQ(at({200, 200}), (std::vector<DisplayObject*>{button.get(), &stage()}));
}

TEST_F(TouchFixture, TapsCountSuccessiveTapsAndDriverFindsTargetsByIdPath) {
  auto dialog = std::make_shared<Group>();
  dialog->setId("dialog");
  auto panel = std::make_shared<Group>();
  panel->setId("panel");
  dialog->insert(panel);
  stage().insert(dialog);
  auto yes = add(*panel, "btnYes", 50, 20, 30, true);
  std::vector<int> taps;
  yes->addListener("tap", [&](Event& ev) {
    taps.push_back(ev.as<TapEvent>()->numTaps);
    return true;
  });
  // The path leaves out "panel": a segment may match at any depth below the one before it.
  EXPECT_TRUE(driver.tap("dialog.btnYes"));
  driver.step();
  driver.tap("dialog.btnYes");
  driver.advance(1000);
  driver.tap("dialog.panel.btnYes");
  // The second tap comes one frame after the first and counts as 2. The third comes a second
  // later, so the count starts again at 1.
  EXPECT_EQ(taps, (std::vector<int>{1, 2, 1}));
  EXPECT_EQ(log.front(), "btnYes:began");
  EXPECT_EQ(driver.bounds("dialog.btnYes"), (Bounds{35, 5, 65, 35}));
  EXPECT_EQ(driver.childIds("dialog.panel"), std::vector<std::string>{"btnYes"});
  EXPECT_EQ(driver.find("dialog.nothing"), nullptr);
  // Segments must run from ancestor to descendant; the reverse order finds nothing.
  EXPECT_EQ(driver.find("btnYes.dialog"), nullptr);
  // An unknown path gives null from find() but an exception from tap(), so a mistyped target
  // cannot pass for a tap that nobody consumed.
  EXPECT_THROW(driver.tap("panel.missing"), std::out_of_range);
}

// Ids with dots in them, next to plain ids that a split path would also reach.
class DriverIds : public ::testing::Test {
 protected:
  std::shared_ptr<Group> group(Group& parent, const std::string& id) {
    auto g = std::make_shared<Group>();
    g->setId(id);
    parent.insert(g);
    return g;
  }
  std::shared_ptr<Rect> rect(Group& parent, const std::string& id) {
    auto r = std::make_shared<Rect>(10, 10);
    r->setId(id);
    parent.insert(r);
    return r;
  }
  Engine engine;
  Driver driver{engine};
};

// Neighbouring segments are first tried joined as one id, and each match may lie deeper down. For
// "src.room.btn1" the group "src.room" matches as a whole, then "btn1" is found below it inside
// "buttons". Quotes fix where an id begins and ends, which is how the plain groups "ui" and "a"
// are reached although a dotted id also fits.
TEST_F(DriverIds, AWholeIdWithDotsMatchesBeforeItsParts) {
  auto room = group(stage(), "src.room");
  auto buttons = group(*room, "buttons");
  auto btn1 = rect(*buttons, "btn1");
  auto bank = rect(*room, "ui.tile.v2.bank");
  auto ui = group(stage(), "ui");  // what splitting "ui.tile.v2.bank" at every dot reaches
  auto tile = group(*ui, "tile");
  auto v2 = group(*tile, "v2");
  auto splitBank = rect(*v2, "bank");
  auto ab = rect(stage(), "a.b");
  auto a = group(stage(), "a");
  auto b = rect(*a, "b");

  struct Case {
    std::string path;
    // Null means that the path must find nothing, either because no object fits or because the
    // path is malformed.
    DisplayPtr expected;
  };
  for (const Case& c : {Case{"src.room", room}, Case{"src.room.buttons.btn1", btn1},
                        Case{"src.room.btn1", btn1}, Case{"src.room.ui.tile.v2.bank", bank},
                        Case{"ui.tile.v2.bank", bank},  // the whole id, found deeper down
                        Case{"'ui'.tile.v2.bank", splitBank},
                        Case{"a.b", ab},                     // the longest match wins
                        Case{"'a'.b", b},                    // a quoted segment is one id
                        Case{"'src.room'.'buttons'.btn1", btn1},
                        Case{"'src.room'.'ui.tile.v2.bank'", bank},
                        Case{"'src'.room", nullptr},  // quoted: never joined with its neighbour
                        Case{"src.room.buttons.btn2", nullptr},
                        Case{"'src.room", nullptr},   // an open quote
                        Case{"'src'room", nullptr},   // text after a closing quote
                        Case{"src..room", nullptr},   // an empty segment
                        Case{"src.room.", nullptr}})
    EXPECT_EQ(driver.find(c.path), c.expected) << c.path;
}

TEST_F(DriverIds, AWholeIdThatLeadsNowhereFallsBackToItsParts) {
  auto whole = group(stage(), "a.b");  // holds no "c"
  rect(*whole, "other");
  auto a = group(stage(), "a");
  auto b = group(*a, "b");
  auto c = rect(*b, "c");
  // The group "a.b" is tried first and has no "c", so the search goes back and takes "a", "b" and
  // "c" one by one. A first match is thus not final until the rest of the path is found too.
  EXPECT_EQ(driver.find("a.b.c"), c);
  EXPECT_EQ(driver.find("'a.b'.c"), nullptr) << "quoted, the whole id is kept";
}

TEST_F(TouchFixture, SyntheticTouchesReachOnlyTheTargetAndKeepTheTutorCallback) {
  auto under = add(stage(), "under", 0, 0, 50, true);
  auto control = add(stage(), "control", 200, 200, 10, false);
  int tutorCalls = 0;
  control->addListener("touch", [&](Event& ev) {
    auto* t = ev.as<TouchEvent>();
    if (t->phase == TouchPhase::Began && t->tutor) t->tutor(*t);
    return true;
  });
  // The event keeps its default position and names no object; the target is passed to
  // dispatchTouch() and no hit test picks another.
  TouchEvent ev;
  ev.phase = TouchPhase::Began;
  ev.tutor = [&](TouchEvent&) { ++tutorCalls; };
  // The first listener on the control returns false and the second true, and the result is true:
  // one consuming listener is enough.
  EXPECT_TRUE(input().dispatchTouch(*control, ev));
  EXPECT_EQ(log, (std::vector<std::string>{"control:began"}));
  EXPECT_EQ(tutorCalls, 1);
}

TEST(Keys, ListenersInOrderUntilConsumedAndNoneOnIos) {
  Engine engine;
  Driver driver(engine);
  std::vector<std::string> seen;
  input().onKey([&](const KeyEvent& k) {
    seen.push_back("first:" + k.keyName + ":" + k.phase);
    return k.keyName == "back";
  });
  input().onKey([&](const KeyEvent& k) {
    seen.push_back("second:" + k.keyName + ":" + k.phase);
    return false;
  });
  // pressKey() sends "down" and then "up". The first listener consumes both for "back", so the
  // second sees neither; "b" passes through both listeners and stays unconsumed.
  EXPECT_TRUE(driver.pressKey("back"));
  EXPECT_FALSE(driver.key("b", "down"));
  EXPECT_EQ(seen, (std::vector<std::string>{"first:back:down", "first:back:up", "first:b:down", "second:b:down"}));
  seen.clear();
  // With iOS simulated, the same press reaches no listener and counts as unconsumed.
  device().setSimulatedOs("ios");
  EXPECT_FALSE(driver.pressKey("back"));
  EXPECT_TRUE(seen.empty());
}

TEST(SystemEvents, SuspendResumeDeepLinksAndLaunchUrl) {
  Engine engine;
  Driver driver(engine);
  std::vector<std::string> seen;
  input().onSystem([&](const SystemEvent& ev) { seen.push_back(ev.type + (ev.url.empty() ? "" : " " + ev.url)); });
  // The launch URL raises no event; it can be read from launchArgs(), and the later deep link does
  // not replace it.
  driver.setLaunchUrl("morvane01live://?iid=42");
  driver.suspend();
  driver.resume();
  driver.deepLink("morvane01live://?iid=7");
  EXPECT_EQ(seen, (std::vector<std::string>{"suspend", "resume", "openUrl morvane01live://?iid=7"}));
  EXPECT_EQ(input().launchArgs().url, "morvane01live://?iid=42");
}

}  // namespace
