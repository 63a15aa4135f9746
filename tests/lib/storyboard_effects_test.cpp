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
  std::optional<double> dim;
  bool srcInFront;
};

Place placeOf(const Scene& s) { return {s.x(), s.y(), s.alpha(), s.xScale()}; }

struct Row {
  const char* effect;
  Snapshot end;  // when the effect's motions are over, before the manager hides the old scene
};

TEST(StoryboardEffects, EachEffectLeavesTheScenesWhereItsRowSays) {
  const double W = 320, H = 568, CX = 160, CY = 284;  // the default device's content area
  const Place home{0, 0, 1, 1};
  const std::optional<double> none;
  const Row rows[] = {
      {"wait", {home, home, none, false}},
      {"waitBack", {home, home, none, true}},
      {"slideLeft", {home, {-W, 0, 1, 1}, none, false}},
      {"slideRight", {home, {W, 0, 1, 1}, none, false}},
      {"zoomIn", {home, home, none, false}},
      {"fadeIn", {home, home, none, false}},
      {"fade", {home, {0, 0, 0, 1}, none, false}},
      {"fadeOut", {home, {0, 0, 0, 1}, none, true}},
      {"coverSlideLeft", {home, {-CX, 0, 1, 0.95}, 0.9, false}},
      {"coverSlideLeftBack", {home, {W, 0, 1, 1}, 0.0, true}},
      {"coverSlideUp", {home, {0, -CY / 4, 0, 1}, none, false}},
      {"coverSlideUpBack", {home, {0, H, 1, 1}, none, true}},
      {"coverUp", {home, home, 0.9, false}},
      {"coverUpBack", {home, {0, H, 1, 1}, 0.0, true}},
      {"coverDown", {home, home, 0.9, false}},
      {"coverDownBack", {home, {0, -H, 1, 1}, 0.0, true}},
  };
  ASSERT_EQ(std::size(rows), 16u);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.effect);
    StoryboardRuntime s;
    ASSERT_EQ(morvane::W(), W);
    ASSERT_EQ(morvane::H(), H);
    ASSERT_TRUE(s.board.sceneEffect.contains(row.effect));
    std::optional<Snapshot> atEnd;
    s.scene("old", [&](Scene& sc) {
      sc.on("onExit", [&](Scene& me) {
        morvane::WAIT(510);  // the motions take 500 ms; the manager removes the dimmer at 520
        ScenePtr des = s.board.getScene("t.new");
        auto* layer = s.board.getLayer("scene");
        std::optional<double> dim;
        if (s.board.filter && s.board.filter->isVisible()) dim = s.board.filter->alpha();
        atEnd = Snapshot{placeOf(*des), placeOf(me), dim, layer->indexOf(&me) > layer->indexOf(des.get())};
      });
    });
    s.scene("new");
    // the first scene of a run has no outgoing scene
    s.board.gotoScene("t.old", {.effect = row.effect});
    ASSERT_TRUE(s.stepUntil([&] { return s.board.getScene("t.old")->lifecycle == SceneDef::shown; }, 2000, 5));
    ScenePtr old = s.board.getScene("t.old");
    EXPECT_EQ(old->x(), 0);
    EXPECT_EQ(old->y(), 0);
    EXPECT_EQ(old->alpha(), 1);
    EXPECT_EQ(old->xScale(), 1);

    s.board.gotoScene("t.new", {.effect = row.effect});
    ScenePtr des = s.board.getScene("t.new");
    ASSERT_TRUE(s.stepUntil([&] { return des->lifecycle == SceneDef::shown; }, 2000, 5));
    ASSERT_TRUE(atEnd);
    auto expectPlace = [](const Place& got, const Place& want, const char* who) {
      EXPECT_NEAR(got.x, want.x, 1e-6) << who;
      EXPECT_NEAR(got.y, want.y, 1e-6) << who;
      EXPECT_NEAR(got.alpha, want.alpha, 1e-6) << who;
      EXPECT_NEAR(got.scale, want.scale, 1e-6) << who;
    };
    expectPlace(atEnd->des, row.end.des, "incoming");
    expectPlace(atEnd->src, row.end.src, "outgoing");
    EXPECT_EQ(atEnd->dim.has_value(), row.end.dim.has_value());
    if (atEnd->dim && row.end.dim) {
      EXPECT_NEAR(*atEnd->dim, *row.end.dim, 1e-6);
    }
    EXPECT_EQ(atEnd->srcInFront, row.end.srcInFront);

    // afterwards: the old scene is parked at scale 1 with the effect's alpha, the dimmer is gone
    EXPECT_EQ(s.board.filter, nullptr);
    EXPECT_FALSE(old->isVisible());
    EXPECT_EQ(old->x(), 3 * W);
    EXPECT_EQ(old->y(), 0);
    EXPECT_EQ(old->xScale(), 1);
    EXPECT_EQ(old->yScale(), 1);
    EXPECT_NEAR(old->alpha(), row.end.src.alpha, 1e-6);
    expectPlace(placeOf(*des), home, "incoming after");

    // and the old scene comes back whole
    s.board.gotoScene("t.old");
    s.settle();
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
  c->setPosition(-100, 30);
  s.board.gotoScene("t.c", {.effect = "slideRight", .keepDesPosition = true});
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
  s.board.gotoScene("t.b", {.effect = "fadeIn", .time = 200, .delay = 300});
  ScenePtr b = s.board.getScene("t.b");
  ASSERT_TRUE(s.stepUntil([&] { return b->lifecycle == SceneDef::shown; }));
  EXPECT_LT(b->alpha(), 1) << "the fade has not run its course";
  s.settle();
  EXPECT_EQ(b->alpha(), 1);
}

}  // namespace
