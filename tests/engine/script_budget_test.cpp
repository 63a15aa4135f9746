// The code runner's budget holds against code that tries to get round it: catching the budget
// error, running out inside a coroutine, backtracking patterns (which run in C), finalizers and
// copies in C. Each escape ends with the budget error within a bound, and the same state runs the
// next call normally. The pattern functions, which are the runner's own, match as the language's.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <lua.hpp>

#include "engine/script/script.hpp"

namespace {

using eng::script::Json;

// Counts only the calling thread's CPU time, so the watchdog thread and a busy machine add
// nothing. Only the difference of two readings has a meaning; 2 s and 500,000,000 ns read as 2500
// ms.
double threadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// A module whose `escape` runs `body` and whose `ok` shows that the state still works.
eng::script::Value moduleWith(const std::string& body, const eng::script::Options& options = {}) {
  // `body` becomes a whole function body, so it may end in `return`. `ok` keeps its count in the
  // module table, so that table must have outlived the escape, and its gsub needs working pattern
  // functions.
  const std::string code = "local M = {} function M.escape() " + body +
                           " end function M.ok() M.n = (M.n or 0) + 1 for i = 1, 1000 do end"
                           " assert(('x1y22'):gsub('%d+', '#') == 'x#y#') end return M";
  eng::script::Compiled compiled = eng::script::compileChunk(code, options);
  EXPECT_TRUE(compiled.chunk) << compiled.error;
  // A gtest ASSERT needs a function returning void, so a failure is only recorded and an empty
  // Value goes back, which the isTable checks in the tests then catch.
  if (!compiled.chunk) return {};
  eng::script::RunOutcome out = compiled.chunk->run();
  EXPECT_FALSE(out.error) << *out.error;
  return out.value;
}

// Ends the whole test program when what it guards has not ended in 20 s: an escape that comes
// back fails the run instead of stalling it.
class Watchdog {
 public:
  // The thread starts during construction. `thread_` is declared last so that the mutex, the
  // condition and the flag it uses already exist; declared above them, it could touch members not
  // yet built.
  explicit Watchdog(std::string what) : what_(std::move(what)), thread_([this] {
    std::unique_lock lock(mutex_);
    // Waits for the flag, not for the bare notification: a spurious wake-up goes back to waiting,
    // and an end that came before the wait is seen at once.
    if (!done_.wait_for(lock, std::chrono::seconds(20), [this] { return finished_; })) {
      std::fprintf(stderr, "FAILED: %s did not end within 20 s\n", what_.c_str());
      // The guarded thread cannot be unwound or joined from here, so the exit skips destructors
      // and atexit handlers.
      std::_Exit(1);
    }
  }) {}
  ~Watchdog() {
    {
      // Setting the flag under the lock keeps the change from slipping between the waiter's test
      // and its sleep. The join has to follow, because destroying a joinable std::thread
      // terminates the program.
      std::lock_guard lock(mutex_);
      finished_ = true;
    }
    done_.notify_one();
    thread_.join();
  }

