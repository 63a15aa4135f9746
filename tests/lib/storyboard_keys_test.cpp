/*
 * Drives simulated key presses, system events and scene changes through the storyboard and checks
 * who hears them and in what order. In the key tests one list, shared by scene handlers, a
 * listener and the board's hooks, gives the path of a key, and the driver's result tells whether
 * it was consumed. Keys are swallowed while a scene change holds the screen lock, so tests settle
 * before pressing unless the lock is the subject. The later tests cover how listener objects
 * subscribe to a scene and when a calling scene is known.
 */
#include <gtest/gtest.h>

#include "engine/core/device.hpp"
#include "tests/harness/error_text.hpp"
#include "tests/lib/storyboard_support.hpp"

namespace {

using morvane::Scene;
using morvane::SceneParams;
using morvane::ScenePtr;
using morvane::testing::StoryboardRuntime;
using Strings = std::vector<std::string>;

// A main scene "main" and an overlay "dlg" whose back handlers consume the key while `consume` is
// set; the hooks record themselves.
struct KeyRuntime : StoryboardRuntime {
  // The dialog's handler reads this through a pointer at each press, so a test can change it after
  // the scene is built.
  bool dlgConsumes = true;
  Strings heard;
  struct Frame : morvane::SceneListener {
    Strings* heard;
    void onAndroidBack(Scene&) override { heard->push_back("frame:onAndroidBack"); }
  };
  std::shared_ptr<Frame> frame = std::make_shared<Frame>();

