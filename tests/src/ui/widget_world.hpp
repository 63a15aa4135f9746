// A runtime for the shared widget modules: the local game server on loopback (its Graph stand-in
// serves the social photos), the scene manager with one shown scene "src.t.ui", the shipped art and
// fonts, the data sets under `_DS`, the HTTP client with a record of every request it starts, the
// social client, and the widget modules registered.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.hpp"
#include "engine/display/image.hpp"
#include "engine/net/http.hpp"
#include "lib/_APP.hpp"
#include "lib/_DS.hpp"
#include "lib/_HTTP.hpp"
#include "lib/_R.hpp"
#include "lib/audioEx.hpp"
#include "lib/facebookEx.hpp"
#include "lib/ui/kit.hpp"
#include "lib/uiEx.hpp"
#include "lib/vantleEx.hpp"
#include "src/data/data_sets.hpp"
#include "src/ui/commonWidgets.hpp"
#include "tests/harness/local_server.hpp"
#include "tests/harness/temp_roots.hpp"
#include "tests/lib/storyboard_support.hpp"

namespace morvane::testing {

struct WidgetWorld {
  test::LocalServerFixture server;  // outlives the engine: the client's connections close first
  StoryboardRuntime sb;
  TempRoots roots{TempRoots::Resources::Shipped};
  ResourceCache& r;
  std::shared_ptr<DS> ds = std::make_shared<DS>();
  ScenePtr scene;
  std::vector<std::string> requests;  // every URL the HTTP client was asked for
  eng::audio::NullBackend* audio = nullptr;

  WidgetWorld() : r(loadR()) {
    APP().url.graph = server.origin() + "/";
    loadHttp();
    loadFacebook();
    audio = &static_cast<eng::audio::NullBackend&>(
        eng::audio::installAudio(std::make_unique<eng::audio::NullBackend>()).backend());
    loadAudioEx();
    // Sounds load when first played, so the back end's record names each sound played.
    for (const char* name : {"click_2", "click_3"}) AUDIO().setPath("sound", name, std::string("audio/") + name + ".mp3");
    loadUiKit();
    registerCommonWidgets();
    data::addGameDataSets(*ds);
    globals().global("_DS", ds);
    // The client tells of a download twice in a row (as the download, then as its plain request).
    eng::net::http().observer = [this](const std::string&, const std::string& url) {
      if (toldTwice_) {
        toldTwice_ = false;
        return;
      }
      toldTwice_ = url.find("/picture") != std::string::npos;
      requests.push_back(url);
    };
    sb.scene("ui");
    sb.board.gotoScene("t.ui");
    sb.settle();
    scene = sb.board.getScene("t.ui");
    sb.board.activeScene = scene;
  }

  // A widget module built by `_UI` into the scene.
  template <class W>
  std::shared_ptr<W> make(const std::string& path, Json options = Json::object(), eng::Group* parent = nullptr) {
    options["path"] = path;
    return std::dynamic_pointer_cast<W>(UI({.options = std::move(options), .parent = parent ? parent : scene.get()}));
  }

  // One frame, after the transfers in flight have finished (a real-time wait bounded by the
  // request time-out), so an answer lands in the frame after its request.
  void step() {
    eng::net::http().settle(APP().expire.http);
    sb.rt.engine.step(eng::kFrameMs);
  }
  bool stepUntil(const std::function<bool()>& done, int limit = 300) {
    for (int i = 0; i < limit && !done(); ++i) step();
    return done();
  }
  // Whether the sound was played at least once (a sound loads when it is first played).
  bool played(const std::string& name) const {
    for (const auto& c : audio->calls())
      if (c.op == "load" && c.path.find("audio/" + name + ".mp3") != std::string::npos) return true;
    return false;
  }
  bool toldTwice_ = false;
  int requestsFor(const std::string& part) const {
    int n = 0;
    for (const std::string& url : requests) n += url.find(part) != std::string::npos;
    return n;
  }
};

// The file an image shows ("" for none).
inline std::string fileOf(const eng::DisplayPtr& image) {
  auto i = std::dynamic_pointer_cast<eng::Image>(image);
  return i ? i->file() : "";
}

}  // namespace morvane::testing
