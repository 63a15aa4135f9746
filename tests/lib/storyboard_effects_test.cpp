/*
 * Runs scene changes on a simulated clock and checks where both scenes stand during and after
 * them. A table gives the expected state for the named effects at half time and at the end, and
 * each row is played in a fresh runtime from first scene to return. The remaining tests cover a
 * kept starting position, an effect registered by the test itself, and a delay that outlasts the
 * change. Frame time moves only when a test steps it, so the expected values can be exact.
 */
#include <gtest/gtest.h>

#include "tests/lib/storyboard_support.hpp"

namespace {

using morvane::Scene;
using morvane::SceneDef;
using morvane::ScenePtr;
using morvane::testing::StoryboardRuntime;

// Where a scene stands; x and y in units of the content size (W, H) or of CX, CY as the row says.
struct Place {
  double x, y, alpha, scale;
};

struct Snapshot {
  Place des, src;
  // Empty means no visible dimmer. That differs from 0.0, a dimmer still present but fully faded,
  // as at the end of the "Back" cover effects.
  std::optional<double> dim;
  bool srcInFront;
};

// Reads the x scale alone; the y scale is checked separately once the old scene is parked.
Place placeOf(const Scene& s) { return {s.x(), s.y(), s.alpha(), s.xScale()}; }

struct Row {
  const char* effect;
  Snapshot half;  // half-way through the 500 ms motions
  Snapshot end;   // when the motions are over, before the manager hides the old scene
};

TEST(StoryboardEffects, EachEffectMovesTheScenesAsItsRowSays) {
  // Expected values are start plus distance times easing. For slideLeft at 0.75 the incoming scene
  // has covered 240 of 320 units, so it stands at W / 4 = 80 and the outgoing one at -240. The
  // zoom goes from 0.1 to 1: 0.1 + 0.9 * 0.75 = 0.775. A dimmer rising to 0.9 is at 0.675.
  const double W = 320, H = 568, CX = 160, CY = 284;  // the default device's content area
  const Place home{0, 0, 1, 1};
  const std::optional<double> none;
  // At half time the easings stand at: quadratic out 0.75, in 0.25; cubic out 0.875, in 0.125.
  const Row rows[] = {
      {"wait", {home, home, none, false}, {home, home, none, false}},
      {"waitBack", {home, home, none, true}, {home, home, none, true}},
      {"slideLeft", {{W / 4, 0, 1, 1}, {-W * 0.75, 0, 1, 1}, none, false}, {home, {-W, 0, 1, 1}, none, false}},
      {"slideRight", {{-W / 4, 0, 1, 1}, {W * 0.75, 0, 1, 1}, none, false}, {home, {W, 0, 1, 1}, none, false}},
      {"zoomIn", {{0, 0, 0.75, 0.775}, home, none, false}, {home, home, none, false}},
      {"fadeIn", {{0, 0, 0.25, 1}, home, none, false}, {home, home, none, false}},
      {"fade", {{0, 0, 0.25, 1}, {0, 0, 0.75, 1}, none, false}, {home, {0, 0, 0, 1}, none, false}},
      {"fadeOut", {home, {0, 0, 0.75, 1}, none, true}, {home, {0, 0, 0, 1}, none, true}},
      {"coverSlideLeft", {{W / 4, 0, 1, 1}, {-CX * 0.75, 0, 1, 0.9625}, 0.675, false},
       {home, {-CX, 0, 1, 0.95}, 0.9, false}},
      {"coverSlideLeftBack", {{-CX / 4, 0, 1, 0.9875}, {W * 0.75, 0, 1, 1}, 0.225, true},
       {home, {W, 0, 1, 1}, 0.0, true}},
      {"coverSlideUp", {{0, H / 4, 1, 1}, {0, -CY / 4 * 0.75, 0.25, 1}, none, false},
       {home, {0, -CY / 4, 0, 1}, none, false}},
      {"coverSlideUpBack", {{0, -CY / 16, 0.75, 1}, {0, H / 4, 1, 1}, none, true}, {home, {0, H, 1, 1}, none, true}},
      {"coverUp", {{0, H / 4, 1, 1}, home, 0.675, false}, {home, home, 0.9, false}},
      {"coverUpBack", {home, {0, H / 4, 1, 1}, 0.675, true}, {home, {0, H, 1, 1}, 0.0, true}},
      {"coverDown", {{0, -H / 8, 1, 1}, home, 0.675, false}, {home, home, 0.9, false}},
      {"coverDownBack", {home, {0, -H / 8, 1, 1}, 0.675, true}, {home, {0, -H, 1, 1}, 0.0, true}},
  };
  ASSERT_EQ(std::size(rows), 16u);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.effect);
    // A new runtime for each row keeps the wrapped effect and the parked scenes of one row out of
    // the next.
    StoryboardRuntime s;
    ASSERT_EQ(morvane::W(), W);
    ASSERT_EQ(morvane::H(), H);
    // Must come before the lookup below, so that an unknown name ends the test here instead of
    // being wrapped.
    ASSERT_TRUE(s.board.sceneEffect.contains(row.effect));
    // Notes the frame time at which the effect starts its motions.
    double startedAt = -1;
    // The capture takes a copy of the registered effect before the entry is replaced; a wrapper
    // that looked the name up when called would call itself without end.
    s.board.sceneEffect[row.effect] = [&, effect = s.board.sceneEffect[row.effect]](
                                          morvane::Storyboard& b, Scene& des, Scene* src, const morvane::GotoOptions& o) {
      effect(b, des, src, o);
      startedAt = s.rt.engine.nowMs();
    };
    s.scene("old");
    s.scene("new");
    // the first scene of a run has no outgoing scene
    s.board.gotoScene("t.old", {.effect = row.effect});
    ASSERT_TRUE(s.stepUntil([&] { return s.board.getScene("t.old")->lifecycle == SceneDef::shown; }, 2000, 5));
    ScenePtr old = s.board.getScene("t.old");
    EXPECT_EQ(old->x(), 0);
    EXPECT_EQ(old->y(), 0);
    EXPECT_EQ(old->alpha(), 1);
    EXPECT_EQ(old->xScale(), 1);
    s.settle();