  KeyRuntime() {
    frame->heard = &heard;
    // The returned builder captures by value because it runs later, when the scene module loads;
    // `handlers` itself is a local, so the dialog's builder keeps its own copy.
    auto handlers = [this](const std::string& name, bool* consumes) {
      return [this, name, consumes](Scene& sc) {
        sc.on("onAndroidBack", [this, name, consumes](Scene&, const SceneParams& p) {
          heard.push_back(name + ":onAndroidBack:" + p.key->phase);
          return consumes && *consumes;
        });
        sc.on("onKey", [this, name](Scene&, const SceneParams& p) {
          heard.push_back(name + ":onKey:" + p.key->keyName + "/" + p.key->phase);
          return p.key->keyName == "x";
        });
      };
    };
    scene("main", handlers("main", nullptr));
    scene("dlg", [this, handlers](Scene& sc) {
      handlers("dlg", &dlgConsumes)(sc);
      // The scene is named explicitly since this runs while the module is being built, not in a
      // handler from which the calling scene could be found.
      board.registerAutoTrigger({"onAndroidBack"}, frame, sc.self());
    });
    board.onKey = [this](const eng::KeyEvent& e) {
      heard.push_back("hook:onKey:" + e.keyName + "/" + e.phase);
      return false;
    };
  }
  void installBackHook() {
    board.onAndroidBack = [this](const eng::KeyEvent&) {
      heard.push_back("hook:onAndroidBack");
      return true;
    };
  }
};

TEST(StoryboardKeys, BackKeyGoesToTheTopSceneThenToTheHook) {
  KeyRuntime k;
  k.board.gotoScene("t.main");
  k.settle();
  k.board.showOverlay("t.dlg");
  k.settle();

  EXPECT_TRUE(k.driver.key("back", "up"));
  EXPECT_EQ(k.heard, (Strings{"frame:onAndroidBack", "dlg:onAndroidBack:up"}));

  k.heard.clear();
  // From here the dialog hears the press but returns false, so it goes on to the hook, whose true
  // becomes the driver's result.
  k.dlgConsumes = false;
  k.installBackHook();
  EXPECT_TRUE(k.driver.key("b", "up")) << "the simulator's back key";
  EXPECT_EQ(k.heard, (Strings{"frame:onAndroidBack", "dlg:onAndroidBack:up", "hook:onAndroidBack"}));

  k.heard.clear();
  EXPECT_FALSE(k.driver.key("back", "down"));
  EXPECT_EQ(k.heard, (Strings{"hook:onKey:back/down"})) << "back down reaches only the key hook";

  k.heard.clear();
  // x is consumed by the dialog and leaves no hook entry; y is declined by both the dialog and the
  // hook, so the press returns false. The frame subscribed to the back event only.
  EXPECT_TRUE(k.driver.key("x", "down"));
  EXPECT_FALSE(k.driver.key("y", "up"));
  EXPECT_EQ(k.heard, (Strings{"dlg:onKey:x/down", "dlg:onKey:y/up", "hook:onKey:y/up"}));

  // without the overlay the main scene is the target
  k.board.hideOverlay();
  k.settle();
  k.heard.clear();
  EXPECT_TRUE(k.driver.key("back", "up"));
  EXPECT_EQ(k.heard, (Strings{"main:onAndroidBack:up", "hook:onAndroidBack"}));
}

TEST(StoryboardKeys, AHookMayReplaceItselfWhileItRuns) {
  KeyRuntime k;
  k.dlgConsumes = false;
  k.board.gotoScene("t.main");
  k.settle();
  std::string captured = "first";  // lives in the closure that is replaced while it runs
  // Assigning to the hook from inside it replaces the stored callable, so the dispatcher has to
  // keep the running closure alive until it returns.
  k.board.onAndroidBack = [&k, captured](const eng::KeyEvent&) {
    k.board.onAndroidBack = [&k](const eng::KeyEvent&) {
      k.heard.push_back("second");
      return true;
    };
    k.heard.push_back(captured);  // reads the closure after its replacement
    return true;
  };
  EXPECT_TRUE(k.driver.key("back", "up"));
  EXPECT_TRUE(k.driver.key("back", "up"));
  EXPECT_EQ(k.heard, (Strings{"main:onAndroidBack:up", "first", "main:onAndroidBack:up", "second"}));
}

TEST(StoryboardKeys, UnconsumedBackKeyClosesTheAppOnlyInTheAndroidSimulator) {
  // No back hook is installed and main declines the key, so nothing stands between the press and
  // the closing of the app.
  KeyRuntime k;
  k.board.gotoScene("t.main");
  k.settle();
  morvane::APP().debug = false;  // printed in every build, not only as a debug line
  k.rt.log.clear();
  EXPECT_TRUE(k.driver.key("back", "up"));
  EXPECT_TRUE(k.rt.engine.exitRequested());
  EXPECT_EQ(k.rt.log, Strings{"close app"});
}

TEST(StoryboardKeys, KeysAreSwallowedWhileTheScreenIsLocked) {
  KeyRuntime k;
  k.installBackHook();
  // No settle follows, so the change is still pending and holds the lock through the loop.
  k.board.gotoScene("t.main");
  ASSERT_TRUE(morvane::isScreenLocked());
  for (const char* name : {"back", "x", "q"})
    for (const char* phase : {"down", "up"}) EXPECT_TRUE(k.driver.key(name, phase)) << name << phase;
  EXPECT_TRUE(k.heard.empty());
  k.settle();
  EXPECT_FALSE(k.driver.key("q", "up"));
  EXPECT_EQ(k.heard, (Strings{"main:onKey:q/up", "hook:onKey:q/up"}));
}

TEST(StoryboardKeys, NoKeyListenerOnIos) {
  // StoryboardRuntime does not fit here: its constructor loads the storyboard, and the system must
  // be set to ios before that load.
  morvane::testing::Runtime rt;
  eng::device().setSimulatedOs("ios");
  morvane::loadScreenHelpers([](const std::string&) {});
  morvane::Storyboard& board = morvane::loadStoryboard();
  int hooks = 0;
  board.onKey = [&](const eng::KeyEvent&) { return ++hooks, true; };
  eng::device().setSimulatedOs("android");  // a listener, had one been installed, would now hear keys
  morvane::loadScreenHelpers([](const std::string&) {});
  eng::Driver(rt.engine).key("q", "up");
  EXPECT_EQ(hooks, 0);
}

TEST(StoryboardKeys, SuspendReachesTheTopSceneFirstAndResumeTheMainSceneFirst) {
  StoryboardRuntime s;
  Strings hooks;
  s.scene("main");
  s.scene("d1");
  s.scene("d2");
  s.board.onSuspend = [&] { hooks.push_back("suspend"); };
  s.board.onResume = [&] { hooks.push_back("resume"); };
  s.board.onExit = [&] { hooks.push_back("exit"); };
  s.board.gotoScene("t.main");
  s.board.showOverlay("t.d1");
  s.board.showOverlay("t.d2");
  s.settle();
  EXPECT_EQ(s.board.displayOrder, (Strings{"src.t.main", "src.t.d1", "src.t.d2"}))
      << "overlays shown before the first change ran stay above the main scene";
  s.seen.clear();
  s.driver.suspend();
  // Suspend walks the display order backwards, from d2 down to main; resume below walks it
  // forwards.
  EXPECT_EQ(s.names(), (Strings{"d2:onSuspend", "d1:onSuspend", "main:onSuspend"}));
  EXPECT_EQ(s.seen[0].task, nullptr) << "in the system event";
  s.seen.clear();
  s.driver.resume();
  EXPECT_EQ(s.names(), (Strings{"main:onResume", "d1:onResume", "d2:onResume"}));
  eng::input().system({"exit", ""});
  EXPECT_EQ(hooks, (Strings{"suspend", "resume", "exit"}));
}

TEST(StoryboardSubscriptions, WidgetsFollowTheirSceneUntilTheyUnsubscribe) {
  StoryboardRuntime s;
  struct Widget : morvane::SceneListener {
    Strings* out;
    std::string name;
    void beforeEnter(Scene& sc) override { out->push_back(name + ":beforeEnter:" + sc.id()); }
  };
  Strings out;
  auto w1 = std::make_shared<Widget>();
  auto w2 = std::make_shared<Widget>();
  w1->out = w2->out = &out;
  w1->name = "w1";
  w2->name = "w2";
  s.scene("a", [&](Scene& sc) {
    sc.on("onCreate", [&](Scene&) {
      s.board.registerAutoTrigger({"beforeEnter"}, w1);  // found through the calling scene
      s.board.registerAutoTrigger({"beforeEnter"}, w2);
    });
    sc.on("beforeEnter", [&](Scene&) { out.push_back("scene:beforeEnter"); });
  });
  s.scene("b");
  s.board.gotoScene("t.a");
  s.settle();
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out.back(), "scene:beforeEnter") << "widgets run before the scene's handler";
  // Subscriptions are kept on the widget under the full scene id, one entry per event: one here,
  // two for the pair of events in the next test.
  EXPECT_EQ(w1->autoTriggerCaller.at("src.t.a").size(), 1u);

