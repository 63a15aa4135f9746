// The wardrobe, album and knowledge-card dialogs against the local server: signed in as the seeded
// account 5, the start-up modules registered over a plain main scene, the null audio back end, a
// renderer for screenshots and a count of the record uploads the server received.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/core/device.hpp"
#include "engine/display/image.hpp"
#include "engine/display/text.hpp"
#include "engine/driver/driver.hpp"
#include "engine/net/http.hpp"
#include "engine/render/renderer.hpp"
#include "lib/_R.hpp"
#include "lib/audioEx.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui/_ROUND_BUTTON.hpp"
#include "lib/ui/kit.hpp"
#include "lib/ui_core.hpp"
#include "src/_GS.hpp"
#include "src/ext/_BADGE.hpp"
#include "src/ext/_UTIL.hpp"
#include "src/main.hpp"
#include "tests/harness/played_sounds.hpp"
#include "tests/harness/screenshot.hpp"
#include "tests/src/ext/session_fixture.hpp"

namespace morvane::testing {

struct CollectionWorld : SessionWorld {
  eng::Driver driver{rig.rt.engine};
  eng::Renderer renderer;
  eng::audio::NullBackend* audio = nullptr;
  int uploads = 0;  // record uploads sent to the server

  void SetUp() override {
    renderer.installHooks();
    signInAsTester();
    loadR();
    loadStoryboard();
    loadGS();
    audio = &static_cast<eng::audio::NullBackend&>(
        eng::audio::installAudio(std::make_unique<eng::audio::NullBackend>()).backend());
    loadAudioEx();
    loadUiKit();
    Json manifest{{"bitmapFont", {"number"}}};
    R().preloadAll(manifest);
    loadUtil();
    registerStartUpModules();
    USER().data().flag["tutorCollection"] = 1;  // the album's one-time tutorial is tested on its own
    registerSceneModule("src.t.main", [] { return storyboard().newScene(); });
    storyboard().gotoScene("t.main");
    for (int i = 0; i < 30; ++i) frame();
    eng::net::http().observer = [this](const std::string&, const std::string& url) {
      if (url.find("session/set_userdata.php") != std::string::npos) ++uploads;
    };
  }
  void TearDown() override { eng::net::http().observer = nullptr; }

  // Steps until the dialog has entered.
  ScenePtr open(const std::string& name, SceneParams params = {}) {
    ScenePtr s = storyboard().showOverlay(name, std::move(params));
    EXPECT_TRUE(until([&] { return shown(name); }, 600)) << name;
    steps(30);
    return s;
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  bool gone(const std::string& name) { return until([&] { return !scene(name); }, 600); }
  // A tap by id path and the frames in which the view decides and the handler acts.
  bool tap(const std::string& path, int after = 20) {
    if (!driver.tap(path)) return false;
    steps(after);
    return true;
  }
  // A release on the button without a frame between two presses.
  void pressTwice(const std::string& path) {
    const eng::Bounds b = driver.get(path)->contentBounds();
    for (int i = 0; i < 2; ++i) {
      driver.touch(eng::TouchPhase::Began, b.centre().x, b.centre().y);
      driver.touch(eng::TouchPhase::Ended, b.centre().x, b.centre().y);
    }
  }
  std::vector<std::string> sounds() const { return playedSounds(*audio); }
  int count(const std::string& sound) const {
    const auto all = sounds();
    return static_cast<int>(std::count(all.begin(), all.end(), sound));
  }
  std::string text(const std::string& path) {
    auto o = driver.find(path);
    if (auto t = std::dynamic_pointer_cast<eng::Text>(o)) return t->text();
    if (auto b = std::dynamic_pointer_cast<RoundButtonBase>(o)) return b->getText();
    return "<no text at " + path + ">";
  }
  // The pictures under the object whose file names hold `part`.
  static int picturesNamed(const eng::DisplayObject& o, const std::string& part) {
    int n = 0;
    if (auto* img = dynamic_cast<const eng::Image*>(&o); img && img->file().find(part) != std::string::npos) ++n;
    if (auto* g = dynamic_cast<const eng::Group*>(&o))
      for (const auto& c : g->children()) n += picturesNamed(*c, part);
    return n;
  }
  void shoot(const std::string& file) { ASSERT_TRUE(writeScreenshot(renderer, file)); }
};

}  // namespace morvane::testing
