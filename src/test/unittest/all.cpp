/*
 * Runs a list of check modules in one cooperative task and writes the outcome to a text box, a
 * status label and the log. testAll() loads the modules, counts their checks and starts the task;
 * run() takes each module through init, checks and cleanup, and finish() waits for late success
 * reports before the verdict. The first failure stops further checks, and an exception, a missing
 * module or an exceeded memory limit leaves through endWithFailure(). The counters, the queue of
 * unreported checks and the current module belong to one run at a time, so a second start is
 * ignored while one is going.
 */
#include "src/test/unittest/all.hpp"

#include <cstdio>

#include "engine/core/engine.hpp"
#include "engine/display/shapes.hpp"
#include "engine/display/texture.hpp"
#include "engine/input/input.hpp"
#include "lib/_APP.hpp"
#include "lib/dialogs.hpp"
#include "lib/fileSystem.hpp"
#include "lib/heap.hpp"
#include "lib/i18n.hpp"
#include "lib/ui/_LABEL.hpp"
#include "lib/ui/_ROUND_BUTTON.hpp"
#include "lib/ui_core.hpp"
#include "lib/vantleEx.hpp"
#include "src/dialog/devPanels.hpp"
#include "src/ui/_STATUSBAR.hpp"

namespace morvane::unittest {

namespace {

const char* const kSceneId = "test.unittest.all";
const eng::Color kBackground{0.145, 0.145, 0.192, 1};

// Gives three decimals when digits is 3 and two for any other value: 1.5 becomes "1.500" or
// "1.50".
std::string decimals(double v, int digits) {
  char buf[64];
  std::snprintf(buf, sizeof buf, digits == 3 ? "%.3f" : "%.2f", v);
  return buf;
}
// Memory readings travel as text, so differences are taken after parsing them back; text that does
// not parse counts as 0.
double numberOf(const std::string& text) { return parseDecimal(text).value_or(0); }
double nowMs() { return eng::engine().nowMs(); }

// A failure that ends the run: a memory limit exceeded (its message) or a module that is missing.
class RunEnded : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The screen lock and "RUN" come back on every ending; this runs the ending once.
struct EndGuard {
  // Emptying this disarms the guard. Otherwise it runs when the scope is left, also while an
  // exception unwinds.
  std::function<void()> end;
  ~EndGuard() {
    if (end) end();
  }
};

}  // namespace

const std::vector<std::string>& runList() {
  static const std::vector<std::string> list = {
      "src.test.unittest.testVantleEx", "src.test.unittest.testFileSystem", "src.test.unittest.testI18n",
      "src.test.unittest.testCowork",   "src.test.unittest.testImg",        "src.test.unittest.testMemory",
      "src.test.unittest.testStoryBoard", "src.test.unittest.testDialog",   "src.test.unittest.testDialog2",
      "src.test.unittest.testAvatar",   "src.test.unittest.testUI",         "src.test.unittest.testScene"};
  return list;
}

void SelfTestRunner::showTextBox(bool visible) {
  if (textBox) textBox->setVisible(visible);
}

MemoryUsage SelfTestRunner::getMemoryUsage() const {
  // A probe replaces both readings, and no garbage collection is forced then.
  if (memoryProbe) return memoryProbe();
  collectGarbage();  // what removed objects still hold is not counted against a check
  return {numberToText(round(heapBytesInUse() / 1024)),
          decimals(static_cast<double>(eng::textureMemoryBytes()) / 1048576, 3)};
}

ListenerCounts SelfTestRunner::getEnterFrameListenerCount() const {
  // The objects on the global dispatcher are the key listeners: the scene manager alone, unless a
  // scene or widget left one behind.
  return {eng::engine().frameListenerCount(), eng::input().keyListenerCount()};
}

void SelfTestRunner::logListeners() const {
  const ListenerCounts c = getEnterFrameListenerCount();
  logText("listener: " + std::to_string(c.frame) + " " + std::to_string(c.object));
}

void SelfTestRunner::printSystemInfo() const {
  const MemoryUsage m = getMemoryUsage();
  logText("systemMemory " + m.system + "K");
  logText("textureMemory " + m.texture + "M");
  logListeners();
}

// Puts the line in front of the existing text: "B" dumped onto "A" gives "B", then "A". Without a
// box the line still reaches the log.
void SelfTestRunner::dump(const std::string& text) {
  logText(text);
  if (!textBox) return;
  textBox->setText(text + "\n" + textBox->text());
  textBox->moveCaretToEnd(false);  // the newest line, on top, stays in view
}

void SelfTestRunner::reportSuccess() {
  ++counters.successes;
  // Only a report made by the run's own task during a check belongs to that check. Suppose A
  // returned unreported and its timer fires while B runs: the task key differs, so A leaves the
  // queue and B still owes its report.
  if (inCheck_ && currentTaskKey() == runTask_)
    checkReported_ = true;
  else if (!pending_.empty())
    pending_.pop_front();  // a late report settles the oldest check still waiting for one
}

void SelfTestRunner::setResult(const std::string& text, eng::Color color) {
  lblResult->setText(text);
  lblResult->setFillColor(color);
}

void SelfTestRunner::testAll() { testAll(runList()); }

// Modules are loaded and counted before the task starts, because finish() compares successes with
// the expected total: modules with 5 and 7 checks make it 12. A module that cannot be loaded adds
// nothing here and ends the run when its turn comes.
void SelfTestRunner::testAll(const std::vector<std::string>& modules) {
  if (running_) return;
  logListeners();
  lock_ = holdScreenLock();
  textBox->setText("");
  btnTest->setVisible(false);
  counters = {};
  pending_.clear();
  for (const std::string& path : modules) {
    // A loaded module is reused by later runs. A failed load leaves a null entry, so the next run
    // tries again.
    auto& m = modules_[path];
    if (!m) m = loadSelfTestModule(path);
    if (m) counters.expected += static_cast<int>(m->checks().size());
  }
  // Read after loading, so the growth reported for the whole run leaves out what loading the
  // modules took.
  atRun_ = getMemoryUsage();
  running_ = true;
  // The task holds the scene object through this pointer, so the bare this used in run() stays
  // valid even if the scene is removed midway.
  auto self = std::static_pointer_cast<SelfTestRunner>(shared_from_this());
  SYNC([self, modules] { self->run(modules); }, "unittest");
}

void SelfTestRunner::run(const std::vector<std::string>& modules) {
  // Has to be read inside the task, since reportSuccess() compares its caller's key with this one.
  runTask_ = currentTaskKey();
  // From here until it is disarmed, every way out of this function, the return in the catch block
  // included, ends in endWithFailure().
  EndGuard guard{[this] { endWithFailure(); }};
  WAIT(10);
  WAIT(10);
  APP().debug = true;
  setDebugLog(true);
  startMs_ = nowMs();
  dump("");
  dump(std::string(42, '-'));
  dump("[TEST START]");
  printSystemInfo();
  dump(std::string(42, '-'));
  dump("");
  setResult("[TEST START]", {1, 1, 0, 1});
  try {
    for (const std::string& path : modules) runModule(path);
  } catch (const std::exception& e) {
    // A failed assertion and a run ended here have logged their "TEST ERROR:" line already.
    if (!dynamic_cast<const TestFailed*>(&e) && !dynamic_cast<const RunEnded*>(&e))
      logText(std::string("TEST ERROR:") + e.what());
    return;  // the guard ends the run
  }
  // finish() brings back the button and the lock itself, so the failure ending must not run after
  // it.
  guard.end = nullptr;
  finish();
}

void SelfTestRunner::runModule(const std::string& path) {
  const auto found = modules_.find(path);
  SelfTestModule* module = found == modules_.end() ? nullptr : found->second.get();
  if (!module) {
    dump(std::string(34, '='));
    dump("[TEST MODULE] " + path);
    ++counters.failed;
    dump("...FAILED (module not found)");
    logText("TEST ERROR:module not found: " + path);
    throw RunEnded("module not found: " + path);
  }
  showTextBox(module->isTextBoxVisible);
  // endWithFailure() finds the interrupted module through current_. The flag starts out true for a
  // module without a cleanup, so the empty function is never called.
  current_ = module;
  cleanupDone_ = !module->cleanup;
  if (module->init) module->init(*module);
  // The checks read memory through the runner, so a memoryProbe set there also governs what they
  // see.
  module->getMemoryUsage = [this] { return getMemoryUsage(); };
  module->getEnterFrameListenerCount = [this] { return getEnterFrameListenerCount(); };
  dump(std::string(34, '='));
  dump("[TEST MODULE] " + path);
  if (module->systemMemoryCheckLimit)
    dump("systemMemoryCheckLimit:" + numberToText(*module->systemMemoryCheckLimit) + "K");
  if (module->textureMemoryCheckLimit)
    dump("textureMemoryCheckLimit:" + numberToText(*module->textureMemoryCheckLimit) + "M");
  for (const auto& check : module->checks()) {
    expirePending();
    // After a failure the remaining checks are passed over, here and in later modules, though each
    // module's init and cleanup still run. The failure may also come from expirePending() just
    // above, for a check that returned earlier.
    if (counters.failed == 0) runCheck(*module, check);
  }
  for (const auto& skipped : module->skipped()) {
    dump(std::string(34, '-'));
    dump("[TEST FUNCTION] " + skipped.name);
    dump("...SKIPPED (" + skipped.reason + ")");
  }
  // Set before the call, so a cleanup that throws is not run a second time by endWithFailure().
  cleanupDone_ = true;
  if (module->cleanup) module->cleanup(*module);
  current_ = nullptr;
  showTextBox(true);
}

// Measures one check by reading time and memory on both sides of it. The time includes the waits
// around the check, and memory still held after those waits counts as its growth.
void SelfTestRunner::runCheck(SelfTestModule& module, const SelfTestModule::Check& check) {
  logText("");
  dump(std::string(34, '-'));
  dump("[TEST MODULE] " + module.path);
  dump("[TEST FUNCTION] " + check.name);
  const double t0 = nowMs();
  WAIT(5);
  const MemoryUsage before = getMemoryUsage();
  inCheck_ = true;
  checkReported_ = false;
  {
    // Clears the flag even if the check throws, so later reports are not credited to a check that
    // is over.
    EndGuard leave{[this] { inCheck_ = false; }};
    check.fn(module);
  }
  // The check returned without reporting, for instance because it waits for a timer. Its time
  // limit runs from this moment, not from its start.
  if (!checkReported_) pending_.push_back({check.name, nowMs()});
  WAIT(5);
  WAIT(5);
  logText(std::string(34, '-'));
  const double seconds = (nowMs() - t0) / 1000;
  const MemoryUsage after = getMemoryUsage();
  const double sm = numberOf(after.system) - numberOf(before.system);
  const double tm = numberOf(after.texture) - numberOf(before.texture);
  logText("systemMemory: " + before.system + "K, " + after.system + "K");
  logText("textureMemory: " + before.texture + "M, " + decimals(numberOf(after.texture), 2) + "M");
  logText("systemMemoryDiff,textureMemoryDiff: " + numberToText(sm) + "K, " + decimals(tm, 2) + "M");
  // A module's own limit replaces the default, and growth equal to the limit still passes: with
  // 100, going from 2000K to 2100K passes and 2101K fails.
  const double smLimit = module.systemMemoryCheckLimit.value_or(defaultSystemMemoryCheckLimit);
  const double tmLimit = module.textureMemoryCheckLimit.value_or(defaultTextureMemoryCheckLimit);
  std::string message;
  if (sm > smLimit) message = _("系統記憶體測試失敗:") + numberToText(sm);
  if (tm > tmLimit) message += (message.empty() ? "" : "\n") + _("紋理記憶體測試失敗:") + numberToText(tm);
  if (!message.empty()) {
    ++counters.failed;
    alert(message);
    logText("TEST ERROR:" + check.name + " " + message);
    // The error is logged above, and run() recognises this type, so it does not log it again.
    // Throwing ends the whole run, not just this module.
    throw RunEnded(message);
  }
  logListeners();
  const std::string time = decimals(seconds, 2);
  // PASS means that nothing has failed so far. A check still waiting in pending_ gets this line
  // too and is judged later, by its report or by expirePending().
  if (counters.failed == 0) {
    dump("...PASS (time:" + time + "s, SM:" + numberToText(sm) + "K, TM:" + numberToText(tm) + "M)");
  } else {
    dump("...FAILED (time:" + time + "s, SM:" + numberToText(sm) + "K, TM:" + decimals(tm, 2) + "M)");
    setResult("[TEST FAILED]", {1, 0, 0, 1});
  }
}

// The queue is in order of return, so the front is the oldest and looking at it is enough. At most
// one entry is dropped per call. A speed of 2 cuts the limit from 30000 to 15000 ms.
void SelfTestRunner::expirePending() {
  if (pending_.empty() || nowMs() - pending_.front().returnedMs < kReportLimitMs / APP().speed) return;
  ++counters.failed;
  logText("TEST ERROR:" + pending_.front().name + " did not report success within 30 s");
  pending_.pop_front();
}

void SelfTestRunner::finish() {
  logText("");
  logText("");
  logText(std::string(42, '-'));
  logText("[final]");
  logText(std::string(42, '-'));
  logText("countFunctionSuccess:" + std::to_string(counters.successes));
  logText("countAssertError:" + std::to_string(counters.failed));
  // No further check will call expirePending(), so it is polled here. With 11 of 12 successes this
  // waits until the twelfth arrives or its check runs out of time; after a failure it does not
  // wait at all.
  WAIT([this] {
    expirePending();
    return counters.successes < counters.expected && counters.failed == 0;
  });
  WAIT(10);
  WAIT(10);
  lblResult->setScale(0.5, 0.5);
  const std::string time = decimals((nowMs() - startMs_) / 1000, 2);
  if (counters.failed == 0) {
    setResult("[ALL PASS]", {1, 1, 1, 1});
    dump("");
    dump("");
    dump(std::string(42, '-'));
    dump("[ALL PASS ( function:" + std::to_string(counters.expected) + ", assert:" +
         std::to_string(counters.passed) + " )]");
    dump(std::string(42, '-'));
  } else {
    setResult("[TEST FAILED]", {1, 0, 0, 1});
    dump("");
    dump(std::string(42, '-'));
    dump("[TEST FAILED]");
    dump(std::string(42, '-'));
  }
  const MemoryUsage now = getMemoryUsage();
  dump("");
  dump("systemMemory: " + atRun_.system + "K, " + now.system + "K");
  dump("textureMemory: " + decimals(numberOf(atRun_.texture), 2) + "M, " + decimals(numberOf(now.texture), 2) + "M");
  dump("systemMemoryDiff,textureMemoryDiff: " + numberToText(numberOf(now.system) - numberOf(atRun_.system)) + "K, " +
       decimals(numberOf(now.texture) - numberOf(atRun_.texture), 2) + "M");
  dump("time elapsed: " + time + "(s)");
  btnTest->setVisible(true);
  lblResult->setFillColor({1, 1, 1, 1});
  transition(lblResult, {.xScale = 1, .yScale = 1, .time = 500, .easing = eng::easing::outElastic});
  WAIT(10);
  // The verdict is already out by now, so a stray key listener is only logged and does not fail
  // the run.
  delay(10, [this](const eng::TimerEvent&) {
    const ListenerCounts c = getEnterFrameListenerCount();
    logListeners();
    if (c.object != 1) logText("table listener number error:" + std::to_string(c.object));
  });
  // The button has been visible since before the wait, but testAll() ignores a press until this is
  // cleared.
  running_ = false;
  lock_.release();
}

// A run that ended with an error: the module's cleanup, the box, "RUN" and the screen come back;
// the report stays as it was.
void SelfTestRunner::endWithFailure() {
  if (current_ && !cleanupDone_) {
    cleanupDone_ = true;
    // This runs from the guard's destructor, where an escaping exception would terminate the
    // program, so a failing cleanup is only logged.
    try {
      current_->cleanup(*current_);
    } catch (const std::exception& e) {
      logText(std::string("TEST ERROR:") + e.what());
    }
  }
  current_ = nullptr;
  inCheck_ = false;
  showTextBox(true);
  setResult("[TEST FAILED]", {1, 0, 0, 1});
  btnTest->setVisible(true);
  running_ = false;
  lock_.release();
}

std::shared_ptr<SelfTestRunner> findRunner() {
  return std::dynamic_pointer_cast<SelfTestRunner>(storyboard().getScene(kSceneId));
}

namespace {

void build(SelfTestRunner& s) {
  auto bg = std::make_shared<eng::Rect>(W(), H());
  bg->setFillColor(kBackground);
  // Returning true marks the event as handled, so it does not go on to what lies behind the
  // runner.
  bg->addListener("touch", [](eng::Event&) { return true; });
  bg->addListener("tap", [](eng::Event&) { return true; });
  s.insert(bg);
  auto button = ROUND_BUTTON({.onRelease = [&s](eng::TouchEvent&) { s.testAll(); },
                              .width = 120,
                              .height = 36,
                              .text = "RUN",
                              .fontSize = 16.0,
                              .set = {.id = "btnTest"}});
  button->setPosition(0, -H() / 2 + 50);
  s.insert(button);
  s.btnTest = button;
  auto label = LABEL({.text = "", .fontSize = 18.0, .color = "#ffffff", .set = {.parent = nullptr}});
  label->setId("lblResult");
  label->setPosition(0, -H() / 2 + 95);
  s.insert(label);
  s.lblResult = label;
  const double boxH = H() / 2;
  // With H() at 480 the box is 240 high and centred on y 110, so it spans -10 to 230 and stays 10
  // short of the edge at 240. The button lands at -190 and the label at -145.
  s.textBox = std::make_shared<eng::TextBox>(
      eng::TextEntryOptions{.x = 0, .y = H() / 2 - 10 - boxH / 2, .w = W() - 20, .h = boxH, .size = 10, .editable = false});
  s.textBox->setId("textBox");
  s.insert(s.textBox);
}

ScenePtr makeRunner() {
  // The test flag is checked before the snapshot folder changes, so a refused runner leaves the
  // player's files where they were.
  if (!APP().test.value_or(false)) throw ProgrammingError("", "只可於測試環境執行單元測試");
  if (auto files = findGlobal<FILE>("_FILE")) files->setSnapshotDir("test");
  auto scene = storyboard().newScene<SelfTestRunner>();
  scene->on("onCreate", [](Scene& base) { build(static_cast<SelfTestRunner&>(base)); });
  scene->on("onEnter", [](Scene&) {
    if (auto bar = findStatusBar()) bar->hide(true);
  });
  scene->on("onKey", [](Scene& base, const SceneParams& p) {
    // Elsewhere the key is left unhandled for others. Once it is ours, phases other than "down"
    // are swallowed too, so one press opens one viewer.
    if (!IS_SIMULATOR() || !p.key || p.key->keyName != "s") return false;
    if (p.key->phase != "down") return true;
    auto& s = static_cast<SelfTestRunner&>(base);
    s.showTextBox(false);
    // The runner may be gone by the time the viewer is closed, so the callback holds it weakly and
    // then skips the box.
    std::weak_ptr<SelfTestRunner> weak = std::static_pointer_cast<SelfTestRunner>(s.shared_from_this());
    storyboard().showOverlay("dialog.stat", {.options = dialog::StatOptions{.onYes = [weak](Scene& viewer) {
                                               if (auto r = weak.lock()) r->showTextBox(true);
                                               viewer.hide();
                                             }}});
    return true;
  });
  return scene;
}

}  // namespace

// Only makes the factory known. The test flag is checked when makeRunner() is called, so
// registering outside a test build does not throw.
void registerSelfTestRunner() {
  registerSceneModule("src.test.unittest.all", makeRunner);
  registerSelfTestModules();
}

}  // namespace morvane::unittest
