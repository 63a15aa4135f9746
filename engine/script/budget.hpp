// Inside the code runner: what its library functions written in C++ use to keep the budget of the
// call under way. Not for callers of the runner.
#pragma once

#include <cstdint>

struct lua_State;

namespace eng::script::detail {

// Charges `steps` to the budget of the running call; when the instructions or the time are spent,
// the call ends with an error that the running code cannot catch.
void charge(lua_State* L, std::uint64_t steps);

// Replaces find, match, gmatch and gsub of the string table at the top of the stack with matchers
// whose every step is charged.
void installPatternFunctions(lua_State* L);

}  // namespace eng::script::detail
