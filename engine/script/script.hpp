// The code runner's language: Lua 5.4 in a sandbox. A chunk compiles from text only and runs with the
// base library (without file loading), string (without dump), table, math, utf8 and coroutine; there
// is no io, os, package or debug and none of the game's globals. Every call into a state has an
// instruction budget backed by a time limit, and the state a memory cap; running code past the
// memory cap ends with a Lua error. Running out of the budget or the time ends the whole call: the
// code cannot catch that error (pcall, xpcall, coroutine.resume and load pass it on), and the
// pattern functions count their steps like instructions. Finalizers (`__gc`) are refused, as they
// would run outside any budget.
//
// Lua runs on a 1 MiB stack of the runner's own, switched to and back within each call, so deep
// recursion through C (nested pcall, gsub callbacks) ends at Lua's own C-call limit on any caller's
// stack, a task's included. Nothing here waits, and no C++ exception passes through Lua.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng::script {

using Json = nlohmann::ordered_json;

struct Options {
  std::function<void(const std::string&)> print{};  // where `print` writes; none drops its text
  std::uint64_t seed = 0;                           // seeds math.random
  std::uint64_t instructionBudget = 10'000'000;     // per call into the state
  double timeLimitMs = 1000;                        // wall-clock time per call into the state
  std::size_t memoryCap = 16u << 20;                // bytes the state may hold
  std::string chunkName = "=code";                  // names the chunk in messages
};

struct State;
struct Compiled;

// Compiles `text` in a new sandboxed state. A binary chunk is refused like a syntax error.
Compiled compileChunk(std::string_view text, const Options& options = {});

// A value that running code gave. Its data is in `json`: tables become records (or lists when their
// keys are exactly 1..n), functions are left out. A table itself also stays reachable, so that its
// functions can be called while this value (and so the state) lives.
class Value {
 public:
  Value() = default;
  const Json& json() const { return json_; }
  bool isTable() const { return ref_ != kNoRef; }
  bool hasFunction(std::string_view field) const;
  // Calls field(table, args...) in a protected call; nothing when it ran, else its error text. The
  // arguments arrive as tables that refuse writes when `readOnlyArgs` is set.
  std::optional<std::string> callMethod(std::string_view field, const std::vector<Json>& args,
                                        bool readOnlyArgs = true) const;

 private:
  friend class Chunk;
  static constexpr int kNoRef = -2;
  std::shared_ptr<State> state_;
  int ref_ = kNoRef;
  Json json_;
};

struct RunOutcome {
  std::optional<std::string> error;  // the error text of the run
  Value value;                       // the first result, on success
};

// A compiled chunk, runnable while it lives (it keeps its state).
class Chunk {
 public:
  RunOutcome run() const;

 private:
  friend Compiled compileChunk(std::string_view text, const Options& options);
  std::shared_ptr<State> state_;
  int ref_ = 0;
};

struct Compiled {
  std::optional<Chunk> chunk;
  std::string error;  // the compiler's message when there is no chunk
};

}  // namespace eng::script