    // The first change also went through the wrapper, so the mark is cleared; otherwise the wait
    // below would end at once with the old start time.
    startedAt = -1;
    s.board.gotoScene("t.new", {.effect = row.effect, .time = 500});  // "wait" too holds the change
    ScenePtr des = s.board.getScene("t.new");
    ASSERT_TRUE(s.stepUntil([&] { return startedAt >= 0; }, 100, 5));
    // Reads the live scenes at each call. A higher index in the layer is drawn later, hence in
    // front.
    auto snapshot = [&] {
      auto* layer = s.board.getLayer("scene");
      std::optional<double> dim;
      if (s.board.filter && s.board.filter->isVisible()) dim = s.board.filter->alpha();
      return Snapshot{placeOf(*des), placeOf(*old), dim, layer->indexOf(old.get()) > layer->indexOf(des.get())};
    };
    auto expectSnapshot = [](const Snapshot& got, const Snapshot& want, const char* when) {
      auto expectPlace = [when](const Place& g, const Place& w, const char* who) {
        EXPECT_NEAR(g.x, w.x, 1e-6) << who << " " << when;
        EXPECT_NEAR(g.y, w.y, 1e-6) << who << " " << when;
        EXPECT_NEAR(g.alpha, w.alpha, 1e-6) << who << " " << when;
        EXPECT_NEAR(g.scale, w.scale, 1e-6) << who << " " << when;
      };
      expectPlace(got.des, want.des, "incoming");
      expectPlace(got.src, want.src, "outgoing");
      EXPECT_EQ(got.dim.has_value(), want.dim.has_value()) << when;
      // EXPECT_EQ does not stop the test on a mismatch, so both values are checked before they are
      // dereferenced.
      if (got.dim && want.dim) {
        EXPECT_NEAR(*got.dim, *want.dim, 1e-6) << when;
      }
      EXPECT_EQ(got.srcInFront, want.srcInFront) << when;
    };
    // step takes a duration, so the time already gone since the start is subtracted: with a start
    // at 1000 and the clock at 1005, it steps 245 ms to reach 1250.
    s.rt.engine.step(startedAt + 250 - s.rt.engine.nowMs());
    expectSnapshot(snapshot(), row.half, "at half time");
    // 510 lies between the end of the motions at 500 and the clean-up at 520, the only span in
    // which the final positions can be seen before the old scene is parked.
    s.rt.engine.step(startedAt + 510 - s.rt.engine.nowMs());  // the manager removes the dimmer at 520
    expectSnapshot(snapshot(), row.end, "at the end");
    ASSERT_TRUE(s.stepUntil([&] { return des->lifecycle == SceneDef::shown; }, 2000, 5));

