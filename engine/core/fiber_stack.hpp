// Stacks for Boost.Context fibers: a guard page below each stack, and the AddressSanitizer
// annotations that every switch between stacks needs in sanitizer builds.
#pragma once

#include <boost/context/protected_fixedsize_stack.hpp>
#include <boost/context/stack_context.hpp>

#include <cstddef>

#if MORVANE_ASAN
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace eng::fiber {

inline void asanStartSwitch([[maybe_unused]] void** fakeStack, [[maybe_unused]] const void* bottom,
                            [[maybe_unused]] std::size_t size) {
#if MORVANE_ASAN
  __sanitizer_start_switch_fiber(fakeStack, bottom, size);
#endif
}

inline void asanFinishSwitch([[maybe_unused]] void* fakeStack, [[maybe_unused]] const void** oldBottom,
                             [[maybe_unused]] std::size_t* oldSize) {
#if MORVANE_ASAN
  __sanitizer_finish_switch_fiber(fakeStack, oldBottom, oldSize);
#endif
}

// A stack allocator of `size` bytes (mapped lazily, a guard page below) that reports where the
// stack lies, for the sanitizer annotations of the switches onto it.
struct GuardedStack {
  boost::context::protected_fixedsize_stack inner;
  const void** bottom;
  std::size_t* size;

  GuardedStack(std::size_t bytes, const void** bottomOut, std::size_t* sizeOut)
      : inner(bytes), bottom(bottomOut), size(sizeOut) {}

  boost::context::stack_context allocate() {
    boost::context::stack_context s = inner.allocate();
    *bottom = static_cast<char*>(s.sp) - s.size;
    *size = s.size;
#if MORVANE_ASAN
    // Mapped memory may be reused from an earlier stack: start without its stale poison.
    __asan_unpoison_memory_region(*bottom, *size);
#endif
    return s;
  }
  void deallocate(boost::context::stack_context& s) noexcept {
#if MORVANE_ASAN
    // The stack may hold the redzones of frames that never returned; once unmapped, the same
    // addresses can come back from a plain mmap (an SQLite shared-memory index), which would
    // then read as poisoned stack.
    __asan_unpoison_memory_region(static_cast<char*>(s.sp) - s.size, s.size);
#endif
    inner.deallocate(s);
  }
};

}  // namespace eng::fiber
