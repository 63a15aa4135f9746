/*
 * Checks the life of scenes on the storyboard: loading, becoming the main scene, being shown or
 * hidden as an overlay, sleeping and removal. The usual pattern is to register scene modules that
 * record their events, ask for a change, and let simulated time pass until the queued tasks have
 * run. A goto or show request returns before its change has happened, so state checked before
 * settling differs from state checked after it. Other tests go through failures, rapid repeated
 * requests and leaks, where the screen lock, timers and object counts must return to their
 * starting values.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/display/context.hpp"
#include "engine/display/shapes.hpp"
#include "lib/display.hpp"
#include "tests/harness/error_text.hpp"
#include "tests/lib/storyboard_support.hpp"

namespace {

using morvane::GotoOptions;
using morvane::Json;
using morvane::Scene;
using morvane::SceneDef;
using morvane::SceneParams;
using morvane::ScenePtr;
using morvane::testing::StoryboardRuntime;
using Strings = std::vector<std::string>;

// Matches whole entries only, so a log line must be given complete, with its [storyboard] prefix.
bool contains(const std::vector<std::string>& log, const std::string& line) {
  return std::find(log.begin(), log.end(), line) != log.end();
}

TEST(Storyboard, BuildsTheRootWithItsLayersOnTheCentredStage) {
  StoryboardRuntime s;
  EXPECT_EQ(s.driver.childIds("storyboard"), (Strings{"scene", "hud", "overlay"}));
  EXPECT_EQ(eng::stage().x(), morvane::CX());
  EXPECT_EQ(eng::stage().y(), morvane::CY());
  EXPECT_EQ(s.board.getLayer("hud"), s.driver.find("storyboard.hud").get());
  EXPECT_EQ(s.board.getLayer("#main"), nullptr);
  EXPECT_EQ(&morvane::storyboard(), &s.board);
  EXPECT_EQ(&morvane::loadStoryboard(), &s.board) << "the module is loaded once";
  EXPECT_EQ(s.board.def["dead"], 7);
}

TEST(Storyboard, GotoSceneSendsItsEventsInOrderAndInTheirTasks) {
  StoryboardRuntime s;
  s.scene("a");
  s.scene("b");
  s.board.gotoScene("t.a");
  ScenePtr a = s.board.getScene("t.a");
  ASSERT_TRUE(a);
  // Loading and onCreate happen directly in the call, hence the null task below; the remaining
  // events wait for the change to run.
  EXPECT_EQ(s.names(), (Strings{"a:onCreate"})) << "the caller returns before the change starts";
  EXPECT_EQ(s.seen[0].task, nullptr);
  EXPECT_TRUE(a->isWaiting && morvane::isScreenLocked());
  EXPECT_EQ(a->lifecycle, SceneDef::new_);
  ASSERT_TRUE(s.stepUntil([&] { return a->lifecycle == SceneDef::shown; }));
  s.settle();
  EXPECT_FALSE(morvane::isScreenLocked());
  EXPECT_EQ(s.names(), (Strings{"a:onCreate", "a:beforeEnter", "a:onEnter", "a:afterEnter"}))
      << "no exit events without an old scene";
  EXPECT_EQ(s.board.activeScene, a);

  s.seen.clear();
  s.board.gotoScene("t.b", {}, {.data = {{"from", "a"}}});
  ScenePtr b = s.board.getScene("t.b");
  s.settle();
  EXPECT_EQ(s.names(), (Strings{"b:onCreate", "a:beforeExit", "b:beforeEnter", "a:onExit", "b:onEnter",
                                "a:afterExit", "b:afterEnter"}));
  const auto& change = s.find("a:beforeExit");
  // One task runs the change and sends beforeExit, beforeEnter and afterExit itself. onExit and
  // onEnter each get a task of their own, so one scene's exit animation may overlap the other's
  // entry, and afterEnter runs outside the change task too.
  EXPECT_NE(change.task, nullptr);
  EXPECT_EQ(s.find("b:beforeEnter").task, change.task);
  EXPECT_EQ(s.find("a:afterExit").task, change.task);
  EXPECT_NE(s.find("a:onExit").task, change.task);
  EXPECT_NE(s.find("b:onEnter").task, change.task);
  EXPECT_NE(s.find("a:onExit").task, s.find("b:onEnter").task);
  EXPECT_NE(s.find("b:afterEnter").task, change.task);
  EXPECT_EQ(s.find("b:beforeEnter").data, (Json{{"from", "a"}}));
  EXPECT_EQ(s.find("b:afterEnter").data, (Json{{"from", "a"}}));
  // The data goes to beforeEnter and afterEnter, while onEnter receives none. An overlay differs:
  // its onEnter gets the data and its afterEnter does not.
  EXPECT_TRUE(s.find("b:onEnter").data.is_null());
  EXPECT_TRUE(s.find("b:onEnter").locked);
  EXPECT_FALSE(s.find("a:afterExit").locked) << "unlocked once the new scene is shown";
  EXPECT_TRUE(s.find("a:afterExit").waiting) << "a replaced scene stops waiting after afterExit";
  EXPECT_FALSE(a->isWaiting);
  EXPECT_EQ(a->lifecycle, SceneDef::hidden);
  EXPECT_FALSE(a->isVisible());
  EXPECT_EQ(a->x(), 3 * morvane::W());
  EXPECT_EQ(b->lifecycle, SceneDef::shown);
  EXPECT_EQ(s.board.displayOrder, (Strings{"src.t.b"}));
  EXPECT_TRUE(contains(s.rt.log, "[storyboard] gotoScene...src.t.b"));

  // back to a: it stayed loaded, so no second onCreate
  s.seen.clear();
  s.board.gotoScene("src.t.a");
  s.settle();
  EXPECT_EQ(s.names()[0], "b:beforeExit");
  EXPECT_EQ(s.board.getScene("t.a"), a);
  EXPECT_FALSE(contains(s.names(), "a:onCreate"));

  // to the scene that is main: ignored, unlocked at once
  s.seen.clear();
  s.board.gotoScene("t.a");
  // Checked without settling: the ignored request must not leave the screen locked when it
  // returns.
  EXPECT_FALSE(morvane::isScreenLocked());
  s.settle();
  EXPECT_TRUE(s.seen.empty());
  EXPECT_TRUE(contains(s.rt.log, "[storyboard] scene is showing, ignore..."));
}

TEST(Storyboard, GotoSceneHoldsTheChangeForTheEffectsTime) {
  struct Case {
    GotoOptions options;
    double minMs, maxMs;
  };
  // The bounds allow for the frames around the effect: 500 ms asked gives 520 to 580 ms. An
  // unknown effect name is not held for its time, and fade without a time lands in the same range
  // as an explicit 500.
  const Case cases[] = {{{}, 0, 100},
                        {{.effect = "wait", .time = 500}, 520, 580},
                        {{.effect = "noSuchEffect", .time = 500}, 0, 100},
                        {{.effect = "fade"}, 520, 580}};
  for (const Case& c : cases) {
    StoryboardRuntime s;
    s.scene("a");
    s.scene("b");
    s.board.gotoScene("t.a");
    s.settle();
    const double start = s.rt.engine.nowMs();
    s.board.gotoScene("t.b", c.options);
    ScenePtr b = s.board.getScene("t.b");
    ASSERT_TRUE(s.stepUntil([&] { return b->lifecycle == SceneDef::shown; }));
    const double took = s.rt.engine.nowMs() - start;
    EXPECT_GE(took, c.minMs) << c.options.effect;
    EXPECT_LE(took, c.maxMs) << c.options.effect;
  }
}

TEST(Storyboard, OverlayShowAndHideSendTheirEventsAndReleaseTheirLocks) {
  StoryboardRuntime s;
  s.scene("main");
  s.scene("dlg", [&](Scene& sc) {
    sc.on("onExit", [&](Scene& me) {
      s.note(me, "onExit");
      morvane::WAIT(100);  // its exit animation
    });
  }, true);
  s.board.gotoScene("t.main");
  s.settle();
  s.seen.clear();

  ScenePtr dlg = s.board.showOverlay("t.dlg", {.data = {{"title", "x"}}});
  ASSERT_TRUE(dlg);
  EXPECT_EQ(dlg->lifecycle, SceneDef::showing);
  EXPECT_TRUE(dlg->isWaiting && morvane::isScreenLocked());
  EXPECT_EQ(s.board.displayOrder, (Strings{"src.t.main", "src.t.dlg"}));
  EXPECT_EQ(dlg->opt.data, (Json{{"title", "x"}}));
  EXPECT_EQ(s.names(), (Strings{"dlg:onCreate"}));
  EXPECT_EQ(dlg->parent(), s.board.getLayer("overlay"));
  EXPECT_EQ(s.board.showOverlay("t.dlg"), dlg) << "a showing overlay is returned unchanged";

  bool resumed = false;
  bool resumedBeforeAfterExit = false;
  // This task waits on the dialog and resumes when the dialog stops waiting, which happens between
  // beforeExit and onExit. The 100 ms exit animation keeps afterExit away long enough for the
  // second flag to catch the order.
  morvane::SYNC([&] {
    morvane::WAIT(*dlg);
    resumed = true;
    resumedBeforeAfterExit = !contains(s.names(), "dlg:afterExit");
  });
  s.settle();
  EXPECT_EQ(s.names(), (Strings{"dlg:onCreate", "dlg:beforeEnter", "dlg:onEnter", "dlg:afterEnter"}));
  // Unlike a change of the main scene, a show runs beforeEnter and onEnter in one task; afterEnter
  // gets another, after the lock is released.
  EXPECT_EQ(s.find("dlg:beforeEnter").task, s.find("dlg:onEnter").task);
  EXPECT_NE(s.find("dlg:afterEnter").task, s.find("dlg:onEnter").task);
  EXPECT_EQ(s.find("dlg:onEnter").data, (Json{{"title", "x"}}));
  EXPECT_TRUE(s.find("dlg:onEnter").locked);
  EXPECT_FALSE(s.find("dlg:afterEnter").locked);
  EXPECT_TRUE(s.find("dlg:afterEnter").data.is_null());
  EXPECT_EQ(dlg->lifecycle, SceneDef::shown);
  EXPECT_EQ(dlg->x(), 0);
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_FALSE(resumed);

  s.seen.clear();
  dlg->hide({.data = {{"why", "ok"}}});
  EXPECT_EQ(s.board.displayOrder, (Strings{"src.t.main"})) << "taken out as it starts to hide";
  EXPECT_TRUE(morvane::isScreenLocked());
  s.settle();
  EXPECT_EQ(s.names(), (Strings{"dlg:beforeExit", "dlg:onExit", "dlg:afterExit", "dlg:onDestroy"}));
  EXPECT_TRUE(s.find("dlg:beforeExit").waiting);
  EXPECT_FALSE(s.find("dlg:onExit").waiting);
  EXPECT_EQ(s.find("dlg:beforeExit").data, (Json{{"why", "ok"}}));
  EXPECT_TRUE(s.find("dlg:afterExit").locked) << "a hide holds the lock through afterExit and removal";
  EXPECT_EQ(s.find("dlg:beforeExit").task, s.find("dlg:afterExit").task);
  EXPECT_TRUE(resumed && resumedBeforeAfterExit) << "a waiter resumes while the exit animation plays";
  EXPECT_FALSE(morvane::isScreenLocked());
  EXPECT_EQ(morvane::uiCore().locker.count(), 0);
  EXPECT_EQ(dlg->lifecycle, SceneDef::dead);
  EXPECT_TRUE(dlg->isRemoved());
  EXPECT_EQ(s.board.getScene("t.dlg"), nullptr);
  EXPECT_EQ(s.board.activeScene, nullptr) << "the removed dialog received the last event";

  // The pointer held by the test keeps the removed scene alive, so hide can still be called on it;
  // it must leave no lock.
  dlg->hide();
  EXPECT_FALSE(morvane::isScreenLocked()) << "a hide of a dead scene is ignored";
  EXPECT_TRUE(contains(s.rt.log, "[storyboard] overlay is not shown, ignore scene:hide()..."));
}

TEST(Storyboard, HideAskedDuringTheShowHidesOnceShownWithoutAfterEnter) {
  StoryboardRuntime s;
  s.scene("main");
  s.scene("panel");  // stays loaded, so nothing but the hide itself takes it off the screen
  s.board.gotoScene("t.main");
  s.settle();
  s.seen.clear();
  ScenePtr panel = s.board.showOverlay("t.panel");
  // The panel is still showing, so the hide is only noted in shouldHide and carried out when the
  // show has finished; afterEnter is skipped and the flag cleared.
  panel->hide();
  EXPECT_TRUE(panel->shouldHide);
  s.settle();
  EXPECT_EQ(s.names(), (Strings{"panel:onCreate", "panel:beforeEnter", "panel:onEnter", "panel:beforeExit",
                                "panel:onExit", "panel:afterExit"}));
  EXPECT_EQ(s.board.getScene("t.panel"), panel);
  EXPECT_EQ(panel->lifecycle, SceneDef::hidden);
  EXPECT_FALSE(panel->isVisible());
  EXPECT_FALSE(panel->shouldHide);
  EXPECT_EQ(s.board.displayOrder, (Strings{"src.t.main"}));
  EXPECT_FALSE(morvane::isScreenLocked());
}

TEST(Storyboard, FoundationRemovalDuringTheShowEndsTheShow) {
  StoryboardRuntime s;
  s.scene("main");
  s.scene("dlg", [&](Scene& sc) {
    sc.on("onEnter", [&](Scene& me) {
      s.note(me, "onEnter");
      morvane::WAIT(100);  // its entry animation
    });
  });
  s.board.gotoScene("t.main");
  s.settle();
  s.seen.clear();
  ScenePtr dlg = s.board.showOverlay("t.dlg");
  // 50 ms falls within the 100 ms entry wait, so the removal hits a show whose task is suspended
  // in onEnter.
  s.driver.advance(50);
  ASSERT_EQ(dlg->lifecycle, SceneDef::showing);
  s.board.removeScene(dlg);
  // This is enough time for the suspended entry to have finished; were its task still alive, it
  // could mark the dead scene as shown and send afterEnter.
  s.settle();
  EXPECT_EQ(dlg->lifecycle, SceneDef::dead) << "a removed dialog never comes back as shown";
  EXPECT_FALSE(contains(s.names(), "dlg:afterEnter"));
  EXPECT_EQ(morvane::uiCore().locker.count(), 0);
  EXPECT_EQ(s.board.getScene("t.dlg"), nullptr);
}

TEST(Storyboard, FoundationAThrowingBeforeEnterStillCompletesTheSceneChange) {
  StoryboardRuntime s;
  s.scene("a");
  s.scene("b", [&](Scene& sc) {
    // This replaces the recorder, so b:beforeEnter never appears among the names. The error must
    // reach the unhandled-error callback once while the change goes on to show b and hide a.
    sc.on("beforeEnter", [&](Scene&) { throw std::runtime_error("b failed to enter"); });
  });
  std::vector<std::string> errors;
  s.rt.engine.onUnhandledError([&](const eng::ErrorInfo& e) { errors.push_back(e.message); });
  s.board.gotoScene("t.a");
  s.settle();
  ScenePtr a = s.board.getScene("t.a");
  s.board.gotoScene("t.b");
  s.settle();
  ScenePtr b = s.board.getScene("t.b");
  EXPECT_EQ(errors, Strings{"b failed to enter"});
  EXPECT_EQ(b->lifecycle, SceneDef::shown);
  EXPECT_TRUE(b->isVisible());
  EXPECT_TRUE(contains(s.names(), "b:afterEnter"));
  EXPECT_EQ(a->lifecycle, SceneDef::hidden);
  EXPECT_FALSE(a->isVisible());
  EXPECT_FALSE(morvane::isScreenLocked());

  s.board.gotoScene("t.a");  // the screen stays usable
  s.settle();
  EXPECT_EQ(a->lifecycle, SceneDef::shown);
  EXPECT_EQ(b->lifecycle, SceneDef::hidden);
  EXPECT_FALSE(b->isVisible());
}

TEST(Storyboard, FoundationAThrowingExitHandlerStillRemovesTheDialog) {
  // The same run is repeated with a fresh runtime for each exit event, so a failure in any of the
  // three must still lead to onDestroy and a released lock.
  for (const std::string failing : {"beforeExit", "onExit", "afterExit"}) {
    StoryboardRuntime s;
    s.scene("main");
    s.scene("dlg", [&](Scene& sc) {
      sc.on(failing, [&](Scene&) { throw std::runtime_error(failing + " failed"); });
    }, true);
    std::vector<std::string> errors;
    s.rt.engine.onUnhandledError([&](const eng::ErrorInfo& e) { errors.push_back(e.message); });
    s.board.gotoScene("t.main");
    s.settle();
    ScenePtr dlg = s.board.showOverlay("t.dlg");
    s.settle();
    s.seen.clear();
    dlg->hide();
    s.settle();
    EXPECT_EQ(errors, Strings{failing + " failed"});
    EXPECT_EQ(dlg->lifecycle, SceneDef::dead) << failing;
    EXPECT_TRUE(dlg->isRemoved()) << failing;
    EXPECT_TRUE(contains(s.names(), "dlg:onDestroy")) << failing;
    EXPECT_FALSE(morvane::isScreenLocked()) << failing;

    // The removal dropped the old scene, so the module builds a new one. dlg is still held here,
    // which keeps its address from being reused and makes the inequality below meaningful.
    ScenePtr again = s.board.showOverlay("t.dlg");  // and it can be shown again
    s.settle();
    ASSERT_TRUE(again) << failing;
    EXPECT_NE(again, dlg);
    EXPECT_EQ(again->lifecycle, SceneDef::shown) << failing;
  }
}

TEST(Storyboard, HiddenOverlayThatStaysLoadedShowsAgainWithoutAnOldHide) {
  StoryboardRuntime s;
  s.scene("main");
  s.scene("panel");  // not auto-removed
  s.board.gotoScene("t.main");
  s.settle();
  ScenePtr panel = s.board.showOverlay("t.panel");
  // Asked while showing, so it sets shouldHide. If that flag survived the hide, the second show
  // would end hidden again.
  panel->hide();
  s.settle();
  EXPECT_EQ(panel->lifecycle, SceneDef::hidden);
  s.seen.clear();
  EXPECT_EQ(s.board.showOverlay("t.panel"), panel);
  s.settle();
  EXPECT_EQ(panel->lifecycle, SceneDef::shown) << "the earlier early hide was carried out once";
  EXPECT_EQ(s.names(), (Strings{"panel:beforeEnter", "panel:onEnter", "panel:afterEnter"}));
}

TEST(Storyboard, RapidShowAndHideEndRemovedAndUnlocked) {
  StoryboardRuntime s;
  s.scene("main");
  s.scene("dlg", [&](Scene& sc) {
    // Short waits of 30 and 20 ms let the uneven steps of the loop land at different stages of
    // showing and hiding.
    sc.on("onEnter", [](Scene&) { morvane::WAIT(30); });
    sc.on("onExit", [](Scene&) { morvane::WAIT(20); });
  }, true);
  s.board.gotoScene("t.main");
  s.settle();
  for (int round = 0; round < 40; ++round) {
    s.board.showOverlay("t.dlg");
    // The remainders vary the pauses and the number of hides. Round 7 waits 21 ms, hides twice by
    // id and pauses 11 ms; round 9 waits 7 ms, hides four times by id and once without an id, then
    // goes on at once.
    s.driver.advance(round % 4 * 7);
    for (int i = 0; i < round % 5; ++i) s.board.hideOverlay("t.dlg");
    if (round % 3 == 0) s.board.hideOverlay();
    s.driver.advance(round % 3 * 11);
  }
  s.board.hideOverlay("t.dlg");
  s.settle();
  s.board.hideOverlay("t.dlg");
  s.settle();
  EXPECT_EQ(s.board.getScene("t.dlg"), nullptr);
  EXPECT_EQ(morvane::uiCore().locker.count(), 0);
  EXPECT_EQ(s.board.displayOrder, (Strings{"src.t.main"}));
}

TEST(Storyboard, ReplacingTheMainSceneLeavesOverlaysAbove) {
  StoryboardRuntime s;
  s.scene("a");
  s.scene("b");
  s.scene("dlg");
  s.board.gotoScene("t.a");
  s.settle();
  ScenePtr dlg = s.board.showOverlay("t.dlg");
  s.settle();
  s.board.gotoScene("t.b", {.effect = "slideLeft"});
  s.settle();
  // displayOrder runs from bottom to top. The new main scene takes the first place, below the
  // overlay, and index lookups count from 1: 1 is t.b, 2 is the dialog, and 3 is past the end and
  // gives null.
  EXPECT_EQ(s.board.displayOrder, (Strings{"src.t.b", "src.t.dlg"}));
  EXPECT_EQ(dlg->lifecycle, SceneDef::shown);
  EXPECT_EQ(s.board.getScene("#top"), dlg);
  EXPECT_EQ(s.board.getScene("#main"), s.board.getScene("t.b"));
  EXPECT_EQ(s.board.getScene("#zindex", 2), dlg);
  EXPECT_EQ(s.board.getScene("#zindex", 3), nullptr);
  EXPECT_EQ(dlg->getZIndex(), 2);
  // The parent scene is the one directly beneath in the display order, so the bottom scene has
  // none; a loaded scene that is not displayed has index 0.
  EXPECT_EQ(dlg->getParentScene(), s.board.getScene("t.b"));
  EXPECT_EQ(s.board.getScene("t.b")->getParentScene(), nullptr);
  EXPECT_EQ(s.board.getScene("t.a")->getZIndex(), 0);
  EXPECT_EQ(s.board.getLayer("overlay")->child(1), dlg);
}

TEST(Storyboard, MainSceneLookupNeedsTheSceneLayer) {
  StoryboardRuntime s;
  s.scene("dlg");
  s.board.showOverlay("t.dlg");
  s.settle();
  EXPECT_EQ(s.board.displayOrder, (Strings{"src.t.dlg"}));
  EXPECT_EQ(s.board.getScene("#main"), nullptr);
  EXPECT_EQ(s.board.getScene("#top"), s.board.getScene("t.dlg"));
}

TEST(Storyboard, SceneIdHookServesAnIdFromAnotherModule) {
  StoryboardRuntime s;
  int created = 0;
  // The hook receives the id with its src. prefix and returns two values: the id the scene is
  // known by and the module it is loaded from. Here home becomes src.home, served by src.home_v2.
  s.board.onGetSceneId = [](const std::string& full) {
    return morvane::SceneId{full, full == "src.home" ? "src.home_v2" : full};
  };
  morvane::registerSceneModule("src.home_v2", [&] {
    ++created;
    return s.board.newScene();
  });
  EXPECT_EQ(s.board.getSceneId("home"), (morvane::SceneId{"src.home", "src.home_v2"}));
  EXPECT_EQ(s.board.getSceneId(""), std::nullopt);
  s.board.gotoScene("home");
  s.settle();
  ScenePtr home = s.board.getScene("src.home");
  ASSERT_TRUE(home);
  EXPECT_EQ(home->id(), "src.home");
  EXPECT_EQ(home->path, "src.home_v2");
  EXPECT_EQ(s.board.displayOrder, (Strings{"src.home"}));
  // Removal must also forget the module under its mapped path; otherwise loadScene below would not
  // run the factory a second time.
  s.board.removeScene("src.home");
  EXPECT_EQ(s.board.getScene("home"), nullptr);
  EXPECT_TRUE(s.board.displayOrder.empty());
  s.board.loadScene("home");
  EXPECT_EQ(created, 2) << "the mapped module was dropped and loads afresh";
}

TEST(Storyboard, LoadFailureRaisesAndReleasesTheLock) {
  StoryboardRuntime s;
  // One module yields a null scene and the other is not registered; both end in the same error
  // with the full id, and gotoScene must leave no lock behind when the load throws.
  morvane::registerSceneModule("src.t.empty", [] { return ScenePtr(); });
  EXPECT_EQ(morvane::testing::errorOf([&] { s.board.gotoScene("t.empty"); }),
            "[storyboard] loadScene: 無法載入 src.t.empty");
  EXPECT_EQ(morvane::testing::errorOf([&] { s.board.loadScene("t.missing"); }),
            "[storyboard] loadScene: 無法載入 src.t.missing");
  EXPECT_EQ(morvane::uiCore().locker.count(), 0);
  EXPECT_EQ(s.board.getLayer("scene")->childCount(), 0);
}

TEST(Storyboard, RemoveSceneRunsOnceAndCancelsWhatTheSceneOwns) {
  StoryboardRuntime s;
  struct Widget : morvane::SceneListener {
    int calls = 0;
    void beforeEnter(Scene&) override { ++calls; }
    void onDestroy(Scene&) override { ++calls; }
  };
  auto widget = std::make_shared<Widget>();
  int fired = 0, looped = 0;
  // Turns true only if the 800 ms wait in afterEnter returns, which removal must prevent.
  bool lateAfterEnter = false;
  std::shared_ptr<eng::Rect> box;
  s.scene("a", [&](Scene& sc) {
    sc.on("onCreate", [&](Scene& me) {
      s.board.registerAutoTrigger({"beforeEnter", "onDestroy"}, widget);
      box = morvane::set(std::make_shared<eng::Rect>(10, 10), {.parent = &me});
    });
    sc.on("afterEnter", [&](Scene& me) {
      me.delay(500, [&](const eng::TimerEvent&) { ++fired; });
      me.loop(100, [&](const eng::TimerEvent&) { ++looped; });
      me.transition(box, {.x = 100, .time = 1000});
      morvane::WAIT(800);
      lateAfterEnter = true;
    });
  });
  const std::size_t timersBefore = eng::timers().activeCount();
  s.board.gotoScene("t.a");
  // After 250 ms the loop has run at its start and once after 100 ms. The next run, 200 ms after
  // afterEnter, is still to come because the scene change took part of the time.
  s.driver.advance(250);
  ScenePtr a = s.board.getScene("t.a");
  ASSERT_EQ(a->lifecycle, SceneDef::shown);
  EXPECT_EQ(looped, 1 + 1) << "loop runs at once, then each interval";
  EXPECT_EQ(widget->calls, 1);
  EXPECT_EQ(eng::timers().activeCount(), timersBefore + 2);
  const double xMid = box->x();
  EXPECT_GT(xMid, 0);

  s.board.removeScene(a);
  s.board.removeScene(a);
  EXPECT_EQ(widget->calls, 2) << "onDestroy reaches the widget once";
  EXPECT_EQ(a->lifecycle, SceneDef::dead);
  EXPECT_FALSE(a->autoTrigger.has_value());
  EXPECT_TRUE(a->handleTimer.empty() && a->handleTransition.empty());
  EXPECT_EQ(eng::timers().activeCount(), timersBefore);
  // 2000 ms pass, more than the delay of 500, the wait of 800 and the transition of 1000, so
  // anything left uncancelled would show up in the checks below.
  s.settle();
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(looped, 2);
  EXPECT_FALSE(lateAfterEnter) << "the pending after-enter task is cancelled";
  EXPECT_EQ(eng::tweens().activeCount(), 0u);
  EXPECT_TRUE(box->isRemoved());
  // The box is still held by the test, so its position can be read after removal; an x equal to
  // xMid means the transition stopped at once.
  EXPECT_EQ(box->x(), xMid);
  EXPECT_EQ(s.board.getScene("t.a"), nullptr);
  s.board.removeAutoTrigger(widget.get());  // the scene is gone: tolerated
  EXPECT_TRUE(widget->autoTriggerCaller.empty());
}

TEST(Storyboard, SleepAndWakeupParkTheCoveredScene) {
  StoryboardRuntime s;
  s.scene("main");
  s.scene("full");
  s.board.gotoScene("t.main");
  s.settle();
  ScenePtr main = s.board.getScene("t.main");
  s.board.sleepScene("#main");
  EXPECT_FALSE(main->isSleeping) << "nothing covers the only scene";
  s.board.showOverlay("t.full");
  s.settle();
  s.seen.clear();
  s.board.sleepScene("#main");
  // The repeated call must send nothing: the names below hold one onSleep. The same goes for the
  // second wakeup, which reaches main by selector after index 1 already did.
  s.board.sleepScene("#main");
  EXPECT_TRUE(main->isSleeping);
  EXPECT_FALSE(main->isVisible());
  EXPECT_EQ(main->x(), 3 * morvane::W());
  s.board.wakeupScene("#zindex", 1);
  s.board.wakeupScene("#main");
  EXPECT_FALSE(main->isSleeping);
  EXPECT_TRUE(main->isVisible());
  EXPECT_EQ(main->x(), 0);
  EXPECT_EQ(s.names(), (Strings{"main:onSleep", "main:onWakeup"}));
  s.board.triggerScene("#main", "onSleep");
  s.board.triggerScene("nothing", "onSleep");
  EXPECT_EQ(s.names().back(), "main:onSleep");
  EXPECT_TRUE(main->isVisible()) << "an event alone does not hide the scene";
}

TEST(Storyboard, ShowingAndHidingAnOverlayManyTimesLeavesNothingBehind) {
  StoryboardRuntime s;
  struct Widget : eng::Group, morvane::SceneListener {
    void onEnter(Scene&) override {}
  };
  s.scene("main");
  s.scene("dlg", [&](Scene& sc) {
    sc.on("onCreate", [&](Scene& me) {
      // The widget is a display object and a listener at once; its place in the scene ties its
      // removal to that of the scene, and the counts below would expose a subscription that kept
      // it alive.
      auto w = std::make_shared<Widget>();
      me.insert(w);
      s.board.registerAutoTrigger({"onEnter", "afterExit"}, w);
      morvane::set(std::make_shared<eng::Rect>(200, 100), {.parent = w.get()});
      morvane::set(std::make_shared<eng::Rect>(20, 20), {.id = "btn", .parent = &me});
    });
    sc.on("onEnter", [](Scene& me) {
      me.loop(50, [](const eng::TimerEvent&) {});
      me.transition(morvane::field(me, "btn"), {.alpha = 0.5, .time = 200});
      morvane::WAIT(40);
    });
    // Far longer than the dialog stays up, so this timer is still pending at each removal and must
    // be cancelled with it.
    sc.on("afterEnter", [](Scene& me) { me.delay(5000, [](const eng::TimerEvent&) {}); });
  }, true);
  s.board.gotoScene("t.main");
  s.settle();
  // Taken after main has settled, so its own objects, timers and listeners are part of the
  // baseline.
  const auto objects = eng::liveDisplayObjectCount();
  const auto timers = eng::timers().activeCount();
  const auto frames = s.rt.engine.frameListenerCount();
  for (int i = 0; i < 100; ++i) {
    ScenePtr dlg = s.board.showOverlay("t.dlg");
    s.driver.advance(100);
    ASSERT_EQ(dlg->lifecycle, SceneDef::shown);
    ASSERT_EQ(eng::liveDisplayObjectCount(), objects + 4) << "the scene, its widget and two rectangles";
    dlg->hide();
    s.driver.advance(50);
  }
  s.settle();
  EXPECT_EQ(s.board.getScene("t.dlg"), nullptr);
  EXPECT_EQ(eng::liveDisplayObjectCount(), objects);
  EXPECT_EQ(eng::timers().activeCount(), timers);
  EXPECT_EQ(s.rt.engine.frameListenerCount(), frames);
  EXPECT_EQ(morvane::info().total, 0);
}

TEST(Storyboard, SafeAreaGuideShowsOnce) {
  StoryboardRuntime s;
  s.board.showBleed(false);
  EXPECT_FALSE(s.driver.exists("bleed"));
  s.board.showBleed(true);
  // The second call must not add another guide; false without a guide, as above, leaves nothing on
  // screen.
  s.board.showBleed(true);
  EXPECT_EQ(s.driver.childIds("").size(), 2u) << "the root and one guide";
  EXPECT_EQ(s.driver.childIds("bleed"), (Strings{"bgh", "bgw"}));
  auto bgh = s.driver.get("bleed.bgh");
  EXPECT_EQ(bgh->width(), 320);
  EXPECT_EQ(bgh->height(), 570);
  EXPECT_EQ(s.driver.get("bleed.bgw")->width(), 360);
  // An alpha of 90 out of 255 is about 0.353; the tolerance covers rounding in the division.
  EXPECT_NEAR(bgh->fill().color.a, 90.0 / 255, 1e-9);
  EXPECT_EQ(bgh->fill().color.b, 1);
  s.board.showBleed(false);
  EXPECT_FALSE(s.driver.exists("bleed"));
  EXPECT_EQ(s.board.bleed, nullptr);
}

}  // namespace