    // afterwards: the old scene is parked at scale 1 with the effect's alpha, the dimmer is gone
    EXPECT_EQ(s.board.filter, nullptr);
    EXPECT_FALSE(old->isVisible());
    EXPECT_EQ(old->x(), 3 * W);
    EXPECT_EQ(old->y(), 0);
    EXPECT_EQ(old->xScale(), 1);
    EXPECT_EQ(old->yScale(), 1);
    // Parking resets position and scale but not alpha: after "fade", "fadeOut" and "coverSlideUp"
    // the old scene stays at 0, after the others at 1.
    EXPECT_NEAR(old->alpha(), row.end.src.alpha, 1e-6);
    const Place after = placeOf(*des);
    EXPECT_EQ(after.x, 0);
    EXPECT_EQ(after.y, 0);
    EXPECT_EQ(after.alpha, 1);
    EXPECT_EQ(after.scale, 1);

    // and the old scene comes back whole
    s.board.gotoScene("t.old");
    s.settle();
    // For the rows that parked the scene at alpha 0, this shows that coming back restores it.
    EXPECT_EQ(old->alpha(), 1);
    EXPECT_TRUE(old->isVisible());
    EXPECT_EQ(old->x(), 0);
  }
}

TEST(StoryboardEffects, SlideRightCanKeepTheDestinationsPosition) {
  StoryboardRuntime s;
  s.scene("a");
  s.scene("b");
  s.scene("c");
  s.board.gotoScene("t.a");
  s.settle();
  ScenePtr a = s.board.getScene("t.a");
  // a parked destination starts where the outgoing scene is: only the outgoing one slides
  s.board.gotoScene("t.b", {.effect = "slideRight", .keepDesPosition = true});
  ScenePtr b = s.board.getScene("t.b");
  ASSERT_TRUE(s.stepUntil([&] { return a->x() > 0; }));
  EXPECT_EQ(b->x(), 0);
  s.settle();
  // a destination placed left of the centre slides on from there
  ScenePtr c = s.board.loadScene("t.c");
  // loadScene creates the scene without changing to it, which leaves room to place it before the
  // change begins.
  c->setPosition(-100, 30);
  s.board.gotoScene("t.c", {.effect = "slideRight", .keepDesPosition = true});
  // Three steps are enough for the slide to have begun but not finished, so x must lie strictly
  // between -100 and 0.
  s.driver.step(3);
  EXPECT_GT(c->x(), -100);
  EXPECT_LT(c->x(), 0);
  s.settle();
  EXPECT_EQ(c->x(), 0);
}

TEST(StoryboardEffects, NewEffectsAreAddedByName) {
  StoryboardRuntime s;
  int calls = 0;
  bool hadOutgoing = false;
  // An effect gets the outgoing scene as a pointer because it is null on the first change of a
  // run. The options arrive with defaults filled in: no time is passed below, yet 500 is seen.
  s.board.sceneEffect["spin"] = [&](morvane::Storyboard&, Scene& des, Scene* src, const morvane::GotoOptions& o) {
    ++calls;
    hadOutgoing = src != nullptr;
    EXPECT_EQ(o.time, 500) << "every effect but wait defaults to 500 ms";
    des.setPosition(0, 0);
    morvane::transition::play(des.shared_from_this(), {.rotation = 360, .time = o.time});
  };
  s.scene("a");
  s.scene("b");
  s.board.gotoScene("t.a");
  s.settle();
  s.board.gotoScene("t.b", {.effect = "spin"});
  s.settle();
  // The change to "t.a" names no effect, so only the second one reaches "spin".
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(hadOutgoing);
  EXPECT_EQ(s.board.getScene("t.b")->rotation(), 360);
}

TEST(StoryboardEffects, DelayLongerThanTheMarginLetsTheChangeEndWhileMotionsRun) {
  StoryboardRuntime s;
  s.scene("a");
  s.scene("b");
  s.board.gotoScene("t.a");
  s.settle();
  // The fade waits 300 ms and then runs for 200, so it ends 500 ms after its start, while the
  // scene already counts as shown before that.
  s.board.gotoScene("t.b", {.effect = "fadeIn", .time = 200, .delay = 300});
  ScenePtr b = s.board.getScene("t.b");
  ASSERT_TRUE(s.stepUntil([&] { return b->lifecycle == SceneDef::shown; }));
  EXPECT_LT(b->alpha(), 1) << "the fade has not run its course";
  s.settle();
  // Ending the change does not cancel the fade; it still runs to full alpha.
  EXPECT_EQ(b->alpha(), 1);
}

}  // namespace
