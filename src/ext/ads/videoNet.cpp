/*
 * Plays videos of a network that reports the outcome itself, so `onEvent` passes skipped or
 * completed straight to `finish` without judging the playback. Readiness needs both a loaded video
 * and `expire` seconds since the last recorded start. The registration of all four adapter modules
 * is here too.
 */
#include "engine/services/ads.hpp"
#include "src/ext/ads/adapters.hpp"
#include "lib/vantleEx.hpp"

namespace morvane::ads {

namespace {

eng::VideoNetSdk* videoSdk(eng::AdSdk* sdk) { return dynamic_cast<eng::VideoNetSdk*>(sdk); }

}  // namespace

void VideoNet::init() {
  const auto e = settings.find("expire");
  // A missing or non-numeric `expire` falls back to one hour.
  expire = e != settings.end() && e->is_number() ? e->get<double>() : 3600;
  if (simulator()) {
    isInit = true;
    return;
  }
  eng::VideoNetSdk* net = videoSdk(sdk);
  if (!net) return;
  std::weak_ptr<AdAdapter> self = weak_from_this();
  net->init(settings.value("gameId", ""), settings.value("testMode", false), [self](const eng::AdEvent& ev) {
    if (auto a = self.lock()) static_cast<VideoNet&>(*a).onEvent(ev);
  });
}

bool VideoNet::isReady() {
  if (!isInit) return false;
  if (simulator()) return true;
  double last = lastPlayTime;
  // The saved log wins over the adapter's own field, which serves only while `_ADS` is not loaded.
  if (Ads* ads = findADS()) last = ads->getLastPlayTime(name);
  // With `expire` 3600 and a last play at 10000, 13599 is still too early and 13600 passes.
  if (now() - last < expire) return false;
  eng::VideoNetSdk* net = videoSdk(sdk);
  return net && net->isLoaded(kPlacement);
}

void VideoNet::show(std::function<void()> skipped, std::function<void()> completed) {
  if (!isInit) return;
  keep(std::move(skipped), std::move(completed));
  // Runs ahead of the simulator check, so simulated plays are recorded too.
  recordStart();
  if (simulator()) {
    showFake();
    return;
  }
  if (eng::VideoNetSdk* net = videoSdk(sdk)) net->show(kPlacement);
}

void VideoNet::onEvent(const eng::AdEvent& e) {
  logEvent(e);
  if (e.name == "init") isInit = true;
  else if (e.name == "skipped") finish(false);
  else if (e.name == "completed") finish(true);
}

void registerAdapters() {
  // The explicit `shared_ptr<AdAdapter>` matters: `std::any` gives its value back only under the
  // exact stored type, so a `shared_ptr<RelayNet>` would not be found as an adapter.
  registerModule("src.ext.ads.relayNet", [] { return std::any(std::shared_ptr<AdAdapter>(std::make_shared<RelayNet>())); });
  registerModule("src.ext.ads.rewardNet", [] { return std::any(std::shared_ptr<AdAdapter>(std::make_shared<RewardNet>())); });
  registerModule("src.ext.ads.videoNet", [] { return std::any(std::shared_ptr<AdAdapter>(std::make_shared<VideoNet>())); });
  // Registered like the others; nothing loads it.
  registerModule("src.ext.ads.interstitialNet",
                 [] { return std::any(std::shared_ptr<AdAdapter>(std::make_shared<InterstitialNet>())); });
}

}  // namespace morvane::ads
