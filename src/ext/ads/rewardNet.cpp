#include "engine/services/ads.hpp"
#include "lib/_APP.hpp"
#include "src/ext/ads/adapters.hpp"

namespace morvane::ads {

namespace {

eng::RewardNetSdk* rewardSdk(eng::AdSdk* sdk) { return dynamic_cast<eng::RewardNetSdk*>(sdk); }

}  // namespace

RewardNet::~RewardNet() {
  if (loadTimer_ && eng::hasEngine()) {
    if (eng::Timers* t = eng::engine().findService<eng::Timers>()) t->cancel(loadTimer_);
  }
}

void RewardNet::init() {
  adUnitId = settings.value("adUnitId", "");
  const auto e = settings.find("expire");
  expire = e != settings.end() && e->is_number() ? e->get<double>() : 3600;
  if (simulator()) isInit = true;
  eng::RewardNetSdk* net = rewardSdk(sdk);
  if (!net) return;
  std::weak_ptr<AdAdapter> self = weak_from_this();
  net->init(settings.value("appId", ""), settings.value("testMode", false), [self](const eng::AdEvent& ev) {
    if (auto a = self.lock()) static_cast<RewardNet&>(*a).onEvent(ev);
  });
}

// One load at a time: a later request replaces the one waiting. The timer runs on engine time, not
// scaled by the speed factor.
void RewardNet::scheduleLoad(double ms) {
  if (loadTimer_) eng::timers().cancel(loadTimer_);
  std::weak_ptr<AdAdapter> self = weak_from_this();
  loadTimer_ = eng::timers().after(ms, [self](const eng::TimerEvent&) {
    auto a = self.lock();
    if (!a) return;
    auto& me = static_cast<RewardNet&>(*a);
    me.loadTimer_.reset();
    if (!me.isInit) return;
    me.status = "loading";
    if (eng::RewardNetSdk* net = rewardSdk(me.sdk)) net->load(me.adUnitId);
  });
}

bool RewardNet::isReady() {
  if (!isInit) return false;
  if (simulator()) return true;
  // A failed or not yet started load is retried once, however often the question is asked meanwhile.
  if ((status == "error" || status == "init") && !(loadTimer_ && loadTimer_->isActive())) scheduleLoad(1000);
  eng::RewardNetSdk* net = rewardSdk(sdk);
  if (!net) return false;
  if (testBuild()) return net->isLoaded(adUnitId);
  double last = lastPlayTime;
  if (Ads* ads = findADS()) last = ads->getLastPlayTime(name);
  if (now() - last < expire) return false;
  return net->isLoaded(adUnitId);
}

void RewardNet::show(std::function<void()> skipped, std::function<void()> completed) {
  if (!isInit) return;
  keep(std::move(skipped), std::move(completed));
  isCompleted = false;
  recordStart();
  if (simulator()) {
    showFake();
    return;
  }
  eng::RewardNetSdk* net = rewardSdk(sdk);
  if (!net) return;
  showing_ = true;
  net->show(adUnitId);
}

void RewardNet::onEvent(const eng::AdEvent& e) {
  logEvent(e);
  if (e.name == "error") return;
  if (e.name == "init") {
    isInit = true;
    status = "init";
  } else if (e.name == "loaded") {
    status = "loaded";
  } else if (e.name == "reward") {
    isCompleted = true;
  } else if (e.name == "failed") {
    status = "error";
    // A video that fails to play never closes: it ends as skipped, so the music comes back.
    if (showing_) {
      showing_ = false;
      finish(false);
    }
  } else if (e.name == "closed") {
    showing_ = false;
    const double ms = testBuild() ? 0 : (expire - 60) * 1000 > 0 ? (expire - 60) * 1000 : 1000;
    scheduleLoad(ms);
    finish(isCompleted);
  }
}

}  // namespace morvane::ads
