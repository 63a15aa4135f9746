#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lib/_BOT.hpp"
#include "lib/_CMD.hpp"
#include "tests/harness/runtime.hpp"

namespace {

using morvane::Command;
using morvane::CommandQueue;
using morvane::CommandTarget;
using morvane::Json;
using morvane::testing::Runtime;

// A scene that records what its handlers executed.
struct Scene : CommandTarget {
  std::vector<std::string> done;
  explicit Scene(std::string id) : CommandTarget(std::move(id)) {}
  void record(const Command& c) {
    done.push_back(c.action() + (c.data.contains("n") ? c.data["n"].dump() : ""));
  }
  void handle(const std::string& action, std::function<void(Command&)> extra = {}) {
    setHandler("exec_" + action, [this, extra](CommandTarget&, Command& c, double) {
      record(c);
      if (extra) extra(c);
    });
  }
};

struct QueueTest : ::testing::Test {
  Runtime rt;
  CommandQueue& cmd = morvane::loadCmd();
  std::shared_ptr<Scene> scene = std::make_shared<Scene>("src.match");
};

TEST_F(QueueTest, PassedCommandStaysAndLaterOnesRunAfterIt) {
  int question = 1;
  scene->handle("answer", [&](Command& c) {
    if (c.data["n"].get<int>() > question) CommandQueue::pass(c);  // an answer for a later question
  });
  scene->handle("chat");
  cmd.add(Json{{"action", "answer"}, {"n", 2}});
  cmd.add(Json{{"action", "chat"}, {"n", 1}});
  cmd.run(*scene);
  cmd.add(Json{{"action", "chat"}, {"n", 2}});
  cmd.run(*scene);
  question = 2;
  cmd.run(*scene);
  cmd.run(*scene);
  EXPECT_EQ(scene->done, (std::vector<std::string>{"answer2", "chat1", "answer2", "chat2", "answer2"}));
  EXPECT_TRUE(cmd.list().empty());
}

// A handler that installs its successor goes on running with its own captures.
TEST_F(QueueTest, AHandlerMayReplaceItselfWhileItRuns) {
  const std::string first = "the first handler, long enough to live on the heap";
  scene->setHandler("exec_step", [first, this](CommandTarget& t, Command&, double) {
    t.setHandler("exec_step", [this](CommandTarget&, Command&, double) { scene->done.push_back("second"); });
    scene->done.push_back(first);
  });
  cmd.add(Json{{"action", "step"}});
  cmd.run(*scene);
  cmd.add(Json{{"action", "step"}});
  cmd.run(*scene);
  EXPECT_EQ(scene->done, (std::vector<std::string>{first, "second"}));
}

TEST_F(QueueTest, CancelDuringARunStopsLaterCommandsOfThatAction) {
  scene->handle("answer");
  scene->handle("giveup", [&](Command&) { cmd.cancel("answer"); });
  for (const char* a : {"answer", "giveup", "answer", "answer"}) cmd.add(Json{{"action", a}});
  cmd.run(*scene);
  EXPECT_EQ(scene->done, (std::vector<std::string>{"answer", "giveup"}));
  cmd.add(Json{{"action", "answer"}});
  cmd.add(Json{{"action", "giveup"}});
  cmd.cancel("*");
  cmd.run(*scene);
  EXPECT_EQ(scene->done.size(), 2u) << "cancel(\"*\") clears every queued command";
}

TEST_F(QueueTest, CommandAddedDuringARunWaitsForTheNextRun) {
  scene->handle("start", [&](Command&) { cmd.add(Json{{"action", "round"}}); });
  scene->handle("round");
  cmd.add(Json{{"action", "start"}});
  cmd.run(*scene);
  EXPECT_EQ(scene->done, std::vector<std::string>{"start"});
  cmd.run(*scene);
  EXPECT_EQ(scene->done, (std::vector<std::string>{"start", "round"}));
}

TEST_F(QueueTest, HandlerLookupOrderAndItsLogLine) {
  std::vector<std::string> seen;
  auto fnCommand = Command::make(Json{{"action", "answer"}});
  fnCommand->fn = [&](Command&, double) { seen.push_back("_fn"); };
  auto syncCommand = Command::make(Json{{"action", "answer"}});
  syncCommand->sync = [&](Command&, double) { seen.push_back("_sync"); };
  scene->handle("answer", [&](Command&) { seen.push_back("exec_answer"); });
  cmd.add(fnCommand);
  cmd.add(syncCommand);
  cmd.add(Json{{"action", "answer"}});
  cmd.add(Json{{"action", "kick"}});
  cmd.add(Json{{"who", "nobody"}});  // no action: never executed
  cmd.run(*scene);
  EXPECT_EQ(seen, (std::vector<std::string>{"_fn", "exec_answer"})) << "_sync runs in a task of its own";
  EXPECT_EQ(rt.log, std::vector<std::string>{"[_CMD] no handler:exec_kick in:src.match"});
  rt.engine.step();
  EXPECT_EQ(seen.back(), "_sync");

  scene->setHandler("exec_gc", [&](CommandTarget&, Command& c, double) { seen.push_back("gc:" + c.action()); });
  cmd.add(Json{{"action", "kick"}});
  cmd.add(fnCommand);  // still marked done: dropped without running
  cmd.run(*scene);
  EXPECT_EQ(seen.back(), "gc:kick");
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "_fn"), 1);
}

