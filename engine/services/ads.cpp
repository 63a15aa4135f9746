/*
 * Keeps the books behind the fake ad SDKs: SDK calls are appended to a record list, while a set of
 * loaded kinds decides what a query answers and whether a show counts. Every init variant ends in
 * initWith, which stores the listener that raise later calls. Showing takes the kind out of the
 * set, so a second show needs another setLoaded.
 */
#include "engine/services/ads.hpp"

#include <algorithm>

namespace eng {

void AdSdk::setLoaded(const std::string& kind, bool on) {
  if (on) loaded_.insert(kind);
  else loaded_.erase(kind);
}

void AdSdk::raise(const AdEvent& event) {
  if (!listener_) return;
  Listener listener = listener_;  // the listener may be replaced while it runs
  engine_.guard([&] { listener(event); }, "ad SDK listener");
}

int AdSdk::count(const std::string& name) const {
  return static_cast<int>(std::count_if(calls_.begin(), calls_.end(), [&](const AdCall& c) { return c.name == name; }));
}

// A repeated init replaces account, mode and listener but keeps loaded kinds and earlier records.
void AdSdk::initWith(const std::string& account, bool testMode, Listener listener, std::vector<std::string> args) {
  args.insert(args.begin(), testMode ? "true" : "false");
  record("init", std::move(args));
  account_ = account;
  testMode_ = testMode;
  listener_ = std::move(listener);
}

bool AdSdk::loaded(const std::string& kind, const char* call) {
  record(call, {kind});
  return loaded_.contains(kind);
}

void AdSdk::showPlacement(const std::string& kind) {
  record("show", {kind});
  // erase returns 0 for a kind that is not loaded: that show stays in calls_ but never reaches
  // shown_.
  if (!loaded_.erase(kind)) return;
  shown_.push_back(kind);
}

void RelayNetSdk::init(const std::string& appKey, bool testMode, std::vector<std::string> kinds,
                       bool checkWritePermission, Listener listener) {
  // With test mode on and kinds {"rewardedVideo"}, no check records "true", "rewardedVideo",
  // "noWritePermissionCheck".
  kinds.push_back(checkWritePermission ? "checkWritePermission" : "noWritePermissionCheck");
  initWith(appKey, testMode, std::move(listener), std::move(kinds));
}

void AdUnitSdk::init(const std::string& appId, bool testMode, Listener listener) {
  initWith(appId, testMode, std::move(listener), {});
}

void VideoNetSdk::init(const std::string& gameId, bool testMode, Listener listener) {
  initWith(gameId, testMode, std::move(listener), {});
}

AdSdk* AdPlugins::find(const std::string& plugin) {
  if (plugin == relayNet.plugin()) return &relayNet;
  if (plugin == rewardNet.plugin()) return &rewardNet;
  if (plugin == videoNet.plugin()) return &videoNet;
  if (plugin == interstitialNet.plugin()) return &interstitialNet;
  return nullptr;
}

AdPlugins& adPlugins() { return engine().service<AdPlugins>(); }

}  // namespace eng
