// Linked into every test executable: the sanitizer options and the environment each test runs with,
// whether it is started by ctest or by hand.
#include <cstdlib>

#include <gtest/gtest.h>

#include "lib/vantleEx.hpp"

extern "C" const char* __asan_default_options() {
  return "detect_leaks=1:detect_stack_use_after_return=0:strict_string_checks=1";
}
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

namespace {
// No sound device in tests: SDL's dummy audio driver (an explicit setting from outside wins).
const bool kAudioDriverSet = setenv("SDL_AUDIODRIVER", "dummy", 0) == 0;

// Each test starts from the module registry as the process began and leaves it so: what a test
// registers (stand-in screens, mode modules, test modules) never reaches the next one, whether the
// tests run one per process or all in one.
class FreshModules : public ::testing::EmptyTestEventListener {
 public:
  void OnTestStart(const ::testing::TestInfo&) override { kept_ = morvane::registeredModules(); }
  void OnTestEnd(const ::testing::TestInfo&) override { morvane::restoreRegisteredModules(kept_); }

 private:
  morvane::ModuleFactories kept_;
};

const bool kFreshModules = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshModules);
  return true;
}();
}  // namespace
