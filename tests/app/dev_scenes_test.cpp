// The boss-win shortcut, the green screen and the scratch scenes, driven through the game's own
// start-up; their screenshots go to screens/ in the build tree.
#include "engine/display/context.hpp"
#include "engine/display/image.hpp"
#include "engine/display/shapes.hpp"
#include "engine/input/input.hpp"
#include "lib/_CMD.hpp"
#include "src/devScenes.hpp"
#include "src/race.hpp"
#include "src/ui/race/buttons.hpp"
#include "src/ui/race/clock.hpp"
#include "src/ui/room/speedLine.hpp"
#include "src/fakeFin.hpp"
#include "src/data/stage.hpp"
#include "src/ext/_SESSION/game_record.hpp"
#include "src/ext/_SESSION/session_game_engine.hpp"
#include "tests/app/dev_tools.hpp"

namespace morvane::testing {
namespace {

// Runs the scenes with simple recording dialogs in place of the real result dialogs. A test calls
// recordResultDialogs() before anything opens one, taps "btnClose" to let the sequence go on, and
// compares the opened and closed lists to see both the order and the waiting between dialogs.
struct DevScenes : DevToolsRun {
  std::vector<std::string> opened;  // the result dialogs, in the order they opened
  std::vector<std::string> closed;

  // Recording result dialogs that close on a tap of their "btnClose".
  void recordResultDialogs() {
    // Each name points to a string literal, so the lambdas below can keep the bare pointer after
    // the loop has ended.
    for (const char* name : {"dialog.beatBoss", "dialog.levelup", "dialog.lottery"}) {
      registerSceneModule(std::string("src.") + name, [this, name] {
        ScenePtr s = storyboard().newScene();
        s->isAutoRemove = true;
        auto button = std::make_shared<eng::Rect>(W(), H());
        button->setId("btnClose");
        // The listener gets a plain pointer: the scene holds the button and the button holds the
        // listener, so a ScenePtr in it would make the scene keep itself alive.
        Scene* raw = s.get();
        button->addListener("touch", [this, raw, name](eng::Event& e) {
          const auto* t = dynamic_cast<eng::TouchEvent*>(&e);
          // A tap sends more than one phase; acting on Ended alone records one close for each tap.
          if (t && t->phase == eng::TouchPhase::Ended) {
            closed.push_back(name);
            raw->hide();
          }
          return true;
        });
        s->insert(button);
        // Recorded on entry and not when the module is built, so the list tells when a dialog is
        // really about to show.
        s->on("beforeEnter", [this, name](Scene&) {
          opened.push_back(name);
        });
        return s;
      });
    }
  }
  // Gives null while the scene or the part does not exist, which lets a test wait for a picture to
  // appear.
  eng::DisplayPtr part(const std::string& scene, const std::string& path) {
    return driver.find("'src." + scene + "'." + path);
  }
};

TEST_F(DevScenes, FakeFinShowsTheBeatenBossThenTheLevelUpAndGoesBackToTheStages) {
  startIdle();
  recordResultDialogs();
  recordScene("src.stageList");
  GameOptions options;
  options.mode = "pve";
  options.stage = std::string("kyoto");
  options.quest = 1;
  SESSION().match().initGame(options);
  // Both results are set by hand on the match that initGame() has just prepared, so no round has
  // to be played to reach the sequence.
  GAME().isBossLose = true;
  GAME().isLevelup = true;
  storyboard().gotoScene("fakeFin");
  ASSERT_TRUE(stepUntil([&] { return opened.size() == 1; }, 300));
  EXPECT_EQ(opened, std::vector<std::string>{"dialog.beatBoss"});
  // The first dialog is left open on purpose: a sequence that did not wait for its close would
  // open the second one in this time.
  advance(1500);
  EXPECT_EQ(opened.size(), 1u) << "the level-up waits for the first dialog";
  ASSERT_TRUE(stepUntil([] { return !isScreenLocked(); }, 120));
  ASSERT_TRUE(driver.tap("btnClose"));
  advance(50);
  ASSERT_EQ(closed.size(), 1u);
  ASSERT_TRUE(stepUntil([&] { return opened.size() == 2; }, 300)) << ::testing::PrintToString(opened);
  EXPECT_EQ(opened, (std::vector<std::string>{"dialog.beatBoss", "dialog.levelup"}));
  // Still one entry: the level-up has opened but has not been tapped yet.
  EXPECT_EQ(closed, std::vector<std::string>{"dialog.beatBoss"});
  ASSERT_TRUE(stepUntil([] { return !isScreenLocked(); }, 120));
  ASSERT_TRUE(driver.tap("btnClose"));
  ASSERT_TRUE(stepUntil([&] { return !shown("dialog.levelup") && !isScreenLocked(); }, 300));
  advance(600);
  shoot("fake-fin.png");

  ASSERT_TRUE(tap("fakeFin", "root.btnBack"));
  ASSERT_TRUE(reachMain("src.stageList"));
  EXPECT_TRUE(waitGone("fakeFin")) << "removed once left";
}

// The boss screen's key W: a win that beats the boss hands over to the shortcut scene; any other
// win plays the post-match sequence over the boss screen.
TEST_F(DevScenes, BossWinShortcutGoesToFakeFinOnlyWhenTheBossIsBeaten) {
  startIdle();
  recordResultDialogs();
  registerSceneModule("src.bossStandIn", [] {
    ScenePtr s = storyboard().newScene();
    s->isAutoRemove = true;
    return s;
  });
  // The match options count quests from 1 and this vector from 0, so quest 1 is quest[0].
  const auto ronin = rowAs<data::StageRecord>(USER().ds().find("stage", "kyoto"))->quest[0];
  // The win short of the goal goes first because it expects the main scene to be still
  // src.roadIdle; the other case moves the game to src.fakeFin.
  for (const bool beats : {false, true}) {
    SCOPED_TRACE(beats ? "the win beats the boss" : "a win short of the goal");
    GameOptions options;
    options.mode = "pve";
    options.stage = std::string("kyoto");
    options.quest = 1;
    SESSION().match().initGame(options);
    // The shortcut adds one win. With a goal of 2, starting at 1 reaches 2 and beats the boss,
    // while starting at 0 ends at 1 and does not.
    ronin->win = beats ? ronin->goal - 1 : 0;
    const int wins = ronin->win;
    ScenePtr boss = storyboard().showOverlay("bossStandIn");
    ASSERT_TRUE(waitShown("bossStandIn"));
    bool done = false;
    // The shortcut waits for dialogs, so it runs under SYNC while the loop below moves time on;
    // done is set once it has returned.
    SYNC([&] {
      bossWinShortcut(*boss);
      done = true;
    });
    // At most 600 steps of 17 ms, about 10 seconds. Each result dialog is tapped away as it comes
    // up, or the shortcut would wait on it until the loop ran out.
    for (int i = 0; i < 600 && !done; ++i) {
      advance(17);
      if (!isScreenLocked() && driver.exists("btnClose")) driver.tap("btnClose");
    }
    ASSERT_TRUE(done);
    EXPECT_EQ(ronin->win, wins + 1) << "the win is counted";
    if (beats) {
      EXPECT_TRUE(reachMain("src.fakeFin"));
      EXPECT_TRUE(waitGone("bossStandIn")) << "the boss screen hides itself";
    } else {
      EXPECT_EQ(mainScene(), "src.roadIdle");
      EXPECT_TRUE(shown("bossStandIn")) << "the boss screen stays for its own sequence";
      storyboard().hideOverlay("bossStandIn");
      ASSERT_TRUE(waitGone("bossStandIn"));
    }
  }
}

// The real boss screen's key W runs the shortcut: the win is counted and, beating the boss, the
// shortcut scene follows.
TEST_F(DevScenes, TheBossScreensKeyWRunsTheShortcut) {
  startIdle();
  recordResultDialogs();
  const auto ronin = rowAs<data::StageRecord>(USER().ds().find("stage", "kyoto"))->quest[0];
  GameOptions options;
  options.mode = "pve";
  options.stage = std::string("kyoto");
  options.quest = 1;
  SESSION().match().initGame(options);
  // One win short of the goal, so the single win from the key is enough to beat the boss.
  ronin->win = ronin->goal - 1;
  const int wins = ronin->win;
  storyboard().showOverlay("dialog.showBoss", SceneParams{.data = Json{{"stage", "kyoto"}, {"quest", 1}}});
  // The key is sent only when the screen is both shown and unlocked, so that it does not fall into
  // the opening.
  ASSERT_TRUE(stepUntil([&] { return shown("dialog.showBoss") && !isScreenLocked(); }, 300));
  driver.key("w", "down");
  ASSERT_TRUE(stepUntil([&] { return ronin->win == wins + 1; }, 300)) << "the win is counted";
  EXPECT_TRUE(reachMain("src.fakeFin"));
}

TEST_F(DevScenes, GreenScreenPlaysItsSequenceAndKeepsTheLastPicture) {
  startIdle();
  storyboard().gotoScene("greenScreen");
  ASSERT_TRUE(stepUntil([&] { return mainScene() == "src.greenScreen"; }, 120));
  // The first shot's pictures appear after the opening second; times below count from there.
  ASSERT_TRUE(stepUntil([&] { return part("greenScreen", "root.head1") != nullptr; }, 200));
  // The pictures appear 1000 ms into the sequence, so the sequence's zero lies that far back from
  // now.
  const double start = eng::engine().nowMs() - 1000;
  // Turns a time on the sequence's clock into a step from now. If the head is first seen at engine
  // time 5000, start is 4000 and at(1300) advances 300 ms. Calls must go in rising order, since a
  // time already passed would give a negative step.
  const auto at = [&](double ms) { advance(ms - (eng::engine().nowMs() - start)); };
  at(1300);
  auto head = part("greenScreen", "root.head1"), title = part("greenScreen", "root.title1");
  ASSERT_TRUE(head && title);
  EXPECT_NEAR(head->y(), H() / 2 - 150, 16) << "the head has bounced up";
  EXPECT_NEAR(title->x(), 0, 8) << "the title has slid to the centre line";
  EXPECT_NEAR(head->alpha(), 1, 0.05);
  at(1800);
  shoot("green-screen-first-shot.png");  // the first shot in place, for a look at the pictures
  at(3000);
  shoot("green-screen.png");
  at(23000);
  for (const char* id : {"gPlay", "appStore", "logo2", "launch2"}) {
    auto p = part("greenScreen", std::string("root.") + id);
    ASSERT_TRUE(p) << id;
    EXPECT_NEAR(p->alpha(), 1, 1e-6) << id;
  }
  EXPECT_DOUBLE_EQ(part("greenScreen", "root.gPlay")->x(), 80);
  EXPECT_DOUBLE_EQ(part("greenScreen", "root.appStore")->x(), -80);
  EXPECT_DOUBLE_EQ(part("greenScreen", "root.gPlay")->y(), H() / 2 - 50);
  EXPECT_DOUBLE_EQ(part("greenScreen", "root.logo2")->y(), -H() / 2 + 100);
  EXPECT_DOUBLE_EQ(part("greenScreen", "root.launch2")->xScale(), 0.25);
  at(40000);
  EXPECT_TRUE(part("greenScreen", "root.gPlay")) << "the sequence does not repeat or clear";
}

TEST_F(DevScenes, EverySwatchShowsAndNamesTheTableLacksAreGrey) {
  startIdle();
  storyboard().gotoScene("test.color");
  ASSERT_TRUE(stepUntil([&] { return mainScene() == "src.test.color"; }, 120));
  advance(600);
  int grey = 0;
  // The list holds names with and without a gradient in the table. Each must have a square, with a
  // solid fill when the table has no entry for it.
  for (const std::string& name : colorSwatchNames()) {
    auto square = std::dynamic_pointer_cast<eng::Rect>(part("test.color", "root." + name));
    ASSERT_TRUE(square) << name;
    if (!getGradientColor(name)) {
      ++grey;
      EXPECT_EQ(square->fill().kind, eng::Paint::Kind::Solid) << name;
    } else {
      EXPECT_EQ(square->fill().kind, eng::Paint::Kind::Gradient) << name;
    }
    EXPECT_TRUE(onStage(name)) << "labelled " << name;
  }
  EXPECT_EQ(colorSwatchNames().size(), 21u);
  // Makes sure that the solid case was met at least once, so that branch is not passed over
  // silently.
  EXPECT_GT(grey, 0);
  shoot("test-color.png");
}

TEST_F(DevScenes, ScratchScenesOpenTheShopAndTheTemplatesAlert) {
  startIdle();
  // Without a downloaded update the scratch scene still opens the shop.
  storyboard().gotoScene("test");
  ASSERT_TRUE(stepUntil([&] { return shown("dialog.shop"); }, 1200)) << tail();

  storyboard().hideOverlay();
  advance(800);
  storyboard().gotoScene("ext.example");
  ASSERT_TRUE(stepUntil([&] { return mainScene() == "src.ext.example"; }, 300));
  advance(300);
  // The count before the tap is the starting index for alertsSince(), which then returns just the
  // alerts the button raised.
  const std::size_t alerts = alertCount();
  ASSERT_TRUE(tap("ext.example", "root.btnTest"));
  advance(50);
  EXPECT_EQ(alertsSince(alerts), std::vector<std::string>{"OK"});
}

TEST_F(DevScenes, ImageBenchmarkRemovesEachBatchOnceMeasured) {
  startIdle();
  storyboard().gotoScene("test2");
  ASSERT_TRUE(stepUntil([&] { return mainScene() == "src.test2"; }, 300));
  advance(300);
  auto root = std::dynamic_pointer_cast<eng::Group>(part("test2", "root"));
  ASSERT_TRUE(root);
  const int before = root->childCount();
  // Removal from the group does not prove that an object was freed, as something else may still
  // hold it. The context's count of live objects covers that, with a margin under 1000 for
  // unrelated changes.
  const std::int64_t made = eng::currentDisplayContext()->liveObjects;
  ASSERT_TRUE(tap("test2", "root.btnRun"));
  advance(50);
  EXPECT_EQ(root->childCount(), before) << "no batch outlives its measurement";
  EXPECT_LT(eng::currentDisplayContext()->liveObjects, made + 1000) << "the removed objects are gone";
}

TEST_F(DevScenes, RaceCountdownEndsOnBothAnswersOrAfterTenSeconds) {
  startIdle();
  for (const bool answered : {true, false}) {
    SCOPED_TRACE(answered ? "both seats answer in the third second" : "no answer");
    GameRecord g;
    g.rule.time = 10;
    g.isPlayer = true;
    // The callbacks refer to these locals, which end with each pass of the loop, so a pass waits
    // for the countdown to finish before going on.
    bool p1 = false, p2 = false, unlocked = false;
    int speedLines = 0, lastTick = 0;
    double ended = 0;
    RaceCountdownParts parts{.userAnswered = [&] { return p1; },
                             .bothAnswered = [&] { return p1 && p2; },
                             .tick = [&](int tick, int) { lastTick = tick; },
                             .unlockButtons = [&] { unlocked = true; },
                             .showSpeedLines = [&] { ++speedLines; }};
    const double start = eng::engine().nowMs();
    SYNC([&] {
      raceCountdown(g, parts);
      ended = eng::engine().nowMs();
    });
    if (answered) {
      // The countdown has a lead of 200 ms and then ticks of 1040 ms. This is 2580 ms, 300 ms into
      // the third tick, which runs from 2280 to 3320; the second answer at about 2780 falls in the
      // same tick, so timeNow stays 3.
      advance(200 + 2 * 1040 + 300);
      p1 = true;
      advance(200);
      p2 = true;
      const double second = eng::engine().nowMs();
      ASSERT_TRUE(stepUntil([&] { return ended > 0; }, 30));
      // The answers are looked at every 130 ms, and 17 ms more allows for one frame.
      EXPECT_LE(ended - second, 130 + 17) << "within one check of the second answer";
      EXPECT_EQ(g.timeNow, 3);
      EXPECT_EQ(speedLines, 0);
    } else {
      ASSERT_TRUE(stepUntil([&] { return ended > 0; }, 2000));
      // Ten full ticks and the lead: 10 * 1040 + 200 = 10600 ms.
      EXPECT_NEAR(ended - start, 10 * 1040 + 200, 40);
      EXPECT_EQ(lastTick, 10);
      EXPECT_EQ(speedLines, 3) << "the last three seconds, while the user has not answered";
    }
    EXPECT_TRUE(unlocked) << "a player's buttons open at the start";
    EXPECT_GE(g.roundStartTime, start);
    // The limit of 50 ms is well below the 200 ms lead, so a time taken at the first tick would
    // fail here.
    EXPECT_LT(g.roundStartTime, start + 50) << "taken when the countdown starts";
  }
}

// The race scene on a stage match's record: its entry, the round the queue starts, the countdown's
// two endings with the lock and the clock's stop after them, and the queue stopped once left.
TEST_F(DevScenes, RaceSceneRunsItsQueuedRoundAndStopsTheQueueWhenLeft) {
  startIdle();
  GameOptions options;
  options.mode = "pve";
  options.stage = std::string("kyoto");
  options.quest = 1;
  SESSION().match().initGame(options);
  for (const bool answered : {true, false}) {
    SCOPED_TRACE(answered ? "both seats answer in the third second" : "no answer");
    // Both cases play round 1 of the same match, so whatever the first case changed is put back by
    // hand before the scene opens again.
    GameRecord& g = GAME();
    g.rule.time = 10;
    g.roundNow = 1;
    g.timeNow = 0;
    g.isPlayer = true;
    // The wait for the countdown below looks for a value above 0; the time left from the previous
    // case would end that wait at once.
    g.roundStartTime = 0;
    // Answers kept from the first case would count as both seats having answered and end the
    // second countdown early.
    for (const char* seat : {"p1", "p2", "user"}) SESSION().match().getAnswerList(seat).clear();
    // The log runs on through both cases, so the checks compare with these starting counts and not
    // with fixed numbers.
    const long rounds = count("exec_round_start"), starts = count("race 比賽開始, 發出round_start");

    storyboard().gotoScene("race");
    ASSERT_TRUE(stepUntil([&] { return mainScene() == "src.race"; }, 120));
    const double entered = eng::engine().nowMs();
    // The cast gives null for a missing part and for one of another type, so the assertion below
    // catches both.
    auto buttons = std::dynamic_pointer_cast<RaceButtons>(part("race", "race.buttons"));
    auto clock = std::dynamic_pointer_cast<RaceClock>(part("race", "race.clock"));
    auto lines = std::dynamic_pointer_cast<SpeedLines>(part("race", "race.speedLine"));
    ASSERT_TRUE(buttons && clock && lines);
    EXPECT_DOUBLE_EQ(clock->y(), TOP(50, "safe"));
    // Still inside the entry, which takes 1800 ms, so the queue must not have started the round
    // yet.
    advance(1500);
    EXPECT_EQ(count("race 比賽開始, 發出round_start"), starts) << "the round waits for the end of the entry";
    EXPECT_EQ(count("exec_round_start"), rounds);
    ASSERT_TRUE(stepUntil([&] { return g.roundStartTime > 0; }, 400)) << tail();
    EXPECT_EQ(count("race 比賽開始, 發出round_start"), starts + 1);
    EXPECT_EQ(count("exec_round_start"), rounds + 1);
    EXPECT_GT(g.roundStartTime - entered, 1800 + 1500 - 40) << "entry, then the banner and 1500 ms";
    EXPECT_FALSE(buttons->isLocked()) << "a player's buttons open with the countdown";
    // From here times count from the countdown's own start and no longer from the scene's entry,
    // so the length of the entry and the banner does not shift them.
    const double start = g.roundStartTime;
    const auto at = [&](double ms) { advance(ms - (eng::engine().nowMs() - start)); };

    double lockedAt = 0;
    if (answered) {
      // 2580 ms, within the third tick: timeNow is 3 and the clock shows what is left of the ten
      // seconds, 10 - 3 = 7.
      at(200 + 2 * 1040 + 300);
      EXPECT_EQ(g.timeNow, 3);
      EXPECT_EQ(clock->label->text(), "7");
      shoot("race.png");
      setAnswerAt(SESSION().match().getAnswerList("p1"), 1, {1, 3});
      // Longer than one check of 130 ms, so the countdown has surely looked at the single answer
      // before the buttons are found still open.
      advance(200);
      EXPECT_FALSE(buttons->isLocked()) << "one seat's answer does not end the round";
      setAnswerAt(SESSION().match().getAnswerList("p2"), 1, {2, 3});
      const double second = eng::engine().nowMs();
      ASSERT_TRUE(stepUntil([&] { return buttons->isLocked(); }, 30));
      lockedAt = eng::engine().nowMs();
      EXPECT_LE(lockedAt - second, 130 + 17) << "within one check of the second answer";
      EXPECT_TRUE(logged("雙方回答，進入回合結束"));
      EXPECT_FALSE(lines->isShown());
    } else {
      // 7580 ms, 100 ms into the eighth tick: 10 - 8 leaves two seconds, and p1 and p2 have both
      // stayed silent.
      at(200 + 7 * 1040 + 100);
      EXPECT_TRUE(lines->isShown()) << "two seconds left without the user's answer";
      ASSERT_TRUE(stepUntil([&] { return buttons->isLocked(); }, 800));
      lockedAt = eng::engine().nowMs();
      EXPECT_NEAR(lockedAt - start, 10 * 1040 + 200, 40);
      EXPECT_TRUE(logged("回合結束"));
    }
    // The answered round ended at 3 and the silent one at 10, so the raise gives 4 and 11.
    EXPECT_EQ(g.timeNow, answered ? 4 : 11) << "raised by one after the countdown";
    EXPECT_FALSE(clock->isP1Stop || clock->isP2Stop) << "the lock comes first";
    // The two steps stand on either side of the 100 ms delay: at 80 ms the clock still runs, at
    // 120 ms both sides have stopped.
    advance(80);
    EXPECT_FALSE(clock->isP1Stop);
    advance(40);
    EXPECT_TRUE(clock->isP1Stop && clock->isP2Stop) << "the clock stops 100 ms after the lock";
    advance(400);
    EXPECT_FALSE(lines->isShown()) << "the speed lines have faded out with the clock's stop";
    advance(1200);

    storyboard().gotoScene("roadIdle");
    ASSERT_TRUE(waitGone("race")) << "removed once left";
    // A command put in after the scene is gone: a queue still running would carry it out and raise
    // the count.
    CMD().add(Json{{"action", "round_start"}, {"round", 1}});
    advance(300);
    EXPECT_EQ(count("exec_round_start"), rounds + 1) << "the queue stopped with the scene";
    // The command was never carried out and is still waiting. Left there, it could run when the
    // next case starts the queue again and upset its counts.
    CMD().clear();
  }
}

}  // namespace
}  // namespace morvane::testing