  s.board.removeAutoTrigger(w1.get());
  s.board.removeAutoTrigger(nullptr);
  out.clear();
  // Going to b first is necessary, as a request for the scene that is already main is ignored. a
  // stays loaded, so its onCreate does not run again and w1 is not subscribed anew.
  s.board.gotoScene("t.b");
  s.settle();
  s.board.gotoScene("t.a");
  s.settle();
  EXPECT_EQ(out, (Strings{"w2:beforeEnter:src.t.a", "scene:beforeEnter"}));

  out.clear();
  s.board.getScene("t.a")->trigger("beforeEnter", {}, true);
  EXPECT_EQ(out, (Strings{"scene:beforeEnter", "w2:beforeEnter:src.t.a"})) << "the after flag";
}

TEST(StoryboardSubscriptions, CallerSceneIsTheSceneWhoseHandlerRunsInThisTask) {
  StoryboardRuntime s;
  struct Widget : morvane::SceneListener {};
  // Starts as a real scene so that the null check below proves the timer ran and overwrote it.
  ScenePtr seenInTimer = std::make_shared<Scene>(s.board);
  ScenePtr seenAfterWait;
  std::string timerError;
  s.scene("a", [&](Scene& sc) {
    sc.on("onEnter", [&](Scene&) {
      // Fires at 20 ms, inside the 60 ms wait of onEnter: the calling scene belongs to the waiting
      // task and must not leak into the timer callback.
      morvane::timer::delay(20, [&](const eng::TimerEvent&) {
        seenInTimer = s.board.getCallerScene();  // outside any handler, while onEnter waits
        timerError = morvane::testing::errorOf(
            [&] { s.board.registerAutoTrigger({"onExit"}, std::make_shared<Widget>()); });
      });
      morvane::WAIT(60);
      seenAfterWait = s.board.getCallerScene();
    });
  });
  s.board.gotoScene("t.a");
  s.settle();
  EXPECT_EQ(seenInTimer, nullptr);
  EXPECT_EQ(timerError, "registerAutoTrigger failed");
  EXPECT_EQ(seenAfterWait, s.board.getScene("t.a"));
  EXPECT_EQ(s.board.getCallerScene(), nullptr);

  // with an explicit scene a widget subscribes from anywhere
  auto w = std::make_shared<Widget>();
  s.board.registerAutoTrigger({"onExit", "afterExit"}, w, s.board.getScene("t.a"));
  EXPECT_EQ(w->autoTriggerCaller.at("src.t.a").size(), 2u);
}

}  // namespace
