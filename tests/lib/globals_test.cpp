#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/display/group.hpp"
#include "engine/display/shapes.hpp"
#include "lib/vantleEx.hpp"
#include "tests/harness/runtime.hpp"

namespace {

using morvane::globals;
using morvane::Json;
using morvane::ProgrammingError;
using morvane::testing::Runtime;

std::string errorText(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const ProgrammingError& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(Globals, StrictModeRaisesBothErrorsAndExemptsModuleLoading) {
  Runtime rt;  // test build: debug on, strict
  auto& g = globals();
  ASSERT_TRUE(g.strict());
  EXPECT_EQ(errorText([&] { g.write("x", 1); }), "使用未宣告的全域變數 'x'");
  EXPECT_EQ(g.peek("x"), nullptr) << "nothing is stored";
  EXPECT_EQ(errorText([&] { g.read("y"); }), "全域變數 'y' 未正式宣告");
  {
    morvane::ModuleLoad loading;  // a module's load-time body may create globals by assigning
    g.write("fromModule", 5);
  }
  EXPECT_EQ(std::any_cast<int>(*g.read("fromModule")), 5);
  g.global("declared");
  EXPECT_EQ(g.read("declared"), nullptr) << "declared and absent reads as nothing";
  g.write("declared", 7);
  EXPECT_EQ(std::any_cast<int>(*g.read("declared")), 7);
  EXPECT_EQ(g.peek("neverDeclared"), nullptr) << "the platform's own reads never raise";
  EXPECT_THROW(g.fixStrict(false), ProgrammingError) << "strict mode is fixed at load";
}

TEST(Globals, ReleaseBuildNeverRaises) {
  Runtime rt(false);
  auto& g = globals();
  EXPECT_FALSE(g.strict());
  g.write("x", 1);
  EXPECT_EQ(g.read("y"), nullptr);
  EXPECT_EQ(std::any_cast<int>(*g.read("x")), 1);
}

TEST(Globals, GlobalSetsReadsAndUnsets) {
  Runtime rt;
  auto& g = globals();
  g.global("_STATUSBAR", std::string("bar"));
  EXPECT_EQ(std::any_cast<std::string>(*g.global("_STATUSBAR")), "bar");
  g.global("_STATUSBAR", std::any{});  // a value of nothing does not clear
  EXPECT_EQ(std::any_cast<std::string>(*g.global("_STATUSBAR")), "bar");
  g.global_unset("_STATUSBAR");
  EXPECT_EQ(g.global("_STATUSBAR"), nullptr);
  EXPECT_NO_THROW(g.read("_STATUSBAR")) << "the name stays declared";
  EXPECT_EQ(morvane::DIR_BASE(), "src.");
  EXPECT_TRUE(morvane::TMP().is_object());
}

TEST(Globals, EachEngineStartsWithAnEmptyRegistry) {
  {
    Runtime rt;
    globals().global("_USER", 1);
  }
  Runtime rt;
  EXPECT_EQ(globals().peek("_USER"), nullptr);
}

// A record assembled from modules: each installer adds operations.
struct Record {
  std::map<std::string, std::function<int()>> ops;
};

const morvane::ModuleRegistrar counterModule("src.ext._USER.user_game", [] {
  auto counter = std::make_shared<int>(0);  // the module's own state, fresh at every load
  return std::any(std::function<void(Record&)>([counter](Record& r) {
    r.ops["next"] = [counter] { return ++*counter; };
  }));
});

TEST(Mixin, EachMixinInstallsFreshOperations) {
  Runtime rt;
  Record a, b;
  morvane::mixin(a, "ext._USER.user_game");
  morvane::mixin(b, "src.ext._USER.user_game");
  EXPECT_EQ(a.ops["next"](), 1);
  EXPECT_EQ(a.ops["next"](), 2);
  EXPECT_EQ(b.ops["next"](), 1) << "no state shared with the first record";
  EXPECT_THROW(morvane::mixin(a, "ext.missing"), ProgrammingError);
  int other = 0;
  EXPECT_THROW(morvane::mixin(other, "ext._USER.user_game"), ProgrammingError) << "installer of another record";
}

TEST(ModuleTable, AModuleLoadsOncePerEngineUntilItIsUnloaded) {
  static int runs = 0;  // the factory stays registered after the test
  static bool fail = false;
  morvane::registerModule("src.t.counter", []() -> std::any {
    ++runs;
    if (fail) throw ProgrammingError("t", "load failed");
    auto state = std::make_shared<int>(0);  // module-level state
    return std::function<int()>([state] { return ++*state; });
  });
  auto next = [] { return std::any_cast<std::function<int()>>(morvane::requireModule("src.t.counter"))(); };
  {
    Runtime rt;
    EXPECT_FALSE(morvane::isModuleLoaded("src.t.counter"));
    EXPECT_EQ(next(), 1);
    EXPECT_EQ(next(), 2) << "the loaded module is reused with its state";
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(morvane::loadedModules(), std::vector<std::string>{"src.t.counter"});
    EXPECT_TRUE(morvane::unloadModule("src.t.counter"));
    EXPECT_FALSE(morvane::unloadModule("src.t.counter"));
    EXPECT_EQ(next(), 1) << "loaded afresh";
    EXPECT_EQ(runs, 2);
  }
  Runtime fresh;
  EXPECT_TRUE(morvane::loadedModules().empty()) << "each engine has its own table";
  fail = true;
  EXPECT_THROW(next(), ProgrammingError);
  EXPECT_FALSE(morvane::isModuleLoaded("src.t.counter"));
  EXPECT_THROW(morvane::requireModule("src.t.absent"), ProgrammingError);
}

const morvane::ModuleRegistrar listModule("src.ext._USER.user_list", [] {
  std::function<void(Record&)> installer = [](Record& r) { r.ops["listed"] = [] { return 7; }; };
  return std::any(std::vector<std::any>{installer, std::string("the module's other result")});
});

TEST(Mixin, FoundationAModuleMayGiveAListHeadedByItsInstaller) {
  Runtime rt;
  Record r;
  EXPECT_EQ(&morvane::mixin(r, "ext._USER.user_list"), &r);
  ASSERT_TRUE(r.ops.contains("listed"));
  EXPECT_EQ(r.ops["listed"](), 7);
}

// A record with references, as pr sees it.
struct Node : morvane::Dumpable {
  Json a = 1;
  std::string b = "x";
  const Node* self = nullptr;
  const Node* child = nullptr;
  bool withFunction = false;
  void dumpFields(morvane::DumpSink& out) const override {
    out.value("a", a);
    out.value("b", b);
    if (withFunction) out.function("onTap");
    if (child) out.record("child", child);
    if (self) out.record("self", self);
  }
};

TEST(Pr, PrintsNestedRecordsInOrder) {
  const Json value = {{"a", 1}, {"b", "x"}, {"list", {10, "t", Json::object()}}, {"rec", {{"ok", true}}}};
  EXPECT_EQ(morvane::dumpText(value),
            "VALUE = {\n"
            "    a = 1\n"
            "    b = \"x\"\n"
            "    list = {\n"
            "        [1] = 10\n"
            "        [2] = \"t\"\n"
            "        [3] = {}\n"
            "    }\n"
            "    rec = {\n"
            "        ok = true\n"
            "    }\n"
            "}");
  EXPECT_EQ(morvane::dumpText(Json("text")), "VALUE = \"text\"");
  EXPECT_EQ(morvane::dumpText(value, {.ignore = {"list", "ok"}}),
            "VALUE = {\n    a = 1\n    b = \"x\"\n    list = <ignore>\n    rec = {\n        ok = <ignore>\n    }\n}");
}

TEST(Pr, SelfAndSecondReferencesPrintWhereTheyWereFirstPrinted) {
  Node root, shared;
  root.self = &root;
  shared.a = 2;
  Node holder;
  holder.child = &shared;
  holder.self = &shared;  // a second reference to the child
  root.child = &holder;
  root.withFunction = true;
  EXPECT_EQ(morvane::dumpText(root),
            "VALUE = {\n"
            "    a = 1\n"
            "    b = \"x\"\n"
            "    onTap = function\n"
            "    child = {\n"
            "        a = 1\n"
            "        b = \"x\"\n"
            "        child = {\n"
            "            a = 2\n"
            "            b = \"x\"\n"
            "        }\n"
            "        self = {} -- VALUE.child.child (self reference)\n"
            "    }\n"
            "    self = {} -- VALUE (self reference)\n"
            "}");
  Node plain;
  plain.withFunction = true;
  EXPECT_EQ(morvane::dumpText(plain, {.noFunction = true}), "VALUE = {\n    a = 1\n    b = \"x\"\n.\n}");
}

TEST(Logging, PrintsOnlyWithTheDebugFlag) {
  Runtime rt;
  morvane::ps("[_SESSION] getQuiz:", 3, true, Json(nullptr), 2.5);
  morvane::pf("%s has %d coins (%.1f%%)", "uid", 12, 37.25);
  morvane::pr(Json{{"a", 1}});
  EXPECT_EQ(rt.log, (std::vector<std::string>{"[_SESSION] getQuiz:\t3\ttrue\tnil\t2.5", "uid has 12 coins (37.2%)",
                                              "VALUE = {\n    a = 1\n}"}));
  EXPECT_THROW(morvane::pf("%d", "not a number"), ProgrammingError);
  EXPECT_EQ(errorText([] { morvane::perror("bad state"); }), "bad state");
  EXPECT_EQ(errorText([] { morvane::perror("bad state", 2); }), "bad state");

  Runtime release(false);
  morvane::ps("x");
  morvane::pf("%d", 1);
  morvane::pr(Json{{"a", 1}});
  morvane::pd();
  morvane::printMemUsage();
  EXPECT_TRUE(release.log.empty());
}

// The trace of perror's error, raised from one call site so that every frame above it is the same.
[[gnu::noinline]] std::string perrorTrace(int level) {
  try {
    morvane::perror("x", level);
  } catch (const ProgrammingError& e) {
    return e.trace();
  }
  return {};
}

TEST(Logging, FoundationPerrorAttributesItsErrorLevelCallsUp) {
  Runtime rt;
  std::vector<std::string> traces;
  for (int level : {1, 2, 3, 0}) traces.push_back(perrorTrace(level));
  const auto withoutFirstLine = [](const std::string& t) { return t.substr(t.find('\n') + 1); };
  ASSERT_FALSE(traces[0].empty());
  EXPECT_EQ(traces[1], withoutFirstLine(traces[0])) << "level 2 starts one call further up";
  EXPECT_EQ(traces[2], withoutFirstLine(traces[1]));
  EXPECT_EQ(traces[3], "") << "level 0 names no code";
}

TEST(Logging, DisplayTreeAndMemoryReport) {
  Runtime rt;
  auto scene = std::make_shared<eng::Group>();
  scene->setId("scene");
  auto title = std::make_shared<eng::Rect>(10, 10);
  title->setId("title");
  auto inner = std::make_shared<eng::Group>();
  inner->insert(std::make_shared<eng::Rect>(1, 1));
  scene->insert(title);
  scene->insert(inner);
  scene->insert(std::make_shared<eng::Group>());  // empty: not counted
  eng::stage().insert(scene);
  morvane::pd();
  morvane::pd(scene.get());
  ASSERT_EQ(rt.log.size(), 2u);
  const std::string dashes(42, '-');
  EXPECT_EQ(rt.log[0], dashes + "\nscene\n  title\n  +\n    +\n  +\nTOTAL: 2\n" + dashes);
  EXPECT_EQ(rt.log[1], dashes + "\ntitle\n+\n  +\n+\nTOTAL: 1\n" + dashes);
  morvane::setTextureMemoryReader([] { return 2 * 1048576.0; });
  morvane::printMemUsage();
  ASSERT_EQ(rt.log.size(), 3u);
  EXPECT_NE(rt.log[2].find("System Memory: "), std::string::npos);
  EXPECT_NE(rt.log[2].find("Texture Memory:2.000 MB"), std::string::npos);
  EXPECT_EQ(morvane::memUsageText(2048.4, 3 * 1048576 / 2.0),
            "\n---------MEMORY USAGE INFORMATION---------\nSystem Memory: 2048 KB\nTexture Memory:1.500 MB\n"
            "------------------------------------------\n");
}

}  // namespace
