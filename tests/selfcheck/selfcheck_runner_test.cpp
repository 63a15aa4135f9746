// The self-check runner on small fixture modules: what it reports, the memory limits, late and
// missing success reports, a failed assertion, the statistics key and the refusal outside tests.
#include "lib/fileSystem.hpp"
#include "lib/timing.hpp"
#include "src/dialog/devPanels.hpp"
#include "tests/selfcheck/selfcheck_fixture.hpp"

namespace morvane::testing {
namespace {

using unittest::MemoryUsage;
using unittest::SelfTestModule;
using SelfCheckRunner = SelfCheckRun;

// Registers a fixture module under "fixture.<name>" built by `fill`.
std::string fixture(const std::string& name, std::function<void(SelfTestModule&)> fill) {
  const std::string path = "fixture." + name;
  // The module is built inside the factory, not here. `path` and `fill` are captured by value
  // because the factory outlives this call.
  unittest::registerSelfTestModule(path, [path, fill] {
    auto m = std::make_shared<SelfTestModule>(path);
    fill(*m);
    return m;
  });
  return path;
}

// Makes one assertion and one success report, so three checks built on it add up to "function:3,
// assert:3".
void passes(SelfTestModule&) {
  unittest::assert_(true);
  unittest::TEST_SUCCESS();
}

TEST_F(SelfCheckRunner, AModuleWithoutSettingsRunsOnTheDefaultsAndReportsBackwards) {
  openRunner();
  const std::string plain = fixture("plain", [](SelfTestModule& m) {
    m.check("check_a", passes);
    m.check("init", passes);  // a reserved name is never a check
    m.check("check_b", passes);
  });
  const std::string limited = fixture("limited", [](SelfTestModule& m) {
    m.systemMemoryCheckLimit = 150;
    m.textureMemoryCheckLimit = 0.5;
    m.check("check_c", passes);
  });
  ASSERT_TRUE(run({plain, limited}));
  EXPECT_EQ(result(), "[ALL PASS]");
  EXPECT_TRUE(testErrors().empty());
  const std::string r = report();
  // The first limit line of any value must also be the last one reading 150K. That holds only if
  // there is exactly one such line, so the plain module wrote none.
  EXPECT_EQ(r.find("systemMemoryCheckLimit:"), r.rfind("systemMemoryCheckLimit:150K")) << "one limit line, the set one";
  EXPECT_TRUE(reported("textureMemoryCheckLimit:0.5M"));
  EXPECT_TRUE(reported("[ALL PASS ( function:3, assert:3 )]")) << r;
  // The newest line on top: the summary first, "[TEST START]" near the bottom.
  EXPECT_EQ(r.rfind("time elapsed: ", 0), 0u) << r;
  // With the newest line on top, a later check has the smaller offset: check_c ran after check_a
  // and is found before it.
  EXPECT_LT(r.find("[TEST FUNCTION] check_c"), r.find("[TEST FUNCTION] check_a"));
  EXPECT_LT(r.find("[TEST MODULE] fixture.plain"), r.find("[TEST START]"));
  EXPECT_TRUE(runner->btnTest->isVisible());
}

// After a run the runner counts the objects on the global dispatcher: the scene manager alone is
// quiet; a key listener a module left behind is logged.
TEST_F(SelfCheckRunner, AListenerLeftBehindIsLoggedAfterTheRun) {
  openRunner();
  const auto errors = [&] {
    std::vector<std::string> out;
    for (const std::string& line : log)
      if (line.rfind("table listener number error:", 0) == 0) out.push_back(line);
    return out;
  };
  ASSERT_TRUE(run({fixture("clean", [](SelfTestModule& m) { m.check("check_a", passes); })}));
  // The listeners are counted after the run has ended, so a few frames must pass before the log is
  // read.
  stepFrames([] { return false; }, 5);
  EXPECT_TRUE(errors().empty());
  eng::ListenerId leaked = 0;
  // Capturing the local by reference works because `run` returns only after the check has been
  // called or the frame limit is reached.
  ASSERT_TRUE(run({fixture("leaky", [&leaked](SelfTestModule& m) {
    m.check("check_a", [&leaked](SelfTestModule&) {
      leaked = eng::input().onKey([](const eng::KeyEvent&) { return false; });
      unittest::TEST_SUCCESS();
    });
  })}));
  stepFrames([] { return false; }, 5);
  // Two objects are counted: the scene manager and the key listener left behind. The clean run
  // logged nothing, so this line comes from the second run.
  EXPECT_EQ(errors(), std::vector<std::string>{"table listener number error:2"});
  // The test takes out the listener it leaked on purpose, so it does not stay on the input after
  // the test.
  eng::input().removeKey(leaked);
}

TEST_F(SelfCheckRunner, AHiddenBoxStaysHiddenFromBeforeInitToAfterCleanup) {
  openRunner();
  auto seen = std::make_shared<std::vector<bool>>();
  const std::string path = fixture("hidden", [seen](SelfTestModule& m) {
    m.isTextBoxVisible = false;
    // One look each from init, the check and cleanup gives the three values compared below; the
    // box must be hidden at all three and shown again once the run is over.
    auto look = [seen](SelfTestModule&) { seen->push_back(unittest::findRunner()->textBox->isVisible()); };
    m.init = look;
    m.cleanup = look;
    m.check("check", [look](SelfTestModule& self) {
      look(self);
      unittest::TEST_SUCCESS();
    });
  });
  ASSERT_TRUE(run({path}));
  EXPECT_EQ(*seen, (std::vector<bool>{false, false, false}));
  EXPECT_TRUE(runner->textBox->isVisible());
  EXPECT_EQ(result(), "[ALL PASS]");
}

// Memory as the probe reads it: the check raises it by exactly the growth it stands for.
struct ScriptedMemory {
  // Starting levels in KB and MB. Only the difference across a check matters, so the values
  // themselves are arbitrary.
  double kb = 1000, mb = 1;
};
void readScripted(unittest::SelfTestRunner& r, std::shared_ptr<ScriptedMemory> level) {
  // The probe replaces the real reading and returns text, as `MemoryUsage` holds it. The level
  // changes only when the check raises it, so the test does not depend on what the heap really
  // does.
  r.memoryProbe = [level] {
    char tex[32];
    std::snprintf(tex, sizeof tex, "%.3f", level->mb);
    return MemoryUsage{numberToText(level->kb), tex};
  };
}

TEST_F(SelfCheckRunner, AGrowthEqualToTheLimitPassesAndOneAboveBothGivesOneMessage) {
  openRunner();
  auto level = std::make_shared<ScriptedMemory>();
  // Shared with the check, so the same registered module can be run again with another growth. The
  // first run goes from 1000 to 1100 KB and from 1.0 to 1.5 MB, exactly on both default limits;
  // the second adds 101 KB and 0.6 MB to those levels.
  auto growth = std::make_shared<std::pair<double, double>>(100, 0.5);
  const std::string path = fixture("growth", [level, growth](SelfTestModule& m) {
    m.check("check", [level, growth](SelfTestModule&) {
      level->kb += growth->first;
      level->mb += growth->second;
      unittest::TEST_SUCCESS();
    });
  });
  readScripted(*runner, level);
  ASSERT_TRUE(run({path}));
  EXPECT_EQ(result(), "[ALL PASS]") << report();
  EXPECT_NE(report().find("s, SM:100K, TM:0.5M)\n"), std::string::npos) << report();

  // Counted beforehand, so that only the alert of the next run is judged. Both limits are
  // exceeded, yet a single alert must carry the two lines.
  const std::size_t alerts = eng::native().shownAlerts().size();
  *growth = {101, 0.6};
  ASSERT_TRUE(run({path}));
  EXPECT_EQ(result(), "[TEST FAILED]");
  const auto& shown = eng::native().shownAlerts();
  ASSERT_EQ(shown.size(), alerts + 1);
  EXPECT_EQ(shown.back().message, "系統記憶體測試失敗:101\n紋理記憶體測試失敗:0.6");
  EXPECT_TRUE(runner->btnTest->isVisible());
  EXPECT_FALSE(isScreenLocked());
}

// A check that keeps 200 KB fails the default limit, measured on the real heap (the sanitizer's
// count in sanitizer builds).
TEST_F(SelfCheckRunner, ACheckThatKeeps200KBFailsItsLimit) {
  openRunner();
  // The strings must outlive the check. Held in a local of the check, they would be freed on
  // return and would not show up as growth.
  auto kept = std::make_shared<std::vector<std::string>>();
  const std::string path = fixture("keeps", [kept](SelfTestModule& m) {
    m.check("keeps_200kb", [kept](SelfTestModule&) {
      // 200 strings of 1024 characters are 204800 bytes of text, about twice the 100K default, and
      // each is too long to be stored inside the string object itself.
      for (int i = 0; i < 200; ++i) kept->push_back(std::string(1024, 'x'));
      unittest::TEST_SUCCESS();
    });
  });
  const std::size_t alerts = eng::native().shownAlerts().size();
  ASSERT_TRUE(run({path}));
  EXPECT_EQ(result(), "[TEST FAILED]");
  ASSERT_EQ(eng::native().shownAlerts().size(), alerts + 1);
  // Only the start of the message is compared, since the measured figure depends on the allocator.
  EXPECT_EQ(eng::native().shownAlerts().back().message.rfind("系統記憶體測試失敗:", 0), 0u);
  ASSERT_EQ(testErrors().size(), 1u);
}

TEST_F(SelfCheckRunner, ALateSuccessHoldsTheReportAndAMissingOneFailsAfterTheLimit) {
  openRunner();
  const std::string late = fixture("late", [](SelfTestModule& m) {
    m.check("reports_later", [](SelfTestModule&) {
      timer::delay(2000, [](const eng::TimerEvent&) { unittest::TEST_SUCCESS(); });
    });
  });
  // `testAll` is called directly because `run` would step until the runner is idle, and the state
  // in the middle of the run is what counts here.
  runner->testAll({late});
  // The second condition ends the wait at once if the run stops early, instead of using up all 600
  // frames.
  ASSERT_TRUE(stepFrames([&] { return report().find("...PASS (time:") != std::string::npos || !runner->running(); }, 600));
  advance(1800);
  EXPECT_TRUE(runner->running()) << "held back while the success is due";
  EXPECT_EQ(result(), "[TEST START]");
  ASSERT_TRUE(stepFrames([&] { return !runner->running(); }, 120));
  EXPECT_EQ(result(), "[ALL PASS]");

  // The check returns without reporting success. Returning normally is not enough to pass.
  const std::string never = fixture("never", [](SelfTestModule& m) { m.check("never_reports", [](SelfTestModule&) {}); });
  runner->testAll({never});
  // After 29 s of virtual time the runner is still waiting; it must give up within the next 120
  // frames, and the error has to name the check.
  advance(29000);
  EXPECT_TRUE(runner->running());
  ASSERT_TRUE(stepFrames([&] { return !runner->running(); }, 120));
  EXPECT_EQ(result(), "[TEST FAILED]");
  ASSERT_EQ(testErrors().size(), 1u);
  EXPECT_NE(testErrors()[0].find("never_reports"), std::string::npos);
  EXPECT_TRUE(reported("[TEST FAILED]"));
  EXPECT_FALSE(isScreenLocked());
}

TEST_F(SelfCheckRunner, AFailedAssertionEndsTheRunAndGivesTheScreenBack) {
  openRunner();
  // The two counters show how far the run got: `after` rises only if code behind the failed
  // assertion or the second check is reached, `cleaned` once per cleanup.
  auto cleaned = std::make_shared<int>(0);
  auto after = std::make_shared<int>(0);
  const std::string path = fixture("fails", [cleaned, after](SelfTestModule& m) {
    m.cleanup = [cleaned](SelfTestModule&) { ++*cleaned; };
    m.check("fails", [after](SelfTestModule&) {
      unittest::assert_(1 + 1 == 3, "one and one");
      ++*after;
    });
    m.check("never_runs", [after](SelfTestModule&) { ++*after; });
  });
  ASSERT_TRUE(run({path}));
  EXPECT_EQ(result(), "[TEST FAILED]");
  EXPECT_EQ(*after, 0);
  // Cleanup runs although the check failed, and exactly once.
  EXPECT_EQ(*cleaned, 1);
  EXPECT_EQ(testErrors(), (std::vector<std::string>{"TEST ERROR:one and one"}));
  EXPECT_EQ(report().rfind("[TEST FUNCTION] fails\n", 0), 0u) << "the check's header is the last report line";
  EXPECT_TRUE(runner->btnTest->isVisible());
  EXPECT_FALSE(isScreenLocked());

  // A module of the list that does not exist fails the run, reported under its path.
  ASSERT_TRUE(run({"src.test.unittest.testMissing"}));
  EXPECT_EQ(result(), "[TEST FAILED]");
  EXPECT_TRUE(reported("[TEST MODULE] src.test.unittest.testMissing"));
}

TEST_F(SelfCheckRunner, TheKeySOpensTheStatisticsAndItsConfirmBringsTheBoxBack) {
  openRunner();
  driver.key("s", "down");
  driver.key("s", "up");
  // The box is hidden by the key itself, before the statistics scene has finished opening.
  EXPECT_FALSE(runner->textBox->isVisible());
  ASSERT_TRUE(stepUntil([&] {
    ScenePtr s = storyboard().getScene("dialog.stat");
    return s && s->lifecycle == SceneDef::shown;
  }, 120));
  ASSERT_TRUE(driver.tap("'src.dialog.stat'.dialog.btnYes"));
  // The scene takes some frames to close, so its removal is awaited before the box is checked.
  ASSERT_TRUE(stepUntil([&] { return storyboard().getScene("dialog.stat") == nullptr; }, 120));
  EXPECT_TRUE(runner->textBox->isVisible());
}

// Outside the test table the runner refuses before it touches the snapshot folder.
TEST_F(SelfCheckRunner, RefusedWithoutTheTestFlagTheSnapshotFolderStaysDefault) {
  // `openRunner` cannot be used here, as it asserts that the runner scene gets shown.
  startIdle();
  APP().test = false;
  std::string refused;
  try {
    // The refusal is thrown out of `gotoScene` itself, so its text is caught here and compared
    // after the wait.
    storyboard().gotoScene("test.unittest.all");
  } catch (const std::exception& e) {
    refused = e.what();
  }
  // Gives a delayed opening time to happen, so that finding no runner afterwards means something.
  advance(500);
  EXPECT_EQ(refused, "只可於測試環境執行單元測試");
  EXPECT_EQ(unittest::findRunner(), nullptr);
  EXPECT_EQ(fileLayer().getSnapshotDir(), std::optional<std::string>("default"));
  APP().test = true;
}

TEST_F(SelfCheckRunner, ScreenshotAfterTheCoreModules) {
  // Installed before the game starts. Its image cache counts towards the memory checks, and the
  // modules must still pass with it.
  useRenderer();
  openRunner();
  ASSERT_TRUE(run({"src.test.unittest.testVantleEx", "src.test.unittest.testFileSystem", "src.test.unittest.testI18n",
                   "src.test.unittest.testCowork"}));
  EXPECT_EQ(result(), "[ALL PASS]") << report();
  advance(600);
  ASSERT_TRUE(writeScreenshot(*renderer, "selfcheck-runner.png"));
}

}  // namespace
}  // namespace morvane::testing
