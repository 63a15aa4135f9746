/*
 * Turns the mediation SDK's events into one watched-or-skipped outcome for the callbacks passed to
 * `show`. `show` clears the state of the last playback and starts the first loaded kind; `onEvent`
 * then notes the start, judges the playback when it ends and reports at the close. In the
 * simulator no SDK is used: `init` reports ready at once and a fake video is shown.
 */
#include <cmath>

#include "engine/services/ads.hpp"
#include "src/ext/ads/adapters.hpp"

namespace morvane::ads {

namespace {

eng::RelayNetSdk* relaySdk(eng::AdSdk* sdk) { return dynamic_cast<eng::RelayNetSdk*>(sdk); }

}  // namespace

RelayNet::RelayNet() : AdAdapter("relayNet") {
  // Reopening the app during a playback makes a short playback count as skipped.
  systemListener_ = eng::input().onSystem([this](const eng::SystemEvent& e) {
    if (e.type == "applicationOpen") reopened = true;
  });
}

RelayNet::~RelayNet() {
  // The listener captures a raw `this`, so it must go before the adapter does, unless the engine
  // is already gone.
  if (!eng::hasEngine()) return;
  if (eng::Input* in = eng::engine().findService<eng::Input>()) in->removeSystem(systemListener_);
}

void RelayNet::init() {
  if (simulator()) {
    isInit = true;
    return;
  }
  eng::RelayNetSdk* net = relaySdk(sdk);
  if (!net) return;
  // Held weakly, the SDK's callback does not keep the adapter alive, and events after its
  // destruction are dropped.
  std::weak_ptr<AdAdapter> self = weak_from_this();
  net->init(settings.value("appKey", ""), settings.value("testMode", false), kinds, false,
            [self](const eng::AdEvent& e) {
              if (auto a = self.lock()) static_cast<RelayNet&>(*a).onEvent(e);
            });
}

bool RelayNet::isReady() {
  if (!isInit) return false;
  if (simulator()) return true;
  eng::RelayNetSdk* net = relaySdk(sdk);
  if (!net) return false;
  for (const std::string& kind : kinds)
    if (net->isLoaded(kind)) return true;
  return false;
}

void RelayNet::show(std::function<void()> skipped, std::function<void()> completed) {
  if (!isInit) return;
  keep(std::move(skipped), std::move(completed));
  isCompleted = false;
  reopened = false;
  playStart = 0;
  if (simulator()) {
    showFake();
    return;
  }
  eng::RelayNetSdk* net = relaySdk(sdk);
  if (!net) return;
  for (const std::string& kind : kinds) {
    if (!net->isLoaded(kind)) continue;
    recordStart();
    net->show(kind);
    return;
  }
}

void RelayNet::onEvent(const eng::AdEvent& e) {
  logEvent(e);
  const bool video = e.kind == "rewardedVideo";
  if (e.name == "init") {
    isInit = true;
  } else if (e.name == "began" && video) {
    playStart = now();
  } else if (e.name == "ended" && video) {
    // Without a reopening the length does not matter. After one, with `threshold` 8 and a start at
    // 100, an end at 108 is skipped (8 > 8 is false) and one at 109 counts.
    isCompleted = !reopened || now() - playStart > threshold;
  } else if (e.name == "closed") {
    // A close with no `ended` before it finishes as skipped, since `show` set `isCompleted` to
    // false.
    finish(isCompleted);
  }
}

}  // namespace morvane::ads
