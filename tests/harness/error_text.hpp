// The text of the programming error a call raises, for tests that check exact error texts.
#pragma once

#include "lib/base.hpp"

#include <functional>
#include <string>

namespace morvane::testing {

// The what() of the ProgrammingError that `f` throws, or "(no error)".
inline std::string errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const ProgrammingError& e) {
    return e.what();
  }
  return "(no error)";
}

}  // namespace morvane::testing