 private:
  std::string what_;
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  std::thread thread_;
};

struct Escape {
  const char* what;
  std::string body;
};

const std::vector<Escape>& escapes() {
  // The pattern cases need a 'b' that the text never supplies, so plain backtracking tries every
  // split: 40 letters among 30 `a*` allow more than 10^19. The plain find has 3,000,000 starting
  // places, each matching up to a million letters before it fails. table.move gets the largest
  // range that fits, its last element going from math.maxinteger - 1 to math.maxinteger.
  static const std::vector<Escape> all = {
      {"caught in the main chunk after a coroutine ran out",
       "while true do pcall(coroutine.wrap(function() while true do end end)) end"},
      {"caught by coroutine.resume", "while true do coroutine.resume(coroutine.create(function() while true do end end)) end"},
      {"caught by xpcall with a looping handler",
       "while true do xpcall(function() while true do end end, function() while true do end end) end"},
      {"caught by coroutine.close",
       "while true do local co = coroutine.create(function() coroutine.yield() end) coroutine.resume(co)"
       " pcall(coroutine.close, co) local x = 0 for i = 1, 100 do x = x + i end end"},
      {"caught by load through its reader", "while true do load(function() return ' ' end) end"},
      {"a coroutine's closing handler that loops, through wrap",
       "while true do pcall(coroutine.wrap(function() local x <close> = setmetatable({}, {__close = function()"
       " while true do end end}) while true do end end)) end"},
      {"a coroutine's closing handler that loops, through close",
       "local co = coroutine.create(function() local x <close> = setmetatable({}, {__close = function()"
       " while true do end end}) while true do end end) coroutine.resume(co) coroutine.close(co)"},
      {"a closing handler that loops",
       "while true do pcall(function() local x <close> = setmetatable({}, {__close = function() while true do end end})"
       " while true do end end) end"},
      {"find backtracking", "return string.find(string.rep('a', 40), string.rep('a*', 30) .. 'b')"},
      {"match backtracking", "return (string.rep('a', 3000)):match('.-.-.-.-b')"},
      {"gsub backtracking", "return (string.rep('a', 3000)):gsub('a-a-a-a-b', '')"},
      {"gmatch backtracking", "for _ in string.rep('a', 40):gmatch(string.rep('a-', 30) .. 'b') do end"},
      {"a back-reference", "return (string.rep('a', 20000)):find('(a*)%1%1b')"},
      {"plain find of a long near-miss",
       "local s = string.rep('a', 4000000) return s:find(string.rep('a', 1000000) .. 'b', 1, true)"},
      {"table.move over a huge range", "return table.move({}, 1, math.maxinteger - 1, 2)"},
      {"backtracking in a loop that catches", "while true do pcall(string.find, string.rep('a', 40), string.rep('a*', 30) .. 'b') end"},
  };
  return all;
}

TEST(ScriptBudget, EveryEscapeEndsWithTheBudgetErrorAndTheStateStaysUsable) {
  for (const Escape& e : escapes()) {
    SCOPED_TRACE(e.what);
    // The count decides here, however busy the machine: the time limit has a test of its own.
    const eng::script::Value m = moduleWith(e.body, {.timeLimitMs = 60'000});
    ASSERT_TRUE(m.isTable());
    const double start = threadCpuMs();
    std::optional<std::string> error;
    {
      // The watchdog's 20 s are shorter than the 60,000 ms time limit, so an escape that only the
      // clock could stop ends the program instead of passing. The block disarms it before the
      // checks.
      Watchdog guard(e.what);
      error = m.callMethod("escape", {});
    }
    const double spent = threadCpuMs() - start;
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find("instruction budget exhausted"), std::string::npos) << *error;
    EXPECT_LT(spent, 1500) << "ms of CPU";  // 10 million instructions, sanitizers included
    // nullopt means a call without error. `ok` runs a loop of 1000, so it would fail on a count
    // left exhausted by the escape; each call has to start with a fresh budget.
    for (int round = 0; round < 2; ++round) EXPECT_EQ(m.callMethod("ok", {}), std::nullopt);
  }
}

TEST(ScriptBudget, TheTimeLimitBacksTheCount) {
  // A count of 2^64 - 1 is out of reach, which leaves the 30 ms as the limit that ends these
  // bodies.
  const eng::script::Options unbounded{.instructionBudget = std::numeric_limits<std::uint64_t>::max(), .timeLimitMs = 30};
  for (const char* body : {"while true do pcall(function() while true do end end) end",
                           "return string.find(string.rep('a', 40), string.rep('a*', 30) .. 'b')",
                           "while true do pcall(table.move, {}, 1, 1 << 40, 2) end"}) {
    SCOPED_TRACE(body);
    const eng::script::Value m = moduleWith(body, unbounded);
    ASSERT_TRUE(m.isTable());
    const double start = threadCpuMs();
    std::optional<std::string> error;
    {
      Watchdog guard(body);
      error = m.callMethod("escape", {});
    }
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find("time budget exhausted"), std::string::npos) << *error;
    EXPECT_LT(threadCpuMs() - start, 1000) << "ms of CPU";
    EXPECT_EQ(m.callMethod("ok", {}), std::nullopt);
  }
}

TEST(ScriptBudget, FinalizersAreRefusedAndOtherMetatablesWork) {
  // The script checks itself with assert, so a failure arrives as the error of `escape`. Lua marks
  // an object for finalizing when setmetatable finds a `__gc` field, so one added to the metatable
  // afterwards does nothing for `t`, even across two collections.
  const eng::script::Value m = moduleWith(
      "local ok, err = pcall(setmetatable, {}, {__gc = function() while true do end end})"
      " assert(not ok and err:find('__gc'), err)"
      " local mt = {__index = function(_, k) return k .. '!' end}"
      " local t = setmetatable({}, mt) local got = t.hi"
      " mt.__gc = function() while true do end end"  // added later: never run
      " t = nil collectgarbage() collectgarbage() assert(got == 'hi!', got)");
  ASSERT_TRUE(m.isTable());
  EXPECT_EQ(m.callMethod("escape", {}), std::nullopt);
  // The field's presence counts, not its type, since a `false` could later be replaced by a
  // function. value_or turns a call without error into an empty text, in which the search fails.
  EXPECT_NE(moduleWith("setmetatable({}, {__gc = false})").callMethod("escape", {}).value_or("").find("__gc"),
            std::string::npos);
}

// --------------------------------------------------------------- the pattern functions

// Runs `code` in a plain state with the language's own libraries; its result as text.
std::string inStockLua(const std::string& code) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  std::string out;
  // The || stops at a failed load, so lua_pcall runs only with a function on the stack. The result
  // is copied by length, because the subject 'x\0y\0z' puts zero bytes into it, and before
  // lua_close frees Lua's own string.
  if (luaL_loadstring(L, code.c_str()) != LUA_OK || lua_pcall(L, 0, 1, 0) != LUA_OK) out = "error";
  else if (std::size_t len = 0; const char* text = lua_tolstring(L, -1, &len)) out.assign(text, len);
  else out = "nil";
  lua_close(L);
  return out;
}

