// Linked into every test executable: the sanitizer options and the environment each test runs with,
// whether it is started by ctest or by hand.
#include <cstdlib>

extern "C" const char* __asan_default_options() {
  return "detect_leaks=1:detect_stack_use_after_return=0:strict_string_checks=1";
}
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

namespace {
// No sound device in tests: SDL's dummy audio driver (an explicit setting from outside wins).
const bool kAudioDriverSet = setenv("SDL_AUDIODRIVER", "dummy", 0) == 0;
}  // namespace
