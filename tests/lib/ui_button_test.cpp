/*
 * Runs the button kinds through scripted touches and engine steps and compares the callbacks they
 * send, in order, with an expected log. ButtonRuntime supplies options whose callbacks write that
 * log and note whether the screen was locked at the release. A tapped ROUND_BUTTON sends its
 * release on the step after the finger lifts and locks the screen meanwhile, while a
 * ROUND_BUTTON_EX sends it inside the Ended touch. Further tests cover handing a touch to an
 * ancestor, the normal and pressed looks, the Ex glow pulse, and what removal gives back: frame
 * listeners, display objects and the lock.
 */
#include <gtest/gtest.h>

#include "engine/display/context.hpp"
#include "lib/_R.hpp"
#include "lib/ui/_PROGRESS.hpp"
#include "lib/ui/_ROUND_BUTTON.hpp"
#include "lib/ui/_TAB.hpp"
#include "lib/ui_core.hpp"
#include "tests/lib/storyboard_support.hpp"

namespace {

using namespace morvane;
using eng::TouchPhase;
using morvane::testing::StoryboardRuntime;
using Strings = std::vector<std::string>;

enum class Op { Began, Moved, Ended, Tick, Hide, Remove, Trigger, Lock };
// x and y matter to the three touch ops alone; left at 0 they hit the middle of the button.
struct Step {
  Op op;
  double x = 0, y = 0;
};
enum class Kind { Round, Ex };

// A button at the stage's centre, on the scene manager's root, with the screen blocker in front.
struct ButtonRuntime : StoryboardRuntime {
  Strings log;
  ButtonRuntime() {
    loadR();
    createScreenBlocker();
  }
  // The callbacks capture this, so the runtime has to outlive the touches sent to its buttons.
  // Callbacks already present in the options are replaced.
  ButtonOptions logged(ButtonOptions o = {}) {
    o.onPress = [this](eng::TouchEvent&) { log.push_back("press"); };
    o.onCancel = [this](eng::TouchEvent&) { log.push_back("cancel"); };
    // The lock state is read at the moment of the call. By the end of a script the button has
    // given its lock back, so the log is where a lock during the release shows.
    o.onRelease = [this](eng::TouchEvent&) { log.push_back(isScreenLocked() ? "release/locked" : "release"); };
    return o;
  }
  // Both factories return a type derived from the same base, which lets one table drive either
  // kind.
  std::shared_ptr<RoundButtonBase> make(Kind kind, ButtonOptions o) {
    if (kind == Kind::Ex) return ROUND_BUTTON_EX(logged(std::move(o)));
    return ROUND_BUTTON(logged(std::move(o)));
  }
};

struct TouchCase {
  const char* name;
  Kind kind;
  std::function<void(ButtonOptions&)> tweak;
  std::vector<Step> script;  // x of a step below 1000 is absolute; kRight + d is d right of the bounds
  Strings expected;
  // True only for the script that locks the screen itself: a button gives back its own lock and
  // must leave that one in place.
  bool lockedAfter = false;
};

// A step at kRight + 9 = 1009 becomes xMax + 9. Absolute coordinates therefore have to stay below
// 1000 for x and 2000 for y; the largest in the table is 200.
constexpr double kRight = 1000;  // the button's right edge (xMax) plus the rest of x
constexpr double kBottom = 2000;  // its bottom edge (yMax) plus the rest of y, at x 0

// A cancel in these logs does not mean that the tap failed: an ordinary tap sends press, cancel
// and release, and a failed one lacks the release.
TEST(ButtonTouch, PressMoveReleaseTable) {
  const auto none = [](ButtonOptions&) {};
  // These are margins, not bounds: they widen the touch area sideways by 10 and vertically by 5.
  // The widened edge is exclusive, so xMax + 9 still fires and xMax + 10 does not.
  const auto margins = [](ButtonOptions& o) { o.contentBounds = eng::Point{10, 5}; };
  // With scrolling enabled a press is given up once the finger is 2 points from where it began on
  // either axis. A move of 1.9 on both axes is about 2.69 away and still fires, and so does (1, 1)
  // to (2.5, 2.5), which is 1.5 on each.
  const auto scroll = [](ButtonOptions& o) { o.isScrollEnabled = true; };
  // trigger() holds a lock for both kinds, so even the Ex release is logged as locked. On a round
  // button it needs two steps, one up to the cancel and one more for the click delay.
  const std::vector<TouchCase> cases = {
      {"round: release a tick later, locked", Kind::Round, none,
       {{Op::Began}, {Op::Ended}, {Op::Tick}}, {"press", "cancel", "tick", "release/locked"}},
      {"round: a touch in between is swallowed", Kind::Round, none,
       {{Op::Began}, {Op::Ended}, {Op::Began}, {Op::Ended}, {Op::Tick}},
       {"press", "cancel", "tick", "release/locked"}},
      {"ex: release inside ended, no lock", Kind::Ex, none, {{Op::Began}, {Op::Ended}},
       {"press", "cancel", "release"}},
      {"a second began changes nothing", Kind::Round, none,
       {{Op::Began}, {Op::Began, 5, 0}, {Op::Ended}, {Op::Tick}}, {"press", "cancel", "tick", "release/locked"}},
      {"out and back fires nothing", Kind::Round, none,
       {{Op::Began}, {Op::Moved, 200, 0}, {Op::Moved, 0, 0}, {Op::Ended}, {Op::Tick}},
       {"press", "cancel", "tick"}},
      {"contentBounds {10, 5}: 9 outside still fires", Kind::Round, margins,
       {{Op::Began}, {Op::Moved, kRight + 9, 0}, {Op::Ended, kRight + 9, 0}, {Op::Tick}},
       {"press", "cancel", "tick", "release/locked"}},
      {"no margins: 9 outside cancels", Kind::Round, none,
       {{Op::Began}, {Op::Moved, kRight + 9, 0}, {Op::Ended, kRight + 9, 0}, {Op::Tick}},
       {"press", "cancel", "tick"}},
      {"the widened edge is outside (x)", Kind::Round, margins,
       {{Op::Began}, {Op::Moved, kRight + 10, 0}, {Op::Ended}, {Op::Tick}}, {"press", "cancel", "tick"}},
      {"the widened edge is outside (y)", Kind::Round, margins,
       {{Op::Began}, {Op::Moved, 0, kBottom + 5}, {Op::Ended}, {Op::Tick}}, {"press", "cancel", "tick"}},
      {"scroll: a move of 2 hands the touch on", Kind::Round, scroll,
       {{Op::Began}, {Op::Moved, 0, 2}, {Op::Ended, 0, 2}, {Op::Tick}}, {"press", "cancel", "tick"}},
      {"scroll: 1.9 in both axes does not", Kind::Round, scroll,
       {{Op::Began}, {Op::Moved, 1.9, 1.9}, {Op::Ended, 1.9, 1.9}, {Op::Tick}},
       {"press", "cancel", "tick", "release/locked"}},
      {"scroll: no move-out test", Kind::Round, scroll,
       {{Op::Began, 1, 1}, {Op::Moved, 2.5, 2.5}, {Op::Ended, 2.5, 2.5}, {Op::Tick}},
       {"press", "cancel", "tick", "release/locked"}},
      {"hidden while pressed fires nothing", Kind::Round, none,
       {{Op::Began}, {Op::Hide}, {Op::Ended}, {Op::Tick}}, {"press", "cancel", "cancel", "tick"}},
      {"trigger() while locked still fires, two ticks later", Kind::Round, none,
       {{Op::Lock}, {Op::Trigger}, {Op::Tick}, {Op::Tick}, {Op::Tick}},
       {"press", "tick", "cancel", "tick", "release/locked", "tick"}, true},
      {"ex: trigger() fires at the trigger's release", Kind::Ex, none, {{Op::Trigger}, {Op::Tick}},
       {"press", "tick", "cancel", "release/locked"}},
      {"removed during the click delay: unlocked, no release", Kind::Round, none,
       {{Op::Began}, {Op::Ended}, {Op::Remove}, {Op::Tick}}, {"press", "cancel", "tick"}},
      {"removed before the trigger's release: unlocked", Kind::Round, none,
       {{Op::Trigger}, {Op::Remove}, {Op::Tick}, {Op::Tick}}, {"press", "tick", "tick"}},
  };
  for (const TouchCase& c : cases) {
    SCOPED_TRACE(c.name);
    ButtonRuntime r;
    ButtonOptions o;
    c.tweak(o);
    auto b = r.make(c.kind, std::move(o));
    // Read before the script runs, because a step may hide or remove the button. The margins from
    // the options are not part of these bounds, so kRight cases measure from the button's real
    // edge.
    const eng::Bounds bounds = b->contentBounds();
    for (const Step& s : c.script) {
      double x = s.x, y = s.y;
      if (x >= kRight) x = bounds.xMax + (x - kRight);
      if (y >= kBottom) y = bounds.yMax + (y - kBottom);
      switch (s.op) {
        case Op::Began: r.driver.touch(TouchPhase::Began, x, y); break;
        case Op::Moved: r.driver.touch(TouchPhase::Moved, x, y); break;
        case Op::Ended: r.driver.touch(TouchPhase::Ended, x, y); break;
        case Op::Tick:  // what a frame step runs is logged after its "tick"
          r.log.push_back("tick");
          r.rt.engine.step();
          break;
        case Op::Hide: b->setVisible(false); break;
        case Op::Remove: b->removeSelf(); break;
        case Op::Trigger: b->trigger(); break;
        case Op::Lock: lockScreen(); break;
      }
    }
    EXPECT_EQ(r.log, c.expected);
    EXPECT_EQ(isScreenLocked(), c.lockedAfter);
    // Checked for removed buttons as well: b keeps the object alive, and a delayed step left over
    // would act on a button that is gone from the tree.
    EXPECT_EQ(b->pendingSteps(), 0u);
    if (!b->isRemoved()) {
      EXPECT_FALSE(b->isFocus());
      EXPECT_EQ(b->cover(), nullptr);  // the normal look
      EXPECT_TRUE(b->background->isVisible());
    }
  }
}

TEST(ButtonTouch, ScrollHandOffGoesToTheGreatGrandparentElseTheParent) {
  // Plays the scrolling ancestor: it counts the calls and moves the stage focus to itself, so the
  // later phases of the touch go there.
  struct Taker : eng::Group, HasTakeFocus {
    int taken = 0;
    void takeFocus(eng::TouchEvent& e) override {
      ++taken;
      EXPECT_EQ(e.phase, TouchPhase::Moved);
      eng::stage().setTouchFocus(shared_from_this());
    }
  };
  ButtonRuntime r;
  auto taker = std::make_shared<Taker>();
  auto mid = std::make_shared<eng::Group>(), row = std::make_shared<eng::Group>();
  // The chain is root, taker, mid, row, button, which makes taker the parent's parent's parent of
  // a button placed in row.
  r.board.root->insert(taker);
  taker->insert(mid);
  mid->insert(row);
  auto inView = ROUND_BUTTON(r.logged({.isScrollEnabled = true, .set = {.parent = row.get()}}));
  r.driver.touch(TouchPhase::Began, 0, 0);
  // Minus 2 reaches the limit as well, so the distance counts without its sign.
  r.driver.touch(TouchPhase::Moved, -2, 0);
  EXPECT_EQ(taker->taken, 1);
  EXPECT_EQ(eng::stage().touchFocus(), taker);
  r.driver.touch(TouchPhase::Ended, -2, 0);
  eng::stage().setTouchFocus(nullptr);  // the taker's gesture is over
  // Taken out so that it does not compete with the next button for touches at the same spot.
  inView->removeSelf();

  auto plain = ROUND_BUTTON(r.logged({.isScrollEnabled = true, .set = {.parent = row.get()}}));
  r.driver.touch(TouchPhase::Began, 0, 0);
  r.driver.touch(TouchPhase::Moved, 0, 0);  // no move yet
  EXPECT_EQ(eng::stage().touchFocus(), plain);
  plain->removeSelf();
  auto direct = ROUND_BUTTON(r.logged({.isScrollEnabled = true, .set = {.parent = taker.get()}}));
  r.driver.touch(TouchPhase::Began, 0, 0);
  r.driver.touch(TouchPhase::Moved, 3, 0);
  EXPECT_EQ(eng::stage().touchFocus(), taker);  // the parent; its own parents offer nothing
  // Still 1, from the first button: the parent is given the focus directly, without a call to its
  // takeFocus.
  EXPECT_EQ(taker->taken, 1);
  // The press without a cancel belongs to plain, whose removal while pressed sends nothing.
  EXPECT_EQ(r.log, (Strings{"press", "cancel", "press", "press", "cancel"}));
}

TEST(ButtonTouch, LooksOfTheRoundKinds) {
  ButtonRuntime r;
  auto icon = std::make_shared<eng::Rect>(20, 10);
  auto round = ROUND_BUTTON({.text = "OK", .colorIconPress = "#f00", .icon = icon, .set = {.x = 0, .y = 0}});
  ASSERT_EQ(round->childCount(), 3);  // background, text, icon
  // Children are numbered from 1, starting at the back.
  EXPECT_EQ(round->child(1), round->background);
  EXPECT_EQ(round->child(2), round->label);
  EXPECT_EQ(round->background->width(), 98);
  EXPECT_EQ(round->background->height(), 28);
  EXPECT_EQ(round->label->wrapWidth(), 92);
  EXPECT_EQ(round->label->fontSize(), getFontSize("-1"));
  round->focus();
  ASSERT_TRUE(round->cover());
  // The hidden background keeps its place in the child order, so the cover at 2 pushes the text to
  // 3.
  EXPECT_EQ(round->indexOf(round->cover().get()), 2);  // over the background, under the text
  EXPECT_EQ(round->cover()->blendMode(), eng::BlendMode::Add);
  EXPECT_FALSE(round->background->isVisible());
  EXPECT_EQ(round->label->fill().color, (eng::Color{0.2, 0.2, 0.2, 1}));
  EXPECT_EQ(icon->fill().color, (eng::Color{1, 0, 0, 1}));
  round->setSize(60, 20);
  // The cover follows a resize made while the button is pressed and stays 2 narrower than it: 60 -
  // 2 = 58.
  EXPECT_EQ(round->cover()->width(), 58);
  round->unfocus();
  // Back to 3 children: the cover is taken out of the group, not just hidden.
  EXPECT_EQ(round->childCount(), 3);
  EXPECT_EQ(icon->fill().color, (eng::Color{1, 1, 1, 1}));
  round->setColor("#0f0");
  EXPECT_EQ(round->label->fill().color, (eng::Color{0, 1, 0, 1}));
  round->focus();
  round->unfocus();
  EXPECT_EQ(icon->fill().color, (eng::Color{0, 1, 0, 1}));  // setColor made it the icon's release colour

  auto ex = ROUND_BUTTON_EX({.w = 110, .h = 30, .text = "GO"});
  ASSERT_EQ(ex->childCount(), 3);  // background, glow, text
  ASSERT_TRUE(ex->glow);
  EXPECT_EQ(ex->child(2), ex->glow);
  // The glow reaches beyond the button: 110 + 10 wide and 30 + 8 high.
  EXPECT_DOUBLE_EQ(ex->glow->width(), 120);
  EXPECT_DOUBLE_EQ(ex->glow->height(), 38);
  EXPECT_EQ(ex->glow->blendMode(), eng::BlendMode::Add);
  EXPECT_DOUBLE_EQ(ex->glow->alpha(), 0.5);
  EXPECT_EQ(ex->label->fill().color, (eng::Color{1, 1, 1, 220.0 / 255}));
  ex->focus();
  ASSERT_TRUE(ex->cover());
  // Unlike the round kind, the Ex cover has the button's full width.
  EXPECT_EQ(ex->cover()->width(), 110);
  EXPECT_EQ(ex->cover()->radius(), 2);
  EXPECT_DOUBLE_EQ(ex->cover()->alpha(), 0.6);
  EXPECT_EQ(ex->cover()->fill().color, (eng::Color{1, 1, 1, 220.0 / 255}));  // bgPress: the text colour
  ex->setColor("#f00");  // the text only, nothing recorded
  ex->unfocus();
  // Leaving the pressed state puts the recorded release colour back, so the red set in between is
  // lost.
  EXPECT_EQ(ex->label->fill().color, (eng::Color{1, 1, 1, 220.0 / 255}));
}

TEST(ButtonTouch, ExIconAndTextFormOneCentredRow) {
  ButtonRuntime r;
  auto icon = std::make_shared<eng::Rect>(20, 20);
  auto ex = ROUND_BUTTON_EX({.text = "GO", .icon = icon});
  const double tw = ex->label->width();
  const double total = 20 + tw;
  // The row starts at -total / 2 and positions are centres. With tw = 30 the total is 50: the icon
  // lies at -25 + 10 - 3 = -18 and the text at -25 + 20 + 15 = 10. The shift of 3 moves the icon
  // alone and is not part of the total.
  EXPECT_DOUBLE_EQ(icon->x(), -total / 2 + 10 - 3);
  EXPECT_DOUBLE_EQ(ex->label->x(), -total / 2 + 20 + tw / 2);
  EXPECT_EQ(icon->fill().color, (eng::Color{1, 1, 1, 1}));
  ex->focus();
  EXPECT_EQ(icon->fill().color, (eng::Color{0.2, 0.2, 0.2, 1}));  // colorIconPress "#333" by default
  ex->unfocus();
  EXPECT_EQ(icon->fill().color, (eng::Color{1, 1, 1, 1}));
}

TEST(ButtonTouch, ExPulseSwingsOnceAFrameWhileAwakeAndEndsWithTheButton) {
  ButtonRuntime r;
  // Baseline for the checks below, since the runtime may have frame listeners of its own.
  const std::size_t listeners = r.rt.engine.frameListenerCount();
  auto ex = ROUND_BUTTON_EX({.text = "GO"});
  EXPECT_FALSE(ex->isAwake());
  r.rt.engine.step();
  EXPECT_DOUBLE_EQ(ex->glow->alpha(), 0.5);  // asleep
  ex->wakeup();
  // A second wakeup() must not register a second listener, which would step the glow twice a
  // frame.
  ex->wakeup();
  EXPECT_EQ(r.rt.engine.frameListenerCount(), listeners + 1);
  std::vector<double> seen;
  for (int i = 0; i < 6; ++i) {
    r.rt.engine.step();
    seen.push_back(ex->glow->alpha());
  }
  // +0.1 a frame up to past 0.8, then clamped to 0.8 and down by 0.005
  const std::vector<double> expected = {0.6, 0.7, 0.8, 0.9, 0.795, 0.79};
  // The limit is tested before the step: 0.8 is not past it, so one more 0.1 gives 0.9. The next
  // frame finds 0.9, clamps it to 0.8 and subtracts 0.005, which gives 0.795.
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(seen[i], expected[i], 1e-9) << i;
  double low = 1, high = 0;
  // One way between 0.8 and 0.2 takes 0.6 / 0.005 = 120 frames, so 600 frames hold two full swings
  // and reach both ends.
  for (int i = 0; i < 600; ++i) {
    r.rt.engine.step();
    low = std::min(low, ex->glow->alpha());
    high = std::max(high, ex->glow->alpha());
  }
  // The bounds leave room for one step of 0.005 past either end, plus rounding.
  EXPECT_GE(low, 0.195 - 1e-9);  // swings between 0.2 and 0.8 by 0.005 a frame
  EXPECT_LE(low, 0.2 + 1e-9);
  EXPECT_GE(high, 0.8 - 1e-9);
  EXPECT_LE(high, 0.805 + 1e-9);
  ex->sleep();
  EXPECT_EQ(r.rt.engine.frameListenerCount(), listeners);
  ex->wakeup();
  ex->removeSelf();
  EXPECT_EQ(r.rt.engine.frameListenerCount(), listeners);
  auto loose = std::make_shared<eng::Group>();
  // The returned pointer is a temporary, which leaves the button to its parent group. Resetting
  // the group drops both without removeSelf(), and the listener still has to be gone after two
  // steps.
  ROUND_BUTTON_EX({.set = {.parent = loose.get()}})->wakeup();
  loose.reset();  // dropped while awake, never removed
  r.rt.engine.step();
  r.rt.engine.step();
  EXPECT_EQ(r.rt.engine.frameListenerCount(), listeners);
}

TEST(ButtonTouch, AutoCancelOffKeepsThePressedLookUntilTheScenesNextBeforeEnter) {
  ButtonRuntime r;
  std::shared_ptr<RoundButton> held;
  r.scene("a", [&](Scene& s) {
    // No parent is given, so the button goes into the scene being created, and its id makes it a
    // field of that scene.
    s.on("onCreate", [&](Scene&) { held = ROUND_BUTTON(r.logged({.isAutoCancel = false, .set = {.id = "btn"}})); });
  });
  r.scene("b");
  r.board.gotoScene("t.a");
  r.settle();
  ASSERT_TRUE(held);
  EXPECT_EQ(held->parent(), r.board.getScene("t.a").get());
  EXPECT_EQ(field(*held->parent(), "btn"), held);
  const eng::Bounds b = held->contentBounds();
  // Aimed at the middle of the measured bounds, so the test does not depend on where the button
  // lies on the stage.
  r.driver.tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
  r.rt.engine.step();
  EXPECT_EQ(r.log, (Strings{"press", "release/locked"}));  // no cancel: the look stays
  // Focus and look are separate states: the press is over while the cover still shows.
  EXPECT_FALSE(held->isFocus());
  EXPECT_TRUE(held->cover());
  r.board.gotoScene("t.b");
  r.settle();
  EXPECT_TRUE(held->cover());
  r.board.gotoScene("t.a");
  r.settle();
  EXPECT_FALSE(held->cover());

  r.rt.log.clear();
  auto loose = ROUND_BUTTON({.isAutoCancel = false});  // no scene is being built
  // Without a scene there is no entry that could reset the look, and the button logs a line about
  // it. rfind(tag, 0) == 0 is true only for a line that starts with the tag.
  EXPECT_NE(std::find_if(r.rt.log.begin(), r.rt.log.end(),
                         [](const std::string& l) { return l.rfind("[_BASE_BUTTON]", 0) == 0; }),
            r.rt.log.end());
}

TEST(ButtonTouch, RemovingASceneFullOfButtonsLeavesNothingBehind) {
  ButtonRuntime r;
  r.scene("full", [&](Scene& s) {
    s.on("onCreate", [&](Scene&) {
      // The mix holds on to more than display objects: the pulse has a frame listener, and the
      // button without auto cancel waits for the scene's next entry.
      for (int i = 0; i < 5; ++i) {
        ROUND_BUTTON({.isAutoCancel = false, .text = "a"});
        ROUND_BUTTON_EX({.text = "b"})->wakeup();
        PROGRESS({.value = 10})->setValue(90, 100, 5000);
        TAB({.buttons = {{.value = 1}, {.value = 2}}});
      }
      ROUND_BUTTON({})->trigger(5000);  // removed with its trigger under way
    });
  });
  r.scene("empty");
  r.board.gotoScene("t.empty");
  r.settle();
  // Counted with the empty scene already built and shown, so it is in both counts and the
  // difference comes from the full scene alone.
  const std::size_t listeners = r.rt.engine.frameListenerCount();
  const auto objects = eng::liveDisplayObjectCount();
  r.board.gotoScene("t.full");
  r.settle();
  // Guards the equality at the end: had onCreate built nothing, the counts would match without
  // proving anything.
  EXPECT_GT(eng::liveDisplayObjectCount(), objects);
  r.board.gotoScene("t.empty");
  r.settle();
  // A scene that was merely left keeps its objects, so the counts are due back only after this
  // call.
  r.board.removeScene("t.full");
  r.settle();
  EXPECT_EQ(r.rt.engine.frameListenerCount(), listeners);
  EXPECT_EQ(eng::liveDisplayObjectCount(), objects);
  EXPECT_FALSE(isScreenLocked());
  // The key may be absent, and at() would throw then, so a missing entry counts as empty.
  EXPECT_EQ(R().texture.count("res") ? R().texture.at("res").size() : 0u, 0u);  // glows given back
}

}  // namespace
