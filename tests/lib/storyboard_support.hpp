// A runtime with the scene manager loaded and scene modules that record every event they receive.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/driver/driver.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui_core.hpp"
#include "tests/harness/runtime.hpp"

namespace morvane::testing {

inline const std::vector<std::string> kSceneEvents = {
    "onCreate", "beforeEnter", "onEnter", "afterEnter", "beforeExit", "onExit", "afterExit",
    "onDestroy", "onSleep", "onWakeup", "onAndroidBack", "onKey", "onSuspend", "onResume"};

// One event as a scene saw it.
struct Seen {
  std::string what;       // "a:onEnter" (the scene id without "src.t.")
  const void* task;       // the task it ran in; null in the caller
  bool locked;            // the screen lock at that moment
  bool waiting;           // the scene's isWaiting
  Json data;              // the parameter record's data
};

struct StoryboardRuntime {
  Runtime rt;
  eng::Driver driver{rt.engine};
  Storyboard& board;
  std::vector<Seen> seen;

  StoryboardRuntime() : board(loadStoryboard()) {}

  // Registers "src.t.<name>": a scene that records each event; `build` adds to it (handlers added
  // there replace the recording ones, so they record themselves through note()).
  void scene(const std::string& name, std::function<void(Scene&)> build = {}, bool autoRemove = false) {
    registerSceneModule("src.t." + name, [this, name, build, autoRemove] {
      ScenePtr s = board.newScene();
      s->isAutoRemove = autoRemove;
      for (const std::string& event : kSceneEvents)
        s->on(event, [this, event](Scene& sc, const SceneParams& p) { note(sc, event, p); });
      if (build) build(*s);
      return s;
    });
  }
  void note(Scene& s, const std::string& event, const SceneParams& p = {}) {
    seen.push_back({shortId(s) + ":" + event, currentTaskKey(), isScreenLocked(), s.isWaiting, p.data});
  }
  static std::string shortId(const Scene& s) {
    const std::string& id = s.id();
    return id.rfind("src.t.", 0) == 0 ? id.substr(6) : id;
  }

  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const Seen& s : seen) out.push_back(s.what);
    return out;
  }
  const Seen& find(const std::string& what) const {
    for (const Seen& s : seen)
      if (s.what == what) return s;
    throw std::out_of_range("no event " + what);
  }
  // Frames until the condition holds (at most `limit`); false when it never did.
  bool stepUntil(const std::function<bool()>& done, int limit = 600, double frameMs = eng::kFrameMs) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      rt.engine.step(frameMs);
    }
    return done();
  }
  // Lets every change finish and the scheduler drop its finished tasks.
  void settle() { driver.advance(2000); }
};

}  // namespace morvane::testing
