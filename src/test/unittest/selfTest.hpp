// The contract of a self-check module and the operations its checks use.
//
// A module is registered by its dotted path ("src.test.unittest.testCowork") in the helper layer's
// module registry; loading it builds a fresh SelfTestModule. Its checks keep their definition
// order. The runner ("test.unittest.all") runs them one after another inside its task, measures
// the memory each one leaves behind and counts the assertions and the successes reported.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::unittest {

// Script memory in whole kilobytes and texture memory in megabytes with three decimals, as texts.
struct MemoryUsage {
  std::string system, texture;
};
// Functions listening to the per-frame event, and objects registered as listeners of the runtime.
struct ListenerCounts {
  std::size_t frame = 0, object = 0;
};

class SelfTestModule;
using SelfCheck = std::function<void(SelfTestModule&)>;

class SelfTestModule {
 public:
  explicit SelfTestModule(std::string path) : path(std::move(path)) {}
  virtual ~SelfTestModule() = default;

  std::string path;  // dotted
  SelfCheck init, cleanup;
  bool isTextBoxVisible = true;
  std::optional<double> systemMemoryCheckLimit;   // KB
  std::optional<double> textureMemoryCheckLimit;  // MB
  // Put in by the runner before the checks run.
  std::function<MemoryUsage()> getMemoryUsage;
  std::function<ListenerCounts()> getEnterFrameListenerCount;

  struct Check {
    std::string name;
    SelfCheck fn;
  };
  // Adds a check; a reserved name never becomes one.
  void check(std::string name, SelfCheck fn);
  const std::vector<Check>& checks() const { return checks_; }
  // A check that cannot run here: reported as skipped, never run and never counted.
  struct Skipped {
    std::string name, reason;
  };
  void skip(std::string name, std::string reason) { skipped_.push_back({std::move(name), std::move(reason)}); }
  const std::vector<Skipped>& skipped() const { return skipped_; }

 private:
  std::vector<Check> checks_;
  std::vector<Skipped> skipped_;
};

// "testAll", "getMemoryUsage", "getEnterFrameListenerCount", "init" and "cleanup".
bool isReservedName(std::string_view name);

using SelfTestFactory = std::function<std::shared_ptr<SelfTestModule>()>;
void registerSelfTestModule(const std::string& path, SelfTestFactory make);
// A fresh module, or null when no module is registered under the path.
std::shared_ptr<SelfTestModule> loadSelfTestModule(const std::string& path);

// What a failed assertion raises; it leaves the check and the run.
class TestFailed : public std::runtime_error {
 public:
  TestFailed() : std::runtime_error("TEST FAILED") {}
};

// When `condition` holds, one more assertion passed; else one more failed, "TEST ERROR:" and the
// message ("assert failed" when empty) go to the log and TestFailed is raised.
bool assert_(bool condition, const std::string& message = {});
// Passes when `fn` raises; fails as assert_ does when it returns normally.
void assert_error(const std::function<void()>& fn, const std::string& message = {});
// Logs the text and puts it with a line break in front of the report box's text.
void dump(const std::string& text);
// One more check reported successful.
void TEST_SUCCESS();
// Gives back what the display layer still holds of removed objects before memory is measured: weak
// references to them (the engine's list of objects changed since the last frame drawn, the records
// kept beside objects) keep the removed objects' storage allocated until they are dropped.
void collectGarbage();

// Registers every self-check module built so far.
void registerSelfTestModules();

}  // namespace morvane::unittest