// 14 subjects by 48 patterns by 11 calls give 7392 entries, and 12 single calls follow. `show`
// writes the number of results first, so a missing nil at the end is a difference. A malformed
// pattern such as '[a' leaves only 'raised', so the wording of errors is not compared.
TEST(ScriptBudget, PatternFunctionsMatchAsTheLanguagesOwn) {
  // Each call's results (or whether it raised) joined into one text, in the sandbox and in stock Lua.
  const std::string calls = R"LUA(
    local out = {}
    local function show(...) local n = select('#', ...) local t = {} for i = 1, n do t[i] = tostring((select(i, ...))) end
      out[#out + 1] = n .. ':' .. table.concat(t, ',') end
    local function try(f, ...) local r = table.pack(pcall(f, ...)) if r[1] then show(table.unpack(r, 2, r.n)) else out[#out + 1] = 'raised' end end
    local subjects = {'', 'hello world', '  trim me  ', 'key = value; k2=v2', 'f(a(b)c)d', 'THE (quick) fox',
                      'a.b.c', '2024-12-31', 'x\0y\0z', 'aaa', 'abcabc', '[x]', '%d', 'caf\195\169'}
    local patterns = {'', 'o', 'l+', 'l-', 'l*', 'x?', '^h', 'd$', '^$', '.', '%a+', '%A+', '%s*(.-)%s*$', '(%w+)%s*=%s*(%w+)',
                      '%b()', '%f[%w]%w+', '%f[%W]', '()ll()', '(a)(b)(c)', '([%a%.]+)', '[^%s]+', '[a-c]+', '[%]x]',
                      '[]]', '[^]]', '%d%d%d%d%-%d%d', '(a*(.)%w(%s*))', '%.', '\0', '%z', '(.)%1', 'a-b', '^(%a+)',
                      '%', '[a', '(()', '%b', '%f', '(%1)', '[%', ')', '%g+', '%p', '%c', '%x+', '%u%l*', '[%a-z]', '[a-]'}
    for _, s in ipairs(subjects) do
      for _, p in ipairs(patterns) do
        try(string.find, s, p) try(string.find, s, p, 3) try(string.find, s, p, -2, true) try(string.match, s, p)
        try(string.match, s, p, 2) try(string.gsub, s, p, '<%0>') try(string.gsub, s, p, '%1', 2)
        try(string.gsub, s, p, {hello = 'HI', a = false, l = 7}) try(string.gsub, s, p, function(c) return c and #c end)
        try(function() local r = {} for a, b in string.gmatch(s, p) do r[#r + 1] = tostring(a) .. '/' .. tostring(b) end
          return table.concat(r, ' ') end)
        try(function() local r = {} for a in string.gmatch(s, p, 4) do r[#r + 1] = tostring(a) end return table.concat(r, ' ') end)
      end
    end
    try(string.gsub, 'abc', '%w', '%2') try(string.gsub, 'abc', '%w', '%x') try(string.gsub, 'abc', '%w', {a = {}})
    try(string.gsub, 'abc', '(b)', '[%1%%]') try(string.gsub, 'abc', '()', '%1') try(string.gsub, 'abc', 'b', 5)
    try(string.find, 'abc', 'b', 10) try(string.find, 'abc', '', 4) try(string.find, 'abc', '', 5) try(string.gsub, 'abc', '', '-')
    try(string.match, ('a'):rep(300), ('(a)'):rep(33)) try(string.gsub, 'hello', 'l', '%0%0', 1.0)
    return table.concat(out, '\n')
  )LUA";
  eng::script::Compiled compiled = eng::script::compileChunk(calls);
  ASSERT_TRUE(compiled.chunk) << compiled.error;
  const eng::script::RunOutcome sandboxed = compiled.chunk->run();
  ASSERT_FALSE(sandboxed.error) << *sandboxed.error;
  const std::string stock = inStockLua(calls);
  ASSERT_NE(stock, "error");
  const std::string ours = sandboxed.value.json().get<std::string>();
  EXPECT_GT(ours.size(), 10000u);
  // Only the first line that differs is shown.
  std::size_t at = 0;
  while (at < ours.size() && at < stock.size() && ours[at] == stock[at]) ++at;
  // Finds the start of the line holding the first difference. For "ab\ncd" differing at 4, rfind
  // gives 2 and the line starts at 3; with no newline before it, npos + 1 wraps to 0. The start is
  // never past `at`, so it is valid in both texts.
  const std::size_t line = at == 0 ? 0 : ours.rfind('\n', at - 1) + 1;
  EXPECT_TRUE(ours == stock) << "first difference at line " << std::count(ours.begin(), ours.begin() + at, '\n') + 1
                             << ":\n  ours:  " << ours.substr(line, 100) << "\n  stock: " << stock.substr(line, 100);
}

}  // namespace
