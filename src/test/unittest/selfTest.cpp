/*
 * Connects self-check modules with the module registry and carries out the operations their checks
 * call. A factory stored under a path is wrapped for the registry and unwrapped on loading.
 * Assertions, dumps and success reports look up the current runner on each call: with one they
 * feed its counts and report, without one assertions still throw, dumps go to the log and success
 * reports do nothing.
 */
#include "src/test/unittest/selfTest.hpp"

#include <any>

#include "engine/display/context.hpp"
#include "engine/display/display_object.hpp"
#include "lib/base.hpp"
#include "lib/display.hpp"
#include "lib/vantleEx.hpp"
#include "src/test/unittest/all.hpp"
#include "src/test/unittest/modules.hpp"

namespace morvane::unittest {

bool isReservedName(std::string_view name) {
  return name == "testAll" || name == "getMemoryUsage" || name == "getEnterFrameListenerCount" || name == "init" ||
         name == "cleanup";
}

void SelfTestModule::check(std::string name, SelfCheck fn) {
  // Dropped without telling the caller: a check named "init", or one with an empty function, never
  // reaches checks_.
  if (isReservedName(name) || !fn) return;
  checks_.push_back({std::move(name), std::move(fn)});
}

void registerSelfTestModule(const std::string& path, SelfTestFactory make) {
  registerModule(path, [make = std::move(make)]() -> std::any { return make(); });
}

std::shared_ptr<SelfTestModule> loadSelfTestModule(const std::string& path) {
  if (!hasModule(path)) return nullptr;
  const std::any made = loadModule(path);
  // The pointer form of any_cast yields null instead of throwing, so a path that belongs to
  // another kind of module gives null, like an unregistered one.
  const auto* module = std::any_cast<std::shared_ptr<SelfTestModule>>(&made);
  return module ? *module : nullptr;
}

bool assert_(bool condition, const std::string& message) {
  auto runner = findRunner();
  // Counted before the throw below, so a failed assertion is in the runner's totals even though
  // the check ends here.
  if (runner) runner->countAssert(condition);
  if (condition) return true;
  logText("TEST ERROR:" + (message.empty() ? std::string("assert failed") : message));
  throw TestFailed();
}

void assert_error(const std::function<void()>& fn, const std::string& message) {
  bool raised = false;
  try {
    fn();
  } catch (const std::exception&) {
    // TestFailed is a std::exception too, so an assertion failing inside fn also counts as raised.
    raised = true;
  } catch (...) {
    // What is no std::exception may be an unwind that has to go on; it must leave here before it
    // is taken for an error of fn.
    rethrowIfUnwind();
    raised = true;
  }
  assert_(raised, message);
}

void dump(const std::string& text) {
  if (auto runner = findRunner())
    runner->dump(text);
  else
    logText(text);
}

void TEST_SUCCESS() {
  if (auto runner = findRunner()) runner->reportSuccess();
}

void collectGarbage() {
  if (auto ctx = eng::currentDisplayContext()) eng::DisplayObject::measureChanged(*ctx);
  sweepObjectData();
}

void registerSelfTestModules() {
  registerSelfTestModule("src.test.unittest.testVantleEx", makeTestVantleEx);
  registerSelfTestModule("src.test.unittest.testFileSystem", makeTestFileSystem);
  registerSelfTestModule("src.test.unittest.testI18n", makeTestI18n);
  registerSelfTestModule("src.test.unittest.testCowork", makeTestCowork);
  registerSelfTestModule("src.test.unittest.testHttp", makeTestHttp);
  registerSelfTestModule("src.test.unittest.testEncrypt", makeTestEncrypt);
  registerSelfTestModule("src.test.unittest.testData", makeTestData);
  registerSelfTestModule("src.test.unittest.testDS", makeTestDS);
  registerSelfTestModule("src.test.unittest.testImg", makeTestImg);
  registerSelfTestModule("src.test.unittest.testFacebook", makeTestFacebook);
  registerSelfTestModule("src.test.unittest.testMemory", makeTestMemory);
  registerSelfTestModule("src.test.unittest.testStoryBoard", makeTestStoryBoard);
  registerSelfTestModule("src.test.unittest.testDialog", makeTestDialog);
  registerSelfTestModule("src.test.unittest.testDialog2", makeTestDialog2);
  registerSelfTestModule("src.test.unittest.testAvatar", makeTestAvatar);
  registerSelfTestModule("src.test.unittest.testUI", makeTestUI);
  registerSelfTestModule("src.test.unittest.testScene", makeTestScene);
  registerSelfTestModule("src.test.unittest.testSession", makeTestSession);
  registerSelfTestModule("src.test.unittest.testUser", makeTestUser);
}

}  // namespace morvane::unittest