TEST_F(QueueTest, OneThreadPerSceneRunningEveryFrame) {
  scene->handle("tick");
  cmd.startThread(scene);
  cmd.startThread(scene);
  EXPECT_EQ(morvane::info().total, 1);
  EXPECT_EQ(morvane::info().tags, std::vector<std::string>{"_CMD:startThread"});
  for (int i = 0; i < 3; ++i) {
    cmd.add(Json{{"action", "tick"}});
    rt.engine.step();
  }
  EXPECT_EQ(scene->done.size(), 3u);
  cmd.stopThread(scene);
  cmd.add(Json{{"action", "tick"}});
  rt.engine.advance(100);
  EXPECT_EQ(scene->done.size(), 3u);
  EXPECT_EQ(cmd.thread(scene->id()), nullptr);
  EXPECT_THROW(cmd.startThread(nullptr), morvane::ProgrammingError);
  try {
    cmd.stopThread(nullptr);
    FAIL();
  } catch (const morvane::ProgrammingError& e) {
    EXPECT_STREQ(e.what(), "_CMD:stopThread 參數不可為空值");
  }
}

TEST_F(QueueTest, StopThreadFromInsideAHandlerEndsTheTaskThere) {
  bool restOfHandler = false;
  scene->handle("leave", [&](Command&) {
    cmd.stopThread(scene);
    restOfHandler = true;
  });
  scene->handle("chat");
  cmd.add(Json{{"action", "leave"}});
  cmd.add(Json{{"action", "chat"}});
  cmd.startThread(scene);
  rt.engine.advance(100);
  EXPECT_FALSE(restOfHandler);
  EXPECT_EQ(scene->done, std::vector<std::string>{"leave"});
  EXPECT_EQ(morvane::info().total, 0);
  ASSERT_NE(cmd.thread(scene->id()), nullptr) << "the entry stays";
  cmd.startThread(scene);
  rt.engine.step();
  EXPECT_EQ(scene->done.size(), 1u) << "startThread does nothing while the entry stays";

  cmd.stopThread(scene);  // from outside any task: forgets the entry
  cmd.startThread(scene);
  rt.engine.step();
  EXPECT_EQ(scene->done, (std::vector<std::string>{"leave", "chat"})) << "the chat stayed queued";
}

TEST_F(QueueTest, FoundationAHandlerErrorEndsTheThreadAndKeepsItsEntry) {
  std::vector<eng::ErrorInfo> errors;
  rt.engine.onUnhandledError([&](const eng::ErrorInfo& e) { errors.push_back(e); });
  scene->handle("boom", [](Command&) { throw morvane::ProgrammingError("match", "bad answer"); });
  scene->handle("chat");
  cmd.add(Json{{"action", "boom"}});
  cmd.add(Json{{"action", "chat"}});
  cmd.startThread(scene);
  rt.engine.advance(100);
  ASSERT_EQ(errors.size(), 1u) << "reported once: the thread did not run again";
  EXPECT_EQ(errors[0].message, "[match] bad answer");
  EXPECT_EQ(morvane::info().total, 0) << "the queue's task ended";
  EXPECT_EQ(scene->done, std::vector<std::string>{"boom"});
  ASSERT_NE(cmd.thread(scene->id()), nullptr) << "the entry stays";
  cmd.startThread(scene);
  rt.engine.advance(100);
  EXPECT_EQ(scene->done.size(), 1u) << "startThread does nothing until stopThread";
  cmd.stopThread(scene);
  cmd.startThread(scene);
  rt.engine.step();
  EXPECT_EQ(scene->done, (std::vector<std::string>{"boom", "chat"})) << "the command after it stayed queued";
}

TEST_F(QueueTest, ThreadEndsWhenItsSceneIsGone) {
  cmd.startThread(scene);
  rt.engine.step();
  scene.reset();
  rt.engine.advance(100);
  EXPECT_EQ(morvane::info().total, 0);
}

TEST(Bots, ExecHandsTheCommandToEveryBotThatHasOne) {
  Runtime rt;
  auto& bots = morvane::loadBot();
  bots.exec(*Command::make(Json{{"action", "kick"}}));
  EXPECT_EQ(rt.log, std::vector<std::string>{"[_BOT] exec"});
  std::vector<std::string> seen;
  auto host = std::make_shared<morvane::Bot>();
  host->exec = [&](const Command& c) { seen.push_back("host:" + c.action()); };
  bots.add("host", host);
  bots.add("mute", std::make_shared<morvane::Bot>());
  bots.add("pa", std::make_shared<morvane::Bot>(morvane::Bot{.exec = [&](const Command& c) { seen.push_back("pa:" + c.action()); }}));
  bots.remove("pa");
  bots.exec(*Command::make(Json{{"action", "kick"}}));
  EXPECT_EQ(seen, std::vector<std::string>{"host:kick"});
  EXPECT_EQ(&morvane::BOT(), &bots);
}

}  // namespace
