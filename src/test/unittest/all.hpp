// "test.unittest.all": the scene that runs the self-check modules one after another and reports
// every check with its time and the memory it left behind. The report box shows the newest line on
// top. A run holds the screen lock until it ends, however it ends.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/display/text_entry.hpp"
#include "lib/locker.hpp"
#include "lib/storyboardEx.hpp"
#include "src/test/unittest/selfTest.hpp"

namespace morvane::ui {
class Label;
}

namespace morvane::unittest {

// The modules "RUN" runs, in order (dotted paths).
const std::vector<std::string>& runList();

// A check that has not reported success this long (virtual ms, divided by the speed factor) after
// it returned fails.
constexpr double kReportLimitMs = 30000;

struct RunCounters {
  int passed = 0, failed = 0, expected = 0, successes = 0;
};

class SelfTestRunner : public Scene {
 public:
  using Scene::Scene;

  double defaultSystemMemoryCheckLimit = 100;   // KB
  double defaultTextureMemoryCheckLimit = 0.5;  // MB
  std::shared_ptr<eng::Group> btnTest;
  std::shared_ptr<eng::Text> lblResult;
  std::shared_ptr<eng::TextBox> textBox;

  RunCounters counters;
  // Replaces the memory reading (tests that need exact growths); none: the heap and the textures.
  std::function<MemoryUsage()> memoryProbe;
  bool running() const { return running_; }

  // Runs the run list; the entry point that takes a list runs those modules instead.
  void testAll();
  void testAll(const std::vector<std::string>& modules);
  void showTextBox(bool visible);
  MemoryUsage getMemoryUsage() const;
  ListenerCounts getEnterFrameListenerCount() const;
  void printSystemInfo() const;

  // The operations of the checks (selfTest.hpp) land here.
  void dump(const std::string& text);
  void countAssert(bool passed) { ++(passed ? counters.passed : counters.failed); }
  void reportSuccess();

 private:
  struct Pending {
    std::string name;
    double returnedMs;
  };
  void run(const std::vector<std::string>& modules);
  void runModule(const std::string& path);
  void runCheck(SelfTestModule& module, const SelfTestModule::Check& check);
  void expirePending();
  void finish();
  void endWithFailure();
  void logListeners() const;
  void setResult(const std::string& text, eng::Color color);

  std::map<std::string, std::shared_ptr<SelfTestModule>> modules_;  // stay loaded between runs
  SelfTestModule* current_ = nullptr;     // the module whose checks run
  bool cleanupDone_ = false;
  bool running_ = false;
  ScreenLock lock_;
  MemoryUsage atRun_;
  double startMs_ = 0;
  const void* runTask_ = nullptr;
  bool inCheck_ = false, checkReported_ = false;
  std::deque<Pending> pending_;
};

// The runner scene of the current scene manager, or null while it is not loaded.
std::shared_ptr<SelfTestRunner> findRunner();

// Makes "src.test.unittest.all" loadable, with every self-check module built so far.
void registerSelfTestRunner();

}  // namespace morvane::unittest
