// The self-check runner under test: the game started on a quiet scene against the local server
// (one `delay` second of its self-check endpoint lasting 250 ms, so delays and time-outs keep their
// proportions), the runner scene entered, and its report, result label and log read back.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/render/renderer.hpp"
#include "lib/_HTTP.hpp"
#include "src/test/unittest/all.hpp"
#include "tests/app/startup_road.hpp"
#include "tests/harness/http_rig.hpp"
#include "tests/harness/screenshot.hpp"

namespace morvane::testing {

// The local server runs in the test's own process, so its heap is counted with the game's. One io
// thread keeps it to one reading connection to its database, whose cache the warm-up run fills;
// with a connection per thread, each thread's cache goes on filling as requests first reach it,
// and the checks would count that as memory they left behind.
inline server::ServerOptions selfCheckServer() {
  server::ServerOptions o = delaySecond(250);
  o.ioThreads = 1;
  return o;
}

struct SelfCheckRun : ::testing::Test, RoadRun {
  // Only the screenshot installs a renderer: its image cache keeps decoded pictures that the
  // memory checks would count.
  std::optional<eng::Renderer> renderer;
  std::shared_ptr<unittest::SelfTestRunner> runner;

  // No sound device, as in the other screen tests: the checks that play music would otherwise count
  // the mixer's decoded streams as memory they left behind.
  SelfCheckRun() : RoadRun(selfCheckServer()) {
    eng::audio::installAudio(std::make_unique<eng::audio::NullBackend>());
    // The log is kept within a fixed size (the errors apart), so that what the test keeps of a long
    // run does not count as memory the checks left behind.
    log.reserve(kLogKeep * 2);
    setLogOutput([this](const std::string& text) {
      if (text.rfind("TEST ERROR:", 0) == 0) errorLines.push_back(text);
      if (log.size() >= kLogKeep * 2) log.erase(log.begin(), log.begin() + kLogKeep);
      log.push_back(text);
    });
  }
  static constexpr std::size_t kLogKeep = 500;
  std::vector<std::string> errorLines;
  void clearLog() {
    log.clear();
    errorLines.clear();
  }
  void useRenderer() {
    renderer.emplace();
    renderer->installHooks();
  }

  // Frames without waiting for transfers in real time: the time-out checks need the virtual clock
  // to pass while the endpoint is still answering.
  bool stepFrames(const std::function<bool()>& done, int limit) {
    for (int i = 0; i < limit && !done(); ++i) engine.step();
    return done();
  }

  // Starts the game and enters the runner.
  void openRunner(std::function<void(AppConfig&)> configure = {}) {
    startIdle(std::move(configure));
    storyboard().gotoScene("test.unittest.all");
    ASSERT_TRUE(stepUntil([&] {
      runner = unittest::findRunner();
      return runner && runner->lifecycle == SceneDef::shown && !isScreenLocked();
    }, 300)) << tail();
    warmHttp();
  }

  // Twenty concurrent enciphered requests before the run, as the app has made by the time a
  // developer gets here: the client's connection pool and the cipher library's tables, made once
  // per process, do not count against the first check that needs them.
  void warmHttp() {
    int left = 20;
    for (int i = 0; i < 20; ++i)
      httpRequest({.url = APP().url.test + "test_http.php", .data = Json{{"a", i}}, .json = true, .encrypt = true,
                   .onComplete = [&](const HttpEvent&) { --left; }});
    ASSERT_TRUE(stepFrames([&] { return left == 0; }, 600));
  }

  // Runs the modules through the runner until it is idle again; false when it did not end.
  bool run(const std::vector<std::string>& modules, int frameLimit = 60 * 300) {
    runner->testAll(modules);
    return stepFrames([&] { return !runner->running() && !isScreenLocked(); }, frameLimit);
  }

  std::string report() const { return runner->textBox->text(); }
  std::string result() const { return runner->lblResult->text(); }
  std::vector<std::string> testErrors() const { return errorLines; }
  bool reported(const std::string& line) const {
    return ("\n" + report()).find("\n" + line + "\n") != std::string::npos;
  }
};

// Runs one module through the runner and fails with the report's "TEST ERROR:" lines.
inline void runModuleThroughRunner(SelfCheckRun& t, const std::string& path, int expectedChecks) {
  const auto began = std::chrono::steady_clock::now();
  ASSERT_TRUE(t.run({path})) << "the run did not end\n" << t.tail();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  std::printf("[ wall time ] %s: %.2f s\n", path.c_str(), seconds);
  for (const std::string& e : t.testErrors()) ADD_FAILURE() << e;
  EXPECT_EQ(t.result(), "[ALL PASS]") << t.report() << "\n" << t.tail(40);
  EXPECT_NE(t.report().find("[ALL PASS ( function:" + std::to_string(expectedChecks) + ", assert:"), std::string::npos)
      << t.report();
}

}  // namespace morvane::testing
