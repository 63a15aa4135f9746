#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "lib/cowork.hpp"
#include "lib/fileSystem.hpp"
#include "plugin/deploy.hpp"
#include "tests/harness/runtime.hpp"
#include "tests/harness/temp_roots.hpp"

namespace {

using morvane::CodeError;
using morvane::Json;
using morvane::ScrambleKey;
using morvane::runCode;
using morvane::scramble;
using morvane::unscramble;
using morvane::testing::Runtime;
using morvane::testing::TempRoots;

// The error that running `code` raises ("" when it ran), and whether it was a compile error.
struct Failure {
  std::string message;
  bool compile = false;
};
Failure failureOf(const std::string& code) {
  try {
    runCode(code);
  } catch (const CodeError& e) {
    return {e.what(), e.compile()};
  }
  return {};
}

TEST(CodeRunner, SandboxRefusesEverythingOutsideIt) {
  Runtime rt;
  struct Case {
    const char* what;
    std::string code;
    bool compile;
  };
  const std::vector<Case> cases = {
      {"io.open", "return io.open('/etc/passwd')", false},
      {"os.execute", "return os.execute('true')", false},
      {"require", "return require('os')", false},
      {"dofile", "return dofile('/etc/passwd')", false},
      {"loadfile", "return loadfile('/etc/passwd')", false},
      {"load of bytecode", "return assert(load('\\27LuaT\\0', 'x', 'b'))", false},
      {"string.dump", "return string.dump(function() end)", false},
      {"debug.getinfo", "return debug.getinfo(1)", false},
      {"package", "return package.loadlib('x', 'y')", false},
      {"bytecode body", std::string("\x1bLuaT\0\x19\x93", 8), true},
  };
  for (const Case& c : cases) {
    const Failure f = failureOf(c.code);
    EXPECT_FALSE(f.message.empty()) << c.what;
    EXPECT_EQ(f.compile, c.compile) << c.what << ": " << f.message;
  }
  EXPECT_NE(failureOf(cases.back().code).message.find("binary chunk"), std::string::npos);
  // None of the game's globals is in reach; what the sandbox keeps works.
  const Json reach = runCode(
                         "return { _USER == nil, _APP == nil, _SESSION == nil, _FILE == nil, io == nil, os == nil,"
                         " load('return 1 + 1')(), string.format('%d', 7), math.floor(2.5), utf8.char(72),"
                         " coroutine.wrap(function() coroutine.yield('y') end)() }")
                         .json();
  EXPECT_EQ(reach, Json::parse(R"([true, true, true, true, true, true, 2, "7", 2, "H", "y"])"));
}

// CPU time of this thread: what the budget bounds, whatever else the machine runs meanwhile.
double threadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

TEST(CodeRunner, BudgetStopsEndlessLoopsEvenWhenTheyCatchTheError) {
  Runtime rt;
  for (const char* code : {"while true do end",
                           "while true do pcall(function() while true do end end) end"}) {
    const double start = threadCpuMs();
    const Failure f = failureOf(code);
    EXPECT_NE(f.message.find("instruction budget exhausted"), std::string::npos) << code;
    EXPECT_LT(threadCpuMs() - start, 100) << code;
  }
}

TEST(CodeRunner, MemoryCapFailsCleanly) {
  Runtime rt;
  EXPECT_NE(failureOf("return string.rep('x', 2^30)").message.find("not enough memory"), std::string::npos);
  EXPECT_NE(failureOf("local t = {} for i = 1, 1e8 do t[i] = i end").message.find("not enough memory"),
            std::string::npos);
  EXPECT_EQ(runCode("return #string.rep('x', 2^20)").json(), 1 << 20);
}

TEST(CodeRunner, DeepCallChainsThroughCEndAtLuasLimitInsideATask) {
  Runtime rt;
  // Nested pcall and gsub callbacks: each level is a call through C.
  const auto chains = [](int depth) {
    const std::string n = std::to_string(depth);
    return std::vector<std::string>{
        "local function f(n) if n == 0 then return true end"
        " local ok, e = pcall(f, n - 1) if not ok then error(e, 0) end return e end return f(" + n + ")",
        "local function g(n) if n == 0 then return 'x' end"
        " return (string.gsub('x', 'x', function() return g(n - 1) end)) end return g(" + n + ")",
    };
  };
  std::vector<std::string> within, beyond;
  bool done = false;
  morvane::SYNC([&] {
    for (const std::string& code : chains(190)) within.push_back(failureOf(code).message);
    for (const std::string& code : chains(400)) beyond.push_back(failureOf(code).message);
    done = true;
  });
  for (int i = 0; i < 5 && !done; ++i) rt.engine.step();
  ASSERT_TRUE(done);
  for (const std::string& e : within) EXPECT_EQ(e, "");
  for (const std::string& e : beyond) EXPECT_NE(e.find("C stack overflow"), std::string::npos) << e;
}

TEST(CodeRunner, ResultsBecomeRecordsAndSyntaxErrorsCarryTheCompilersMessage) {
  Runtime rt;
  const eng::script::Value v = runCode(
      "local M = { name = '測試', n = 3, x = 0.5, list = { 1, 'b', { k = true } }, empty = {},"
      " group = { t = '_GROUP', { 'child' } } }"
      " function M:exec(flags) M.seen = flags.shouldUpdate; flags.shouldUpdate = false end return M");
  Json expected = Json::parse(
      R"({"name": "測試", "n": 3, "x": 0.5, "list": [1, "b", {"k": true}], "empty": {},
          "group": {"t": "_GROUP", "1": ["child"]}})");
  // Lua keeps no key order: compare as unordered records.
  EXPECT_EQ(nlohmann::json::parse(v.json().dump()), nlohmann::json::parse(expected.dump()));
  ASSERT_TRUE(v.hasFunction("exec"));
  EXPECT_FALSE(v.hasFunction("name"));
  // Arguments arrive read-only: the write in exec fails.
  const auto error = v.callMethod("exec", {Json{{"shouldUpdate", true}}});
  ASSERT_TRUE(error.has_value());
  EXPECT_NE(error->find("read-only"), std::string::npos);

