#include "engine/core/fiber_stack.hpp"

#include <gtest/gtest.h>

#if MORVANE_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace {

// A fiber that never returns leaves its frames' redzones in the stack's shadow. Once the stack is
// unmapped, a later mapping at the same addresses must not read as poisoned stack.
TEST(FiberStack, AnUnmappedStackLeavesNoPoisonBehind) {
#if MORVANE_ASAN
  const void* bottom = nullptr;
  std::size_t size = 0;
  eng::fiber::GuardedStack stack(64 * 1024, &bottom, &size);
  boost::context::stack_context s = stack.allocate();
  ASSERT_EQ(size, s.size);
  char* base = static_cast<char*>(const_cast<void*>(bottom));
  EXPECT_EQ(__asan_region_is_poisoned(base, size), nullptr);
  __asan_poison_memory_region(base + size / 2, 256);  // as an abandoned frame's redzones
  ASSERT_NE(__asan_region_is_poisoned(base, size), nullptr);
  stack.deallocate(s);
  EXPECT_EQ(__asan_region_is_poisoned(base, size), nullptr);
#else
  GTEST_SKIP() << "only a sanitizer build keeps a shadow";
#endif
}

}  // namespace
