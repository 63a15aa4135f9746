// Keeps where recent exceptions were thrown. By the time an exception is caught its stack is gone,
// so the throw itself is hooked: every throw on a thread records its raw frames (no symbol lookup,
// which is left to the rare report) in a small ring, keyed by the thrown object.
#include <dlfcn.h>
#include <execinfo.h>

#include <cstddef>
#include <string>

#include "engine/core/engine.hpp"

namespace {

constexpr int kFrames = 48;
constexpr std::size_t kSites = 16;

struct ThrowSite {
  const void* object;
  int count;
  void* frames[kFrames];
};

struct ThrowSites {
  ThrowSite ring[kSites];
  std::size_t next;
};

thread_local ThrowSites t_sites;  // trivially constructed: usable from the very first throw

using CxaThrow = void (*)(void*, void*, void (*)(void*));

}  // namespace

// The C++ runtime's throw entry point: record the site, then throw through the next definition
// (the runtime's own, or a sanitizer's hook in front of it).
// (The type argument is a std::type_info*; the compiler declares it as void*.)
extern "C" [[noreturn]] void __cxa_throw(void* object, void* type, void (*destroy)(void*)) {
  ThrowSite& site = t_sites.ring[t_sites.next++ % kSites];
  site.object = object;
  site.count = ::backtrace(site.frames, kFrames);
  static const CxaThrow next = reinterpret_cast<CxaThrow>(::dlsym(RTLD_NEXT, "__cxa_throw"));
  next(object, type, destroy);
  __builtin_unreachable();
}

namespace eng {

std::string thrownStackTrace(const void* object) {
  for (std::size_t i = 1; i <= kSites && i <= t_sites.next; ++i) {
    const ThrowSite& site = t_sites.ring[(t_sites.next - i) % kSites];
    if (object && site.object != object) continue;
    return symbolizeFrames(site.frames, site.count, 1);  // from the function that threw
  }
  return {};
}

}  // namespace eng
