// A runtime for the money widgets and the store screens: the player record, the scene manager with
// a plain main scene "src.t.main" shown, the shipped art and the "number" bitmap font, the null audio
// back end, `_UTIL`, `_IAP`, the widget modules and the store dialogs registered, and a renderer.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/display/text.hpp"
#include "engine/driver/driver.hpp"
#include "engine/render/renderer.hpp"
#include "lib/_R.hpp"
#include "lib/audioEx.hpp"
#include "lib/storyboardEx.hpp"
#include "lib/ui/_BITMAP_LABEL.hpp"
#include "lib/ui/_ROUND_BUTTON.hpp"
#include "lib/ui/effect_label.hpp"
#include "lib/ui/kit.hpp"
#include "lib/ui_core.hpp"
#include "lib/uiEx.hpp"
#include "src/_IAP.hpp"
#include "src/_SESSION.hpp"
#include "src/data/safe.hpp"
#include "src/dialog/store.hpp"
#include "src/ext/_UTIL.hpp"
#include "src/ui/commonWidgets.hpp"
#include "tests/harness/played_sounds.hpp"
#include "tests/src/ext/user_fixture.hpp"
#include "tests/harness/screenshot.hpp"

namespace morvane::testing {

struct EconomyWorld : UserWorld {
  eng::Renderer renderer;
  eng::Driver driver{rt.engine};
  eng::audio::NullBackend* audio = nullptr;
  Iap* iap = nullptr;
  ScenePtr main;

  EconomyWorld() {
    renderer.installHooks();
    loadSession(ds);
    user.load();
    loadR();
    loadStoryboard();
    audio = &static_cast<eng::audio::NullBackend&>(
        eng::audio::installAudio(std::make_unique<eng::audio::NullBackend>()).backend());
    loadAudioEx();
    loadUiKit();
    Json manifest{{"bitmapFont", {"number"}}};
    R().preloadAll(manifest);
    loadUtil();
    registerCommonWidgets();
    dialog::registerStoreDialogs();
    iap = &loadIAP();
    registerSceneModule("src.t.main", [] { return storyboard().newScene(); });
    storyboard().gotoScene("t.main");
    settle();
    main = storyboard().getScene("t.main");
    storyboard().activeScene = main;
  }

  void settle(int frames = 30) {
    for (int i = 0; i < frames; ++i) rt.engine.step();
  }
  std::vector<std::string> sounds() const { return playedSounds(*audio); }

  ScenePtr show(const std::string& name, Json data = nullptr, std::any options = {}) {
    ScenePtr s = storyboard().showOverlay(name, {.data = std::move(data), .options = std::move(options)});
    for (int i = 0; i < 300 && s->lifecycle < SceneDef::shown; ++i) rt.engine.step();
    return s;
  }
  ScenePtr scene(const std::string& name) const { return storyboard().getScene(name); }
  bool isShown(const std::string& name) const {
    ScenePtr s = scene(name);
    return s && s->lifecycle == SceneDef::shown;
  }
  // Frames until the scene is gone.
  bool gone(const std::string& name, int frames = 120) {
    for (int i = 0; i < frames && scene(name); ++i) rt.engine.step();
    return scene(name) == nullptr;
  }
  std::string text(const std::string& idPath) {
    eng::DisplayPtr o = driver.find(idPath);
    if (auto t = std::dynamic_pointer_cast<eng::Text>(o)) return t->text();
    if (auto b = std::dynamic_pointer_cast<BitmapLabel>(o)) return b->text();
    if (auto g = std::dynamic_pointer_cast<EffectLabel>(o)) return g->opt().text;
    if (auto b = std::dynamic_pointer_cast<RoundButtonBase>(o)) return b->getText();
    return "<no text at " + idPath + ">";
  }
  // A tap on the backdrop, in a corner outside every panel.
  bool tapBackdrop() { return driver.tap(-W() / 2 + 3, H() / 2 - 3); }

  void shoot(const std::string& file) {
    ASSERT_TRUE(writeScreenshot(renderer, file));
  }
};

}  // namespace morvane::testing