  const Failure syntax = failureOf("return { a = 1");
  EXPECT_TRUE(syntax.compile);
  EXPECT_NE(syntax.message.find("'}' expected near <eof>"), std::string::npos) << syntax.message;
  // Values that have no record form are errors, not crashes.
  EXPECT_NE(failureOf("local t = {} t.self = t return t").message.find("refers to itself"), std::string::npos);
  EXPECT_NE(failureOf("local t = {} for i = 1, 300 do t = { t } end return t").message.find("nested deeper"),
            std::string::npos);
  EXPECT_NE(failureOf("error('boom')").message.find("boom"), std::string::npos);
}

TEST(CodeRunner, ScramblerShiftsByPositionAndPads) {
  Runtime rt;
  const ScrambleKey noPad{1, 2, 3, 4, 0};
  // Position 1 takes k2, 2 k3, 3 k4, 4 k1; "~" + 1 wraps to " ".
  EXPECT_EQ(scramble("abcd", noPad), "cege");
  EXPECT_EQ(scramble("}~~~", noPad), " \"# ");
  EXPECT_EQ(unscramble("cege", noPad), "abc");
  EXPECT_EQ(unscramble(scramble("x\n\t\t\ty!", noPad), noPad), "x\ny");
  EXPECT_EQ(unscramble(scramble("x\n\t\ty!", noPad), noPad), "x\ny");
  EXPECT_EQ(unscramble(scramble("x\ny!", noPad), noPad), "xiy");

  const ScrambleKey pad3{-7, 11, 200, -95, 3};
  const std::string s = scramble("abcd", pad3);
  ASSERT_EQ(s.size(), 7u);
  for (char c : s) EXPECT_TRUE(c >= 32 && c <= 126);
  EXPECT_EQ(unscramble(s, pad3), "abc");
  EXPECT_EQ(unscramble(s.substr(0, 4) + "~~~", pad3), "abc");
}

TEST(CodeRunner, FileFormRoundTripsAndRefusesWhatItCannotKeep) {
  Runtime rt;
  const ScrambleKey key{5, -3, 17, 40, 2};
  const std::string plain = "local M = { a = 1 }\nreturn M\n";
  const std::string form = morvane::scrambleForFile(plain, key);
  EXPECT_EQ(unscramble(form, key), plain);
  EXPECT_EQ(runCode(form, key).json(), (Json{{"a", 1}}));
  for (const std::string bad : {"return '測試'\n", "if x then\n\treturn 1\nend", "return 'ihhh'"})
    EXPECT_THROW(morvane::scrambleForFile(bad, key), CodeError) << bad;
}

TEST(CodeRunner, ScriptRunsTheSourceInTheSimulatorAndWritesItsScrambledForm) {
  Runtime rt;
  TempRoots roots(TempRoots::Resources::Fresh);
  const ScrambleKey key{3, 1, 4, 1, 5};
  std::ofstream(roots.resources() + "/patch.lua") << "return { v = 'source' }\n";
  EXPECT_EQ(morvane::runScript("patch.bin", "doc", "patch.lua", key).json(), (Json{{"v", "source"}}));
  // The written file is the scrambled code: run with the key it gives the same result.
  EXPECT_EQ(morvane::runScript("patch.bin", "doc", std::nullopt, key).json(), (Json{{"v", "source"}}));
  EXPECT_THROW(morvane::runScript("missing.bin", "doc", std::nullopt, key), CodeError);
}

}  // namespace
