// A runtime for the common dialogs: the scene manager with a plain main scene "src.t.ui" shown, the
// shipped art, fonts and the bitmap font "number", the null audio back end (whose record names the
// sounds played), the message dialogs and pickers registered, and a renderer for screenshots.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/display/text.hpp"
#include "engine/render/renderer.hpp"
#include "lib/audioEx.hpp"
#include "lib/ui/_ROUND_BUTTON.hpp"
#include "lib/ui_core.hpp"
#include "src/_R.hpp"
#include "src/dialog/message.hpp"
#include "src/dialog/options.hpp"
#include "src/ext/_UTIL.hpp"
#include "tests/harness/played_sounds.hpp"
#include "tests/lib/ui_support.hpp"
#include "tests/harness/screenshot.hpp"

namespace morvane::testing {

struct DialogWorld : ::testing::Test {
  UiRuntime ui{TempRoots::Resources::Shipped};
  eng::audio::NullBackend* audio = nullptr;
  eng::Renderer renderer;
  eng::Driver& driver = ui.sb.driver;
  Storyboard& board = ui.sb.board;

  DialogWorld() {
    renderer.installHooks();
    audio = &static_cast<eng::audio::NullBackend&>(
        eng::audio::installAudio(std::make_unique<eng::audio::NullBackend>()).backend());
    loadAudioEx();
    Json manifest{{"bitmapFont", {"number"}}};
    ui.r.preloadAll(manifest);
    loadUtil();
    dialog::registerMessageDialogs();
    dialog::registerOptionPickers();
  }

  double now() const { return ui.sb.rt.engine.nowMs(); }
  void advance(double ms) { driver.advance(ms); }

  // The sounds played so far, by name.
  std::vector<std::string> sounds() const { return playedSounds(*audio); }

  ScenePtr show(const std::string& name, SceneParams params = {}) {
    ScenePtr s = board.showOverlay(name, std::move(params));
    EXPECT_TRUE(ui.sb.stepUntil([&] { return s->lifecycle == SceneDef::shown; }, 120)) << name;
    return s;
  }
  // Frames until the dialog is gone (removed); false when it stayed.
  bool gone(const ScenePtr& s, int frames = 120) {
    return ui.sb.stepUntil([&] { return s->lifecycle == SceneDef::dead; }, frames);
  }
  // The object at `part` inside the scene ("dialog.title").
  eng::DisplayPtr part(const ScenePtr& s, const std::string& path) const {
    return driver.find("'" + s->id() + "'." + path);
  }
  std::string text(const ScenePtr& s, const std::string& path) const {
    eng::DisplayPtr o = part(s, path);
    if (auto t = std::dynamic_pointer_cast<eng::Text>(o)) return t->text();
    if (auto b = std::dynamic_pointer_cast<RoundButtonBase>(o)) return b->getText();
    return "<no text at " + path + ">";
  }
  // A tap on the backdrop, in a corner outside every panel.
  bool tapBackdrop() { return driver.tap(-W() / 2 + 4, H() / 2 - 4); }

  void shoot(const std::string& file) {
    ASSERT_TRUE(writeScreenshot(renderer, file));
  }
};

}  // namespace morvane::testing
