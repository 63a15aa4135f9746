// A runtime with the player and session records, the scene manager, the audio service and `_ADS`
// loaded; the ad SDK fakes of the engine, in device mode or in the simulator.
#pragma once

#include <string>

#include "engine/core/device.hpp"
#include "engine/driver/driver.hpp"
#include "engine/services/ads.hpp"
#include "lib/_R.hpp"
#include "lib/audioEx.hpp"
#include "lib/storyboardEx.hpp"
#include "src/_SESSION.hpp"
#include "src/ext/ads/_ADS.hpp"
#include "src/ext/ads/adapters.hpp"
#include "tests/src/ext/user_fixture.hpp"

namespace morvane::testing {

struct AdsWorld : UserWorld {
  eng::Driver driver{rt.engine};
  Session& session;
  AudioService& audio;
  Ads& ads;
  eng::AdPlugins& sdks = eng::adPlugins();

  AdsWorld() : session(loadSession(ds)), audio(loadAudioEx()), ads(loadADS()) {
    user.load();
    loadR();
    loadStoryboard();
    APP().lv.ads = 3;
    APP().lv.combo_ads = 6;
    APP().expire.adsGift = 1800;
    rt.engine.wall().set(1'700'000'000);
  }

  // Every dialog still open is closed, so that each case ends with its scenes removed.
  ~AdsWorld() override {
    for (int i = 0; i < 5 && !storyboard().displayOrder.empty(); ++i) {
      storyboard().hideOverlay();
      driver.advance(1500);
    }
  }

  void onDevice(const std::string& os) {
    eng::device().setSimulator(false);
    eng::device().setSimulatedOs(os);
  }
  void setLevel(double lv) { user.data().setLv(lv); }
  void setBankLimit(double limit) {
    Json bank = user.get("bank");
    bank["limit"] = limit;
    user.set("bank", bank);
  }

  // Device mode, Android: the mediation service initialised with a rewarded video loaded.
  void readyRelayNet() {
    onDevice("android");
    ads.init();
    sdks.relayNet.raise({.name = "init"});
    sdks.relayNet.setLoaded("rewardedVideo", true);
  }

  ScenePtr scene(const std::string& name) { return storyboard().getScene(name); }
  bool shown(const std::string& name) {
    ScenePtr s = scene(name);
    return s && s->lifecycle == storyboard().def.shown;
  }
  bool waitShown(const std::string& name, int frames = 300) {
    for (int i = 0; i < frames && !shown(name); ++i) rt.engine.step();
    return shown(name);
  }
  bool gone(const std::string& name) {
    driver.advance(1500);
    return scene(name) == nullptr;
  }
};

}  // namespace morvane::testing
