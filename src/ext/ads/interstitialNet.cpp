#include "engine/core/device.hpp"
#include "engine/services/ads.hpp"
#include "lib/_APP.hpp"
#include "src/ext/ads/adapters.hpp"

namespace morvane::ads {

namespace {

eng::InterstitialNetSdk* interstitialSdk(eng::AdSdk* sdk) { return dynamic_cast<eng::InterstitialNetSdk*>(sdk); }

// The rewardNet entry of this OS's ad settings: the network shares that account.
Json rewardNetSettings() {
  const Json& perOs = APP().ads;
  const auto os = perOs.find(eng::device().simulatedOs());
  if (os == perOs.end() || !os->is_object()) return Json::object();
  const auto entry = os->find("rewardNet");
  return entry != os->end() && entry->is_object() ? *entry : Json::object();
}

std::string textIn(const Json& record, const char* key) {
  const auto it = record.find(key);
  return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

void InterstitialNet::init() {
  if (Ads* ads = findADS()) lastPlayTime = ads->getLastPlayTime(name);
  const Json account = rewardNetSettings();
  adUnitId = textIn(account, "adUnitId");
  eng::InterstitialNetSdk* net = interstitialSdk(sdk);
  if (!net) return;
  std::weak_ptr<AdAdapter> self = weak_from_this();
  net->init(textIn(account, "appId"), settings.value("testMode", false), [self](const eng::AdEvent& ev) {
    if (auto a = self.lock()) static_cast<InterstitialNet&>(*a).onEvent(ev);
  });
}

void InterstitialNet::load() {
  if (eng::InterstitialNetSdk* net = interstitialSdk(sdk)) net->load(adUnitId);
}

bool InterstitialNet::isAvailable() {
  if (!isInit) return false;
  eng::InterstitialNetSdk* net = interstitialSdk(sdk);
  return net && net->isLoaded(adUnitId);
}

// `_ADS` names no `onAdsCompleted` / `onAdsSkipped`: the outcome goes to its default callbacks, which
// bring the music back and show the reward or the skip notice.
void InterstitialNet::show() {
  show([] { if (Ads* ads = findADS()) ads->onskipped(); }, [] { if (Ads* ads = findADS()) ads->onCompleted(); });
}

void InterstitialNet::show(std::function<void()> skipped, std::function<void()> completed) {
  if (!isInit) return;
  eng::InterstitialNetSdk* net = interstitialSdk(sdk);
  if (!net || !net->isLoaded(adUnitId)) return;
  keep(std::move(skipped), std::move(completed));
  isCompleted = false;
  recordStart();
  lastPlayTime = now();  // its own copy: `_ADS` updates only the adapters it loaded
  showing_ = true;
  net->show(adUnitId);
}

void InterstitialNet::onEvent(const eng::AdEvent& e) {
  logEvent(e);
  if (e.name == "error") return;
  if (e.name == "init") {
    isInit = true;
    load();
  } else if (e.name == "reward") {
    if (showing_) isCompleted = true;
  } else if (e.name == "failed") {
    // An interstitial that fails to play never closes: it ends as skipped, so the music comes back.
    if (showing_) {
      showing_ = false;
      finish(false);
    }
  } else if (e.name == "closed") {
    showing_ = false;
    load();
    finish(isCompleted);
  }
}

}  // namespace morvane::ads
